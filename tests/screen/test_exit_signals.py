"""SIGTERM, SIGHUP and SIGINT end the program as the tray popup's exit item does: exit status 0,
set.ini written with what changed during the run (Ctrl+L's list-panel flag), Plist.m3u left as it
was although the list changed, no prompt, and the lock released, so that the next start runs.

A signal always ends the program, also where set.ini cannot be written (a folder in its place, a
read-only file, a link to a pipe): within a second, with status 0, one line on stderr saying so,
and no box waiting for a click that a session that ends cannot give. The file, or what stands in
its place, stays as it was."""

import os
import shutil
import signal
import stat
import sys
import tempfile
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT]


def start(s, media, folder=None):
    """The program with one track in its default list and another on its command line, which
    makes the list differ from Plist.m3u."""
    listed = os.path.join(media, "listed.wav")
    files = None if folder else {"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([listed])}
    app = s.start_program(files=files, folder=folder, args=[os.path.join(media, "added.wav")])
    return app, s.wait_main_window()


def ended(s, app, what):
    code = app.wait(15)
    s.expect(code is not None, f"the program ends after {what}", "it still runs after 15 s")
    return code


def test(s):
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    for name in ("listed.wav", "added.wav"):
        ps.silent_wav(os.path.join(media, name), 60)

    for sig in SIGNALS:
        name = signal.Signals(sig).name
        app, w = start(s, media)
        plist = app.read("Plist.m3u")
        width = s.geometry(w)["width"]
        s.key("ctrl+l", window=w)
        s.wait_until(lambda: s.geometry(w)["width"] < width, 10, "Ctrl+L to hide the list panel")
        os.kill(app.pid, sig)
        s.expect_eq(ended(s, app, name), 0, f"exit status after {name}")
        lines = (app.read("set.ini") or b"").split(b"\r\n")
        s.expect_eq(lines[2:], [b"0", b"1", b"0", b"1", b""],
                    f"the flag lines of set.ini after {name}")
        s.expect_eq(app.read("Plist.m3u"), plist, f"Plist.m3u after {name}")

        # A start that found the lock held would end without a window.
        again, _ = start(s, media, folder=app.folder)
        s.expect(again.running(), f"the next start after {name} runs",
                 f"it ended with {again.proc.poll()}")
        again.stop()

    # set.ini that cannot be written: made so while the program runs, or read-only from its
    # start (a read-only mount, since permissions do not keep root out).
    def folder(app):
        os.remove(app.path("set.ini"))
        os.mkdir(app.path("set.ini"))

    def pipe_link(app):
        os.remove(app.path("set.ini"))
        os.mkfifo(app.path("pipe"))
        os.symlink(app.path("pipe"), app.path("set.ini"))

    cases = [("a folder", folder, None), ("a link to a pipe", pipe_link, None),
             ("read-only", None, "set.ini")]
    for what, spoil, read_only in cases:
        folder_of_app = tempfile.mkdtemp(prefix="app-", dir=s.root)
        shutil.copy2(s.program, os.path.join(folder_of_app, "pelumo"))
        launcher = ()
        if read_only:
            with open(os.path.join(folder_of_app, read_only), "wb") as f:
                f.write(ps.RANDOM_OFF)
            try:
                launcher = ps.read_only(os.path.join(folder_of_app, read_only))
            except ps.Skipped as e:
                print(f"set.ini {what}: not tried ({e})")
                continue
        app = s.start_program(files={"set.ini": ps.RANDOM_OFF}, folder=folder_of_app,
                              launcher=launcher)
        s.wait_main_window()
        if spoil:
            spoil(app)
        before = os.lstat(app.path("set.ini"))
        sent = time.time()
        os.kill(app.pid, signal.SIGTERM)
        code = app.wait(15)
        took = time.time() - sent
        print(f"set.ini {what}: SIGTERM to the end {took:.3f} s, status {code}")
        s.expect(code is not None, f"the program ends on SIGTERM with set.ini {what}",
                 "it still runs after 15 s")
        s.expect_eq(code, 0, f"exit status with set.ini {what}")
        s.expect(took < 1.0, f"the end within a second with set.ini {what}", f"{took:.2f} s")
        told = app.settings_not_saved()
        s.expect_eq(len(told), 1, f"lines on stderr telling that set.ini {what} was not saved")
        s.expect("set.ini" in told[0], "the line names set.ini", told[0])
        after = os.lstat(app.path("set.ini"))
        s.expect_eq((after.st_mode, after.st_ino), (before.st_mode, before.st_ino),
                    f"set.ini {what} after the end (mode and inode)")
        if spoil is pipe_link:
            s.expect(stat.S_ISFIFO(os.lstat(app.path("pipe")).st_mode), "the pipe is still a pipe",
                     oct(os.lstat(app.path("pipe")).st_mode))

if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
