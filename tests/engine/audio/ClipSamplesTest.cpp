// Sound files: each WAV sample format and Ogg Vorbis give the clip its length and the output
// its samples, anything else is refused naming the file; generated clips synthesise to their
// declared length.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>

#include "app/Services.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSamples.h"
#include "engine/core/Log.h"
#include "helpers/WavWriter.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// One period of the sine is 24000 / 375 = 64 frames, and 6000 frames at this rate last 0.25 s.
constexpr int kRate = 24000;
constexpr int kFrames = 6000;  // a quarter of a second
constexpr double kHz = 375;    // a whole number of periods in the file

// The test signal: a sine on the first channel and its negation on the second, so a swapped
// or mixed-up channel shows.
double Signal(int frame, int channel) {
    // Half of full scale, so the small overshoot of a lossy format has room before it would clip.
    const double s = 0.5 * std::sin(2 * std::numbers::pi * kHz * frame / kRate);
    return channel == 0 ? s : -s;
}

class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("hf-clips-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") errors.emplace_back(line);
        });
    }
    void TearDown() override {
        Log::SetSink({});
        fs::remove_all(dir);
    }
    // Writes the test signal as a WAV file of the given samples.
    void Make(const std::string& name, test::WavSamples format, int channels) {
        std::vector<float> samples(static_cast<std::size_t>(kFrames * channels));
        for (int i = 0; i < kFrames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[static_cast<std::size_t>(i * channels + c)] =
                    static_cast<float>(Signal(i, c % 2));
        ASSERT_TRUE(test::WriteWav(dir / "sounds" / name, kRate, channels, format, samples));
    }
    // The clip a scene gets from declaring the file.
    std::optional<AudioClip> Declare(const std::string& name) {
        EngineConfig config;
        config.contentDir = dir.string();
        AppEngine engine(config);
        Scene& scene = engine.NewScene("T");
        GameObject* o = scene.CreateObject("Sounds");
        o->AddComponent<AudioClips>()->clips = {{"c", AudioClipKind::File, "sounds/" + name, 0, 0}};
        scene.Enter(*o);
        const AudioClip* c = scene.System<AudioSystem>().FindClip("c");
        return c ? std::optional<AudioClip>(*c) : std::nullopt;
    }

    fs::path dir;
    std::vector<std::string> errors;
};

TEST_F(ClipFiles, EachFormatGivesItsLengthAndItsSamples) {
    using test::WavSamples;
    struct Case {
        const char* name;
        std::optional<WavSamples> wav;  // none: the committed Ogg Vorbis fixture
        int channels;
        double tolerance;  // of a sample, full scale 1
    };
    const Case cases[] = {
        {"pcm16.wav", WavSamples::Pcm16, 1, 1.0 / 32768},
        {"pcm8.wav", WavSamples::Pcm8, 2, 1.0 / 128},
        {"pcm24.wav", WavSamples::Pcm24, 2, 1.0 / 32768},
        {"pcm32.wav", WavSamples::Pcm32, 1, 1.0 / 32768},
        {"float.wav", WavSamples::Float32, 2, 1.0 / 32768},
        // Lossy: the shape survives, not the exact values; the last frames ring by up to 0.036
        // (tests/data/audio/README.md has the recipe).
        {"tone-375hz.ogg", std::nullopt, 1, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wav)
            Make(c.name, *c.wav, c.channels);
        else
            fs::copy_file(fs::path(HUSHFALL_TEST_DATA) / "audio" / c.name, dir / "sounds" / c.name);
        const std::optional<AudioClip> clip = Declare(c.name);
        ASSERT_TRUE(clip) << (errors.empty() ? "" : errors.back());
        EXPECT_FLOAT_EQ(clip->length, 0.25f);
        EXPECT_EQ(clip->sampleRate, kRate);
        EXPECT_EQ(clip->channels, c.channels);

        ClipSamples s;
        std::string error;
        ASSERT_TRUE(DecodeClipSamples(*clip, s, error)) << error;
        EXPECT_EQ(s.sampleRate, kRate);
        ASSERT_EQ(s.channels, c.channels);
        ASSERT_EQ(s.frames(), static_cast<std::size_t>(kFrames));
        double worst = 0;
        for (int i = 0; i < kFrames; ++i)
            for (int ch = 0; ch < s.channels; ++ch) {
                const double got = s.data[static_cast<std::size_t>(i * s.channels + ch)] / 32768.0;
                worst = std::max(worst, std::abs(got - Signal(i, ch)));
            }
        EXPECT_LE(worst, c.tolerance);
    }
    EXPECT_TRUE(errors.empty());
}

// A WAV file whose data chunk claims more than the file holds (cut short in a copy, or written
// as a stream that never went back to fill in its size) plays the frames it has.
TEST_F(ClipFiles, AWavCutShortPlaysWhatItHolds) {
    Make("cut.wav", test::WavSamples::Pcm16, 1);
    fs::resize_file(dir / "sounds" / "cut.wav", 44 + 2 * kFrames / 2);
    const std::optional<AudioClip> clip = Declare("cut.wav");
    ASSERT_TRUE(clip) << (errors.empty() ? "" : errors.back());
    EXPECT_FLOAT_EQ(clip->length, 0.125f);
    ClipSamples s;
    std::string error;
    ASSERT_TRUE(DecodeClipSamples(*clip, s, error)) << error;
    EXPECT_EQ(s.frames(), static_cast<std::size_t>(kFrames / 2));
}

TEST_F(ClipFiles, AFileThatDoesNotDecodeIsLeftOut) {
    struct Case {
        const char* name;
        std::string bytes;  // empty with a format tag: a WAV file written from its parts
        int tag = 0, channels = 0, bits = 0;
        const char* says = "";  // part of the reason
    };
    const std::vector<std::uint8_t> someSamples(64, 0);
    const Case cases[] = {
        {"text.wav", "this is not a sound", 0, 0, 0, "neither a WAV nor an Ogg Vorbis file"},
        {"empty.ogg", "", 0, 0, 0, "is empty"},
        {"header-only.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), 0, 0, 0, "format chunk"},
        {"lossless.flac", std::string("fLaC\0\0\0\x22", 8) + std::string(64, '\0'), 0, 0, 0,
         "FLAC"},
        {"opus.ogg", std::string("OggS") + std::string(60, '\x01'), 0, 0, 0, "Ogg Vorbis"},
        {"quad.wav", "", 1, 4, 16, "mono or stereo"},
        {"double.wav", "", 3, 1, 64, "64-bit"},
        {"mulaw.wav", "", 7, 1, 8, "format 7"},
        {"pcm12.wav", "", 1, 1, 12, "12-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        if (c.tag)
            ASSERT_TRUE(test::WriteRawWav(dir / "sounds" / c.name, c.tag, c.channels, kRate, c.bits,
                                          someSamples));
        else
            std::ofstream(dir / "sounds" / c.name, std::ios::binary) << c.bytes;
        EXPECT_FALSE(Declare(c.name));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.name), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

TEST(ClipSynthesis, GeneratedClipsFillTheirLength) {
    struct Case {
        AudioClipKind kind;
        float frequency;
        float length;
        bool silent;
    };
    const Case cases[] = {{AudioClipKind::Tone, 441, 0.5f, false},
                          {AudioClipKind::Noise, 0, 0.1f, false},
                          {AudioClipKind::Silence, 0, 1.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        AudioClip clip;
        clip.kind = c.kind;
        clip.frequency = c.frequency;
        clip.length = c.length;
        ClipSamples s;
        std::string error;
        ASSERT_TRUE(DecodeClipSamples(clip, s, error));
        EXPECT_EQ(s.channels, 1);
        // The length is rounded to the nearest whole frame at the synthesis rate.
        EXPECT_EQ(s.frames(), static_cast<std::size_t>(std::lround(c.length * kSynthRate)));
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        for (std::int16_t v : s.data) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Silence has to be exactly zero, while the loudest sample of a tone or noise has to come
        // within 0.01 of the synthesis peak.
        if (c.silent)
            EXPECT_EQ(peak, 0);
        else
            EXPECT_NEAR(peak / 32767.0, kSynthPeak, 0.01);
    }
}

}  // namespace
}  // namespace hf
