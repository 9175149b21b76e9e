#!/usr/bin/env python3
"""Fails when a test could touch the user's machine.

Run by ctest through run_isolated.sh, as every test is: it checks that it finds itself in fresh
private folders of its own with nothing of the caller's session in reach, and that ctest starts
every one of the build's tests through the same launcher and with a timeout.

    check_isolation.py CTEST BUILD_FOLDER LAUNCHER
"""
import json
import os
import stat
import subprocess
import sys

FOLDERS = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
           "XDG_RUNTIME_DIR", "TMPDIR")
SESSION = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
           "SESSION_MANAGER")


def own_folders():
    """What is wrong with the folders and the session this process was given."""
    root = os.environ.get("PELUMO_TEST_ROOT", "")
    if not root:
        return ["PELUMO_TEST_ROOT is not set: the test was not started by run_isolated.sh"]
    faults = []
    for name in FOLDERS:
        path = os.environ.get(name, "")
        if not path.startswith(root + os.sep):
            faults.append(f"{name}={path!r} is not inside the test's own folder {root}")
            continue
        st = os.lstat(path)
        if not stat.S_ISDIR(st.st_mode) or st.st_uid != os.getuid():
            faults.append(f"{name}={path} is not a folder of this user's")
        elif stat.S_IMODE(st.st_mode) != 0o700:
            faults.append(f"{name}={path} has mode {stat.S_IMODE(st.st_mode):o}, not 700")
    for name in SESSION:
        if name in os.environ:
            faults.append(f"{name}={os.environ[name]!r} reaches the caller's session")
    pulse = os.environ.get("PULSE_SERVER", "")
    if pulse != f"unix:{os.environ.get('XDG_RUNTIME_DIR')}/no-sound-server":
        faults.append(f"PULSE_SERVER={pulse!r} may reach a sound server")
    if os.environ.get("PIPEWIRE_RUNTIME_DIR") != os.environ.get("XDG_RUNTIME_DIR"):
        faults.append("PIPEWIRE_RUNTIME_DIR is not the test's own runtime folder")
    return faults


def build_tests(ctest, build, launcher):
    """What is wrong with how ctest runs the build's tests."""
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, capture_output=True,
                             text=True, timeout=120, check=True)
    tests = json.loads(listing.stdout)["tests"]
    if not tests:
        return ["ctest lists no tests"]
    faults = []
    for t in tests:
        command = t.get("command", [])
        if command[1:2] != [launcher]:
            faults.append(f"{t['name']} starts without {launcher}: {' '.join(command)}")
        timeout = {p["name"]: p["value"] for p in t.get("properties", [])}.get("TIMEOUT", 0)
        if not 0 < float(timeout) <= 3600:
            faults.append(f"{t['name']} has no timeout of an hour or less: {timeout}")
    return faults


def main():
    ctest, build, launcher = sys.argv[1:4]
    faults = own_folders() + build_tests(ctest, build, launcher)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
