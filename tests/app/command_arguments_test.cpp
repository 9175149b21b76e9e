#include "app/command_arguments.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Kind = shell::FolderListing::Kind;

void touch(const fs::path& path) {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the next step.
    std::ofstream(path) << "x";
}

// Directory order is unspecified, so the names are sorted before they are compared.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The folder lister on the machine's file system: what counts as a file of a folder.
TEST(ListFolder, RegularFilesAndLinksToThemDirectlyInside) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = dir.path().toStdString();
    touch(root / "b.mp3");
    touch(root / "a.wav");
    touch(root / ".hidden.mp3");
    // Strings compare as unsigned bytes, so this name sorts after the ASCII ones in the expected
    // list.
    touch(root / "\xE6\x9B\xB2.mp3");
    fs::create_directory(root / "sub");
    touch(root / "sub" / "inner.mp3");
    // A folder with a music file's name shows that the entry's type decides, not its extension.
    fs::create_directory(root / "folder.mp3");
    fs::create_symlink(root / "a.wav", root / "link.wav");
    fs::create_directory_symlink(root / "sub", root / "linked-folder");
    // The target is never created, so this link dangles.
    fs::create_symlink(root / "gone.mp3", root / "broken.mp3");
    ASSERT_EQ(::mkfifo((root / "pipe.mp3").c_str(), 0600), 0);

    const shell::FolderListing top = app::listFolder(root.string());
    EXPECT_EQ(top.kind, Kind::Listed);
    // The rules leave out the hidden ones and sort; the lister hands them all over.
    EXPECT_EQ(sorted(top.files), (std::vector<std::string>{".hidden.mp3", "a.wav", "b.mp3",
                                                           "link.wav", "\xE6\x9B\xB2.mp3"}));

    // A link to a folder, left out as an entry above, is followed when it is the path asked for.
    const shell::FolderListing linked = app::listFolder((root / "linked-folder").string());
    EXPECT_EQ(linked.kind, Kind::Listed);
    EXPECT_EQ(linked.files, std::vector<std::string>{"inner.mp3"});

    for (const char* notAFolder : {"b.mp3", "link.wav", "broken.mp3", "missing", "pipe.mp3"}) {
        SCOPED_TRACE(notAFolder);
        const shell::FolderListing l = app::listFolder((root / notAFolder).string());
        EXPECT_EQ(l.kind, Kind::NotAFolder);
        EXPECT_TRUE(l.files.empty());
    }
}

TEST(ListFolder, AFolderThatCannotBeReadSaysSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path locked = fs::path(dir.path().toStdString()) / "locked";
    fs::create_directory(locked);
    touch(locked / "a.mp3");
    fs::permissions(locked, fs::perms::none);
    const shell::FolderListing l = app::listFolder(locked.string());
    // Access is given back before the temporary folder is destroyed, which otherwise could not
    // remove the file inside.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(l.kind, Kind::Unreadable);
}

// The arguments are the bytes the system gave, read by the list reader's rule: a name in CP932
// (as on an old disk) becomes its characters instead of U+FFFD, and so do the names in a folder
// given there; the file service finds the files by them again.
TEST(CommandArguments, NamesInCp932AreReadAsTheListReaderReadsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string sjisFolder = root + "/\x89\xB9\x8A\x79"; // "音楽"
    fs::create_directory(sjisFolder);
    touch(sjisFolder + "/\x96\xBC\x91\x4F.mp3");   // "名前.mp3"
    touch(root + "/\x83\x65\x83\x58\x83\x67.wav"); // "テスト.wav"

    std::string file = root + "/\x83\x65\x83\x58\x83\x67.wav";
    std::string folder = sjisFolder;
    std::string utf8 = root + "/曲.mp3";
    touch(utf8);
    char name[] = "pelumo";
    char* argv[] = {name, file.data(), folder.data(), utf8.data(), nullptr};
    const shell::CommandLine command = app::readCommandArguments(4, argv, "1.0");
    EXPECT_EQ(command.paths,
              (std::vector<std::string>{root + "/テスト.wav", root + "/音楽/名前.mp3", utf8}));
    fs::remove_all(root);
}
