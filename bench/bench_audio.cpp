// Clip costs: what declaring a file clip costs a headless run (its header only) against what
// the window's output pays once per clip to decode it: ten seconds of stereo 16-bit WAV, and the
// tests' Ogg Vorbis fixture (a quarter of a second, mono; tests/data/audio/README.md).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSamples.h"
#include "helpers/WavWriter.h"

namespace {

namespace fs = std::filesystem;

// Ten seconds of a stereo 44.1 kHz tone, written once.
std::string TenSecondsOfWav() {
    const fs::path path = fs::temp_directory_path() / "hf-bench-tone.wav";
    if (fs::exists(path)) return path.string();
    std::vector<float> samples(2 * 44100 * 10);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(0.0627 * static_cast<double>(i / 2)));
    hf::test::WriteWav(path, 44100, 2, hf::test::WavSamples::Pcm16, samples);
    return path.string();
}

struct Format {
    const char* name;
    std::string (*path)();
};
const Format kFormats[] = {{"tone.wav (10 s stereo)", TenSecondsOfWav},
                           {"tone-375hz.ogg (0.25 s mono)", [] {
                                return std::string(HUSHFALL_TEST_DATA "/audio/tone-375hz.ogg");
                            }}};

hf::AudioClipRecipe Recipe(const Format& f, std::string& dir) {
    const fs::path path = f.path();
    dir = path.parent_path().string();
    return {"c", hf::AudioClipKind::File, path.filename().string(), 0, 0};
}

void BM_DeclareFileClip(benchmark::State& state) {
    const Format& f = kFormats[state.range(0)];
    std::string dir;
    const hf::AudioClipRecipe recipe = Recipe(f, dir);
    for (auto _ : state) {
        hf::AudioClip clip;
        std::string error;
        benchmark::DoNotOptimize(hf::MakeAudioClip(recipe, dir, clip, error));
    }
    state.SetLabel(f.name);
}
BENCHMARK(BM_DeclareFileClip)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_DecodeFileClip(benchmark::State& state) {
    const Format& f = kFormats[state.range(0)];
    std::string dir;
    const hf::AudioClipRecipe recipe = Recipe(f, dir);
    hf::AudioClip clip;
    std::string error;
    hf::MakeAudioClip(recipe, dir, clip, error);
    for (auto _ : state) {
        hf::ClipSamples samples;
        benchmark::DoNotOptimize(hf::DecodeClipSamples(clip, samples, error));
    }
    state.SetLabel(f.name);
}
BENCHMARK(BM_DecodeFileClip)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
