// The real player's subtitles: a video's own stream, the files beside it, the track shown when it
// opens, and the tracks as its menu offers them.
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "player/mpv/engine_support.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::media;
namespace fs = std::filesystem;

const char* const srt = "1\n00:00:00,000 --> 00:00:05,000\nWords\n\n";

class Subtitles : public ::testing::Test, public testing::EngineFixture {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pelumo_subtitles_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    std::vector<QString> captions() {
        std::vector<QString> out;
        for (const SubtitleChoice& c : player.subtitleChoices())
            out.push_back(c.caption + (c.shown ? QStringLiteral(" *") : QString()));
        return out;
    }
    fs::path dir_;
};

TEST_F(Subtitles, AVideosOwnStreamIsShownWhenItOpens) {
    player.open(media("subtitled.mpg"));
    ASSERT_EQ(player.playState(), PlayState::Playing);
    EXPECT_EQ(captions(), std::vector<QString>{QStringLiteral("字幕 1 *")});
    player.showSubtitle(0);
    EXPECT_EQ(captions(), std::vector<QString>{QStringLiteral("字幕 1")});
    // The next open chooses again.
    player.open(media("subtitled.mpg"));
    EXPECT_EQ(captions(), std::vector<QString>{QStringLiteral("字幕 1 *")});
}

// The files of the video's name beside it, the one without a language first; nothing else, no
// pipe (whose read would wait without end) and nothing for a file without a picture.
TEST_F(Subtitles, TheFilesBesideAVideoAreItsTracksAndTheFirstIsShown) {
    fs::copy_file(media("bars.avi"), dir_ / "clip.avi");
    file("clip.ja.srt", srt);
    file("clip.srt", srt);
    file("clip.txt", srt);
    file("other.srt", srt);
    ASSERT_EQ(::mkfifo((dir_ / "clip.en.srt").c_str(), 0600), 0);
    const auto before = std::chrono::steady_clock::now();
    player.open((dir_ / "clip.avi").string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s) << "the pipe held the open up";
    const std::vector<QString> expected = {QStringLiteral("字幕 1：clip.srt *"),
                                           QStringLiteral("字幕 2：clip.ja.srt（日本語）")};
    EXPECT_EQ(captions(), expected);

    const std::vector<SubtitleChoice> choices = player.subtitleChoices();
    ASSERT_EQ(choices.size(), 2u);
    player.showSubtitle(choices[1].id);
    EXPECT_EQ(captions(),
              (std::vector<QString>{QStringLiteral("字幕 1：clip.srt"),
                                    QStringLiteral("字幕 2：clip.ja.srt（日本語） *")}));

    fs::copy_file(media("tone.wav"), dir_ / "song.wav");
    file("song.srt", srt);
    player.open((dir_ / "song.wav").string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    EXPECT_TRUE(captions().empty());
    player.stop();
    EXPECT_TRUE(captions().empty()) << "nothing open, no tracks";
}

// Every kind of subtitle file beside a video is read, through libavformat's own readers.
TEST_F(Subtitles, EachKindOfSubtitleFileIsRead) {
    fs::copy_file(media("bars.avi"), dir_ / "clip.avi");
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"clip.srt", srt},
        {"clip.vtt", "WEBVTT\n\n00:00.000 --> 00:05.000\nWords\n"},
        {"clip.ass", "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, "
                     "Fontsize\nStyle: Default,Sans,20\n\n[Events]\nFormat: Layer, Start, End, "
                     "Style, Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,Words\n"},
        {"clip.ssa", "[Script Info]\nScriptType: v4.00\n\n[Events]\nFormat: Marked, Start, End, "
                     "Style, Text\nDialogue: Marked=0,0:00:00.00,0:00:05.00,Default,Words\n"},
        {"clip.sub", "{0}{125}Words\n{150}{250}More\n{300}{400}And more\n"},
    };
    for (const auto& [name, text] : kinds)
        file(name, text);
    player.open((dir_ / "clip.avi").string());
    ASSERT_EQ(player.playState(), PlayState::Playing);
    EXPECT_EQ(player.subtitleChoices().size(), kinds.size());
}

} // namespace
} // namespace player::mpv
