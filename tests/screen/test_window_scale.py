"""Under Qt's own scaling (QT_SCALE_FACTOR 1.5 and 2) the window comes up at its place and size
in logical pixels: its frame is 1.5 or 2 times as large on the screen as at scale 1, the player
with its whole control bar and the title list keep their proportions inside it, and set.ini
keeps the same twips (a stored place comes back as the same logical place, and a move made at
scale 2 is stored in logical pixels). The X server counts device pixels; the window binding
converts every place and size it exchanges with it."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

# Top 1500, left 1200 (twips): 100 and 80 pixels at 96 dpi; every option at its default.
STORED = b"1500\r\n1200\r\n0\r\n0\r\n0\r\n0\r\n"
PLACE = (80, 100)
# Off by this many device pixels at most: a size rounds once per scale, the frame the window
# manager draws (in device pixels at every scale) by one pixel a side.
SLACK = 4


def runs(flags):
    """(start, end) of each run of True."""
    out, start = [], None
    for i, f in enumerate(list(flags) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i))
            start = None
    return out


def rgb_rows(raw):
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def widest(flags):
    """The widest run of True, or (0, 0) where there is none."""
    return max(runs(flags), key=lambda r: r[1] - r[0], default=(0, 0))


def layout(s, w, tag):
    """The client area's parts, in device pixels from its top-left: the title list's white
    rectangle (left, right, top, bottom) and the rows of the player's picture (black), with
    the control bar below it."""
    g = s.geometry(w)
    mid = rgb_rows(s.pixels(f"{tag}-row", g["x"], g["y"] + g["height"] // 2, g["width"], 1))
    white = widest(min(p) >= 245 for p in mid)
    col = rgb_rows(s.pixels(f"{tag}-list-column", g["x"] + (white[0] + white[1]) // 2, g["y"],
                            1, g["height"]))
    white_rows = widest(min(p) >= 245 for p in col)
    player = rgb_rows(s.pixels(f"{tag}-player-column", g["x"] + max(white[0] // 4, 1), g["y"],
                               1, g["height"]))
    black = widest(max(p) <= 16 for p in player)
    return {"client": (g["width"], g["height"]), "list": white + white_rows,
            "picture": black, "outer": s.outer(w)[2:], "place": s.outer(w)[:2]}


def run(s, scale, shot):
    env = dict(s.env)
    if scale != 1:
        env["QT_SCALE_FACTOR"] = str(scale)
    app = s.start_program(files={"set.ini": STORED, "Plist.m3u": b""}, env=env)
    w = s.wait_main_window()
    s.wait_until(lambda: s.frame(w) is not None, 10, "the window manager to frame the window")
    time.sleep(1.0)
    s.screenshot(shot)
    return app, w, layout(s, w, shot)


def near(seen, expected, slack=SLACK):
    return all(abs(a - b) <= slack for a, b in zip(seen, expected))


def test(s):
    ps.need("import", "convert")
    app, w, base = run(s, 1, "scale-1")
    s.expect(near(base["place"], PLACE, 1), f"at scale 1 the frame at {PLACE}",
             f"at {base['place']}")
    s.close_and_expect_end(app, w)

    for scale in (1.5, 2):
        app, w, seen = run(s, scale, f"scale-{scale}")
        grown = lambda v: tuple(round(x * scale) for x in v)  # noqa: E731
        s.expect(near(seen["outer"], grown(base["outer"])),
                 f"at scale {scale} the outer size {grown(base['outer'])} in device pixels",
                 f"{seen['outer']} (at scale 1: {base['outer']})")
        s.expect(near(seen["place"], grown(PLACE)),
                 f"at scale {scale} the frame at {grown(PLACE)}, the stored place scaled",
                 f"at {seen['place']}")
        # The list is as tall as the player below the "all clear" button: the client area's
        # bottom cuts it at every scale.
        s.expect(near(seen["list"][:3], grown(base["list"][:3]), 2 * SLACK)
                 and seen["list"][1] < seen["client"][0]
                 and seen["list"][3] >= seen["picture"][1],
                 f"at scale {scale} the whole width of the title list at "
                 f"{grown(base['list'][:3])} (left, right, top in the client area "
                 f"{seen['client']}), down past the picture",
                 f"list {seen['list']}, picture at rows {seen['picture']}")
        bar = base["client"][1] - base["picture"][1]
        s.expect(near(seen["picture"], grown(base["picture"]), 2 * SLACK)
                 and seen["client"][1] - seen["picture"][1] >= round(bar * scale) - SLACK,
                 f"at scale {scale} the picture at rows {grown(base['picture'])} with the whole "
                 f"control bar ({round(bar * scale)} rows) below it",
                 f"picture at rows {seen['picture']} in a client area {seen['client']}")
        if scale == 2:
            # A move at scale 2 is stored in logical pixels.
            s.xcmd("xdotool", "windowmove", "--sync", str(w), "300", "240", timeout=5)
            time.sleep(1.0)
            moved = s.outer(w)[:2]
            s.close_and_expect_end(app, w)
            lines = (app.read("set.ini") or b"").split(b"\r\n")
            stored = (int(lines[1]) / 15 * scale, int(lines[0]) / 15 * scale)
            s.expect(near(stored, moved), f"the moved place {moved} stored in logical pixels",
                     f"set.ini top {lines[0]}, left {lines[1]}")
        else:
            s.close_and_expect_end(app, w)
            lines = (app.read("set.ini") or b"").split(b"\r\n")
            s.expect_eq(lines[:2], STORED.split(b"\r\n")[:2],
                        f"the place written back at scale {scale}")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
