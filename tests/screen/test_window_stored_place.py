"""A place stored in set.ini is where the window's frame comes up, at the first outer size, start
after start; closing writes the same place back. The window manager takes the window in while
the program sets its first size, which is when its passing reports used to be taken for the
user's (the frame at the screen's corner, the title bar off-screen, or the size from before)."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

# Top 1200, left 3000 (twips), control bar and list shown, not on top, random play off.
STORED = b"1200\r\n3000\r\n0\r\n0\r\n0\r\n1\r\n"
PLACE = (200, 80)
SIZE = (400, 320)
STARTS = 3


def test(s):
    for start in range(STARTS):
        app = s.start_program(files={"set.ini": STORED, "Plist.m3u": b""})
        w = s.wait_main_window()
        s.wait_until(lambda: s.frame(w) is not None, 10, "the window manager to frame the window")
        placed = lambda: s.outer(w) == (*PLACE, *SIZE)  # noqa: E731
        s.wait_until(placed, 10, f"start {start + 1}: the frame at {PLACE} with outer size {SIZE}")
        # And there it stays.
        time.sleep(1.0)
        s.expect(placed(), f"start {start + 1}: the frame still at {PLACE} with outer size {SIZE}",
                 f"start {start + 1}: outer {s.outer(w)}")
        s.close_and_expect_end(app, w)
        lines = (app.read("set.ini") or b"").split(b"\r\n")
        s.expect_eq(lines[:2], [b"1200", b"3000"], f"start {start + 1}: the place written back")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
