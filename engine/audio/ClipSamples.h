// Clip sound data: the header of a sound file (WAV or Ogg Vorbis), and the 16-bit samples an
// output plays, decoded from the file or synthesised for tones, noise and silence. Every build
// (the desktop's and the web's) reads files through this one path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace hf {

struct ClipFileInfo {
    std::int64_t frames = 0;
    int sampleRate = 0;
    int channels = 0;
    double length = 0;  // seconds
};

// Opens the file and reads its header only; false with a reason naming the file for anything
// that is not a WAV or Ogg Vorbis file clips can play (see ClipFormats.h).
bool ReadClipFileInfo(const std::string& path, ClipFileInfo& out, std::string& error);

// Interleaved signed 16-bit samples, one channel or two (clip files have no more).
struct ClipSamples {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> data;
    std::size_t frames() const { return channels > 0 ? data.size() / channels : 0; }
};

// The rate generated clips are synthesised at.
inline constexpr int kSynthRate = 44100;
// The peak of a generated tone or noise, below full scale so that layered voices rarely clip.
inline constexpr float kSynthPeak = 0.5f;

// Decodes a file clip or synthesises a generated one.
bool DecodeClipSamples(const AudioClip& clip, ClipSamples& out, std::string& error);

}  // namespace hf
