"""A 320x240 colour-bar video plays inside the main window: the picture shows in the player area,
Esc shows it across the whole screen, and the player's own Esc brings it back into the window."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA


def bar_pixels(rgb):
    """How many pixels are of the yellow bar and of the cyan bar of the colour bars."""
    yellow = cyan = 0
    for i in range(0, len(rgb) - 2, 3):
        r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
        if r > 150 and g > 150 and b < 80:
            yellow += 1
        elif r < 80 and g > 150 and b > 150:
            cyan += 1
    return yellow, cyan


def make_video(folder):
    return ps.bars_video(folder, 20)


def full_screen_and_back(s, w, window_bars, shots=""):
    """The window's Esc puts the picture across the screen, the full-screen window's own Esc
    brings it back into the player area."""
    screen = (0, 0, 1280, 800)
    s.key("Escape", window=w)
    s.wait_until(lambda: bar_pixels(s.pixels("full", *screen))[0] > 50000, 10,
                 "the colour bars across the screen")
    s.screenshot(shots + "full-screen")
    s.key("Escape")
    # One bar of a 320x240 picture is about 46x160 pixels.
    s.wait_until(lambda: bar_pixels(s.pixels("back", *screen))[0] < 46 * 240 * 2, 10,
                 "full screen to end on the player's own Esc")
    s.wait_until(lambda: min(window_bars()) > 3000, 10, "the picture back in the player area")
    s.screenshot(shots + "back-in-window")


def test(s):
    ps.need("import", "convert")
    video = make_video(s.root)
    app = s.start_program(files={"Plist.m3u": video.encode() + b"\r\n"})
    w = s.wait_main_window()

    def window_bars():
        g = s.geometry(w)
        return bar_pixels(s.pixels("window", g["x"], g["y"], g["width"], g["height"]))

    # One bar of a 320x240 picture is about 46x160 pixels.
    s.wait_until(lambda: min(window_bars()) > 3000, 15, "the colour bars in the player area")
    g = s.geometry(w)
    s.screenshot("in-window")
    yellow, _ = window_bars()
    s.expect(yellow < 46 * 240 * 2, "the picture at its own size in the window",
             f"{yellow} yellow pixels in a {g['width']}x{g['height']} window")

    full_screen_and_back(s, w, window_bars)
    s.expect(app.running(), "the program still runs", "it ended")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
