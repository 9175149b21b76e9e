"""Subtitles show in the picture: a video with a subtitle stream of its own (DVD subtitles in an
MPEG file) and one with a .srt file of the same name beside it each show their text when they
play. Paused on one frame, the picture with the subtitles differs from the same frame after
the picture's right-click menu has chosen "字幕なし", and choosing the track again brings the same
picture back. Under a Japanese locale, of a plain .srt and a .ja.srt beside the video, the
Japanese one shows. The state is read over MPRIS on a private bus."""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import Bus  # noqa: E402
from test_mpris_controls import playerctl, value  # noqa: E402

sys.path.insert(0, ps.DATA)
import dvd_subtitles  # noqa: E402

SECONDS = 30
FF = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]


def with_own_stream(folder):
    """An MPEG file of colour bars with a DVD subtitle stream: a box with a word, each second."""
    bars = os.path.join(folder, "bars-only.mpg")
    subtitles = os.path.join(folder, "subtitles-only.mpg")
    video = os.path.join(folder, "own stream.mpg")
    subprocess.run(FF + ["-f", "lavfi", "-i", f"smptebars=size=320x240:rate=25:duration={SECONDS}",
                         "-c:v", "mpeg2video", "-q:v", "8", "-f", "vob", bars],
                   check=True, timeout=60)
    dvd_subtitles.write(subtitles, 320, 240, SECONDS)
    subprocess.run(FF + ["-i", bars, "-i", subtitles, "-map", "0", "-map", "1", "-c", "copy", "-f",
                         "vob", video], check=True, timeout=60)
    return video


def with_file_beside(folder, name="file beside", texts=(("", "SUBTITLE WORDS"),)):
    """Colour bars as an AVI file and .srt files of the same name beside it, one for each
    (language tag, text)."""
    video = os.path.join(folder, name + ".avi")
    subprocess.run(FF + ["-f", "lavfi", "-i", f"smptebars=size=320x240:rate=25:duration={SECONDS}",
                         "-c:v", "mpeg4", "-q:v", "8", video], check=True, timeout=60)
    for language, text in texts:
        tag = "." + language if language else ""
        with open(os.path.join(folder, name + tag + ".srt"), "w") as f:
            f.write(f"1\n00:00:00,000 --> 00:00:{SECONDS:02d},000\n{text}\n\n")
    return video


def differing(a, b):
    """How many pixels differ clearly between two raw RGB pictures of the same size."""
    if not a or len(a) != len(b):
        return len(a or b) // 3
    return sum(1 for i in range(0, len(a), 3)
               if abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 60)


def choose_from_menu(s, w, ups):
    """Opens the picture's right-click menu and chooses the item 'ups' up from its end."""
    g = s.geometry(w)
    s.click(g["x"] + 100, g["y"] + 100, button=3)
    time.sleep(0.5)
    s.key(" ".join(["Up"] * ups) + " Return")
    time.sleep(1.0)


def paused_picture(s, bus, video, name, env):
    """The program playing the video, paused a moment in: (program, window, the window's area,
    its pixels)."""
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([video])}, env=env)
    w = s.wait_main_window()
    s.wait_until(lambda: value(bus, "status") == "Playing", 20, f"{name} to play")
    time.sleep(1.5)
    playerctl(bus, "pause")
    s.wait_until(lambda: value(bus, "status") == "Paused", 5, f"{name} paused")
    time.sleep(1.0)
    g = s.geometry(w)
    area = (g["x"], g["y"], g["width"], g["height"])
    return app, w, area, s.pixels(f"{name}-shown", *area)


def subtitles_show(s, bus, video, name):
    app, w, area, shown = paused_picture(s, bus, video, name, bus.env)
    # The last item is "字幕なし"; the one above it, the one track.
    choose_from_menu(s, w, 1)
    hidden = s.pixels(f"{name}-hidden", *area)
    print(f"{name}: {differing(shown, hidden)} pixels differ without the subtitles")
    s.expect(differing(shown, hidden) > 200, f"the subtitles of {name} in the picture",
             f"only {differing(shown, hidden)} pixels differ once they are off")
    choose_from_menu(s, w, 2)
    again = s.pixels(f"{name}-again", *area)
    s.expect(differing(shown, again) < 50, f"the subtitles of {name} back on the same frame",
             f"{differing(shown, again)} pixels differ from the first")
    s.expect_eq(value(bus, "status"), "Paused", "the state after the menu")
    s.close_and_expect_end(app, w)


def users_language_shows(s, bus):
    """Under a Japanese locale the .ja.srt shows, not the plain .srt listed before it: the
    picture is the one the menu's second track gives, not the first's."""
    video = with_file_beside(s.root, "two languages",
                             (("", "PLAIN WORDS"), ("ja", "JAPANESE TRACK")))
    env = dict(bus.env, LANG="ja_JP.UTF-8", LANGUAGE="ja")
    app, w, area, shown = paused_picture(s, bus, video, "language", env)
    choose_from_menu(s, w, 3)  # 字幕 1, the plain file
    first = s.pixels("language-first", *area)
    choose_from_menu(s, w, 2)  # 字幕 2, the Japanese one
    second = s.pixels("language-second", *area)
    s.expect(differing(shown, first) > 200 and differing(shown, second) < 50,
             "the Japanese track shown at first",
             f"{differing(shown, first)} pixels differ from the first track, "
             f"{differing(shown, second)} from the second")
    s.close_and_expect_end(app, w)


def test(s):
    ps.need("ffmpeg", "playerctl", "import", "convert")
    bus = Bus(s)
    subtitles_show(s, bus, with_own_stream(s.root), "own-stream")
    subtitles_show(s, bus, with_file_beside(s.root), "file-beside")
    users_language_shows(s, bus)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
