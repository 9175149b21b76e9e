"""The program's position, length, seeking, volume, shuffle, opening (a .flac refused with an
error) and previous over MPRIS, driven with playerctl on a private session bus, and the player's
keys in the main window: Space with the list focused pauses and plays again, Right seeks 5 s on,
the keyboard's play key plays and pauses.

The bus is the one of test_desktop_bus.py (its own dbus-daemon, stopped by process id)."""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import MPRIS, PATH, PLAYER, Bus, settings_flags, silent_wav  # noqa: E402

# Random play on (the first start's default); an empty default list, so nothing is open and an
# opened file starts at once.
SETTINGS = b"0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
INT64_MAX = 2**63 - 1
INT64_MIN = -2**63


def playerctl(bus, *args):
    r = subprocess.run(["playerctl", "--player=pelumo", *args], env=bus.env,
                       capture_output=True, text=True, timeout=15)
    return r.returncode, r.stdout.strip(), r.stderr.strip()


def value(bus, *args):
    code, out, _ = playerctl(bus, *args)
    return out if code == 0 else None


def number(bus, *args):
    out = value(bus, *args)
    try:
        return float(out)
    except (TypeError, ValueError):
        return None


def timed_call(s, bus, method, *args):
    """Calls a method of the player's interface with dbus-send; returns the seconds it took."""
    start = time.monotonic()
    code, out = bus.send(MPRIS, PATH, f"{PLAYER}.{method}", *args)
    took = time.monotonic() - start
    s.expect_eq(code, 0, f"{method} {' '.join(args)} answered ({out.strip()})")
    return took


def check_extreme_offsets(s, bus):
    """Paused: places and offsets at the ends of the 64-bit range. A place beyond the track or
    before it is not moved to, an offset back past the start is the start, one past the end is
    the next track (which starts playing; the sum of that offset and any place after the start is
    beyond the 64-bit range). Every call answers at once: a seek waits only for its
    landing (a few ms; the bound leaves room for the sanitizer build on a loaded machine)."""
    track_id = (value(bus, "metadata", "mpris:trackid") or "").strip("'")
    s.expect(track_id and track_id.startswith("/"), "the track has an id", track_id)
    took = timed_call(s, bus, "SetPosition", f"objpath:{track_id}", "int64:30000000")
    print(f"SetPosition to 30 s answered in {took * 1000:.0f} ms")
    s.expect(took < 0.5, "a seek answers at once", f"{took:.3f} s")
    held = number(bus, "position")
    s.expect(held is not None and abs(held - 30) < 0.5, "the position after SetPosition 30 s",
             held)
    for place in (INT64_MAX, INT64_MIN):
        timed_call(s, bus, "SetPosition", f"objpath:{track_id}", f"int64:{place}")
        at = number(bus, "position")
        s.expect(at is not None and abs(at - held) < 0.05,
                 f"SetPosition {place} does not move", f"{held} then {at}")
    took = timed_call(s, bus, "Seek", f"int64:{INT64_MIN}")
    s.expect(took < 0.5, "a seek answers at once", f"{took:.3f} s")
    at = number(bus, "position")
    s.expect(at is not None and at < 0.1, f"Seek {INT64_MIN} is the start", at)
    s.expect_eq(value(bus, "status"), "Paused", "still paused at the start")
    timed_call(s, bus, "SetPosition", f"objpath:{track_id}", "int64:30000000")
    timed_call(s, bus, "Seek", f"int64:{INT64_MAX}")
    s.wait_until(lambda: value(bus, "status") == "Playing", 5,
                 f"the next track to play after Seek {INT64_MAX}")
    playerctl(bus, "pause")
    s.wait_until(lambda: value(bus, "status") == "Paused", 5, "Paused")


def test(s):
    ps.need("playerctl")
    bus = Bus(s)
    media = tempfile.mkdtemp(prefix="media-", dir=s.root)
    track = os.path.join(media, "long track.wav")
    silent_wav(track, 60)

    p = s.start_program(files={"set.ini": SETTINGS, "Plist.m3u": b""}, env=bus.env)
    w = s.wait_main_window()
    s.wait_until(lambda: value(bus, "status") is not None, 20, "the player on the bus")

    # Opening: a local file is taken as on the command line, other schemes are refused, and so
    # is a file of a kind the program does not take, with why.
    code, _, err = playerctl(bus, "open", "http://127.0.0.1:9/x.wav")
    s.expect(code != 0, "an http URI is refused", err)
    flac = os.path.join(media, "song.flac")
    with open(flac, "wb") as f:
        f.write(b"fLaC" + b"\0" * 60)
    code, out = bus.send(MPRIS, PATH, f"{PLAYER}.OpenUri", "string:file://" + flac)
    s.expect(code != 0 and "pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files" in out,
             "OpenUri of a .flac answered with an error that says why", f"{code}: {out}")
    uri = "file://" + track.replace(" ", "%20")
    code, _, err = playerctl(bus, "open", uri)
    s.expect_eq(code, 0, f"playerctl open answered ({err})")
    s.wait_until(lambda: value(bus, "metadata", "xesam:url") == uri, 15,
                 "the opened file to be the track")
    s.wait_until(lambda: value(bus, "status") == "Playing", 10, "the opened file to play")
    s.wait_until(lambda: "long track.wav" in (s.window_name(w) or ""), 10,
                 "the opened file's row to be selected")

    # Position in seconds rises while it plays; the length is in the metadata (microseconds).
    first = number(bus, "position")
    time.sleep(1.0)
    second = number(bus, "position")
    s.expect(first is not None and second is not None and second > first,
             "the position rises while the track plays", f"{first} then {second}")
    s.wait_until(lambda: value(bus, "metadata", "mpris:length") == "60000000", 10,
                 "mpris:length of the 60-second track")

    # Paused, the position stays where the seek put it however long the look at it takes; and
    # only the bar's volume can change the window's pixels.
    playerctl(bus, "pause")
    s.wait_until(lambda: value(bus, "status") == "Paused", 10, "Paused")
    code, _, err = playerctl(bus, "position", "10")
    s.expect_eq(code, 0, f"playerctl position 10 answered ({err})")
    at = number(bus, "position")
    s.expect(at is not None and abs(at - 10) < 0.5, "the position after seeking to 10 s", at)

    # The volume is the control bar's: the window's picture, once it holds still, changes when
    # the volume does.
    g = s.geometry(w)
    area = (g["x"], g["y"], g["width"], g["height"])
    shots = [s.pixels("volume-before", *area)]

    def still():
        shots.append(s.pixels("volume-before", *area))
        return shots[-1] and shots[-1] == shots[-2]

    s.wait_until(still, 20, "the paused window to hold still")
    before = shots[-1]
    code, _, err = playerctl(bus, "volume", "0.5")
    s.expect_eq(code, 0, f"playerctl volume 0.5 answered ({err})")
    s.wait_until(lambda: number(bus, "volume") == 0.5, 10, "the volume to read 0.5")
    s.wait_until(lambda: s.pixels("volume-after", *area) != before, 20,
                 "the control bar to show the new volume")
    playerctl(bus, "play")
    s.wait_until(lambda: value(bus, "status") == "Playing", 10, "Playing again")

    # Shuffle is the random-play item.
    s.expect_eq(value(bus, "shuffle"), "On", "shuffle with random play on")
    code, _, err = playerctl(bus, "shuffle", "Toggle")
    s.expect_eq(code, 0, f"playerctl shuffle Toggle answered ({err})")
    s.wait_until(lambda: value(bus, "shuffle") == "Off", 10, "shuffle off after Toggle")
    s.expect_eq(value(bus, "loop"), "Playlist", "the list wraps")

    # Space with the list focused pauses and plays again; Right seeks 5 s on. The lower right
    # corner of the window is the list's empty space below its one row: a click there gives the
    # list the focus and selects nothing.
    s.activate(w)
    g = s.geometry(w)
    s.click(g["x"] + g["width"] - 30, g["y"] + g["height"] - 20)
    time.sleep(0.3)
    s.key("space")
    s.wait_until(lambda: value(bus, "status") == "Paused", 10, "Paused after Space")
    s.key("space")
    s.wait_until(lambda: value(bus, "status") == "Playing", 10, "Playing after a second Space")
    playerctl(bus, "pause")
    s.wait_until(lambda: value(bus, "status") == "Paused", 10, "Paused")
    start = number(bus, "position")
    s.key("Right")
    # A precise seek in audio lands within a frame of the place asked for.
    s.wait_until(lambda: (number(bus, "position") or 0) - (start or 0) > 4.5, 10,
                 f"the position 5 s on after Right from {start}")
    moved = number(bus, "position") - start
    print(f"Right moved the position by {moved:.3f} s")
    s.expect(moved < 5.5, "Right seeks 5 s", f"{moved:.2f} s")
    s.expect_eq(value(bus, "metadata", "xesam:url"), uri, "the same track after the keys")
    check_extreme_offsets(s, bus)

    # The keyboard's media keys are the media controls' own, in the main window too.
    s.key("XF86AudioPlay")
    s.wait_until(lambda: value(bus, "status") == "Playing", 10, "Playing after the play key")
    s.key("XF86AudioPlay")
    s.wait_until(lambda: value(bus, "status") == "Paused", 10, "Paused after the play key again")
    # Previous on a list of one row starts that row again, from its start.
    can = bus.prop("CanGoPrevious") or ""
    s.expect("boolean true" in can, "CanGoPrevious true", can)
    code, _, err = playerctl(bus, "previous")
    s.expect_eq(code, 0, f"playerctl previous answered ({err})")
    s.wait_until(lambda: value(bus, "status") == "Playing" and (number(bus, "position") or 99) < 3,
                 10, "Previous to start the row again")

    # A file opened while a track plays plays at once.
    playerctl(bus, "play")
    s.wait_until(lambda: value(bus, "status") == "Playing", 10, "Playing")
    other = os.path.join(media, "other.wav")
    silent_wav(other, 60)
    code, _, err = playerctl(bus, "open", "file://" + other)
    s.expect_eq(code, 0, f"playerctl open of a second file answered ({err})")
    s.wait_until(lambda: value(bus, "metadata", "xesam:url") == "file://" + other, 10,
                 "the second file opened to be the track")
    s.wait_until(lambda: s.window_name(w) == "other.wav : Pelumo", 10,
                 "the second file opened to play")

    # Quit is the close box: the opened file changed the list, so the save prompt comes first.
    bus.call_root("Quit")
    prompt = s.wait_window("^確認$", timeout=10)
    s.key("Escape", window=prompt)  # the prompt's cancel: nothing saved
    s.expect(p.wait(15) is not None, "Quit ends the program", "it still runs after 15 s")
    s.expect_eq(settings_flags(p)[3], "1", "random play stored off after shuffle Toggle")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
