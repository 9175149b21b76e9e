"""While a track plays the tray icon turns: its picture changes every 300 ms."""

import math
import os
import struct
import sys
import time
import wave

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402


def tone(path, seconds=60, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(i * 0.2)))
                               for i in range(seconds * rate)))


def test(s):
    ps.need("import", "convert")
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    track = os.path.join(media, "tone.wav")
    tone(track)
    app = s.start_program(files={"Plist.m3u": track.encode() + b"\r\n"})
    w = s.wait_window("tone.wav : Pelumo$", timeout=20)
    _, x, y, width, height = s.wait_tray_icon()
    # Shots of the icon until two differ; a loaded machine only takes more of them.
    seen = set()

    def turned():
        seen.add(s.pixels(f"icon-{len(seen)}", x, y, width, height))
        time.sleep(0.1)
        return len(seen) >= 2

    s.wait_until(turned, 20, "the icon's picture to change while the track plays")
    s.expect(app.running(), "the program still runs", f"it ended with {app.proc.poll()}")
    s.request_close(w)
    app.wait(15)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=True)
