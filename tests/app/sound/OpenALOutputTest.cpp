// Positional sound through the real OpenAL Soft, rendered by its wave-file writer instead of a
// sound card: which ear hears a source, how distance, the master volume and flat sources change
// the level, and that clips keep playing across a pause.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Services.h"
#include "app/sound/OpenALOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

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

// Peak level of each ear over the rendered file, and the longest silence once sound began.
struct Levels {
    double left = 0, right = 0;
    std::int64_t longestGap = 0;  // frames
};

Levels ReadLevels(const fs::path& file) {
    Levels l;
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << "the wave writer left no readable file: " << sf_strerror(nullptr);
        return l;
    }
    EXPECT_EQ(info.channels, 2);
    std::vector<float> frame(static_cast<std::size_t>(info.channels));
    bool begun = false;
    std::int64_t gap = 0;
    while (sf_readf_float(f, frame.data(), 1) == 1) {
        l.left = std::max(l.left, static_cast<double>(std::abs(frame[0])));
        l.right = std::max(l.right, static_cast<double>(std::abs(frame[1])));
        const bool quiet = std::abs(frame[0]) < 1e-4f && std::abs(frame[1]) < 1e-4f;
        if (!quiet) {
            if (begun) l.longestGap = std::max(l.longestGap, gap);
            begun = true;
            gap = 0;
        } else {
            ++gap;
        }
    }
    sf_close(f);
    return l;
}

struct Stage {
    Vec3 lookAt = kForward;  // from the listener at the origin
    Vec3 source{0, 0, 2};    // where the tone plays
    bool spatial = true;
    float maxDistance = 50;
    float master = 1;
    bool pauseMidway = false;
};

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
    InstallAudioOutput(std::move(out));
    {
        AppEngine engine{EngineConfig{}};
        engine.SetMasterVolume(s.master);
        Scene& scene = engine.NewScene("T");
        GameObject* sounds = scene.CreateObject("Sounds");
        sounds->AddComponent<AudioClips>()->clips = {{"tone", AudioClipKind::Tone, "", 440, 5}};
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
        src->Play();
        for (int i = 0; i < 20; ++i) {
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

TEST(OpenALOutput, EachEarHearsWhereTheSourceIs) {
    struct Case {
        const char* what;
        Stage stage;
        double leftOverRight;  // the louder ear over the quieter, 1 for both alike
        bool leftLouder;
    };
    const Vec3 left{-2, 0, 0}, right{2, 0, 0}, ahead{0, 0, 2}, behind{0, 0, -2};
    const Case cases[] = {
        {"left, facing +z", {kForward, left}, 10, true},
        {"right, facing +z", {kForward, right}, 10, false},
        {"world left, facing -z: now on the right", {-kForward, left}, 10, false},
        {"ahead, facing +x: on the left", {kRight, ahead}, 10, true},
        {"behind, facing +x: on the right", {kRight, behind}, 10, false},
        {"ahead: both alike", {kForward, ahead}, 1, false},
        {"behind: both alike", {kForward, behind}, 1, false},
        {"flat, far to the left: both alike", {kForward, {-30, 0, 0}, false}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Levels l = Render(c.stage);
        std::printf("%-45s left %.4f right %.4f\n", c.what, l.left, l.right);
        ASSERT_GT(std::max(l.left, l.right), 0.05) << "the tone is heard";
        if (c.leftOverRight == 1) {
            EXPECT_NEAR(l.left / l.right, 1, 0.01);
        } else if (c.leftLouder) {
            EXPECT_GT(l.left, l.right * c.leftOverRight);
        } else {
            EXPECT_GT(l.right, l.left * c.leftOverRight);
        }
    }
}

TEST(OpenALOutput, LoudnessFollowsDistanceAndTheMasterVolume) {
    // Against a source 1 m ahead, within the default minDistance of 1 m.
    const Levels reference = Render({kForward, {0, 0, 1}});
    std::printf("reference, 1 m ahead: left %.4f right %.4f\n", reference.left, reference.right);
    ASSERT_GT(reference.left, 0.05);
    struct Case {
        const char* what;
        Stage stage;
        double ratio;
    };
    const Case cases[] = {
        {"half a metre: inside minDistance", {kForward, {0, 0, 0.5f}}, 1},
        {"2 m", {kForward, {0, 0, 2}}, 0.5},
        {"4 m", {kForward, {0, 0, 4}}, 0.25},
        {"8 m, no quieter beyond maxDistance 4", {kForward, {0, 0, 8}, true, 4}, 0.25},
        {"master volume 0.5", {kForward, {0, 0, 1}, true, 50, 0.5f}, 0.5},
        {"flat, 30 m away", {kForward, {0, 0, 30}, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Levels l = Render(c.stage);
        std::printf("%-45s left %.4f right %.4f\n", c.what, l.left, l.right);
        EXPECT_NEAR(l.left / reference.left, c.ratio, 0.02);
        EXPECT_NEAR(l.right / reference.right, c.ratio, 0.02);
    }
}

TEST(OpenALOutput, PauseHoldsTheSoundAndResumeGoesOn) {
    const Levels plain = Render({});
    Stage paused;
    paused.pauseMidway = true;
    const Levels held = Render(paused);
    std::printf("longest silence: %lld frames playing throughout, %lld with a pause\n",
                static_cast<long long>(plain.longestGap), static_cast<long long>(held.longestGap));
    // Ten frames of about 16 ms pass paused: well over a tenth of a second of silence, where a
    // tone that plays throughout is never quiet for more than a sample around its zeros.
    EXPECT_LT(plain.longestGap, 4);
    EXPECT_GT(held.longestGap, 44100 / 10);
    EXPECT_NEAR(held.left / plain.left, 1, 0.02) << "the tone plays on after the pause";
}

}  // namespace
}  // namespace hf
