"""Files that the system takes for regular but that read on and on, and lines longer than any
path, never take the program down or hold its window up.

A list on the command line, the default list Plist.m3u and set.ini, each a symbolic link to
/proc/self/pagemap (some hundred gigabytes of reading), are refused as unreadable, each with a
line on stderr: the window comes up with the defaults and an empty default list, and the track
given after the link on the command line plays. A default list whose middle line is 10 MB long
loads the rows around it at once, and the first of them plays."""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

PAGEMAP = "/proc/self/pagemap"


def program_folder(s):
    folder = tempfile.mkdtemp(prefix="app-", dir=s.root)
    shutil.copy2(s.program, os.path.join(folder, "pelumo"))
    return folder


def end(p):
    """SIGKILL by its process id: what is tested here is the reading, and set.ini cannot be
    written through its link."""
    if p.running():
        os.kill(p.pid, signal.SIGKILL)
        p.wait(10)


def test(s):
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    x = ps.silent_wav(os.path.join(media, "x.wav"), 60)
    y = ps.silent_wav(os.path.join(media, "y.wav"), 60)
    endless_list = os.path.join(media, "endless.m3u")
    os.symlink(PAGEMAP, endless_list)

    folder = program_folder(s)
    for name in ("Plist.m3u", "set.ini"):
        os.symlink(PAGEMAP, os.path.join(folder, name))
    p = s.start_program(folder=folder, args=[endless_list, y])
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == "y.wav : Pelumo", 20,
                 "the track after the endless list to play")
    s.expect(p.running(), "the program keeps running", f"it ended with {p.proc.poll()}")
    said = p.output()
    for name in (endless_list, os.path.join(folder, "Plist.m3u"), os.path.join(folder, "set.ini")):
        s.expect(f"{name} holds more than" in said, f"a line on stderr for {name}", said[-2000:])
    for name in ("Plist.m3u", "set.ini"):
        s.expect_eq(os.readlink(os.path.join(folder, name)), PAGEMAP, f"{name} left as it was")
    end(p)

    # Random play off: the first row plays first.
    long_line = b"/" + b"x" * 10_000_000
    started = time.monotonic()
    p = s.start_program(files={"set.ini": ps.RANDOM_OFF,
                               "Plist.m3u": ps.m3u([x])[:-2] + long_line + b"\r\n" +
                               ps.m3u([y])})
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == "x.wav : Pelumo", 20,
                 "the first row to play beside a 10 MB line")
    print(f"first row playing {time.monotonic() - started:.2f} s after the start")
    # The window answers: Ctrl+S saves the list, which holds the two rows and not the long line.
    s.key("ctrl+s", window=w)
    s.wait_until(lambda: p.read("Plist.m3u") == ps.m3u([x, y]), 10,
                 "Plist.m3u to hold the two tracks")
    print(f"list saved {time.monotonic() - started:.2f} s after the start")
    s.expect("a line longer than 4096 bytes is skipped" in p.output(),
             "a line on stderr for the long line", p.output()[-2000:])
    end(p)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
