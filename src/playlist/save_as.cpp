#include "playlist/save_as.h"

#include "playlist/module1.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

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

std::string fGetSaveFileName(ui::MainWindow& m) {
    toolkit::ResumeNext rn;
    std::string result;
    // A No to the overwrite question shows a new dialog; only an answer ends the loop, and a
    // dialog that fails or is cancelled is an answer.
    for (;;) {
        toolkit::FileDialogResult answer;
        rn.step([&] { answer = m.svc.desktop.saveFileDialog(saveDialogSpec()); });
        if (!answer.accepted)
            break;
        rn.step([&] {
            const std::string& name = answer.fileName;
            m.pv.dialogFileName = name.substr(0, name.find('\0'));
        });
        rn.step([&] { m.pv.dialogFileName = cutExtension(m.pv.dialogFileName); });
        if (answer.filterIndex >= 1 && answer.filterIndex <= 3) {
            m.pv.dialogFileName += ".m3u";
            m.pv.saveFilterIndex = answer.filterIndex;
        }
        // A probe that cannot search counts as finding a file, so the user is asked.
        bool exists = true;
        rn.step([&] { exists = !m.svc.files.findFile(m.pv.dialogFileName).empty(); });
        if (!exists) {
            rn.step([&] { SaveToFile(m, m.pv.dialogFileName); });
            result = m.pv.dialogFileName;
            break;
        }
        const bool overwrite = rn.test([&] {
            return m.svc.desktop.messageBox(
                       {.text = m.pv.dialogFileName +
                                "\n\nこのファイルは既に存在します。\n上書きしますか？",
                        .title = "",
                        .icon = toolkit::MsgIcon::Question,
                        .buttons = toolkit::MsgButtons::YesNo}) == toolkit::MsgAnswer::Yes;
        });
        if (overwrite) {
            rn.step([&] { SaveToFile(m, m.pv.dialogFileName); });
            result = m.pv.dialogFileName;
            break;
        }
    }
    return result;
}

std::int16_t SaveToFile(ui::MainWindow& m, std::string&) {
    toolkit::ResumeNext rn;
    const std::int32_t index = m.pv.saveFilterIndex;
    if (index < 1 || index > 3) {
        rn.step([&] {
            m.svc.desktop.messageBox({.text = "ファイルの保存に失敗した可能性があります",
                                      .title = "",
                                      .icon = toolkit::MsgIcon::Error,
                                      .buttons = toolkit::MsgButtons::Ok});
        });
    }
    return 0;
}

} // namespace playlist
