#pragma once

#include "toolkit/form.h"

namespace window {
class MainWindow;
}

namespace playback {

// How far the arrow keys seek, in seconds.
inline constexpr double seekStepSeconds = 5;

// A key pressed in the main window (key preview). Esc enters full screen and goes on to the
// control with the focus. The keys of a desktop player beside the program's own: Space pauses
// what plays and plays what is paused or stopped, Left and Right seek back and forward by
// seekStepSeconds, F11 is the full-screen command as its menu item runs it (nothing while stopped
// or on top). A key with Ctrl, Alt or Meta is left alone, and so is a key the focused control
// uses itself (Space on a button, the arrows on a slider). True when the key was used.
bool answerKey(window::MainWindow& m, const toolkit::KeyPress& key);

// A key pressed in the player's full-screen window: Space, Left and Right as in the main window,
// and F11 leaves full screen. Esc is the full-screen window's own (it leaves as well) and is not
// used here; the same keys are left alone as in the main window. True when the key was used.
bool answerFullScreenKey(window::MainWindow& m, const toolkit::KeyPress& key);

// Play and pause as one command: what plays pauses, anything else plays (a paused track goes on,
// a stopped one starts again).
void togglePause(window::MainWindow& m);

// Moves the track that plays or is paused by this many seconds, within the track; nothing when
// nothing seekable is open.
void seekBy(window::MainWindow& m, double seconds);

// A double-click on the picture: the full-screen command, as its menu item runs it (video only,
// not while the window is on top). Where that leaves the picture full screen (nothing plays), it
// leaves full screen as the full-screen window's Esc does.
void pictureDoubleClicked(window::MainWindow& m);

} // namespace playback
