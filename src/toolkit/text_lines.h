#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

// Splits text into lines the way the program's files are read: a line ends at CR LF, at a lone
// CR or at a lone LF; the last line needs no line end; a UTF-8 byte-order mark at the very start
// is skipped. Lines are handed out without their ends, one at a time, without copying.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text);
    bool atEnd() const { return pos_ >= text_.size(); }
    std::string_view next();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace toolkit
