// Positional sound through the real OpenAL Soft, rendered by its wave-file writer instead of a
// sound card: which ear hears a source, how distance, the master volume and flat sources change
// the level, and that clips keep playing across a pause.
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/Services.h"
#include "app/sound/OpenALOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipFormats.h"
#include "engine/audio/ClipSamples.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "helpers/WavWriter.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// OpenAL Soft reads its configuration once, at its first call, so the wave writer is chosen
// before any test runs: no test in this process ever opens a real sound card.
fs::path WaveFile() {
    static const fs::path file = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("hf-openal-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "alsoft.conf") << "[general]\n"
                                              "drivers = wave\n"
                                              "channels = stereo\n"
                                              "stereo-mode = speakers\n"
                                              "stereo-encoding = panpot\n"
                                              "hrtf = false\n"
                                              "frequency = 44100\n"
                                              "sample-type = float32\n"
                                              "period_size = 256\n"
                                              "[wave]\n"
                                              "file = "
                                           << (dir / "out.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("hf-openal-" + std::to_string(::getpid())));
        });
        return dir / "out.wav";
    }();
    return file;
}
const fs::path kChosenAtStart = WaveFile();

// Peak level of each ear over the rendered file and over its last tenth of a second, and the
// longest silence once sound began.
struct Levels {
    double left = 0, right = 0;
    double lastLeft = 0, lastRight = 0;
    std::int64_t longestGap = 0;  // frames
};

// The wave writer's file is read by the clips' own WAV reader, which gives its float samples
// as they are.
Levels ReadLevels(const fs::path& file) {
    Levels l;
    bool begun = false;
    std::int64_t gap = 0, frame = 0, lastFrom = 0;
    ClipFileInfo info;
    std::string error;
    const bool read = DecodeWav(
        file.string(), info,
        [&](const float* samples, std::size_t count) {
            lastFrom = info.frames - info.sampleRate / 10;
            for (std::size_t k = 0; k < count; ++k, ++frame) {
                const float left = std::abs(samples[2 * k]), right = std::abs(samples[2 * k + 1]);
                if (frame >= lastFrom) {
                    l.lastLeft = std::max(l.lastLeft, static_cast<double>(left));
                    l.lastRight = std::max(l.lastRight, static_cast<double>(right));
                }
                l.left = std::max(l.left, static_cast<double>(left));
                l.right = std::max(l.right, static_cast<double>(right));
                const bool quiet = left < 1e-4f && right < 1e-4f;
                if (!quiet) {
                    if (begun) l.longestGap = std::max(l.longestGap, gap);
                    begun = true;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
        },
        error);
    if (!read) ADD_FAILURE() << "the wave writer left no readable file: " << error;
    EXPECT_EQ(info.channels, 2);
    return l;
}

struct Stage {
    Vec3 lookAt = kForward;  // from the listener at the origin
    Vec3 source{0, 0, 2};    // where the tone plays
    bool spatial = true;
    float maxDistance = 50;
    float master = 1;
    bool pauseMidway = false;
    bool oneShot = false;     // PlayOneShot rather than Play
    bool lateOutput = false;  // installed after the scene's first frame, its clips declared
    bool stereoFile = false;  // a two-channel WAV file in place of the generated tone
    std::optional<Vec3> moveTo = std::nullopt;  // where the source goes once it plays
};

// The generated tone as a two-channel 16-bit WAV file in the content folder; its name there.
std::string StereoTone() {
    const std::string name = "stereo.wav";
    std::vector<float> samples(2 * kSynthRate);  // a second
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            kSynthPeak * static_cast<float>(std::sin(2 * 3.14159265358979 * 440 *
                                                     static_cast<double>(i / 2) / kSynthRate));
    EXPECT_TRUE(test::WriteWav(kChosenAtStart.parent_path() / name, kSynthRate, 2,
                               test::WavSamples::Pcm16, samples));
    return name;
}

// Plays a 440 Hz tone from one source for about a third of a second of real time (the wave
// writer keeps real-time pace) and returns what each ear heard.
Levels Render(const Stage& s) {
    std::string error;
    OpenALOptions options;
    options.pauseDevice = false;  // see OpenALOptions: the file would be overwritten
    std::unique_ptr<AudioOutput> out =
        s.pauseMidway ? MakeOpenALOutput("", error, options) : MakeOpenALOutput("", error);
    if (!out) {
        ADD_FAILURE() << error;
        return {};
    }
    if (!s.lateOutput) InstallAudioOutput(std::move(out));
    {
        EngineConfig config;
        config.contentDir = kChosenAtStart.parent_path().string();
        AppEngine engine{config};
        engine.SetMasterVolume(s.master);
        Scene& scene = engine.NewScene("T");
        GameObject* sounds = scene.CreateObject("Sounds");
        sounds->AddComponent<AudioClips>()->clips = {
            s.stereoFile ? AudioClipRecipe{"tone", AudioClipKind::File, StereoTone(), 0, 0}
                         : AudioClipRecipe{"tone", AudioClipKind::Tone, "", 440, 5}};
        scene.Enter(*sounds);
        GameObject* ears = scene.CreateObject("Ears");
        ears->tag = "MainCamera";
        ears->AddComponent<Camera>();
        ears->transform().LookAt(s.lookAt);
        scene.Enter(*ears);
        GameObject* speaker = scene.CreateObject("Speaker");
        speaker->transform().localPosition = s.source;
        auto* src = speaker->AddComponent<AudioSource>();
        src->clip = "tone";
        src->spatial = s.spatial;
        src->maxDistance = s.maxDistance;
        scene.Enter(*speaker);
        // The first frame places the listener; the tone starts after it.
        engine.RunFrames(1, 1.0f / 60);
        if (s.lateOutput) InstallAudioOutput(std::move(out));
        s.oneShot ? src->PlayOneShot("tone") : src->Play();
        for (int i = 0; i < 20; ++i) {
            if (s.moveTo && i == 2) speaker->transform().localPosition = *s.moveTo;
            engine.RunFrames(1, 1.0f / 60);
            if (s.pauseMidway && i == 5) CurrentAudioOutput().SetPaused(true);
            if (s.pauseMidway && i == 15) CurrentAudioOutput().SetPaused(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_EQ(CurrentAudioOutput().voiceCount(), 1);
    }
    InstallAudioOutput(nullptr);  // closes the device, which finishes the file
    return ReadLevels(kChosenAtStart);
}

// Each test first makes sure the wave writer is what opens: skipped only when this OpenAL
// Soft was built without it.
class OpenALOutput : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(kChosenAtStart);
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) GTEST_SKIP() << "OpenAL Soft opens no wave-file writer";
        alcCloseDevice(device);
        // The writer creates its file on opening; a device that did not is a sound card.
        ASSERT_TRUE(fs::exists(kChosenAtStart))
            << "OpenAL Soft read its configuration before this test chose the wave writer";
    }
};

// The tone peaks at 0.5; 2 m away, with minDistance 1, distance halves it. Hard to one side
// OpenAL Soft 1.19's panning gives that ear all of it and the other none; straight ahead each
// ear gets 0.596 of it, straight behind 0.404 (measured, and the same on every run).
constexpr double kSide = 0.25;
constexpr double kAhead = 0.1489;
constexpr double kBehind = 0.1011;
// A two-channel file at the side: both channels land on that side at half strength each, so
// the ear hears what it would of the mono tone (unplaced, each ear would get its channel whole).
constexpr double kStereoSide = kSide;
constexpr double kLevelTolerance = 0.002;

TEST_F(OpenALOutput, EachEarHearsWhereTheSourceIs) {
    struct Case {
        const char* what;
        Stage stage;
        double left, right;
    };
    const Vec3 left{-2, 0, 0}, right{2, 0, 0}, ahead{0, 0, 2}, behind{0, 0, -2};
    const Case cases[] = {
        {"left, facing +z", {.lookAt = kForward, .source = left}, kSide, 0},
        {"right, facing +z", {.lookAt = kForward, .source = right}, 0, kSide},
        {"world left, facing -z: on the right", {.lookAt = -kForward, .source = left}, 0, kSide},
        {"ahead, facing +x: on the left", {.lookAt = kRight, .source = ahead}, kSide, 0},
        {"behind, facing +x: on the right", {.lookAt = kRight, .source = behind}, 0, kSide},
        {"ahead", {.lookAt = kForward, .source = ahead}, kAhead, kAhead},
        {"behind", {.lookAt = kForward, .source = behind}, kBehind, kBehind},
        {"facing -z, what is behind +z is ahead",
         {.lookAt = -kForward, .source = behind},
         kAhead,
         kAhead},
        {"a one-shot on the left", {.source = left, .oneShot = true}, kSide, 0},
        {"a stereo file on the left", {.source = left, .stereoFile = true}, kStereoSide, 0},
        // Flat: no panning, no distance: 0.596 of the tone's 0.5 in each ear.
        {"flat, far to the left",
         {.source = {-30, 0, 0}, .spatial = false},
         2 * kAhead,
         2 * kAhead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Levels l = Render(c.stage);
        std::printf("%-45s left %.4f right %.4f\n", c.what, l.left, l.right);
        EXPECT_NEAR(l.left, c.left, kLevelTolerance);
        EXPECT_NEAR(l.right, c.right, kLevelTolerance);
    }
}

TEST_F(OpenALOutput, LoudnessFollowsDistanceAndTheMasterVolume) {
    struct Case {
        const char* what;
        Stage stage;
        double gain;  // over the tone's level 1 m ahead, inside the default minDistance of 1 m
    };
    const Case cases[] = {
        {"1 m", {.source = {0, 0, 1}}, 1},
        {"half a metre: inside minDistance", {.source = {0, 0, 0.5f}}, 1},
        {"2 m", {.source = {0, 0, 2}}, 0.5},
        {"4 m", {.source = {0, 0, 4}}, 0.25},
        {"8 m, no quieter beyond maxDistance 4", {.source = {0, 0, 8}, .maxDistance = 4}, 0.25},
        {"master volume 0.5", {.source = {0, 0, 1}, .master = 0.5f}, 0.5},
        {"master volume 0.5, 2 m", {.source = {0, 0, 2}, .master = 0.5f}, 0.25},
        {"master volume 0.5, output installed after the first frame",
         {.source = {0, 0, 1}, .master = 0.5f, .lateOutput = true},
         0.5},
        {"flat, 30 m away", {.source = {0, 0, 30}, .spatial = false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Levels l = Render(c.stage);
        std::printf("%-45s left %.4f right %.4f\n", c.what, l.left, l.right);
        EXPECT_NEAR(l.left, 2 * kAhead * c.gain, kLevelTolerance);
        EXPECT_NEAR(l.right, 2 * kAhead * c.gain, kLevelTolerance);
    }
}

TEST_F(OpenALOutput, PauseHoldsTheSoundAndResumeGoesOn) {
    const Levels plain = Render({});
    const Levels held = Render({.pauseMidway = true});
    std::printf("longest silence: %lld frames playing throughout, %lld with a pause\n",
                static_cast<long long>(plain.longestGap), static_cast<long long>(held.longestGap));
    // Ten frames of about 16 ms pass paused: well over a tenth of a second of silence, where a
    // tone that plays throughout is never quiet for more than a sample around its zeros.
    EXPECT_LT(plain.longestGap, 4);
    EXPECT_GT(held.longestGap, 44100 / 10);
    EXPECT_NEAR(held.left / plain.left, 1, 0.02) << "the tone plays on after the pause";
}

TEST_F(OpenALOutput, AVoiceFollowsItsMovingSource) {
    const Levels l = Render({.source = {2, 0, 0}, .moveTo = Vec3{-2, 0, 0}});
    std::printf("right, then left: at first right %.4f; at the end left %.4f right %.4f\n", l.right,
                l.lastLeft, l.lastRight);
    EXPECT_NEAR(l.right, kSide, kLevelTolerance) << "it started on the right";
    EXPECT_NEAR(l.lastLeft, kSide, kLevelTolerance) << "and ends on the left";
    EXPECT_NEAR(l.lastRight, 0, kLevelTolerance);
}

}  // namespace
}  // namespace hf
