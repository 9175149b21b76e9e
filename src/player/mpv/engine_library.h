#pragma once

#include <fluidsynth.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <memory>
#include <optional>
#include <string>

// libmpv and FluidSynth are opened at run time, not linked. Together they pull in some 240
// libraries, and a program linked with them maps and relocates every one of those before its
// first line runs, which would keep the window off the screen for about 150 ms. Opened on a thread
// of their own while the window is built, they cost the window nothing.

namespace player::mpv {

#define PELUMO_MPV_FUNCTIONS(X)                                                                    \
    X(mpv_create)                                                                                  \
    X(mpv_error_string)                                                                            \
    X(mpv_initialize)                                                                              \
    X(mpv_terminate_destroy)                                                                       \
    X(mpv_set_option)                                                                              \
    X(mpv_set_option_string)                                                                       \
    X(mpv_set_property)                                                                            \
    X(mpv_set_property_string)                                                                     \
    X(mpv_get_property)                                                                            \
    X(mpv_get_property_string)                                                                     \
    X(mpv_free)                                                                                    \
    X(mpv_observe_property)                                                                        \
    X(mpv_command)                                                                                 \
    X(mpv_command_ret)                                                                             \
    X(mpv_free_node_contents)                                                                      \
    X(mpv_wait_event)                                                                              \
    X(mpv_set_wakeup_callback)                                                                     \
    X(mpv_hook_add)                                                                                \
    X(mpv_hook_continue)                                                                           \
    X(mpv_request_log_messages)                                                                    \
    X(mpv_stream_cb_add_ro)                                                                        \
    X(mpv_render_context_create)                                                                   \
    X(mpv_render_context_free)                                                                     \
    X(mpv_render_context_render)                                                                   \
    X(mpv_render_context_set_update_callback)                                                      \
    X(mpv_render_context_update)

#define PELUMO_SYNTH_FUNCTIONS(X)                                                                  \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(fluid_set_log_function)                                                                      \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_get_settings)                                                                    \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_write_float)                                                                     \
    X(new_fluid_player)                                                                            \
    X(delete_fluid_player)                                                                         \
    X(fluid_player_add_mem)                                                                        \
    X(fluid_player_seek)                                                                           \
    X(fluid_player_play)

#define PELUMO_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;

// The libmpv calls the player makes, under their own names.
struct MpvApi {
    PELUMO_MPV_FUNCTIONS(PELUMO_DECLARE_ENTRY)
};

// The FluidSynth calls the MIDI synthesiser makes.
struct SynthApi {
    PELUMO_SYNTH_FUNCTIONS(PELUMO_DECLARE_ENTRY)
};

#undef PELUMO_DECLARE_ENTRY

// Which libraries to open: the versions the program was built against, by default.
struct LibraryNames {
    std::string mpv = PELUMO_MPV_LIBRARY;
    std::string synth = PELUMO_FLUIDSYNTH_LIBRARY;
};

struct EngineLibraries {
    MpvApi mpv;
    // Absent when FluidSynth cannot be opened; MIDI files then fail to open, nothing else does.
    std::optional<SynthApi> synth;
};

// Whether mpv took what a libmpv call asked ('result' of 0 or more). When it did not, says so on
// standard error in the program's words ('what': what it was asked, "pelumo: mpv refused <what>")
// and in mpv's own (mpv_error_string).
bool mpvTook(const MpvApi& api, int result, const std::string& what);
// The same words for a refusal that ends something, without saying them.
std::string mpvRefusal(const MpvApi& api, int result, const std::string& what);

// Opens both libraries and resolves every entry point; nullptr, with the reason in 'error', when
// libmpv or one of its entry points cannot be had. Safe on any thread. The libraries stay loaded
// until the process ends (mpv's threads may outlive any object that could close them).
std::unique_ptr<EngineLibraries> openEngineLibraries(const LibraryNames& names, std::string& error);

} // namespace player::mpv
