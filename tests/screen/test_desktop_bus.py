"""The program on a private session bus: it answers as an MPRIS media player (PlayPause, Next,
PlaybackStatus, Metadata with the absolute file:// URL also of a list's relative row, Quit as
the close box), and holds the screensaver off while a video plays
and gives it back at pause and at exit; audio alone holds nothing.

The test starts its own dbus-daemon with a configuration of its own (no service activation) and a
stand-in for the freedesktop ScreenSaver service, and stops both by process id.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from pelumo_screen import silent_wav  # noqa: E402

DATA = next(d for d in (os.path.join(os.path.dirname(HERE), "data"),
                         os.path.join(os.path.dirname(os.path.dirname(HERE)), "data"))
            if os.path.exists(os.path.join(d, "bars.avi")))
MPRIS = "org.mpris.MediaPlayer2.pelumo"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# The stand-in screensaver: hands out cookies, logs every call, and tells the test how many
# cookies are held.
FAKE_SCREENSAVER = r"""
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
log = open(sys.argv[1], "a", buffering=1)
IFACE = "org.freedesktop.ScreenSaver"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.last = 0
        self.held = {}

    @dbus.service.method(IFACE, in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        self.last += 1
        self.held[self.last] = application
        log.write(f"inhibit {self.last} {application}\n")
        return self.last

    @dbus.service.method(IFACE, in_signature="u")
    def UnInhibit(self, cookie):
        known = self.held.pop(int(cookie), None) is not None
        log.write(f"uninhibit {int(cookie)} {'known' if known else 'unknown'}\n")

    @dbus.service.method(IFACE, out_signature="u")
    def HeldCount(self):
        return len(self.held)


bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.ScreenSaver", bus)
saver = ScreenSaver(bus)
log.write("ready\n")
GLib.MainLoop().run()
"""


def bus_python():
    """A Python that has the dbus and gi modules, for the stand-in service."""
    for exe in (sys.executable, "/usr/bin/python3"):
        if exe and os.access(exe, os.X_OK):
            r = subprocess.run([exe, "-c", "import dbus, dbus.mainloop.glib, gi"],
                               capture_output=True, timeout=60)
            if r.returncode == 0:
                return exe
    raise ps.Skipped("no Python with the dbus and gi modules (python3-dbus, python3-gi)")


def private_bus(s):
    """Starts the test's own session bus (no service activation) and returns the session's
    environment pointed at it."""
    socket = os.path.join(s.root, "bus")
    config = os.path.join(s.root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(socket=socket))
    s._spawn("dbus-daemon", ["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"])
    s.wait_until(lambda: os.path.exists(socket), 10, "the private session bus")
    return dict(s.env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={socket}")


class Bus:
    """The private session bus of the test, with the stand-in screensaver on it."""

    def __init__(self, s):
        ps.need("dbus-daemon", "dbus-send")
        python = bus_python()
        self.s = s
        self.env = private_bus(s)
        self.saver_log = os.path.join(s.root, "screensaver-calls.log")
        script = os.path.join(s.root, "fake_screensaver.py")
        with open(script, "w") as f:
            f.write(FAKE_SCREENSAVER)
        env, s.env = s.env, self.env
        try:
            s._spawn("screensaver", [python, script, self.saver_log])
        finally:
            s.env = env
        s.wait_until(lambda: "ready" in self.saver_calls(), 10, "the stand-in screensaver")

    def send(self, dest, path, method, *args, reply=True):
        cmd = ["dbus-send", "--session", f"--dest={dest}", "--reply-timeout=5000"]
        if reply:
            cmd.append("--print-reply")
        cmd += [path, method, *args]
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=10)
        return r.returncode, r.stdout + r.stderr

    def call(self, method):
        code, out = self.send(MPRIS, PATH, f"{PLAYER}.{method}")
        self.s.expect(code == 0, f"{method} is answered", out.strip())

    def call_root(self, method):
        code, out = self.send(MPRIS, PATH, f"org.mpris.MediaPlayer2.{method}")
        self.s.expect(code == 0, f"{method} is answered", out.strip())

    def prop(self, name, interface=PLAYER):
        code, out = self.send(MPRIS, PATH, "org.freedesktop.DBus.Properties.Get",
                              f"string:{interface}", f"string:{name}")
        return out if code == 0 else None

    def status(self):
        out = self.prop("PlaybackStatus")
        m = re.search(r'variant\s+string "(\w+)"', out or "")
        return m.group(1) if m else None

    def metadata(self):
        """The title and the URL of the Metadata property (None where absent)."""
        out = self.prop("Metadata") or ""
        found = {}
        for key in ("xesam:title", "xesam:url"):
            m = re.search(rf'string "{key}"\s+variant\s+string "([^"]*)"', out)
            found[key] = m.group(1) if m else None
        return found["xesam:title"], found["xesam:url"]

    def held(self):
        code, out = self.send("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                              "org.freedesktop.ScreenSaver.HeldCount")
        m = re.search(r"uint32 (\d+)", out)
        return int(m.group(1)) if code == 0 and m else None

    def saver_calls(self):
        try:
            with open(self.saver_log) as f:
                return f.read()
        except FileNotFoundError:
            return ""


def start(s, env, files):
    folder = tempfile.mkdtemp(prefix="app-", dir=s.root)
    shutil.copy2(s.program, os.path.join(folder, "pelumo"))
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    log = os.path.join(s.root, f"program-{len(s.programs)}.log")
    with open(log, "wb") as out:
        proc = subprocess.Popen([os.path.join(folder, "pelumo")], cwd=folder, env=env,
                                stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    p = ps.Program(proc, folder, log)
    s.programs.append(p)
    return p


def settings_flags(p):
    lines = (p.read("set.ini") or b"").decode().split("\r\n")
    return lines[2:6]


def stays(s, condition, seconds, what):
    """The condition holds at every look for this long."""
    end = time.time() + seconds
    while time.time() < end:
        s.expect(condition(), what, "it changed")
        time.sleep(0.1)


def check_player(s, bus):
    # Random play off, so the list plays in order; flags 2 and -1 apply no toggle, and closing
    # stores 2 as 0 and -1 unchanged, where the tray's exit would store both unchanged.
    root = tempfile.mkdtemp(prefix="media-", dir=s.root)
    a, b = os.path.join(root, "a.wav"), os.path.join(root, "b.wav")
    silent_wav(a, 60)
    silent_wav(b, 60)
    # The second line is relative, as a list written by hand may hold it: the player opens it
    # against its current folder (the program's), and xesam:url is still the absolute URL.
    relative_b = os.path.join("..", os.path.basename(root), "b.wav")
    default_list = f"{a}\r\n{relative_b}\r\n".encode()
    p = start(s, bus.env, {"set.ini": b"0\r\n0\r\n2\r\n-1\r\n0\r\n1\r\n",
                           "Plist.m3u": default_list})
    w = s.wait_window("Pelumo")
    s.wait_until(lambda: bus.status() == "Playing", 20, "PlaybackStatus Playing")
    s.wait_until(lambda: bus.metadata() == ("a.wav", "file://" + a), 10,
                 "Metadata of the first track")
    identity = bus.prop("Identity", "org.mpris.MediaPlayer2") or ""
    s.expect('"Pelumo"' in identity, "Identity Pelumo", identity.strip())

    bus.call("PlayPause")
    s.wait_until(lambda: bus.status() == "Paused", 10, "PlaybackStatus Paused after PlayPause")
    stays(s, lambda: bus.status() == "Paused", 1.0, "the pause holds")
    bus.call("PlayPause")
    s.wait_until(lambda: bus.status() == "Playing", 10, "Playing after a second PlayPause")

    bus.call("Next")
    s.wait_until(lambda: bus.metadata()[0] == "b.wav", 10, "the next track after Next")
    s.expect_eq(bus.metadata(), ("b.wav", "file://" + b),
                f"Metadata of the list's relative row {relative_b}")
    s.expect_eq(bus.status(), "Playing", "PlaybackStatus after Next")

    # Audio alone never holds the screensaver.
    s.expect_eq(bus.held(), 0, "screensaver cookies held while audio plays")
    s.expect("inhibit" not in bus.saver_calls().replace("uninhibit", ""),
             "no Inhibit call for audio", bus.saver_calls())

    # Raise brings a minimized window back as the tray's show does.
    s.minimize(w)
    s.wait_until(lambda: not s.viewable(w), 10, "the window to be minimized")
    bus.call_root("Raise")
    s.wait_until(lambda: s.viewable(w), 10, "the window shown again after Raise")
    s.expect("_NET_WM_STATE_HIDDEN" not in s.net_wm_state(w), "the window is not minimized",
             s.net_wm_state(w))

    bus.call_root("Quit")
    code = p.wait(15)
    s.expect(code is not None, "Quit ends the program", "it still runs after 15 s")
    s.expect_eq(code, 0, "exit code after Quit")
    s.expect_eq(settings_flags(p), ["0", "-1", "0", "1"], "set.ini flags written at close")
    s.expect_eq(p.read("Plist.m3u"), default_list, "Plist.m3u, unchanged and not offered")


def check_screensaver(s, bus):
    folder_media = tempfile.mkdtemp(prefix="media-", dir=s.root)
    video = os.path.join(folder_media, "bars.avi")
    shutil.copy2(os.path.join(DATA, "bars.avi"), video)
    # One row in list order: the one-second video starts again at every end.
    p = start(s, bus.env, {"set.ini": b"0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n",
                           "Plist.m3u": f"{video}\r\n".encode()})
    w = s.wait_window("Pelumo")
    s.wait_until(lambda: bus.metadata()[0] == "bars.avi", 20, "the video to play")
    s.wait_until(lambda: bus.held() == 1, 10, "a screensaver cookie while the video plays")

    bus.call("Pause")
    s.wait_until(lambda: bus.status() == "Paused", 10, "PlaybackStatus Paused")
    s.wait_until(lambda: bus.held() == 0, 10, "the cookie given back at pause")
    stays(s, lambda: bus.held() == 0, 1.0, "nothing is held while paused")
    calls = bus.saver_calls()
    s.expect("unknown" not in calls, "only cookies handed out are given back", calls)

    bus.call("Play")
    s.wait_until(lambda: bus.held() == 1, 10, "a cookie again once the video plays on")

    # A window out of sight holds nothing; shown again, it holds again.
    s.minimize(w)
    s.wait_until(lambda: bus.held() == 0, 10, "the cookie given back while minimized")
    bus.call_root("Raise")
    s.wait_until(lambda: bus.held() == 1, 10, "a cookie again once the window shows")

    bus.call_root("Quit")
    s.expect(p.wait(15) is not None, "Quit ends the program", "it still runs after 15 s")
    s.expect_eq(bus.held(), 0, "screensaver cookies held after the program ended")


def test(s):
    bus = Bus(s)
    check_player(s, bus)
    check_screensaver(s, bus)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
