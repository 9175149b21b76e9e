"""A left click on the tray icon hides the window, and the next one shows it again as it was.
With the about box open, the window goes into the tray and comes back with its box, on top or
not: the box is shown again above the window, which still takes no click until the box closes,
and the window is the same X window as before (a new one would leave the box tied to the old
one, below the window, and take the picture's window with it)."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

ABOUT = "^ﾊﾞｰｼﾞｮﾝ情報$"


def hide_and_show(s, icon, w, what, shot=None):
    s.click_center(*icon[1:], button=1)
    s.wait_until(lambda: not s.viewable(w), 10,
                 f"a left click on the icon to hide the window{what}")
    if shot:
        s.screenshot(shot)
    # A user looks away before bringing the window back: whatever the window system reports
    # about the hidden window meanwhile must not spoil the toggle.
    time.sleep(2.0)
    s.click_center(*icon[1:], button=1)
    s.wait_until(lambda: s.viewable(w), 10, f"the next left click to show the window{what}")
    s.expect_eq(s.search("Pelumo$"), [w], f"the main window shown again{what}")
    s.expect("_NET_WM_STATE_HIDDEN" not in s.net_wm_state(w), f"the window shown{what}, not "
             "minimized", f"_NET_WM_STATE {sorted(s.net_wm_state(w))}")
    return w


def with_the_about_box(s, icon, w):
    for toggle in (False, True):
        if toggle:
            s.key("ctrl+t", window=w)
            s.wait_until(lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(w), 10, "Ctrl+T")
        what = f" with the about box open{', on top' if toggle else ''}"
        s.key("alt+a", window=w)
        box = s.wait_window(ABOUT, timeout=5)
        time.sleep(0.3)
        w = hide_and_show(s, icon, w, what)
        if toggle:
            s.wait_until(lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(w), 10,
                         f"the window on top again once shown ({s.net_wm_state(w)})")
        s.wait_until(lambda: s.search(ABOUT), 10, f"the about box back with the window{what}")
        box = s.search(ABOUT)[0]
        s.screenshot(f"about-back-{toggle}")
        stacking = s.stacking()
        s.expect(w in stacking and box in stacking and stacking.index(box) > stacking.index(w),
                 f"the about box above the window{what}",
                 f"bottom to top: {[hex(x) for x in stacking]}, window {w:#x}, box {box:#x}")
        # The list's empty space below its rows: a click there would select nothing, and the
        # window must not take it while the box is open.
        g = s.geometry(w)
        s.click(g["x"] + g["width"] - 30, g["y"] + g["height"] - 20)
        time.sleep(0.5)
        s.expect(s.search(ABOUT) == [box], f"the box still open after a click on the window{what}",
                 f"{s.search(ABOUT)}")
        s.key("Escape", window=box)
        s.wait_until(lambda: not s.search(ABOUT), 5, f"Esc to close the box{what}")
    return w


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    icon = s.wait_tray_icon()
    s.screenshot("tray")
    for round in range(2):
        w = hide_and_show(s, icon, w, "", f"hidden-{round}")
        s.screenshot(f"shown-{round}")
    w = with_the_about_box(s, icon, w)
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.request_close(w)
    app.wait(15)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
