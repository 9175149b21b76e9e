"""A Wayland client cannot know where its window is: after a run under a Wayland compositor
(weston's headless back end) set.ini keeps the place it had, and the other four lines are
written as on X; a second run from the same folder reads that place and keeps it again. Each
run ends as a desktop ends it at logout (SIGTERM, which exits as the tray's exit does)."""

import glob
import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402
from test_wayland_picture import PLUGIN_GLOB, Weston, program_folders  # noqa: E402

# Top 1500, left 1200; control bar and list shown, not on top, random play off.
STORED = b"1500\r\n1200\r\n0\r\n0\r\n0\r\n1\r\n"


def run_on_wayland(s, weston, folder=None):
    env = dict(weston.env, **program_folders(s), XDG_SESSION_TYPE="wayland")
    if "ASAN_OPTIONS" in env:
        # Qt's Wayland platform leaves a few of libwayland-client's allocations at exit, some from
        # a plugin unloaded by then, which no suppression can name; the sanitizers check the rest.
        env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
    files = None
    if folder is None:
        track = ps.silent_wav(os.path.join(s.root, "a.wav"), 60)
        files = {"set.ini": STORED, "Plist.m3u": ps.m3u([track])}
    app = s.start_program(files=files, folder=folder, env=env)
    s.wait_until(lambda: b"a.wav" in (app.read("Plist.m3u") or b"") and app.running(), 10,
                 "the program to start on Wayland")
    # Long enough for the window to be shown, laid out and fitted to the track.
    time.sleep(4)
    s.expect(app.running(), "the program running on Wayland", f"it ended with {app.proc.poll()}")
    s.expect(not s.search("Pelumo$"), "no window on the X server", "one")
    app.stop()
    s.expect(app.proc.returncode == 0, "the program ended by SIGTERM with status 0",
             f"status {app.proc.returncode}")
    return app


def test(s):
    ps.need("weston")
    if not glob.glob(PLUGIN_GLOB):
        raise ps.Skipped("Qt's Wayland platform (qt6-wayland) is not installed")
    root = os.path.join(s.root, "weston")
    os.makedirs(root)
    with Weston(s, root) as weston:
        folder = None
        for run in (1, 2):
            app = run_on_wayland(s, weston, folder)
            folder = app.folder
            s.expect_eq(app.read("set.ini"), STORED, f"set.ini after run {run} on Wayland")


if __name__ == "__main__":
    ps.main(test, wm=False, tray=False)
