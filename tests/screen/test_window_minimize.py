"""A minimize from the window manager reaches the program as a state change: the window goes to
the notification area, and a left click on the icon brings it back, not minimized, at the outer
size it had (6000 x 4795 twips after start-up, 400 x 320 pixels here)."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

START = (400, 320)


def outer_size(s, w):
    o = s.outer(w)
    return o and o[2:]


def near(size, want):
    return size is not None and abs(size[0] - want[0]) <= 1 and abs(size[1] - want[1]) <= 1


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    icon = s.wait_tray_icon()
    s.wait_until(lambda: near(outer_size(s, w), START), 10, "the window's first size")
    for round in range(2):
        # A user looks at the window before minimizing it.
        time.sleep(1.0)
        s.minimize(w)
        s.wait_until(lambda: not s.viewable(w), 10,
                     "the program to put the minimized window in the notification area")
        s.screenshot(f"in-tray-{round}")
        time.sleep(1.0)
        s.click_center(*icon[1:], button=1)
        s.wait_until(lambda: s.viewable(w), 10, "a left click on the icon to show the window")
        # The window manager takes the hidden state away and puts the frame back after the map.
        s.wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in s.net_wm_state(w), 10,
                     "the window shown, not minimized")
        s.wait_until(lambda: near(outer_size(s, w), START), 10, f"the outer size {START} again")
        s.screenshot(f"shown-{round}")
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.request_close(w)
    app.wait(15)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
