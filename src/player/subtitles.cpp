/*
 * Pairs subtitle files with a video by file name alone, and picks the track to show from a track
 * list. The first half splits the video's name at its last dot, then tests each folder name
 * against that stem, the known extensions and the language tag shape. The second half puts
 * external tracks ahead of embedded ones and looks for a language match in that order. Nothing
 * here touches the disk or keeps state between calls.
 */
#include "player/subtitles.h"

#include <algorithm>
#include <array>

namespace player {

namespace {

constexpr std::array<std::string_view, 5> subtitleExtensions = {"srt", "ass", "ssa", "vtt", "sub"};

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// intact.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(char c) {
    return isLetter(c) || (c >= '0' && c <= '9');
}

// "ja", "jpn", "pt-BR", "zh_Hant": two or three letters, then optionally a region or script of
// two to four letters or digits.
bool isLanguageTag(std::string_view tag) {
    std::size_t letters = 0;
    while (letters < tag.size() && isLetter(tag[letters]))
        ++letters;
    if (letters < 2 || letters > 3)
        return false;
    if (letters == tag.size())
        return true;
    if (tag[letters] != '-' && tag[letters] != '_')
        return false;
    // May be empty: "en-" leaves no region and fails the size test below.
    const std::string_view region = tag.substr(letters + 1);
    return region.size() >= 2 && region.size() <= 4 &&
           std::all_of(region.begin(), region.end(), isAlnum);
}

} // namespace

std::vector<SideSubtitle> sideSubtitles(std::string_view videoName,
                                        const std::vector<std::string>& names) {
    const std::size_t dot = videoName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos ? videoName : videoName.substr(0, dot);
    const std::string videoExtension =
        dot == std::string_view::npos ? std::string() : lowered(videoName.substr(dot + 1));
    std::vector<SideSubtitle> found;
    // ".mp4" has an empty stem, which would otherwise match every name that starts with a dot,
    // such as ".srt".
    if (stem.empty())
        return found;
    for (const std::string& name : names) {
        // The size test must precede name[stem.size()], which it keeps in range. The stem is
        // compared with case, the extension without.
        const std::size_t last = name.rfind('.');
        if (last == std::string::npos || name.size() <= stem.size() + 1 ||
            std::string_view(name).substr(0, stem.size()) != stem || name[stem.size()] != '.')
            continue;
        const std::string extension = lowered(std::string_view(name).substr(last + 1));
        if (std::find(subtitleExtensions.begin(), subtitleExtensions.end(), extension) ==
            subtitleExtensions.end())
            continue;
        if (last == stem.size()) {
            found.push_back({name, ""});
            continue;
        }
        // Here last lies beyond stem.size(), so the length cannot wrap: "clip.ja.srt" has stem
        // size 4 and last 7, giving two characters from 5, "ja".
        const std::string_view tag =
            std::string_view(name).substr(stem.size() + 1, last - stem.size() - 1);
        // "clip.avi.srt" is the same name as "clip.avi" with the subtitle's extension after it.
        if (!videoExtension.empty() && lowered(tag) == videoExtension)
            found.push_back({name, ""});
        else if (isLanguageTag(tag))
            found.push_back({name, std::string(tag)});
    }
    std::sort(found.begin(), found.end(), [](const SideSubtitle& a, const SideSubtitle& b) {
        if (a.language.empty() != b.language.empty())
            return a.language.empty();
        return a.name < b.name;
    });
    return found;
}

bool languageMatches(std::string_view tag, const std::vector<std::string>& languages) {
    // "pt-BR" becomes "pt". Codes are compared as text, so "jpn" matches only if the list holds
    // "jpn" as well as "ja".
    const std::string code = lowered(tag.substr(0, tag.find_first_of("-_")));
    return !code.empty() && std::find(languages.begin(), languages.end(), code) != languages.end();
}

std::optional<std::int64_t> chooseSubtitle(const std::vector<SubtitleTrack>& tracks,
                                           const std::vector<std::string>& languages) {
    // Holds pointers into 'tracks'; the two passes keep the given order within each group.
    std::vector<const SubtitleTrack*> order;
    for (const bool external : {true, false})
        for (const SubtitleTrack& t : tracks)
            if (t.external == external)
                order.push_back(&t);
    if (order.empty())
        return std::nullopt;
    // Track order decides, not the order of 'languages': with {"ja", "en"}, an English track
    // listed before a Japanese one of the same group wins.
    for (const SubtitleTrack* t : order)
        if (languageMatches(t->language, languages))
            return t->id;
    return order.front()->id;
}

} // namespace player
