"""The command line as a Linux user expects it: --help or -h and --version or -v print and end
with status 0, an unknown option says so and ends with status 2, and none of them shows a window
or a tray icon, takes the lock or writes a file; without a display to show the window on, one
line says so and the status is 1; a URL, and a file of a kind the program does not take, are
refused with a message while the other arguments still count (a start with only such a file is a
start with no file); a folder adds the files directly inside it in name order, by the drop's
rules, in a first start and in a second start that hands them to the running one. --version in a
second start prints and hands nothing over.
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_open_with import close_and_save  # noqa: E402

UNKNOWN = "pelumo: unknown option '{}'; try 'pelumo --help'\n"
URL = "https://example.com/a.wav"
URL_REFUSED = f"pelumo: cannot open '{URL}': only files on this computer can be opened"
NOT_TAKEN = "pelumo: cannot open '{}': pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files"
NO_DISPLAY = "pelumo: no X or Wayland display to show the window on\n"


def project_version():
    with open(os.path.join(os.path.dirname(os.path.dirname(HERE)), "CMakeLists.txt")) as f:
        return re.search(r"project\(pelumo VERSION (\S+)", f.read()).group(1)


def tree(folder):
    """Every path under the folder, with the bytes of each regular file (a socket or a link
    stands for itself)."""
    found = {}
    for top, dirs, files in os.walk(folder):
        for d in dirs:
            found[os.path.relpath(os.path.join(top, d), folder) + "/"] = None
        for name in files:
            path = os.path.join(top, name)
            if stat.S_ISREG(os.lstat(path).st_mode):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, folder)] = f.read()
            else:
                found[os.path.relpath(path, folder)] = stat.S_IFMT(os.lstat(path).st_mode)
    return found


def run_alone(s, args, cwd=None, home_too=True):
    """Runs a copy of the program that must end by itself without showing anything: no window,
    no tray icon, no file in its folder, in the runtime folder (where the lock lives) and, while
    no other instance runs that could write there, in the home. Returns (exit code, stdout,
    stderr)."""
    folder = tempfile.mkdtemp(prefix="alone-", dir=s.root)
    shutil.copy2(s.program, os.path.join(folder, "pelumo"))
    watched = [s.env["XDG_RUNTIME_DIR"]] + ([s.env["HOME"]] if home_too else [])
    before = [tree(f) for f in watched]
    windows = set(s.search("Pelumo", visible=False))
    icons = len(s.tray_icons())
    out, err = (tempfile.TemporaryFile() for _ in range(2))
    proc = subprocess.Popen([os.path.join(folder, "pelumo"), *args], cwd=cwd or folder, env=s.env,
                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)
    most_icons, seen_windows = icons, set(windows)
    started = time.time()
    while proc.poll() is None and time.time() - started < 15:
        most_icons = max(most_icons, len(s.tray_icons()))
        seen_windows |= set(s.search("Pelumo", visible=False))
        time.sleep(0.02)
    if proc.poll() is None:
        proc.kill()
        proc.wait(timeout=10)
        s.expect(False, f"the program with {args} ends by itself", "it still ran after 15 s")
    out.seek(0)
    err.seek(0)
    text = out.read().decode(), err.read().decode()
    s.expect_eq(seen_windows, windows, f"the program's windows while {args} ran")
    s.expect_eq(most_icons, icons, f"tray icons while {args} ran")
    s.expect_eq(sorted(os.listdir(folder)), ["pelumo"], f"the program's folder after {args}")
    s.expect_eq([tree(f) for f in watched], before, f"the runtime folder and home after {args}")
    return (proc.returncode, *text)


def wavs(folder, names):
    os.makedirs(folder, exist_ok=True)
    return [ps.silent_wav(os.path.join(folder, n), 60) for n in names]


def test(s):
    # Options end the start before anything else happens, also with files beside them.
    code, out, err = run_alone(s, ["--help"])
    s.expect_eq((code, err), (0, ""), "exit code and stderr of --help")
    s.expect(out.startswith("Usage: pelumo ") and all(
        w in out for w in ("--version", "--help", "folder", "URL")), "the usage", out)

    s.expect_eq(run_alone(s, ["-h"]), (0, out, ""), "exit code, usage and stderr of -h")

    code, out, err = run_alone(s, ["missing.wav", "--version"])
    s.expect_eq((code, out, err), (0, f"pelumo {project_version()}\n", ""), "--version")
    s.expect_eq(run_alone(s, ["-v"]), (0, out, ""), "-v")

    # No display to show the window on: neither named, or one named that is not there.
    no_x = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for name, env in (("no DISPLAY nor WAYLAND_DISPLAY", no_x),
                      ("a DISPLAY with no X server", dict(no_x, DISPLAY=":4242")),
                      ("no display and the platform unset", dict(no_x, QT_QPA_PLATFORM=""))):
        r = subprocess.run([s.program, "a.wav"], env=env, capture_output=True, text=True,
                           timeout=30, cwd=s.root)
        s.expect_eq((r.returncode, r.stdout, r.stderr), (1, "", NO_DISPLAY), f"a start with {name}")

    # A file of a kind the program does not take is named and left out: the start is one with
    # no file.
    clip = os.path.join(s.root, "clip.mp4")
    with open(clip, "wb") as f:
        f.write(b"\0" * 64)
    alone = s.start_program(files={"set.ini": ps.RANDOM_OFF}, args=["clip.mp4"], cwd=s.root)
    w = s.wait_main_window()
    s.wait_until(lambda: NOT_TAKEN.format("clip.mp4") in alone.output(), 10,
                 "the line that names the file and the kinds taken")
    time.sleep(1)
    s.expect_eq(s.window_name(w), "Pelumo", "the caption of a start with no file")
    s.close_and_expect_end(alone, w)
    s.expect_eq(alone.proc.returncode, 0, "the exit status")
    s.expect_eq(alone.read("Plist.m3u"), b"\r\n", "the list, still empty")

    for args, option in ((["--bogus"], "--bogus"), (["a.wav", "-x.wav"], "-x.wav"),
                         (["--help=all"], "--help=all")):
        s.expect_eq(run_alone(s, args), (2, "", UNKNOWN.format(option)), f"the start with {args}")

    # A first start with a URL and a folder (relative, against its own current folder): the URL
    # adds nothing; the folder adds its media files in byte order of their names (capitals
    # first), its list file's entries at their place, and neither its hidden files, its other
    # files nor its subfolder's files.
    music = os.path.join(s.root, "music")
    elsewhere = wavs(os.path.join(s.root, "elsewhere"), ["listed.wav"])
    upper, lower, later = wavs(music, ["B.wav", "a.wav", "c.wav"])
    wavs(music, [".hidden.wav"])
    wavs(os.path.join(music, "sub"), ["inner.wav"])
    with open(os.path.join(music, "b.m3u"), "wb") as f:
        f.write(ps.m3u(elsewhere))
    with open(os.path.join(music, "notes.txt"), "wb") as f:
        f.write(b"not media\n")
    first = s.start_program(files={"set.ini": ps.RANDOM_OFF}, args=[URL, "music"], cwd=s.root)
    w = s.wait_window("^B.wav : Pelumo$", timeout=20)
    socket = os.path.join(s.env["XDG_RUNTIME_DIR"], "pelumo", "forward.sock")
    s.wait_until(lambda: os.path.exists(socket), 10, "the forwarding socket")
    s.expect(URL_REFUSED in first.output(), "the URL refused on stderr", first.output())

    # Second starts: a folder and a URL are resolved here and the folder's files handed over;
    # --version and an unknown option hand nothing over.
    more = os.path.join(s.root, "more")
    y, z = wavs(more, ["y.wav", "z.wav"])
    extra = wavs(os.path.join(s.root, "extra"), ["extra.wav"])
    for args, expected in ((["extra", "--version"], (0, f"pelumo {project_version()}\n", "")),
                           (["extra", "--nope"], (2, "", UNKNOWN.format("--nope")))):
        s.expect_eq(run_alone(s, args, cwd=s.root, home_too=False), expected,
                    f"a second start with {args}")
    second = s.start_program(args=[URL, "more/", clip], cwd=s.root)
    code = second.wait(15)
    s.expect_eq(code, 0, "exit code of the second start with a folder")
    s.expect_eq(sorted(os.listdir(second.folder)), ["pelumo"], "the second start's folder")
    s.expect(URL_REFUSED in second.output(), "the second start refuses the URL", second.output())
    s.expect(NOT_TAKEN.format(clip) in second.output(), "the second start names the .mp4",
             second.output())

    s.expect(first.running(), "the first instance keeps running", "it ended")
    s.expect_eq(close_and_save(s, first, w), [upper, lower, *elsewhere, later, y, z],
                "the playlist")
    s.expect(extra[0] not in first.read("Plist.m3u").decode(), "nothing of --version's start",
             "its file")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
