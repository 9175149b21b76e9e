#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace player::mpv {

// The software picture's way to the X server without a copy: each frame is rendered into a
// shared-memory segment that the X server reads (MIT-SHM) and put on the picture's own X window,
// as VLC's and mpv's X11 outputs do, where the picture painted through Qt would be copied once
// more into the window's backing store on the GUI thread. It has an X connection of its own, used
// by one thread only (the render thread); every put waits for the X server's answer, so the
// segment is free again when the next frame is rendered into it, and an error (a window that has
// gone) is seen at once.
class XShmOutput {
public:
    // nullptr where the display cannot be reached, offers no MIT-SHM or cannot attach this
    // process's segments (a remote display), or its 24-bit pixels are not 32-bit little-endian
    // words (the frame's layout).
    static std::unique_ptr<XShmOutput> open(const char* display);
    ~XShmOutput();
    XShmOutput(const XShmOutput&) = delete;
    XShmOutput& operator=(const XShmOutput&) = delete;

    // A frame of the given size to render into, its rows 64-byte aligned; a new segment when the
    // size changes. nullptr when no segment can be had.
    std::uint8_t* frame(int width, int height);
    std::size_t stride() const { return stride_; }
    // Puts the whole frame on 'window' at its top-left corner; false when the X server refused
    // it (the window has gone).
    bool show(std::uint32_t window);
    // Fills 'window' black, the frame kept as it is (a picture hidden for the moment).
    bool showBlack(std::uint32_t window);

private:
    explicit XShmOutput(xcb_connection_t* connection);
    void freeSegment();
    bool useWindow(std::uint32_t window);

    xcb_connection_t* connection_;
    std::uint32_t segment_ = 0; // the X server's name for it, 0 for none
    std::uint8_t* pixels_ = nullptr;
    std::size_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
};

} // namespace player::mpv
