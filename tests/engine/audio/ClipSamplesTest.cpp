// Sound files through libsndfile: each format a scene may name gives the clip its length and
// the output its samples; generated clips synthesise to their declared length.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "app/Services.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipSamples.h"
#include "engine/core/Log.h"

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

// Gives each test a folder that serves as the content folder itself, with "sounds" inside it, and
// gathers the content errors logged meanwhile.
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
        // The sink writes into this fixture, so it is taken away before the fixture ends.
        Log::SetSink({});
        fs::remove_all(dir);
    }
    // Writes the test signal with libsndfile itself.
    void Make(const std::string& name, int format, int channels) {
        // Zeroed first, since libsndfile reads the rate, channel count and format from this struct
        // when it opens a file for writing.
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = channels;
        info.format = format;
        const std::string path = (dir / "sounds" / name).string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        // A failed ASSERT leaves Make but not the test that called it, which goes on to its own
        // checks.
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // Samples are interleaved: sample c of frame i lies at i * channels + c. With four
        // channels the c % 2 below gives the sine, its negation, the sine and its negation.
        std::vector<float> frames(static_cast<std::size_t>(kFrames * channels));
        for (int i = 0; i < kFrames; ++i)
            for (int c = 0; c < channels; ++c)
                frames[static_cast<std::size_t>(i * channels + c)] =
                    static_cast<float>(Signal(i, c % 2));
        // This call counts frames, not single samples, so the number is the same for any channel
        // count.
        EXPECT_EQ(sf_writef_float(f, frames.data(), kFrames), kFrames);
        // Closing completes the file on disk, which has to happen before the engine reads it.
        sf_close(f);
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
        // Returns a copy because the engine and its scene end with this function, and a pointer to
        // the clip would outlive them. No value means the file was refused.
        return c ? std::optional<AudioClip>(*c) : std::nullopt;
    }

    fs::path dir;
    std::vector<std::string> errors;
};

TEST_F(ClipFiles, EachFormatGivesItsLengthAndItsSamples) {
    struct Case {
        const char* name;
        int format;
        int channels;
        // Differs from the file's channel count in the four-channel case, which is decoded to one.
        int decodedChannels;
        // Two steps of a 16-bit sample for the exact formats, one step of an 8-bit sample for the
        // 8-bit file.
        double tolerance;  // of a sample, full scale 1
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1, 2.0 / 32768},
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 2, 1.0 / 128},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 2, 2.0 / 32768},
        {"lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 2, 2.0 / 32768},
        // Lossy: the shape survives, not the exact values.
        {"lossy.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 1, 0.02},
        // Four channels play as one, the average: the negated pairs cancel.
        {"quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 1, 2.0 / 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.name, c.format, c.channels);
        const std::optional<AudioClip> clip = Declare(c.name);
        // An ASSERT, since the optional is dereferenced next; the message avoids back() on an
        // empty list.
        ASSERT_TRUE(clip) << (errors.empty() ? "" : errors.back());
        EXPECT_FLOAT_EQ(clip->length, 0.25f);
        EXPECT_EQ(clip->sampleRate, kRate);
        // The clip keeps the file's own channel count, so it says 4 for "quad.wav" although the
        // decoded samples are mono.
        EXPECT_EQ(clip->channels, c.channels);

        ClipSamples s;
        std::string error;
        ASSERT_TRUE(DecodeClipSamples(*clip, s, error)) << error;
        EXPECT_EQ(s.sampleRate, kRate);
        ASSERT_EQ(s.channels, c.decodedChannels);
        ASSERT_EQ(s.frames(), static_cast<std::size_t>(kFrames));
        // The average of s, -s, s and -s is 0, so the decoded file should be silent.
        const bool cancels = c.channels == 4;
        double worst = 0;
        for (int i = 0; i < kFrames; ++i)
            for (int ch = 0; ch < s.channels; ++ch) {
                const double want = cancels ? 0 : Signal(i, ch);
                // Dividing by 32768 brings the 16-bit samples back to the range of the signal. The
                // second channel of frame 2 in a stereo clip is element 2 * 2 + 1 = 5.
                const double got = s.data[static_cast<std::size_t>(i * s.channels + ch)] / 32768.0;
                // Keeps the largest deviation, so a bad file gives one failure and not thousands.
                worst = std::max(worst, std::abs(got - want));
            }
        EXPECT_LE(worst, c.tolerance);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClipFiles, AFileThatDoesNotDecodeIsLeftOut) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, because the bytes may contain zeros.
        std::string bytes;
    };
    // The truncated header is built with an explicit length of 16, as its zero bytes would
    // otherwise end the string after five characters.
    const Case cases[] = {
        {"text.wav", "this is not a sound"},
        {"empty.ogg", ""},
        {"header-only.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // The unnamed stream closes with this statement, so the bytes are on disk before Declare
        // opens the file.
        std::ofstream(dir / "sounds" / c.name, std::ios::binary) << c.bytes;
        EXPECT_FALSE(Declare(c.name));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.name), std::string::npos) << errors[0];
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
