#!/usr/bin/env python3
"""Builds the release configuration, runs every benchmark and prints one table of figures.

The program is measured as a user meets it: the release binary copied into a fresh folder of its
own (so set.ini and Plist.m3u land there), started under an Xvfb that this script starts and stops,
beside a bare Qt 6 window and the mpv player on the same tiny media, in the same run. Times come
from the X server's own map and title events (see xwatch.py); CPU and memory from /proc.

The "peers" section sets the program beside mpv, VLC and Audacious (those installed) in shuffled
rounds on a larger screen with a window manager: every player plays into one private PulseAudio
null sink, first sound is read from the sink's monitor, and the CPU of a 20 s mp3, a 640x360
MPEG-1 clip and a 1920x1080 H.264 clip is each player's process over the same window of the track
(see peers.py). Its table has a column of the program's figure over the best peer's. The section
runs twice: on all CPUs, then with every player, the X server and the sound server held to two
CPUs by taskset (--peer-cpus), as on a two-core machine. Beside each video's CPU stand the
software picture's own counters (frames drawn, dropped and delayed, from the render-path
benchmark on the same display and CPUs) and, once, its quality: the PSNR of the picture of the
clip's first frame against a full-chroma conversion of that frame.

    python3 bench/run_all.py              # build, then everything
    python3 bench/run_all.py --no-build --runs 5 --only startup,gap

Figures are medians. Nothing here passes or fails: it prints what it measured, and "n/a" where a
piece was not there to measure.
"""

import argparse
import array
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwatch import XWatch  # noqa: E402
import peers  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
CAPTION_END = " : Pelumo"
SECTIONS = ("startup", "cpu", "lists", "gap", "memory", "peers", "volume", "others")
MEMORY_BENCH = "bench_track_memory_bench"


def log(text):
    print(text, file=sys.stderr, flush=True)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


# --- building -------------------------------------------------------------------------------------

def build():
    """The release configuration; a target that fails to build leaves the others to build, and
    its figures read n/a."""
    for command in (["cmake", "--preset", "release"],
                    ["cmake", "--build", "--preset", "release", "--", "-k", "0"]):
        log("$ " + " ".join(command))
        if subprocess.run(command, cwd=ROOT).returncode != 0:
            log("the release build failed in part; measuring whatever binaries are there")
            return


def bare_window(work, variant=""):
    """The bare Qt window; variant "mpv" links libmpv too, "menus" has the program's menu bar."""
    name = "bench_bare_window" + ("_" + variant if variant else "")
    built = os.path.join(BUILD, "bench", name)
    if os.access(built, os.X_OK):
        return built
    # Not part of the build tree yet: compile the one file against Qt Widgets directly.
    packages = ["Qt6Widgets"] + (["mpv"] if variant == "mpv" else [])
    flags = subprocess.run(["pkg-config", "--cflags", "--libs"] + packages,
                           capture_output=True, text=True)
    out = os.path.join(work, name)
    source = os.path.join(ROOT, "bench", "bare", "bare_window.cpp")
    define = ["-DPELUMO_BARE_WITH_" + variant.upper()] if variant else []
    if flags.returncode != 0 or subprocess.run(
            ["g++", "-std=c++20", "-O2", "-fPIC"] + define + [source, "-o", out] +
            flags.stdout.split()).returncode != 0:
        return None
    return out


# --- media ----------------------------------------------------------------------------------------

def make_media(work, sections):
    """Tiny generated media: a half-second wav for start-up, two one-second wavs for the gap,
    twenty seconds of mp3 and of MPEG-1 video for the CPU figures; for the peers, a five-second
    wav and twenty seconds of 1920x1080 H.264."""
    media = os.path.join(work, "media")
    os.makedirs(media)
    # Readable by a peer that runs under another user (VLC refuses root).
    os.chmod(work, 0o755)
    os.chmod(media, 0o755)
    ff = ["ffmpeg", "-nostdin", "-loglevel", "error", "-y"]
    jobs = {
        "tone.wav": ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=0.5",
                     "-ac", "1", "-c:a", "pcm_s16le"],
        "gap_a.wav": ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1",
                      "-ac", "1", "-c:a", "pcm_s16le"],
        "gap_b.wav": ["-f", "lavfi", "-i", "sine=frequency=660:sample_rate=22050:duration=1",
                      "-ac", "1", "-c:a", "pcm_s16le"],
        "music.mp3": ["-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=20",
                      "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"],
        "clip.mpg": ["-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=20",
                     "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=20",
                     "-c:v", "mpeg1video", "-b:v", "1500k", "-c:a", "mp2", "-b:a", "128k",
                     "-f", "mpeg"],
    }
    if "peers" in sections:
        jobs["tone5.wav"] = ["-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=44100:duration=5", "-ac", "2",
                             "-c:a", "pcm_s16le"]
        jobs["clip1080.mp4"] = ["-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=20",
                                "-f", "lavfi", "-i",
                                "sine=frequency=500:sample_rate=44100:duration=20",
                                "-c:v", "libx264", "-preset", "faster", "-crf", "20",
                                "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k"]
    for name, args in jobs.items():
        subprocess.run(ff + args + [os.path.join(media, name)], check=True)
    return media


# --- the X server and the processes measured ------------------------------------------------------

class Xvfb:
    def __init__(self, size="1280x800"):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            stop(self.proc)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        stop(self.proc)


class WindowManager:
    """openbox on a display, where installed: VLC and Audacious expect one, and their windows
    then map as a user sees them, framed and placed."""

    def __init__(self, display):
        self.proc = None
        if shutil.which("openbox"):
            self.proc = subprocess.Popen(["openbox", "--sm-disable"],
                                         env=dict(os.environ, DISPLAY=display),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)

    def close(self):
        if self.proc:
            stop(self.proc)


# Both end or read only processes this script started, by their pids.
stop = peers.stop
cpu_seconds = peers.cpu_seconds


class Bench:
    def __init__(self, args, work, display, watch):
        self.args = args
        self.work = work
        self.display = display
        self.watch = watch
        self.program = os.path.join(BUILD, "pelumo")
        self.have_program = os.access(self.program, os.X_OK)
        self.have_mpv = shutil.which("mpv") is not None
        self.runs = 0
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("QT_", "XDG_", "WAYLAND", "MPV_"))}
        self.env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_RUNTIME_DIR=runtime)

    def folder_with_program(self, lines, random_off=False):
        """A fresh program folder holding a copy of the binary, its default list and set.ini."""
        self.runs += 1
        folder = os.path.join(self.work, f"run{self.runs}")
        os.makedirs(folder)
        shutil.copy2(self.program, folder)
        with open(os.path.join(folder, "set.ini"), "wb") as f:
            f.write(b"0\r\n" * 5 + (b"1\r\n" if random_off else b"0\r\n"))
        with open(os.path.join(folder, "Plist.m3u"), "wb") as f:
            f.write(b"".join(line.encode() + b"\r\n" for line in lines) if lines else b"\r\n")
        return os.path.join(folder, "pelumo")

    def start(self, argv):
        self.watch.clear()
        t0 = time.monotonic()
        proc = subprocess.Popen(argv, env=self.env, cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return proc, t0

    def finish(self, proc):
        stop(proc)
        self.watch.pump(0.05)

    def mpv(self, *extra):
        return ["mpv", "--really-quiet", "--ao=null"] + list(extra)


def ms(t, t0):
    return None if t is None else (t - t0) * 1000.0


def playing(text):
    return text.endswith(CAPTION_END)


# --- measurements ---------------------------------------------------------------------------------

def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return None


def gl_driver_loaded(pid):
    """Whether an OpenGL driver (Mesa's DRI or Gallium library) is mapped into the process."""
    try:
        with open(f"/proc/{pid}/maps") as f:
            return any("_dri.so" in line or "libgallium" in line for line in f)
    except OSError:
        return None


def sample_usage(bench, proc, seconds):
    """CPU in percent of one core over the window, and the median resident memory in MB."""
    rss = []
    start_cpu, start = cpu_seconds(proc.pid), time.monotonic()
    for _ in range(int(seconds)):
        bench.watch.pump(1.0)
        if proc.poll() is not None:
            return None, None
        rss.append(rss_mb(proc.pid))
    used = cpu_seconds(proc.pid) - start_cpu
    return 100.0 * used / (time.monotonic() - start), median(rss)


def measure_startup(bench, media, bare, bare_mpv, bare_menus):
    tone = os.path.join(media, "tone.wav")
    results = {k: [] for k in ("ours_map", "ours_play", "bare_map", "bare_mpv_map",
                               "bare_menus_map", "mpv_map",
                               "mpv_play")}
    for round_ in range(bench.args.runs + 1):
        record = round_ > 0  # the first round only warms the caches
        if bench.have_program:
            proc, t0 = bench.start([bench.folder_with_program([tone])])
            t = bench.watch.wait_for(lambda: bench.watch.first_title(t0, playing), 10)
            mapped = bench.watch.first_map(t0)
            bench.finish(proc)
            if record:
                results["ours_map"].append(ms(mapped, t0))
                results["ours_play"].append(ms(t, t0))
        for key, program in (("bare_map", bare), ("bare_mpv_map", bare_mpv),
                             ("bare_menus_map", bare_menus)):
            if program:
                proc, t0 = bench.start([program])
                mapped = bench.watch.wait_for(lambda: bench.watch.first_map(t0), 10)
                bench.finish(proc)
                if record:
                    results[key].append(ms(mapped, t0))
        if bench.have_mpv:
            proc, t0 = bench.start(bench.mpv("--force-window=yes", "--vo=x11", tone))
            t = bench.watch.wait_for(
                lambda: bench.watch.first_title(t0, lambda s: "tone.wav" in s), 10)
            mapped = bench.watch.first_map(t0)
            bench.finish(proc)
            if record:
                results["mpv_map"].append(ms(mapped, t0))
                results["mpv_play"].append(ms(t, t0))
    return {k: median(v) for k, v in results.items()}


def measure_usage(bench, media):
    seconds = bench.args.seconds
    out = {}
    cases = {
        "idle": ([], bench.mpv("--idle=yes", "--force-window=yes", "--vo=x11"), None),
        "audio": ([os.path.join(media, "music.mp3")],
                  bench.mpv("--loop-file=inf", os.path.join(media, "music.mp3")), "music.mp3"),
        "video": ([os.path.join(media, "clip.mpg")],
                  bench.mpv("--loop-file=inf", "--vo=x11", os.path.join(media, "clip.mpg")),
                  "clip.mpg"),
    }
    for name, (lines, mpv_argv, title) in cases.items():
        if bench.have_program:
            proc, t0 = bench.start([bench.folder_with_program(lines)])
            if title:
                ready = bench.watch.wait_for(lambda: bench.watch.first_title(t0, playing), 10)
            else:
                ready = bench.watch.wait_for(lambda: bench.watch.first_map(t0), 10)
            bench.watch.pump(1.0)
            out["ours_gl_" + name] = gl_driver_loaded(proc.pid)
            out["ours_" + name] = sample_usage(bench, proc, seconds) if ready else (None, None)
            bench.finish(proc)
        if bench.have_mpv:
            proc, t0 = bench.start(mpv_argv)
            bench.watch.pump(2.0)
            out["mpv_" + name] = sample_usage(bench, proc, seconds)
            bench.finish(proc)
    return out


def measure_lists(bench, media):
    """Start to the window mapped with the default list filled, against the same start with a
    one-line list (both then play the same file); and the resident memory each item adds."""
    tone = os.path.join(media, "tone.wav")
    out = {}
    for count, runs in ((1, bench.args.runs), (100_000, bench.args.runs),
                        (1_000_000, max(3, bench.args.runs // 3))):
        maps, plays, rss = [], [], []
        for _ in range(runs):
            argv = [bench.folder_with_program([tone] * count)]
            proc, t0 = bench.start(argv)
            mapped = bench.watch.wait_for(lambda: bench.watch.first_map(t0), 60)
            t = bench.watch.wait_for(lambda: bench.watch.first_title(t0, playing), 60)
            plays.append(ms(t, t0))
            bench.watch.pump(1.0)
            if proc.poll() is None:
                rss.append(rss_mb(proc.pid))
            maps.append(ms(mapped, t0))
            bench.finish(proc)
            shutil.rmtree(os.path.dirname(argv[0]), ignore_errors=True)
        out[count] = (median(maps), median(plays), median(rss))
    return out


class PulseSink:
    """A private sound server with one null sink whose monitor is recorded, so that the silence
    between tracks can be heard rather than guessed from captions. Started and stopped by pid."""

    RATE = 44100

    def __init__(self, work):
        self.folder = os.path.join(work, "pulse")
        os.makedirs(self.folder)
        self.socket = os.path.join(self.folder, "native")
        self.env = {"PULSE_SERVER": "unix:" + self.socket,
                    "PULSE_RUNTIME_PATH": os.path.join(self.folder, "runtime"),
                    "PULSE_STATE_PATH": os.path.join(self.folder, "state")}
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", f"module-null-sink sink_name=bench rate={self.RATE}",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=dict(os.environ, HOME=self.folder, **self.env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.02)
        if not os.path.exists(self.socket):
            self.close()
            raise RuntimeError("pulseaudio did not start")

    def record(self, path):
        return subprocess.Popen(
            ["parec", "-d", "bench.monitor", "--format=s16le", f"--rate={self.RATE}",
             "--channels=1", "--latency-msec=10", path],
            env=dict(os.environ, HOME=self.folder, **self.env),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        stop(self.proc)


def silences(path, rate, track_length, threshold=300, shortest_ms=2.0):
    """The silence at each change of track in a recording of tracks of one length played one after
    another: quiet runs longer than shortest_ms between the first and the last sound, padded with
    zeros for the changes that had none (a sine crosses zero for far less than that)."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    shortest = int(rate * shortest_ms / 1000.0)
    first = last = None
    quiet = []
    for i, value in enumerate(samples):
        if value > threshold or value < -threshold:
            if last is not None and i - last > shortest:
                quiet.append((i - last) * 1000.0 / rate)
            if first is None:
                first = i
            last = i
    if first is None:
        return []
    sounding = (last - first) / rate - sum(quiet) / 1000.0
    changes = max(len(quiet), round(sounding / track_length) - 1)
    return quiet + [0.0] * (changes - len(quiet))


def gaps_from_titles(titles, names, length):
    """Without a sound server: the time between the title changes of consecutive tracks, less the
    track's length."""
    starts = [t for t, _, text in titles if any(n in text for n in names)]
    return [(b - a - length) * 1000.0 for a, b in zip(starts, starts[1:])]


def measure_gap(bench, media):
    a, b = os.path.join(media, "gap_a.wav"), os.path.join(media, "gap_b.wav")
    names = ("gap_a.wav", "gap_b.wav")
    listen = max(6.0, float(bench.args.runs))
    out = {"method": "title changes"}
    sink = None
    if shutil.which("pulseaudio") and shutil.which("parec"):
        try:
            sink = PulseSink(bench.work)
            out["method"] = "recorded silence"
        except RuntimeError as e:
            log(str(e))
    runs = []
    if bench.have_program:
        runs.append(("ours", [bench.folder_with_program([a, b], random_off=True)]))
    if bench.have_mpv:
        ao = "--ao=pulse" if sink else "--ao=null"
        runs.append(("mpv", ["mpv", "--really-quiet", ao, "--force-window=yes", "--vo=x11",
                             "--loop-playlist=inf", a, b]))
    try:
        for who, argv in runs:
            recording = os.path.join(bench.work, f"gap_{who}.raw")
            recorder = sink.record(recording) if sink else None
            saved = dict(bench.env)
            if sink:
                bench.env.update(sink.env)
                time.sleep(0.3)
            proc, _ = bench.start(argv)
            bench.watch.pump(listen)
            titles = [x for x in bench.watch.titles if who == "mpv" or playing(x[2])]
            bench.finish(proc)
            bench.env = saved
            if recorder:
                time.sleep(0.2)
                stop(recorder)
                gaps = silences(recording, PulseSink.RATE, 1.0)
            else:
                gaps = gaps_from_titles(titles, names, 1.0)
            out[who] = median(gaps)
            out[who + "_count"] = len(gaps)
    finally:
        if sink:
            sink.close()
    return out


VIDEO_SIZES = {"video360": (640, 360), "video1080": (1920, 1080)}
RENDER_BENCH = "bench_render_path_bench"
FRAME_BENCH = "bench_picture_frame_bench"


def software_counters(bench, files, cpus, env):
    """The engine's own counters for the software picture at each clip's own size, from the
    render-path benchmark (the real player in the program's order) on the peers' display and
    CPUs: {clip: {"drawn": frames a second, "dropped": n, "delayed": n, "rounds": n}}."""
    path = os.path.join(BUILD, "bench", RENDER_BENCH)
    out = {}
    if not os.access(path, os.X_OK):
        return out
    for what, (w, h) in VIDEO_SIZES.items():
        argv = bench.pinned() + [path, files[what], "8", "2", "software", f"{w}x{h}"]
        try:
            done = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            continue
        rows = [line.split() for line in done.stdout.splitlines()
                if line.startswith("software")]
        rows = [r for r in rows if len(r) == 5]
        if rows:
            out[what] = {"drawn": median([float(r[2]) for r in rows]),
                         "dropped": sum(int(r[3]) for r in rows),
                         "delayed": sum(int(r[4]) for r in rows), "rounds": len(rows)}
    return out


def measure_peers(args, work, media, base_env, cpus=None):
    """The program beside mpv, VLC and Audacious: start-up, first sound and CPU, on a screen
    large enough for a 1920x1080 picture at its own size, in shuffled rounds. With 'cpus'
    ("0,1") every player, the X server and the sound server run on those CPUs alone, as on a
    machine with that many cores."""
    missing = [t for t in ("pulseaudio", "parec") if not shutil.which(t)]
    if missing:
        log("peers: no " + " or ".join(missing) + "; section left out")
        return None
    # Each run of the section has its own homes and sound server.
    work = os.path.join(work, "peers-" + (cpus.replace(",", "_") if cpus else "all"))
    os.makedirs(work)
    program = os.path.join(BUILD, "pelumo")
    cast = []
    cast_list = peers.players(work, program)
    if args.beside:
        cast_list.insert(1, peers.Pelumo(work, os.path.abspath(args.beside), "Pelumo (beside)"))
    for player in cast_list:
        if player.installed():
            cast.append(player)
        else:
            print(f"{player.name} is not installed (or cannot run here): left out of the peers.")
    xvfb = wm = watch = sound = bench = None
    try:
        xvfb = Xvfb("2560x1440")
        if cpus:
            peers.pin(xvfb.proc.pid, cpus)
        wm = WindowManager(xvfb.display)
        watch = XWatch(xvfb.display)
        sound = peers.SoundServer(work)
        if cpus:
            peers.pin(sound.proc.pid, cpus)
        bench = peers.Bench(xvfb.display, watch, xvfb.proc.pid, sound, base_env, log, cpus)
        files = {"wav": os.path.join(media, "tone5.wav"),
                 "audio": os.path.join(media, "music.mp3"),
                 "video360": os.path.join(media, "clip.mpg"),
                 "video1080": os.path.join(media, "clip1080.mp4")}
        load = os.getloadavg()[0]
        results, frames = peers.run_rounds(bench, cast, files, args.peer_rounds,
                                           min(args.seconds, 12))
        log("the software picture's counters ...")
        counters = software_counters(bench, files, cpus, dict(bench.base, HOME=work))
        load = (load, os.getloadavg()[0])
    finally:
        for part in (bench, sound, watch, wm, xvfb):
            if part:
                part.close()
    return {"names": [p.name for p in cast], "results": results, "frames": frames,
            "counters": counters, "cpus": cpus, "load": load}


def reference_matrix(width, height):
    """The YUV matrix mpv takes for a video that names none: BT.709 from HD sizes on."""
    return "bt709" if width >= 1280 or height > 576 else "bt601"


def psnr(picture, reference):
    """PSNR of one RGB picture against another, in dB (the mean over R, G and B), by ffmpeg."""
    done = subprocess.run(
        ["ffmpeg", "-nostdin", "-i", picture, "-i", reference, "-lavfi",
         "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr", "-f", "null", "-"],
        capture_output=True, text=True)
    for line in done.stderr.splitlines():
        if "PSNR" in line and "average:" in line:
            return float(line.split("average:")[1].split()[0])
    return None


def measure_quality(work, media):
    """The software picture of each peers clip's first frame (as the widget paints it, at the
    clip's own size, offscreen) against a full-chroma conversion of the same frame (bicubic,
    chroma interpolated, accurate rounding, the matrix mpv takes): {clip: PSNR in dB}."""
    path = os.path.join(BUILD, "bench", FRAME_BENCH)
    out = {}
    if not os.access(path, os.X_OK):
        return out
    files = {"video360": "clip.mpg", "video1080": "clip1080.mp4"}
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work)
    for what, (w, h) in VIDEO_SIZES.items():
        clip = os.path.join(media, files[what])
        shot = os.path.join(work, f"picture-{what}.png")
        reference = os.path.join(work, f"reference-{what}.png")
        try:
            subprocess.run([path, clip, str(w), str(h), shot], env=env, capture_output=True,
                           timeout=60)
        except subprocess.TimeoutExpired:
            continue
        scale = ("scale=flags=bicubic+full_chroma_int+full_chroma_inp+accurate_rnd:"
                 f"in_color_matrix={reference_matrix(w, h)}:in_range=tv:out_range=pc,"
                 "format=rgb24")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip,
                        "-frames:v", "1", "-vf", scale, reference], check=True)
        if os.path.exists(shot):
            out[what] = psnr(shot, reference)
    return out


def print_peers(runs, quality, rounds):
    """One row per figure and run of the section (all CPUs, then pinned ones), a column per
    player and the program over the best peer; the software picture's counters and quality
    beside its CPU."""
    names = runs[0]["names"]
    rows = (("exec to window mapped, ms", "map"),
            ("exec to first sound of a 5 s wav, ms", "sound"),
            ("CPU playing mp3, % of a core", "cpu_audio"),
            ("CPU, 640x360 MPEG-1, % of a core", "cpu_video360"),
            ("CPU, 1920x1080 30 fps H.264, % of a core", "cpu_video1080"),
            ("X server CPU beside it, mp3, % of a core", "x_audio"),
            ("X server CPU beside it, 640x360, % of a core", "x_video360"),
            ("X server CPU beside it, 1920x1080, % of a core", "x_video1080"))
    # The program's columns (a build under test may stand beside it as "Pelumo ..."), each with
    # its figure over the best peer's.
    ours = [n for n in names if n.startswith("Pelumo")]
    header = ("figure",) + tuple(names) + tuple(f"{n} ÷ best peer" for n in ours)
    cells = [header]
    for run in runs:
        where = f" ({len(run['cpus'].split(','))} CPUs)" if run["cpus"] else ""
        results = run["results"]
        for label, key in rows:
            values = {n: median(results.get(key, {}).get(n, [])) for n in names}
            theirs = [v for n, v in values.items() if n not in ours and v is not None]
            best = min(theirs) if theirs else None
            cells.append((label + where,) +
                         tuple(fmt(values[n]) if values[n] is not None else "-" for n in names) +
                         tuple(ratio(values.get(n), best) if not key.startswith("x_") else ""
                               for n in ours))
            what = key[len("cpu_"):]
            counted = run["counters"].get(what) if key.startswith("cpu_video") else None
            if counted:
                text = (f"{counted['drawn']:.1f}/s drawn, {counted['dropped']} dropped, "
                        f"{counted['delayed']} delayed")
                cells.append((f"  software picture, engine's counters over "
                              f"{counted['rounds']} × 8 s{where}", text) +
                             ("",) * (len(header) - 2))
            if key.startswith("cpu_video") and not where and quality.get(what) is not None:
                cells.append(("  software picture, PSNR against a full-chroma conversion, dB",
                              f"{quality[what]:.2f}") + ("",) * (len(header) - 2))
    widths = [max(len(row[i]) for row in cells) for i in range(len(header))]

    def line(row):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |"

    print(f"\n## Beside the peers (medians of {rounds} shuffled rounds; each player's own "
          "process, the X server apart)\n")
    for run in runs:
        print(f"{run['cpus'] and 'CPUs ' + run['cpus'] or 'All CPUs'}: load "
              f"{run['load'][0]:.1f} at the start, {run['load'][1]:.1f} at the end.")
    print()
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in cells[1:]:
        print(line(row))
    # What the players' own counters say of the CPU windows, so that a figure bought by
    # dropping frames shows.
    for run in runs:
        where = f" ({run['cpus']})" if run["cpus"] else ""
        for what, label in (("video360", "640x360"), ("video1080", "1920x1080")):
            for name, counted in sorted(run["frames"].get(what, {}).items()):
                dropped = sum(r.get("dropped", 0) for r in counted)
                shown = [r["displayed"] / r["seconds"] for r in counted if "displayed" in r]
                text = f"{name}, {label}{where}: {dropped} frames dropped over {len(counted)} windows"
                if shown:
                    text += f", {median(shown):.1f} frames displayed a second"
                print(text)


def run_bench_program(path, work):
    """One benchmark program of the build, its output shown as it printed it; returns that
    output ("" when it did not finish)."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print(f"\n### {os.path.basename(path)}\n", flush=True)
    try:
        done = subprocess.run([path], cwd=work, env=env, capture_output=True, text=True,
                              timeout=600)
        print(done.stdout.rstrip() or "(no output)")
        if done.returncode != 0:
            print(f"(ended with status {done.returncode})\n{done.stderr.strip()[-2000:]}")
        return done.stdout
    except subprocess.TimeoutExpired:
        print("(stopped after 600 s)")
        return ""


def run_others(work, skip=()):
    """Every other benchmark program of the build."""
    folder = os.path.join(BUILD, "bench")
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.startswith("bench_") or name.startswith("bench_bare_window") or name in skip:
            continue
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            continue
        run_bench_program(path, work)


def measure_memory(work):
    """The growth of anonymous memory over track changes 1,000 to 3,000, in MB, for each run of
    the memory benchmark: "program", "player" and "mpv", and the same less the memory malloc
    holds free as "program_held" and "player_held" (None where it printed no figure)."""
    out = {k: None for k in ("program", "player", "mpv", "program_held", "player_held")}
    path = os.path.join(BUILD, "bench", MEMORY_BENCH)
    if not os.access(path, os.X_OK):
        return out
    run = None
    for line in run_bench_program(path, work).splitlines():
        if line.startswith("Pelumo"):
            run = "program"
        elif line.startswith("the player alone"):
            run = "player"
        elif line.startswith("mpv"):
            run = "mpv"
        elif run and line.strip().startswith("RssAnon growth"):
            out[run] = float(line.split(":", 1)[1].split()[0])
        elif run and line.strip().startswith("RssAnon less malloc's free memory growth"):
            out[run + "_held"] = float(line.split(":", 1)[1].split()[0])
    return out


# --- the table ------------------------------------------------------------------------------------

def fmt(value, unit=""):
    if value is None:
        return "n/a"
    return f"{value:.1f}{unit}" if abs(value) < 100 else f"{value:.0f}{unit}"


def ratio(ours, theirs):
    if ours is None or theirs is None or theirs == 0:
        return "n/a"
    return f"{ours / theirs:.2f}×"


def print_table(rows):
    header = ("figure", "ours", "reference", "ratio", "goal")
    cells = [header] + [tuple(r) for r in rows]
    widths = [max(len(row[i]) for row in cells) for i in range(len(header))]

    def line(row):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in cells[1:]:
        print(line(row))


def machine():
    """One line on what the figures were measured on, since they move with the machine's load."""
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    mpv = subprocess.run(["mpv", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    load = " ".join(f"{x:.1f}" for x in os.getloadavg())
    return f"{model}, {os.cpu_count()} CPUs, load {load}; {' '.join(mpv.split()[:2]) or 'no mpv'}"


def main():
    global BUILD
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--no-build", action="store_true", help="use the binaries already built")
    parser.add_argument("--build-dir", default=BUILD,
                        help="the build whose binaries are measured (with --no-build)")
    parser.add_argument("--runs", type=int, default=9, help="starts per figure (median)")
    parser.add_argument("--seconds", type=int, default=10, help="length of each CPU window")
    parser.add_argument("--peer-rounds", type=int, default=5,
                        help="shuffled rounds of the peers section (median)")
    parser.add_argument("--peer-cpus", default="0,1",
                        help="the peers section again with every player on these CPUs alone "
                             "(taskset); empty for none")
    parser.add_argument("--beside", metavar="PROGRAM",
                        help="another build of the program, measured beside it in the peers' rounds")
    parser.add_argument("--only", default=",".join(SECTIONS),
                        help="comma-separated sections: " + ", ".join(SECTIONS))
    args = parser.parse_args()
    only = set(args.only.split(","))
    if args.no_build:
        BUILD = os.path.abspath(args.build_dir)
    else:
        build()

    started = machine()
    work = tempfile.mkdtemp(prefix="pelumo-bench-")
    xvfb = watch = None
    rows = []
    peer_figures = None
    volume_lines = ""
    try:
        bare = bare_window(work)
        bare_mpv = bare_window(work, "mpv")
        bare_menus = bare_window(work, "menus")
        media = make_media(work, only)
        xvfb = Xvfb()
        watch = XWatch(xvfb.display)
        bench = Bench(args, work, xvfb.display, watch)
        if not bench.have_program:
            log(f"no program at {bench.program}: its figures read n/a")
        log(f"measuring on {xvfb.display} in {work}")

        if "startup" in only:
            log("start-up ...")
            s = measure_startup(bench, media, bare, bare_mpv, bare_menus)
            rows += [
                ("window mapped, ms (reference: bare Qt 6 window)", fmt(s["ours_map"]),
                 fmt(s["bare_map"]), ratio(s["ours_map"], s["bare_map"]), "≤ 1.3×"),
                ("window mapped, ms (reference: bare Qt 6 window with the program's menu bar)",
                 fmt(s["ours_map"]), fmt(s["bare_menus_map"]),
                 ratio(s["ours_map"], s["bare_menus_map"]), ""),
                ("bare Qt 6 window linking libmpv: window mapped, ms (reference: bare)",
                 fmt(s["bare_mpv_map"]), fmt(s["bare_map"]),
                 ratio(s["bare_mpv_map"], s["bare_map"]), ""),
                ("start-up to first track playing, ms (reference: mpv --force-window --vo=x11)",
                 fmt(s["ours_play"]), fmt(s["mpv_play"]), ratio(s["ours_play"], s["mpv_play"]),
                 "≤ 1.0×"),
                ("start-up to window mapped, ms (reference: mpv's window)", fmt(s["ours_map"]),
                 fmt(s["mpv_map"]), ratio(s["ours_map"], s["mpv_map"]), ""),
            ]
        if "cpu" in only:
            log("CPU and memory ...")
            u = measure_usage(bench, media)
            none = (None, None)
            for name, label in (("idle", "idle"), ("audio", "playing mp3"),
                                ("video", "playing 640×360 MPEG-1")):
                ours, theirs = u.get("ours_" + name, none), u.get("mpv_" + name, none)
                cpu_goal = {"idle": "< 0.5 %", "audio": "≤ 1.1×"}.get(name, "")
                rows.append((f"CPU {label}, % of a core (reference: mpv)", fmt(ours[0], " %"),
                             fmt(theirs[0], " %"), ratio(ours[0], theirs[0]), cpu_goal))
                mem_goal = "< mpv + 40 MB" if name != "idle" else ""
                if name != "idle" and ours[1] is not None and theirs[1] is not None:
                    mem_goal += f" (+{ours[1] - theirs[1]:.1f} MB)"
                rows.append((f"resident memory {label}, MB (reference: mpv)", fmt(ours[1]),
                             fmt(theirs[1]), ratio(ours[1], theirs[1]), mem_goal))
            for name, label in (("idle", "idle"), ("audio", "playing mp3"),
                                ("video", "playing video")):
                loaded = u.get("ours_gl_" + name)
                rows.append((f"OpenGL driver loaded, {label}", {True: "yes", False: "no"}.get(
                    loaded, "n/a"), "", "", "" if name == "video" else "no"))
        if "lists" in only and bench.have_program:
            log("big default lists ...")
            lists = measure_lists(bench, media)
            tone = os.path.join(media, "tone.wav")
            one_map, one_play, one_rss = lists[1]
            for count, goal in ((100_000, "< 100 ms"), (1_000_000, "< 1000 ms")):
                mapped, play, rss = lists[count]
                extra = None if mapped is None or one_map is None else mapped - one_map
                rows.append((f"{count:,}-line list: start to window mapped, ms "
                             "(reference: 1-line list)", fmt(mapped), fmt(one_map),
                             ratio(mapped, one_map), f"{goal} more ({fmt(extra)})"))
                rows.append((f"{count:,}-line list: start to first track playing, ms "
                             "(reference: 1-line list)", fmt(play), fmt(one_play),
                             ratio(play, one_play), ""))
                per_item = (None if rss is None or one_rss is None
                            else (rss - one_rss) * 1024 * 1024 / (count - 1))
                text = len(tone) + len(os.path.basename(tone))
                rows.append((f"{count:,}-line list: resident memory per item, bytes",
                             fmt(per_item), "", "", f"< 200 + text ({text})"))
        if "gap" in only:
            log("gap between tracks ...")
            g = measure_gap(bench, media)
            rows.append((f"gap between tracks, ms, by {g['method']} (reference: mpv, same two "
                         "1 s wavs)", fmt(g.get("ours")), fmt(g.get("mpv")), "", ""))
        if "memory" in only:
            log("memory over track changes ...")
            mem = measure_memory(work)
            rows.append(("anonymous memory growth from track change 1,000 to 3,000, MB "
                         "(reference: mpv, same list)", fmt(mem["program"]), fmt(mem["mpv"]), "",
                         "< 0.5 MB"))
            rows.append(("  the same less the memory malloc holds free, MB", fmt(mem["program_held"]),
                         "", "", ""))
            rows.append(("  the player alone, MB (less malloc's free memory)",
                         f"{fmt(mem['player'])} ({fmt(mem['player_held'])})", "", "", ""))
        if "peers" in only:
            log("beside mpv, VLC and Audacious ...")
            peer_runs = [measure_peers(args, work, media, bench.env)]
            if args.peer_cpus:
                log(f"beside the peers again, on CPUs {args.peer_cpus} alone ...")
                peer_runs.append(measure_peers(args, work, media, bench.env, args.peer_cpus))
            peer_runs = [r for r in peer_runs if r]
            log("the software picture's quality ...")
            peer_figures = (peer_runs, measure_quality(work, media)) if peer_runs else None
        if "volume" in only and not all(shutil.which(t) for t in ("mpv", "pulseaudio", "parec")):
            log("volume: needs mpv, pulseaudio and parec; section left out")
        elif "volume" in only:
            log("volume change to sound ...")
            volume_lines = subprocess.run(
                [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                              "volume_latency.py")],
                capture_output=True, text=True, timeout=300).stdout
        if "others" in only:
            log("other benchmark programs ...")
            run_others(work, skip=((MEMORY_BENCH,) if "memory" in only else ()) +
                       (RENDER_BENCH, FRAME_BENCH))
    finally:
        if watch:
            watch.close()
        if xvfb:
            xvfb.close()
        shutil.rmtree(work, ignore_errors=True)

    print(f"\n## Figures (medians; {args.runs} starts each, {args.seconds} s CPU windows)\n")
    print(f"Measured on {started}; at the end, load " +
          " ".join(f"{x:.1f}" for x in os.getloadavg()) + ".\n")
    if rows:
        print_table(rows)
    if peer_figures:
        print_peers(*peer_figures, args.peer_rounds)
    if volume_lines:
        print("\n## A volume change to the sound (volume_latency.py)\n")
        print(volume_lines, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
