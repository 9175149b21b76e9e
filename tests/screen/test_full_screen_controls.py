"""Full screen that can be used, with the software picture and with the OpenGL one: F11 shows a
playing video full screen; there Space pauses, Right seeks 5 s on and the wheel moves the volume
(read over MPRIS on a private bus); the control bar is hidden with the pointer until the mouse
moves, shows over the bottom of the picture then, stays while the pointer rests on it, and hides
with the pointer after 3 s of stillness elsewhere; F11 leaves full screen again."""

import ctypes
import ctypes.util
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_mpris_controls import number, playerctl, value  # noqa: E402
from test_desktop_bus import Bus  # noqa: E402
from test_window_full_screen import SCREEN, full_screen_window  # noqa: E402

# The bottom of the screen, where the bar lies over the picture.
STRIP = (0, SCREEN[1] - 24, SCREEN[0], 16)


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class Pointer:
    """What the X server shows as the pointer (XFixes), on a connection of its own."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        name = ctypes.util.find_library("Xfixes")
        if not name:
            raise ps.Skipped("libXfixes is not installed")
        self.fixes = ctypes.CDLL(name)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.fixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self.fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.encode())

    def close(self):
        self.x11.XCloseDisplay(self.dpy)

    def visible(self):
        """Whether any pixel of the pointer's image can be seen."""
        image = self.fixes.XFixesGetCursorImage(self.dpy)
        if not image:
            return True
        c = image.contents
        seen = any((c.pixels[i] >> 24) & 0xff for i in range(c.width * c.height))
        self.x11.XFree(image)
        return seen


def strip(s, name):
    return s.pixels(name, *STRIP)


def differing(a, b):
    """The share of pixels that differ clearly between two raw RGB strips."""
    if not a or len(a) != len(b):
        return 1.0
    n = len(a) // 3
    diff = sum(1 for i in range(0, len(a), 3)
               if abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 60)
    return diff / n


def move(s, x, y):
    s.xcmd("xdotool", "mousemove", str(x), str(y), check=True)


def full_screen(s, bus, pointer, output):
    video = ps.bars_video(s.root, 60)
    env = dict(bus.env, PELUMO_VIDEO_OUTPUT=output)
    if "ASAN_OPTIONS" in env and output == "opengl":
        # As in test_player_video_opengl.py: llvmpipe's leaks at exit name no library.
        env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([video])}, env=env)
    w = s.wait_main_window()
    s.wait_until(lambda: value(bus, "status") == "Playing", 20, "the video to play")
    if output == "opengl" and "video output opengl" not in app.output():
        app.stop()
        print("no OpenGL context here; the OpenGL picture is not tried: " + app.output().strip())
        return

    # The pointer away from where the bar will be, before full screen.
    move(s, SCREEN[0] // 2, SCREEN[1] // 3)
    s.key("F11", window=w)
    s.wait_until(lambda: full_screen_window(s, w) is not None, 10, "F11 to show it full screen")
    fs = full_screen_window(s, w)
    time.sleep(1.0)
    bare = strip(s, f"{output}-bare")
    s.expect(not pointer.visible(), "no pointer over the full-screen picture at first", "one")

    # A move shows the bar and the pointer.
    move(s, SCREEN[0] // 2 + 40, SCREEN[1] // 3 + 30)
    s.wait_until(lambda: differing(bare, strip(s, f"{output}-bar")) > 0.5, 5,
                 "the control bar over the bottom of the picture after a move")
    s.expect(pointer.visible(), "the pointer shown with the bar", "none")
    s.screenshot(f"{output}-bar-shown")
    # 3 s without movement hide both.
    time.sleep(3.0)
    s.expect(differing(bare, strip(s, f"{output}-idle")) < 0.05,
             "the bar hidden after 3 s of stillness", "it still shows")
    s.expect(not pointer.visible(), "the pointer hidden with the bar", "it shows")

    # Resting on the bar keeps it.
    move(s, SCREEN[0] // 2, SCREEN[1] - 10)
    s.wait_until(lambda: differing(bare, strip(s, f"{output}-over")) > 0.5, 5,
                 "the bar after a move onto it")
    time.sleep(3.0)
    s.expect(differing(bare, strip(s, f"{output}-resting")) > 0.5,
             "the bar still shown while the pointer rests on it", "it hid")
    move(s, SCREEN[0] // 2, SCREEN[1] // 2)

    # The player's keys and the wheel act in full screen.
    s.key("space")
    s.wait_until(lambda: value(bus, "status") == "Paused", 5, "Space to pause in full screen")
    start = number(bus, "position")
    s.key("Right")
    s.wait_until(lambda: (number(bus, "position") or 0) - (start or 0) > 4.5, 5,
                 f"Right to seek 5 s on from {start} in full screen")
    volume = number(bus, "volume")
    s.xcmd("xdotool", "click", "5", check=True)
    s.wait_until(lambda: number(bus, "volume") is not None and
                 abs(number(bus, "volume") - (volume - 0.05)) < 0.001, 5,
                 f"a notch of the wheel down to lower the volume from {volume}")
    s.key("space")
    s.wait_until(lambda: value(bus, "status") == "Playing", 5, "Space to play again")

    s.key("F11")
    s.wait_until(lambda: full_screen_window(s, w) is None, 10, "F11 to leave full screen")
    s.expect(not s.viewable(fs), "the full-screen window gone", "it still shows")
    s.wait_until(lambda: "bars" in s.window_name(w), 5, "the main window's caption")
    s.close_and_expect_end(app, w)


def test(s):
    ps.need("playerctl", "import", "convert")
    bus = Bus(s)
    pointer = Pointer(s.display)
    try:
        for output in ("software", "opengl"):
            full_screen(s, bus, pointer, output)
    finally:
        pointer.close()


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
