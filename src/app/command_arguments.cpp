#include "app/command_arguments.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

shell::CommandLine readCommandArguments(int argc, char** argv, std::string_view version) {
    // The arguments as QCoreApplication would decode them (the locale's 8-bit encoding, which
    // Qt takes for UTF-8 on Unix), so that a path reads the same here as everywhere else.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    return shell::readCommandLine(args, version, QDir::currentPath().toStdString(), listFolder);
}

shell::FolderListing listFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const QByteArray native = QFile::encodeName(QString::fromStdString(path));
    const fs::path folder(native.toStdString());
    shell::FolderListing out;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return out;
    fs::directory_iterator it(folder, error);
    if (error) {
        out.kind = shell::FolderListing::Kind::Unreadable;
        return out;
    }
    out.kind = shell::FolderListing::Kind::Listed;
    // A name that cannot be read on ends the listing with the names read so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string name = it->path().filename().native();
        out.files.push_back(QFile::decodeName(QByteArray::fromStdString(name)).toStdString());
    }
    return out;
}

} // namespace app
