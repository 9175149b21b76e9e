#include "playlist/file_drop.h"

#include <array>
#include <memory>
#include <string_view>

#include "playback/track_advance.h"
#include "playlist/list_files.h"
#include "playlist/list_model.h"
#include "toolkit/failure.h"
#include "ui/main_window.h"

namespace playlist {

namespace {

constexpr std::string_view listExtension = "m3u";
constexpr std::array<std::string_view, 6> mediaExtensions = {"mpeg", "mpg", "avi",
                                                             "wav",  "mid", "mp3"};

bool isMediaExtension(std::string_view ext) {
    for (std::string_view e : mediaExtensions)
        if (ext == e)
            return true;
    return false;
}

// The extensions compared are ASCII, so ASCII lower-casing decides every match.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The backwards search of a dropped path with scanPos as its position: the text after the last
// character that 'stop' accepts goes into 'holder'; without one, 'holder' keeps its value.
template <class Stop>
void searchBack(ui::MainWindow& m, const std::string& path, std::string& holder, Stop stop) {
    for (m.st.scanPos = static_cast<std::int32_t>(path.size()); m.st.scanPos >= 1; --m.st.scanPos) {
        if (stop(path[static_cast<std::size_t>(m.st.scanPos - 1)])) {
            holder.assign(path, static_cast<std::size_t>(m.st.scanPos));
            return;
        }
    }
}

// The items of a dropped list file. A file that does not open or cannot be read on is skipped;
// the items appended before stay.
void appendDroppedList(ui::MainWindow& m, const std::string& path, std::string& holder) {
    std::unique_ptr<toolkit::LineReader> file;
    try {
        file = m.svc.files.openForRead(path);
        appendLines(m, *file, holder, 1);
    } catch (const toolkit::Failure&) {
    }
}

} // namespace

void List1_OLEDragOver(ui::MainWindow&, toolkit::DropData& data, int& effect, int, int, double,
                       double, int state) {
    if (state != toolkit::DragOver)
        return;
    effect = data.hasFiles ? (effect & toolkit::DropCopy) : toolkit::DropNone;
}

void List1_OLEDragDrop(ui::MainWindow& m, toolkit::DropData& data, int&, int, int, double, double) {
    // One holder for the whole drop: a list file's separator-less first line takes the list
    // file's own extension text as its title.
    std::string holder;
    if (data.hasFiles) {
        for (const std::string& path : data.files) {
            searchBack(m, path, holder, [](char c) { return isSeparator(c) || c == '.'; });
            const std::string ext = lowerAscii(holder);
            if (ext == listExtension) {
                appendDroppedList(m, path, holder);
            } else if (isMediaExtension(ext)) {
                searchBack(m, path, holder, isSeparator);
                if (path.empty())
                    continue;
                m.st.listDirty = 1;
                appendItem(m, path, holder);
            }
        }
    }
    if (m.viwe.playState() == player::Closed) {
        m.st.requestIndex += 1;
        // A failing advance changes nothing; the request stays pending for the poll loop.
        try {
            playback::ddr(m);
        } catch (const toolkit::Failure&) {
        }
    }
}

} // namespace playlist
