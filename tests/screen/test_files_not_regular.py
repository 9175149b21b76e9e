"""Files that are not regular files never hold the program up. A FIFO named .m3u on the command
line of the first start and in the files a second start hands over is skipped as an unreadable
list, and the files after it still come in; a FIFO named .mp3 in the default list fails its start
as a missing file does. Nothing ever opens the FIFOs for writing, so a read that waited for a
writer would wait for good."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def test(s):
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    x = ps.silent_wav(os.path.join(media, "x.wav"), 60)
    y = ps.silent_wav(os.path.join(media, "y.wav"), 60)
    fifo_list = os.path.join(media, "pipe.m3u")
    fifo_media = os.path.join(media, "pipe.mp3")
    os.mkfifo(fifo_list)
    os.mkfifo(fifo_media)

    # The first start: the FIFO list on the command line adds nothing, and the FIFO track in the
    # default list gets the missing-file box; after OK the good row plays.
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([fifo_media, x])},
                          args=[fifo_list])
    w = s.wait_window("Pelumo$")
    box = s.wait_window("^エラー$", timeout=10)
    s.key("Return", window=box)
    s.wait_until(lambda: not s.search("^エラー$"), 10, "the error box to close after OK")
    s.wait_until(lambda: s.window_name(w) == "x.wav : Pelumo", 10, "the good row to play")

    # A second start hands over the FIFO list and a track: the track joins the list, and the
    # window takes Ctrl+S, which saves the list without the failed row.
    second = s.start_program(args=[fifo_list, y])
    code = second.wait(15)
    s.expect_eq(code, 0, "exit code of the second start")
    s.key("ctrl+s", window=w)
    s.wait_until(lambda: app.read("Plist.m3u") == ps.m3u([x, y]), 10,
                 f"Plist.m3u to hold the two tracks, saw {app.read('Plist.m3u')!r}")
    s.expect(app.running(), "the program keeps running", f"it ended with {app.proc.poll()}")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
