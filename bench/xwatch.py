"""Watches the top-level windows of an X display and time-stamps their maps and title changes.

Standard library only: libX11 through ctypes. The watcher selects SubstructureNotify on the root
window, so it learns of every top-level window as it is created, then selects PropertyChange on that
window to see its title change. Events are read as soon as they arrive, so a time stamp is the
moment the X server reported the change, within a fraction of a millisecond.
"""

import ctypes
import ctypes.util
import select
import time

CREATE_NOTIFY = 16
DESTROY_NOTIFY = 17
MAP_NOTIFY = 19
PROPERTY_NOTIFY = 28
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class _AnyHead(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


class _CreateEvent(ctypes.Structure):
    _fields_ = _AnyHead._fields_ + [
        ("parent", Window), ("window", Window), ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("border_width", ctypes.c_int),
        ("override_redirect", ctypes.c_int)]


class _MapEvent(ctypes.Structure):
    _fields_ = _AnyHead._fields_ + [
        ("event", Window), ("window", Window), ("override_redirect", ctypes.c_int)]


class _PropertyEvent(ctypes.Structure):
    _fields_ = _AnyHead._fields_ + [
        ("window", Window), ("atom", Atom), ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _DestroyEvent(ctypes.Structure):
    _fields_ = _AnyHead._fields_ + [("event", Window), ("window", Window)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("create", _CreateEvent), ("map", _MapEvent),
                ("property", _PropertyEvent), ("destroy", _DestroyEvent),
                ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class XWatch:
    """One connection to the display. maps and titles are lists of (monotonic time, window[, title])
    in the order the server reported them; clear() forgets them before the next measured start."""

    def __init__(self, display):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x = self._x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = Window
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
        x.XInternAtom.restype = Atom
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
            ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        # A window may be gone by the time it is asked about; Xlib's default handler would end
        # this process on that BadWindow, so errors are ignored.
        self._on_error = _ERROR_HANDLER(lambda _d, _e: 0)
        x.XSetErrorHandler(self._on_error)
        self._dpy = x.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display}")
        self._net_wm_name = x.XInternAtom(self._dpy, b"_NET_WM_NAME", 0)
        self._wm_name = x.XInternAtom(self._dpy, b"WM_NAME", 0)
        x.XSelectInput(self._dpy, x.XDefaultRootWindow(self._dpy), SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self._dpy, 0)
        self._fd = x.XConnectionNumber(self._dpy)
        self.maps = []
        self.titles = []
        self._title_of = {}

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def clear(self):
        self.pump(0)
        self.maps.clear()
        self.titles.clear()

    def title(self, window):
        return self._title_of.get(window, "")

    def _read_title(self, window):
        for atom in (self._net_wm_name, self._wm_name):
            kind, fmt = Atom(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            status = self._x.XGetWindowProperty(
                self._dpy, window, atom, 0, 4096, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
            if status != 0 or not data.value:
                continue
            raw = ctypes.string_at(data.value, count.value) if fmt.value == 8 else b""
            self._x.XFree(data)
            if raw:
                return raw.decode("utf-8", "replace")
        return None

    def _note_title(self, now, window):
        text = self._read_title(window)
        if text is not None and text != self._title_of.get(window):
            self._title_of[window] = text
            self.titles.append((now, window, text))

    def _handle(self, event, now):
        if event.type == CREATE_NOTIFY:
            w = event.create.window
            self._x.XSelectInput(self._dpy, w, PROPERTY_CHANGE_MASK)
            self._x.XFlush(self._dpy)
            # The title may have been set before the selection took effect.
            self._note_title(now, w)
        elif event.type == MAP_NOTIFY:
            if not event.map.override_redirect:
                self.maps.append((now, event.map.window))
        elif event.type == PROPERTY_NOTIFY:
            if event.property.atom in (self._net_wm_name, self._wm_name):
                self._note_title(now, event.property.window)
        elif event.type == DESTROY_NOTIFY:
            self._title_of.pop(event.destroy.window, None)

    def pump(self, timeout):
        """Handles every event that arrives within timeout seconds (none waited for at 0)."""
        deadline = time.monotonic() + timeout
        event = _XEvent()
        while True:
            while self._x.XPending(self._dpy):
                self._x.XNextEvent(self._dpy, ctypes.byref(event))
                self._handle(event, time.monotonic())
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self._fd], [], [], left)

    def wait_for(self, condition, timeout):
        """Pumps events until condition() returns a value other than None, or the timeout passes;
        returns that value or None."""
        deadline = time.monotonic() + timeout
        while True:
            found = condition()
            if found is not None:
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.pump(min(left, 0.05))

    def first_map(self, since):
        return next((t for t, _ in self.maps if t >= since), None)

    def first_title(self, since, match):
        return next((t for t, _, text in self.titles if t >= since and match(text)), None)

