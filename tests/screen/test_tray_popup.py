"""The tray icon's popup: a right click opens it, and its exit item ends the program writing the
settings file without clamping the flags and without the save offer."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def test(s):
    # A 2 in the control-bar slot applies no toggle; the tray exit writes it back unchanged.
    app = s.start_program(files={"set.ini": b"0\r\n0\r\n2\r\n0\r\n0\r\n0\r\n"})
    w = s.wait_main_window()
    icon = s.wait_tray_icon()
    before = set(s.search(cls="pelumo"))
    s.click_center(*icon[1:], button=3)
    popup = []

    def opened():
        popup[:] = sorted(set(s.search(cls="pelumo")) - before)
        return bool(popup)

    s.wait_until(opened, 10, "a right click on the icon to open the popup menu")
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
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "Plist.m3u, which the exit does not save")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
