# Installs the Debian packages that building, running and testing Pelumo need, when missing.
# Sourced by run.sh and test.sh.
PELUMO_PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev libqt6opengl6-dev qt6-wayland libgl-dev libxcb1-dev libgl1-mesa-dri libglx-mesa0
    libmpv-dev libfluidsynth-dev timgm6mb-soundfont
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk
    python3 xvfb xauth xdotool x11-utils openbox trayer weston imagemagick strace ffmpeg
    dbus-daemon dbus-bin python3-dbus python3-gi desktop-file-utils playerctl
    dpkg-dev appstream fontconfig pulseaudio pulseaudio-utils
)

pelumo_install_deps() {
    local missing=()
    for p in "${PELUMO_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
}
