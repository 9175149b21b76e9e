#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"
#include "toolkit/form.h"

namespace window {
class MainWindow;
}

namespace shell {

// What a desktop's media controls (MPRIS) ask of the program, done as its own controls do it:
// play, pause, stop, seeking and the volume as the player's control bar, play-pause as Space,
// next as the next command, previous as a click on the row above, shuffle as the random-play item,
// raise as the tray's show, and an opened URI as a file on the command line. Positions and lengths
// are in microseconds, the controls' own unit.

// Play and pause as the control bar's buttons do them; play-pause as Space does it. A stop is the
// bar's stop: the poll loop then finds the player stopped and moves on to the next track, as after
// every stop.
void playFromControls(window::MainWindow& m);
void pauseFromControls(window::MainWindow& m);
void playPauseFromControls(window::MainWindow& m);
void stopFromControls(window::MainWindow& m);
void nextFromControls(window::MainWindow& m);
// The row above the playing one, as playback::startPreviousTrack chooses it.
void previousFromControls(window::MainWindow& m);

// The keyboard's media keys, in the main window and in full screen alike, do what the desktop's
// media controls ask: the play key plays and pauses as play-pause, the pause key pauses, the
// stop, next and previous keys stop, go on and go back. A held key acts once. True when the key is
// one of them; a media key with Ctrl, Alt or Meta is left alone.
bool answerMediaKey(window::MainWindow& m, const toolkit::KeyPress& key);
// A key in the main window: a media key, else the player's keys (playback::answerKey).
bool answerMainWindowKey(window::MainWindow& m, const toolkit::KeyPress& key);
// A key in the player's full-screen window: a media key, else playback::answerFullScreenKey.
bool answerFullScreenKey(window::MainWindow& m, const toolkit::KeyPress& key);

// Whether what is open can be moved in: it plays or is paused, and the player can seek in it.
bool controlsCanSeek(window::MainWindow& m);
// Where the open track is (0 unless it plays or is paused), and how long it runs (0 while that is
// not known).
std::int64_t controlsPosition(window::MainWindow& m);
std::int64_t controlsLength(window::MainWindow& m);

enum class SeekOutcome { Nothing, Moved, NextTrack };
// Seek by an offset from where the track is: a place before the start is the start, a place
// beyond the end is the next track, for any offset (a sum beyond the 64-bit range is beyond the
// end or before the start).
SeekOutcome seekFromControls(window::MainWindow& m, std::int64_t offset);
// Seek to a place of the track: one before the start or beyond the end is not moved to.
SeekOutcome setPositionFromControls(window::MainWindow& m, std::int64_t position);

// The control bar's volume, 0 to 1 for the controls' 0 to 100; a value beyond is the nearest end,
// and a value that is no number changes nothing.
double controlsVolume(window::MainWindow& m);
void setVolumeFromControls(window::MainWindow& m, double volume);

// Shuffle is the random-play item: set through its click, as the user sets it.
bool controlsShuffle(window::MainWindow& m);
void setShuffleFromControls(window::MainWindow& m, bool on);

// Brings a window minimized into the tray back as the tray's show does.
void raiseFromControls(window::MainWindow& m);

// What OpenUri takes: a file: URI of this machine, by the command line's rules (a folder stands
// for its files, another host's file and a file of a kind the drop does not take are refused).
// A plain path is no URI, and a folder with nothing in it that the drop takes is refused too,
// since nothing would open. The paths it stands for, or why it is refused.
Operand operandOfUri(std::string_view uri, const std::string& currentFolder,
                     const FolderLister& listFolder);

} // namespace shell
