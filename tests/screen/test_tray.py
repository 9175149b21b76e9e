"""A left click on the tray icon hides the window, and the next one shows it again as it was."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    icon = s.wait_tray_icon()
    s.screenshot("tray")
    for round in range(2):
        s.click_center(*icon[1:], button=1)
        s.wait_until(lambda: not s.viewable(w), 10, "a left click on the icon to hide the window")
        s.screenshot(f"hidden-{round}")
        # A user looks away before bringing the window back: whatever the window system reports
        # about the hidden window meanwhile must not spoil the toggle.
        time.sleep(2.0)
        s.click_center(*icon[1:], button=1)
        s.wait_until(lambda: s.viewable(w), 10, "the next left click to show the window again")
        s.expect("_NET_WM_STATE_HIDDEN" not in s.net_wm_state(w),
                 "the window shown, not minimized",
                 f"_NET_WM_STATE {sorted(s.net_wm_state(w))}")
        s.screenshot(f"shown-{round}")
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.request_close(w)
    app.wait(15)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
