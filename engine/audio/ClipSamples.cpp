// Sound files (WAV and Ogg Vorbis, told apart by their first bytes), and the synthesis of
// generated clips.
#include "engine/audio/ClipSamples.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string_view>

#include "engine/audio/ClipFormats.h"

namespace hf {

namespace {

enum class ClipFormat { Wav, Vorbis, Unknown };

// The format a file's first bytes announce; false, with the reason, for one no clip is read
// from.
bool sniff(const std::string& path, ClipFormat& format, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "\"" + path + "\" cannot be opened";
        return false;
    }
    char head[12] = {};
    in.read(head, sizeof head);
    const std::string_view h(head, static_cast<std::size_t>(in.gcount()));
    if (h.empty()) {
        error = "\"" + path + "\" is empty";
        return false;
    }
    if (h.size() == 12 && h.substr(0, 4) == "RIFF" && h.substr(8, 4) == "WAVE") {
        format = ClipFormat::Wav;
        return true;
    }
    if (h.substr(0, 4) == "OggS") {
        format = ClipFormat::Vorbis;
        return true;
    }
    if (h.substr(0, 4) == "fLaC") {
        error = "\"" + path + "\" is a FLAC file; clips are read from WAV or Ogg Vorbis files";
        return false;
    }
    error = "\"" + path + "\" is neither a WAV nor an Ogg Vorbis file";
    return false;
}

// Full scale is 32768 so that 16-bit files come back exactly; +1 itself clips to 32767.
std::int16_t toPcm(float v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
}

bool decodeFile(const AudioClip& clip, ClipSamples& out, std::string& error) {
    ClipFormat format = ClipFormat::Unknown;
    if (!sniff(clip.path, format, error)) return false;
    ClipFileInfo info;
    // A WAV file's length is bounded by its size, so room for its samples is made at once; an Ogg
    // stream's length is what its last page says, which a broken file may overstate by hours.
    const ClipFrameSink sink = [&](const float* samples, std::size_t count) {
        if (out.data.empty() && format == ClipFormat::Wav)
            out.data.reserve(static_cast<std::size_t>(info.frames * info.channels));
        for (std::size_t i = 0; i < count * static_cast<std::size_t>(info.channels); ++i)
            out.data.push_back(toPcm(samples[i]));
    };
    const bool ok = format == ClipFormat::Wav ? DecodeWav(clip.path, info, sink, error)
                                              : DecodeVorbis(clip.path, info, sink, error);
    if (!ok) return false;
    out.sampleRate = info.sampleRate;
    out.channels = info.channels;
    return true;
}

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
    ClipFormat format = ClipFormat::Unknown;
    if (!sniff(path, format, error)) return false;
    return format == ClipFormat::Wav ? ReadWavInfo(path, out, error)
                                     : ReadVorbisInfo(path, out, error);
}

bool DecodeClipSamples(const AudioClip& clip, ClipSamples& out, std::string& error) {
    out = {};
    if (clip.kind == AudioClipKind::File) return decodeFile(clip, out, error);
    synthesise(clip, out);
    return true;
}

}  // namespace hf
