"""A second start while the program runs ends at once: no window, no tray icon, no file written,
and the first instance goes on."""

import os
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def folder_state(folder):
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        st = os.stat(path)
        with open(path, "rb") as f:
            state[name] = (f.read(), st.st_mtime_ns, st.st_size)
    return state


def test(s):
    first = s.start_program()
    w = s.wait_window("Pelumo$")
    s.wait_until(lambda: s.viewable(w), 10, "the first instance's window to be shown")
    s.wait_tray_icon()
    # A first start writes both files; the folder is looked at once they are there.
    s.wait_until(lambda: first.read("set.ini") is not None and first.read("Plist.m3u") is not None,
                 10, "the first instance to write set.ini and Plist.m3u")
    time.sleep(0.5)
    before = folder_state(first.folder)
    windows = set(s.search("Pelumo", visible=False))

    icons = len(s.tray_icons())
    started = time.time()
    second = s.start_program(folder=first.folder)
    most_icons = icons
    while second.running() and time.time() - started < 10:
        most_icons = max(most_icons, len(s.tray_icons()))
        time.sleep(0.02)
    code = second.wait(0.5)
    took = time.time() - started
    s.expect(code is not None, "the second instance ends at once", "it still runs after 10 s")
    print(f"second instance ended after {took:.2f} s with code {code}")
    s.expect(first.running(), "the first instance keeps running",
             f"it ended with code {first.proc.poll()}")
    s.expect_eq(most_icons, icons, "tray icons while the second instance ran")
    s.expect_eq(folder_state(first.folder), before, "the program's folder")
    s.expect_eq(set(s.search("Pelumo", visible=False)), windows, "the program's windows")
    s.screenshot("after-second-start")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
