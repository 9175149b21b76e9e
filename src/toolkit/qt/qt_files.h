#pragma once

#include <memory>
#include <string>

#include "toolkit/services.h"

namespace toolkit::qt {

// Files in the system code page. On Linux that is the code set of the user's locale (UTF-8 on
// any current system; a C or POSIX locale counts as UTF-8 too). Reading decodes each line on its
// own, and a line that is not valid in the system code page is decoded as CP932 instead, so
// lists written by older Japanese systems read correctly beside UTF-8 ones. Relative paths
// resolve against the process's current folder.
class QtFileSystem : public FileSystem {
public:
    QtFileSystem();
    // For tests: a fixed code set name as iconv knows it ("UTF-8", "CP932", ...).
    explicit QtFileSystem(std::string codeSet);

    std::string findFile(const std::string& path) override;
    std::unique_ptr<LineReader> openForRead(const std::string& path, TextLimits limits) override;
    void writeWhole(const std::string& path, const std::string& text) override;

    const std::string& codeSet() const { return codeSet_; }

private:
    std::string codeSet_;
};

// The code set of the user's locale from the environment, as iconv names it; "UTF-8" when the
// locale is C, POSIX or unknown.
std::string systemCodeSet();

// Text conversions between UTF-8 and a code set, best effort: a byte that cannot be decoded
// becomes U+FFFD, a character that cannot be encoded becomes "?".
std::string decodeLine(std::string_view bytes, const std::string& codeSet);
std::string encodeText(std::string_view utf8, const std::string& codeSet);

} // namespace toolkit::qt
