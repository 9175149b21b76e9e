#!/usr/bin/env python3
"""Starts the program many times under Xvfb and openbox with a stored place and an empty list,
and prints how many starts brought the window up where set.ini says, at its first outer size.

set.ini holds top 1200 and left 3000 (twips, 15 a pixel): the window's frame belongs at
(200, 80) px, and the first outer size is 400 x 320 px. Each start runs a fresh copy of the
program in a folder of its own, reads the frame's place and the outer size a second after the
window is viewable, and closes the window as the title bar's close box does.

    python3 bench/start_place.py --program build/release/pelumo
    python3 bench/start_place.py --program build/dev/pelumo --runs 30 --load 15

--load N runs stress-ng with N CPU workers beside the starts (started and stopped by this script,
by process id). --fresh starts a new X server and window manager for every start, as each screen
test does. Nothing here passes or fails: it prints what it saw.
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "screen"))
import pelumo_screen as ps  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

# Top, left, control bar hidden, list hidden, on top, random play off.
SET_INI = b"1200\r\n3000\r\n0\r\n0\r\n0\r\n1\r\n"
WANT_PLACE = (200, 80)
WANT_SIZE = (400, 320)


def one_start(s):
    """(place, size) of the frame a second after the window came up, or None where it did not."""
    app = s.start_program(files={"set.ini": SET_INI, "Plist.m3u": b""})
    try:
        w = s.wait_window("Pelumo$", timeout=20)
        s.wait_until(lambda: s.viewable(w) and s.frame(w) is not None, 10,
                     "the window to be shown and framed")
        time.sleep(1.0)
        o = s.outer(w)
        s.request_close(w)
        app.wait(10)
        return (o[0], o[1]), (o[2], o[3])
    except ps.Failed:
        return None
    finally:
        app.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "pelumo"))
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--load", type=int, default=0, help="stress-ng CPU workers beside")
    parser.add_argument("--fresh", action="store_true", help="a new X server for every start")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: nothing measured")
            return
    stress = None
    if args.load:
        if shutil.which("stress-ng") is None:
            print("stress-ng is not installed: measuring without load")
        else:
            stress = subprocess.Popen(["stress-ng", "--cpu", str(args.load), "--timeout",
                                       "3600s"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
    seen = collections.Counter()
    out = os.path.join(ROOT, "build", "bench-start-place")
    t0 = time.time()
    try:
        session = None
        for i in range(args.runs):
            if session is None or args.fresh:
                if session is not None:
                    session.__exit__(None, None, None)
                session = ps.Session(args.program, out, "start_place", wm=True).__enter__()
            seen[one_start(session)] += 1
            print(f"\r{i + 1}/{args.runs}", end="", file=sys.stderr, flush=True)
        if session is not None:
            session.__exit__(None, None, None)
    finally:
        if stress is not None:
            peers.stop(stress, grace=10)
    print(file=sys.stderr)
    good = seen[(WANT_PLACE, WANT_SIZE)]
    print(f"starts: {args.runs} ({'fresh X server each' if args.fresh else 'one X server'}, "
          f"{'stress-ng --cpu ' + str(args.load) if stress else 'no added load'}, "
          f"{time.time() - t0:.0f} s)")
    print(f"frame at {WANT_PLACE} px with outer size {WANT_SIZE[0]}x{WANT_SIZE[1]}: "
          f"{good} of {args.runs}")
    for result, n in seen.most_common():
        if result == (WANT_PLACE, WANT_SIZE):
            continue
        what = ("did not come up" if result is None else
                f"frame at {result[0]}, outer size {result[1][0]}x{result[1][1]}")
        print(f"  {n:4d} x {what}")


if __name__ == "__main__":
    main()
