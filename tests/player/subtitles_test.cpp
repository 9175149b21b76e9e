/*
 * Checks the rules for a video's subtitles that need neither a player nor a disk. sideSubtitles
 * picks a video's files from a list of names and reads a language tag out of each, languageMatches
 * compares such a tag with the user's languages, and chooseSubtitle picks the track to show from
 * those beside and inside the video.
 */
#include "player/subtitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using player::SideSubtitle;
using player::SubtitleTrack;

TEST(Subtitles, TheFilesBesideAVideoAreItsNameWithASubtitleExtension) {
    const std::vector<std::string> folder = {"clip.avi",         "clip.srt",
                                             "clip.ja.srt",      "clip.en-US.ass",
                                             "clip.SSA",         "clip.vtt",
                                             "clip.sub",         "clip.idx",
                                             "clip.txt",         "clip.srt.bak",
                                             "clip2.srt",        "Clip.srt",
                                             "cli.srt",          "clip.",
                                             "clip.srt.srt",     "clip.de.VTT",
                                             "clip.zh_Hant.srt", "clip.english.srt",
                                             "clip..srt",        "clip.j.srt",
                                             "other.avi",        "clip",
                                             ".clip.srt",        "clip.pt-BR.sub"};
    // Files without a language come first, then the tagged ones, each group in byte order of the
    // names, whatever the order of the folder: clip.SSA is before clip.srt because capitals sort
    // first. The extension may be in either case, but the video's name may not, so Clip.srt is
    // left out. A tag needs a plausible code: j and english are refused, while srt in clip.srt.srt
    // passes as one.
    const std::vector<SideSubtitle> expected = {
        {"clip.SSA", ""},        {"clip.srt", ""},
        {"clip.sub", ""},        {"clip.vtt", ""},
        {"clip.de.VTT", "de"},   {"clip.en-US.ass", "en-US"},
        {"clip.ja.srt", "ja"},   {"clip.pt-BR.sub", "pt-BR"},
        {"clip.srt.srt", "srt"}, {"clip.zh_Hant.srt", "zh_Hant"},
    };
    EXPECT_EQ(player::sideSubtitles("clip.avi", folder), expected);
    // Just the last extension is taken off the video's name, so a.srt does not belong to it. MPG
    // would pass as a three-letter code, but it repeats the video's own extension and gives no
    // language.
    EXPECT_EQ(player::sideSubtitles("a.b.mpg", {"a.srt", "a.b.MPG.srt", "a.b.srt"}),
              (std::vector<SideSubtitle>{{"a.b.MPG.srt", ""}, {"a.b.srt", ""}}));
    EXPECT_TRUE(player::sideSubtitles(".mpg", {".srt", "..srt"}).empty());
    EXPECT_TRUE(player::sideSubtitles("clip.avi", {}).empty());
}

// The code is what stands before the first - or _, and it must equal an entry in full: japanese
// does not match ja, and -ja has an empty code.
TEST(Subtitles, ALanguageTagMatchesByItsCodeWhateverItsCaseAndRegion) {
    const std::vector<std::string> japanese = {"ja", "jpn"};
    const struct {
        const char* tag;
        bool matches;
    } cases[] = {{"ja", true},  {"jpn", true}, {"JPN", true}, {"ja-JP", true}, {"ja_JP", true},
                 {"jp", false}, {"en", false}, {"", false},   {"-ja", false},  {"japanese", false}};
    for (const auto& c : cases)
        EXPECT_EQ(player::languageMatches(c.tag, japanese), c.matches) << c.tag;
    EXPECT_FALSE(player::languageMatches("ja", {}));
}

// The order is a file beside in the user's language, a stream inside in it, another file beside,
// then the first track. Equal candidates go by their place in the list.
TEST(Subtitles, TheTrackShownIsTheFirstInTheUsersLanguageFilesBesideTheVideoFirst) {
    const std::vector<std::string> japanese = {"ja", "jpn"};
    const struct {
        const char* name;
        std::vector<SubtitleTrack> tracks;
        std::vector<std::string> languages;
        // The id of the track, not its index: the first of tracks 4 and 5 gives 4.
        std::optional<std::int64_t> chosen;
    } cases[] = {
        {"no tracks", {}, japanese, std::nullopt},
        {"the user's language inside the video",
         {{1, "eng", false}, {2, "jpn", false}, {3, "ja", false}},
         japanese,
         2},
        {"none in the user's language: the first",
         {{1, "eng", false}, {2, "ger", false}},
         japanese,
         1},
        {"no language known: the first", {{4, "", false}, {5, "", false}}, {}, 4},
        {"a file beside the video before the video's own",
         {{1, "", false}, {2, "", true}},
         japanese,
         2},
        {"the user's language inside before a file in another",
         {{1, "jpn", false}, {2, "en", true}},
         japanese,
         1},
        {"the user's language beside before inside",
         {{1, "jpn", false}, {2, "ja", true}, {3, "ja", true}},
         japanese,
         2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::chooseSubtitle(c.tracks, c.languages), c.chosen) << c.name;
}

} // namespace
