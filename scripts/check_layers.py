#!/usr/bin/env python3
"""Fails when a source file includes a room it may not see.

The layers, lowest first: toolkit, player, window, playback, playlist, shell, ui, app. A file may
include its own layer and those below it. Inside the layers stand rooms of their own:
toolkit/qt (the Qt binding) and player/mpv (the engine) are the adapters, and toolkit/system
holds the operating system's calls that both share. The core, everything else below app, is
standard C++: it includes no adapter and no toolkit/system. The two adapters do not include one
another, and toolkit/system includes neither. Prints every include that breaks a rule and exits 1
when there is any.
"""
import pathlib
import re
import sys

ORDER = ["toolkit", "player", "window", "playback", "playlist", "shell", "ui", "app"]
ADAPTERS = ["toolkit/qt", "player/mpv"]
SHARED = ["toolkit/system"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:[a-z_]+/)+)[^/"]*"')


def room(folder: str) -> str:
    """The room of a folder path inside src ("toolkit/qt/x" -> "toolkit/qt")."""
    for special in ADAPTERS + SHARED:
        if folder == special or folder.startswith(special + "/"):
            return special
    return folder.split("/")[0]


def layer(room_name: str) -> int:
    return ORDER.index(room_name.split("/")[0])


def broken_rule(own: str, target: str):
    if layer(target) > layer(own):
        return f"{own}/ includes {target}/, a layer above it"
    core = lambda r: r not in ADAPTERS and r not in SHARED and r != "app"
    if core(own) and not core(target):
        return f"{own}/ is standard C++ and includes {target}/"
    if own in ADAPTERS and target in ADAPTERS and own != target:
        return f"the adapter {own}/ includes the adapter {target}/"
    if own in SHARED and target in ADAPTERS:
        return f"{own}/ is shared by the adapters and includes {target}/"
    return None


def broken_includes(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.parent.relative_to(src).as_posix()
        if folder.split("/")[0] not in ORDER:
            continue
        own = room(folder)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1).split("/")[0] not in ORDER:
                continue
            why = broken_rule(own, room(match.group(1).rstrip("/")))
            if why:
                yield f"{path}:{number}: {why}"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    found = list(broken_includes(src))
    for line in found:
        print(line)
    print(f"layers: {len(found)} include(s) that break a rule")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
