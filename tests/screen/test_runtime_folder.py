"""What another local user plants in the shared temporary folder, or a runtime folder that is not
the user's own, neither keeps the program from starting nor a second start from handing its files
over: the lock and the socket live in a folder only the user can have made.

The program runs as a user of its own (pelumo-test, made for the test and removed after it) and
the planted files belong to another one (nobody), which takes root; without it the test is
skipped. The user and the planted folders have fixed names on the machine, so a lock file of the
machine's keeps other build trees from running the test at the same time."""

import fcntl
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

USER = "pelumo-test"
PLANTER = 65534  # nobody


# In the machine's lock folder, which outlives no boot.
LOCK = "/run/lock/pelumo-runtime-folder-test.lock"


def machine_lock():
    """Takes the machine's lock of this test, waiting at most two minutes for another run to give
    it up; it is held until the file descriptor closes."""
    fd = os.open(LOCK, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o600)
    deadline = time.time() + 120
    while True:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return fd
        except BlockingIOError:
            if time.time() > deadline:
                raise ps.Failed("another run of this test held its machine lock for 120 s")
            time.sleep(0.2)


def program_user():
    """The user the program runs as, and whether the test made it."""
    try:
        return pwd.getpwnam(USER), False
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        USER], check=True, capture_output=True, timeout=30)
        return pwd.getpwnam(USER), True


def planted_folder(path, mode):
    """A folder of the other user's, made anew."""
    shutil.rmtree(path, ignore_errors=True)
    os.mkdir(path)
    os.chmod(path, mode)
    os.chown(path, PLANTER, PLANTER)
    return path


def plant_shared(user):
    """Qt's runtime folder of the user under /tmp, taken first, and the per-uid folder beside it,
    holding a lock file that names no one and that the user may not write, and a socket."""
    planted_folder(f"/tmp/runtime-{user.pw_name}", 0o700)
    shared = planted_folder(f"/tmp/pelumo-{user.pw_uid}", 0o755)
    lock = os.path.join(shared, "pelumo.lock")
    with open(lock, "wb") as f:
        f.write(b"\x01 not a lock \xff\n")
    os.chmod(lock, 0o444)
    os.chown(lock, PLANTER, PLANTER)
    folder = planted_folder(os.path.join(shared, "pelumo"), 0o755)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(os.path.join(folder, "forward.sock"))
    listener.listen(1)
    os.chown(os.path.join(folder, "forward.sock"), PLANTER, PLANTER)
    return listener


def remove_shared(user):
    for path in (f"/tmp/runtime-{user.pw_name}", f"/tmp/pelumo-{user.pw_uid}"):
        shutil.rmtree(path, ignore_errors=True)


def start_as(s, user, env, base, args=(), files=None):
    """The program in a fresh folder of the user's, run as that user."""
    folder = tempfile.mkdtemp(prefix="app-", dir=base)
    shutil.copy2(s.program, os.path.join(folder, "pelumo"))
    for name, data in (files or {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for path in (folder, *(os.path.join(folder, n) for n in os.listdir(folder))):
        os.chown(path, user.pw_uid, user.pw_gid)
    log = os.path.join(s.root, f"program-{len(s.programs)}.log")
    with open(log, "wb") as out:
        proc = subprocess.Popen(["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                                 "--clear-groups", os.path.join(folder, "pelumo"), *args],
                                cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)
    p = ps.Program(proc, folder, log)
    s.programs.append(p)
    return p


def case(s, user, base, what, xdg, wanted_line=None):
    home = os.path.join(base, f"home-{len(s.programs)}")
    os.mkdir(home)
    os.chown(home, user.pw_uid, user.pw_gid)
    # The session's folders belong to root; the program's user has a HOME of its own alone.
    env = {k: v for k, v in s.env.items()
           if not (k.startswith("XDG_") and (k.endswith("_HOME") or k == "XDG_RUNTIME_DIR"))
           and k != "TMPDIR"}
    env["HOME"] = home
    if xdg:
        env["XDG_RUNTIME_DIR"] = xdg
    track = ps.silent_wav(os.path.join(base, f"x{len(s.programs)}.wav"), 60)

    first = start_as(s, user, env, base, files={"set.ini": ps.RANDOM_OFF})
    w = s.wait_main_window(f"{what}: the main window to be shown")

    second = start_as(s, user, env, base, args=[track])
    code = second.wait(15)
    s.expect_eq(code, 0, f"{what}: exit code of a second start with a file")
    s.wait_until(lambda: s.window_name(w) == f"{os.path.basename(track)} : Pelumo", 10,
                 f"{what}: the handed-over file to play in the first instance")
    if wanted_line:
        s.expect(wanted_line in first.output(), f"{what}: a line on stderr with {wanted_line!r}",
                 repr(first.output()))
    first.stop()


def test(s):
    if os.geteuid() != 0 or shutil.which("setpriv") is None or not os.path.isdir("/run/lock"):
        raise ps.Skipped("planting files as another user takes root, setpriv and /run/lock")
    lock = machine_lock()
    user, made = program_user()
    # In the shared /tmp: the test's own temporary folder is closed to the program's user.
    base = tempfile.mkdtemp(prefix="pelumo-runtime-", dir="/tmp")
    os.chmod(base, 0o755)
    listener = None
    try:
        listener = plant_shared(user)
        case(s, user, base, "files planted in /tmp, XDG_RUNTIME_DIR unset", None)
        foreign = planted_folder(os.path.join(base, "runtime"), 0o777)
        case(s, user, base, "XDG_RUNTIME_DIR another user's", foreign,
             f"XDG_RUNTIME_DIR {foreign} belongs to another user")
    finally:
        if listener:
            listener.close()
        remove_shared(user)
        shutil.rmtree(base, ignore_errors=True)
        for p in s.programs:
            p.stop()
        if made:
            subprocess.run(["userdel", USER], capture_output=True, timeout=30)
        os.close(lock)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
