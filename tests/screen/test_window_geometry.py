"""The main window's outer size on a screen with a window manager that draws frames follows the
layout rules: after start-up, after the list toggle and the control-bar toggle, after a size the
program refuses, and across maximize and restore from the window manager; always on top sets and
clears the window manager's above state.

Sizes are in twips, 15 to a pixel here (96 dpi). The expectations come from the layout rules:
the player starts 4095 high, the window is the player's height + 700 high and 6000 wide after
start-up; the list panel takes 1800 in the normal state and 1550 maximized; the list's left is
the player's width + 30."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

TWIPS = 15
START_WIDTH = 6000
START_HEIGHT = 4095 + 700
LIST_WIDTH = 1550


def px(twips):
    return int(twips / TWIPS + 0.5)


def outer(s, w):
    o = s.outer(w)
    return o and o[2:]


def expect_outer(s, w, size, what):
    """Waits for the window's outer size to be 'size' within one pixel, and for it to stay."""
    def near():
        o = outer(s, w)
        return o is not None and abs(o[0] - size[0]) <= 1 and abs(o[1] - size[1]) <= 1

    try:
        s.wait_until(near, 10, what)
        time.sleep(0.4)
    except ps.Failed:
        pass
    s.expect(near(), f"{what}: outer size {size[0]}x{size[1]} within one pixel",
             f"outer size {outer(s, w)}")
    return outer(s, w)


def expect_list_left(s, w, want, what):
    """Waits for the title list's left to be where 'want' puts it for the window's outer width,
    within three pixels; the program lays the window out again after the window manager's
    change, later on a loaded machine."""
    seen = []

    def placed():
        width = outer(s, w)[0]
        seen[:] = [list_left(s, w), want(width), width]
        return seen[0] is not None and abs(seen[0] - seen[1]) <= 3

    try:
        s.wait_until(placed, 10, what)
    except ps.Failed:
        s.expect(False, f"{what}: at {seen[1]} px",
                 f"at {seen[0]} px in a window {seen[2]} px wide")


def list_left(s, w):
    """The left of the title list, in pixels from the left of the client window: the start of
    the widest run of white (the list's background) on a row through the middle of the window."""
    g = s.geometry(w)
    y = g["y"] + g["height"] // 2
    rgb = s.pixels("row", g["x"], y, g["width"], 1)
    white = [min(rgb[i:i + 3]) >= 245 for i in range(0, len(rgb) - 2, 3)] + [False]
    best_len, best_start, run = 0, None, None
    for x, is_white in enumerate(white):
        if is_white and run is None:
            run = x
        elif not is_white and run is not None:
            if x - run > best_len:
                best_len, best_start = x - run, run
            run = None
    return best_start


def test(s):
    ps.need("import", "convert")
    app = s.start_program()
    w = s.wait_main_window()
    s.wait_until(lambda: s.frame(w) is not None, 10, "the window manager to frame the window")

    start = (px(START_WIDTH), px(START_HEIGHT))
    expect_outer(s, w, start, "after start-up")
    s.screenshot("start")

    # The list toggle keeps the player's width (6000 - 1800 + 130) and narrows the window to it
    # + 130; shown again, the window is the player's width + 1670.
    player = START_WIDTH - 1800 + 130
    s.key("ctrl+l", window=w)
    expect_outer(s, w, (px(player + 130), start[1]), "after the list is hidden")
    s.screenshot("list-hidden")
    s.key("ctrl+l", window=w)
    expect_outer(s, w, start, "after the list is shown again")

    # Hiding the control bar lowers the window by the bar's height; showing it restores the
    # height exactly. The bar is the player's own, a few text lines high at most.
    s.key("ctrl+c", window=w)
    s.wait_until(lambda: outer(s, w)[1] < start[1] - 5, 10, "the window to lose the bar's height")
    time.sleep(0.4)
    lowered = outer(s, w)
    bar = start[1] - lowered[1]
    s.expect(8 <= bar <= 60 and abs(lowered[0] - start[0]) <= 1,
             "the window as wide as before and lower by a control bar's height",
             f"outer size {lowered}, {bar} pixels lower")
    s.screenshot("bar-hidden")
    s.key("ctrl+c", window=w)
    expect_outer(s, w, start, "after the control bar is shown again")

    # A size below the smallest the program allows (1930 x 1200) is put back by the program.
    s.xcmd("xdotool", "windowsize", str(w), "60", "40")
    expect_outer(s, w, (px(130 + 1800), px(1200)), "after the user makes the window too small")
    s.screenshot("smallest")
    # A size the program allows is the user's to keep.
    f = s.frame(w)
    s.xcmd("xdotool", "windowsize", str(w), str(start[0] - f[0] - f[1]),
           str(start[1] - f[2] - f[3]))
    expect_outer(s, w, start, "after the user gives the window its first size again")

    # Maximized, the list panel is 1550 wide and the player window width - 1550 - 190; back to
    # normal, the panel is 1800 again and the player as wide as the window - 1800 + 130.
    s.set_maximized(w, True)
    s.wait_until(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in s.net_wm_state(w), 10,
                 "the window manager to maximize the window")
    expect_list_left(s, w, lambda width: px(width * TWIPS - LIST_WIDTH - 190 + 30),
                     "maximized: the list's left (panel 1550)")
    s.screenshot("maximized")

    s.set_maximized(w, False)
    s.wait_until(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" not in s.net_wm_state(w), 10,
                 "the window manager to restore the window")
    expect_list_left(s, w, lambda width: px(width * TWIPS - 1800 + 130 + 30),
                     "restored: the list's left (panel 1800)")
    s.screenshot("restored")

    # Always on top is the window manager's above state, on the same window, which stays shown.
    s.key("ctrl+t", window=w)
    s.wait_until(lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(w), 10,
                 "the window manager's above state after always on top")
    s.expect(s.viewable(w), "the window shown while on top", s.geometry(w)["map_state"])
    s.key("ctrl+t", window=w)
    s.wait_until(lambda: "_NET_WM_STATE_ABOVE" not in s.net_wm_state(w), 10,
                 "the above state to clear when always on top is switched off")
    s.expect(s.viewable(w), "the window shown after leaving the top",
             s.geometry(w)["map_state"])

    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
