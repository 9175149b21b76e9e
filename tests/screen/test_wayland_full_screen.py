"""Full screen natively on Wayland, under weston: F11 shows a playing video across weston's
output, Space pauses there (read over MPRIS on a private bus), a move of the pointer shows the
control bar over the bottom of the picture and 3 s of stillness hide it, and F11 leaves again.

weston runs with its X11 back end, in a window on the session's Xvfb: the headless back end has
no input device, so neither the key nor the pointer could reach the program there. xdotool's keys
and moves on Xvfb go to weston, and weston hands them to the program as a Wayland client."""

import glob
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import Bus  # noqa: E402
from test_full_screen_controls import differing  # noqa: E402
from test_mpris_controls import value  # noqa: E402
from test_wayland_picture import (HEIGHT, PLUGIN_GLOB, WIDTH, Weston, bar_colours,  # noqa: E402
                                  program_folders)

STRIP = (0, HEIGHT - 24, WIDTH, 16)


def test(s):
    for tool in ("weston", "import", "convert", "playerctl"):
        ps.need(tool)
    if not glob.glob(PLUGIN_GLOB):
        raise ps.Skipped("Qt's Wayland platform (qt6-wayland) is not installed")
    bus = Bus(s)
    root = os.path.join(s.root, "weston")
    os.makedirs(root)
    with Weston(s, root, x_display=s.display) as weston:
        s.wait_until(lambda: "Weston Compositor" in s.xcmd("xwininfo", "-root", "-tree"), 10,
                     "weston's window on the X server")
        video = ps.bars_video(s.root, 60)
        env = dict(weston.env, **program_folders(s), XDG_SESSION_TYPE="wayland",
                   DBUS_SESSION_BUS_ADDRESS=bus.env["DBUS_SESSION_BUS_ADDRESS"])
        app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([video])},
                              env=env)
        s.wait_until(lambda: value(bus, "status") == "Playing", 20, "the video to play")
        s.expect(not s.search("Pelumo$"), "the program on Wayland, no window of it on X", "one")

        def covered():
            """Whether the bars show across the middle of weston's output, as only the
            full-screen picture does."""
            middle = s.pixels("middle", 0, HEIGHT // 2 - 150, WIDTH, 20)
            return all(n > 20 for n in bar_colours(middle).values())

        s.expect(not covered(), "the picture in the window before F11", "across the output")
        # The window weston made has the keyboard's focus.
        time.sleep(1)
        s.screenshot("wayland-window")
        s.key("F11")
        s.wait_until(covered, 10, "F11 to show the picture across weston's output")
        time.sleep(1)
        bare = s.pixels("wayland-bare", *STRIP)
        # weston's X11 back end takes the first move into its window for where the pointer
        # enters, and only the moves after it as moves.
        for x, y in ((WIDTH // 2, HEIGHT // 3), (WIDTH // 2 + 40, HEIGHT // 3 + 40)):
            s.xcmd("xdotool", "mousemove", str(x), str(y), check=True)
            time.sleep(0.3)
        s.wait_until(lambda: differing(bare, s.pixels("wayland-bar", *STRIP)) > 0.5, 5,
                     "the control bar over the bottom of the picture after a move")
        s.screenshot("wayland-bar-shown")
        time.sleep(3)
        s.expect(differing(bare, s.pixels("wayland-idle", *STRIP)) < 0.05,
                 "the bar hidden after 3 s of stillness", "it still shows")
        s.key("space")
        s.wait_until(lambda: value(bus, "status") == "Paused", 5, "Space to pause in full screen")
        s.key("F11")
        s.wait_until(lambda: not covered(), 10, "F11 to leave full screen")
        s.screenshot("wayland-back")
        s.expect(app.running(), "the program still running", f"it ended with {app.proc.poll()}")
        app.stop()


if __name__ == "__main__":
    ps.main(test, wm=False, tray=False)
