// The subtitles of the real player: the files beside a video, the track shown when it opens, and
// the tracks as the player's menu offers them.

#include <QLocale>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "player/mpv/mpv_player.h"
#include "player/subtitles.h"
#include "toolkit/system/regular_file.h"

namespace player::mpv {

namespace {

// The user's languages as the tracks may name them: the two-letter code and both three-letter
// ones of each language of the locale ("ja", "jpn"; "de", "ger", "deu"), read once. The program's
// own texts are Japanese whatever the locale; the subtitles follow the user's.
std::vector<std::string> readUserLanguages() {
    std::vector<std::string> codes;
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::C || language == QLocale::AnyLanguage)
            continue;
        for (const QLocale::LanguageCodeType type :
             {QLocale::ISO639Part1, QLocale::ISO639Part2B, QLocale::ISO639Part2T}) {
            const std::string code = QLocale::languageToCode(language, type).toStdString();
            if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        }
    }
    return codes;
}

const std::vector<std::string>& userLanguages() {
    static const std::vector<std::string> codes = readUserLanguages();
    return codes;
}

struct TrackInfo {
    std::int64_t id = 0;
    std::string language;
    std::string title;
    bool external = false;
    bool shown = false;
};

std::string stringIn(const mpv_node& node) {
    return node.format == MPV_FORMAT_STRING && node.u.string ? node.u.string : "";
}

// The subtitle tracks in mpv's order.
std::vector<TrackInfo> subtitleTracks(const MpvApi& api, mpv_handle* mpv) {
    std::vector<TrackInfo> tracks;
    mpv_node list;
    if (api.mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return tracks;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& entry = list.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            TrackInfo track;
            bool subtitle = false;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const std::string_view key = entry.u.list->keys[k];
                const mpv_node& value = entry.u.list->values[k];
                if (key == "type")
                    subtitle = stringIn(value) == "sub";
                else if (key == "id" && value.format == MPV_FORMAT_INT64)
                    track.id = value.u.int64;
                else if (key == "lang")
                    track.language = stringIn(value);
                else if (key == "title")
                    track.title = stringIn(value);
                else if (key == "external" && value.format == MPV_FORMAT_FLAG)
                    track.external = value.u.flag != 0;
                else if (key == "selected" && value.format == MPV_FORMAT_FLAG)
                    track.shown = value.u.flag != 0;
            }
            if (subtitle && track.id > 0)
                tracks.push_back(std::move(track));
        }
    }
    api.mpv_free_node_contents(&list);
    return tracks;
}

// "字幕 2：clip.ja.srt（日本語）": the track's number in the menu, its title, and its language by
// the language's own name.
QString caption(int number, const TrackInfo& track) {
    QString text = QStringLiteral("字幕 %1").arg(number);
    if (!track.title.empty())
        text += QStringLiteral("：") + QString::fromStdString(track.title);
    if (!track.language.empty()) {
        const QString tag = QString::fromStdString(track.language);
        const QLocale::Language language = QLocale::codeToLanguage(
            tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0));
        const QString name = language == QLocale::AnyLanguage || language == QLocale::C
                                 ? tag
                                 : QLocale(language).nativeLanguageName();
        text += QStringLiteral("（") + (name.isEmpty() ? tag : name) + QStringLiteral("）");
    }
    return text;
}

} // namespace

void MpvPlayer::addSideSubtitles(const std::string& videoPath) {
    namespace fs = std::filesystem;
    const fs::path video(videoPath);
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(video.parent_path(), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    for (const SideSubtitle& side : sideSubtitles(video.filename().string(), names)) {
        const std::string path = (video.parent_path() / side.name).string();
        // Only a regular file: mpv's read of a pipe or a device would wait without end.
        if (!toolkit::system::RegularFile(path).isOpen())
            continue;
        const char* cmd[] = {"sub-add",         path.c_str(),          "auto",
                             side.name.c_str(), side.language.c_str(), nullptr};
        mpvTook(lib_->mpv, lib_->mpv.mpv_command(mpv_, cmd), "to add the subtitles " + path);
    }
}

bool MpvPlayer::selectSubtitle(std::int64_t id) {
    const std::string value = id > 0 ? std::to_string(id) : "no";
    int visible = 1;
    return mpvTook(lib_->mpv, lib_->mpv.mpv_set_property_string(mpv_, "sid", value.c_str()),
                   "sid=" + value) &&
           mpvTook(lib_->mpv,
                   lib_->mpv.mpv_set_property(mpv_, "sub-visibility", MPV_FORMAT_FLAG, &visible),
                   "sub-visibility=yes");
}

void MpvPlayer::showChosenSubtitle() {
    std::vector<SubtitleTrack> tracks;
    for (const TrackInfo& t : subtitleTracks(lib_->mpv, mpv_))
        tracks.push_back({t.id, t.language, t.external});
    selectSubtitle(chooseSubtitle(tracks, userLanguages()).value_or(0));
}

std::vector<SubtitleChoice> MpvPlayer::subtitleChoices() {
    std::vector<SubtitleChoice> choices;
    if (!engineReady() || !hasCurrentEntry())
        return choices;
    int visible = 1;
    if (lib_->mpv.mpv_get_property(mpv_, "sub-visibility", MPV_FORMAT_FLAG, &visible) < 0)
        visible = 1;
    int number = 0;
    for (const TrackInfo& t : subtitleTracks(lib_->mpv, mpv_))
        choices.push_back({t.id, caption(++number, t), t.shown && visible});
    return choices;
}

void MpvPlayer::showSubtitle(std::int64_t id) {
    if (!engineReady() || !hasCurrentEntry())
        return;
    if (id > 0) {
        selectSubtitle(id);
        return;
    }
    // None: the track shown stays chosen and is only hidden, so that showing it again shows its
    // text at once, also while paused; a video's own subtitles (DVD pictures) come with its
    // packets, and a track chosen anew shows nothing until the next of them.
    int visible = 0;
    mpvTook(lib_->mpv,
            lib_->mpv.mpv_set_property(mpv_, "sub-visibility", MPV_FORMAT_FLAG, &visible),
            "sub-visibility=no");
}

} // namespace player::mpv
