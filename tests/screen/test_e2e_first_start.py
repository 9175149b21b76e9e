"""First start in an empty folder: the window's frame at the top left corner of the screen, as
wide as the geometry step makes it (6000 twips) and as high as the player's design height plus
the allowance (4095 + 700 twips); no track starts, so the caption stays "Pelumo"."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

TWIPS_PER_PX = 15  # at the 96 dpi of the virtual screen
WIDTH_PX = round(6000 / TWIPS_PER_PX)
HEIGHT_PX = round((4095 + 700) / TWIPS_PER_PX)


def outer(s, w):
    """x, y, width and height of the window with its frame."""
    return s.outer(w, frame_unknown=(0, 0, 0, 0))


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    want = (0, 0, WIDTH_PX, HEIGHT_PX)

    def placed():
        x, y, width, height = outer(s, w)
        return (x, y) == want[:2] and abs(width - want[2]) <= 1 and abs(height - want[3]) <= 1

    try:
        s.wait_until(placed, 10, "the window's frame in place")
    except ps.Failed:
        pass
    s.expect(placed(), f"the frame at x, y, width, height = {want} (size within 1 px)",
             f"{outer(s, w)}")
    # Long enough for a track start from the pending request of start-up.
    deadline = time.time() + 1.5
    while time.time() < deadline:
        s.expect_eq(s.window_name(w), "Pelumo", "the caption, which no track changes")
        time.sleep(0.1)
    s.screenshot("first-start")
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "the default list")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
