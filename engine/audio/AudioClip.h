// Sound clips: what a scene declares (a WAV file, a tone, a noise burst, a silence), the clip
// that results (its length above all), and the small readers behind it: the RIFF/WAVE header
// and file names kept inside the content folder.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/core/Registry.h"

namespace hf {

enum class AudioClipKind : int { File = 0, Tone = 1, Noise = 2, Silence = 3 };

template <>
struct EnumNames<AudioClipKind> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<AudioClipKind, const char*>>& names();
};

// One entry of an AudioClips list:
//   {"name": "step1", "file": "sounds/step1.wav"}
//   {"name": "beep", "tone": 440, "length": 0.2}   a sine of 440 Hz for 0.2 s
//   {"name": "hit", "noise": 0.1}                  white noise for 0.1 s
//   {"name": "gap", "silence": 1.5}                1.5 s of nothing
struct AudioClipRecipe {
    std::string name;
    AudioClipKind kind = AudioClipKind::Silence;
    std::string file;     // for File
    float frequency = 0;  // for Tone, in Hz
    float length = 0;     // for Tone, Noise and Silence, in seconds
};

template <>
struct Codec<AudioClipRecipe> {
    static constexpr const char* kind = "audio clip";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, AudioClipRecipe& out);
    static json write(const AudioClipRecipe& v);
};

// A clip ready to play. Generated clips are described, not rendered: an output that makes
// sound synthesises them from kind, frequency and length, and reads files from `path`.
struct AudioClip {
    std::string name;
    AudioClipKind kind = AudioClipKind::Silence;
    float length = 0;  // seconds
    float frequency = 0;
    std::string path;  // the file under the content folder, for File
    int sampleRate = 44100;
    int channels = 1;
    int bitsPerSample = 16;
};

// What the header of a RIFF/WAVE file says.
struct WavInfo {
    int format = 0;  // 1 integer PCM, 3 float; others are compressed
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::uint32_t byteRate = 0;
    std::uint64_t dataBytes = 0;  // what the file really holds, when it is shorter than it says
    double length = 0;            // seconds
};

// Reads the chunks up to the sample data; false with a reason for anything that is not a
// usable WAVE file.
bool ReadWavHeader(std::istream& in, WavInfo& out, std::string& error);
bool ReadWavFile(const std::string& path, WavInfo& out, std::string& error);

// `relative` joined to the content folder. Absolute names and ".." parts are refused so that
// scene data cannot reach files outside the content folder.
bool ResolveContentPath(const std::string& contentDir, const std::string& relative,
                        std::string& full, std::string& error);

// Builds the clip of a declaration (reading the header of a file clip).
bool MakeAudioClip(const AudioClipRecipe& recipe, const std::string& contentDir, AudioClip& out,
                   std::string& error);

}  // namespace hf
