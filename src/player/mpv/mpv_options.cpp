#include "player/mpv/mpv_options.h"

#include <string>
#include <utility>

#include "player/mpv/engine_library.h"

namespace player::mpv {

namespace {

// The container formats libavformat may open. Playlists, stream manifests, edit and concat lists,
// image sequences and anything that fetches other files by itself are left out, so a file with
// such content opens nothing else.
constexpr const char* formatWhitelist =
    "wav,w64,mp3,mp2,aac,ac3,eac3,dts,flac,ogg,opus,aiff,au,caf,ape,wv,tta,amr,voc,mpc,mpc8,"
    "avi,mpeg,mpegts,mpegvideo,m4v,h264,hevc,mov,matroska,asf,flv,rm,nut,dv,mxf,3gp,"
    // The subtitle files beside a video: .srt, .ass and .ssa, .vtt, and the text kinds of .sub.
    "srt,ass,webvtt,microdvd,subviewer,subviewer1,mpsub";

int setLavfOptions(const MpvApi& api, mpv_handle* mpv, const char* option, bool withFormats) {
    char protocolKey[] = "protocol_whitelist";
    char protocolValue[] = "file";
    char formatKey[] = "format_whitelist";
    std::string formats = formatWhitelist;
    mpv_node values[2];
    char* keys[2] = {protocolKey, formatKey};
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = protocolValue;
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = formats.data();
    mpv_node_list list{withFormats ? 2 : 1, values, keys};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_MAP;
    node.u.list = &list;
    return api.mpv_set_option(mpv, option, MPV_FORMAT_NODE, &node);
}

} // namespace

std::string setEngineOptions(const MpvApi& api, mpv_handle* mpv, bool nullOutputs) {
    // The first option mpv refuses; the engine does not start without every one of them.
    std::string refused;
    const auto note = [&](int result, const std::string& what) {
        if (result < 0 && refused.empty())
            refused = mpvRefusal(api, result, "the option " + what);
    };
    const auto setOption = [&](const char* name, const char* value) {
        note(api.mpv_set_option_string(mpv, name, value), std::string(name) + "=" + value);
    };
    const auto setLavfOption = [&](const char* name, bool withFormats) {
        note(setLavfOptions(api, mpv, name, withFormats), name);
    };
    setOption("config", "no");
    setOption("load-scripts", "no");
    setOption("ytdl", "no");
    setOption("osc", "no");
    setOption("load-stats-overlay", "no");
    setOption("load-osd-console", "no");
    setOption("load-auto-profiles", "no");
    setOption("input-default-bindings", "no");
    setOption("input-vo-keyboard", "no");
    setOption("input-media-keys", "no");
    setOption("terminal", "no");
    setOption("idle", "yes");
    // A file that reaches its end stays open and its output plays out what it holds, as between
    // two entries of mpv's own list: the next put opens its file while that sound drains, instead
    // of after mpv has drained it on the way to idle. The end is read from eof-reached.
    setOption("keep-open", "yes");
    setOption("keep-open-pause", "no");
    setOption("resume-playback", "no");
    setOption("save-position-on-quit", "no");
    setOption("access-references", "no");
    setOption("ordered-chapters", "no");
    // The player adds the subtitle files beside a video itself, and only regular files of the
    // subtitle kinds (player/subtitles.h); libavformat alone reads them, within the formats
    // above, so that none is read as a playlist, an edit list or an archive that opens more.
    setOption("sub-auto", "no");
    setOption("sub-demuxer", "lavf");
    setOption("audio-file-auto", "no");
    setOption("cover-art-auto", "no");
    setOption("autoload-files", "no");
    setOption("audio-display", "no");
    setOption("osd-level", "0");
    setOption("hwdec", "no");
    setOption("vd-lavc-threads", "2");
    setOption("demuxer", "lavf");
    setLavfOption("demuxer-lavf-o", true);
    setLavfOption("stream-lavf-o", false);
    if (nullOutputs) {
        setOption("ao", "null");
        setOption("vo", "null");
        setOption("ao-null-buffer", "0.05");
        setOption("audio-buffer", "0.05");
    } else {
        // Without a sound device the null output plays on, so tracks still end on time.
        setOption("ao", "pipewire,pulse,alsa,null");
        // Every time PulseAudio asks for more sound it wakes mpv's audio chain; with a buffer
        // of 250 ms instead of mpv's 100 the requests come less often and music plays at about
        // 0.6 of the CPU. The volume goes to the stream there (output_volume.h), so a change is
        // still heard at once instead of a buffer later.
        setOption("pulse-buffer", "250");
        // The server keeps a stream volume per program name; this one is the player's own.
        setOption("audio-client-name", "pelumo");
        setOption("vo", "libmpv");
    }
    return refused;
}

bool setHardwareDecoding(const MpvApi& api, mpv_handle* mpv, bool on) {
    const char* value = on ? "auto-safe" : "no";
    return mpvTook(api, api.mpv_set_property_string(mpv, "hwdec", value),
                   std::string("hwdec=") + value);
}

bool setSoftwareConversion(const MpvApi& api, mpv_handle* mpv) {
    bool took = true;
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"sws-allow-zimg", "no"},
                                      {"sws-fast", "yes"},
                                      {"sws-scaler", "bilinear"}})
        took = mpvTook(api, api.mpv_set_property_string(mpv, name, value),
                       std::string(name) + "=" + value) &&
               took;
    return took;
}

} // namespace player::mpv
