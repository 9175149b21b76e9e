"""First start in an empty folder, then a close through the window manager: the settings file
holds six "0" lines and the default list one empty line."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    s.screenshot("started")
    s.expect_eq(sorted(f for f in os.listdir(app.folder) if f != "pelumo"),
                ["Plist.m3u", "set.ini"], "files in the program's folder while it runs")
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "Plist.m3u after the start")
    s.request_close(w)
    code = app.wait(15)
    s.expect(code is not None, "the program ends after the close request",
             "it still runs 15 s later")
    s.expect_eq(app.read("set.ini"), b"0\r\n" * 6, "set.ini after the close")
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "Plist.m3u after the close")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
