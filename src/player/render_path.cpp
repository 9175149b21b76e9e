/*
 * Picks the renderer by pure functions of their arguments; nothing here touches a window or a GL
 * context. needsGlProbe decides from facts known without a context whether making one is
 * worthwhile, then chooseRenderPath judges the finished probe with the same override. Wherever the
 * first answers no, the second yields Software, so a skipped probe cannot change the choice.
 */
#include "player/render_path.h"

#include <algorithm>
#include <cctype>

namespace player {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter is needed because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::optional<RenderPath> renderOverride(std::string_view value) {
    const std::string v = lowered(value);
    if (v == "software")
        return RenderPath::Software;
    if (v == "opengl")
        return RenderPath::OpenGL;
    return std::nullopt;
}

bool platformHasGl(std::string_view platformName) {
    const std::string name = lowered(platformName);
    return !name.empty() && name != "offscreen" && name != "minimal" && name != "linuxfb" &&
           name != "vnc";
}

bool isSoftwareRasteriser(std::string_view renderer, std::string_view vendor) {
    // The newline keeps a name from matching across the join of the two strings.
    const std::string text = lowered(renderer) + '\n' + lowered(vendor);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe",
                             "swiftshader", "gdi generic", "microsoft basic render driver"})
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

bool needsGlProbe(std::optional<RenderPath> override, bool platformHasGl, bool renderNode) {
    if (!platformHasGl || override == RenderPath::Software)
        return false;
    return override == RenderPath::OpenGL || renderNode;
}

RenderPath chooseRenderPath(const RenderProbe& probe, std::optional<RenderPath> override) {
    if (!probe.platformHasGl || !probe.glContext || override == RenderPath::Software)
        return RenderPath::Software;
    if (override == RenderPath::OpenGL)
        return RenderPath::OpenGL;
    // An empty renderer name counts as software.
    if (!probe.renderNode || probe.glRenderer.empty() ||
        isSoftwareRasteriser(probe.glRenderer, probe.glVendor))
        return RenderPath::Software;
    return RenderPath::OpenGL;
}

} // namespace player
