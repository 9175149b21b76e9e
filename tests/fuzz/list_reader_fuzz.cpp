// Any bytes read as a list file, as a dropped list file and as a drop of paths: the two lists
// stay aligned, no path is empty, every path is a line of the input in order, and every title is
// the text after its line's last separator or the title before it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/file_drop.h"
#include "playlist/list_files.h"
#include "playlist/list_model.h"
#include "support/harness.h"
#include "toolkit/text_lines.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    toolkit::LineSplitter split(text);
    while (!split.atEnd())
        lines.push_back(split.next());
    return lines;
}

std::size_t lastSeparator(std::string_view s) {
    for (std::size_t i = s.size(); i > 0; --i)
        if (s[i - 1] == '\\' || s[i - 1] == ':' || s[i - 1] == '/')
            return i - 1;
    return std::string_view::npos;
}

// Checks rows [first, end) against the non-empty lines, titled with 'holder' as it was before.
void checkRows(window::MainWindow& m, int first, const std::vector<std::string_view>& lines,
               std::string holder) {
    require(m.titleList.listCount() == m.pathList.listCount(), "lists aligned");
    int row = first;
    for (std::string_view line : lines) {
        const std::size_t sep = lastSeparator(line);
        if (sep != std::string_view::npos)
            holder.assign(line.substr(sep + 1));
        if (line.empty())
            continue;
        require(row < m.pathList.listCount(), "every line appended");
        require(m.pathList.item(row) == line, "path is the line");
        require(m.titleList.item(row) == holder, "title by the rule");
        ++row;
    }
    require(row == m.pathList.listCount(), "nothing else appended");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = linesOf(text);

    for (std::string_view line : lines) {
        std::string holder = "holder";
        const bool found = playlist::displayTitle(line, holder);
        const std::size_t sep = lastSeparator(line);
        require(found == (sep != std::string_view::npos), "separator found");
        require(found ? holder == line.substr(sep + 1) : holder == "holder", "title");
        require(holder.find_first_of("\\:/") == std::string::npos || !found, "no separator left");
    }

    support::Harness h;
    auto& m = h.m();
    h.player.setState(player::PlayState::Playing); // a drop appends only
    h.files.files["/l/x.m3u"] = text;
    h.rows({{"/old/a.mp3", "a.mp3"}});

    m.state.carriedTitle = "start";
    auto file = h.files.openForRead("/l/x.m3u");
    playlist::readList(m, *file, playlist::ListReadMode::Add);
    checkRows(m, 1, lines, "start");
    require(m.state.playlistModified == (m.titleList.listCount() > 1 ? 1 : 0),
            "dirty after an append");

    // The same bytes as a dropped list file: its first separator-less lines take "m3u".
    const int before = m.pathList.listCount();
    m.clearButton.click();
    toolkit::DragEvent listDrop;
    listDrop.data = {true, {"/l/x.m3u"}};
    m.titleList.onDragDrop(listDrop);
    checkRows(m, 0, lines, "m3u");
    require(before >= 1, "rows before");

    // Every line as a dropped path: a path may also name the list file above, whose lines then
    // come in its place, so every item is a line of the input.
    m.clearButton.click();
    toolkit::DragEvent pathDrop;
    pathDrop.data.hasFiles = true;
    for (std::string_view line : lines)
        pathDrop.data.files.emplace_back(line);
    m.titleList.onDragDrop(pathDrop);
    require(m.titleList.listCount() == m.pathList.listCount(), "drop keeps the lists aligned");
    const std::set<std::string_view> known(lines.begin(), lines.end());
    for (int i = 0; i < m.pathList.listCount(); ++i) {
        const std::string& path = m.pathList.item(i);
        require(!path.empty(), "no empty path");
        require(known.count(path) == 1, "every item is a line of the input");
        const std::size_t sep = lastSeparator(path);
        if (sep != std::string::npos && !m.titleList.item(i).empty())
            require(path.ends_with(m.titleList.item(i)), "a title ends its path");
    }
    return 0;
}
