"""Auto-resize (on by default) fits the window to a video larger than the screen (1600 x 1000 on
a 1280 x 800 screen) inside the screen: the frame lies wholly on the screen, moved back from its
stored place where it would pass an edge, and the window fills the screen in the direction that
the picture's aspect holds it by (the scaling itself is table-tested in the core). Without the
limit the window took the video's size and reached past the screen's right and bottom edges."""

import os
import subprocess
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

SCREEN = (1280, 800)
VIDEO = (1600, 1000)
# Top 1200, left 3000 (twips): the frame at 200, 80; every option at its default.
STORED = b"1200\r\n3000\r\n0\r\n0\r\n0\r\n0\r\n"


def big_video(folder):
    path = os.path.join(folder, "big.avi")
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"smptebars=size={VIDEO[0]}x{VIDEO[1]}:rate=5:duration=60", "-c:v", "mpeg4",
                    "-q:v", "20", path], check=True, timeout=120)
    return path


def test(s):
    ps.need("ffmpeg", "import", "convert")
    video = big_video(s.root)
    app = s.start_program(files={"set.ini": STORED, "Plist.m3u": ps.m3u([video])})
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == "big.avi : Pelumo", 20, "the video to start")
    s.wait_until(lambda: s.frame(w) is not None, 10, "the window manager to frame the window")
    time.sleep(1.5)
    s.screenshot("fitted")
    o = s.outer(w)
    s.expect(o[0] >= 0 and o[1] >= 0 and o[0] + o[2] <= SCREEN[0] and o[1] + o[3] <= SCREEN[1],
             f"the frame inside the {SCREEN[0]}x{SCREEN[1]} screen",
             f"frame at {o[0]},{o[1]}, {o[2]}x{o[3]}")
    s.expect(o[2] >= SCREEN[0] - 3 or o[3] >= SCREEN[1] - 3,
             "the window as wide or as high as the screen", f"{o[2]}x{o[3]}")
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
