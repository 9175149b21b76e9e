#!/bin/sh
# Runs one test in folders of its own, so that it leaves the user's machine alone: a fresh HOME
# with its configuration, cache, data and state folders, a private runtime folder and a
# temporary folder, all made here and removed when the test ends. Nothing of the caller's
# session is reachable from inside: no display, no session bus, no sound server, no desktop or
# Qt settings that would change what the tests see. ctest starts every test through this script.
#
#   sh tests/run_isolated.sh PROGRAM [ARGUMENT...]
set -u

root=$(mktemp -d "${TMPDIR:-/tmp}/pelumo-test.XXXXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
# A signal ends the script through its exit trap, once the test itself has ended.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

home=$root/home
for folder in "$home" "$home/.config" "$home/.cache" "$home/.local" "$home/.local/share" \
    "$home/.local/state" "$root/runtime" "$root/tmp"; do
    mkdir -m 0700 "$folder" || exit 1
done

# PULSE_SERVER names a socket that nothing listens on, so that no sound library looks for the
# user's server or starts one of its own; PipeWire clients look for theirs in the empty runtime
# folder only, under a name nothing serves.
env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XAUTHORITY -u SESSION_MANAGER \
    -u DBUS_SESSION_BUS_ADDRESS -u XDG_SESSION_TYPE -u XDG_CURRENT_DESKTOP \
    -u XDG_SESSION_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    -u PULSE_SINK -u PULSE_SOURCE -u PULSE_COOKIE -u PULSE_RUNTIME_PATH -u PULSE_STATE_PATH \
    -u PULSE_CLIENTCONFIG -u JACK_DEFAULT_SERVER -u MPV_HOME \
    -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
    -u QT_FONT_DPI -u QT_ENABLE_HIGHDPI_SCALING -u QT_AUTO_SCREEN_SCALE_FACTOR \
    -u QT_SCALE_FACTOR_ROUNDING_POLICY -u QT_IM_MODULE -u XMODIFIERS -u QT_LOGGING_RULES \
    -u PELUMO_VIDEO_OUTPUT \
    HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" \
    XDG_STATE_HOME="$home/.local/state" \
    XDG_RUNTIME_DIR="$root/runtime" \
    TMPDIR="$root/tmp" \
    PULSE_SERVER="unix:$root/runtime/no-sound-server" \
    PIPEWIRE_RUNTIME_DIR="$root/runtime" \
    PIPEWIRE_REMOTE=no-sound-server \
    PELUMO_TEST_ROOT="$root" \
    "$@"
