// Every file the shipped scenes and prefabs name is there and decodes the way the game reads it
// (sounds through the engine's decoders, images through stb_image, models through the model
// loader), and the sounds keep the loudness of their kind: none clips, and music sits under the
// voices.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "app/draw/ModelFile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSamples.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kContent = HUSHFALL_CONTENT_DIR;

enum class Kind { Sound, Image, Model, Unknown };

Kind KindOf(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ogg" || ext == ".wav") return Kind::Sound;
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga" || ext == ".bmp")
        return Kind::Image;
    if (ext == ".glb" || ext == ".gltf") return Kind::Model;
    return Kind::Unknown;
}

struct Named {
    std::string where;  // the scene or prefab file and the place in it
    std::string path;   // relative to the content folder
};

// Every string that names a file: the value of any "file" or "texture" field, and any string
// ending in a sound, image or model extension, wherever it sits in the file.
void CollectFiles(const json& v, const std::string& where, std::vector<Named>& out,
                  const std::string& key = "") {
    if (v.is_object()) {
        for (const auto& [k, child] : v.items()) CollectFiles(child, where + "/" + k, out, k);
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            CollectFiles(v[i], where + "/" + std::to_string(i), out, key);
    } else if (v.is_string()) {
        const std::string s = v;
        if (key == "file" || key == "texture" || KindOf(s) != Kind::Unknown)
            out.push_back({where, s});
    }
}

// "" when the file decodes, else why not.
std::string Decode(const std::string& relative) {
    std::string full, error;
    if (!ResolveContentPath(kContent.string(), relative, full, error)) return error;
    if (!fs::exists(full)) return "no such file";
    switch (KindOf(relative)) {
        case Kind::Sound: {
            AudioClip clip;
            if (!MakeAudioClip({"t", AudioClipKind::File, relative, 0, 0}, kContent.string(), clip,
                               error))
                return error;
            ClipSamples samples;
            if (!DecodeClipSamples(clip, samples, error)) return error;
            return samples.frames() > 0 ? "" : "no samples";
        }
        case Kind::Image: {
            int w = 0, h = 0, channels = 0;
            unsigned char* pixels = stbi_load(full.c_str(), &w, &h, &channels, 4);
            if (!pixels) return stbi_failure_reason();
            stbi_image_free(pixels);
            return w > 0 && h > 0 ? "" : "empty image";
        }
        case Kind::Model: {
            MeshData mesh;
            return LoadModelFile(full, mesh, error) ? "" : error;
        }
        case Kind::Unknown:
            break;
    }
    return "not a sound, image or model the game reads";
}

std::vector<fs::path> JsonFiles(const char* folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kContent / folder))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedFiles, EveryFileASceneOrPrefabNamesIsThereAndDecodes) {
    std::vector<Named> named;
    int read = 0;
    for (const char* folder : {"scenes", "prefabs"})
        for (const fs::path& p : JsonFiles(folder)) {
            std::ifstream in(p);
            const json file = json::parse(in, nullptr, false);
            ASSERT_FALSE(file.is_discarded()) << p;
            CollectFiles(file, fs::relative(p, kContent).string(), named);
            ++read;
        }
    EXPECT_GT(read, 0);
    std::map<Kind, int> counted;
    for (const Named& n : named) {
        EXPECT_EQ(Decode(n.path), "") << n.where << ": \"" << n.path << "\"";
        ++counted[KindOf(n.path)];
    }
    // The player's and the guard's sounds at least: the walk above found the files.
    EXPECT_GT(counted[Kind::Sound], 20);
}

TEST(ShippedFiles, EverySoundFileIsListedWithItsRecipe) {
    std::ifstream in(kContent / "ASSETS.md");
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& e : fs::directory_iterator(kContent / "sounds")) {
        const std::string row = "| sounds/" + e.path().filename().string() + " | assets/sound/";
        EXPECT_NE(list.find(row), std::string::npos) << row;
    }
}

// Every AudioSource of the file, and the files its AudioClips declare by clip name.
void CollectSounds(const json& v, std::map<std::string, std::string>& files,
                   std::vector<const json*>& sources) {
    if (v.is_array())
        for (const json& child : v) CollectSounds(child, files, sources);
    if (!v.is_object()) return;
    if (v.value("type", "") == "AudioSource") sources.push_back(&v);
    if (v.value("type", "") == "AudioClips" && v.contains("clips"))
        for (const json& clip : v["clips"])
            if (clip.contains("file"))
                files[clip.value("name", "")] = fs::path(clip["file"].get<std::string>()).stem();
    for (const auto& [k, child] : v.items()) CollectSounds(child, files, sources);
}

TEST(ShippedFiles, SoundsFromAPlaceArePositionalAndMusicAndStingsAreFlat) {
    // The player's breath sounds in the head and a tape plays wherever the player carries it,
    // so those two kinds may be either.
    // The checkpoint's chime tells the player the game was kept, like a sting, from nowhere.
    const std::regex flat(
        "drone-.*|menu-drone|chase-[12]|credits-music|ending|.*-sting|checkpoint");
    const std::regex free("breath|tape-[12]");
    int checked = 0;
    for (const char* folder : {"scenes", "prefabs"})
        for (const fs::path& p : JsonFiles(folder)) {
            std::ifstream in(p);
            const json file = json::parse(in, nullptr, false);
            std::map<std::string, std::string> files;
            std::vector<const json*> sources;
            CollectSounds(file, files, sources);
            for (const json* source : sources) {
                const auto it = files.find(source->value("clip", ""));
                if (it == files.end() || std::regex_match(it->second, free)) continue;
                const bool spatial = source->value("spatial", true);
                EXPECT_EQ(spatial, !std::regex_match(it->second, flat))
                    << fs::relative(p, kContent).string() << ": the source of \"" << it->first
                    << "\" (" << it->second << ")";
                ++checked;
            }
        }
    EXPECT_GT(checked, 5);
}

// The decoded loudness of one file, in dB of full scale.
struct Loudness {
    double peak = -200, rms = -200;
};

Loudness Measure(const fs::path& file) {
    AudioClip clip;
    std::string error;
    const std::string relative = fs::relative(file, kContent).generic_string();
    EXPECT_TRUE(
        MakeAudioClip({"t", AudioClipKind::File, relative, 0, 0}, kContent.string(), clip, error))
        << error;
    ClipSamples s;
    EXPECT_TRUE(DecodeClipSamples(clip, s, error)) << error;
    double peak = 0, sum = 0;
    for (std::int16_t v : s.data) {
        const double x = v / 32768.0;
        peak = std::max(peak, std::abs(x));
        sum += x * x;
    }
    Loudness l;
    if (s.data.empty()) return l;
    l.peak = 20 * std::log10(std::max(peak, 1e-10));
    l.rms = 20 * std::log10(std::max(std::sqrt(sum / s.data.size()), 1e-10));
    return l;
}

struct Group {
    const char* name;
    const char* files;  // a pattern of the file names, without ".ogg"
    double peakMin, peakMax, rmsMin, rmsMax;
};

TEST(ShippedFiles, EverySoundKeepsTheLoudnessOfItsKind) {
    // Peaks stay 1 dB clear of full scale after decoding. Voices carry over the music and the
    // drones, which sit well under them; stings stand out; walking steps are quieter than
    // running ones. The RMS is over the whole file, the quiet tail of a short sound included.
    const Group groups[] = {
        {"walking steps", "step-(concrete|wood|grass)-[1-4]", -11, -6, -30, -19},
        {"running steps", "run-(concrete|wood|grass)-[1-3]", -7, -3, -26, -16},
        {"the player's body and stick", "breath|jump|land|stick-swing|stick-hit", -11, -2, -28,
         -14},
        {"guards and wanderers", "guard-(notice|growl|strike|death)|wanderer-[1-3]", -8, -1, -25,
         -12},
        {"things",
         "button-click|switch-clunk|timer-tick|timer-ring|door-open|door-close|"
         "gate-open|key-pickup|key-drop|tape-insert|tape-stop|coin|vendor-buy|"
         "vendor-refuse|checkpoint",
         -12, -3, -40, -12},
        {"voices", "radio-[1-3]|tape-[1-2]", -5, -1, -21, -15},
        {"radio static", "radio-static", -14, -8, -30, -20},
        {"drones", "drone-(yard|house|cellar)|menu-drone", -18, -4, -28, -21},
        {"music", "chase-[12]|credits-music|ending", -10, -2, -24, -16},
        {"stings", "gameover-sting|death-sting", -5, -1, -22, -14},
    };
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kContent / "sounds")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        const std::string name = f.stem().string();
        SCOPED_TRACE(name);
        const Group* group = nullptr;
        for (const Group& g : groups)
            if (std::regex_match(name, std::regex(g.files))) group = &g;
        ASSERT_NE(group, nullptr) << "a sound of no kind: give it a group in this table";
        const Loudness l = Measure(f);
        EXPECT_GE(l.peak, group->peakMin) << group->name;
        EXPECT_LE(l.peak, group->peakMax) << group->name;
        EXPECT_GE(l.rms, group->rmsMin) << group->name;
        EXPECT_LE(l.rms, group->rmsMax) << group->name;
    }
}

TEST(ShippedFiles, LoopsMeetThemselvesWithoutAClick) {
    // From a loop's last sample back to its first is no bigger a step than its own sound makes
    // from one sample to the next (99 steps in 100 are at most that).
    const std::regex loops("drone-.*|menu-drone|chase-[12]|credits-music|radio-static");
    int checked = 0;
    for (const auto& e : fs::directory_iterator(kContent / "sounds")) {
        const std::string name = e.path().stem().string();
        if (!std::regex_match(name, loops)) continue;
        SCOPED_TRACE(name);
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(MakeAudioClip({"t", AudioClipKind::File, "sounds/" + name + ".ogg", 0, 0},
                                  kContent.string(), clip, error))
            << error;
        ClipSamples s;
        ASSERT_TRUE(DecodeClipSamples(clip, s, error)) << error;
        ASSERT_EQ(s.channels, 1);
        ASSERT_GT(s.data.size(), 2u);
        std::vector<int> steps;
        for (std::size_t i = 1; i < s.data.size(); ++i)
            steps.push_back(std::abs(s.data[i] - s.data[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const int usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.data.front() - s.data.back()), usual);
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

}  // namespace
}  // namespace hf
