#!/usr/bin/env python3
"""How long a volume change takes to be heard, by where it is applied and how long the sound
server's buffer is.

mpv plays a tone into a private PulseAudio null sink; two seconds in, the volume is set to 0
through mpv's IPC, and the sink's monitor shows when the sound stops. mpv's own volume works
before the output's buffer; the stream's volume ('ao-volume') on what the server mixes next.
The player uses the stream's volume with a 250 ms buffer (src/player/mpv/output_volume.h).

Needs mpv, pulseaudio and parec. Prints one line per setting with the median of the rounds."""

import argparse
import array
import json
import math
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402

RATE = peers.SoundServer.RATE


def tone(path, seconds=8):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array.array("h", (int(12000 * math.sin(2 * math.pi * 440 * i / RATE))
                                        for i in range(RATE * seconds))).tobytes())


def silent_after(watch, since):
    """Milliseconds from 'since' to the first 10 ms of silence on the watched monitor."""
    with watch.lock:
        start = max(0, int((since - watch.origin) * RATE))
        run = 0
        for i in range(start, len(watch.kept)):
            run = run + 1 if abs(watch.kept[i]) < 50 else 0
            if run >= RATE // 100:
                return (i - run + 1 - start) * 1000 / RATE
    return None


def trial(server, work, media, buffer_ms, prop):
    watch = peers.SoundWatch(server, keep_samples=True)
    ipc = os.path.join(work, "ipc")
    player = subprocess.Popen(
        ["mpv", "--no-config", "--ao=pulse", f"--pulse-buffer={buffer_ms}", "--vo=null",
         f"--input-ipc-server={ipc}", media],
        env=dict(os.environ, HOME=server.folder, **server.env),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(ipc)
            since = time.monotonic()
            s.sendall((json.dumps({"command": ["set_property", prop, 0]}) + "\n").encode())
            time.sleep(1)
        return silent_after(watch, since)
    finally:
        peers.stop(player)
        watch.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    settings = [(100, "volume"), (250, "volume"), (250, "ao-volume")]
    with tempfile.TemporaryDirectory() as work:
        media = os.path.join(work, "tone.wav")
        tone(media)
        server = peers.SoundServer(work)
        try:
            found = {s: [] for s in settings}
            for _ in range(args.rounds):
                for s in settings:
                    heard = trial(server, work, media, *s)
                    if heard is not None:
                        found[s].append(heard)
        finally:
            server.close()
    for (buffer_ms, prop), figures in found.items():
        median = f"{statistics.median(figures):6.1f} ms" if figures else "   none"
        print(f"volume 0 through {prop:9s} with a {buffer_ms} ms buffer: heard after {median}")


if __name__ == "__main__":
    main()
