/*
 * Answers modal calls from queues a test fills beforehand and serves files from in-memory maps, so
 * program code runs without a screen or disk. Each box or file dialog is recorded first, then
 * takes the front answer of its queue and runs that answer's action before returning. File reads
 * go through a line reader that can be told to fail partway.
 */
#include "support/scripted_desktop.h"

#include "toolkit/failure.h"
#include "toolkit/menu_item.h"

namespace support {

toolkit::MsgAnswer ScriptedDesktop::messageBox(const toolkit::MessageBoxSpec& request) {
    boxes.push_back(request);
    ++openBoxes;
    maxOpenBoxes = std::max(maxOpenBoxes, openBoxes);
    // Counts the box as closed on every way out, even when an action throws. A box opened from
    // another's action brings openBoxes to 2, then back to 1.
    struct Close {
        int& n;
        ~Close() { --n; }
    } close{openBoxes};
    if (!boxAnswers.empty()) {
        // Taken off the queue before its action runs, so a box opened inside that action gets the
        // next answer, not this one again.
        BoxAnswer a = std::move(boxAnswers.front());
        boxAnswers.pop_front();
        if (a.whileOpen)
            a.whileOpen();
        return a.answer;
    }
    if (whileAnyBoxOpen)
        whileAnyBoxOpen(request);
    return defaultBoxAnswer;
}

toolkit::FileDialogResult ScriptedDesktop::openFileDialog(const toolkit::FileDialogSpec& request) {
    openDialogs.push_back(request);
    if (openAnswers.empty())
        return {};
    DialogAnswer a = std::move(openAnswers.front());
    openAnswers.pop_front();
    if (a.whileOpen)
        a.whileOpen();
    // Done after the action, on acceptance only: "/a/b.m3u" gives "/a", and a name without a slash
    // leaves the folder as it was.
    if (a.result.accepted && request.changeCurrentFolder) {
        const auto slash = a.result.fileName.find_last_of('/');
        if (slash != std::string::npos)
            currentFolder = a.result.fileName.substr(0, slash);
    }
    return a.result;
}

toolkit::FileDialogResult ScriptedDesktop::saveFileDialog(const toolkit::FileDialogSpec& request) {
    saveDialogs.push_back(request);
    if (saveAnswers.empty())
        return {};
    DialogAnswer a = std::move(saveAnswers.front());
    saveAnswers.pop_front();
    if (a.whileOpen)
        a.whileOpen();
    return a.result;
}

void ScriptedDesktop::popupMenu(toolkit::MenuItem& menu) {
    popups.push_back(menu.name());
    if (onPopup)
        onPopup(menu);
}

std::vector<std::string> ScriptedDesktop::boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes)
        out.push_back(b.text);
    return out;
}

namespace {

class StringLineReader : public toolkit::LineReader {
public:
    StringLineReader(std::string text, std::size_t longestLine, int failAfter)
        : text_(std::move(text)), split_(text_, longestLine), left_(failAfter) {}
    bool atEnd() override { return split_.atEnd(); }
    std::string readLine() override {
        // With failAfter 2, two lines are read and the third call throws; -1 never reaches 0.
        if (left_ == 0)
            throw toolkit::Failure("read error");
        if (left_ > 0)
            --left_;
        return std::string(split_.next());
    }

private:
    // Must stay declared above split_, which is built from it.
    std::string text_;
    toolkit::LineSplitter split_;
    int left_; // lines that can still be read; negative: all
};

} // namespace

std::string FakeFiles::findFile(const std::string& path) {
    if (badPath.count(path))
        throw toolkit::Failure("probe: bad path " + path);
    // Only the key's presence counts: an entry set to false still hides the file.
    if (!files.count(path) || folders.count(path) || hidden.count(path))
        return {};
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<toolkit::LineReader> FakeFiles::openForRead(const std::string& path,
                                                            toolkit::TextLimits limits) {
    const auto it = files.find(path);
    if (it == files.end() || unreadable.count(path) || folders.count(path))
        throw toolkit::Failure("cannot open " + path);
    if (it->second.size() > limits.fileBytes)
        throw toolkit::Failure("too large: " + path);
    const auto fails = readFailsAfter.find(path);
    return std::make_unique<StringLineReader>(it->second, limits.lineBytes,
                                              fails == readFailsAfter.end() ? -1 : fails->second);
}

void FakeFiles::writeWhole(const std::string& path, const std::string& text) {
    // Throws before anything changes, so the old text stays and writes counts successes only.
    if (unwritable.count(path))
        throw toolkit::Failure("cannot write " + path);
    ++writes;
    files[path] = text;
}

} // namespace support
