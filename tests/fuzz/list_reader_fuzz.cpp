// Any bytes read as a list file, as a dropped list file and as a drop of paths: the two lists
// stay aligned, no path is empty, every path is a line of the input in order, and every title is
// the text after its line's last separator or the title before it. The lines are those of a
// plain character-by-character split, with the read limits applied: the list's own (a line longer
// than 4096 bytes reads as empty), and limits taken from the input itself, small enough to be
// reached (a file beyond its limit adds nothing).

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
#include "toolkit/failure.h"
#include "toolkit/text_lines.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The lines as the file service hands them out, found the slow way: CR LF, a lone CR and a lone
// LF end a line, the last line needs no end, a byte-order mark at the start is skipped, and a
// line longer than 'longest' is empty.
std::vector<std::string_view> linesOf(std::string_view text, std::size_t longest) {
    std::vector<std::string_view> lines;
    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(end - pos > longest ? std::string_view() : text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() &&
            text[pos + 1] == '\n')
            pos += 2;
        else if (pos < text.size())
            ++pos;
    }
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
    const std::vector<std::string_view> lines = linesOf(text, toolkit::listFileLimits.lineBytes);

    std::size_t skipped = 0;
    for (std::string_view line : linesOf(text, std::string_view::npos))
        skipped += line.size() > toolkit::listFileLimits.lineBytes ? 1 : 0;
    {
        toolkit::LineSplitter split(text, toolkit::listFileLimits.lineBytes);
        for (std::string_view line : lines)
            require(!split.atEnd() && split.next() == line, "the splitter's lines");
        require(split.atEnd(), "the splitter ends with the text");
        require(split.skippedLines() == skipped, "the lines too long counted");
    }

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
    auto file = h.files.openForRead("/l/x.m3u", toolkit::listFileLimits);
    playlist::readList(m, *file, playlist::ListReadMode::Add);
    checkRows(m, 1, lines, "start");
    require(m.state.playlistModified == (m.titleList.listCount() > 1 ? 1 : 0),
            "dirty after an append");

    // Limits of the input's own choosing: the first byte whether the whole file fits, the last
    // the longest line.
    const toolkit::TextLimits small{size == 0 ? 0 : size - 1 + data[0] % 2,
                                    size == 0 ? 0 : data[size - 1] % 64u};
    m.clearButton.click();
    m.state.carriedTitle = "start";
    std::unique_ptr<toolkit::LineReader> bounded;
    try {
        bounded = h.files.openForRead("/l/x.m3u", small);
    } catch (const toolkit::Failure&) {
    }
    require(!bounded == (size > small.fileBytes), "a file beyond its limit is refused");
    if (bounded) {
        playlist::readList(m, *bounded, playlist::ListReadMode::Add);
        checkRows(m, 0, linesOf(text, small.lineBytes), "start");
        for (int i = 0; i < m.pathList.listCount(); ++i)
            require(m.pathList.item(i).size() <= small.lineBytes, "no line beyond the limit");
    }
    h.rows({{"/old/a.mp3", "a.mp3"}});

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
