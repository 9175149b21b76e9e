#!/usr/bin/env python3
"""The installed program: `cmake --install` into a temporary prefix, then the copy started from its
desktop entry's command line under Xvfb, with the prefix read-only, keeps set.ini and Plist.m3u in
the per-user configuration folder and plays the file its default list names.

    python3 test_install.py --program <build>/pelumo --out <folder for screenshots>
"""

import argparse
import os
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA_TYPES_BY_EXTENSION = {
    "wav": "audio/x-wav", "mp3": "audio/mpeg", "mid": "audio/midi", "mpg": "video/mpeg",
    "mpeg": "video/mpeg", "avi": "video/x-msvideo", "m3u": "audio/x-mpegurl",
}
ICON_SIZES = (32, 48, 64, 128, 256)


class Failed(Exception):
    pass


def check(condition, expected, seen):
    if not condition:
        raise Failed(f"expected {expected}; seen {seen}")


def stop(proc):
    """Ends a process this test started, by its pid."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def start_xvfb():
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        stop(proc)
        raise Failed("expected Xvfb to start; seen it end without a display number")
    return proc, ":" + number


def desktop_entry(path):
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
            elif "=" in line and group == "Desktop Entry" and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} to be a PNG", head[:8])
    return struct.unpack(">II", head[16:24])


def command_from_exec(value):
    """The Exec line as an argument list, its field codes (%f, %F, %u, ...) dropped, since the
    test hands it no files."""
    return [arg for arg in shlex.split(value) if not (len(arg) == 2 and arg.startswith("%"))]


def find_files(folder, names):
    found = {}
    for here, _, files in os.walk(folder):
        for name in files:
            if name in names:
                found.setdefault(name, os.path.join(here, name))
    return found


def window_titled(display, pattern, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", pattern],
                               env=dict(os.environ, DISPLAY=display), capture_output=True,
                               text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.1)
    return None


def titles_on(display):
    """The titles of the display's windows, for a failure message."""
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--name", "."], env=env, capture_output=True,
                         text=True).stdout.split()
    return [subprocess.run(["xdotool", "getwindowname", w], env=env, capture_output=True,
                           text=True).stdout.strip() for w in ids]


def screenshot(display, out, name):
    if shutil.which("import"):
        os.makedirs(out, exist_ok=True)
        subprocess.run(["import", "-display", display, "-window", "root",
                        os.path.join(out, name + ".png")], capture_output=True)


def tiny_media(tmp):
    shipped = os.path.join(HERE, "..", "data", "tone.wav")
    if os.path.isfile(shipped):
        return os.path.abspath(shipped)
    made = os.path.join(tmp, "tone.wav")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=22050:duration=1", "-ac", "1", made],
                   check=True)
    return made


def read_only_launcher(prefix):
    """The command prefix that runs a program with the install prefix read-only. Permission bits
    bind no one when the test runs as root, so there the prefix is bound read-only in a private
    mount namespace instead; exec keeps the program's pid the one this test started."""
    if os.geteuid() != 0:
        return []
    script = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"'
    launcher = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", prefix]
    probe = subprocess.run(
        launcher + ["sh", "-c", 'touch "$0/probe" 2>/dev/null || echo read-only', prefix],
        capture_output=True, text=True)
    check(probe.stdout.strip() == "read-only",
          "a read-only bind mount of the prefix (root needs CAP_SYS_ADMIN for it)",
          probe.stderr.strip() or "the prefix stayed writable")
    return launcher


def check_installed(prefix):
    """The installed tree: program, desktop entry and icons, each where a desktop looks."""
    program = os.path.join(prefix, "bin", "pelumo")
    check(os.access(program, os.X_OK), f"an executable {program}", os.listdir(prefix))
    desktop = os.path.join(prefix, "share", "applications", "pelumo.desktop")
    check(os.path.isfile(desktop), f"the desktop entry {desktop}", "no such file")
    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        check(valid.returncode == 0 and not valid.stdout.strip(), "a valid desktop entry",
              valid.stdout.strip())
    entry = desktop_entry(desktop)
    for key, value in (("Type", "Application"), ("Name", "Pelumo"), ("Icon", "pelumo")):
        check(entry.get(key) == value, f"{key}={value}", entry.get(key))
    check(entry.get("Name[ja]", "").strip() != "", "a Japanese name (Name[ja])", entry)
    categories = entry.get("Categories", "").split(";")
    check({"AudioVideo", "Player"} <= set(categories), "Categories with AudioVideo and Player",
          categories)
    mime = set(entry.get("MimeType", "").split(";"))
    missing = {ext: t for ext, t in MEDIA_TYPES_BY_EXTENSION.items() if t not in mime}
    check(not missing, "a MIME type for every extension the program opens", missing)
    command = command_from_exec(entry.get("Exec", ""))
    check(command and command[0] == "pelumo", "an Exec line that runs pelumo from PATH",
          entry.get("Exec"))
    icons = os.path.join(prefix, "share", "icons", "hicolor")
    for size in ICON_SIZES:
        png = os.path.join(icons, f"{size}x{size}", "apps", "pelumo.png")
        check(os.path.isfile(png), f"the icon {png}", "no such file")
        check(png_size(png) == (size, size), f"{png} of {size}×{size}", png_size(png))
    svg = os.path.join(icons, "scalable", "apps", "pelumo.svg")
    check(os.path.isfile(svg), f"the scalable icon {svg}", "no such file")
    return command


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    build = os.path.dirname(os.path.abspath(args.program))

    tmp = tempfile.mkdtemp(prefix="pelumo-install-")
    prefix = os.path.join(tmp, "prefix")
    home = os.path.join(tmp, "home")
    config = os.path.join(home, "config")
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    xvfb = program = None
    display = None
    errors = open(os.path.join(tmp, "program.log"), "wb")
    try:
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        check(done.returncode == 0, "cmake --install to succeed", done.stderr.strip())
        command = check_installed(prefix)
        media = tiny_media(tmp)

        for here, folders, files in os.walk(prefix):
            for name in folders + files:
                path = os.path.join(here, name)
                os.chmod(path, os.stat(path).st_mode & ~0o222)
        os.chmod(prefix, 0o555)

        xvfb, display = start_xvfb()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_"))}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=home, XDG_CONFIG_HOME=config,
                   XDG_RUNTIME_DIR=runtime, PATH=os.path.join(prefix, "bin") + os.pathsep +
                   env.get("PATH", ""))
        launch = read_only_launcher(prefix) + command
        installed = shutil.which(command[0], path=env["PATH"])
        check(installed == os.path.join(prefix, "bin", "pelumo"),
              "the Exec line to find the installed program first", installed)

        # First start, with nothing in the per-user folder: both files are made there.
        program = subprocess.Popen(launch, env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        window = window_titled(display, "Pelumo", 20)
        check(window is not None, "the main window, titled Pelumo", titles_on(display))
        deadline = time.monotonic() + 10
        files = {}
        while time.monotonic() < deadline and len(files) < 2:
            files = find_files(home, {"set.ini", "Plist.m3u"})
            time.sleep(0.1)
        check(len(files) == 2, f"set.ini and Plist.m3u under {config}", files)
        for name, path in files.items():
            check(path.startswith(config + os.sep), f"{name} in the configuration folder {config}",
                  path)
        with open(files["set.ini"], "rb") as f:
            check(f.read() == b"0\r\n" * 6, "a first-start set.ini of six 0 lines", files)
        check(os.listdir(os.path.join(prefix, "bin")) == ["pelumo"],
              "nothing written next to the installed program",
              os.listdir(os.path.join(prefix, "bin")))
        stop(program)
        program = None

        # Second start: the default list in the per-user folder names a file, and it plays.
        with open(files["Plist.m3u"], "wb") as f:
            f.write(media.encode() + b"\r\n")
        program = subprocess.Popen(launch, env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        title = os.path.basename(media)
        window = window_titled(display, "^" + title.replace(".", r"\.") + " : Pelumo$", 20)
        if window is None:
            screenshot(display, args.out, "install_not_playing")
        check(window is not None, f'the caption "{title} : Pelumo" of a playing track',
              titles_on(display))
        check(os.listdir(os.path.join(prefix, "bin")) == ["pelumo"],
              "nothing written next to the installed program",
              os.listdir(os.path.join(prefix, "bin")))
        print("installed program: plays from its per-user folder; files in " +
              os.path.dirname(files["set.ini"]))
        return 0
    except Failed as e:
        print(f"FAIL: {e}", file=sys.stderr)
        if program is not None and program.poll() is not None:
            print("the program ended with status", program.returncode, file=sys.stderr)
            with open(os.path.join(tmp, "program.log"), "rb") as f:
                print(f.read().decode(errors="replace")[-2000:], file=sys.stderr)
        print(f"screenshots, if any, are in {args.out}", file=sys.stderr)
        return 1
    finally:
        if program is not None:
            stop(program)
        if xvfb is not None:
            stop(xvfb)
        errors.close()
        for here, folders, _ in os.walk(tmp):
            for name in folders:
                os.chmod(os.path.join(here, name), 0o755)
        os.chmod(tmp, 0o755)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
