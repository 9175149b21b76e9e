#include "toolkit/qt/qt_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace toolkit::qt {

bool folderWritable(const std::string& folder) {
    if (folder.empty())
        return false;
    const QString probe =
        QString::fromStdString(folder) +
        QStringLiteral("/.pelumo-probe-%1").arg(QCoreApplication::applicationPid());
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write("x", 1) == 1 && file.flush();
    file.close();
    return QFile::remove(probe) && written;
}

std::string programFolderFor(const std::string& executableFolder) {
    if (folderWritable(executableFolder))
        return executableFolder;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty() || !QDir().mkpath(config))
        return {};
    return QDir::cleanPath(config).toStdString();
}

std::string programFolder() {
    return programFolderFor(QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString());
}

} // namespace toolkit::qt
