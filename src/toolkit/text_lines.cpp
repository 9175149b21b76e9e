/*
 * Moves one cursor through a borrowed view, so the text must outlive the splitter and its lines.
 */
#include "toolkit/text_lines.h"

namespace toolkit {

LineSplitter::LineSplitter(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

std::string_view LineSplitter::next() {
    if (atEnd())
        return {};
    const std::size_t start = pos_;
    const std::size_t end = text_.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        pos_ = text_.size();
        return text_.substr(start);
    }
    pos_ = end + 1;
    // For "a\r\nb" the cursor goes from 1 to 3, so no empty line appears between.
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
        ++pos_;
    return text_.substr(start, end - start);
}

} // namespace toolkit
