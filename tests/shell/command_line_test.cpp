/*
 * Checks how program arguments become an action, a list of absolute paths and complaint lines.
 * Apart from the path cleaning, the tests go through read, which calls readCommandLine with a
 * fixed version, a current folder and a lister that answers from a map and records what it was
 * asked. The first option settles the action before a folder is looked up; without one, the
 * arguments are read in order as paths, file URLs or folders. One test hands the paths on to
 * openWith, where the drop's rules sort them further.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "playlist/open_with.h"
#include "support/harness.h"

namespace {

using shell::CommandAction;
using shell::FolderListing;
using Kind = FolderListing::Kind;
using Strings = std::vector<std::string>;

// Folders by absolute path; every other path is not a folder. Records what it was asked.
struct FakeFolders {
    std::map<std::string, FolderListing> folders;
    Strings asked;
    shell::FolderLister lister() {
        // The lister keeps a pointer to this object, so the FakeFolders must stay in place for as
        // long as the lister is used.
        return [this](const std::string& path) {
            asked.push_back(path);
            auto it = folders.find(path);
            // A path not in the map gets a default listing, which stands for "not a folder"; the
            // reader then judges it as a file by its extension.
            return it == folders.end() ? FolderListing{} : it->second;
        };
    }
};

// Names are bare and may come in any order; the code under test joins them to the folder and sorts
// them.
FolderListing listed(Strings names) {
    return {Kind::Listed, std::move(names)};
}

// The fixed version has to come back in the version output, and /home/u is the base for relative
// paths unless a case gives another.
shell::CommandLine read(const Strings& args, FakeFolders& fs,
                        const std::string& currentFolder = "/home/u") {
    return shell::readCommandLine(args, "9.8", currentFolder, fs.lister());
}

// A command line to run, with the paths it gives and the lines it says.
struct PathsCase {
    const char* name;
    Strings args;
    Strings paths;
    Strings complaints;
};

// The option is quoted exactly as typed, so "--help=all" appears whole and not cut at the equals
// sign.
std::string unknown(const std::string& option) {
    return "pelumo: unknown option '" + option + "'; try 'pelumo --help'";
}

} // namespace

TEST(CommandLine, TheFirstOptionDecidesAndNoFileIsLookedAtWhenTheStartEnds) {
    struct Case {
        const char* name;
        Strings args;
        CommandAction action;
        Strings complaints;
        int exitStatus;
    };
    // Arguments are scanned from left to right and the first option wins: --help before --bogus
    // gives help with status 0, the reverse a refusal with status 2. Options match only as whole
    // words, so -hv, --vers and --help=all are unknown, and a lone dash is taken for an option and
    // not for a file.
    const std::vector<Case> cases = {
        {"help", {"--help"}, CommandAction::Help, {}, 0},
        {"short help", {"-h"}, CommandAction::Help, {}, 0},
        {"version", {"--version"}, CommandAction::Version, {}, 0},
        {"short version", {"a.mp3", "-v", "--help"}, CommandAction::Version, {}, 0},
        {"an option after files", {"a.mp3", "/music", "--version"}, CommandAction::Version, {}, 0},
        {"help before an unknown option", {"--help", "--bogus"}, CommandAction::Help, {}, 0},
        {"an unknown option before help",
         {"--bogus", "--help"},
         CommandAction::Refuse,
         {unknown("--bogus")},
         2},
        {"a short option", {"a.mp3", "-x"}, CommandAction::Refuse, {unknown("-x")}, 2},
        {"no bundled short options", {"-hv"}, CommandAction::Refuse, {unknown("-hv")}, 2},
        {"a lone dash", {"-"}, CommandAction::Refuse, {unknown("-")}, 2},
        {"no abbreviations", {"--vers"}, CommandAction::Refuse, {unknown("--vers")}, 2},
        {"no values", {"--help=all"}, CommandAction::Refuse, {unknown("--help=all")}, 2},
        {"Qt's options are not taken",
         {"-platform", "offscreen"},
         CommandAction::Refuse,
         {unknown("-platform")},
         2},
        {"an option before a URL",
         {"https://example.com/a.mp3", "--bad"},
         CommandAction::Refuse,
         {unknown("--bad")},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        // With /music present as a folder, a lookup made before the later --version is reached
        // would leave its path in fs.asked.
        fs.folders["/music"] = listed({"a.mp3"});
        const shell::CommandLine r = read(c.args, fs);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.complaints, c.complaints);
        EXPECT_EQ(r.exitStatus, c.exitStatus);
        // Files given beside the deciding option are dropped, even those that stand before it.
        EXPECT_TRUE(r.paths.empty());
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(fs.asked.empty()) << fs.asked.front();
    }
}

TEST(CommandLine, HelpAndVersionText) {
    FakeFolders fs;
    EXPECT_EQ(read({"--version"}, fs).output, "pelumo 9.8\n");
    EXPECT_EQ(read({"-v"}, fs).output, "pelumo 9.8\n");
    const std::string help = read({"--help"}, fs).output;
    EXPECT_EQ(read({"-h"}, fs).output, help);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(help.rfind("Usage: pelumo [OPTION]... [FILE | FOLDER]...\n", 0), 0u) << help;
    for (const char* mention : {"-h, --help", "-v, --version", "--  ", "folder", ".m3u", "URL"})
        EXPECT_NE(help.find(mention), std::string::npos) << mention;
    EXPECT_EQ(help.back(), '\n');
    // A start without options is an ordinary run and prints nothing.
    EXPECT_TRUE(read({}, fs).output.empty());
}

TEST(CommandLine, PathsAreMadeAbsoluteAndClean) {
    struct Case {
        const char* name;
        Strings args;
        std::string currentFolder;
        Strings paths;
        Strings complaints;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, "/home/u", {}, {}},
        {"relative and absolute, in the order given",
         {"b.mp3", "/music/a.mp3", "sub/c.wav"},
         "/home/u",
         {"/home/u/b.mp3", "/music/a.mp3", "/home/u/sub/c.wav"},
         {}},
        {"dots and doubled slashes",
         {"./a.mp3", "../v/b.mp3", "/music//x/./y/../c.mp3", "a.wav/"},
         "/home/u",
         {"/home/u/a.mp3", "/home/v/b.mp3", "/music/x/c.mp3", "/home/u/a.wav"},
         {}},
        {"above the root", {"../../../a.mp3"}, "/home", {"/a.mp3"}, {}},
        {"in the root", {"a.mp3"}, "/", {"/a.mp3"}, {}},
        {"empty arguments are skipped", {"", "a.mp3", ""}, "/home/u", {"/home/u/a.mp3"}, {}},
        {"after -- everything is a file",
         {"--", "-x.mp3", "--help.mp3", "--", "-.mid"},
         "/home/u",
         {"/home/u/-x.mp3", "/home/u/--help.mp3", "/home/u/-.mid"},
         {"pelumo: cannot open '--': pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files"}},
        {"files on both sides of --",
         {"a.mp3", "--", "--version.avi"},
         "/home/u",
         {"/home/u/a.mp3", "/home/u/--version.avi"},
         {}},
        {"a colon is no URL without //",
         {"Song:Remix.mp3", "1://x.mp3"},
         "/home/u",
         {"/home/u/Song:Remix.mp3", "/home/u/1:/x.mp3"},
         {}},
        {"the current folder is gone",
         {"a.mp3", "/music/b.mp3"},
         "",
         {"/music/b.mp3"},
         {"pelumo: cannot open 'a.mp3': the current folder cannot be found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No folder is set up, so each path is judged as a file.
        FakeFolders fs;
        const shell::CommandLine r = read(c.args, fs, c.currentFolder);
        EXPECT_EQ(r.action, CommandAction::Run);
        EXPECT_EQ(r.paths, c.paths);
        EXPECT_EQ(r.complaints, c.complaints);
    }
}

// A file named on the command line that the drop would skip is refused by name, in one line that
// says what the program takes; the others still count. Missing files of a taken kind are taken:
// the track start tells of them.
TEST(CommandLine, AFileOfAKindNotTakenIsNamedAndLeftOut) {
    const auto notTaken = [](const std::string& arg) {
        return "pelumo: cannot open '" + arg +
               "': pelumo takes wav, mid, mp3, mpg, avi, mpeg and m3u files";
    };
    // Only the part after the last dot counts, in any case: a.mp3.part is refused as a .part file
    // and b.tar.avi taken as .avi. The check covers files named as arguments, which is why
    // notes.txt from a folder passes without a complaint while a named song.flac does not.
    const std::vector<PathsCase> cases = {
        {"one not taken alone", {"x.mp4"}, {}, {notTaken("x.mp4")}},
        {"the others still count",
         {"a.MP3", "clip.mkv", "/music/song.flac", "b.m3u", "file:///music/c.ogg"},
         {"/home/u/a.MP3", "/home/u/b.m3u"},
         {notTaken("clip.mkv"), notTaken("/music/song.flac"), notTaken("file:///music/c.ogg")}},
        {"every kind taken, in any case",
         {"1.wav", "2.MID", "3.mp3", "4.Mpg", "5.avi", "6.mpeg", "7.m3u"},
         {"/home/u/1.wav", "/home/u/2.MID", "/home/u/3.mp3", "/home/u/4.Mpg", "/home/u/5.avi",
          "/home/u/6.mpeg", "/home/u/7.m3u"},
         {}},
        {"the text after the last dot decides",
         {"a.mp3.part", "noext", "b.tar.avi"},
         {"/home/u/b.tar.avi"},
         {notTaken("a.mp3.part"), notTaken("noext")}},
        {"a folder's other files go to the drop unnamed",
         {"/music"},
         {"/music/a.mp3", "/music/notes.txt"},
         {}},
    };
    for (const PathsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        // Only /music itself is a folder; /music/song.flac is not in the map and is therefore
        // judged as a file.
        fs.folders["/music"] = listed({"notes.txt", "a.mp3"});
        const shell::CommandLine r = read(c.args, fs);
        EXPECT_EQ(r.action, CommandAction::Run);
        EXPECT_EQ(r.paths, c.paths);
        EXPECT_EQ(r.complaints, c.complaints);
    }
}

TEST(CommandLine, FileUrlsOfThisComputerAreTheirPathsAndOtherUrlsAreRefused) {
    const std::string remote = "only files on this computer can be opened";
    // Refusals follow from the URL itself: a foreign host, a path that is not absolute, a scheme
    // other than file, or escapes that give no usable name. %00 would put a null byte into the
    // path, which ends a C string, and %FF is a byte that valid UTF-8 does not contain.
    struct Case {
        std::string arg;
        Strings paths;   // with "/home/u/b.mp3" after them, which always counts
        std::string why; // empty: not refused
    };
    // Scheme and host match in any case, and localhost or an empty host means this computer.
    // Escapes are decoded before the kind is judged, so b%2Emp3 counts as an mp3 file, while a
    // percent sign without two hex digits, as in 100%.mp3, stays as it is. Query and fragment are
    // cut off.
    const std::vector<Case> cases = {
        {"file:///music/a.mp3", {"/music/a.mp3"}, ""},
        {"FILE://localhost/music/a.mp3", {"/music/a.mp3"}, ""},
        {"file://LOCALHOST/music/a.mp3", {"/music/a.mp3"}, ""},
        {"file:/music/a.mp3", {"/music/a.mp3"}, ""},
        {"file:///music/a%20b%2Emp3", {"/music/a b.mp3"}, ""},
        {"file:///music/%E6%9B%B2.mp3", {"/music/\xE6\x9B\xB2.mp3"}, ""},
        {"file:///music/a.mp3?t=10#x", {"/music/a.mp3"}, ""},
        {"file:///music/100%.mp3", {"/music/100%.mp3"}, ""},
        {"file:///music/x/../a.mp3", {"/music/a.mp3"}, ""},
        {"file://server/music/a.mp3", {}, "the file is on another computer"},
        {"file:a.mp3", {}, "a file URL names an absolute path"},
        {"file://", {}, "a file URL names an absolute path"},
        {"file:///music/a%00.mp3", {}, "the URL does not name a file"},
        {"file:///music/%FF.mp3", {}, "the URL does not name a file"},
        {"https://example.com/a.mp3", {}, remote},
        {"HTTP://example.com/a.mp3", {}, remote},
        {"smb://nas/share/a.mp3", {}, remote},
        {"sftp://me@host/music/a.mp3", {}, remote},
        {"git+ssh://host/x", {}, remote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        FakeFolders fs;
        // A good file follows each URL, so a refusal that stopped the reading would show as a lost
        // path.
        const shell::CommandLine r = read({c.arg, "b.mp3"}, fs);
        EXPECT_EQ(r.action, CommandAction::Run);
        Strings paths = c.paths;
        paths.push_back("/home/u/b.mp3");
        EXPECT_EQ(r.paths, paths);
        const Strings complaints =
            c.why.empty() ? Strings{} : Strings{"pelumo: cannot open '" + c.arg + "': " + c.why};
        EXPECT_EQ(r.complaints, complaints);
        // A refused URL is not looked for on the file system.
        EXPECT_EQ(fs.asked.size(), paths.size());
    }
}

TEST(CommandLine, AFolderGivesTheFilesDirectlyInsideItInByteOrder) {
    // Byte order is not number or dictionary order: "10 a.mp3" comes before "2 c.mp3" because '1'
    // is less than '2', capitals come before small letters, and the name starting with byte 0xC3
    // comes last. That last place needs bytes compared as unsigned, as std::string does.
    const std::vector<PathsCase> cases = {
        {"byte order, hidden files left out, other files kept for the drop",
         {"/music"},
         {"/music/01 b.mp3", "/music/10 a.mp3", "/music/2 c.mp3", "/music/B.wav", "/music/a.mp3",
          "/music/notes.txt", "/music/\xC3\xA4.mp3"},
         {}},
        {"relative, with a trailing slash",
         {"music/"},
         {"/home/u/music/x.mid", "/home/u/music/y.avi"},
         {}},
        {"in the order given among files",
         {"z.mp3", "/home/u/music", "a.mp3"},
         {"/home/u/z.mp3", "/home/u/music/x.mid", "/home/u/music/y.avi", "/home/u/a.mp3"},
         {}},
        {"the root", {"/"}, {"/top.mp3"}, {}},
        {"a file: URL of a folder",
         {"file:///home/u/music/"},
         {"/home/u/music/x.mid", "/home/u/music/y.avi"},
         {}},
        {"an empty folder adds nothing and says nothing",
         {"/music/sub", "a.mp3"},
         {"/home/u/a.mp3"},
         {}},
        {"a folder that cannot be read",
         {"/locked", "a.mp3"},
         {"/home/u/a.mp3"},
         {"pelumo: cannot open '/locked': the folder cannot be read"}},
    };
    for (const PathsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        fs.folders["/music"] = listed({"a.mp3", "B.wav", "notes.txt", "\xC3\xA4.mp3", ".hidden.mp3",
                                       "2 c.mp3", "10 a.mp3", "01 b.mp3"});
        fs.folders["/home/u/music"] = listed({"y.avi", "x.mid", ".directory"});
        fs.folders["/music/sub"] = listed({});
        // Joining a name to the root must not double the slash: "/" and "top.mp3" give "/top.mp3".
        fs.folders["/"] = listed({"top.mp3"});
        // An unreadable folder is not the same as an empty one: this one brings a complaint,
        // /music/sub brings nothing, and in both cases the file after it still counts.
        fs.folders["/locked"] = {Kind::Unreadable, {}};
        const shell::CommandLine r = read(c.args, fs);
        EXPECT_EQ(r.action, CommandAction::Run);
        EXPECT_EQ(r.paths, c.paths);
        EXPECT_EQ(r.complaints, c.complaints);
    }
}

// The folder's files go to the drop as they are: the drop's rules pick the media files and the
// list files' entries.
TEST(CommandLine, AFoldersFilesAreTakenByTheDropRules) {
    FakeFolders fs;
    // The reader sorts these into a.m3u, b.mp3, c.MPEG, d.m3u8, notes.txt. The drop then puts the
    // entry of a.m3u in its place, so one.wav comes first, and skips the last two; e.mid was named
    // after the folder and follows it.
    fs.folders["/music"] = listed({"b.mp3", "notes.txt", "a.m3u", "c.MPEG", "d.m3u8"});
    support::Harness h;
    h.files.files["/music/a.m3u"] = "/other/one.wav\r\n";
    // This file becomes the first row and is started, so it has to exist to keep its row. The
    // other rows are not started and need no file.
    h.files.files["/other/one.wav"] = "";
    h.player.setState(player::PlayState::Playing);

    playlist::openWith(h.m(), read({"/music", "e.mid"}, fs).paths);

    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < h.m().pathList.listCount(); ++i)
        rows.emplace_back(h.m().pathList.item(i), h.m().titleList.item(i));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/other/one.wav", "one.wav"},
        {"/music/b.mp3", "b.mp3"},
        {"/music/c.MPEG", "c.MPEG"},
        {"/home/u/e.mid", "e.mid"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(CommandLine, CleanAbsolutePath) {
    // A ".." takes away the name before it and has no effect at the root, so /a/../../b gives /b.
    // Only whole names of one or two dots are steps: "..b" and ".c" are ordinary names and stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", "/"},           {"//", "/"},
        {"/a", "/a"},         {"/a/", "/a"},
        {"//a//b", "/a/b"},   {"/a/./b/.", "/a/b"},
        {"/a/b/..", "/a"},    {"/..", "/"},
        {"/a/../../b", "/b"}, {"/a/..b/.c", "/a/..b/.c"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(shell::cleanAbsolutePath(in), out) << in;
}
