"""A default list of three tiny real files with random play off: the first starts by itself, the
caption shows its title followed by " : Pelumo", and each end starts the next, wrapping to the
first, in list order."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA
TRACKS = ["tone.wav", "tone.mp3", "bars.avi"]
# Window top 0, left 0, every option at its default except random play, which is off.
RANDOM_OFF = ps.RANDOM_OFF


def test(s):
    paths = [os.path.join(DATA, t) for t in TRACKS]
    plist = b"".join(p.encode() + b"\r\n" for p in paths) + b"\r\n"
    app = s.start_program(files={"set.ini": RANDOM_OFF, "Plist.m3u": plist})
    w = s.wait_window("Pelumo$")

    # The captions in the order they appear, each counted once per appearance.
    wanted = [f"{t} : Pelumo" for t in TRACKS + TRACKS[:1]]
    seen = []
    deadline = time.time() + 30
    while len(seen) < len(wanted) and time.time() < deadline:
        name = s.window_name(w)
        # The window is named "Pelumo" before the first tick puts the title in.
        if name and (seen or name != "Pelumo") and (not seen or seen[-1] != name):
            seen.append(name)
            if len(seen) == 2:
                s.screenshot("second-track")
        time.sleep(0.02)
    s.expect(seen[:len(wanted)] == wanted, f"captions in this order: {wanted}",
             f"{seen} after {30 - max(0, deadline - time.time()):.0f} s")
    s.expect(app.running(), "the program keeps running", f"it ended with {app.proc.poll()}")
    s.expect_eq(app.read("Plist.m3u"), plist, "Plist.m3u, which playing does not change")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
