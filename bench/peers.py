"""The program beside its peers (mpv, VLC, Audacious) on the same media, in the same rounds.

Every player plays into one private PulseAudio server with a null sink; a recorder on the sink's
monitor tells when the first sound came out. Each player starts from its own command line on an
X server with a window manager (openbox, where installed) that this module's caller starts and
stops. CPU is the player's process alone, from /proc, over a window of the track; the X server's
CPU over the same window is kept beside it, since a player that draws through X has part of its
work done there.

Used by run_all.py (section "peers"); standard library only. Processes are started and ended by
their pid, never by name.
"""

import array
import bisect
import json
import os
import pwd
import random
import re
import shutil
import signal
import socket
import subprocess
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def stop(proc, grace=3.0):
    """Ends a process this module started, by its pid: a polite signal first."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


# --- sound -----------------------------------------------------------------------------------------

class SoundServer:
    """A private sound server with one null sink, in a folder of its own (runtime and state paths
    included), so that no player reaches the machine's own server or device."""

    RATE = 44100

    def __init__(self, work):
        self.folder = os.path.join(work, "pulse")
        os.makedirs(self.folder)
        os.chmod(self.folder, 0o755)  # players running under another user reach the socket
        self.socket = os.path.join(self.folder, "native")
        self.env = {"PULSE_SERVER": "unix:" + self.socket,
                    "PULSE_RUNTIME_PATH": os.path.join(self.folder, "runtime"),
                    "PULSE_STATE_PATH": os.path.join(self.folder, "state")}
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "-L", f"module-null-sink sink_name=bench rate={self.RATE}",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=dict(os.environ, HOME=self.folder, **self.env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.02)
        if not os.path.exists(self.socket):
            self.close()
            raise RuntimeError("pulseaudio did not start")

    def listen(self):
        return SoundWatch(self)

    def close(self):
        stop(self.proc)


class SoundWatch:
    """Records the sink's monitor as it plays and keeps the time of every loud block.

    The monitor delivers samples at the sink's own pace; a block's time is taken from the block
    that arrived least late relative to the samples before it (arrival time less the samples
    counted so far), so that the recorder's and the pipe's delays do not count. What remains is
    the monitor's own latency, the same for every player."""

    THRESHOLD = 300  # of 32767; a sine starts above it within a few samples

    def __init__(self, server, keep_samples=False):
        self.rate = server.RATE
        self.kept = array.array("h") if keep_samples else None  # every sample, when asked
        self.proc = subprocess.Popen(
            ["parec", "-d", "bench.monitor", "--format=s16le", f"--rate={self.rate}",
             "--channels=1", "--latency-msec=5", "--raw"],
            env=dict(os.environ, HOME=server.folder, **server.env),
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.origin = None  # monotonic time of sample 0
        self.loud = []      # sample index of the first loud sample of each loud block
        self.samples = 0
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        deadline = time.monotonic() + 5
        while self.origin is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if self.origin is None:
            self.close()
            raise RuntimeError("parec delivered nothing")

    def _read(self):
        pending = b""
        while True:
            chunk = self.proc.stdout.read(4096)
            if not chunk:
                return
            now = time.monotonic()
            pending += chunk
            whole = len(pending) // 2 * 2
            data, pending = memoryview(pending[:whole]).cast("h"), pending[whole:]
            first = next((i for i, v in enumerate(data)
                          if v > self.THRESHOLD or v < -self.THRESHOLD), None)
            with self.lock:
                if self.kept is not None:
                    self.kept.extend(data)
                start = self.samples
                self.samples += len(data)
                origin = now - self.samples / self.rate
                if self.origin is None or origin < self.origin:
                    self.origin = origin
                if first is not None:
                    self.loud.append(start + first)

    def first_sound(self, since, timeout):
        """Time of the first loud sample played at or after 'since', waiting up to timeout s."""
        deadline = time.monotonic() + timeout
        while True:
            with self.lock:
                at = bisect.bisect_left(self.loud, (since - self.origin) * self.rate)
                if at < len(self.loud):
                    return self.origin + self.loud[at] / self.rate
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.01)

    def close(self):
        stop(self.proc)


# --- the players ----------------------------------------------------------------------------------

class Player:
    """One player: how it is started on a file, and where it keeps its state between starts."""

    name = ""
    video = True

    def __init__(self, work):
        self.home = os.path.join(work, "home-" + re.sub(r"\W+", "-", self.name.lower()))
        os.makedirs(self.home, exist_ok=True)

    def installed(self):
        return True

    def argv(self, media):
        raise NotImplementedError

    def environment(self, base):
        env = dict(base, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        return env

    def prefix(self):
        return []

    def counters(self):
        """The player's own frame counters now, {} where it has none to read."""
        return {}


class Pelumo(Player):
    name = "Pelumo"

    def __init__(self, work, program, name=None):
        if name:
            self.name = name  # another build of the program, measured beside it
        super().__init__(work)
        self.program = program
        self.runs = 0

    def installed(self):
        return bool(self.program) and os.access(self.program, os.X_OK)

    def argv(self, media):
        # A fresh program folder each start, with the file as the default list's only row; the
        # random order is off so that it starts with that row.
        self.runs += 1
        folder = os.path.join(self.home, f"run{self.runs}")
        os.makedirs(folder)
        shutil.copy2(self.program, os.path.join(folder, "pelumo"))
        with open(os.path.join(folder, "set.ini"), "wb") as f:
            f.write(b"0\r\n" * 5 + b"1\r\n")
        with open(os.path.join(folder, "Plist.m3u"), "wb") as f:
            f.write(media.encode() + b"\r\n")
        return [os.path.join(folder, "pelumo")]


class Mpv(Player):
    name = "mpv"

    def __init__(self, work):
        super().__init__(work)
        self.ipc = os.path.join(self.home, "ipc")

    def installed(self):
        return shutil.which("mpv") is not None

    def argv(self, media):
        if os.path.exists(self.ipc):
            os.unlink(self.ipc)
        return ["mpv", "--no-config", "--really-quiet", "--ao=pulse", "--vo=x11",
                "--force-window=yes", "--input-ipc-server=" + self.ipc, media]

    def counters(self):
        names = ("frame-drop-count", "decoder-frame-drop-count", "vo-delayed-frame-count")
        try:
            with socket.socket(socket.AF_UNIX) as s:
                s.settimeout(1.0)
                s.connect(self.ipc)
                f = s.makefile("rwb")
                out = {}
                for i, name in enumerate(names):
                    f.write(json.dumps({"command": ["get_property", name],
                                        "request_id": i}).encode() + b"\n")
                    f.flush()
                    while True:
                        reply = json.loads(f.readline())
                        if reply.get("request_id") == i:
                            out[name] = reply.get("data")
                            break
                return {"dropped": (out.get("frame-drop-count") or 0) +
                        (out.get("decoder-frame-drop-count") or 0),
                        "delayed": out.get("vo-delayed-frame-count") or 0}
        except (OSError, ValueError):
            return {}


class Vlc(Player):
    """VLC with its Qt interface and the plain X11 output (no OpenGL, as the program has none).
    It refuses to run as root, so a root benchmark starts it as 'nobody'."""

    name = "VLC"

    def __init__(self, work):
        super().__init__(work)
        self.rc = os.path.join(self.home, "rc")
        self.user = None
        if os.geteuid() == 0:
            try:
                self.user = pwd.getpwnam("nobody")
            except KeyError:
                self.user = None
            if self.user:
                os.chown(self.home, self.user.pw_uid, self.user.pw_gid)

    def installed(self):
        return shutil.which("vlc") is not None and (os.geteuid() != 0 or self.user is not None)

    def prefix(self):
        if not self.user:
            return []
        return ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                "--clear-groups"]

    def environment(self, base):
        env = super().environment(base)
        if self.user:
            runtime = os.path.join(self.home, "runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            os.chown(runtime, self.user.pw_uid, self.user.pw_gid)
            env["XDG_RUNTIME_DIR"] = runtime
        return env

    def argv(self, media):
        if os.path.exists(self.rc):
            os.unlink(self.rc)
        return ["vlc", "--no-qt-privacy-ask", "--no-metadata-network-access", "--vout=xcb_x11",
                "--aout=pulse", "--extraintf=oldrc", "--rc-unix=" + self.rc, "--rc-fake-tty",
                media]

    def counters(self):
        """Frames displayed and lost, from the rc interface's statistics."""
        try:
            with socket.socket(socket.AF_UNIX) as s:
                s.settimeout(1.0)
                s.connect(self.rc)
                s.sendall(b"stats\n")
                text = b""
                deadline = time.monotonic() + 2
                while b"end of statistical info" not in text and time.monotonic() < deadline:
                    try:
                        text += s.recv(65536)
                    except socket.timeout:
                        break
        except OSError:
            return {}
        out = {}
        for line in text.decode(errors="replace").splitlines():
            for key, name in (("frames displayed", "displayed"), ("frames lost", "dropped")):
                if key in line:
                    try:
                        out[name] = int(line.split(":")[1])
                    except (IndexError, ValueError):
                        pass
        return out


class Audacious(Player):
    name = "Audacious"
    video = False

    def installed(self):
        return shutil.which("audacious") is not None

    def argv(self, media):
        return ["audacious", media]


def players(work, program):
    return [Pelumo(work, program), Mpv(work), Vlc(work), Audacious(work)]


# --- the measurements -----------------------------------------------------------------------------

class Bench:
    """Starts players on one display with one sound server; every figure of a round comes from
    every player once, in an order shuffled per round."""

    def __init__(self, display, watch, xserver_pid, sound, base_env, log, cpus=None):
        self.display = display
        # Every player runs on these CPUs alone ("0,1"), by taskset; None for all of them.
        self.cpus = cpus
        self.watch = watch
        self.xserver_pid = xserver_pid
        self.sound = sound
        self.listener = None  # only while first sounds are timed, see usage()
        self.log = log
        self.base = dict(base_env, DISPLAY=display, QT_QPA_PLATFORM="xcb", **sound.env)

    def close(self):
        self.quiet()

    def quiet(self):
        # The recorder asks the sink for 5 ms of latency, and the sink then runs in 5 ms steps
        # and wakes every stream that often: a player with a long buffer would cost as much as
        # one with a short one. So no recorder runs while CPU is measured.
        if self.listener:
            self.listener.close()
            self.listener = None

    def start(self, player, media):
        argv = self.pinned() + player.prefix() + player.argv(media)
        env = player.environment(self.base)
        self.watch.clear()
        t0 = time.monotonic()
        proc = subprocess.Popen(argv, env=env, cwd=player.home, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return proc, t0

    def pinned(self):
        """The command that runs a program on the CPUs the players are held to, if any (taskset
        execs it, so the process measured is the program's)."""
        return ["taskset", "-c", self.cpus] if self.cpus else []

    def finish(self, proc):
        stop(proc)
        self.watch.pump(0.3)  # the next start meets a quiet sink and a settled screen

    def startup(self, player, wav):
        """Exec to the first window mapped and to the first sound of the wav, in ms."""
        if not self.listener:
            self.listener = self.sound.listen()
        proc, t0 = self.start(player, wav)
        # The X events are read while the sound is awaited, so that a map is stamped when it
        # happens.
        sound = mapped = None
        deadline = t0 + 10
        while (sound is None or mapped is None) and time.monotonic() < deadline:
            self.watch.pump(0.005)
            mapped = self.watch.first_map(t0)
            if sound is None:
                sound = self.listener.first_sound(t0, 0)
        self.finish(proc)
        return (None if mapped is None else (mapped - t0) * 1000,
                None if sound is None else (sound - t0) * 1000)

    def usage(self, player, media, warm, seconds):
        """CPU of the player and of the X server, in % of a core, over 'seconds' after 'warm'
        seconds of playing; and what the player's own counters say of that window."""
        self.quiet()
        proc, t0 = self.start(player, media)
        self.watch.pump(warm)
        if proc.poll() is not None:
            return None
        before = player.counters()
        cpu0, x0, start = cpu_seconds(proc.pid), cpu_seconds(self.xserver_pid), time.monotonic()
        self.watch.pump(seconds)
        if proc.poll() is not None:
            return None
        cpu1, x1, elapsed = cpu_seconds(proc.pid), cpu_seconds(self.xserver_pid), \
            time.monotonic() - start
        after = player.counters()
        self.finish(proc)
        frames = {k: after[k] - before.get(k, 0) for k in after if isinstance(after[k], int)}
        return {"cpu": 100 * (cpu1 - cpu0) / elapsed, "x": 100 * (x1 - x0) / elapsed,
                "frames": frames, "seconds": elapsed}


def pin(pid, cpus):
    """Holds a process this module's caller started (the X server, the sound server), all its
    threads, to the given CPUs."""
    subprocess.run(["taskset", "-a", "-cp", cpus, str(pid)], check=True,
                   stdout=subprocess.DEVNULL)


def run_rounds(bench, cast, media, rounds, seconds, warm=3.0):
    """Every player once per round and figure, the order shuffled each round; the first round
    only warms the caches. Returns {figure: {player name: [values]}} and the frame counters."""
    rng = random.Random(20240607)
    results = {}
    frames = {}

    def note(figure, who, value):
        results.setdefault(figure, {}).setdefault(who, [])
        if value is not None:
            results[figure][who].append(value)

    jobs = [("startup", None)] + [("usage", m) for m in ("audio", "video360", "video1080")]
    for round_ in range(rounds + 1):
        record = round_ > 0
        for kind, what in jobs:
            order = list(cast)
            rng.shuffle(order)
            for player in order:
                if kind == "startup":
                    bench.log(f"round {round_}: {player.name} start-up")
                    mapped, sound = bench.startup(player, media["wav"])
                    if record:
                        note("map", player.name, mapped)
                        note("sound", player.name, sound)
                    continue
                if what != "audio" and not player.video:
                    continue
                bench.log(f"round {round_}: {player.name} {what}")
                used = bench.usage(player, media[what], warm, seconds)
                if record and used:
                    note("cpu_" + what, player.name, used["cpu"])
                    note("x_" + what, player.name, used["x"])
                    if used["frames"]:
                        frames.setdefault(what, {}).setdefault(player.name, []).append(
                            dict(used["frames"], seconds=used["seconds"]))
    return results, frames
