"""A DVD subtitle stream, as a program stream of its own that ffmpeg copies into an MPEG file
beside its video ("ffmpeg -i video.mpg -i subtitles.mpg -map 0 -map 1 -c copy -f vob out.mpg").

Each event shows a box with a word in it at the bottom of the picture for one second: the
subtitle units are run-length coded bitmaps (two bits a pixel, top and bottom fields apart) with
the control sequences that show them and take them away again, as the DVD's sub-picture unit
lays them out; the packets are private stream 1 with sub-stream 0x20.

    python3 dvd_subtitles.py OUT.mpg WIDTH HEIGHT SECONDS
"""

import struct
import sys

# A 5 x 7 font for the few letters the box holds.
GLYPHS = {
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
}
SCALE = 3
# Colour 0 is the clear background, 1 the box, 2 the letters.
CLEAR, BOX, INK = 0, 1, 2


def bitmap(word):
    """Rows of colour numbers: the word drawn in the box, a margin of SCALE * 2 around it."""
    margin = SCALE * 2
    width = margin * 2 + len(word) * 6 * SCALE - SCALE
    height = margin * 2 + 7 * SCALE
    rows = [[BOX] * width for _ in range(height)]
    for n, letter in enumerate(word):
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            rows[margin + gy * SCALE + dy][margin + (n * 6 + gx) * SCALE + dx] = INK
    return rows


class Nibbles:
    def __init__(self):
        self.values = []

    def put(self, value, count):
        for shift in range((count - 1) * 4, -4, -4):
            self.values.append((value >> shift) & 0xF)

    def align(self):
        if len(self.values) % 2:
            self.values.append(0)

    def bytes(self):
        return bytes((self.values[i] << 4) | self.values[i + 1]
                     for i in range(0, len(self.values), 2))


def code_line(row, out):
    """One line of runs: a run is 4, 8, 12 or 16 bits by its length; the last run of a line is
    the 16-bit 'to the end of the line' code; every line ends on a whole byte."""
    x = 0
    while x < len(row):
        colour = row[x]
        run = 1
        while x + run < len(row) and row[x + run] == colour:
            run += 1
        if x + run == len(row):
            out.put(colour, 4)  # 14 zero bits, then the colour: to the end of the line
        elif run < 4:
            out.put((run << 2) | colour, 1)
        elif run < 16:
            out.put((run << 2) | colour, 2)
        elif run < 64:
            out.put((run << 2) | colour, 3)
        else:
            run = min(run, 255)
            out.put((run << 2) | colour, 4)
        x += run
    out.align()


def unit(rows, left, top, hundredths):
    """A sub-picture unit that shows the rows at (left, top) and takes them away again after
    'hundredths' hundredths of a second."""
    fields = []
    for parity in (0, 1):
        out = Nibbles()
        for row in rows[parity::2]:
            code_line(row, out)
        fields.append(out.bytes())
    top_at = 4
    bottom_at = top_at + len(fields[0])
    first = bottom_at + len(fields[1])
    right, bottom = left + len(rows[0]) - 1, top + len(rows) - 1
    coords = bytes([left >> 4, ((left & 0xF) << 4) | (right >> 8), right & 0xFF,
                    top >> 4, ((top & 0xF) << 4) | (bottom >> 8), bottom & 0xFF])
    # The commands: the colours (3, 2, 1, 0 of the palette), their opacity (clear background),
    # the place, where the fields start, and "show now".
    commands = (b"\x03\x00\xF0" + b"\x04\x0F\xF0" + b"\x05" + coords +
                b"\x06" + struct.pack(">HH", top_at, bottom_at) + b"\x01\xFF")
    second = first + 4 + len(commands)
    # The delay of a control sequence counts 1024 ticks of 90 kHz.
    delay = hundredths * 900 // 1024
    control = (struct.pack(">HH", 0, second) + commands +
               struct.pack(">HH", delay, second) + b"\x02\xFF")
    body = fields[0] + fields[1]
    size = 4 + len(body) + len(control)
    return struct.pack(">HH", size, first) + body + control


def timestamp(marker, ticks):
    return bytes([(marker << 4) | (((ticks >> 30) & 7) << 1) | 1,
                  (ticks >> 22) & 0xFF, (((ticks >> 15) & 0x7F) << 1) | 1,
                  (ticks >> 7) & 0xFF, ((ticks & 0x7F) << 1) | 1])


def pack(pts, payload):
    """An MPEG-2 pack with one private stream 1 packet of sub-stream 0x20 at 'pts' (90 kHz)."""
    scr = pts
    header = (b"\x00\x00\x01\xBA" +
              bytes([0x44 | (((scr >> 30) & 7) << 3) | ((scr >> 28) & 3),
                     (scr >> 20) & 0xFF, 0x04 | (((scr >> 15) & 0x1F) << 3) | ((scr >> 13) & 3),
                     (scr >> 5) & 0xFF, 0x04 | ((scr & 0x1F) << 3), 0x01]) +
              b"\x01\x89\xC3\xF8")
    data = b"\x81\x80\x05" + timestamp(2, pts) + b"\x20" + payload
    return header + b"\x00\x00\x01\xBD" + struct.pack(">H", len(data)) + data


def write(path, width, height, seconds):
    rows = bitmap("SUB")
    left = (width - len(rows[0])) // 2
    top = height - len(rows) - height // 12
    with open(path, "wb") as f:
        for second in range(seconds):
            f.write(pack(90000 * second, unit(rows, left, top, 100)))
        f.write(b"\x00\x00\x01\xB9")


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
