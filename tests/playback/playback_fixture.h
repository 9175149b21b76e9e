#pragma once

#include <string>
#include <vector>

#include "playback/track_advance.h"
#include "support/harness.h"
#include "toolkit/failure.h"

namespace playback_test {

// A main window as start-up leaves it for playback: the list panel at 1800 and the
// window handle set; the window 6000 x 5000 in the normal state. pollTimer runs only the advance
// step, guarded as the poll loop runs it, so that ticks during a box behave as they do in the
// program without the poll loop's own layout work getting in the way; blinkTimer does nothing.
struct Playback : support::Harness {
    Playback() {
        window::MainWindow& w = m();
        w.shared.listPanelWidth = 1800;
        w.state.mainWindowHandle = window::MainWindowId;
        w.mainForm.design(0, 0, 6000, 5000);
        w.pollTimer.onTimer = [&w] {
            toolkit::SkipFailures guard;
            guard.run([&] { playback::serveAdvanceRequest(w); });
        };
        w.blinkTimer.onTimer = {};
    }

    // Appends a row whose file exists (or not) to both lists; the title is the file name.
    void track(const std::string& name, bool exists = true) {
        const std::string path = "/media/" + name;
        if (exists)
            files.files[path] = "data";
        m().playlist.append(path, name);
    }

    void sequential() { m().randomPlayItem.setChecked(false); }

    std::vector<std::string> titles() { return m().titleList.items(); }
    std::vector<std::string> paths() { return m().pathList.items(); }

    // The paths handed to the player, in order.
    std::vector<std::string> puts() {
        std::vector<std::string> out;
        for (const auto& c : player.calls)
            if (c.rfind("put:", 0) == 0)
                out.push_back(c.substr(4));
        return out;
    }
};

} // namespace playback_test
