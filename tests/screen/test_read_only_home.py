"""A home that cannot be written (mounted read-only) still gives the user's state back: the
program in it reads set.ini and Plist.m3u from its folder there, so the window comes up where it
was with the list hidden, and the first track of the list plays. Only the writes fail, each told
once: the user's own save (Ctrl+S) in its box, the settings at the end in one line on stderr,
with no box holding the end up (the close still offers the unsaved list, as it always does). Both files stay as they were.

Permissions cannot make a folder read-only for root, and the tests run as root: the program runs
in a mount namespace of its own in which the home is mounted read-only (see
pelumo_screen.read_only)."""

import os
import shutil
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

# Top 1200, left 3000 (twips): the frame at (200, 80); the list panel hidden; random play off.
STORED = b"1200\r\n3000\r\n0\r\n1\r\n0\r\n1\r\n"
PLACE = (200, 80)
# The outer width with the list panel shown.
WIDTH_WITH_LIST = 400


def test(s):
    home = s.env["HOME"]
    media = os.path.join(home, "media")
    os.makedirs(media)
    first = ps.silent_wav(os.path.join(media, "first.wav"), 60)
    second = ps.silent_wav(os.path.join(media, "second.wav"), 60)
    listed = ps.m3u([first, second])
    folder = os.path.join(home, "pelumo")
    os.makedirs(folder)
    shutil.copy2(s.program, os.path.join(folder, "pelumo"))
    launcher = ps.read_only(home)

    app = s.start_program(files={"set.ini": STORED, "Plist.m3u": listed}, folder=folder,
                          launcher=launcher)
    w = s.wait_main_window()
    s.wait_until(lambda: s.window_name(w) == "first.wav : Pelumo", 10,
                 f"the list's first track to play, the window says {s.window_name(w)!r}")
    s.wait_until(lambda: s.frame(w) is not None, 10, "the window manager to frame the window")
    o = s.outer(w)
    s.expect(o is not None and o[:2] == PLACE and o[2] < WIDTH_WITH_LIST,
             f"the frame at the stored place {PLACE}, narrower than {WIDTH_WITH_LIST} (the list "
             "panel hidden)", f"outer {o}")

    s.key("ctrl+s", window=w)
    box = s.wait_window("^エラー$", timeout=10)
    s.key("Return", window=box)
    s.wait_until(lambda: not s.search("^エラー$"), 10, "the error box to close after OK")

    # The list is still unsaved, so the close offers the save again; Cancel declines it.
    s.request_close(w)
    prompt = s.wait_window("^確認$", timeout=10)
    s.key("Escape", window=prompt)
    code = app.wait(15)
    s.expect(code is not None, "the program ends after the close request, with no box",
             f"it still runs; boxes {s.search('^エラー$')}")
    s.expect_eq(code, 0, "the exit status")
    told = app.settings_not_saved()
    s.expect_eq(len(told), 1, "lines on stderr telling that set.ini was not saved")
    s.expect_eq(app.read("set.ini"), STORED, "set.ini after the end")
    s.expect_eq(app.read("Plist.m3u"), listed, "Plist.m3u after the end")
    s.expect_eq(sorted(os.listdir(folder)), ["Plist.m3u", "pelumo", "set.ini"],
                "the program's folder after the end")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
