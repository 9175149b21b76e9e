#!/usr/bin/env python3
"""Fails when a source file includes a folder of a layer above its own.

The layers, lowest first: toolkit, player, window, playback, playlist, shell, ui, app. A file may
include its own layer and those below it; toolkit/qt and player/mpv belong to their parents'
layers. Prints every upward include and exits 1 when there is any.
"""
import pathlib
import re
import sys

ORDER = ["toolkit", "player", "window", "playback", "playlist", "shell", "ui", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def upward_includes(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        own = path.relative_to(src).parts[0]
        if own not in ORDER:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) in ORDER and ORDER.index(match.group(1)) > ORDER.index(own):
                yield f"{path}:{number}: {own}/ includes {match.group(1)}/, a layer above it"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    found = list(upward_includes(src))
    for line in found:
        print(line)
    print(f"layers: {len(found)} upward include(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
