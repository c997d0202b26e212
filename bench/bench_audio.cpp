// Clip costs: what declaring a file clip costs a headless run (its header only) against what
// the window's output pays once per clip to decode it, for a ten-second clip in each format.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSamples.h"

namespace {

namespace fs = std::filesystem;

// Ten seconds of a stereo 44.1 kHz tone in the given format, written once per format.
std::string TenSeconds(int format, const char* name) {
    const fs::path path = fs::temp_directory_path() / (std::string("hf-bench-") + name);
    if (fs::exists(path)) return path.string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return path.string();
    std::vector<float> frames(2 * 44100);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.5f * static_cast<float>(std::sin(0.0627 * static_cast<double>(i / 2)));
    for (int s = 0; s < 10; ++s) sf_writef_float(f, frames.data(), 44100);
    sf_close(f);
    return path.string();
}

struct Format {
    int format;
    const char* name;
};
const Format kFormats[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "tone.wav"},
                           {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "tone.ogg"},
                           {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "tone.flac"}};

hf::AudioClipRecipe Recipe(const Format& f) {
    const std::string path = TenSeconds(f.format, f.name);
    return {"c", hf::AudioClipKind::File, fs::path(path).filename().string(), 0, 0};
}

void BM_DeclareFileClip(benchmark::State& state) {
    const Format& f = kFormats[state.range(0)];
    const hf::AudioClipRecipe recipe = Recipe(f);
    const std::string dir = fs::temp_directory_path().string();
    for (auto _ : state) {
        hf::AudioClip clip;
        std::string error;
        benchmark::DoNotOptimize(hf::MakeAudioClip(recipe, dir, clip, error));
    }
    state.SetLabel(f.name);
}
BENCHMARK(BM_DeclareFileClip)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_DecodeFileClip(benchmark::State& state) {
    const Format& f = kFormats[state.range(0)];
    const hf::AudioClipRecipe recipe = Recipe(f);
    hf::AudioClip clip;
    std::string error;
    hf::MakeAudioClip(recipe, fs::temp_directory_path().string(), clip, error);
    for (auto _ : state) {
        hf::ClipSamples samples;
        benchmark::DoNotOptimize(hf::DecodeClipSamples(clip, samples, error));
    }
    state.SetLabel(f.name);
}
BENCHMARK(BM_DecodeFileClip)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
