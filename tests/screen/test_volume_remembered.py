"""The volume lasts from one run to the next: set to 40 over MPRIS (the control bar's volume), it
reads 40 again after the program has been closed and started anew, from a file of its own in the
user's state folder (the user's alone); set.ini keeps its six lines. A garbled file there means the default volume,
and no box."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import Bus  # noqa: E402
from test_mpris_controls import number, playerctl, value  # noqa: E402


def start(s, bus, folder=None):
    app = s.start_program(files=None if folder else {"set.ini": ps.RANDOM_OFF, "Plist.m3u": b""},
                          folder=folder, env=bus.env)
    w = s.wait_main_window()
    s.wait_until(lambda: value(bus, "status") is not None, 20, "the player on the bus")
    return app, w


def test(s):
    ps.need("playerctl")
    bus = Bus(s)
    state = os.path.join(s.env["HOME"], ".local", "state", "pelumo")
    volume_file = os.path.join(state, "volume")

    app, w = start(s, bus)
    s.expect_eq(number(bus, "volume"), 1.0, "the volume of a first start")
    code, _, err = playerctl(bus, "volume", "0.4")
    s.expect_eq(code, 0, f"playerctl volume 0.4 answered ({err})")
    s.wait_until(lambda: number(bus, "volume") == 0.4, 5, "the volume to read 0.4")
    s.close_and_expect_end(app, w)
    with open(volume_file) as f:
        s.expect_eq(f.read(), "volume=40\nmuted=0\n", "the volume file")
    s.expect_eq(oct(os.stat(state).st_mode & 0o777), "0o700", "the state folder's mode")
    s.expect_eq(oct(os.stat(volume_file).st_mode & 0o777), "0o600", "the volume file's mode")
    s.expect_eq(app.read("set.ini").count(b"\r\n"), 6, "the lines of set.ini")

    app, w = start(s, bus, folder=app.folder)
    s.expect_eq(number(bus, "volume"), 0.4, "the volume after a restart")
    s.close_and_expect_end(app, w)

    with open(volume_file, "wb") as f:
        f.write(b"\xff\xfe garbage\n" * 100)
    app, w = start(s, bus, folder=app.folder)
    s.expect_eq(number(bus, "volume"), 1.0, "the volume with a garbled file")
    s.expect(not s.search("^エラー$"), "no box", "an error box")
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
