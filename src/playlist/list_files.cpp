#include "playlist/list_files.h"

#include <optional>

#include <memory>

#include "playlist/list_model.h"
#include "toolkit/error_box.h"
#include "toolkit/failure.h"
#include "window/main_window.h"

namespace playlist {

namespace {

toolkit::FileDialogSpec openDialogSpec(std::string title) {
    toolkit::FileDialogSpec request;
    request.title = std::move(title);
    request.filters = {{"ﾌﾟﾚｲﾘｽﾄ(*.m3u)", "*.m3u"}};
    request.filterIndex = 2;
    request.fileMustExist = true;
    request.changeCurrentFolder = true;
    // The dialog always starts with an empty name: a name left behind by the save-as chooser
    // would otherwise take the file buffer away from it.
    request.initialName.clear();
    return request;
}

// Steps 1 to 4 of both reading commands: the dialog, and lastDialogFileName from its answer.
// Returns false when the command ends here.
bool chooseList(window::MainWindow& m, std::string title) {
    const toolkit::FileDialogResult answer =
        m.services.desktop.openFileDialog(openDialogSpec(std::move(title)));
    if (!answer.accepted)
        return false;
    m.shared.lastDialogFileName = answer.fileName;
    return !m.shared.lastDialogFileName.empty();
}

// Opens the chosen file and reads it, guarded: a file that does not open is not read, and a line
// that cannot be read ends the read with the items before it appended.
void readChosen(window::MainWindow& m, ListReadMode variant) {
    toolkit::SkipFailures guard;
    std::unique_ptr<toolkit::LineReader> file;
    guard.run([&] {
        file = m.services.files.openForRead(m.shared.lastDialogFileName, toolkit::listFileLimits);
    });
    m.shared.lastDialogFileName.clear();
    if (file)
        guard.run([&] { readList(m, *file, variant); });
}

} // namespace

void appendLines(window::MainWindow& m, toolkit::LineReader& file, std::string& holder,
                 std::optional<bool> modified) {
    while (!file.atEnd()) {
        std::string line = file.readLine();
        displayTitle(line, holder);
        if (line.empty())
            continue;
        if (modified)
            m.state.playlistModified = *modified;
        m.playlist.append(std::move(line), holder);
    }
}

void readList(window::MainWindow& m, toolkit::LineReader& file, ListReadMode variant) {
    std::optional<bool> modified;
    if (variant == ListReadMode::Add)
        modified = true;
    else if (variant == ListReadMode::Open)
        modified = false;
    appendLines(m, file, m.state.carriedTitle, modified);
}

void addListFromFile(window::MainWindow& m) {
    if (!chooseList(m, "ﾘｽﾄのオープン"))
        return;
    readChosen(m, ListReadMode::Add);
}

void replaceListFromFile(window::MainWindow& m) {
    if (!chooseList(m, "新規ﾘｽﾄのオープン"))
        return;
    // The lists are cleared before the file is opened: a file that does not open leaves an
    // empty playlist.
    m.playlist.clear();
    readChosen(m, ListReadMode::Open);
}

void saveDefaultList(window::MainWindow& m) {
    const int count = m.playlist.count();
    std::size_t size = 2;
    for (const std::string& path : m.playlist.paths())
        size += path.size() + 2;
    std::string text;
    text.reserve(size);
    // The path list's cursor walks over every entry and stays on the last one.
    for (int i = 0; i < count; ++i) {
        m.playlist.selectPath(i);
        text += m.playlist.path(m.playlist.selectedPathRow());
        text += "\r\n";
    }
    m.state.playlistModified = false;
    text += "\r\n";
    try {
        m.services.files.writeWhole(m.defaultListPath(), text);
    } catch (const toolkit::Failure&) {
        // The write is atomic, so the old file is intact; the changes stay unsaved and closing
        // offers the save again.
        m.state.playlistModified = true;
        toolkit::showError(m.services.desktop, "Plist.m3u を保存できませんでした");
    }
}

void loadDefaultList(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    const std::string path = m.defaultListPath();
    bool probed = false;
    std::string found;
    guard.run([&] {
        found = m.services.files.findFile(path);
        probed = true;
    });
    // Only a probe that ran may decide that the file is missing: creating it replaces whatever
    // is there.
    if (probed && found.empty())
        guard.run([&] { m.services.files.writeWhole(path, "\r\n"); });
    std::unique_ptr<toolkit::LineReader> file;
    guard.run([&] { file = m.services.files.openForRead(path, toolkit::listFileLimits); });
    if (file)
        guard.run([&] { readList(m, *file, ListReadMode::DefaultList); });
}

} // namespace playlist
