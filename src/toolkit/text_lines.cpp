#include "toolkit/text_lines.h"

#include <algorithm>
#include <cstring>

namespace toolkit {

LineSplitter::LineSplitter(std::string_view text, std::size_t longestLine)
    : text_(text), longest_(longestLine) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
    cr_ = find('\r', pos_);
    lf_ = find('\n', pos_);
}

std::size_t LineSplitter::find(char c, std::size_t from) const {
    if (from >= text_.size())
        return text_.size();
    const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data())
              : text_.size();
}

std::string_view LineSplitter::next() {
    if (atEnd())
        return {};
    const std::size_t start = pos_;
    // Each kind of line end is looked for once past the last one found, so that text with only
    // one kind (or a line of megabytes) is scanned once, at the speed of memchr.
    if (cr_ < start)
        cr_ = find('\r', start);
    if (lf_ < start)
        lf_ = find('\n', start);
    const std::size_t end = std::min(cr_, lf_);
    pos_ = end;
    if (end < text_.size()) {
        ++pos_;
        if (text_[end] == '\r' && lf_ == pos_)
            ++pos_;
    }
    if (end - start > longest_) {
        ++skipped_;
        return {};
    }
    return text_.substr(start, end - start);
}

} // namespace toolkit
