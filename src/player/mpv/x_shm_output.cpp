/*
 * Offers a shared-memory frame to write pixels into, then has the X server copy it onto a window.
 * A successful open has already attached a one-pixel segment as a trial; after that the caller
 * asks for a frame of its size, fills it row by row at the stride, and shows it. Segment and
 * graphics context are kept between calls and replaced when the size or the window changes.
 * Requests whose failure matters are sent in checked form and waited for, so a refusal comes back
 * as false or null.
 */
#include "player/mpv/x_shm_output.h"

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace player::mpv {

namespace {

// Must stay a multiple of 4, because show() gives the row length to the server in whole pixels.
constexpr std::size_t rowAlign = 64;

// Whether a request was carried out; waits for the X server's answer.
bool done(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

} // namespace

std::unique_ptr<XShmOutput> XShmOutput::open(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    // xcb_connect returns an object even on failure, and that object still has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    // From here on each early return closes the connection through the destructor.
    std::unique_ptr<XShmOutput> out(new XShmOutput(c));
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool shm = version != nullptr;
    std::free(version);
    if (!shm)
        return nullptr;
    // The frame is 'bgr0': blue, green, red and a spare byte, one 32-bit word a pixel.
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;
    bool words = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        words = words || (it.data->depth == 24 && it.data->bits_per_pixel == 32);
    if (!words)
        return nullptr;
    // A server that offers the extension may still be unable to reach this machine's memory (a
    // remote display, another IPC namespace): a first segment tells.
    if (!out->frame(1, 1))
        return nullptr;
    return out;
}

XShmOutput::XShmOutput(xcb_connection_t* connection) : connection_(connection) {}

XShmOutput::~XShmOutput() {
    // The segment and the graphics context go first, since releasing them needs the connection.
    freeSegment();
    if (gc_)
        xcb_free_gc(connection_, gc_);
    xcb_disconnect(connection_);
}

void XShmOutput::freeSegment() {
    if (segment_) {
        // Waits until the server has let go before the local mapping is removed.
        done(connection_, xcb_shm_detach_checked(connection_, segment_));
        segment_ = 0;
    }
    if (pixels_) {
        shmdt(pixels_);
        pixels_ = nullptr;
    }
    width_ = height_ = 0;
}

std::uint8_t* XShmOutput::frame(int width, int height) {
    if (pixels_ && width == width_ && height == height_)
        return pixels_;
    // The old segment goes before the new one is tried, so after a failure pixels_ is null and
    // show() returns false.
    freeSegment();
    if (width <= 0 || height <= 0)
        return nullptr;
    // Rounds up to whole 64-byte steps: a width of 100 needs 400 bytes and gets 448.
    stride_ = (static_cast<std::size_t>(width) * 4 + rowAlign - 1) / rowAlign * rowAlign;
    const int id =
        shmget(IPC_PRIVATE, stride_ * static_cast<std::size_t>(height), IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* at = shmat(id, nullptr, 0);
    const std::uint32_t segment = xcb_generate_id(connection_);
    const bool attached =
        at != reinterpret_cast<void*>(-1) &&
        done(connection_,
             xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 1));
    // Both sides hold it now (or it failed): it goes when both have let go, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (at != reinterpret_cast<void*>(-1))
            shmdt(at);
        return nullptr;
    }
    segment_ = segment;
    pixels_ = static_cast<std::uint8_t*>(at);
    width_ = width;
    height_ = height;
    return pixels_;
}

bool XShmOutput::useWindow(std::uint32_t window) {
    if (window == window_ && gc_)
        return true;
    if (gc_) {
        xcb_free_gc(connection_, gc_);
        gc_ = 0;
    }
    // Cleared before the queries, so that a failure part way leaves no window marked as ready.
    window_ = 0;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return false;
    depth_ = geometry->depth;
    std::free(geometry);
    if (depth_ != 24 && depth_ != 32)
        return false;
    const std::uint32_t gc = xcb_generate_id(connection_);
    const std::uint32_t noExposures = 0;
    if (!done(connection_, xcb_create_gc_checked(connection_, gc, window, XCB_GC_GRAPHICS_EXPOSURES,
                                                 &noExposures)))
        return false;
    gc_ = gc;
    window_ = window;
    return true;
}

bool XShmOutput::showBlack(std::uint32_t window) {
    if (!window || !useWindow(window))
        return false;
    const std::uint32_t black = 0;
    xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &black);
    // The largest rectangle the protocol can express; the server clips it to the window.
    const xcb_rectangle_t all{0, 0, 0xffff, 0xffff};
    const bool shown =
        done(connection_, xcb_poly_fill_rectangle_checked(connection_, window, gc_, 1, &all));
    // Forgetting the window makes the next useWindow() read its depth again and build a new
    // graphics context.
    if (!shown)
        window_ = 0;
    return shown;
}

bool XShmOutput::show(std::uint32_t window) {
    if (!pixels_ || !window || !useWindow(window))
        return false;
    if (depth_ == 32) {
        // A window with an alpha channel takes the spare byte for it.
        for (int y = 0; y < height_; ++y) {
            auto* p =
                reinterpret_cast<std::uint32_t*>(pixels_ + stride_ * static_cast<std::size_t>(y));
            // Stops at width_, as the padding at the end of a row is never put on the window.
            for (int x = 0; x < width_; ++x)
                p[x] |= 0xff000000u;
        }
    }
    // The image is declared stride_ / 4 pixels wide but only width_ are copied: for a width of
    // 100, 112 and 100. Passing width_ for both would slant the picture, each row starting 12
    // pixels early.
    const bool shown = done(
        connection_, xcb_shm_put_image_checked(
                         connection_, window, gc_, static_cast<std::uint16_t>(stride_ / 4),
                         static_cast<std::uint16_t>(height_), 0, 0,
                         static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_), 0,
                         0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0));
    if (!shown)
        window_ = 0;
    return shown;
}

} // namespace player::mpv
