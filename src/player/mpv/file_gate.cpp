/*
 * Lets mpv read one armed file through a stream protocol of its own. Arming stores the open file
 * under the URI it returns; when mpv opens that URI, the callback takes the file and wraps it in a
 * stream object, which the read, seek, size and close callbacks get back as their cookie.
 */
#include "player/mpv/file_gate.h"

#include <cstdint>
#include <new>

#include "player/mpv/engine_library.h"

namespace player::mpv {

namespace {

constexpr const char* fileProtocol = "pelumofile";

// One open of the armed file by mpv, with a place of its own: mpv may open it twice (a retry
// after a failed open) and each reads from its own place.
struct FileStream {
    std::shared_ptr<const toolkit::system::RegularFile> file;
    std::uint64_t at = 0;
};

int64_t fileRead(void* cookie, char* buf, uint64_t n) {
    auto* s = static_cast<FileStream*>(cookie);
    // A short read moves the place only by what arrived: asked for 50 bytes at 100 and given 30,
    // the next read starts at 130.
    const long long got = s->file->readAt(buf, static_cast<std::size_t>(n), s->at);
    if (got < 0)
        return -1;
    s->at += static_cast<std::uint64_t>(got);
    return got;
}
int64_t fileSeek(void* cookie, int64_t offset) {
    if (offset < 0)
        return int64_t{MPV_ERROR_GENERIC};
    static_cast<FileStream*>(cookie)->at = static_cast<std::uint64_t>(offset);
    return offset;
}
int64_t fileSize(void* cookie) {
    const std::int64_t size = static_cast<FileStream*>(cookie)->file->size();
    return size >= 0 ? size : int64_t{MPV_ERROR_UNSUPPORTED};
}
void fileClose(void* cookie) {
    delete static_cast<FileStream*>(cookie);
}

} // namespace

// mpv keeps this object's address for its later opens, so the gate must outlive them.
FileGate::FileGate(const MpvApi& api, mpv_handle* mpv)
    : registered_(mpvTook(api, api.mpv_stream_cb_add_ro(mpv, fileProtocol, this, &FileGate::open),
                          "the checked files' stream")) {}

void FileGate::disarm() {
    armed_.disarm();
}

std::string FileGate::arm(const LocalMedia& media) {
    std::string uri = std::string(fileProtocol) + "://" + media.path;
    armed_.arm(uri, media.file);
    return uri;
}

int FileGate::open(void* self, char* uri, mpv_stream_cb_info* info) {
    auto file = static_cast<FileGate*>(self)->armed_.take(uri);
    if (!file)
        return MPV_ERROR_LOADING_FAILED;
    // mpv calls this from C code, which no exception may cross, so a failed allocation becomes an
    // error code.
    auto* stream = new (std::nothrow) FileStream{std::move(file)};
    if (!stream)
        return MPV_ERROR_LOADING_FAILED;
    // From here mpv holds the stream, and fileClose frees it.
    info->cookie = stream;
    info->read_fn = fileRead;
    info->seek_fn = fileSeek;
    info->size_fn = fileSize;
    info->close_fn = fileClose;
    return 0;
}

} // namespace player::mpv
