// Sound clips: what a scene declares (a sound file, a tone, a noise burst, a silence), the clip
// that results (its length above all), and file names kept inside the content folder.
#pragma once

#include <cstdint>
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
//   {"name": "step1", "file": "sounds/step1.wav"}  WAV or Ogg Vorbis, mono or stereo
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

// A clip ready to play. Generated clips are described, not rendered, and a file clip holds only
// what its header says: the engine's clocks need no more than the length, so headless runs never
// decode samples. An output that makes sound decodes or synthesises them (see ClipSamples.h).
struct AudioClip {
    std::string name;
    AudioClipKind kind = AudioClipKind::Silence;
    float length = 0;  // seconds
    float frequency = 0;
    std::string path;  // the file under the content folder, for File
    int sampleRate = 44100;
    int channels = 1;
    // Unique within the process for every clip MakeAudioClip builds, so that an output can keep
    // one decoded buffer per clip; 0 for a clip made by hand.
    std::uint64_t id = 0;
};

// `relative` joined to the content folder. Absolute names and ".." parts are refused so that
// scene data cannot reach files outside the content folder.
bool ResolveContentPath(const std::string& contentDir, const std::string& relative,
                        std::string& full, std::string& error);

// Builds the clip of a declaration, reading the header of a file clip (not its samples).
bool MakeAudioClip(const AudioClipRecipe& recipe, const std::string& contentDir, AudioClip& out,
                   std::string& error);

}  // namespace hf
