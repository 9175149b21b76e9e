#pragma once

#include <memory>

#include "window/main_window.h"

namespace ui {

// Gives the main window its design-time state (places, captions, check marks, menus) and binds
// every event of its controls to its handler. Call it once, right after the record is made and
// before mainForm.load().
void buildMainWindow(window::MainWindow& m);

// A main window record, built.
std::unique_ptr<window::MainWindow> makeMainWindow(window::Services services,
                                                   player::MediaPlayer& player);

} // namespace ui
