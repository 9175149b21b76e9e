#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// A subtitle file beside a video: its name in the video's folder, and the language its name
// gives ("ja" in "clip.ja.srt"), or "".
struct SideSubtitle {
    std::string name;
    std::string language;
    bool operator==(const SideSubtitle&) const = default;
};

// The subtitle files among 'names' (the files of the video's folder) that belong to the video
// named 'videoName': the video's name without its extension, then optionally a language tag (two
// or three letters, with a region after "-" or "_") or the video's own extension, then ".srt",
// ".ass", ".ssa", ".vtt" or ".sub" in any case. Those without a language first, then by name.
std::vector<SideSubtitle> sideSubtitles(std::string_view videoName,
                                        const std::vector<std::string>& names);

// A subtitle track as the engine lists it: its id, its language tag as given (a two- or
// three-letter code, perhaps with a region: "ja", "jpn", "pt-BR"; "" when unknown) and whether it
// comes from a file beside the video.
struct SubtitleTrack {
    std::int64_t id = 0;
    std::string language;
    bool external = false;
};

// Whether a track's language tag names one of 'languages' (lower-case codes, two and three
// letters alike: "ja", "jpn"). The case and a region do not matter.
bool languageMatches(std::string_view tag, const std::vector<std::string>& languages);

// The track shown when a video opens: of the files beside it first (they were put there to be
// seen), then of the video's own, the first in the user's language, else the very first; none
// without tracks.
std::optional<std::int64_t> chooseSubtitle(const std::vector<SubtitleTrack>& tracks,
                                           const std::vector<std::string>& languages);

} // namespace player
