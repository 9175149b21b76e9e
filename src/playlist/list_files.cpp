#include "playlist/list_files.h"

#include <memory>

#include "playlist/list_model.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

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

// Steps 1 to 4 of both reading commands: the dialog, and dialogFileName from its answer. Returns
// false when the command ends here.
bool chooseList(ui::MainWindow& m, toolkit::ResumeNext& rn, std::string title) {
    toolkit::FileDialogResult answer;
    rn.step([&] { answer = m.svc.desktop.openFileDialog(openDialogSpec(std::move(title))); });
    if (!answer.accepted)
        return false;
    rn.step([&] {
        const std::string& name = answer.fileName;
        m.pv.dialogFileName = name.substr(0, name.find('\0'));
    });
    return !m.pv.dialogFileName.empty();
}

// Opens the chosen file and reads it; a file that does not open is not read.
void readChosen(ui::MainWindow& m, toolkit::ResumeNext& rn, ReadVariant variant) {
    std::unique_ptr<toolkit::LineReader> file;
    rn.step([&] { file = m.svc.files.openForRead(m.pv.dialogFileName); });
    m.pv.dialogFileName.clear();
    if (file)
        rn.step([&] { readList(m, *file, variant); });
}

} // namespace

void appendLines(ui::MainWindow& m, toolkit::LineReader& file, std::string& holder, int dirty) {
    while (!file.atEnd()) {
        std::string line = file.readLine();
        displayTitle(line, holder);
        if (line.empty())
            continue;
        if (dirty >= 0)
            m.st.listDirty = dirty;
        appendItem(m, std::move(line), holder);
    }
}

void readList(ui::MainWindow& m, toolkit::LineReader& file, ReadVariant variant) {
    const int dirty = variant == ReadVariant::Add ? 1 : variant == ReadVariant::Open ? 0 : -1;
    appendLines(m, file, m.st.lastTitle, dirty);
}

void hia_Click(ui::MainWindow& m) {
    toolkit::ResumeNext rn;
    if (!chooseList(m, rn, "ﾘｽﾄのオープン"))
        return;
    readChosen(m, rn, ReadVariant::Add);
}

void open_Click(ui::MainWindow& m) {
    toolkit::ResumeNext rn;
    if (!chooseList(m, rn, "新規ﾘｽﾄのオープン"))
        return;
    // The lists are cleared before the file is opened: a file that does not open leaves an
    // empty playlist.
    rn.step([&] { m.List1.clear(); });
    rn.step([&] { m.List2.clear(); });
    readChosen(m, rn, ReadVariant::Open);
}

void hozon_Click(ui::MainWindow& m) {
    const int count = m.List2.listCount();
    std::size_t size = 2;
    for (const std::string& path : m.List2.items())
        size += path.size() + 2;
    std::string text;
    text.reserve(size);
    // The path list's cursor walks over every entry and stays on the last one.
    for (int i = 0; i < count; ++i) {
        m.List2.setListIndex(i);
        text += m.List2.item(m.List2.listIndex());
        text += "\r\n";
    }
    m.st.listDirty = 0;
    text += "\r\n";
    try {
        m.svc.files.writeWhole(m.defaultListPath(), text);
    } catch (const toolkit::Failure&) {
        // The write is atomic, so the old file is intact; the changes stay unsaved and closing
        // offers the save again.
        m.st.listDirty = 1;
        m.svc.desktop.messageBox({.text = "Plist.m3u を保存できませんでした",
                                  .title = "エラー",
                                  .icon = toolkit::MsgIcon::Error,
                                  .buttons = toolkit::MsgButtons::Ok});
    }
}

void loadDefaultList(ui::MainWindow& m) {
    toolkit::ResumeNext rn;
    const std::string path = m.defaultListPath();
    bool probed = false;
    rn.step([&] {
        m.st.probeResult = m.svc.files.findFile(path);
        probed = true;
    });
    // Only a probe that ran may decide that the file is missing: creating it replaces whatever
    // is there.
    if (probed && m.st.probeResult.empty())
        rn.step([&] { m.svc.files.writeWhole(path, "\r\n"); });
    std::unique_ptr<toolkit::LineReader> file;
    rn.step([&] { file = m.svc.files.openForRead(path); });
    if (file)
        rn.step([&] { readList(m, *file, ReadVariant::DefaultList); });
}

} // namespace playlist
