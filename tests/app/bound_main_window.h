#pragma once

#include <memory>

#include "app/main_window_binding.h"
#include "player/fake/fake_player.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_desktop.h"
#include "ui/main_window.h"

namespace support {

// The real main window record on the Qt desktop, with the fake player and files in memory,
// bound as the program binds it. Start-up is not run: a test shows the window itself.
struct BoundMainWindow {
    toolkit::qt::QtClock clock;
    toolkit::qt::QtDesktop desktop{clock};
    FakeFiles files;
    FakeRandom random;
    player::FakePlayer player;
    std::unique_ptr<window::MainWindow> record =
        ui::makeMainWindow({desktop, files, random, clock}, player);
    window::MainWindow& m = *record;
    app::MainWindowBinding binding{m, desktop, nullptr};
};

} // namespace support
