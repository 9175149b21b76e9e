#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace player {

// How the picture is drawn: mpv's software renderer into an image, or mpv's OpenGL renderer
// (with hardware decoding where the GPU can) into an OpenGL widget.
enum class RenderPath { Software, OpenGL };

// What the probe of the machine found. The probe stops early: without a render node (and no
// override asking for OpenGL) it makes no GL context, and the GL fields stay empty.
struct RenderProbe {
    // Whether the window system can give OpenGL at all (not on the offscreen or minimal
    // platform).
    bool platformHasGl = false;
    // Whether the machine has a GPU render node (on Linux, a /dev/dri/renderD* device).
    bool renderNode = false;
    // Whether a GL context could be made and made current.
    bool glContext = false;
    std::string glRenderer;
    std::string glVendor;
};

// PELUMO_VIDEO_OUTPUT: "software" or "opengl" (in any case); anything else is no override.
std::optional<RenderPath> renderOverride(std::string_view value);

// Whether the window system named so (Qt's platform name) can give OpenGL.
bool platformHasGl(std::string_view platformName);

// Whether a GL renderer and vendor name a rasteriser that runs on the CPU (llvmpipe, softpipe,
// swrast, lavapipe, SwiftShader, Windows' GDI Generic or Basic Render Driver).
bool isSoftwareRasteriser(std::string_view renderer, std::string_view vendor);

// Whether a GL context is worth making to decide: only where OpenGL could win.
bool needsGlProbe(std::optional<RenderPath> override, bool platformHasGl, bool renderNode);

// The choice. OpenGL needs a context; then the override decides, and without one a real GPU
// does: a software rasteriser draws mpv's OpenGL output at two to four times the CPU of mpv's
// software renderer and drops frames.
RenderPath chooseRenderPath(const RenderProbe& probe, std::optional<RenderPath> override);

} // namespace player
