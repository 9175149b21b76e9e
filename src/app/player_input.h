#pragma once

class QKeyEvent;

namespace window {
class MainWindow;
}

namespace app {

// How far the arrow keys seek, in seconds.
inline constexpr double kSeekStepSeconds = 5;

// The keys of a desktop player in the main window, beside the program's own (Esc, the menus'
// Ctrl shortcuts, the list's own keys): Space pauses what plays and plays what is paused or
// stopped, Left and Right seek back and forward by kSeekStepSeconds. Keys with Ctrl, Alt or Meta
// are left alone, and so are the keys a focused control uses itself: Space on a button presses
// it, the arrows move a slider. True when the key was used.
bool playerKey(window::MainWindow& m, const QKeyEvent& key);

// A double-click on the picture: the full-screen command, as its menu item runs it (video only,
// not while the window is on top). Where that leaves the picture full screen (nothing plays), it
// leaves full screen as the full-screen window's Esc does.
void pictureDoubleClicked(window::MainWindow& m);

} // namespace app
