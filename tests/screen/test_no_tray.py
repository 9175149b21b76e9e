"""Without a notification area, a minimized window stays reachable: it is still managed by the
window manager and can be restored."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    s.minimize(w)
    s.wait_until(lambda: "_NET_WM_STATE_HIDDEN" in s.net_wm_state(w), 10,
                 "the window to be minimized")
    # Many poll ticks: none may withdraw the window.
    time.sleep(1.0)
    s.screenshot("minimized")
    s.expect(w in s.client_list(), "the minimized window still listed by the window manager",
             f"_NET_CLIENT_LIST {[hex(c) for c in s.client_list()]} without {hex(w)}")
    s.activate(w)
    s.wait_until(lambda: s.viewable(w), 10, "the window to be restored")
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.screenshot("restored")
    s.request_close(w)
    s.expect(app.wait(15) is not None, "the program ends after the close request",
             "it still runs 15 s later")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
