#pragma once

#include <string>

#include "player/mpv/media_path.h"

struct mpv_handle;
struct mpv_stream_cb_info;

namespace player::mpv {

struct MpvApi;

// The file gate: mpv reads a file other than MIDI from the descriptor the put's check opened,
// never by its name again, so that the file played is the file checked (a name swapped for a FIFO
// in between would hold mpv's open up for good). The put loads the file by its path, which mpv
// keeps as the file's name (same-name files beside it are found by it), and when mpv is about to
// open it (its on_load hook) the player has it open "pelumofile://<path>" instead: a stream
// callback that reads the armed file. The URI ends in the path, so that format detection still
// sees the extension (an MP3 behind a tag larger than what is probed is known by it alone).
class FileGate {
public:
    // Registers the stream callback with 'mpv'. Without it, files are opened by their names.
    FileGate(const MpvApi& api, mpv_handle* mpv);
    FileGate(const FileGate&) = delete;
    FileGate& operator=(const FileGate&) = delete;

    bool registered() const { return registered_; }
    // Forgets the file armed by the put before: from now on the callback opens nothing.
    void disarm();
    // Arms the put's file; the URI mpv is to open it by.
    std::string arm(const LocalMedia& media);

private:
    static int open(void* self, char* uri, mpv_stream_cb_info* info);

    bool registered_ = false;
    ArmedFile armed_;
};

} // namespace player::mpv
