// Sound files through libsndfile, and the synthesis of generated clips.
#include "engine/audio/ClipSamples.h"

#if !HUSHFALL_NO_CLIP_FILES
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hf {

namespace {

#if !HUSHFALL_NO_CLIP_FILES
// Closes the file on every way out.
struct SndFile {
    SNDFILE* file = nullptr;
    ~SndFile() {
        if (file) sf_close(file);
    }
};

bool open(const std::string& path, SndFile& f, SF_INFO& info, std::string& error) {
    info = {};
    f.file = sf_open(path.c_str(), SFM_READ, &info);
    if (!f.file) {
        error = "\"" + path + "\": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = "\"" + path + "\" gives no channels or no sample rate";
        return false;
    }
    // A stream of unknown length (a pipe, a file cut mid-header) has no clock to run.
    if (info.frames < 0 || info.frames == SF_COUNT_MAX) {
        error = "\"" + path + "\" does not say how long it is";
        return false;
    }
    return true;
}

#endif

// Full scale is 32768 so that 16-bit files come back exactly; +1 itself clips to 32767.
std::int16_t toPcm(float v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
}

#if HUSHFALL_NO_CLIP_FILES
// A build without file decoding (the web build: every shipped clip is generated) treats a clip
// file as one it cannot read, which the clip's owner reports as it does any unreadable file.
constexpr const char* kNoClipFiles = "sound files are not read in this build";

bool decodeFile(const AudioClip& clip, ClipSamples&, std::string& error) {
    error = "\"" + clip.path + "\": " + kNoClipFiles;
    return false;
}
#else
bool decodeFile(const AudioClip& clip, ClipSamples& out, std::string& error) {
    SndFile f;
    SF_INFO info;
    if (!open(clip.path, f, info, error)) return false;
    // Read as floats (libsndfile scales every format to +-1), a block at a time so that only
    // the 16-bit result is held whole.
    const int channels = info.channels;
    out.sampleRate = info.samplerate;
    out.channels = channels <= 2 ? channels : 1;
    out.data.reserve(static_cast<std::size_t>(info.frames) * out.channels);
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> block(static_cast<std::size_t>(kBlock * channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(f.file, block.data(), kBlock);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = block.data() + i * channels;
            if (channels <= 2) {
                for (int c = 0; c < channels; ++c) out.data.push_back(toPcm(frame[c]));
                continue;
            }
            // More than two channels play as one, their average.
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            out.data.push_back(toPcm(sum / channels));
        }
    }
    if (sf_error(f.file) != SF_ERR_NO_ERROR) {
        error = "\"" + clip.path + "\": " + sf_strerror(f.file);
        return false;
    }
    return true;
}
#endif

void synthesise(const AudioClip& clip, ClipSamples& out) {
    out.sampleRate = kSynthRate;
    out.channels = 1;
    const auto frames =
        static_cast<std::size_t>(std::lround(std::max(0.0f, clip.length) * kSynthRate));
    out.data.assign(frames, 0);
    if (clip.kind == AudioClipKind::Tone) {
        const double step = 2 * std::numbers::pi * clip.frequency / kSynthRate;
        for (std::size_t i = 0; i < frames; ++i)
            out.data[i] = toPcm(kSynthPeak * static_cast<float>(std::sin(step * i)));
    } else if (clip.kind == AudioClipKind::Noise) {
        // A fixed seed: the same clip sounds the same on every run.
        std::uint32_t x = 0x9E3779B9u;
        for (std::size_t i = 0; i < frames; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const float unit = static_cast<float>(x) / 4294967295.0f * 2 - 1;
            out.data[i] = toPcm(kSynthPeak * unit);
        }
    }
}

}  // namespace

bool ReadClipFileInfo(const std::string& path, ClipFileInfo& out, std::string& error) {
#if HUSHFALL_NO_CLIP_FILES
    (void)out;
    error = "\"" + path + "\": " + kNoClipFiles;
    return false;
#else
    SndFile f;
    SF_INFO info;
    if (!open(path, f, info, error)) return false;
    out.frames = info.frames;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.length = static_cast<double>(info.frames) / info.samplerate;
    return true;
#endif
}

bool DecodeClipSamples(const AudioClip& clip, ClipSamples& out, std::string& error) {
    out = {};
    if (clip.kind == AudioClipKind::File) return decodeFile(clip, out, error);
    synthesise(clip, out);
    return true;
}

}  // namespace hf
