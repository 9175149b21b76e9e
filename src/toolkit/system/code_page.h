#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace toolkit::system {

// The code-page rules of the file service, which the program's text and the system's names share.
// The program holds text in UTF-8; the system's bytes (list lines, command-line arguments, the
// names in a folder) are read by one rule: valid in the system code page, they are taken in it;
// otherwise as CP932, so that names written by older Japanese systems read as their characters.

// The code set of the user's locale from the environment, as iconv names it; "UTF-8" when the
// locale is C, POSIX or unknown.
std::string systemCodeSet();

// The system's bytes as the program's text, by the rule above. A byte that is valid in neither
// becomes U+FFFD.
std::string decodeLine(std::string_view bytes, const std::string& codeSet);
class Converter;

// Decodes the lines of one file by that rule, keeping its conversions open from line to line.
class LineDecoder {
public:
    explicit LineDecoder(std::string codeSet);
    ~LineDecoder();
    LineDecoder(const LineDecoder&) = delete;
    LineDecoder& operator=(const LineDecoder&) = delete;

    std::string decode(std::string_view bytes);

private:
    std::string asCp932(std::string_view bytes);

    std::string codeSet_;
    bool utf8_;
    std::unique_ptr<Converter> strict_, cp932_;
};

// The program's text in a code set, best effort: a character it cannot hold becomes "?".
std::string encodeText(std::string_view utf8, const std::string& codeSet);

// The bytes by which the system knows a path that the program holds in UTF-8: the path in the
// system code page; where that names nothing, each part of it that is missing is looked for by its
// CP932 bytes too, and taken so when a file or folder of that name is there. A name decoded by the
// rule above thus finds the file it came from. A path that names nothing either way comes back in
// the system code page.
std::string systemPath(const std::string& utf8Path, const std::string& codeSet);

} // namespace toolkit::system
