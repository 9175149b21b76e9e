"""Files on the command line ("Open with"): the first start appends them by the drop rules after
the default list's rows and plays the first of them, not the default list's first row; a second
start hands its files to the running instance, whose first one then plays at once although
another track plays, and ends with no window and no file written; a second start without files
just ends and changes nothing; after a crash, the socket left behind does not keep the next
start from running or from taking the files of the one after it.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from pelumo_screen import silent_wav  # noqa: E402

IN_ORDER = b"0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"  # random play off


def start(s, args=(), files=None, cwd=None):
    return s.start_program(files=files, args=args, cwd=cwd)


def second_start(s, args, cwd=None):
    """A start while another instance runs: it ends at once, shows nothing and writes nothing."""
    windows = set(s.search("Pelumo", visible=False))
    p = start(s, args, cwd=cwd)
    code = p.wait(15)
    s.expect(code is not None, f"a second start with {list(args)} ends at once",
             "it still runs after 15 s")
    s.expect_eq(code, 0, f"exit code of a second start with {list(args)}")
    s.expect_eq(sorted(os.listdir(p.folder)), ["pelumo"], "the second start's folder")
    s.expect_eq(set(s.search("Pelumo", visible=False)), windows, "the program's windows")


def close_and_save(s, p, window):
    """Closes the window with its close box and answers OK to the save prompt; the default list
    then holds the playlist."""
    s.request_close(window)
    box = s.wait_window("確認", timeout=15)
    s.key("Return", window=box)
    code = p.wait(15)
    s.expect(code is not None, "the program ends after the prompt", "it still runs after 15 s")
    return [line for line in (p.read("Plist.m3u") or b"").decode().split("\r\n") if line]


def test(s):
    media = tempfile.mkdtemp(prefix="media-", dir=s.root)
    d, x, y, z = (os.path.join(media, n) for n in ("d.wav", "x.wav", "y.wav", "z.wav"))
    for path in (d, x, y, z):
        silent_wav(path, 60)
    listed = os.path.join(media, "more.m3u")
    with open(listed, "wb") as f:
        f.write(f"{z}\r\n".encode())
    with open(os.path.join(media, "notes.txt"), "wb") as f:
        f.write(b"not media\r\n")
    socket = os.path.join(s.env["XDG_RUNTIME_DIR"], "pelumo", "forward.sock")

    # The first start: a media file, a list file and an ignored file, appended by the drop rules
    # in the order given after the default list's row; the first file opened plays.
    first = start(s, [x, listed, os.path.join(media, "notes.txt")],
                  files={"set.ini": IN_ORDER, "Plist.m3u": ps.m3u([d])})
    w = s.wait_window("^x.wav : Pelumo$", timeout=20)
    s.wait_until(lambda: os.path.exists(socket), 10, "the forwarding socket")
    # Still x.wav a while later: the advance start-up left pending is served by it.
    time.sleep(1.0)
    s.expect_eq(s.window_name(w), "x.wav : Pelumo", "the caption a second after the start")

    # Second starts: a relative path resolves against the second start's own folder, and the
    # file plays at once, while x.wav plays. One without files changes nothing.
    second_start(s, ["y.wav"], cwd=media)
    s.wait_until(lambda: s.window_name(w) == "y.wav : Pelumo", 10,
                 "the file of the second start to play")
    second_start(s, [])
    time.sleep(1.0)
    s.expect_eq(s.window_name(w), "y.wav : Pelumo", "the caption after a start without files")
    s.expect(first.running(), "the first instance keeps running", "it ended")
    s.expect_eq(close_and_save(s, first, w), [d, x, z, y], "the playlist of the first instance")

    # A crash leaves the lock and the socket behind; the next start runs and listens anew.
    crashed = start(s, [x], files={"set.ini": IN_ORDER})
    s.wait_window("^x.wav : Pelumo$", timeout=20)
    s.wait_until(lambda: os.path.exists(socket), 10, "the forwarding socket")
    os.kill(crashed.pid, signal.SIGKILL)
    crashed.wait(10)
    s.expect(os.path.exists(socket), "the crash leaves its socket behind", "no socket file")
    time.sleep(0.2)

    after = start(s, [y], files={"set.ini": IN_ORDER})
    w = s.wait_window("^y.wav : Pelumo$", timeout=20)
    s.wait_until(lambda: os.path.exists(socket), 10, "the forwarding socket")
    second_start(s, [z])
    s.expect_eq(close_and_save(s, after, w), [y, z], "the playlist after the crash")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
