#pragma once

#include <string>

struct mpv_handle;

namespace player::mpv {

struct MpvApi;

// Sets the options a new handle needs before mpv_initialize: the lock-down (no configuration,
// scripts, ytdl, auto-loaded files or resumed positions, libavformat limited to local files and
// a list of plain media containers), a track held open at its end, and the outputs. With
// 'nullOutputs' audio and video go nowhere, with buffers short enough that tracks end on time.
// Returns the first option mpv refused, in words, or the empty text when it took them all.
std::string setEngineOptions(const MpvApi& api, mpv_handle* mpv, bool nullOutputs);

// Hardware decoding where mpv finds it safe (for the OpenGL picture, which can take the GPU's
// frames as they are), or none (the software picture, whose renderer would copy every frame
// back). The handles start with none; the change applies from the next video loaded. False, and
// said on standard error, when mpv refuses.
bool setHardwareDecoding(const MpvApi& api, mpv_handle* mpv, bool on);

// The software picture's colour conversion: libswscale's unscaled fast path, which takes one
// chroma sample for each 2x2 block of pixels (as VLC's X11 output converts), in place of zimg's
// interpolated chroma, which cost the picture some 0.3 of a core at 1080p30 against 0.04; and a
// bilinear scaler where the picture is scaled. Set as the software picture is given mpv's video;
// the OpenGL picture converts on the GPU and never reads them. False, and said on standard error,
// when mpv refuses one (the picture then converts as mpv's defaults say).
bool setSoftwareConversion(const MpvApi& api, mpv_handle* mpv);

} // namespace player::mpv
