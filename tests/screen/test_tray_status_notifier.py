"""The tray as a StatusNotifierItem, under a stand-in StatusNotifierWatcher that is its own host
on a private session bus: the program registers its item; the item offers the tray menu over
dbusmenu; the host's ContextMenu and Activate calls are answered at once (the popup then opens,
the window hides and shows); while a track plays the disc turns (NewIcon) under a tip that does
not change (no NewToolTip); choosing 次へ in the offered menu plays the next track.

The test starts its own dbus-daemon (no service activation) and the stand-in, and stops both by
process id.
"""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]
import pelumo_screen as ps  # noqa: E402
from test_desktop_bus import bus_python, private_bus  # noqa: E402

ITEM = "org.kde.StatusNotifierItem"
DBUSMENU = "com.canonical.dbusmenu"
# The tray menu as Qt offers it: dbusmenu marks the access key with "_", and Qt turns the first
# "&" of "表示&&非表示" into one.
MENU = "リストの追加|新しくリストを開く|リストの上書き保存|-|次へ|表示_&非表示|-|About|終了"

# The stand-in: serves org.kde.StatusNotifierWatcher with a host registered, logs each item that
# registers and each signal an item sends; run with "client ..." it makes one call as a host
# would and prints the answer as JSON.
HOST = r'''
import json
import sys
import time

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
INTROSPECTION = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
</node>"""


def serve(log_path):
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    log = open(log_path, "a", buffering=1)
    bus = dbus.SessionBus()

    class Watcher(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, "/StatusNotifierWatcher")
            self.items = []

        @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            # An item names its bus name, or only its object path on the caller's connection.
            name = sender if service.startswith("/") else str(service)
            self.items.append(name)
            log.write(f"item {name}\n")
            self.StatusNotifierItemRegistered(name)

        @dbus.service.method(WATCHER, in_signature="s")
        def RegisterStatusNotifierHost(self, service):
            pass

        @dbus.service.signal(WATCHER, signature="s")
        def StatusNotifierItemRegistered(self, service):
            pass

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return self.GetAll(interface)[name]

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {"IsStatusNotifierHostRegistered": True,
                    "ProtocolVersion": dbus.Int32(0),
                    "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s")}

        @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
        def Introspect(self):
            return INTROSPECTION

    def item_signal(*args, member=None):
        log.write(f"signal {member} {time.monotonic():.3f}\n")

    bus.add_signal_receiver(item_signal, dbus_interface="org.kde.StatusNotifierItem",
                            member_keyword="member")
    name = dbus.service.BusName(WATCHER, bus)
    watcher = Watcher()
    log.write("ready\n")
    GLib.MainLoop().run()


def client(op, service, path, *args):
    obj = dbus.SessionBus().get_object(service, path, introspect=False)
    if op == "property":
        interface, name = args
        print(json.dumps(str(obj.Get(interface, name, dbus_interface=dbus.PROPERTIES_IFACE))))
    elif op == "layout":
        _, (_, _, children) = obj.GetLayout(0, -1, dbus.Array([], signature="s"),
                                            dbus_interface="com.canonical.dbusmenu")
        rows = [[int(i), "-" if p.get("type") == "separator" else str(p.get("label", "")),
                 bool(p.get("enabled", True)), bool(p.get("visible", True))]
                for i, p, _ in children]
        print(json.dumps(rows, ensure_ascii=False))
    elif op == "call":
        # interface, method, seconds to wait for the answer, then int32 arguments
        interface, method, seconds, *numbers = args
        try:
            getattr(obj, method)(*(dbus.Int32(int(n)) for n in numbers),
                                 dbus_interface=interface, timeout=float(seconds))
            print(json.dumps({"answered": True}))
        except dbus.DBusException as e:
            print(json.dumps({"answered": False, "error": e.get_dbus_name()}))
    elif op == "click":
        obj.Event(dbus.Int32(int(args[0])), "clicked", dbus.Int32(0, variant_level=1),
                  dbus.UInt32(0), dbus_interface="com.canonical.dbusmenu", timeout=5)
        print(json.dumps({"answered": True}))


if sys.argv[1] == "serve":
    serve(sys.argv[2])
elif sys.argv[1] == "client":
    client(*sys.argv[2:])
'''


class Host:
    """The private session bus with the stand-in watcher and host on it."""

    def __init__(self, s):
        ps.need("dbus-daemon")
        self.s = s
        self.python = bus_python()
        self.env = private_bus(s)
        self.log_path = os.path.join(s.root, "host.log")
        self.script = os.path.join(s.root, "sni_host.py")
        with open(self.script, "w") as f:
            f.write(HOST)
        env, s.env = s.env, self.env
        try:
            s._spawn("sni-host", [self.python, self.script, "serve", self.log_path])
        finally:
            s.env = env
        s.wait_until(lambda: "ready" in self.lines(), 10, "the stand-in StatusNotifierWatcher")

    def lines(self):
        try:
            with open(self.log_path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def items(self):
        return [line.split()[1] for line in self.lines() if line.startswith("item ")]

    def signals(self, since=0):
        """The names of the item's signals logged after the first 'since' lines."""
        return [line.split()[1] for line in self.lines()[since:] if line.startswith("signal ")]

    def client(self, *args):
        r = subprocess.run([self.python, self.script, "client", *args], env=self.env,
                           capture_output=True, text=True, timeout=20)
        self.s.expect(r.returncode == 0, f"the host's call {args[0]} {args[2:]} to go through",
                      r.stderr.strip()[-2000:])
        return json.loads(r.stdout)


def count(names, name):
    return sum(1 for n in names if n == name)


def test(s):
    host = Host(s)
    media = os.path.join(s.root, "media")
    os.makedirs(media)
    a, b = os.path.join(media, "a.wav"), os.path.join(media, "b.wav")
    ps.silent_wav(a, 40)
    ps.silent_wav(b, 40)
    app = s.start_program(files={"set.ini": ps.RANDOM_OFF, "Plist.m3u": ps.m3u([a, b])},
                          env=host.env)
    w = s.wait_window("a.wav : Pelumo$")
    s.wait_until(lambda: host.items(), 10, "the program to register its StatusNotifierItem")
    service = host.items()[0]

    menu = host.client("property", service, "/StatusNotifierItem", ITEM, "Menu")
    s.expect(menu.startswith("/") and menu != "/NO_DBUSMENU", "the item's Menu is an object path",
             f"Menu = {menu!r}")
    rows = host.client("layout", service, menu)
    s.expect_eq("|".join(label for _, label, _, _ in rows), MENU, "the offered menu")
    s.expect(all(enabled and visible for _, _, enabled, visible in rows),
             "every item of the offered menu enabled and shown", rows)

    # The disc turns every 300 ms. Two turns after the caption showed, the tip has taken it.
    mark = len(host.lines())
    s.wait_until(lambda: count(host.signals(mark), "NewIcon") >= 2, 10, "the disc to turn")
    mark = len(host.lines())
    time.sleep(3.0)
    seen = host.signals(mark)
    s.expect(count(seen, "NewIcon") >= 2, "NewIcon while the disc turns", seen)
    s.expect(count(seen, "NewToolTip") == 0, "no NewToolTip while the tip stays the same", seen)

    # A host without a menu of its own asks the program for its popup: the call is answered at
    # once and the popup opens afterwards, the ticks going on under it.
    before = set(s.search(cls="pelumo"))
    # The reply must not wait for the popup, which stays open until the Escape below: any time
    # short of that tells the two apart.
    answer = host.client("call", service, "/StatusNotifierItem", ITEM, "ContextMenu", "10",
                         "40", "10")
    s.expect(answer["answered"], "the ContextMenu call answered with the popup open", answer)
    popup = []

    def opened():
        popup[:] = sorted(set(s.search(cls="pelumo")) - before)
        return bool(popup)

    s.wait_until(opened, 10, "the popup menu to open after the ContextMenu call")
    mark = len(host.lines())
    s.wait_until(lambda: count(host.signals(mark), "NewIcon") >= 1, 10,
                 "the disc to turn while the popup is open")
    s.screenshot("popup")
    s.key("Escape")
    s.wait_until(lambda: not (set(s.search(cls="pelumo")) - before), 10,
                 "Escape to close the popup")

    # Activate is the left click: it hides the window, and the next one shows it again.
    for viewable, what in ((False, "hide"), (True, "show")):
        answer = host.client("call", service, "/StatusNotifierItem", ITEM, "Activate", "10",
                             "40", "10")
        s.expect(answer["answered"], "the Activate call answered", answer)
        s.wait_until(lambda: s.viewable(w) == viewable, 10, f"Activate to {what} the window")

    # 次へ chosen in the host's menu plays the next track, and the new tip goes to the host.
    mark = len(host.lines())
    next_id = next(i for i, label, _, _ in rows if label == "次へ")
    host.client("click", service, menu, str(next_id))
    s.wait_window("b.wav : Pelumo$", timeout=10)
    s.wait_until(lambda: count(host.signals(mark), "NewToolTip") >= 1, 10,
                 "NewToolTip once the caption names the next track")
    s.close_and_expect_end(app, w)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
