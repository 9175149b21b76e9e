/*
 * Checks which sound font is picked by building a small file tree in a temporary folder for each
 * case and passing that folder to findSoundFont as the root of the file system. The machine's own
 * fonts therefore play no part in the result. The cases fix the order of preference: a usable
 * system default, then fonts at known paths, then an empty string.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/mpv/midi_stream.h"

namespace player::mpv {
namespace {

namespace fs = std::filesystem;

// The paths have no leading slash because joining an absolute path to the root with '/' would
// discard the root and point at the real system.
constexpr const char* defaultFont = "usr/share/sounds/sf2/default-GM.sf2";
constexpr const char* timidityFont = "usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* fluidFont = "usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* elsewhereFont = "usr/share/soundfonts/default.sf2";
constexpr const char* otherFont = "opt/fonts/Other.sf2";

// One entry of a made-up file system: a file, a link to another entry (which may not exist) or
// a folder.
struct Entry {
    enum Kind { File, Link, Folder } kind;
    const char* path;
    // Used for links only, and relative to the made-up root like 'path'.
    const char* target = nullptr;
};

void make(const fs::path& root, const Entry& e) {
    const fs::path path = root / e.path;
    // The parent folders come first, since neither opening a file for writing nor making a link
    // creates them.
    fs::create_directories(path.parent_path());
    switch (e.kind) {
    case Entry::File:
        std::ofstream(path) << "sfbk";
        break;
    case Entry::Link:
        // A link can be made to a target that does not exist, which is how the case of the removed
        // font gets its dangling default.
        fs::create_symlink(root / e.target, path);
        break;
    case Entry::Folder:
        fs::create_directories(path);
        break;
    }
}

TEST(SoundFont, TheSystemsDefaultComesFirstThenTheKnownFontsByName) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* chosen; // relative to the root; nullptr: none
    };
    const std::vector<Case> cases = {
        {"no font at all", {}, nullptr},
        {"only the default, pointing at a font of the administrator's choice",
         {{Entry::File, otherFont}, {Entry::Link, defaultFont, otherFont}},
         defaultFont},
        {"the default wins over a known font beside it",
         {{Entry::File, timidityFont},
          {Entry::File, fluidFont},
          {Entry::Link, defaultFont, fluidFont}},
         defaultFont},
        {"a default whose font was removed is passed over",
         {{Entry::File, timidityFont}, {Entry::Link, defaultFont, otherFont}},
         timidityFont},
        {"a folder by the default's name is passed over",
         {{Entry::Folder, defaultFont}, {Entry::File, fluidFont}},
         fluidFont},
        {"without a default, the known font of the Debian package",
         {{Entry::File, fluidFont}},
         fluidFont},
        {"the shared default of other systems", {{Entry::File, elsewhereFont}}, elsewhereFont},
        {"a font of an unknown name is not guessed", {{Entry::File, otherFont}}, nullptr},
    };
    for (const Case& c : cases) {
        // A new folder for each case, removed at the end of the pass, keeps one case's fonts from
        // being found by the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const fs::path root = dir.path().toStdString();
        for (const Entry& e : c.entries)
            make(root, e);
        // A default that is a link is expected under the link's own path, not that of the font it
        // points at. Where nothing is chosen, the expected result is an empty string.
        const std::string expected = c.chosen ? (root / c.chosen).string() : std::string();
        EXPECT_EQ(findSoundFont(root), expected) << c.name;
    }
}

} // namespace
} // namespace player::mpv
