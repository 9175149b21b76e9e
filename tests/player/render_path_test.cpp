/*
 * Checks the choice between OpenGL and software rendering with hand-filled probes, so no display,
 * GPU or GL library is needed. The tables cover the choice itself, with and without an override,
 * then the reading of the override's text and of the platform's name. The last table covers the
 * earlier question of whether a context is worth probing, and its answers have to agree with the
 * choice: a probe is skipped where its result could not lead to OpenGL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player/render_path.h"

namespace player {
namespace {

// A hardware renderer whose name also contains "LLVM", as llvmpipe's does, so that word alone must
// not be taken as a sign of software rendering.
constexpr const char* radeon =
    "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)";

// A machine with a render node, a context on an X11 or Wayland platform, and this renderer.
RenderProbe withRenderer(std::string renderer, std::string vendor) {
    // Everything that OpenGL needs is present here, so a test can switch off one condition and see
    // its effect alone.
    return {.platformHasGl = true,
            .renderNode = true,
            .glContext = true,
            .glRenderer = std::move(renderer),
            .glVendor = std::move(vendor)};
}

TEST(RenderPath, TheRendererDecidesWithoutAnOverride) {
    struct Case {
        const char* renderer;
        const char* vendor;
        RenderPath path;
    };
    // The software renderers are recognised by name, also in the middle of a longer one, as with
    // SwiftShader inside the ANGLE string. "Mesa" does not settle it, since it stands in the Intel
    // GPU's name as well as in the names and vendors of software renderers.
    for (const Case c : {
             Case{radeon, "AMD", RenderPath::OpenGL},
             Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", RenderPath::OpenGL},
             Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", "NVIDIA Corporation", RenderPath::OpenGL},
             Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa/X.org", RenderPath::Software},
             Case{"softpipe", "Mesa/X.org", RenderPath::Software},
             Case{"Software Rasterizer", "Mesa Project", RenderPath::Software},
             Case{"Mesa DRI swrast", "Mesa Project", RenderPath::Software},
             Case{"lavapipe", "Mesa", RenderPath::Software},
             Case{"Google SwiftShader", "Google Inc.", RenderPath::Software},
             Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))", "Google Inc.",
                  RenderPath::Software},
             Case{"GDI Generic", "Microsoft Corporation", RenderPath::Software},
             Case{"D3D12 (Microsoft Basic Render Driver)", "Microsoft Corporation",
                  RenderPath::Software},
             // A context that names no renderer says nothing about the GPU.
             Case{"", "", RenderPath::Software},
         }) {
        EXPECT_EQ(chooseRenderPath(withRenderer(c.renderer, c.vendor), std::nullopt), c.path)
            << c.renderer;
    }
}

TEST(RenderPath, WithoutAGpuOrAContextOrAGlPlatformItIsSoftware) {
    // Each probe below fails for its own reason. This one and the offscreen one keep the Radeon's
    // name, so a good renderer name must not outweigh a missing render node or a platform without
    // GL.
    RenderProbe noNode = withRenderer(radeon, "AMD");
    noNode.renderNode = false;
    RenderProbe noContext = withRenderer("", "");
    noContext.glContext = false;
    RenderProbe offscreen = withRenderer(radeon, "AMD");
    offscreen.platformHasGl = false;
    for (const RenderProbe& probe : {noNode, noContext, offscreen, RenderProbe{}})
        EXPECT_EQ(chooseRenderPath(probe, std::nullopt), RenderPath::Software)
            << probe.renderNode << probe.glContext << probe.platformHasGl;
}

TEST(RenderPath, TheOverrideWinsWhereAContextCanBeMade) {
    const RenderProbe gpu = withRenderer(radeon, "AMD");
    const RenderProbe llvmpipe = withRenderer("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa/X.org");
    RenderProbe xvfb = llvmpipe; // an X server with GLX through Mesa and no GPU at all
    xvfb.renderNode = false;
    // Built on the machine without a GPU, so it lacks the render node too; what sets it apart from
    // xvfb is the missing context and the empty renderer name.
    RenderProbe noContext = xvfb;
    noContext.glContext = false;
    noContext.glRenderer.clear();
    RenderProbe offscreen = gpu;
    offscreen.platformHasGl = false;

    struct Case {
        const char* what;
        RenderProbe probe;
        std::optional<RenderPath> override;
        RenderPath path;
    };
    // An override of OpenGL beats both a software renderer's name and a missing render node, but
    // not a missing context or a platform without GL, where the answer falls back to software. An
    // override of software wins even on a GPU.
    for (const Case& c : {
             Case{"software on a GPU", gpu, RenderPath::Software, RenderPath::Software},
             Case{"opengl on llvmpipe", llvmpipe, RenderPath::OpenGL, RenderPath::OpenGL},
             Case{"opengl without a render node", xvfb, RenderPath::OpenGL, RenderPath::OpenGL},
             Case{"opengl with no context", noContext, RenderPath::OpenGL, RenderPath::Software},
             Case{"opengl offscreen", offscreen, RenderPath::OpenGL, RenderPath::Software},
         }) {
        EXPECT_EQ(chooseRenderPath(c.probe, c.override), c.path) << c.what;
    }
}

TEST(RenderPath, TheEnvironmentValueAndThePlatformName) {
    EXPECT_EQ(renderOverride("software"), RenderPath::Software);
    // Capital letters are accepted in the value.
    EXPECT_EQ(renderOverride("OpenGL"), RenderPath::OpenGL);
    // The whole value has to match: the abbreviation "gl" and "opengl " with a trailing space both
    // count as no override, which leaves the decision to the probe.
    for (const char* none : {"", "gl", "auto", "opengl ", "vulkan"})
        EXPECT_EQ(renderOverride(none), std::nullopt) << '"' << none << '"';

    for (const char* gl : {"xcb", "wayland", "eglfs", "windows", "cocoa"})
        EXPECT_TRUE(platformHasGl(gl)) << gl;
    // An empty platform name counts as one without GL.
    for (const char* noGl : {"offscreen", "minimal", "linuxfb", "vnc", ""})
        EXPECT_FALSE(platformHasGl(noGl)) << noGl;
}

// The context probe (a GL library load) is made only where OpenGL could be chosen.
TEST(RenderPath, AContextIsProbedOnlyWhereOpenGlCouldWin) {
    struct Case {
        std::optional<RenderPath> override;
        bool platform;
        bool renderNode;
        bool probe;
    };
    // Without an override, a probe needs both the platform and a render node. An override of
    // OpenGL drops the need for the node but not for the platform, and one of software never needs
    // a probe.
    for (const Case c : {
             Case{std::nullopt, true, false, false},
             Case{std::nullopt, true, true, true},
             Case{std::nullopt, false, true, false},
             Case{RenderPath::Software, true, true, false},
             Case{RenderPath::OpenGL, true, false, true},
             Case{RenderPath::OpenGL, false, false, false},
         }) {
        // The failure message shows -1 for the override where none is set.
        EXPECT_EQ(needsGlProbe(c.override, c.platform, c.renderNode), c.probe)
            << c.platform << c.renderNode << (c.override ? int(*c.override) : -1);
    }
}

} // namespace
} // namespace player
