"""The tray icon: it appears in the notification area, a left click hides and shows the window,
a right click opens the popup, and its exit item ends the program writing the settings file
without clamping the flags."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def hidden(s, w):
    return not s.viewable(w)


def test(s):
    # A 2 in the control-bar slot applies no toggle; the tray exit writes it back unchanged.
    app = s.start_program(files={"set.ini": b"0\r\n0\r\n2\r\n0\r\n0\r\n0\r\n"})
    w = s.wait_window("Pelumo$")
    s.wait_until(lambda: s.viewable(w), 10, "the main window to be shown")
    icon = s.wait_tray_icon()
    s.screenshot("tray")

    s.click_center(*icon[1:], button=1)
    s.wait_until(lambda: hidden(s, w), 5, "a left click on the icon to hide the window")
    s.screenshot("hidden")
    # A user looks away before bringing the window back: whatever the window system reports
    # about the hidden window meanwhile must not spoil the toggle.
    time.sleep(2.0)
    s.click_center(*icon[1:], button=1)
    s.wait_until(lambda: s.viewable(w), 5, "a second left click to show the window again")
    s.expect("_NET_WM_STATE_HIDDEN" not in s.net_wm_state(w), "the window shown, not minimized",
             f"_NET_WM_STATE {sorted(s.net_wm_state(w))}")
    s.screenshot("shown")

    before = set(s.search(cls="pelumo"))
    s.click_center(*icon[1:], button=3)
    popup = []

    def opened():
        popup[:] = sorted(set(s.search(cls="pelumo")) - before)
        return bool(popup)

    s.wait_until(opened, 5, "a right click on the icon to open the popup menu")
    time.sleep(0.3)
    s.screenshot("popup")
    # "終了" is the popup's last item: Up from no selection goes to it.
    s.key("Up")
    time.sleep(0.2)
    s.key("Return")
    code = app.wait(10)
    s.expect(code is not None, "the exit item ends the program", "it still runs after 10 s")
    lines = (app.read("set.ini") or b"").split(b"\r\n")
    s.expect_eq(len(lines), 7, "line count of set.ini (six lines, each ended by CR LF)")
    s.expect_eq(lines[2:], [b"2", b"0", b"0", b"0", b""], "the flag lines of set.ini")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
