#include "playlist/list_model.h"

#include "ui/main_window.h"

namespace playlist {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == ':';
#else
    // Without the native separator every title of a native path would be empty.
    return c == '\\' || c == ':' || c == '/';
#endif
}

bool displayTitle(std::string_view text, std::string& holder) {
    for (std::size_t i = text.size(); i > 0; --i) {
        if (isSeparator(text[i - 1])) {
            holder.assign(text.substr(i));
            return true;
        }
    }
    return false;
}

void appendItem(ui::MainWindow& m, std::string path, std::string title) {
    // The path goes first, so that a reader of the title list never finds a title whose path is
    // missing.
    m.List2.addItem(std::move(path));
    m.List1.addItem(std::move(title));
}

void List1_MouseDown(ui::MainWindow& m, int button, int shift, double, double) {
    if (button != toolkit::LeftButton || shift != toolkit::ShiftMask)
        return;
    // An empty text covers both no selection and a selected item whose title is empty.
    if (m.List1.text().empty())
        return;
    // The title list is changed last, so both removals use its selected index.
    m.List2.removeItem(m.List1.listIndex());
    m.List1.removeItem(m.List1.listIndex());
    m.st.requestIndex += 1;
    m.st.listDirty = 1;
}

void en_Click(ui::MainWindow& m) {
    m.List1.clear();
    m.List2.clear();
}

} // namespace playlist
