#include "player/mpv/engine_library.h"

#include <QLibrary>
#include <cstdio>

#include "player/mpv/engine_dependencies.h"

#if defined(__unix__)
#include <dlfcn.h>
#endif

namespace player::mpv {

namespace {

// Resolves every entry of 'table' from 'lib'; false, naming the first missing one, otherwise.
#define PELUMO_RESOLVE_ENTRY(name)                                                                 \
    table.name = reinterpret_cast<decltype(table.name)>(lib.resolve(#name));                       \
    if (!table.name) {                                                                             \
        error = lib.fileName().toStdString() + ": no " #name;                                      \
        return false;                                                                              \
    }

bool resolveAll(QLibrary& lib, MpvApi& table, std::string& error) {
    PELUMO_MPV_FUNCTIONS(PELUMO_RESOLVE_ENTRY)
    return true;
}

bool resolveAll(QLibrary& lib, SynthApi& table, std::string& error) {
    PELUMO_SYNTH_FUNCTIONS(PELUMO_RESOLVE_ENTRY)
    return true;
}

#undef PELUMO_RESOLVE_ENTRY

bool open(QLibrary& lib, const std::string& name, std::string& error) {
    lib.setFileName(QString::fromStdString(name));
    if (lib.load())
        return true;
    error = lib.errorString().toStdString();
    return false;
}

} // namespace

std::string mpvRefusal(const MpvApi& api, int result, const std::string& what) {
    return "mpv refused " + what + ": " + api.mpv_error_string(result);
}

bool mpvTook(const MpvApi& api, int result, const std::string& what) {
    if (result >= 0)
        return true;
    std::fprintf(stderr, "pelumo: %s\n", mpvRefusal(api, result, what).c_str());
    return false;
}

std::unique_ptr<EngineLibraries> openEngineLibraries(const LibraryNames& names,
                                                     std::string& error) {
#if defined(__unix__)
    // The loader holds one lock for the whole of a load, and the GUI thread needs it now and then
    // (for its own plugins, and the first time it uses a thread-local object of a library):
    // opened at once, libmpv's 240 libraries would keep it waiting for about 100 ms. One at a
    // time, each load is short. A name that cannot be opened is left to the final load.
    for (const char* const* name = engineDependencies; *name; ++name)
        dlopen(*name, RTLD_LAZY | RTLD_LOCAL);
#endif
    auto libs = std::make_unique<EngineLibraries>();
    // The QLibrary objects may go: destroying one never unloads what it loaded.
    QLibrary mpv;
    if (!open(mpv, names.mpv, error) || !resolveAll(mpv, libs->mpv, error))
        return nullptr;
    QLibrary synth;
    std::string synthError;
    SynthApi synthApi;
    if (open(synth, names.synth, synthError) && resolveAll(synth, synthApi, synthError))
        libs->synth = synthApi;
    return libs;
}

} // namespace player::mpv
