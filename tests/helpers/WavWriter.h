// Writes WAV files for tests and benchmarks: the sample formats clips read, from samples at
// full scale +-1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace hf::test {

enum class WavSamples { Pcm8, Pcm16, Pcm24, Pcm32, Float32 };

// `samples` are interleaved, `channels` to a frame. Integer formats round and clip to their
// range (8-bit is unsigned, as WAV has it). False when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, int sampleRate, int channels, WavSamples format,
              const std::vector<float>& samples);

// A WAV file from its raw parts, for files clips must refuse: the format chunk's tag, channels,
// rate and bits as given, then `data` bytes of samples.
bool WriteRawWav(const std::filesystem::path& path, int formatTag, int channels, int sampleRate,
                 int bits, const std::vector<std::uint8_t>& data);

}  // namespace hf::test
