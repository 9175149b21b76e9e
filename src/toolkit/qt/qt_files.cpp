#include "toolkit/qt/qt_files.h"

#include "toolkit/utf8.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>

#include "toolkit/failure.h"
#include "toolkit/system/regular_file.h"
#include "toolkit/text_lines.h"

namespace toolkit::qt {

namespace {

bool isUtf8Name(const std::string& codeSet) {
    return codeSet == "UTF-8" || codeSet == "utf-8" || codeSet == "UTF8" || codeSet == "utf8";
}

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

private:
    iconv_t cd_;
};

// A character that cannot be encoded is skipped whole: the length of the UTF-8 sequence that
// starts the text, or one byte where none starts (the core's text is UTF-8, so that does not
// happen).
std::size_t utf8Length(std::string_view s) {
    char32_t cp = 0;
    return std::max<std::size_t>(1, toolkit::decodeUtf8(s, 0, cp));
}

// Decodes the lines of one file, keeping the conversions open from line to line.
class LineDecoder {
public:
    explicit LineDecoder(std::string codeSet)
        : codeSet_(std::move(codeSet)), utf8_(isUtf8Name(codeSet_)) {}

    std::string decode(std::string_view bytes) {
        if (utf8_) {
            if (toolkit::isValidUtf8(bytes))
                return std::string(bytes);
            return asCp932(bytes);
        }
        if (!strict_)
            strict_ = std::make_unique<Converter>("UTF-8", codeSet_);
        if (strict_->ok()) {
            bool failed = false;
            std::string text = strict_->run(bytes, "", [&failed](std::string_view rest) {
                failed = true;
                return rest.size();
            });
            if (!failed)
                return text;
        }
        return asCp932(bytes);
    }

private:
    std::string asCp932(std::string_view bytes) {
        if (!cp932_)
            cp932_ = std::make_unique<Converter>("UTF-8", "CP932");
        if (!cp932_->ok())
            throw Failure("no conversion from CP932");
        return cp932_->run(bytes, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
    }

    std::string codeSet_;
    bool utf8_;
    std::unique_ptr<Converter> strict_, cp932_;
};

std::string utf8Path(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        throw Failure("path holds a NUL character");
    // The longest path and name the system can search for.
    if (path.size() >= 4096)
        throw Failure("path too long");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start > 255)
            throw Failure("file name too long");
        start = end + 1;
    }
    return path;
}

// The text of the file that a reader hands out line by line; the splitter views the bytes.
class QtLineReader : public LineReader {
public:
    QtLineReader(std::string bytes, std::string codeSet)
        : bytes_(std::move(bytes)), decoder_(std::move(codeSet)), lines_(bytes_) {}
    bool atEnd() override { return lines_.atEnd(); }
    std::string readLine() override { return decoder_.decode(lines_.next()); }

private:
    std::string bytes_;
    LineDecoder decoder_;
    LineSplitter lines_;
};

} // namespace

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

QtFileSystem::QtFileSystem() : codeSet_(systemCodeSet()) {}

QtFileSystem::QtFileSystem(std::string codeSet) : codeSet_(std::move(codeSet)) {}

std::string QtFileSystem::findFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(utf8Path(path)));
    if (!info.exists() || !info.isFile())
        return {};
    const QString name = info.fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return {};
    return name.toStdString();
}

// A list or settings file that is a FIFO, a socket or a device cannot be opened, as a missing
// one cannot: reading it could wait for another process for good, or never end.
std::unique_ptr<LineReader> QtFileSystem::openForRead(const std::string& path) {
    system::RegularFile file(utf8Path(path));
    if (!file.isOpen())
        throw Failure("cannot open " + path);
    std::string bytes;
    if (!file.readAll(bytes))
        throw Failure("cannot read " + path);
    return std::make_unique<QtLineReader>(std::move(bytes), codeSet_);
}

// QSaveFile::commit() can report success after a write that failed on a full disk, leaving an
// empty file in place of the old one; every step is therefore checked, and any failure cancels
// the save so that the old file stays as it was.
void QtFileSystem::writeWhole(const std::string& path, const std::string& text) {
    const std::string bytes = encodeText(text, codeSet_);
    QSaveFile file(QString::fromStdString(utf8Path(path)));
    if (!file.open(QIODevice::WriteOnly))
        throw Failure("cannot write " + path);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit();
        throw Failure("cannot write " + path);
    }
    if (!file.commit())
        throw Failure("cannot write " + path);
}

} // namespace toolkit::qt
