"""Closing after a change to the list: the prompt appears; OK saves the list to Plist.m3u, Cancel
keeps the old file. Either way the program ends and writes set.ini."""

import os
import sys

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402

DATA = ps.DATA
RANDOM_OFF = ps.RANDOM_OFF


m3u = ps.m3u


def run(s, answer_key, saves):
    # The failed start of a missing file removes its row: the list has changed.
    missing = os.path.join(s.root, "gone", "missing.wav")
    good = os.path.join(DATA, "tone.wav")
    old = m3u([missing, good])
    app = s.start_program(files={"set.ini": RANDOM_OFF, "Plist.m3u": old})
    w = s.wait_window("Pelumo$")
    box = s.wait_window("^エラー$")
    s.key("Return", window=box)
    s.wait_until(lambda: not s.search("^エラー$"), 10, "the error box to close after OK")
    s.wait_until(lambda: s.window_name(w) == "tone.wav : Pelumo", 10, "tone.wav to play")

    s.request_close(w)
    prompt = s.wait_window("^確認$", timeout=10)
    s.screenshot(f"prompt-{answer_key}")
    s.expect(app.running(), "the program waits for the prompt's answer",
             f"it ended with {app.proc.poll()}")
    s.key(answer_key, window=prompt)
    code = app.wait(15)
    s.expect(code is not None, f"the program ends after {answer_key} in the prompt",
             "it still runs 15 s later")
    s.expect_eq(app.read("Plist.m3u"), m3u([good]) if saves else old,
                f"Plist.m3u after {answer_key} in the prompt")
    lines = (app.read("set.ini") or b"").split(b"\r\n")
    s.expect_eq(lines[2:], [b"0", b"0", b"0", b"1", b""], "the flag lines of set.ini")


def test(s):
    # OK is the prompt's default button; Escape answers Cancel.
    for key, saves in (("Return", True), ("Escape", False)):
        run(s, key, saves)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
