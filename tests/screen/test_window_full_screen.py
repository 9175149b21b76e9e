"""Full screen under a framing window manager: Esc while a video plays shows the picture across
the screen in the player's own full-screen window; a double-click on it, and the player's own
Esc after the menu's full-screen item, bring it back into the main window, which keeps its
place and outer size throughout."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA
SCREEN = (1280, 800)


def make_video(folder):
    return ps.bars_video(folder, 30)


def outer(s, w):
    """x, y, width, height of the window with the frame the window manager draws."""
    return s.outer(w, frame_unknown=(0, 0, 0, 0))


def stable_outer(s, w):
    """The window's outer geometry once it has stopped changing."""
    last = None
    for _ in range(40):
        now = outer(s, w)
        if now == last:
            return now
        last = now
        time.sleep(0.25)
    return last


def full_screen_window(s, main):
    """The program's full-screen window, when one covers the screen."""
    for w in s.search("^Pelumo$"):
        if w == main:
            continue
        g = s.geometry(w)
        if (g["width"], g["height"]) == SCREEN and "_NET_WM_STATE_FULLSCREEN" in s.net_wm_state(w):
            return w
    return None


def test(s):
    video = make_video(s.root)
    app = s.start_program(files={"Plist.m3u": video.encode() + b"\r\n"})
    w = s.wait_main_window()
    s.wait_until(lambda: "bars" in s.window_name(w), 15, "the video to play")
    before = stable_outer(s, w)
    s.screenshot("playing")

    s.key("Escape", window=w)
    s.wait_until(lambda: full_screen_window(s, w) is not None, 10,
                 "Esc to show the picture full screen")
    s.screenshot("full-screen")
    s.expect(s.viewable(w), "the main window still shown behind the full-screen picture",
             s.geometry(w)["map_state"])

    # A double-click on the picture leaves full screen.
    time.sleep(0.5)
    s.xcmd("xdotool", "mousemove", str(SCREEN[0] // 2), str(SCREEN[1] // 2), check=True)
    s.xcmd("xdotool", "click", "--repeat", "2", "--delay", "80", "1", check=True)
    s.wait_until(lambda: full_screen_window(s, w) is None, 10,
                 "a double-click on the picture to leave full screen")
    after = stable_outer(s, w)
    s.screenshot("back-after-double-click")
    s.expect(after == before, f"the main window back at {before}", f"it is at {after}")

    # The menu bar's full-screen item (it has no access key), then the player's own Esc.
    g = s.geometry(w)
    s.click(g["x"] + 170, g["y"] + 10)
    s.wait_until(lambda: full_screen_window(s, w) is not None, 10,
                 "the menu's full-screen item to show the picture full screen")
    s.screenshot("full-screen-from-menu")
    time.sleep(0.5)
    s.key("Escape")
    s.wait_until(lambda: full_screen_window(s, w) is None, 10,
                 "the player's own Esc to leave full screen")
    after = stable_outer(s, w)
    s.expect(after == before, f"the main window back at {before}", f"it is at {after}")
    s.screenshot("back-after-esc")

    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
