#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "player/mpv/mpv_player.h"

namespace player::mpv::testing {

// FluidSynth's entry points, opened once for the test program.
inline const SynthApi* synthApi() {
    static const std::unique_ptr<EngineLibraries> libs = [] {
        std::string error;
        return openEngineLibraries(LibraryNames{}, error);
    }();
    return libs && libs->synth ? &*libs->synth : nullptr;
}

inline std::string media(const std::string& name) {
    return std::string(PELUMO_TEST_DATA) + "/" + name;
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
template <class F> bool waitFor(F condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The real player with null outputs inside a parent window, as the main window holds it.
struct EngineFixture {
    EngineFixture() : player(&window, Options{.nullOutputs = true}) { window.resize(800, 600); }
    QWidget window;
    MpvPlayer player;
};

} // namespace player::mpv::testing
