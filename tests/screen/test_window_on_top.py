"""A stored always-on-top option puts the window on top at start-up (the window manager's above
state, the window shown at its first outer size); the about box over it leaves it on top when it
closes, and switching the option off clears the above state."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

CAPTION = "ﾊﾞｰｼﾞｮﾝ情報"
START = (400, 320)
# Top, left, control bar hidden, list hidden, on top, random play off.
ON_TOP = b"0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n"


def outer_size(s, w):
    o = s.outer(w)
    return o and o[2:]


def test(s):
    app = s.start_program(files={"set.ini": ON_TOP})
    w = s.wait_main_window()
    s.wait_until(lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(w), 10,
                 "the stored option to put the window on top")

    def at_start_size():
        size = outer_size(s, w)
        return size is not None and abs(size[0] - START[0]) <= 1 and abs(size[1] - START[1]) <= 1

    s.wait_until(at_start_size, 10, f"the window on top at its first outer size {START}")
    s.screenshot("on-top")

    s.key("alt+a", window=w)
    box = s.wait_window(f"^{CAPTION}$", timeout=10)
    s.wait_until(lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(box), 10,
                 "the about box on top")
    s.key("Escape", window=box)
    s.wait_until(lambda: not s.search(f"^{CAPTION}$"), 10, "Esc to close the about box")
    time.sleep(0.5)
    s.expect("_NET_WM_STATE_ABOVE" in s.net_wm_state(w) and s.viewable(w),
             "the main window still shown on top after the about box",
             f"_NET_WM_STATE {sorted(s.net_wm_state(w))}, {s.geometry(w)['map_state']}")

    s.key("ctrl+t", window=w)
    s.wait_until(lambda: "_NET_WM_STATE_ABOVE" not in s.net_wm_state(w), 10,
                 "switching always on top off to clear the above state")
    s.expect(s.viewable(w), "the window shown after leaving the top", s.geometry(w)["map_state"])
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.request_close(w)
    app.wait(15)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
