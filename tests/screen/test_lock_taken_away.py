"""A cleaner of the runtime folder takes the instance lock and the forwarding socket away while
the program runs (the two files, or the lock and the socket's whole folder): the running instance
makes both again within a second or two, and a later start then hands its file over and ends, so
that one window runs, whose list takes the file handed over."""

import fcntl
import os
import shutil
import socket
import sys
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def held(lock):
    """Whether a process holds the lock on the file at this path."""
    try:
        fd = os.open(lock, os.O_RDONLY | os.O_NOFOLLOW)
    except OSError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        return True
    finally:
        os.close(fd)
    return False


def answers(path):
    """Whether something listens at the socket file at this path."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(2)
        try:
            client.connect(path)
        except OSError:
            return False
    return True


def test(s):
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    first = ps.silent_wav(os.path.join(media, "first.wav"), 60)
    runtime = s.env["XDG_RUNTIME_DIR"]
    lock = os.path.join(runtime, "pelumo.lock")
    socket_folder = os.path.join(runtime, "pelumo")
    sock = os.path.join(socket_folder, "forward.sock")

    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([first])})
    w = s.wait_main_window()
    s.wait_until(lambda: held(lock) and answers(sock), 10, "the lock and the socket")

    def remove_files():
        os.remove(lock)
        os.remove(sock)

    def remove_folder():
        os.remove(lock)
        # Moved aside in one step, then removed: the running instance may already be making its
        # socket again inside the folder, which would make a removal in place find it not empty.
        aside = socket_folder + ".gone"
        os.rename(socket_folder, aside)
        shutil.rmtree(aside)

    for n, (what, clean) in enumerate([("the two files", remove_files),
                                       ("the lock and the socket's folder", remove_folder)]):
        clean()
        gone = time.time()
        s.wait_until(lambda: held(lock) and answers(sock), 10,
                     f"the running instance to hold the lock and listen at the socket again "
                     f"after {what} were taken away")
        print(f"{what} taken away: made again after {time.time() - gone:.2f} s")

        added = ps.silent_wav(os.path.join(media, f"added-{n}.wav"), 60)
        second = s.start_program(folder=app.folder, args=[added])
        s.expect_eq(second.wait(15), 0, f"the exit status of the later start after {what}")
        # Ctrl+S writes the running instance's list, which holds the file handed over.
        s.key("ctrl+s", window=w)
        s.wait_until(lambda: added.encode() in (app.read("Plist.m3u") or b""), 10,
                     f"the running instance's list to take the file handed over after {what}")
        windows = s.search("Pelumo$")
        s.expect_eq(len(windows), 1, f"main windows after {what}")
        s.expect(app.running(), "the first instance keeps running",
                 f"it ended with {app.proc.poll()}")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
