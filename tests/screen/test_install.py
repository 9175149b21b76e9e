"""The installed program: `cmake --install` into a temporary prefix, then the copy started from its
desktop entry's command line, with the prefix read-only, keeps set.ini and Plist.m3u in the
per-user configuration folder, plays the file its default list names there, and writes nothing
next to itself."""

import os
import shlex
import shutil
import struct
import subprocess
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA_TYPES_BY_EXTENSION = {
    "wav": "audio/x-wav", "mp3": "audio/mpeg", "mid": "audio/midi", "mpg": "video/mpeg",
    "mpeg": "video/mpeg", "avi": "video/x-msvideo", "m3u": "audio/x-mpegurl",
}
ICON_SIZES = (32, 48, 64, 128, 256)
# The desktop entry is named by the program's id, as its AppStream component is.
DESKTOP_ID = "io.github.pelumo.Pelumo"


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
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def command_from_exec(value):
    """The Exec line as an argument list, its field codes (%f, %F, %u, ...) dropped, since the
    test hands it no files."""
    return [arg for arg in shlex.split(value) if not (len(arg) == 2 and arg.startswith("%"))]


def check_installed(s, prefix):
    """The installed tree: program, desktop entry and icons, each where a desktop looks. Returns
    the command of the Exec line."""
    program = os.path.join(prefix, "bin", "pelumo")
    s.expect(os.access(program, os.X_OK), f"an executable {program}", os.listdir(prefix))
    desktop = os.path.join(prefix, "share", "applications", DESKTOP_ID + ".desktop")
    s.expect(os.path.isfile(desktop), f"the desktop entry {desktop}", "no such file")
    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True,
                               timeout=60)
        s.expect(valid.returncode == 0 and not valid.stdout.strip(), "a valid desktop entry",
                 valid.stdout.strip())
    entry = desktop_entry(desktop)
    for key, value in (("Type", "Application"), ("Name", "Pelumo"), ("Icon", "pelumo")):
        s.expect_eq(entry.get(key), value, key)
    s.expect(entry.get("Name[ja]", "").strip() != "", "a Japanese name (Name[ja])", entry)
    categories = entry.get("Categories", "").split(";")
    s.expect({"AudioVideo", "Player"} <= set(categories), "Categories with AudioVideo and Player",
             categories)
    mime = set(entry.get("MimeType", "").split(";"))
    missing = {ext: t for ext, t in MEDIA_TYPES_BY_EXTENSION.items() if t not in mime}
    s.expect(not missing, "a MIME type for every extension the program opens", missing)
    command = command_from_exec(entry.get("Exec", ""))
    s.expect(command[:1] == ["pelumo"], "an Exec line that runs pelumo from PATH",
             entry.get("Exec"))
    icons = os.path.join(prefix, "share", "icons", "hicolor")
    for size in ICON_SIZES:
        png = os.path.join(icons, f"{size}x{size}", "apps", "pelumo.png")
        s.expect(os.path.isfile(png), f"the icon {png}", "no such file")
        s.expect_eq(png_size(png), (size, size), f"the size of {png}")
    svg = os.path.join(icons, "scalable", "apps", "pelumo.svg")
    s.expect(os.path.isfile(svg), f"the scalable icon {svg}", "no such file")
    return command


def set_writable(top, writable):
    for here, folders, files in os.walk(top):
        for name in folders + files:
            path = os.path.join(here, name)
            mode = os.stat(path).st_mode
            os.chmod(path, (mode | 0o200) if writable else (mode & ~0o222))
    mode = os.stat(top).st_mode
    os.chmod(top, (mode | 0o200) if writable else (mode & ~0o222))


def read_only_launcher(s, prefix):
    """The command prefix that runs a program with the install prefix read-only. Permission bits
    bind no one when the test runs as root, so there the prefix is bound read-only in a private
    mount namespace instead; exec keeps the program's pid the one this test started."""
    if os.geteuid() != 0:
        return []
    script = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"'
    launcher = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", prefix]
    probe = subprocess.run(
        launcher + ["sh", "-c", 'touch "$0/probe" 2>/dev/null || echo read-only', prefix],
        capture_output=True, text=True, timeout=60)
    if probe.returncode != 0 and "read-only" not in probe.stdout:
        raise ps.Skipped("running as root without the right to bind the prefix read-only: " +
                         probe.stderr.strip())
    s.expect_eq(probe.stdout.strip(), "read-only", "a write into the bound prefix")
    return launcher


def tiny_media(s):
    shipped = os.path.join(HERE, "..", "data", "tone.wav")
    if os.path.isfile(shipped):
        return os.path.abspath(shipped)
    made = os.path.join(s.root, "tone.wav")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=22050:duration=1", "-ac", "1", made],
                   check=True, timeout=60)
    return made


def start_installed(s, command, env):
    log = os.path.join(s.root, f"program-{len(s.programs)}.log")
    with open(log, "wb") as out:
        proc = subprocess.Popen(command, cwd=s.root, env=env, stdout=out,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    app = ps.Program(proc, s.root, log)
    s.programs.append(app)
    return app


def per_user_files(home):
    found = {}
    for here, _, files in os.walk(home):
        for name in files:
            if name in ("set.ini", "Plist.m3u"):
                found.setdefault(name, os.path.join(here, name))
    return found


def close(s, app, window):
    s.request_close(window)
    s.expect(app.wait(15) is not None, "the program ends after the close request",
             "it still runs 15 s later")


def test(s):
    ps.need("cmake")
    build = os.path.dirname(s.program)
    prefix = os.path.join(s.root, "prefix")
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                          capture_output=True, text=True, timeout=240)
    s.expect(done.returncode == 0, "cmake --install to succeed", done.stderr.strip())
    command = check_installed(s, prefix)
    bin_folder = os.path.join(prefix, "bin")
    config = s.env["XDG_CONFIG_HOME"]
    env = dict(s.env, PATH=bin_folder + os.pathsep + s.env.get("PATH", ""))
    s.expect_eq(shutil.which(command[0], path=env["PATH"]), os.path.join(bin_folder, "pelumo"),
                "the program the Exec line finds")

    set_writable(prefix, False)
    try:
        launch = read_only_launcher(s, prefix) + command

        # First start, with nothing in the per-user folder: both files are made there.
        app = start_installed(s, launch, env)
        window = s.wait_window("Pelumo$")
        files = {}

        def both_made():
            files.update(per_user_files(s.env["HOME"]))
            return len(files) == 2

        s.wait_until(both_made, 10, f"set.ini and Plist.m3u under {s.env['HOME']}")
        for name, path in files.items():
            s.expect(path.startswith(config + os.sep),
                     f"{name} in the configuration folder {config}", path)
        s.expect_eq(os.path.dirname(files["set.ini"]), os.path.dirname(files["Plist.m3u"]),
                    "the folder of set.ini, beside Plist.m3u")
        with open(files["set.ini"], "rb") as f:
            s.expect_eq(f.read(), b"0\r\n" * 6, "set.ini of a first start")
        close(s, app, window)

        # Second start: the default list in the per-user folder names a file, and it plays.
        media = tiny_media(s)
        with open(files["Plist.m3u"], "wb") as f:
            f.write(media.encode() + b"\r\n")
        app = start_installed(s, launch, env)
        title = os.path.basename(media)
        window = s.wait_window("^" + title.replace(".", r"\.") + " : Pelumo$")
        s.screenshot("installed-playing")
        close(s, app, window)
        s.expect_eq(os.listdir(bin_folder), ["pelumo"], "the files next to the installed program")
    finally:
        set_writable(prefix, True)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
