#pragma once

#include <memory>
#include <string>

#include "toolkit/services.h"
#include "toolkit/system/code_page.h"

namespace toolkit::qt {

// The mode of the files the program makes for itself: set.ini, Plist.m3u, the instance lock and
// the forwarding socket are the user's alone whatever the umask, since a home on Debian is open
// to every user and a playlist tells what someone listens to. Every file the file service writes
// is one of these; a file that is there already keeps its own mode when it is rewritten.
inline constexpr unsigned ownFileMode = 0600;

// Files in the system code page. On Linux that is the code set of the user's locale (UTF-8 on
// any current system; a C or POSIX locale counts as UTF-8 too). Reading decodes each line on its
// own, and a line that is not valid in the system code page is decoded as CP932 instead, so
// lists written by older Japanese systems read correctly beside UTF-8 ones (see code_page.h); a
// path is looked up by the bytes the system knows it by (systemPath). Relative paths resolve
// against the process's current folder.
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

} // namespace toolkit::qt
