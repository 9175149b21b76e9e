#!/bin/sh
# Regenerates the tiny media the engine tests and benchmarks play. Run from this folder; needs
# ffmpeg and python3. The outputs are committed, so the tests need neither (dvd_subtitles.py
# writes the subtitle stream of subtitled.mpg).
set -e
ff="ffmpeg -hide_banner -loglevel error -y"
$ff -f lavfi -i "sine=frequency=440:duration=1:sample_rate=8000" -ac 1 -c:a pcm_s16le tone.wav
$ff -f lavfi -i "sine=frequency=440:duration=1:sample_rate=22050" -ac 1 -c:a libmp3lame -b:a 32k \
    -write_xing 0 -id3v2_version 0 tone.mp3
bars="smptebars=size=320x240:rate=25:duration=1"
tone="sine=frequency=660:duration=1:sample_rate=22050"
$ff -f lavfi -i "$bars" -f lavfi -i "$tone" -c:v mpeg4 -q:v 10 -c:a libmp3lame -b:a 32k -ac 1 \
    bars.avi
$ff -f lavfi -i "$bars" -f lavfi -i "$tone" -c:v mpeg1video -q:v 12 -c:a mp2 -b:a 64k -ac 1 \
    -f mpeg bars.mpg
$ff -f lavfi -i "$bars" -f lavfi -i "$tone" -c:v mpeg2video -q:v 12 -c:a mp2 -b:a 64k -ac 1 \
    -f vob bars.mpeg
# Two seconds of bars with a DVD subtitle stream: a box with a word at the bottom, each second.
python3 dvd_subtitles.py subtitles.tmp.mpg 320 240 2
$ff -f lavfi -i "smptebars=size=320x240:rate=25:duration=2" -c:v mpeg2video -q:v 12 -f vob \
    bars.tmp.mpg
$ff -i bars.tmp.mpg -i subtitles.tmp.mpg -map 0 -map 1 -c copy -f vob subtitled.mpg
rm bars.tmp.mpg subtitles.tmp.mpg
# A 160x120 picture with 2:1 pixels: 320x120 on screen.
$ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=1" -vf setsar=2/1 -c:v mpeg4 -q:v 12 \
    narrow.avi
python3 - <<'PY'
import random, struct
# Two quarter notes at 120 beats a minute: one second of music.
events = bytes([0x00, 0xC0, 0x00,                  # piano
                0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0,
                0x00, 0x90, 64, 100, 0x83, 0x60, 0x80, 64, 0,
                0x00, 0xFF, 0x2F, 0x00])
tempo = bytes([0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20])
track = tempo + events
with open("tune.mid", "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
# Bytes that are no media at all, under media names.
rnd = random.Random(7)
with open("corrupt.mp3", "wb") as f:
    f.write(bytes(rnd.randrange(256) for _ in range(4096)))
with open("notmidi.mid", "wb") as f:
    f.write(b"This is a text file, not a MIDI file.\n" * 8)
open("empty.mp3", "wb").close()
PY
