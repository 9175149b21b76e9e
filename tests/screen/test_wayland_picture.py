"""On a Wayland desktop with no X server the program runs natively on Wayland, and a colour-bar
video shows its picture: the bars are seen in a screenshot of the compositor (weston's headless
back end with its CPU renderer; the screenshot through its screenshooter, which --debug offers).
A picture with transparent pixels would show the window's background instead. Where an X server
is reachable beside the compositor, the program runs on X unless QT_QPA_PLATFORM says Wayland."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

WIDTH, HEIGHT = 1024, 768
PLUGIN_GLOB = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"


def bar_colours(rgb):
    """How many pixels of each of three saturated colours of the bars (yellow, cyan, magenta)
    the raw RGB bytes hold; a desktop background or a window's grey has none of them."""
    counts = {"yellow": 0, "cyan": 0, "magenta": 0}
    for i in range(0, len(rgb) - 2, 3 * 7):  # every seventh pixel is plenty
        r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
        if r > 150 and g > 150 and b < 80:
            counts["yellow"] += 1
        elif r < 80 and g > 150 and b > 150:
            counts["cyan"] += 1
        elif r > 150 and g < 80 and b > 150:
            counts["magenta"] += 1
    return counts


class Weston:
    """weston on a socket, a runtime folder and a HOME of its own (so that it reads no weston.ini
    of the user's), started and ended by process id: its headless back end, or with 'x_display'
    its X11 back end in a window on that X server (at +0+0), which takes its input from there."""

    def __init__(self, s, root, x_display=None):
        self.root = root
        self.x_display = x_display
        self.runtime = os.path.join(root, "runtime")
        home = os.path.join(root, "home")
        for folder in (self.runtime, home):
            os.makedirs(folder, mode=0o700)
        self.socket = "pelumo-test"
        # The session's private environment, without its X server.
        self.env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_RUNTIME_DIR=self.runtime)
        self.proc = None
        self.shots = os.path.join(root, "shots")
        os.makedirs(self.shots)

    def __enter__(self):
        log = open(os.path.join(self.root, "weston.log"), "wb")
        env = self.env
        args = ["weston", "--backend=headless-backend.so"]
        if self.x_display:
            # No panel: nothing on the screen but the program's windows, and no launcher that a
            # stray click could start.
            config = os.path.join(self.root, "weston.ini")
            with open(config, "w") as f:
                f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n")
            env = dict(self.env, DISPLAY=self.x_display)
            args = ["weston", f"--config={config}", "--backend=x11-backend.so"]
        self.proc = subprocess.Popen(
            args + ["--use-pixman", f"--socket={self.socket}", f"--width={WIDTH}",
                    f"--height={HEIGHT}", "--debug", "--idle-time=0"],
            env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()
        path = os.path.join(self.runtime, self.socket)
        deadline = time.time() + 15
        while not os.path.exists(path):
            if self.proc.poll() is not None or time.time() > deadline:
                raise ps.Skipped("weston did not start: " + self.log()[-300:])
            time.sleep(0.05)
        self.env["WAYLAND_DISPLAY"] = self.socket
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)
        return False

    def log(self):
        with open(os.path.join(self.root, "weston.log"), "r", errors="replace") as f:
            return f.read()

    def screenshot(self):
        """The path of a fresh screenshot of the whole output, or None."""
        for old in glob.glob(os.path.join(self.shots, "*.png")):
            os.remove(old)
        subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.env, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = glob.glob(os.path.join(self.shots, "*.png"))
        return found[0] if found else None


def program_folders(s):
    """The session's HOME and XDG folders for the program, which shares the compositor's runtime
    folder (where its socket is)."""
    return {k: v for k, v in s.env.items() if k == "HOME" or
            (k.startswith("XDG_") and k.endswith("_HOME"))}


def picture_on_wayland(s, weston):
    """With no X server the program runs on Wayland and shows the bars."""
    video = ps.bars_video(s.root, 60)
    env = dict(weston.env, **program_folders(s), XDG_SESSION_TYPE="wayland")
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([video])},
                          env=env)
    seen, shot = {}, None
    deadline = time.time() + 30
    while time.time() < deadline and app.running():
        shot = weston.screenshot()
        if shot:
            rgb = subprocess.run(["convert", shot, "rgb:-"], capture_output=True,
                                 timeout=20).stdout
            seen = bar_colours(rgb)
            if all(n > 50 for n in seen.values()):
                break
        time.sleep(0.5)
    kept = os.path.join(s.out, "wayland-screen.png")
    if shot:
        shutil.copy(shot, kept)
        s.shots.append(kept)
    s.expect(app.running(), "the program running on Wayland", f"it ended with {app.proc.poll()}")
    s.expect(all(n > 50 for n in seen.values()),
             "the colour bars on the Wayland screen (some yellow, cyan and magenta)",
             f"{seen} in {kept if shot else 'no screenshot'}")
    s.expect(not s.search("Pelumo$"), "no window on the X server", "one")
    app.stop()


def x_beside_wayland(s, weston):
    """Where an X server is reachable too, the program runs on X, unless QT_QPA_PLATFORM names
    Wayland."""
    for platform, on_x in ((None, True), ("wayland", False)):
        env = dict(weston.env, **program_folders(s), DISPLAY=s.display,
                   XDG_SESSION_TYPE="wayland")
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        app = s.start_program(env=env)
        if on_x:
            s.wait_main_window("the main window on the X server")
        else:
            time.sleep(3)
            s.expect(app.running(), "the program running on Wayland", "it ended")
            s.expect(not s.search("Pelumo$"), "no window on the X server with "
                     f"QT_QPA_PLATFORM={platform}", "one")
        app.stop()


def test(s):
    for tool in ("weston", "weston-screenshooter", "convert"):
        ps.need(tool)
    if not glob.glob(PLUGIN_GLOB):
        raise ps.Skipped("Qt's Wayland platform (qt6-wayland) is not installed")
    root = os.path.join(s.root, "weston")
    os.makedirs(root)
    with Weston(s, root) as weston:
        picture_on_wayland(s, weston)
        x_beside_wayland(s, weston)


if __name__ == "__main__":
    ps.main(test, wm=False, tray=False)
