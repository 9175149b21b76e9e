#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/services.h"
#include "toolkit/text_lines.h"

namespace support {

// The desktop of a test: every modal call is recorded and answered from a script. An answer can
// carry an action that runs "while the box is open" (ticks, drops, clicks) before it returns.
class ScriptedDesktop : public toolkit::Desktop {
public:
    struct BoxAnswer {
        toolkit::MsgAnswer answer = toolkit::MsgAnswer::Ok;
        std::function<void()> whileOpen;
    };
    struct DialogAnswer {
        toolkit::FileDialogResult result;
        std::function<void()> whileOpen;
    };

    // Answers used in order; when they run out, boxes get defaultBoxAnswer and dialogs cancel.
    std::deque<BoxAnswer> boxAnswers;
    toolkit::MsgAnswer defaultBoxAnswer = toolkit::MsgAnswer::Ok;
    // Runs for every box that has no scripted answer, while it is open.
    std::function<void(const toolkit::MessageBoxSpec&)> whileAnyBoxOpen;
    std::deque<DialogAnswer> openAnswers;
    std::deque<DialogAnswer> saveAnswers;

    std::vector<toolkit::MessageBoxSpec> boxes;       // every box shown, in order
    std::vector<toolkit::FileDialogSpec> openDialogs; // every open dialog shown
    std::vector<toolkit::FileDialogSpec> saveDialogs;
    int openBoxes = 0;    // boxes open right now (nested)
    int maxOpenBoxes = 0; // the most that were open at once
    std::vector<std::pair<std::int32_t, bool>> topmostCalls;
    std::vector<std::string> popups;                 // names of menus opened as popups
    std::function<void(toolkit::MenuItem&)> onPopup; // lets a test choose an item
    std::vector<std::pair<toolkit::TrayRequest, toolkit::TrayIconState>> trayCalls;
    std::function<void()> onYield; // what runs when the program yields
    int yields = 0;
    bool ended = false;
    bool otherInstance = false;
    // A current folder, as the open dialog changes it.
    std::string currentFolder;

    toolkit::MsgAnswer messageBox(const toolkit::MessageBoxSpec& request) override;
    toolkit::FileDialogResult openFileDialog(const toolkit::FileDialogSpec& request) override;
    toolkit::FileDialogResult saveFileDialog(const toolkit::FileDialogSpec& request) override;
    void setTopmost(std::int32_t windowHandle, bool topmost) override {
        topmostCalls.emplace_back(windowHandle, topmost);
    }
    // The screen's area free for windows, the same for every window; none: not told.
    std::optional<toolkit::ScreenArea> screenArea;
    std::optional<toolkit::ScreenArea> availableArea(std::int32_t) override { return screenArea; }
    void popupMenu(toolkit::MenuItem& menu) override;
    bool trayNotify(toolkit::TrayRequest request, const toolkit::TrayIconState& icon) override {
        trayCalls.emplace_back(request, icon);
        return true;
    }
    bool trayPresent = true; // false: a desktop without a notification area
    bool trayAvailable() override { return trayPresent; }
    void yieldEvents() override {
        ++yields;
        if (onYield)
            onYield();
    }
    void endProgram() override { ended = true; }
    bool previousInstance() override { return otherInstance; }
    std::vector<std::string> problems; // every line for the error output, in order
    void reportProblem(const std::string& text) override { problems.push_back(text); }

    // Texts of the boxes shown so far.
    std::vector<std::string> boxTexts() const;
};

// Files in memory. Paths are plain keys; folders are keys marked as folders; hidden files are
// marked too. Reading splits lines as the real file service does; text is taken as UTF-8.
class FakeFiles : public toolkit::FileSystem {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, bool> folders;
    std::map<std::string, bool> hidden;
    std::map<std::string, bool> unreadable;    // exists but cannot be opened
    std::map<std::string, int> readFailsAfter; // opens, but reading fails after this many lines
    std::map<std::string, bool> unwritable;    // cannot be written
    std::map<std::string, bool> badPath;       // the probe itself fails
    int writes = 0;

    std::string findFile(const std::string& path) override;
    std::unique_ptr<toolkit::LineReader> openForRead(const std::string& path,
                                                     toolkit::TextLimits limits) override;
    void writeWhole(const std::string& path, const std::string& text) override;
    bool exists(const std::string& path) const { return files.count(path) != 0; }
};

// A random source that hands out scripted values, then a fixed one.
class FakeRandom : public toolkit::RandomSource {
public:
    std::deque<float> values;
    float fallback = 0.0f;
    int seeded = 0;
    void seedFromClock() override { ++seeded; }
    float next() override {
        if (values.empty())
            return fallback;
        const float v = values.front();
        values.pop_front();
        return v;
    }
};

} // namespace support
