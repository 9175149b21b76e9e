#include "playlist/save_as.h"

#include "toolkit/error_box.h"
#include "toolkit/failure.h"
#include "window/main_window.h"

namespace playlist {

namespace {

toolkit::FileDialogSpec saveDialogSpec() {
    toolkit::FileDialogSpec request;
    request.title = "ここも自由に変えられます";
    request.filters = {{"ﾌﾟﾚｲﾘｽﾄ (*.m3u)", "*.m3u"}};
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.changeCurrentFolder = true;
    return request;
}

} // namespace

std::string chooseSaveAsName(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    std::string result;
    // A No to the overwrite question shows a new dialog; only an answer ends the loop, and a
    // dialog that fails or is cancelled is an answer.
    for (;;) {
        const toolkit::FileDialogResult answer =
            m.services.desktop.saveFileDialog(saveDialogSpec());
        if (!answer.accepted)
            break;
        m.shared.lastDialogFileName = cutAtFirstDot(answer.fileName);
        if (answer.filterIndex >= 1 && answer.filterIndex <= 3) {
            m.shared.lastDialogFileName += ".m3u";
            m.shared.lastSaveFilterIndex = answer.filterIndex;
        }
        // A probe that cannot search counts as finding a file, so the user is asked.
        bool exists = true;
        guard.run(
            [&] { exists = !m.services.files.findFile(m.shared.lastDialogFileName).empty(); });
        if (!exists) {
            warnOnUnknownSaveFilter(m);
            result = m.shared.lastDialogFileName;
            break;
        }
        const bool overwrite =
            m.services.desktop.messageBox(
                {.text = m.shared.lastDialogFileName +
                         "\n\nこのファイルは既に存在します。\n上書きしますか？",
                 .title = "",
                 .icon = toolkit::MsgIcon::Question,
                 .buttons = toolkit::MsgButtons::YesNo}) == toolkit::MsgAnswer::Yes;
        if (overwrite) {
            warnOnUnknownSaveFilter(m);
            result = m.shared.lastDialogFileName;
            break;
        }
    }
    return result;
}

void warnOnUnknownSaveFilter(window::MainWindow& m) {
    const std::int32_t index = m.shared.lastSaveFilterIndex;
    if (index < 1 || index > 3)
        toolkit::showError(m.services.desktop, "ファイルの保存に失敗した可能性があります", "");
}

std::string cutAtFirstDot(std::string_view text) {
    // Without a dot, find's npos as the count keeps everything.
    return std::string(text.substr(0, text.find('.')));
}

} // namespace playlist
