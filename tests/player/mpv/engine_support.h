#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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

// A mono 16-bit WAV of 8000 samples a second in the temporary folder: a sine of 'hertz' at
// 'amplitude' (of 32767), or silence with a zero frequency.
inline std::filesystem::path toneWav(int seconds, int hertz = 0, int amplitude = 0) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("pelumo_tone_" + std::to_string(::getpid()) + "_" + std::to_string(seconds) +
                       "_" + std::to_string(hertz) + ".wav");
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
