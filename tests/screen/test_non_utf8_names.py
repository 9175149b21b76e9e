"""A file whose name is not UTF-8 (CP932 bytes, as on a disk from an old Japanese system) opens
from the command line of the first start and from a second start that hands it over: the names
are read by the list reader's rule, so the window shows their characters, and the files are found
by the bytes they have on the disk. The list saved with Ctrl+S holds them as text and plays them
again at the next start."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

# "テスト.wav" and "名前.wav", and their names on the disk: CP932, which is not valid UTF-8 (as
# Python's own file names, the bytes that do not decode are kept as they are).
FIRST = ("テスト.wav", os.fsdecode(b"\x83\x65\x83\x58\x83\x67.wav"))
SECOND = ("名前.wav", os.fsdecode(b"\x96\xbc\x91\x4f.wav"))


def test(s):
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    for _, name in (FIRST, SECOND):
        ps.silent_wav(os.path.join(media, name), 60)

    app = s.start_program(files={"set.ini": ps.RANDOM_OFF},
                          args=[os.path.join(media, FIRST[1])])
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == f"{FIRST[0]} : Pelumo", 10,
                 f"{FIRST[0]} from the command line to play, the window says "
                 f"{s.window_name(w)!r}")

    second = s.start_program(folder=app.folder, args=[os.path.join(media, SECOND[1])])
    s.expect_eq(second.wait(15), 0, "the exit status of the second start")
    text = [os.path.join(media, name) for name, _ in (FIRST, SECOND)]
    s.key("ctrl+s", window=w)
    s.wait_until(lambda: app.read("Plist.m3u") == ps.m3u(text), 10,
                 f"Plist.m3u to hold both names as text, it holds {app.read('Plist.m3u')!r}")
    app.stop()

    # The next start plays the second from the saved list, found by its CP932 bytes.
    app.write("Plist.m3u", ps.m3u(text[1:]))
    again = s.start_program(folder=app.folder)
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == f"{SECOND[0]} : Pelumo", 10,
                 f"{SECOND[0]} from the saved list to play, the window says "
                 f"{s.window_name(w)!r}")
    again.stop()


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
