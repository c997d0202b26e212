// Ogg Vorbis files through stb_vorbis, whose implementation is compiled here and nowhere else.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <memory>
#include <vector>

#include "engine/audio/ClipFormats.h"

namespace hf {

namespace {

// Opens Ogg Vorbis files, refuses those clips cannot play and hands the samples on as floats. Both
// public functions go through open, which fills the info or the error and returns an owning
// pointer, so the decoder is closed on every way out. DecodeVorbis keeps that decoder and pulls
// blocks until none are left; the info is filled before the sink's first call, because the sink
// may need the channel count.
struct CloseVorbis {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisPtr = std::unique_ptr<stb_vorbis, CloseVorbis>;

// Gives the words that follow the quoted file name in open's error, so each phrase starts with its
// verb. A code without a case keeps its number in the message.
std::string reason(int code) {
    switch (code) {
        case VORBIS_file_open_failure:
            return "cannot be opened";
        case VORBIS_unexpected_eof:
            return "ends before its Vorbis headers do";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page:
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_ogg_skeleton_not_supported:
            return "is not an Ogg Vorbis stream";
        case VORBIS_outofmem:
            return "is too large to decode";
        default:
            return "could not be decoded (stb_vorbis error " + std::to_string(code) + ")";
    }
}

VorbisPtr open(const std::string& path, ClipFileInfo& out, std::string& error) {
    int code = 0;
    VorbisPtr v(stb_vorbis_open_filename(path.c_str(), &code, nullptr));
    if (!v) {
        error = "\"" + path + "\" " + reason(code);
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    // The length below divides by the sample rate, and DecodeVorbis sizes its block by the
    // channels, so neither may be 0 from here on.
    if (info.channels < 1 || info.sample_rate < 1) {
        error = "\"" + path + "\" gives no channels or no sample rate";
        return nullptr;
    }
    if (info.channels > 2) {
        error = "\"" + path + "\" has " + std::to_string(info.channels) +
                " channels; clips are mono or stereo";
        return nullptr;
    }
    // The length comes from the last page's position; a stream cut before its end, or one
    // without pages after its headers, has none to give.
    const unsigned frames = stb_vorbis_stream_length_in_samples(v.get());
    if (frames == 0 || frames == 0xFFFFFFFFu) {
        error = "\"" + path + "\" does not say how long it is";
        return nullptr;
    }
    // Written only after the last check, so a refused file leaves the caller's info untouched.
    out.frames = frames;
    out.sampleRate = static_cast<int>(info.sample_rate);
    out.channels = info.channels;
    // Frames count once for all channels: 88200 frames at 44100 Hz last 2 seconds, mono or stereo.
    out.length = static_cast<double>(frames) / info.sample_rate;
    return v;
}

}  // namespace

bool ReadVorbisInfo(const std::string& path, ClipFileInfo& out, std::string& error) {
    return open(path, out, error) != nullptr;
}

bool DecodeVorbis(const std::string& path, ClipFileInfo& info, const ClipFrameSink& sink,
                  std::string& error) {
    VorbisPtr v = open(path, info, error);
    if (!v) return false;
    constexpr int kBlock = 4096;
    std::vector<float> block(static_cast<std::size_t>(kBlock * info.channels));
    for (;;) {
        // The buffer's size goes in as floats (8192 for stereo), but the result counts frames,
        // which is what the sink takes.
        const int got = stb_vorbis_get_samples_float_interleaved(
            v.get(), info.channels, block.data(), static_cast<int>(block.size()));
        if (got <= 0) break;
        sink(block.data(), static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace hf

// The decoder itself, after our code so that its internal macros reach nothing of ours.
#undef STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
