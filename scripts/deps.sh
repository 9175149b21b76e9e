# The Debian packages Pelumo needs, in two sets, and the function that installs those missing.
# Sourced by run.sh (the run set) and test.sh (both sets).

# Building and running the program: the compiler and build tools, Qt and the engine's headers,
# and what the program shows and plays with (OpenGL drivers, Qt's Wayland platform and Japanese
# translation, a CJK font, a General MIDI sound font).
PELUMO_RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6opengl6-dev qt6-wayland qt6-translations-l10n libgl-dev libxcb1-dev
    libxcb-shm0-dev libgl1-mesa-dri libglx-mesa0
    libmpv-dev libfluidsynth-dev timgm6mb-soundfont
    fonts-noto-cjk
)

# Testing and measuring it besides: the format check, the test and benchmark libraries, the
# screen tests' X server, window manager, tray, compositor, sound server and bus, the media they
# make, and the checks of the package and its metadata.
PELUMO_TEST_PACKAGES=(
    clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    python3 xvfb xauth xdotool x11-utils openbox trayer weston imagemagick strace ffmpeg
    dbus-daemon dbus-bin python3-dbus python3-gi desktop-file-utils playerctl
    dpkg-dev appstream lintian fontconfig pulseaudio pulseaudio-utils
)

# pelumo_install_deps PACKAGE...: installs those of the named packages that are not installed,
# without the packages they only recommend.
pelumo_install_deps() {
    local missing=()
    for p in "$@"; do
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
