"""Ctrl+L, Ctrl+C, Ctrl+T and Ctrl+N: the list panel goes (the window narrows by the panel), the
control bar goes (the window gets lower), the window stays on top; closing writes the four flags
to set.ini, and the next start applies them; Ctrl+L there brings the panel back."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

# Hiding the list sets the window width to the player width + 130 twips, where the player was the
# window width − 1800 + 130: the window narrows by 1540 twips, about 103 pixels at 96 dpi.
LIST_PANEL_PX = 1540 / 15
SLACK_PX = 3


def settled(s, w, what):
    """The window's geometry once two reads 0.3 s apart agree."""
    last = [None]

    def same():
        g = s.geometry(w)
        g = (g["x"], g["y"], g["width"], g["height"])
        ok = g == last[0]
        last[0] = g
        return ok

    s.wait_until(same, 10, f"the window to settle {what}")
    time.sleep(0.3)
    s.wait_until(same, 10, f"the window to settle {what}")
    return dict(zip(("x", "y", "width", "height"), last[0]))


def press(s, w, keys, condition, what):
    s.key(keys, window=w)
    s.wait_until(condition, 10, what)
    return settled(s, w, f"after {keys}")


def on_top(s, what):
    """The main window once it stays on top. The toolkit makes a new native window for the
    changed window flags, so the window is looked up afresh."""
    found = []

    def above():
        found[:] = [w for w in s.search("Pelumo$") if "_NET_WM_STATE_ABOVE" in s.net_wm_state(w)]
        return bool(found)

    s.wait_until(above, 10, what)
    return found[0]


def brightness(s, name, x, y, width, height):
    data = s.pixels(name, x, y, width, height)
    return sum(data) / len(data) if data else -1


def list_shown(s, w, name):
    """Whether the list's light background fills the right edge of the window, where the player's
    dark picture area is while the list is hidden."""
    g = s.geometry(w)
    return brightness(s, name, g["x"] + g["width"] - 24, g["y"] + g["height"] // 2, 8, 8) > 128


def bar_shown(s, w, name):
    """Whether the player's control bar sits under its dark picture area: the buttons' dark
    glyphs on their light background, where without the bar only the window's even background
    (or nothing) follows the picture."""
    g = s.geometry(w)
    columns = 48
    data = s.pixels(name, g["x"] + 2, g["y"], columns, g["height"])
    rows = [data[i:i + columns * 3] for i in range(0, len(data), columns * 3)]
    dark = [max(r) < 40 for r in rows]
    # The picture: the longest run of dark rows.
    best, end = 0, 0
    for i in range(len(rows)):
        if dark[i]:
            j = i
            while j < len(rows) and dark[j]:
                j += 1
            if j - i > best:
                best, end = j - i, j
    below = [v for r in rows[end:end + 28] for v in r]
    return best > 40 and bool(below) and min(below) < 80 and max(below) > 160


def narrower_by_panel(before, after):
    return abs(before["width"] - after["width"] - LIST_PANEL_PX) <= SLACK_PX


def test(s):
    app = s.start_program()
    w = s.wait_main_window()
    g0 = settled(s, w, "after the start")
    s.expect("_NET_WM_STATE_ABOVE" not in s.net_wm_state(w), "a window not on top at first",
             f"states {sorted(s.net_wm_state(w))}")
    s.expect(list_shown(s, w, "list-at-start"), "the list panel at the right at first", "none")
    s.expect(bar_shown(s, w, "bar-at-start"), "the control bar under the picture at first",
             "none")

    g1 = press(s, w, "ctrl+l", lambda: s.geometry(w)["width"] < g0["width"],
               "Ctrl+L to narrow the window")
    s.expect(narrower_by_panel(g0, g1), f"the window {LIST_PANEL_PX:.0f} px narrower",
             f"width {g0['width']} -> {g1['width']}")
    s.expect(not list_shown(s, w, "list-after-ctrl-l"), "no list panel after Ctrl+L",
             "the list's background at the right edge")
    s.expect(g1["height"] <= g0["height"], f"a height of at most {g0['height']} after Ctrl+L",
             f"{g1['height']}")

    g2 = press(s, w, "ctrl+c", lambda: s.geometry(w)["height"] < g1["height"],
               "Ctrl+C to make the window lower")
    s.expect_eq(g2["width"], g1["width"], "the width after Ctrl+C")
    s.expect(not bar_shown(s, w, "bar-after-ctrl-c"), "no control bar after Ctrl+C",
             "the bar's background under the picture")

    s.key("ctrl+t", window=w)
    w = on_top(s, "Ctrl+T to put the window on top")
    s.key("ctrl+n", window=w)
    time.sleep(0.3)
    s.screenshot("toggled")
    s.expect(app.running(), "the program runs after the toggles", f"ended {app.proc.poll()}")

    s.request_close(w)
    s.expect(app.wait(15) is not None, "the program ends after the close", "it still runs")
    lines = (app.read("set.ini") or b"").split(b"\r\n")
    s.expect_eq(lines[2:], [b"1", b"1", b"1", b"1", b""], "the flag lines of set.ini")

    again = s.start_program(folder=app.folder)
    w = s.wait_window("Pelumo$")
    s.wait_until(lambda: s.viewable(w), 10, "the main window to be shown again")
    w = on_top(s, "the stored on-top option to be applied")
    g3 = settled(s, w, "after the second start")
    s.screenshot("restarted")
    s.expect(not list_shown(s, w, "list-at-second-start"),
             "the list panel hidden at the second start", "the list's background at the right")
    s.expect(not bar_shown(s, w, "bar-at-second-start"),
             "the control bar hidden at the second start", "the bar's background")

    g4 = press(s, w, "ctrl+l", lambda: s.geometry(w)["width"] > g3["width"],
               "Ctrl+L to widen the window again")
    s.expect(narrower_by_panel(g4, g3), f"the window {LIST_PANEL_PX:.0f} px wider",
             f"width {g3['width']} -> {g4['width']}")
    s.expect(list_shown(s, w, "list-after-second-ctrl-l"), "the list panel back after Ctrl+L",
             "the player's dark area at the right edge")
    s.request_close(w)
    s.expect(again.wait(15) is not None, "the program ends after the close", "it still runs")
    lines = (again.read("set.ini") or b"").split(b"\r\n")
    s.expect_eq(lines[2:], [b"1", b"0", b"1", b"1", b""], "the flag lines after the second run")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
