/*
 * Gathers what the choice between software and OpenGL drawing depends on, cheapest test first.
 * Each step that rules OpenGL out ends the work, and fields of skipped steps keep their defaults.
 */
#include "player/mpv/render_probe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <dirent.h>
#endif

namespace player::mpv {

namespace {

// Looks for an entry such as renderD128; a directory that cannot be opened counts as no render
// node.
bool hasRenderNode() {
#if defined(__linux__)
    DIR* dir = opendir("/dev/dri");
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
#else
    // Elsewhere the GL renderer's name alone decides.
    return true;
#endif
}

// On failure it returns with the GL fields untouched, so glContext is set only once a context has
// really been made current.
void probeContext(RenderProbe& probe) {
    QOpenGLContext context;
    if (!context.create())
        return;
    QOffscreenSurface surface;
    // The surface takes the format the context actually got, as makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return;
    QOpenGLFunctions* gl = context.functions();
    const auto text = [gl](GLenum name) {
        // glGetString may return null, which std::string cannot be built from; the copy also
        // outlives the context that owns the text.
        const auto* s = reinterpret_cast<const char*>(gl->glGetString(name));
        return std::string(s ? s : "");
    };
    probe.glContext = true;
    probe.glRenderer = text(GL_RENDERER);
    probe.glVendor = text(GL_VENDOR);
    context.doneCurrent();
}

} // namespace

std::optional<RenderPath> renderOverrideFromEnvironment() {
    const char* value = std::getenv("PELUMO_VIDEO_OUTPUT");
    return value ? renderOverride(value) : std::nullopt;
}

RenderProbe probeRender(std::optional<RenderPath> override) {
    RenderProbe probe;
    probe.platformHasGl = platformHasGl(QGuiApplication::platformName().toStdString());
    // A forced software path returns here, before /dev/dri is read or a context made.
    if (!probe.platformHasGl || override == RenderPath::Software)
        return probe;
    probe.renderNode = hasRenderNode();
    if (needsGlProbe(override, probe.platformHasGl, probe.renderNode))
        probeContext(probe);
    return probe;
}

} // namespace player::mpv
