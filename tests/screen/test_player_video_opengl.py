"""The OpenGL picture (PELUMO_VIDEO_OUTPUT=opengl; Xvfb offers GLX through Mesa's llvmpipe): the
colour bars show in the window, across the screen after Esc and back in the window after the full-
screen window's Esc, which moves the picture to another top-level window and back (a new GL
context each time); and the program ends cleanly. Without the override, on a machine with no GPU
render node, the program draws in software and loads no GL driver at all."""

import glob
import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402
from test_player_video import bar_pixels, full_screen_and_back  # noqa: E402


def gl_driver_loaded(pid):
    """Whether Mesa's DRI or Gallium driver is mapped into the process."""
    with open(f"/proc/{pid}/maps") as f:
        return any("_dri.so" in line or "libgallium" in line for line in f)


def test(s):
    ps.need("import", "convert")
    video = ps.bars_video(s.root, 30)
    playlist = {"Plist.m3u": video.encode() + b"\r\n"}
    gl_env = dict(s.env, PELUMO_VIDEO_OUTPUT="opengl")
    if "ASAN_OPTIONS" in gl_env:
        # Mesa's llvmpipe leaks a few allocations at exit from a library it has unloaded by
        # then, so no suppression can name it; the sanitizers check everything else.
        gl_env["ASAN_OPTIONS"] = gl_env["ASAN_OPTIONS"].replace("detect_leaks=1", "detect_leaks=0")
    app = s.start_program(files=playlist, env=gl_env)
    w = s.wait_main_window()

    def window_bars():
        g = s.geometry(w)
        return bar_pixels(s.pixels("window", g["x"], g["y"], g["width"], g["height"]))

    s.wait_until(lambda: min(window_bars()) > 3000, 15, "the colour bars in the player area")
    s.screenshot("gl-in-window")
    if "video output opengl" not in app.output():
        raise ps.Skipped("no OpenGL context here: " + app.output().strip())
    s.expect(gl_driver_loaded(app.pid), "Mesa's GL driver in the program", "none mapped")

    full_screen_and_back(s, w, window_bars, shots="gl-")

    s.close_and_expect_end(app, w)
    s.expect_eq(app.proc.returncode, 0, "the exit code")

    # A list on the command line starts its first track before the event loop runs, so before
    # the picture's window was ever shown: the picture must already be able to take it.
    listed = os.path.join(s.root, "bars.m3u")
    with open(listed, "wb") as f:
        f.write(video.encode() + b"\r\n")
    app = s.start_program(args=[listed], env=gl_env)
    w = s.wait_main_window()
    s.wait_until(lambda: min(window_bars()) > 3000, 15,
                 "the colour bars of a list given on the command line")
    # SIGTERM ends the program as the tray's exit does, without asking to save the list it took.
    app.proc.terminate()
    s.expect(app.wait(15) == 0, "the program ends on SIGTERM with status 0",
             f"status {app.proc.poll()}")

    if glob.glob("/dev/dri/renderD*"):
        return
    app = s.start_program(files=playlist)
    w = s.wait_main_window()
    s.wait_until(lambda: min(window_bars()) > 3000, 15, "the software picture in the player area")
    s.expect(not gl_driver_loaded(app.pid), "no GL driver without a render node",
             "Mesa's driver is mapped")
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
