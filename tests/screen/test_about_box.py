"""The about box opens from the main menu, Enter and Esc close it, and the main window takes
commands again afterwards. While it is open the main window takes no input: a click on a title
row starts nothing and a Shift+click removes nothing, also with the window on top (after Ctrl+T
once and three times), after it left the top again (Ctrl+T twice) and maximized on top. The box
belongs to the main window (transient for it, so out of the task bar and iconified with it) and
its frame offers no minimize or maximize."""

import os
import re
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

CAPTION = "ﾊﾞｰｼﾞｮﾝ情報"
# _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
MWM_HINTS_FUNCTIONS = 1
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 1, 8, 16


def open_box(s, w):
    s.key("alt+a", window=w)
    box = s.wait_window(f"^{CAPTION}$", timeout=10)
    time.sleep(0.3)
    return box


def close_box(s, box, key):
    s.key(key, window=box)
    s.wait_until(lambda: not s.search(f"^{CAPTION}$"), 10, f"{key} in the about box to close it")


def closes_with_keys(s, w):
    for key in ("Return", "Escape"):
        box = open_box(s, w)
        s.screenshot(f"about-open-{key}")
        close_box(s, box, key)
    s.screenshot("about-closed")


def list_rows(s, w):
    """The screen x of a column through the title list and the y of the middle of each of its
    first rows, found from the selected (highlighted) first row: the list's background is white,
    the selection is blue."""
    g = s.geometry(w)
    rgb = s.pixels("list-row", g["x"], g["y"] + g["height"] * 3 // 4, g["width"], 1)
    white = [min(rgb[i:i + 3]) >= 245 for i in range(0, len(rgb) - 2, 3)]
    # The right-most long run of white is the list.
    x = max(i for i in range(len(white) - 30) if all(white[i:i + 30])) - 15
    col = s.pixels("list-column", g["x"] + x, g["y"], 1, g["height"])
    blue = [col[i + 2] > col[i] + 40 for i in range(0, len(col) - 2, 3)]
    s.expect(any(blue), "the first row selected (highlighted) in the list", "no highlight")
    top = blue.index(True)
    bottom = top + blue[top:].index(False)
    height = bottom - top
    return g["x"] + x, [g["y"] + top + height * k + height // 2 for k in range(3)]


def shift_click(s, x, y):
    s.xcmd("xdotool", "keydown", "shift", check=True)
    try:
        s.click(x, y)
    finally:
        s.xcmd("xdotool", "keyup", "shift", check=True)


def motif_functions(s, box):
    """The functions the box asks its frame for, as (flags, functions), or None without hints."""
    out = s.xcmd("xprop", "-id", str(box), "_MOTIF_WM_HINTS")
    m = re.search(r"=\s*(0x[0-9a-f]+|\d+),\s*(0x[0-9a-f]+|\d+)", out)
    return (int(m.group(1), 0), int(m.group(2), 0)) if m else None


def offers(functions, bit):
    flags, f = functions
    if not flags & MWM_HINTS_FUNCTIONS:
        return True
    # With MWM_FUNC_ALL the listed functions are the ones taken away.
    return bool(f & bit) != bool(f & MWM_FUNC_ALL)


def modal_to_main_window(s, tracks):
    paths = [ps.silent_wav(os.path.join(s.root, t), 120) for t in tracks]
    plist = ps.m3u(paths)
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": plist})
    w = s.wait_main_window()
    playing = lambda t: s.window_name(w) == f"{t} : Pelumo"  # noqa: E731
    s.wait_until(lambda: playing(tracks[0]), 15, f"{tracks[0]} to start by itself")
    time.sleep(0.5)
    x, rows = list_rows(s, w)
    g = s.geometry(w)
    # The clicks reach the list while no box is open.
    s.click(x, rows[1])
    s.wait_until(lambda: playing(tracks[1]), 10, f"a click on row 2 to start {tracks[1]}")

    box = open_box(s, w)
    s.click(x, rows[2])
    time.sleep(1.5)
    s.expect_eq(s.window_name(w), f"{tracks[1]} : Pelumo",
                "the caption after a click on row 3 with the about box open")
    shift_click(s, x, rows[2])
    time.sleep(1.5)
    s.screenshot("about-open-after-clicks")
    s.expect(s.search(f"^{CAPTION}$") == [box], "the about box still open after the clicks",
             f"windows named {CAPTION}: {s.search(f'^{CAPTION}$')}")

    transient = s.xcmd("xprop", "-id", str(box), "WM_TRANSIENT_FOR")
    m = re.search(r"window id # (0x[0-9a-f]+)", transient)
    s.expect(m is not None and int(m.group(1), 16) == w,
             f"the about box transient for the main window {w:#x}", transient.strip())
    functions = motif_functions(s, box)
    s.expect(functions is not None, "_MOTIF_WM_HINTS on the about box", "none")
    s.expect(not offers(functions, MWM_FUNC_MINIMIZE) and not offers(functions, MWM_FUNC_MAXIMIZE),
             "no minimize and no maximize among the box's window functions",
             f"flags, functions = {functions[0]:#x}, {functions[1]:#x}")

    # A window manager that still offers to iconify the box (openbox keeps the button whatever
    # the hints say) iconifies its owner with it, and both come back together.
    s.minimize(box)
    s.wait_until(lambda: not s.viewable(w) and not s.viewable(box), 10,
                 "the main window iconified with the about box")
    s.activate(w)
    s.wait_until(lambda: s.viewable(w) and s.viewable(box), 10,
                 "the about box back with the main window")
    close_box(s, box, "Escape")
    # The main window takes input again: Ctrl+S writes the list with every row, and a click
    # starts the third track.
    s.key("ctrl+s", window=w)
    s.wait_until(lambda: app.read("Plist.m3u") == plist, 10,
                 f"Plist.m3u saved after the box closed, saw {app.read('Plist.m3u')!r}")
    s.click(x, rows[2])
    s.wait_until(lambda: playing(tracks[2]), 10,
                 f"a click on row 3 to start {tracks[2]} once the box is closed")
    return app, w, (g["x"] + g["width"] - x, [y - g["y"] for y in rows])


def rows_now(s, w, place):
    """The rows' screen places now, from their places in the client area measured before: the
    list keeps its distance from the window's right edge (within a few pixels, also maximized)
    and its rows their distance from the top."""
    from_right, from_top = place
    g = s.geometry(w)
    return g["x"] + g["width"] - from_right, [g["y"] + dy for dy in from_top]


def holds_in_every_state(s, w, tracks, place):
    """After each further Ctrl+T (on top, off, on again), and maximized on top, a click on a row
    with the box open starts nothing; once the box is closed, the same click starts the row."""
    playing = lambda t: s.window_name(w) == f"{t} : Pelumo"  # noqa: E731
    cases = [(1, False), (1, False), (1, False), (0, True)]
    on_top = False
    for n, (toggles, maximized) in enumerate(cases):
        for _ in range(toggles):
            s.key("ctrl+t", window=w)
            on_top = not on_top
            s.wait_until(lambda: ("_NET_WM_STATE_ABOVE" in s.net_wm_state(w)) == on_top, 5,
                         f"Ctrl+T to put the window {'on top' if on_top else 'off the top'}")
        if maximized:
            s.set_maximized(w, True)
            s.wait_until(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in s.net_wm_state(w), 5,
                         "the window manager to maximize the window")
        time.sleep(0.5)
        state = f"{'on top' if on_top else 'not on top'}{', maximized' if maximized else ''}"
        before = s.window_name(w)
        x, rows = rows_now(s, w, place)
        target = tracks[n % 2]
        if before == f"{target} : Pelumo":
            target = tracks[(n + 1) % 2]
        row = rows[tracks.index(target)]
        box = open_box(s, w)
        s.click(x, row)
        time.sleep(1.5)
        s.screenshot(f"about-{n}-clicked")
        s.expect_eq(s.window_name(w), before,
                    f"the caption after a click on {target}'s row with the box open, {state}")
        s.expect(s.search(f"^{CAPTION}$") == [box], f"the about box still open, {state}",
                 f"windows named {CAPTION}: {s.search(f'^{CAPTION}$')}")
        close_box(s, box, "Escape")
        s.click(x, row)
        s.wait_until(lambda: playing(target), 5,
                     f"a click on {target}'s row to start it once the box is closed, {state}")
    s.set_maximized(w, False)
    s.wait_until(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" not in s.net_wm_state(w), 5,
                 "the window back to normal")


def test(s):
    ps.need("import", "convert")
    tracks = ["one.wav", "two.wav", "three.wav"]
    app, w, place = modal_to_main_window(s, tracks)
    closes_with_keys(s, w)
    holds_in_every_state(s, w, tracks, place)
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
