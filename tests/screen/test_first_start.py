"""First start in an empty folder, then a close through the window manager: the settings file
holds six "0" lines and the default list one empty line. The files the program makes are the
user's alone (a home on Debian is open to every user), whatever the umask, and stay so when they
are written again; the instance lock and the forwarding socket too."""

import os
import stat
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def test(s):
    # The most open umask there is: only the program's own choice of mode is left.
    os.umask(0)
    app = s.start_program()
    w = s.wait_main_window()
    runtime = s.env["XDG_RUNTIME_DIR"]
    made = {"set.ini": app.path("set.ini"), "Plist.m3u": app.path("Plist.m3u"),
            "the lock": os.path.join(runtime, "pelumo.lock"),
            "the socket": os.path.join(runtime, "pelumo", "forward.sock")}
    s.wait_until(lambda: all(os.path.lexists(p) for p in made.values()), 10,
                 "the program's files, its lock and its socket")
    for what, path in made.items():
        s.expect_eq(oct(mode(path)), oct(0o600), f"the mode of {what}")
    s.screenshot("started")
    s.expect_eq(sorted(f for f in os.listdir(app.folder) if f != "pelumo"),
                ["Plist.m3u", "set.ini"], "files in the program's folder while it runs")
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "Plist.m3u after the start")
    s.request_close(w)
    code = app.wait(15)
    s.expect(code is not None, "the program ends after the close request",
             "it still runs 15 s later")
    s.expect_eq(app.read("set.ini"), b"0\r\n" * 6, "set.ini after the close")
    s.expect_eq(app.read("Plist.m3u"), b"\r\n", "Plist.m3u after the close")
    s.expect_eq(oct(mode(app.path("set.ini"))), oct(0o600), "the mode of set.ini after the close")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
