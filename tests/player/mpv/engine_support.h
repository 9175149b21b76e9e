#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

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

// A folder of this process's own in the temporary folder, made with a name no other process can
// have and removed when the process ends; the files a test makes go there.
inline const std::filesystem::path& scratch() {
    static const struct Folder {
        Folder() {
            std::string name = (std::filesystem::temp_directory_path() / "pelumo-engine-XXXXXX");
            if (::mkdtemp(name.data()))
                path = name;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    } folder;
    return folder.path;
}

// A mono 16-bit WAV of 8000 samples a second in the scratch folder: a sine of 'hertz' at
// 'amplitude' (of 32767), or silence with a zero frequency.
inline std::filesystem::path toneWav(int seconds, int hertz = 0, int amplitude = 0) {
    const auto path = scratch() / ("tone_" + std::to_string(seconds) + "_" + std::to_string(hertz) +
                                   "_" + std::to_string(amplitude) + ".wav");
    const std::uint32_t rate = 8000, samples = rate * std::uint32_t(seconds);
    std::ofstream f(path, std::ios::binary);
    const auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + samples * 2);
    f << "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f << "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(std::uint16_t(std::int16_t(
            std::lround(amplitude * std::sin(2 * 3.14159265358979 * hertz * i / rate)))));
    return path;
}

// How long a wait for something the engine does within a second or so may take before it counts
// as a fault: long enough for a loaded two-core machine under the sanitizers. The checks of what
// must not happen within a time are separate and short.
inline constexpr std::chrono::seconds deadline{30};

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
