"""One language in every window: under an English or a German locale (LANG, with LC_ALL,
LC_MESSAGES and LANGUAGE unset), the texts Qt itself supplies are Japanese like the program's own.
The close prompt's buttons read OK and キャンセル; the open dialog of リストの追加 carries no
English caption. (The context menus of text fields come from the same translation; Qt keeps popup
menus out of the accessible tree of the application, so they are not read here.)

The texts are read as a screen reader reads them, from the accessibility tree the program offers
over AT-SPI. The test runs a private session bus of its own (a dbus-daemon without service
activation) with a stand-in for the desktop's accessibility bus service, org.a11y.Bus, which
reports accessibility as on and names the same bus as the accessibility bus; it then walks the
program's tree there with org.a11y.atspi.Accessible calls. Everything it starts it stops by
process id.
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
import test_desktop_bus as tdb  # noqa: E402

TRANSLATION = "/usr/share/qt6/translations/qtbase_ja.qm"
# The title of the open dialog of リストの追加 (Ctrl+H).
OPEN_DIALOG = "ﾘｽﾄのオープン"

# The desktop's accessibility bus service as Qt asks it: whether accessibility is on, and the
# address of the accessibility bus (here the session bus itself).
A11Y_SERVICE = r"""
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
address = sys.argv[1]
bus = dbus.bus.BusConnection(address)
STATUS = {"IsEnabled": dbus.Boolean(True), "ScreenReaderEnabled": dbus.Boolean(True)}


class A11yBus(dbus.service.Object):
    @dbus.service.method("org.a11y.Bus", out_signature="s")
    def GetAddress(self):
        return address

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return STATUS[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return STATUS


service = A11yBus(bus, "/org/a11y/bus")
owned = dbus.service.BusName("org.a11y.Bus", bus)
GLib.MainLoop().run()
"""

# With only the bus address: prints, as JSON, the accessible tree of every application on the
# bus: for each object its role, name, screen extents, bus name and path, and its children. A
# connection that offers no tree, or an object that goes away while it is read (a box closing),
# is left out. With a bus name and a path after the address: runs that object's first action
# (a button's press).
TREE_READER = r"""
import json
import sys
import dbus

bus = dbus.bus.BusConnection(sys.argv[1])
ACC = "org.a11y.atspi.Accessible"


def node(name, path, depth):
    obj = bus.get_object(name, path, introspect=False)
    acc = dbus.Interface(obj, ACC)
    props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
    entry = {"role": str(acc.GetRoleName(timeout=5)),
             "name": str(props.Get(ACC, "Name", timeout=5)), "bus": name, "path": path,
             "children": []}
    try:
        x, y, w, h = dbus.Interface(obj, "org.a11y.atspi.Component").GetExtents(
            dbus.UInt32(0), timeout=5)
        entry["extents"] = [int(x), int(y), int(w), int(h)]
    except dbus.DBusException:
        pass
    if depth < 30:
        for child_name, child_path in acc.GetChildren(timeout=5):
            try:
                entry["children"].append(node(str(child_name), str(child_path), depth + 1))
            except dbus.DBusException:
                pass
    return entry


if len(sys.argv) == 4:
    obj = bus.get_object(sys.argv[2], sys.argv[3], introspect=False)
    dbus.Interface(obj, "org.a11y.atspi.Action").DoAction(0, timeout=5)
    sys.exit(0)
apps = []
names = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                       "org.freedesktop.DBus")
for name in names.ListNames():
    if not str(name).startswith(":") or str(name) == bus.get_unique_name():
        continue
    try:
        apps.append(node(str(name), "/org/a11y/atspi/accessible/root", 0))
    except dbus.DBusException:
        pass
print(json.dumps(apps))
"""

# Qt's English captions of the open dialog, as its accessible names give them (without the
# access key's "&").
ENGLISH = {"Cancel", "Open", "Look in:", "File name:", "Files of type:", "Back", "Forward",
           "Parent Directory", "Create New Folder", "List View", "Detail View", "Name", "Size",
           "Type", "Date Modified", "Computer"}


class Accessibility:
    """The test's own session bus, the stand-in accessibility service on it, and a reader of the
    accessible trees offered there."""

    def __init__(self, s):
        ps.need("dbus-daemon", "dbus-send")
        self.s = s
        self.python = tdb.bus_python()
        self.address = tdb.private_bus(s)["DBUS_SESSION_BUS_ADDRESS"]
        service = os.path.join(s.root, "a11y_service.py")
        with open(service, "w") as f:
            f.write(A11Y_SERVICE)
        s._spawn("a11y-service", [self.python, service, self.address])
        self.script = os.path.join(s.root, "read_tree.py")
        with open(self.script, "w") as f:
            f.write(TREE_READER)
        s.wait_until(self.service_up, 10, "the stand-in org.a11y.Bus on the private bus")

    def service_up(self):
        done = subprocess.run(
            ["dbus-send", f"--bus={self.address}", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True,
            timeout=10)
        return done.returncode == 0 and self.address in done.stdout

    def windows(self):
        """Every top-level window the applications on the bus offer."""
        done = subprocess.run([self.python, self.script, self.address], capture_output=True,
                              text=True, timeout=60)
        if done.returncode != 0:
            return []
        return [w for app in json.loads(done.stdout) for w in app["children"]]

    def window(self, name, timeout=15):
        """The top-level window called 'name', once it has its push buttons."""
        found = []

        def shown():
            found[:] = [w for w in self.windows() if w["name"] == name and any(
                n["role"] == "push button" for n in walk(w))]
            return bool(found)

        self.s.wait_until(shown, timeout, f"the accessible window {name!r}")
        return found[0]

    def gone(self, name, timeout=15):
        self.s.wait_until(lambda: all(w["name"] != name for w in self.windows()), timeout,
                          f"the window {name!r} to close")

    def press(self, window, button):
        """Presses the push button called 'button' in 'window', as a screen reader would."""
        target = next((n for n in walk(window) if n["role"] == "push button" and
                       n["name"] == button), None)
        self.s.expect(target is not None, f"a button {button!r} in {window['name']!r}",
                      names(window, "push button"))
        done = subprocess.run([self.python, self.script, self.address, target["bus"],
                               target["path"]], capture_output=True, text=True, timeout=30)
        self.s.expect(done.returncode == 0, f"the press of {button!r}", done.stderr.strip())


def walk(entry):
    yield entry
    for child in entry["children"]:
        yield from walk(child)


def names(entry, role=None):
    return [n["name"] for n in walk(entry) if n["name"] and (role is None or n["role"] == role)]


def locale_env(s, a11y, lang):
    env = {k: v for k, v in s.env.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE")}
    env.update(LANG=lang, DBUS_SESSION_BUS_ADDRESS=a11y.address)
    return env


def check_close_prompt(s, a11y, lang):
    """A list that changed at start (its missing file was taken out) makes the close prompt
    ask; its buttons are the program's OK and Qt's Cancel, in Japanese, and the Japanese Cancel
    keeps the list file as it was. The boxes are found and answered through the accessibility
    tree: where the machine lacks the locale named in LANG, the X window names of Japanese titles
    are garbled (the C library cannot convert them), which X tools match on."""
    missing = os.path.join(s.root, "gone", "missing.wav")
    # Long enough that the list does not come round to the missing file again while a box is up.
    long_track = ps.silent_wav(os.path.join(s.root, "long.wav"), 60)
    old = ps.m3u([missing, long_track])
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": old},
                          env=locale_env(s, a11y, lang))
    w = s.wait_window("Pelumo$")
    error = a11y.window("エラー")
    s.expect_eq(names(error, "push button"), ["OK"], f"the error box's buttons under {lang}")
    a11y.press(error, "OK")
    a11y.gone("エラー")
    s.wait_until(lambda: s.window_name(w) == "long.wav : Pelumo", 10, "long.wav to play")
    s.request_close(w)
    prompt = a11y.window("確認")
    s.screenshot(f"prompt-{lang}")
    s.expect_eq(sorted(names(prompt, "push button")), sorted(["OK", "キャンセル"]),
                f"the close prompt's buttons under {lang}")
    a11y.press(prompt, "キャンセル")
    s.expect(app.wait(15) is not None, "the program ends after キャンセル in the prompt",
             "it still runs 15 s later")
    s.expect_eq(app.read("Plist.m3u"), old, "Plist.m3u after キャンセル in the prompt")


def check_open_dialog(s, a11y, lang):
    """The open dialog: Qt's captions all Japanese, and its Japanese Cancel closes it."""
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": b"\r\n"},
                          env=locale_env(s, a11y, lang))
    w = s.wait_main_window()
    s.key("ctrl+h", window=w)
    dialog = a11y.window(OPEN_DIALOG)
    s.screenshot(f"open-dialog-{lang}")
    captions = set(names(dialog))
    s.expect(not captions & ENGLISH, f"no English caption in the open dialog under {lang}",
             sorted(captions & ENGLISH))
    s.expect("キャンセル" in names(dialog, "push button"),
             f"the open dialog's Cancel in Japanese under {lang}", names(dialog, "push button"))

    a11y.press(a11y.window(OPEN_DIALOG), "キャンセル")
    a11y.gone(OPEN_DIALOG)
    s.close_and_expect_end(app, w)


def test(s):
    if not os.path.isfile(TRANSLATION):
        raise ps.Failed(f"Qt's Japanese translation {TRANSLATION} is not installed "
                        "(qt6-translations-l10n)")
    a11y = Accessibility(s)
    # English, which Qt's texts are written in, and German, which Qt has a translation of.
    for lang in ("en_US.UTF-8", "de_DE.UTF-8"):
        check_close_prompt(s, a11y, lang)
    check_open_dialog(s, a11y, "en_US.UTF-8")


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
