#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/picture.h"

namespace toolkit {

class Form;
class MenuItem;

// ---- Message boxes -------------------------------------------------------------------------

enum class MsgIcon { None, Error, Question, Warning, Information };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageBoxSpec {
    std::string text;
    std::string title; // empty: the program's name
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0 the first button, 1 the second
};

// ---- File dialogs --------------------------------------------------------------------------

struct FileFilter {
    std::string description; // "ﾌﾟﾚｲﾘｽﾄ(*.m3u)"
    std::string pattern;     // "*.m3u"
};

struct FileDialogSpec {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;          // 1-based, as the common dialog counts
    bool fileMustExist = false;   // open: only an existing file can be chosen
    bool overwritePrompt = false; // save: the dialog asks before an existing name is taken
    // When true (the default of the platform dialog) the folder of the chosen file becomes the
    // process's current folder, so that relative paths read from it resolve there.
    bool changeCurrentFolder = true;
    std::string initialName;
};

struct FileDialogResult {
    bool accepted = false; // false: cancelled or failed (the dialog returned 0)
    std::string fileName;  // the chosen path (UTF-8; like every file name, it holds no NUL)
    int filterIndex = 0;   // 1-based index of the filter in force when the user chose
};

// ---- Tray ----------------------------------------------------------------------------------

// What the tray icon shows: one of the program's pictures, and its tip, a text of at most 63
// UTF-16 units.
struct TrayIconState {
    Picture picture = Picture::None;
    std::u16string tip;
};
// The clicks on the tray icon that the program answers.
enum class TrayClick { Left, Right };
// What a call to the notification area asks: put the icon there, show its new picture and tip,
// or take it away.
enum class TrayRequest { Add, Update, Remove };

// A part of the screen, in twips from the screen's top-left.
struct ScreenArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// ---- Desktop services ----------------------------------------------------------------------

// What the window toolkit and the platform give the handlers, besides the controls. Modal calls
// return the user's answer; while they are open the clock keeps ticking the timers.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual MsgAnswer messageBox(const MessageBoxSpec& request) = 0;
    virtual FileDialogResult openFileDialog(const FileDialogSpec& request) = 0;
    virtual FileDialogResult saveFileDialog(const FileDialogSpec& request) = 0;

    // The z-order call: puts the window with this handle on top of all others (or releases it)
    // and shows it, keeping its place and size.
    virtual void setTopmost(std::int32_t windowHandle, bool topmost) = 0;

    // The part of the screen that the window with this handle is on that windows may take (the
    // screen without its panels and docks), where the platform tells it.
    virtual std::optional<ScreenArea> availableArea(std::int32_t windowHandle) {
        (void)windowHandle;
        return std::nullopt;
    }

    // Opens the menu as a popup at the mouse pointer; an item chosen there runs its click().
    virtual void popupMenu(MenuItem& menu) = 0;

    // The notification-area icon. The result is ignored by the program.
    virtual bool trayNotify(TrayRequest request, const TrayIconState& icon) = 0;
    // False where the desktop has no notification area: a window hidden there could not be
    // brought back.
    virtual bool trayAvailable() { return true; }

    // Runs the pending window events and timer ticks, then returns.
    virtual void yieldEvents() = 0;

    // Ends the program at once: no further handler runs.
    virtual void endProgram() = 0;

    // True when another instance of the program runs for this user.
    virtual bool previousInstance() = 0;

    // One line on the program's error output (a terminal, the session's log), for what the
    // program tells where no box may wait for an answer; the same text is told once.
    virtual void reportProblem(const std::string& text) = 0;
};

// ---- Files ---------------------------------------------------------------------------------

// The most a text file may hold to be read, and its longest line, in bytes of the file. A file
// beyond its limit is refused as one that cannot be read; a longer line reads as an empty one (see
// LineSplitter). The limits keep a file that never ends (a link to a file of the kernel's that
// reads on and on) from taking the memory, and a line that is no path from the list's window.
struct TextLimits {
    std::size_t fileBytes;
    std::size_t lineBytes;
};
// A list: a million rows of long paths fit; a line is a path, and the system opens no path of
// 4096 bytes or more.
inline constexpr TextLimits listFileLimits{std::size_t{64} << 20, 4096};
// set.ini and the volume file: a few short lines.
inline constexpr TextLimits settingsFileLimits{std::size_t{64} << 10, 4096};

// Reads a text file line by line. Lines end at CR LF, a lone CR or a lone LF; a UTF-8 byte-order
// mark at the start is skipped; each line is decoded from the system code page to UTF-8.
class LineReader {
public:
    virtual ~LineReader() = default;
    virtual bool atEnd() = 0;
    // The next line without its line end. Throws Failure when the file cannot be read on.
    virtual std::string readLine() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The file-existence probe: the name of the ordinary, non-hidden file at this path, or the
    // empty text when there is none (folders, hidden files and missing files alike). A path that
    // cannot be searched at all throws Failure.
    virtual std::string findFile(const std::string& path) = 0;
    // Opens a text file for reading within its limits. Throws Failure when it cannot be opened or
    // holds more than the limit.
    virtual std::unique_ptr<LineReader> openForRead(const std::string& path, TextLimits limits) = 0;
    // Replaces the whole content of a file, encoded in the system code page, atomically: after a
    // failure (full disk, no permission, a crash) the previous file is intact. Throws Failure.
    virtual void writeWhole(const std::string& path, const std::string& text) = 0;
};

// Uniformly distributed values in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    virtual float next() = 0;
};

} // namespace toolkit
