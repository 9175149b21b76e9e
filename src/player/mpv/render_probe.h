#pragma once

#include <optional>
#include <string>

#include "player/render_path.h"

namespace player::mpv {

// What this machine offers the picture, found as cheaply as the choice allows: the override
// from PELUMO_VIDEO_OUTPUT, Qt's platform, a GPU render node (a stat of /dev/dri), and only
// where OpenGL could still win a GL context on an offscreen surface for its renderer's name.
// Without a render node nothing of OpenGL is loaded. Call it on the GUI thread, once the window
// is up: the context probe loads the GL driver.
RenderProbe probeRender(std::optional<RenderPath> override);

// PELUMO_VIDEO_OUTPUT as the rule reads it.
std::optional<RenderPath> renderOverrideFromEnvironment();

} // namespace player::mpv
