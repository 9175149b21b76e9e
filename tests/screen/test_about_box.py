"""The about box opens from the main menu, Enter and Esc close it, and the main window takes
commands again afterwards."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

CAPTION = "ﾊﾞｰｼﾞｮﾝ情報"


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    for key in ("Return", "Escape"):
        s.key("alt+a", window=w)
        box = s.wait_window(f"^{CAPTION}$", timeout=5)
        time.sleep(0.3)
        s.screenshot(f"about-open-{key}")
        s.key(key, window=box)
        s.wait_until(lambda: not s.search(f"^{CAPTION}$"), 5,
                     f"{key} in the about box to close it")
    s.screenshot("about-closed")
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
