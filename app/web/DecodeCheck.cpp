// The web build's sound and model readers run by node on the tests' fixtures
// (tests/web/decode.test.mjs): prints one JSON object of what each file read into, so the test
// can hold it against what the desktop build reads.
//
//   node hf_decode_check.js TEST_DATA_DIR SCRATCH_DIR [CLIP...]
// Each further clip is read too, under "clips" in the order given.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/draw/ModelFile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSamples.h"
#include "helpers/WavWriter.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json clip(const fs::path& file) {
    hf::AudioClip c;
    std::string error;
    const hf::AudioClipRecipe recipe{"c", hf::AudioClipKind::File, file.filename().string(), 0, 0};
    if (!hf::MakeAudioClip(recipe, file.parent_path().string(), c, error))
        return {{"read", false}, {"error", error}};
    hf::ClipSamples s;
    if (!hf::DecodeClipSamples(c, s, error)) return {{"read", false}, {"error", error}};
    int peak = 0;
    for (std::int16_t v : s.data) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return {{"read", true},           {"length", c.length},   {"sampleRate", s.sampleRate},
            {"channels", s.channels}, {"frames", s.frames()}, {"peak", peak / 32768.0}};
}

nlohmann::json model(const fs::path& file) {
    hf::MeshData m;
    std::string error;
    if (!hf::LoadModelFile(file.string(), m, error)) return {{"read", false}, {"error", error}};
    float minX = 1e9f;
    for (const hf::MeshVertex& v : m.vertices) minX = std::min(minX, v.position.x);
    return {{"read", true}, {"triangles", m.indices.size() / 3}, {"minX", minX}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hf_decode_check TEST_DATA_DIR SCRATCH_DIR [CLIP...]\n");
        return 2;
    }
    const fs::path data = argv[1], scratch = argv[2];
    // A second of a 441 Hz tone at half scale, stereo 16-bit.
    std::vector<float> samples(2 * 44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 441 *
                                                        static_cast<double>(i / 2) / 44100));
    const fs::path wav = scratch / "tone.wav";
    hf::test::WriteWav(wav, 44100, 2, hf::test::WavSamples::Pcm16, samples);
    nlohmann::json clips = nlohmann::json::array();
    for (int i = 3; i < argc; ++i) clips.push_back(clip(argv[i]));
    const nlohmann::json out = {{"clips", clips},
                                {"wav", clip(wav)},
                                {"ogg", clip(data / "audio" / "tone-375hz.ogg")},
                                {"gltf", model(data / "render" / "models" / "triangle.gltf")},
                                {"glb", model(data / "render" / "models" / "triangle.glb")}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
