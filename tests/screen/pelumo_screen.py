"""Screen tests of Pelumo: the real program on a virtual X display, driven as a user would.

A test is a function of a Session, run by main():

    import pelumo_screen as ps

    def test(s):
        app = s.start_program()
        w = s.wait_window("Pelumo")
        ...

    if __name__ == "__main__":
        ps.main(test, wm=True, tray=False)

The session starts Xvfb on a display the server finds free, optionally the openbox window
manager with a small configuration of its own, and the trayer notification area; it copies the
program into a fresh folder and runs it there. Everything it starts runs with a HOME, XDG folders
and a runtime folder of the session's own and reaches nothing of the caller's session (display,
bus, sound server); everything it starts it stops again, by process id. A failed expectation
prints what was expected, what was seen, and where the screenshots are; the process then exits 1.
A missing tool skips the test with exit code 77.

Standard library only; the X calls that no command-line tool offers (client messages, the tray
selection owner) go through libX11 with ctypes.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import wave

SKIP = 77

# The caller's session, which nothing a test starts may reach, and the settings of theirs that
# would change what the program shows.
SESSION_VARIABLES = (
    "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "SESSION_MANAGER",
    "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
    "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "PULSE_SINK",
    "PULSE_SOURCE", "PULSE_COOKIE", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
    "PULSE_CLIENTCONFIG", "JACK_DEFAULT_SERVER", "MPV_HOME", "QT_QPA_PLATFORM",
    "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_IM_MODULE", "XMODIFIERS", "QT_LOGGING_RULES",
    "PELUMO_VIDEO_OUTPUT")

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
  </mouse>
  <applications/>
</openbox_config>
"""


# The test media shipped beside the tests.
DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")
# set.ini with every option at its default except random play, which is off.
RANDOM_OFF = b"0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n"


def m3u(paths):
    """A list file as the program writes one: each path, CR LF, and one more CR LF."""
    return b"".join(p.encode() + b"\r\n" for p in paths) + b"\r\n"


def silent_wav(path, seconds):
    """A mono 8 kHz WAV of silence, long enough that it still plays when a test looks."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\0" * 8000 * seconds)
    return path


def bars_video(folder, seconds):
    """A 320x240 colour-bar clip of this many seconds, so the picture stays up for a whole test;
    the short shipped clip (which a list replays) where ffmpeg is missing."""
    path = os.path.join(folder, "bars.avi")
    if shutil.which("ffmpeg"):
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"smptebars=size=320x240:rate=25:duration={seconds}", "-c:v", "mpeg4",
                        "-q:v", "8", path], check=True, timeout=60)
    else:
        shutil.copy(os.path.join(DATA, "bars.avi"), path)
    return path


# Binds each path given before "--" read-only onto itself, then runs the rest in this process.
_READ_ONLY_SCRIPT = '''set -e
while [ "$1" != "--" ]; do mount --bind -o ro "$1" "$1"; shift; done
shift
exec "$@"'''


def read_only(*paths):
    """A launcher for start_program() that runs the program in a mount namespace of its own in
    which these files and folders are read-only, as a read-only mount would make them. Only the
    program sees it; nothing changes outside. Permissions cannot do it as root, who writes
    anywhere, so root gets a namespace of its own (unshare -m) and another user one in a user
    namespace of its own, where it counts as root (unshare -rm). Skips where neither may be made."""
    need("unshare", "mount")
    flag = "-m" if os.geteuid() == 0 else "-rm"
    probe = tempfile.mkdtemp(prefix="pelumo-ro-probe-")
    try:
        r = subprocess.run(["unshare", flag, "sh", "-c", _READ_ONLY_SCRIPT, "sh", probe, "--",
                            "sh", "-c", f'! touch "{probe}/x" 2>/dev/null'],
                           capture_output=True, timeout=30)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    if r.returncode != 0:
        raise Skipped(f"no read-only mount in a namespace of its own here (unshare {flag}): " +
                      r.stderr.decode(errors="replace").strip())
    return ["unshare", flag, "sh", "-c", _READ_ONLY_SCRIPT, "sh", *paths, "--"]


class Failed(Exception):
    """An expectation of the test that the program did not meet."""


class Skipped(Exception):
    """The test cannot run here (a tool or a permission is missing)."""


def need(*tools):
    for t in tools:
        if shutil.which(t) is None:
            raise Skipped(f"{t} is not installed")


class _XClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class _X:
    """The few libX11 calls the harness needs, on a connection of its own."""

    CLIENT_MESSAGE = 33
    SUBSTRUCTURE_NOTIFY = 1 << 19
    SUBSTRUCTURE_REDIRECT = 1 << 20

    def __init__(self, display):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = ctypes.CDLL(name)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.POINTER(_XEvent)]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failed(f"cannot open display {display}")
        self.root = self.lib.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None

    def atom(self, name):
        return self.lib.XInternAtom(self.dpy, name.encode(), 0)

    def selection_owner(self, name):
        return self.lib.XGetSelectionOwner(self.dpy, self.atom(name))

    def client_message(self, target, window, message_type, values, mask):
        ev = _XEvent()
        ev.xclient.type = self.CLIENT_MESSAGE
        ev.xclient.send_event = 1
        ev.xclient.window = window
        ev.xclient.message_type = self.atom(message_type)
        ev.xclient.format = 32
        for i, v in enumerate(values):
            ev.xclient.data[i] = v
        self.lib.XSendEvent(self.dpy, target, 0, mask, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)


class Program:
    """The program running in its own folder."""

    def __init__(self, proc, folder, log):
        self.proc = proc
        self.folder = folder
        self.log = log

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        """The exit code, or None when the program still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        """The bytes of a file in the program's folder, or None when it does not exist."""
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def output(self):
        try:
            with open(self.log, "r", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def settings_not_saved(self):
        """The lines of its output that tell set.ini was not saved at the end."""
        return [line for line in self.output().splitlines() if "settings were not saved" in line]

    def stop(self):
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            if self.wait(5) is None:
                self.proc.kill()
                self.proc.wait(timeout=10)


class Session:
    def __init__(self, program, out, name, wm=True, tray=False):
        self.program = os.path.abspath(program)
        self.out = os.path.join(os.path.abspath(out), name)
        self.name = name
        self.want_wm = wm
        self.want_tray = tray
        self.display = None
        self.procs = []  # (label, Popen), stopped in reverse order
        self.programs = []
        self.shots = []
        self.last_click = 0.0
        self.x = None
        self.root = tempfile.mkdtemp(prefix=f"pelumo-screen-{name}-")
        self.env = None

    # ---- set-up and tear-down ----------------------------------------------------------------

    def __enter__(self):
        need("Xvfb", "xdotool", "xprop", "xwininfo")
        if not os.access(self.program, os.X_OK):
            raise Skipped(f"the program {self.program} is not built")
        os.makedirs(self.out, exist_ok=True)
        for f in os.listdir(self.out):
            if f.endswith(".png"):
                os.remove(os.path.join(self.out, f))
        self._start_x()
        if self.want_wm:
            self._start_wm()
        if self.want_tray:
            self._start_tray()
        return self

    def __exit__(self, *exc):
        for p in reversed(self.programs):
            p.stop()
        if self.x:
            self.x.close()
        for label, proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=10)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _spawn(self, label, args, **kw):
        log = open(os.path.join(self.root, f"{label}.log"), "wb")
        proc = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, env=self.env, **kw)
        log.close()
        self.procs.append((label, proc))
        return proc

    def _private_env(self):
        """The environment of everything the session starts: the caller's without its session
        (display, bus, sound server, desktop and Qt settings), with a HOME, XDG folders and
        runtime folder of the session's own, and sound servers that cannot be found."""
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        folders = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                   "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                   "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
                   "XDG_RUNTIME_DIR": runtime}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700)
        env = {k: v for k, v in os.environ.items() if k not in SESSION_VARIABLES}
        env.update(folders, PULSE_SERVER=f"unix:{runtime}/no-sound-server",
                   PIPEWIRE_RUNTIME_DIR=runtime, PIPEWIRE_REMOTE="no-sound-server")
        env.setdefault("LANG", "C.UTF-8")
        return env

    def _start_x(self):
        self.env = self._private_env()
        # Xvfb takes the first display number that no other server holds and writes it to the
        # pipe once it accepts clients; choosing it here instead would race other sessions.
        read, write = os.pipe()
        proc = self._spawn("xvfb", ["Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                    "-displayfd", str(write)], pass_fds=(write,))
        os.close(write)
        answer = b""
        deadline = time.time() + 30
        while time.time() < deadline and not answer.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], 0.2)
            if ready:
                chunk = os.read(read, 64)
                if not chunk:
                    break
                answer += chunk
        os.close(read)
        if not re.fullmatch(rb"\d+\n", answer):
            raise Failed(f"Xvfb did not start within 30 s (it wrote {answer!r}); its log is "
                         f"{os.path.join(self.root, 'xvfb.log')}")
        self.display = ":" + answer.strip().decode()
        self.env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.x = _X(self.display)

    def _start_wm(self):
        need("openbox")
        rc = os.path.join(self.root, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(OPENBOX_RC)
        self._spawn("openbox", ["openbox", "--sm-disable", "--config-file", rc])
        self.wait_until(lambda: "window id" in self.xcmd("xprop", "-root",
                                                         "_NET_SUPPORTING_WM_CHECK"),
                        10, "the window manager to start")

    def _start_tray(self):
        need("trayer")
        self._spawn("trayer", ["trayer", "--edge", "top", "--align", "right", "--widthtype",
                               "request", "--height", "32", "--transparent", "false",
                               "--SetDockType", "true", "--expand", "true", "--tint",
                               "0xFFFFFFFF"])
        self.wait_until(lambda: self.x.selection_owner("_NET_SYSTEM_TRAY_S0") != 0, 10,
                        "the notification area (trayer) to start")

    # ---- the program -------------------------------------------------------------------------

    def start_program(self, files=None, folder=None, args=(), cwd=None, env=None, launcher=()):
        """Copies the program into a fresh folder (or runs the copy in 'folder' again), puts the
        given files there first ({name: bytes}), and starts it with 'args', in 'cwd' (the
        program's folder by default) and 'env' (the session's by default), through 'launcher'
        (a command that ends by running the rest of its command line in its own process, such
        as read_only()'s)."""
        if folder is None:
            folder = tempfile.mkdtemp(prefix="app-", dir=self.root)
            shutil.copy2(self.program, os.path.join(folder, "pelumo"))
        for name, data in (files or {}).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        log = os.path.join(self.root, f"program-{len(self.programs)}.log")
        with open(log, "wb") as out:
            proc = subprocess.Popen([*launcher, os.path.join(folder, "pelumo"), *args],
                                    cwd=cwd or folder,
                                    env=env or self.env, stdout=out, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL)
        p = Program(proc, folder, log)
        self.programs.append(p)
        return p

    # ---- X helpers ---------------------------------------------------------------------------

    def xcmd(self, *args, timeout=10, check=False):
        """Runs an X tool on the session's display and returns its output ("" on failure)."""
        try:
            r = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                raise Failed(f"{' '.join(args)} did not finish in {timeout} s")
            return ""
        if check and r.returncode != 0:
            raise Failed(f"{' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def search(self, name=None, cls=None, visible=True):
        """Ids of the windows whose name (or class) matches the regular expression. Names are
        matched case-sensitively here (xdotool itself ignores case, and the tray icon's window
        is called "pelumo")."""
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        args += ["--class", cls] if cls else ["--name", name]
        found = [int(w) for w in self.xcmd(*args).split()]
        if name is not None:
            found = [w for w in found if re.search(name, self.window_name(w))]
        return found

    def wait_window(self, name, timeout=20, visible=True):
        """The first window whose name matches, once it is there."""
        found = []

        def look():
            found[:] = self.search(name, visible=visible)
            return bool(found)

        self.wait_until(look, timeout, f"a window named {name!r}")
        return found[0]

    def window_name(self, w):
        return self.xcmd("xdotool", "getwindowname", str(w)).strip()

    def net_wm_state(self, w):
        out = self.xcmd("xprop", "-id", str(w), "_NET_WM_STATE")
        return set(re.findall(r"_NET_WM_STATE_\w+", out))

    def stacking(self):
        """The managed windows from the bottom of the stack to its top."""
        out = self.xcmd("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(h, 16) for h in re.findall(r"0x[0-9a-fA-F]+", out)]

    def client_list(self):
        out = self.xcmd("xprop", "-root", "_NET_CLIENT_LIST")
        return [int(h, 16) for h in re.findall(r"0x[0-9a-fA-F]+", out)]

    def geometry(self, w):
        """x, y (of the client area on the screen), width, height and the map state."""
        out = self.xcmd("xwininfo", "-id", str(w))
        g = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")):
            m = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            g[key] = int(m.group(1)) if m else None
        m = re.search(r"Map State:\s*(\w+)", out)
        g["map_state"] = m.group(1) if m else None
        return g

    def frame(self, w):
        """left, right, top, bottom of the frame the window manager draws, or None while it has
        not said."""
        out = self.xcmd("xprop", "-id", str(w), "_NET_FRAME_EXTENTS")
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def outer(self, w, frame_unknown=None):
        """x, y, width, height of the window with its frame. While the frame is unknown it counts
        as 'frame_unknown' (for instance (0, 0, 0, 0)), or the result is None when that is None;
        it is None too while the window has no geometry."""
        g = self.geometry(w)
        f = self.frame(w) or frame_unknown
        if f is None or g["width"] is None:
            return None
        left, right, top, bottom = f
        return g["x"] - left, g["y"] - top, g["width"] + left + right, g["height"] + top + bottom

    def viewable(self, w):
        return self.geometry(w)["map_state"] == "IsViewable"

    def children(self, w):
        """(id, name, x, y, width, height) of every window below w, from xwininfo -tree."""
        out = self.xcmd("xwininfo", "-tree", "-id", str(w))
        rows = []
        for m in re.finditer(r"^\s*(0x[0-9a-f]+) (\(has no name\)|\".*?\")?.*?"
                             r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", out, re.M):
            rows.append((int(m.group(1), 16), (m.group(2) or "").strip('"'),
                         int(m.group(7)), int(m.group(8)), int(m.group(3)), int(m.group(4))))
        return rows

    def tray_window(self):
        """The window that owns the notification area."""
        return self.x.selection_owner("_NET_SYSTEM_TRAY_S0")

    def tray_icons(self):
        """Absolute (id, x, y, width, height) of the icons docked in the notification area."""
        owner = self.tray_window()
        if not owner:
            return []
        top = self.search(cls="trayer") or self.search(cls="trayer", visible=False)
        icons = []
        for panel in top:
            for wid, _, x, y, wd, ht in self.children(panel):
                if 8 <= wd <= 64 and 8 <= ht <= 64 and wid != owner:
                    icons.append((wid, x, y, wd, ht))
        # Embedding nests an icon in a socket of the same size; keep the innermost of each place.
        seen = {}
        for icon in icons:
            seen[icon[1:]] = icon
        return list(seen.values())

    def wait_tray_icon(self, timeout=10):
        """(id, x, y, width, height) of the first icon docked in the notification area."""
        icons = []

        def docked():
            icons[:] = self.tray_icons()
            return bool(icons)

        self.wait_until(docked, timeout, "an icon in the notification area")
        return icons[0]

    def activate(self, w):
        self.xcmd("xdotool", "windowactivate", "--sync", str(w), timeout=10)

    def key(self, keys, window=None):
        """Presses keys as a user would (XTEST), after activating 'window' when given."""
        if window is not None:
            self.activate(window)
        self.xcmd("xdotool", "key", "--clearmodifiers", *keys.split(), check=True)

    def click(self, x, y, button=1):
        """Clicks at a screen position. Clicks come at least a double-click interval apart, so
        that two single clicks are never taken for one double click."""
        wait = self.last_click + 1.0 - time.time()
        if wait > 0:
            time.sleep(wait)
        # No --sync: it waits forever when the pointer is already there.
        self.xcmd("xdotool", "mousemove", str(x), str(y), check=True)
        time.sleep(0.05)
        self.xcmd("xdotool", "click", str(button), check=True)
        self.last_click = time.time()

    def click_center(self, x, y, width, height, button=1):
        self.click(x + width // 2, y + height // 2, button)

    def set_maximized(self, w, on):
        """Maximizes or restores the window as the window manager's own button does."""
        self.x.client_message(self.x.root, w, "_NET_WM_STATE",
                              [1 if on else 0, self.x.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                               self.x.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0],
                              _X.SUBSTRUCTURE_NOTIFY | _X.SUBSTRUCTURE_REDIRECT)

    def minimize(self, w):
        self.xcmd("xdotool", "windowminimize", "--sync", str(w), timeout=10)

    def request_close(self, w):
        """Asks for the window to close as the title bar's close box does: through the window
        manager when one runs, else with the window's own delete protocol. Never destroys it."""
        if self.want_wm:
            self.x.client_message(self.x.root, w, "_NET_CLOSE_WINDOW", [0, 2],
                                  _X.SUBSTRUCTURE_NOTIFY | _X.SUBSTRUCTURE_REDIRECT)
        else:
            self.x.client_message(w, w, "WM_PROTOCOLS", [self.x.atom("WM_DELETE_WINDOW"), 0], 0)

    def screenshot(self, name):
        """Saves the whole screen as <out>/<name>.png and returns its path ("" without import)."""
        if shutil.which("import") is None:
            return ""
        path = os.path.join(self.out, f"{name}.png")
        self.xcmd("import", "-window", "root", path, timeout=20)
        if os.path.exists(path):
            self.shots.append(path)
            return path
        return ""

    def pixels(self, name, x, y, width, height):
        """The raw RGB bytes of a part of the screen, saved beside the screenshots as well."""
        path = os.path.join(self.out, f"{name}.png")
        self.xcmd("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                  path, timeout=20)
        if os.path.exists(path):
            self.shots.append(path)
        r = subprocess.run(["convert", path, "rgb:-"], capture_output=True, timeout=20)
        return r.stdout

    # ---- the main window's life -------------------------------------------------------------

    def wait_main_window(self, what="the main window to be shown"):
        """The main window, once it is shown."""
        w = self.wait_window("Pelumo$")
        self.wait_until(lambda: self.viewable(w), 10, what)
        return w

    def close_and_expect_end(self, app, w):
        """The program still runs; a close request through the window manager ends it."""
        self.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
        self.request_close(w)
        self.expect(app.wait(15) is not None, "the program ends after the close request",
                    "it still runs 15 s later")

    # ---- expectations ------------------------------------------------------------------------

    def wait_until(self, condition, timeout, what):
        deadline = time.time() + timeout
        while True:
            if condition():
                return
            if time.time() > deadline:
                shot = self.screenshot(f"failure-{len(self.shots)}")
                raise Failed(f"timed out after {timeout} s waiting for {what}" +
                             (f"\n  screen:   {shot}" if shot else ""))
            time.sleep(0.05)

    def expect(self, ok, expected, seen):
        if not ok:
            shot = self.screenshot(f"failure-{len(self.shots)}")
            raise Failed(f"expected: {expected}\n  seen:     {seen}" +
                         (f"\n  screen:   {shot}" if shot else ""))

    def expect_eq(self, seen, expected, what):
        self.expect(seen == expected, f"{what} = {expected!r}", f"{what} = {seen!r}")


def main(test, wm=True, tray=False):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the pelumo executable")
    parser.add_argument("--out", required=True, help="folder for screenshots")
    args = parser.parse_args()
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    session = Session(args.program, args.out, name, wm=wm, tray=tray)
    try:
        with session as s:
            try:
                test(s)
            except Failed:
                for i, p in enumerate(s.programs):
                    text = p.output().strip()
                    if text:
                        print(f"--- output of program {i}:\n{text[-4000:]}")
                raise
    except Skipped as e:
        print(f"SKIP {name}: {e}")
        sys.exit(SKIP)
    except Failed as e:
        print(f"FAIL {name}:\n  {e}")
        if session.shots:
            print(f"  screenshots in {session.out}: " +
                  ", ".join(os.path.basename(p) for p in session.shots))
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        print(f"FAIL {name}: the test itself broke (see above); screenshots in {session.out}")
        sys.exit(1)
    print(f"PASS {name}")
