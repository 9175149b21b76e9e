#pragma once

#include <string>
#include <vector>

#include "playback/track_advance.h"
#include "support/harness.h"
#include "toolkit/failure.h"

namespace playback_test {

// A main window as start-up leaves it for playback: margins, the list panel at 1800 and the
// window handle set; the window 6000 x 5000 in the normal state. Timer1 runs only the advance
// step, guarded as the poll loop runs it, so that ticks during a box behave as they do in the
// program without the poll loop's own layout work getting in the way; Timer2 does nothing.
struct Playback : support::Harness {
    Playback() {
        ui::MainWindow &w = m();
        w.st.normalMargin = 130;
        w.st.maximizedMargin = 190;
        w.pv.listPanelWidth = 1800;
        w.st.mainHwnd = ui::Form1Handle;
        w.Form1.design(0, 0, 6000, 5000);
        w.Timer1.onTimer = [&w] {
            toolkit::ResumeNext rn;
            rn.step([&] { playback::ddr(w); });
        };
        w.Timer2.onTimer = {};
    }

    // Appends a row whose file exists (or not) to both lists; the title is the file name.
    void track(const std::string &name, bool exists = true) {
        const std::string path = "/media/" + name;
        if (exists)
            files.files[path] = "data";
        m().List2.addItem(path);
        m().List1.addItem(name);
    }

    void sequential() { m().rand.setChecked(false); }

    std::vector<std::string> titles() { return m().List1.items(); }
    std::vector<std::string> paths() { return m().List2.items(); }

    // The paths handed to the player, in order.
    std::vector<std::string> puts() {
        std::vector<std::string> out;
        for (const auto &c : player.calls)
            if (c.rfind("put:", 0) == 0)
                out.push_back(c.substr(4));
        return out;
    }
};

} // namespace playback_test
