"""SIGTERM, SIGHUP and SIGINT end the program as the tray popup's exit item does: exit status 0,
set.ini written with what changed during the run (Ctrl+L's list-panel flag), Plist.m3u left as it
was although the list changed, no prompt, and the lock released, so that the next start runs. A
second signal while that exit is held up (here by the box telling that set.ini cannot be saved)
ends the program at once."""

import os
import shutil
import signal
import sys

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

    # set.ini turned into a folder: the exit's save fails and its box holds the exit up.
    app, w = start(s, media)
    os.remove(app.path("set.ini"))
    os.mkdir(app.path("set.ini"))
    os.kill(app.pid, signal.SIGTERM)
    box = s.wait_window("^エラー$", timeout=10)
    s.expect(app.running(), "the program waits on the box", f"it ended with {app.proc.poll()}")
    os.kill(app.pid, signal.SIGTERM)
    s.expect_eq(ended(s, app, "a second SIGTERM"), 128 + signal.SIGTERM,
                "exit status after a second SIGTERM")
    s.expect(not s.search("^エラー$"), "no box left", f"box {box}")
    shutil.rmtree(app.path("set.ini"))


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
