"""The desktop services listen before anything can block: a first track given on the command line
that cannot be played opens its error box at once, and while that box is open the program is on
the session bus as a media player and a second start hands its file over and ends with 0. The
handed-over file plays as a dropped one would."""

import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import MPRIS, Bus, silent_wav  # noqa: E402

IN_ORDER = b"0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"  # random play off


def bus_names(bus):
    code, out = bus.send("org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.ListNames")
    return set(re.findall(r'string "([^"]+)"', out)) if code == 0 else set()


def test(s):
    bus = Bus(s)
    media = tempfile.mkdtemp(prefix="media-", dir=s.root)
    bad = os.path.join(media, "bad.mp3")
    with open(bad, "wb") as f:
        f.write(os.urandom(4096))
    good = os.path.join(media, "good.wav")
    silent_wav(good, 30)

    first = s.start_program(files={"set.ini": IN_ORDER}, args=[bad], env=bus.env)
    s.wait_window("^エラー$", timeout=20)
    s.screenshot("error-box")
    s.wait_until(lambda: MPRIS in bus_names(bus), 10,
                 "the media player on the session bus while the box is open")

    started = time.time()
    second = s.start_program(args=[good], env=bus.env)
    code = second.wait(10)
    s.expect(code is not None, "a second start ends at once while the box is open",
             "it still runs after 10 s")
    print(f"second start ended after {time.time() - started:.2f} s with code {code}")
    s.expect_eq(code, 0, "exit code of the second start")
    s.expect(first.running(), "the first start still runs", f"it ended with {first.proc.poll()}")

    # While the first box waits, the ticks go on and try the unplayable row again, up to three
    # open failure boxes; each is answered in turn until none comes back.
    deadline = time.time() + 60
    quiet_since = None
    while time.time() < deadline:
        boxes = s.search("^エラー$")
        if boxes:
            quiet_since = None
            s.key("Return", window=boxes[-1])
            time.sleep(0.3)
        elif quiet_since is None:
            quiet_since = time.time()
        elif time.time() - quiet_since > 2:
            break
        else:
            time.sleep(0.1)
    s.expect_eq(s.search("^エラー$"), [], "error boxes left open")

    # The handed-over file was taken as a drop is: it plays once the boxes are answered.
    w = s.wait_window("Pelumo$", timeout=10)
    s.wait_until(lambda: "good.wav" in (s.window_name(w) or ""), 15,
                 "the handed-over file to play")
    s.screenshot("handed-over-plays")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
