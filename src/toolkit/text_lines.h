#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

// Splits text into lines the way the program's files are read: a line ends at CR LF, at a lone
// CR or at a lone LF; the last line needs no line end; a UTF-8 byte-order mark at the very start
// is skipped. Lines are handed out without their ends, one at a time, without copying. A line
// longer than 'longestLine' bytes is handed out empty: it is skipped as a line that names no file
// and holds no number, and the lines after it keep their places.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text, std::size_t longestLine = std::string_view::npos);
    bool atEnd() const { return pos_ >= text_.size(); }
    std::string_view next();
    // How many lines were too long so far.
    std::size_t skippedLines() const { return skipped_; }

private:
    // Where the next 'c' at or after 'from' stands; the end of the text where there is none.
    std::size_t find(char c, std::size_t from) const;

    std::string_view text_;
    std::size_t longest_;
    std::size_t pos_ = 0;
    std::size_t cr_ = 0, lf_ = 0; // the next CR and LF at or after some earlier position
    std::size_t skipped_ = 0;
};

} // namespace toolkit
