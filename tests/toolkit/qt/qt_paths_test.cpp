/*
 * Checks which folders the program picks for its own files: beside the executable or per user, the
 * install folder and the state folder. The choosing functions are called with plain strings where
 * possible, and otherwise with environment variables pointed at temporary folders. Every variable
 * changed is put back when its test ends, so no test sees another's settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "toolkit/qt/qt_paths.h"

namespace {

using toolkit::qt::programFolderFor;

// Sets an environment variable for the life of the object.
class EnvironmentValue {
public:
    // The old value is read in the initializer list, before the body overwrites it. The name is
    // kept as a pointer, so the string passed in must outlive the object; the tests pass literals.
    EnvironmentValue(const char* name, const QByteArray& value)
        : name_(name), saved_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentValue() {
        // A null value means that the variable was not set at all, so it is removed again and not
        // left behind as an empty one.
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    const char* name_;
    QByteArray saved_;
};

// Hidden entries are listed too, so a leftover dot file also counts as something left behind.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(QtPaths, TheInstalledProgramKeepsItsFilesPerUserEvenWhereItsFolderIsWritable) {
    QTemporaryDir home, bin, other;
    ASSERT_TRUE(home.isValid() && bin.isValid() && other.isValid());
    // Declared after the temporary folder, so the variable is restored before the folder it names
    // is deleted.
    const EnvironmentValue config("XDG_CONFIG_HOME", home.path().toUtf8());
    const std::string exe = bin.path().toStdString();
    const std::string link = other.filePath("bin-link").toStdString();
    ASSERT_TRUE(QFile::link(bin.path(), QString::fromStdString(link)));
    // For a folder /tmp/abc this gives /tmp/abc/../abc/, the same folder under a different string,
    // which a plain text comparison would miss.
    const std::string respelled =
        exe + "/../" + QFileInfo(bin.path()).fileName().toStdString() + "/";

    struct Case {
        const char* name;
        std::string executableFolder;
        std::string installedIn;
        bool perUser;
    };
    const std::vector<Case> cases = {
        {"a copy in a writable folder elsewhere", exe, other.path().toStdString(), false},
        {"a copy where no install folder is known", exe, "", false},
        {"a copy beside an install folder that does not exist", exe, exe + "/missing", false},
        {"a copy in a folder that cannot be written", "/proc", exe, true},
        {"the installed program, its folder writable (run as root)", exe, exe, true},
        {"the installed program, started through a link to its folder", link, exe, true},
        {"the installed program, its folder spelled another way", exe, respelled, true},
    };
    for (const Case& c : cases) {
        const std::string chosen = programFolderFor(c.executableFolder, c.installedIn);
        if (c.perUser) {
            // Without an application name the configuration folder is the user's configuration
            // root.
            EXPECT_EQ(chosen.rfind(home.path().toStdString(), 0), 0u) << c.name << ": " << chosen;
            EXPECT_TRUE(QDir(QString::fromStdString(chosen)).exists()) << c.name;
        } else {
            EXPECT_EQ(chosen, c.executableFolder) << c.name;
        }
        // Checked for every row, also where this folder is the one chosen: finding out whether it
        // can be written must leave nothing in it.
        EXPECT_TRUE(entries(bin.path()).isEmpty())
            << c.name
            << ": left in the program's folder: " << entries(bin.path()).join(' ').toStdString();
    }
}

TEST(QtPaths, TheInstallFolderIsKnownFromTheBuild) {
    // Without it every installed copy would count as a copy and, run as root, write beside itself.
    const QString folder = QString::fromStdString(toolkit::qt::installFolder());
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
}

TEST(QtPaths, TheStateFolderIsXdgStateHomesOrTheHomesLocalState) {
    // A trailing slash is not doubled, a relative path counts as unset, and with neither variable
    // usable the result is empty.
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/state", "/home/u", "/x/state/pelumo"},
        {"/x/state/", "/home/u", "/x/state/pelumo"},
        {"", "/home/u", "/home/u/.local/state/pelumo"},
        {"relative/state", "/home/u", "/home/u/.local/state/pelumo"},
        {"", "", ""},
        {"", "relative", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::qt::stateFolderFor(c.xdg, c.home), c.folder) << c.xdg << " " << c.home;

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // An empty value makes stateFolder() fall back to HOME.
    const EnvironmentValue xdg("XDG_STATE_HOME", QByteArray());
    const EnvironmentValue user("HOME", home.path().toUtf8());
    const std::string folder = toolkit::qt::stateFolder();
    EXPECT_EQ(folder, home.path().toStdString() + "/.local/state/pelumo");
    // The temporary home starts empty, so the folder and its parents can exist here only because
    // stateFolder() made them.
    const QFileInfo made(QString::fromStdString(folder));
    EXPECT_TRUE(made.isDir());
    EXPECT_EQ(made.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions())
        << "the user's alone";
}
