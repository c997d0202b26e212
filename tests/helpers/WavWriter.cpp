/*
 * Builds a whole WAV file in memory, lowest byte first, then writes it in one go. WriteWav turns
 * float samples into bytes of the chosen format and passes them to WriteRawWav, which puts a
 * 44-byte header in front and takes its parts as given.
 */
#include "helpers/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>

namespace hf::test {

namespace {

// Bytes of `v` above `bytes` are dropped, so a negative sample keeps its two's complement form at
// any width.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t scaled(float v, double full) {
    // The top stops one short of `full`: at 16 bits, 1.0 gives 32767 and -1.0 gives -32768.
    const double s = std::clamp(std::round(v * full), -full, full - 1);
    // Goes through a signed integer because converting a negative double straight to unsigned is
    // undefined.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(s));
}

}  // namespace

bool WriteRawWav(const std::filesystem::path& path, int formatTag, int channels, int sampleRate,
                 int bits, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> f;
    const auto tag = [&](const char* t) { f.insert(f.end(), t, t + 4); };
    const int block = channels * bits / 8;
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header.
    put(f, static_cast<std::uint32_t>(36 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(f, 16, 4);
    put(f, static_cast<std::uint32_t>(formatTag), 2);
    put(f, static_cast<std::uint32_t>(channels), 2);
    put(f, static_cast<std::uint32_t>(sampleRate), 4);
    put(f, static_cast<std::uint32_t>(sampleRate * block), 4);
    put(f, static_cast<std::uint32_t>(block), 2);
    put(f, static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(f, static_cast<std::uint32_t>(data.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    return static_cast<bool>(out);
}

bool WriteWav(const std::filesystem::path& path, int sampleRate, int channels, WavSamples format,
              const std::vector<float>& samples) {
    const int bits = format == WavSamples::Pcm8    ? 8
                     : format == WavSamples::Pcm16 ? 16
                     : format == WavSamples::Pcm24 ? 24
                                                   : 32;
    std::vector<std::uint8_t> data;
    // The 8-bit case moves zero to 128: -1 becomes -128, then wraps to 0, and 1 becomes 255.
    for (float v : samples) {
        if (format == WavSamples::Float32)
            put(data, std::bit_cast<std::uint32_t>(v), 4);
        else if (format == WavSamples::Pcm8)
            put(data, scaled(v, 128) + 128, 1);
        else
            put(data, scaled(v, std::ldexp(1.0, bits - 1)), bits / 8);
    }
    // Format tag 3 means IEEE float, 1 integer PCM.
    return WriteRawWav(path, format == WavSamples::Float32 ? 3 : 1, channels, sampleRate, bits,
                       data);
}

}  // namespace hf::test
