#include "toolkit/qt/qt_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <sys/stat.h>

#include "toolkit/failure.h"
#include "toolkit/qt/qt_paths.h"
#include "toolkit/system/regular_file.h"
#include "toolkit/text_lines.h"

namespace toolkit::qt {

namespace {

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
    QtLineReader(std::string path, std::string bytes, std::string codeSet, std::size_t longestLine)
        : path_(std::move(path)), bytes_(std::move(bytes)), decoder_(std::move(codeSet)),
          lines_(bytes_, longestLine), longest_(longestLine) {}
    bool atEnd() override { return lines_.atEnd(); }
    std::string readLine() override {
        const std::string_view line = lines_.next();
        if (lines_.skippedLines() == 1 && !told_) {
            told_ = true;
            reportProblem(path_ + ": a line longer than " + std::to_string(longest_) +
                          " bytes is skipped");
        }
        return decoder_.decode(line);
    }

private:
    std::string path_;
    std::string bytes_;
    system::LineDecoder decoder_;
    LineSplitter lines_;
    std::size_t longest_;
    bool told_ = false;
};

} // namespace

QtFileSystem::QtFileSystem() : codeSet_(system::systemCodeSet()) {}

QtFileSystem::QtFileSystem(std::string codeSet) : codeSet_(std::move(codeSet)) {}

std::string QtFileSystem::findFile(const std::string& path) {
    const std::string native = system::systemPath(utf8Path(path), codeSet_);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return {};
    return name.toStdString();
}

// A list or settings file that is a FIFO, a socket or a device cannot be opened, as a missing
// one cannot: reading it could wait for another process for good, or never end. One that holds
// more than its limit is refused, and said so on stderr.
std::unique_ptr<LineReader> QtFileSystem::openForRead(const std::string& path, TextLimits limits) {
    system::RegularFile file(system::systemPath(utf8Path(path), codeSet_));
    if (!file.isOpen())
        throw Failure("cannot open " + path);
    std::string bytes;
    switch (file.readAll(bytes, limits.fileBytes)) {
    case system::RegularFile::Whole::Read:
        break;
    case system::RegularFile::Whole::Failed:
        throw Failure("cannot read " + path);
    case system::RegularFile::Whole::TooLarge:
        reportProblem(path + " holds more than " + std::to_string(limits.fileBytes) +
                      " bytes: not read");
        throw Failure("too large: " + path);
    }
    return std::make_unique<QtLineReader>(path, std::move(bytes), codeSet_, limits.lineBytes);
}

// QSaveFile::commit() can report success after a write that failed on a full disk, leaving an
// empty file in place of the old one; every step is therefore checked, and any failure cancels
// the save so that the old file stays as it was. The copy is written where a link leads; what is
// there must be a file, since the copy would take the place of a device or a pipe as well.
void QtFileSystem::writeWhole(const std::string& path, const std::string& text) {
    const std::string bytes = system::encodeText(text, codeSet_);
    const QString name = QString::fromStdString(utf8Path(path));
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(name).constData(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode))
        throw Failure("cannot write " + path + ": it is not a regular file");
    QSaveFile file(name);
    const auto fail = [&file, &path] {
        return Failure("cannot write " + path + ": " + file.errorString().toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    // Before a byte is written: nobody else may read the copy while it fills.
    if (::fchmod(file.handle(), existed ? (st.st_mode & 07777) : ownFileMode) != 0) {
        file.cancelWriting();
        file.commit();
        throw Failure("cannot write " + path + ": its mode cannot be set");
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const Failure failure = fail();
        file.cancelWriting();
        file.commit();
        throw failure;
    }
    if (!file.commit())
        throw fail();
}

} // namespace toolkit::qt
