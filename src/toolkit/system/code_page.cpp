#include "toolkit/system/code_page.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "toolkit/failure.h"
#include "toolkit/utf8.h"

namespace toolkit::system {

namespace {

bool isUtf8Name(const std::string& codeSet) {
    return codeSet == "UTF-8" || codeSet == "utf-8" || codeSet == "UTF8" || codeSet == "utf8";
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A character that cannot be encoded is skipped whole: the length of the UTF-8 sequence that
// starts the text, or one byte where none starts (the core's text is UTF-8, so that does not
// happen).
std::size_t utf8Length(std::string_view s) {
    char32_t cp = 0;
    return std::max<std::size_t>(1, toolkit::decodeUtf8(s, 0, cp));
}

} // namespace

// One iconv conversion, owned.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of 'in'. When a sequence cannot be converted, 'skip' tells how many input
    // bytes to drop and 'replacement' goes to the output in their place.
    template <class Skip>
    std::string run(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        char buffer[1024];
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut short at the end): replace and go on.
            const std::size_t n = std::min(left, skip(std::string_view(src, left)));
            src += n;
            left -= n;
            out.append(replacement);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        return out;
    }

    // The whole of 'in' converted, or nothing when any of it cannot be.
    std::optional<std::string> exactly(std::string_view in) {
        if (!ok())
            return std::nullopt;
        bool failed = false;
        std::string out = run(in, "", [&failed](std::string_view rest) {
            failed = true;
            return rest.size();
        });
        if (failed)
            return std::nullopt;
        return out;
    }

private:
    iconv_t cd_;
};

LineDecoder::LineDecoder(std::string codeSet)
    : codeSet_(std::move(codeSet)), utf8_(isUtf8Name(codeSet_)) {}

LineDecoder::~LineDecoder() = default;

std::string LineDecoder::decode(std::string_view bytes) {
    if (utf8_) {
        if (toolkit::isValidUtf8(bytes))
            return std::string(bytes);
        return asCp932(bytes);
    }
    if (!strict_)
        strict_ = std::make_unique<Converter>("UTF-8", codeSet_);
    if (std::optional<std::string> text = strict_->exactly(bytes))
        return *std::move(text);
    return asCp932(bytes);
}

std::string LineDecoder::asCp932(std::string_view bytes) {
    if (!cp932_)
        cp932_ = std::make_unique<Converter>("UTF-8", "CP932");
    if (!cp932_->ok())
        throw Failure("no conversion from CP932");
    return cp932_->run(bytes, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
}

std::string systemCodeSet() {
    std::string name;
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        if (const char* cs = nl_langinfo_l(CODESET, loc))
            name = cs;
        freelocale(loc);
    }
    // A C or POSIX locale reports plain ASCII; the program's texts are never limited to it.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
        return "UTF-8";
    return name;
}

std::string decodeLine(std::string_view bytes, const std::string& codeSet) {
    return LineDecoder(codeSet).decode(bytes);
}

std::string encodeText(std::string_view utf8, const std::string& codeSet) {
    if (isUtf8Name(codeSet))
        return std::string(utf8);
    Converter c(codeSet, "UTF-8");
    if (!c.ok())
        throw Failure("no conversion to " + codeSet);
    return c.run(utf8, "?", utf8Length);
}

std::string systemPath(const std::string& utf8Path, const std::string& codeSet) {
    const bool utf8 = isUtf8Name(codeSet);
    // Made on first need (most paths are ASCII). Held by pointer: an optional of it trips GCC's
    // maybe-uninitialized warning at -O3 on the destructor's test.
    std::unique_ptr<Converter> toSystem, toCp932;
    const auto inSystem = [&](std::string_view text) {
        if (utf8 || isAscii(text))
            return std::string(text);
        if (!toSystem)
            toSystem = std::make_unique<Converter>(codeSet, "UTF-8");
        // A character the code page cannot hold: no file is named so in it.
        return toSystem->exactly(text).value_or(std::string(text));
    };
    const auto exists = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    };
    std::string whole = inSystem(utf8Path);
    if (isAscii(utf8Path) || !toolkit::isValidUtf8(utf8Path) || exists(whole))
        return whole;
    // Part by part from the start: each part as the system code page has it, or as CP932 has it
    // when only that one is there. Once a part is found in neither, nothing below it can be.
    std::string out;
    bool found = true;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = utf8Path.find('/', start);
        if (end == std::string::npos)
            end = utf8Path.size();
        const std::string_view part(utf8Path.data() + start, end - start);
        std::string name = inSystem(part);
        if (found && !part.empty() && !isAscii(part) && !exists(out + name)) {
            if (!toCp932)
                toCp932 = std::make_unique<Converter>("CP932", "UTF-8");
            std::optional<std::string> cp932 = toCp932->exactly(part);
            if (cp932 && *cp932 != name && exists(out + *cp932))
                name = *std::move(cp932);
            else
                found = false;
        }
        out += name;
        if (end == utf8Path.size())
            return out;
        out += '/';
        start = end + 1;
    }
}

} // namespace toolkit::system
