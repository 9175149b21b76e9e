// The X server's own events about the form's window, read before Qt turns them into its geometry,
// and the few X requests the binding makes itself.
//
// The server counts device pixels; Qt and the window sync count logical ones, which are the
// device pixels over the scale of the screen they are on (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS
// or the screen's own), counted from the screen's top-left, as Qt maps them itself. Every place
// and size read from the server or sent to it is converted here, and nowhere else.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_form_internal.h"

namespace toolkit::qt {

namespace {

// A screen's scale and the top-left it is counted from (the same in both kinds of pixels).
struct ScreenScale {
    QPoint origin;
    qreal factor = 1;
};

ScreenScale scaleOf(const QScreen* screen) {
    if (!screen)
        return {};
    return {screen->geometry().topLeft(), screen->devicePixelRatio()};
}

// The scale of the screen a place is on, in device pixels ('device') or logical ones; the
// window's own screen where the place is on none or not told.
ScreenScale scaleAt(const QWindow* window, std::optional<Point> at, bool device) {
    QScreen* own = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!own)
        return {};
    if (at) {
        const QPoint p(at->x, at->y);
        for (QScreen* screen : own->virtualSiblings()) {
            const ScreenScale s = scaleOf(screen);
            const QRect logical = screen->geometry();
            const QRect r = device ? QRect(s.origin, QSize(qRound(logical.width() * s.factor),
                                                           qRound(logical.height() * s.factor)))
                                   : logical;
            if (r.contains(p))
                return s;
        }
    }
    return scaleOf(own);
}

int toLogical(int device, qreal factor) {
    return qRound(device / factor);
}

int toDevice(int logical, qreal factor) {
    return qRound(logical * factor);
}

Point toLogical(Point device, const ScreenScale& s) {
    return Point{s.origin.x() + toLogical(device.x - s.origin.x(), s.factor),
                 s.origin.y() + toLogical(device.y - s.origin.y(), s.factor)};
}

Point toDevice(Point logical, const ScreenScale& s) {
    return Point{s.origin.x() + toDevice(logical.x - s.origin.x(), s.factor),
                 s.origin.y() + toDevice(logical.y - s.origin.y(), s.factor)};
}

Size toLogical(Size device, const ScreenScale& s) {
    return Size{toLogical(device.width, s.factor), toLogical(device.height, s.factor)};
}

Size toDevice(Size logical, const ScreenScale& s) {
    return Size{toDevice(logical.width, s.factor), toDevice(logical.height, s.factor)};
}

} // namespace

std::unique_ptr<QtForm::XcbReports> QtForm::XcbReports::attach(QtForm& form) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* c = x11->connection();
    form.window_->winId();
    // Qt's own native window, which Qt may make anew (the widget's id can lag behind it).
    const auto window = static_cast<std::uint32_t>(form.window_->windowHandle()->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return nullptr;
    const std::uint32_t root = tree->root;
    const std::uint32_t parent = tree->parent;
    free(tree);
    auto intern = [c](const char* name) -> std::uint32_t {
        xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const std::uint32_t atom = a ? a->atom : 0;
        free(a);
        return atom;
    };
    Atoms atoms{intern("_NET_FRAME_EXTENTS"),
                intern("_NET_WM_STATE"),
                intern("_NET_WM_STATE_MAXIMIZED_VERT"),
                intern("_NET_WM_STATE_MAXIMIZED_HORZ"),
                intern("_NET_WM_STATE_HIDDEN"),
                intern("_NET_WM_STATE_FULLSCREEN"),
                intern("WM_STATE"),
                intern("_NET_WM_STATE_ABOVE")};
    std::unique_ptr<XcbReports> r(new XcbReports(form, c, window, root, atoms));
    r->parent_ = parent;
    QCoreApplication::instance()->installNativeEventFilter(r.get());
    return r;
}

QtForm::XcbReports::XcbReports(QtForm& form, xcb_connection_t* c, std::uint32_t window,
                               std::uint32_t root, Atoms atoms)
    : form_(form), c_(c), window_(window), root_(root), parent_(root), atoms_(atoms) {}

QtForm::XcbReports::~XcbReports() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtForm::XcbReports::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    const bool synthetic = ev->response_type & 0x80;
    const WindowSync::Time at = form_.now();
    switch (ev->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
        if (e->window != window_ || e->event != window_)
            return false;
        // A real report of a framed window tells its place in the frame, not on the screen.
        std::optional<Point> pos;
        if (synthetic || parent_ == root_)
            pos = Point{e->x, e->y};
        const ScreenScale scale = scaleAt(qtWindow(), pos, true);
        if (pos)
            pos = toLogical(*pos, scale);
        form_.sync_.configured(toLogical(Size{e->width, e->height}, scale), pos, at);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
        if (e->window != window_)
            return false;
        parent_ = e->parent;
        return false;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
        if (e->window != window_ || e->event != window_)
            return false;
        // The state the window was mapped in may have been lost on the way (a window manager
        // still letting go of the window when it was asked for again): on top is asked once
        // more, which changes nothing where it holds.
        if (above_ && atoms_.netState && atoms_.above)
            askAbove(true);
        form_.sync_.mapped(at);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
        if (e->window != window_ || e->event != window_)
            return false;
        form_.sync_.unmapped(at);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (e->window != window_)
            return false;
        if (e->atom == atoms_.frameExtents && atoms_.frameExtents &&
            e->state == XCB_PROPERTY_NEW_VALUE)
            readFrame();
        else if ((e->atom == atoms_.netState && atoms_.netState) ||
                 (e->atom == atoms_.wmState && atoms_.wmState))
            readState();
        else
            return false;
        break;
    }
    default:
        return false;
    }
    // What the reports ask for is done once Qt has handled the event, not inside its dispatch.
    form_.postDrain();
    return false;
}

const QWindow* QtForm::XcbReports::qtWindow() const {
    return form_.window_->windowHandle();
}

void QtForm::XcbReports::readFrame() {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, atoms_.frameExtents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (!p)
        return;
    if (p->format == 32 && xcb_get_property_value_length(p) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
        // left, right, top, bottom
        const qreal f = scaleAt(qtWindow(), std::nullopt, true).factor;
        form_.sync_.frameExtents(Margins{toLogical(int(v[0]), f), toLogical(int(v[2]), f),
                                         toLogical(int(v[1]), f), toLogical(int(v[3]), f)},
                                 form_.now());
    }
    free(p);
}

void QtForm::XcbReports::readState() {
    // The state as the window manager tells it, in the order of its other reports (Qt tells it
    // later, after the frame and the size of the new state have been taken). The manager keeps it
    // in WM_STATE and in _NET_WM_STATE; a change of either is one report of the state both say.
    bool iconic = false, maxVert = false, maxHorz = false, full = false;
    if (xcb_get_property_reply_t* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, atoms_.wmState, atoms_.wmState, 0, 2), nullptr)) {
        if (p->format == 32 && xcb_get_property_value_length(p) >= 4)
            iconic = static_cast<const std::uint32_t*>(xcb_get_property_value(p))[0] == 3;
        free(p);
    }
    if (xcb_get_property_reply_t* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, atoms_.netState, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        if (p->format == 32) {
            const auto* a = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
            const int n = xcb_get_property_value_length(p) / 4;
            for (int i = 0; i < n; ++i) {
                iconic = iconic || a[i] == atoms_.hidden;
                maxVert = maxVert || a[i] == atoms_.maxVert;
                maxHorz = maxHorz || a[i] == atoms_.maxHorz;
                full = full || a[i] == atoms_.fullScreen;
            }
        }
        free(p);
    }
    const WindowState state = iconic                         ? WindowState::Minimized
                              : (maxVert && maxHorz) || full ? WindowState::Maximized
                                                             : WindowState::Normal;
    form_.sync_.stateReported(state, form_.now());
}

void QtForm::XcbReports::configure(const Rect& client) {
    const ScreenScale scale = scaleAt(qtWindow(), client.pos, false);
    const Point pos = toDevice(client.pos, scale);
    const Size size = toDevice(client.size, scale);
    const std::uint32_t values[] = {std::uint32_t(pos.x), std::uint32_t(pos.y),
                                    std::uint32_t(std::max(1, size.width)),
                                    std::uint32_t(std::max(1, size.height))};
    xcb_configure_window(c_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c_);
}

void QtForm::XcbReports::askAbove(bool above) {
    // A mapped window's state is the window manager's: it is asked (EWMH _NET_WM_STATE, 1 to
    // add, 0 to remove, from an application).
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window_;
    e.type = atoms_.netState;
    e.data.data32[0] = above ? 1 : 0;
    e.data.data32[1] = atoms_.above;
    e.data.data32[3] = 1;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

void QtForm::XcbReports::setAbove(bool above) {
    above_ = above;
    if (!atoms_.netState || !atoms_.above)
        return;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
    const bool unmapped = !a || a->map_state == XCB_MAP_STATE_UNMAPPED;
    free(a);
    if (!unmapped) {
        askAbove(above);
        return;
    }
    // An unmapped window tells the state it is to be mapped in by the property itself; Qt keeps
    // what the property holds when it maps the window.
    std::vector<std::uint32_t> states;
    if (xcb_get_property_reply_t* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, atoms_.netState, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        if (p->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
            states.assign(v, v + xcb_get_property_value_length(p) / 4);
        }
        free(p);
    }
    std::erase(states, atoms_.above);
    if (above)
        states.push_back(atoms_.above);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atoms_.netState, XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.data());
    xcb_flush(c_);
}

void QtForm::XcbReports::setTransientFor(std::uintptr_t owner) {
    const auto id = static_cast<std::uint32_t>(owner);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &id);
    xcb_flush(c_);
}

std::optional<Rect> QtForm::XcbReports::geometry() const {
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window_, root_, 0, 0), nullptr);
    std::optional<Rect> r;
    if (g && t) {
        const Point pos{t->dst_x, t->dst_y};
        const ScreenScale scale = scaleAt(qtWindow(), pos, true);
        r = Rect{toLogical(pos, scale), toLogical(Size{g->width, g->height}, scale)};
    }
    free(g);
    free(t);
    return r;
}

} // namespace toolkit::qt
