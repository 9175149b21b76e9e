"""set.ini and Plist.m3u survive a kill in the middle of their writes and a full disk: afterwards
each file is byte-identical to its old or its new content, never empty or partial.

The kill comes while the save is held up: strace, attached to the running program, holds up one
of its calls for two seconds and reports it, and the program gets SIGKILL there, once with the
save copy just opened and once with the data written but before the copy replaces the file.
The full disk is a small tmpfs holding the program's folder, filled up while the program runs
(mounting needs root; without it the test ends as skipped after the kill cases).
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA
# A 2 in the control-bar slot: the close writes it back as 0, so the new file differs.
OLD_SETTINGS = b"0\r\n0\r\n2\r\n0\r\n0\r\n1\r\n"
BIG_LIST_ROWS = 20000


m3u = ps.m3u


def dirty_list(s, rows):
    """A default list whose first row is missing: the failed start removes it, so the list in
    memory (the new content) differs from the file (the old one)."""
    missing = os.path.join(s.root, "gone", "missing.wav")
    good = [os.path.join(DATA, "tone.wav")] * rows
    return m3u([missing] + good), m3u(good)


def start_dirty(s, files, folder=None):
    app = s.start_program(files=files, folder=folder)
    w = s.wait_window("Pelumo$", timeout=30)
    box = s.wait_window("^エラー$", timeout=30)
    s.key("Return", window=box)
    s.wait_until(lambda: not s.search("^エラー$"), 10, "the error box to close after OK")
    s.wait_until(lambda: s.window_name(w).endswith(" : Pelumo"), 10, "a track to play")
    return app, w


# Where the kill comes: "opened" holds up the open of the save copy, so the kill finds the copy
# open and empty; "written" holds up the link or rename that puts the written copy in the file's
# place. Only these rare calls are held up, so the program runs at its usual pace until then.
MOMENTS = {
    "opened": ("openat", "delay_exit"),
    "written": ("linkat,rename,renameat,renameat2", "delay_enter"),
}


class Strace:
    """strace attached to the program, logging opens, links and renames and holding up the calls
    of one moment for two seconds."""

    def __init__(self, s, pid, moment):
        calls, when = MOMENTS[moment]
        self.log = os.path.join(s.root, f"strace-{pid}-{moment}.log")
        self.proc = subprocess.Popen(
            ["strace", "-f", "-qq", "-o", self.log,
             "-e", "trace=openat,linkat,rename,renameat,renameat2",
             "-e", f"inject={calls}:{when}=2000000", "-p", str(pid)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.moment = moment
        # strace prints nothing on a good attach; give it the moment it needs.
        deadline = time.time() + 5
        while time.time() < deadline and not os.path.exists(self.log):
            time.sleep(0.05)
        time.sleep(0.3)
        if self.proc.poll() is not None:
            raise ps.Skipped("strace cannot attach: " + self.proc.stderr.read().decode().strip())

    def reached(self, folder, name):
        """Whether the program is held at the moment for a save in 'folder' of 'name'."""
        try:
            with open(self.log, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return False
        place = re.escape(folder)
        if self.moment == "opened":
            # QSaveFile opens an unnamed O_TMPFILE in the folder, or a named copy beside the file.
            return bool(re.search(r'openat\([^\n]*"' + place + r'/?", [^\n]*O_TMPFILE', text) or
                        re.search(r'openat\([^\n]*"' + place + "/" + re.escape(name) +
                                  r'[^"\n]+", [^\n]*O_CREAT', text))
        return bool(re.search(r"(?:linkat|rename\w*)\([^\n]*" + place, text))

    def stop(self):
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)


def kill_during_write(s, app, name, trigger, moment):
    tracer = Strace(s, app.pid, moment)
    try:
        trigger()
        s.wait_until(lambda: tracer.reached(app.folder, name), 30,
                     f"the program to reach the moment {moment!r} of writing {name}")
        os.kill(app.pid, signal.SIGKILL)
        s.expect(app.wait(10) is not None, "the program ends on SIGKILL", "it still runs")
    finally:
        if app.running():
            os.kill(app.pid, signal.SIGKILL)
            app.wait(10)
        tracer.stop()


def expect_old_or_new(s, app, name, old, is_new, what):
    seen = app.read(name)
    state = "old" if seen == old else "new" if seen is not None and is_new(seen) else "neither"
    print(f"{name} {what}: {state}")
    s.expect(state != "neither", f"{name} {what}: the old ({len(old)} bytes) or the new content",
             "missing" if seen is None else f"{len(seen)} bytes, starting {seen[:40]!r}")


def new_settings(seen):
    """The settings the close writes: the window position it saw, then the flags with the 2
    clamped to 0."""
    lines = seen.split(b"\r\n")
    return (len(lines) == 7 and all(re.fullmatch(rb"-?\d+", v) for v in lines[:2]) and
            lines[2:] == [b"0", b"0", b"0", b"1", b""])


def kill_cases(s):
    old_list, new_list = dirty_list(s, BIG_LIST_ROWS)
    files = {"set.ini": OLD_SETTINGS, "Plist.m3u": old_list}
    folder = None
    for when in MOMENTS:
        # Plist.m3u: Ctrl+S of a list of twenty thousand rows.
        app, w = start_dirty(s, files, folder)
        folder = app.folder
        kill_during_write(s, app, "Plist.m3u", lambda: s.key("ctrl+s", window=w), when)
        expect_old_or_new(s, app, "Plist.m3u", old_list, lambda b: b == new_list,
                          f"after a kill ({when})")
        s.expect_eq(app.read("set.ini"), OLD_SETTINGS, "set.ini, which Ctrl+S does not write")

        # set.ini: a close with an unchanged list writes only the settings.
        app.write("Plist.m3u", new_list)
        app.write("set.ini", OLD_SETTINGS)
        app = s.start_program(folder=folder)
        w = s.wait_window("Pelumo$", timeout=30)
        s.wait_until(lambda: s.window_name(w).endswith(" : Pelumo"), 10, "a track to play")
        kill_during_write(s, app, "set.ini", lambda: s.request_close(w), when)
        expect_old_or_new(s, app, "set.ini", OLD_SETTINGS, new_settings, f"after a kill ({when})")


def full_disk_case(s):
    mount = os.path.join(s.root, "small-disk")
    os.makedirs(mount)
    room = os.path.getsize(s.program) + 512 * 1024
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={room // 1024 + 1}k", "tmpfs", mount],
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise ps.Skipped(f"kill cases passed; no tmpfs for the full-disk case: {r.stderr.strip()}")
    try:
        folder = os.path.join(mount, "app")
        os.makedirs(folder)
        subprocess.run(["cp", s.program, os.path.join(folder, "pelumo")], check=True, timeout=60)
        old_list, _ = dirty_list(s, 3)
        app, w = start_dirty(s, {"set.ini": OLD_SETTINGS, "Plist.m3u": old_list}, folder)
        filler = os.open(os.path.join(mount, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(filler, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(filler)
        s.request_close(w)
        prompt = s.wait_window("^確認$", timeout=10)
        s.key("Return", window=prompt)
        # Neither write can be done: the list's save, which the user asked for, says so in its
        # box; the settings' at the end in one line on stderr; and the close goes on.
        boxes = 0
        for _ in range(3):
            found = []

            def box_or_end():
                found[:] = s.search("^エラー$")
                return bool(found) or not app.running()

            s.wait_until(box_or_end, 15, "an error box or the end of the program")
            if not found:
                break
            boxes += 1
            s.screenshot(f"full-disk-error-{boxes}")
            s.key("Return", window=found[0])
            s.wait_until(lambda: found[0] not in s.search("^エラー$"), 10, "the box to close")
        s.expect_eq(boxes, 1, "error boxes on a full disk (the list's save)")
        code = app.wait(15)
        s.expect(code is not None, "the program ends after the close on a full disk",
                 "it still runs 15 s later")
        told = app.settings_not_saved()
        s.expect_eq(len(told), 1, "lines on stderr telling that set.ini was not saved")
        s.expect_eq(app.read("Plist.m3u"), old_list, "Plist.m3u after a save on a full disk")
        s.expect_eq(app.read("set.ini"), OLD_SETTINGS, "set.ini after a close on a full disk")
        s.expect_eq(sorted(os.listdir(folder)), ["Plist.m3u", "pelumo", "set.ini"],
                    "the files in the program's folder (no save copies left)")
    finally:
        for p in s.programs:
            p.stop()
        subprocess.run(["umount", mount], capture_output=True, timeout=60)


def test(s):
    ps.need("strace")
    kill_cases(s)
    full_disk_case(s)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
