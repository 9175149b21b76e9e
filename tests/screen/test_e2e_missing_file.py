"""A missing file in the default list: the error box appears, and after OK its row is gone, as the
list saved with Ctrl+S shows; the good rows play."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA
RANDOM_OFF = ps.RANDOM_OFF


m3u = ps.m3u


def test(s):
    missing = os.path.join(s.root, "gone", "missing.wav")
    good = [os.path.join(DATA, "tone.wav"), os.path.join(DATA, "tone.mp3")]
    app = s.start_program(files={"set.ini": RANDOM_OFF, "Plist.m3u": m3u([missing] + good)})
    w = s.wait_window("Pelumo$")
    box = s.wait_window("^エラー$", timeout=20)
    s.screenshot("error-box")
    s.key("Return", window=box)
    s.wait_until(lambda: not s.search("^エラー$"), 10, "the error box to close after OK")
    # Ticks go on while the box is open, so a good row may already play; one does after OK.
    playing = [f"{os.path.basename(p)} : Pelumo" for p in good]
    s.wait_until(lambda: s.window_name(w) in playing, 10, "a good row to play")
    s.key("ctrl+s", window=w)
    s.wait_until(lambda: app.read("Plist.m3u") == m3u(good), 10,
                 f"Plist.m3u without the missing row, saw {app.read('Plist.m3u')!r}")
    s.expect(app.running(), "the program keeps running", f"it ended with {app.proc.poll()}")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
