#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "toolkit/system/regular_file.h"

namespace player::mpv {

// A file the player may hand to the engine.
struct LocalMedia {
    std::string path;  // absolute
    bool midi = false; // it starts with the standard MIDI header chunk id "MThd"
    // The file as the check opened it: the engine reads this, so that what is played is what was
    // checked, whatever the path stands for by the time the engine gets to it.
    std::shared_ptr<const toolkit::system::RegularFile> file;
};

// The absolute form of a path given to the player, taken as a local file path and nothing else:
// relative paths are resolved against the current folder, so that "http://host/x", "-v" or
// "av://lavfi:..." name files in it. nullopt unless it names a regular file: a folder, a device, a
// pipe or a socket never opens, and looking at one does not wait (see
// toolkit::system::RegularFile). The file stays open in the result.
std::optional<LocalMedia> localMedia(const std::string& path);

// What a put armed for one of the stream callbacks: the URI mpv may open and the checked file it
// reads. The callbacks run on mpv's threads.
class ArmedFile {
public:
    void arm(std::string uri, std::shared_ptr<const toolkit::system::RegularFile> file) {
        const std::lock_guard lock(mutex_);
        uri_ = std::move(uri);
        file_ = std::move(file);
    }
    void disarm() { arm({}, nullptr); }
    // The file, when 'uri' is the one armed; null otherwise.
    std::shared_ptr<const toolkit::system::RegularFile> take(const char* uri) {
        const std::lock_guard lock(mutex_);
        return file_ && uri_ == uri ? file_ : nullptr;
    }

private:
    std::mutex mutex_;
    std::string uri_;
    std::shared_ptr<const toolkit::system::RegularFile> file_;
};

} // namespace player::mpv
