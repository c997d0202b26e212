// Sound sources and clips: playback clocks on real time, one-shots, WAVE lengths and the
// content folder's fence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Services.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

// Low byte first, the order RIFF files use. Bits above the sixteenth are dropped.
void put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first, so 16000 (0x3E80) comes out as the bytes 80 3E 00 00.
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A PCM file holding `frames` frames of silence whose data chunk claims `declaredBytes`.
std::string Wav(int rate, int channels, int bits, std::uint32_t frames, bool extraChunk,
                std::uint32_t declaredBytes) {
    // One sample for every channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
    // The body is built first because the RIFF size written in front of it counts everything after
    // itself, this tag included.
    std::string body = "WAVE";
    body += "fmt ";
    // The fields that follow add up to this size: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. The 1 written
    // next is the format tag for PCM.
    put32(body, 16);
    put16(body, 1);
    put16(body, static_cast<std::uint32_t>(channels));
    put32(body, static_cast<std::uint32_t>(rate));
    put32(body, static_cast<std::uint32_t>(rate) * frameBytes);
    put16(body, frameBytes);
    put16(body, static_cast<std::uint32_t>(bits));
    if (extraChunk) {  // odd-sized, so the reader must skip its pad byte
        body += "LIST";
        put32(body, 5);
        // The size above says 5 and leaves out the sixth byte, as RIFF pads odd chunks without
        // counting the pad. A reader that steps by 5 alone would look for the next chunk one byte
        // early.
        body += std::string("INFOx") + '\0';
    }
    body += "data";
    // Written as given, whatever the real sample bytes below come to, so a test can make the two
    // disagree. The RIFF size still follows the real body.
    put32(body, declaredBytes);
    body += std::string(frames * frameBytes, '\0');
    std::string file = "RIFF";
    put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Each test gets its own temporary folder with the content folder one level down, which leaves
// room for a file beside it that clips must not reach. Log lines of level "content" collect in
// `errors`, where tests count and search them.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("hf-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(base);
        fs::create_directories(base / "content" / "sounds");
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") errors.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture does.
        Log::SetSink({});
        fs::remove_all(base);
    }
    void Write(const fs::path& p, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before an engine opens it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    EngineConfig Config() const {
        EngineConfig c;
        c.contentDir = (base / "content").string();
        return c;
    }
    // Declares the clips on a "Sounds" object.
    static AudioSystem& Declare(Scene& scene, std::vector<AudioClipRecipe> clips) {
        GameObject* o = scene.CreateObject("Sounds");
        // The list is filled in before the object enters the scene, and callers look clips up
        // right after, without running a frame.
        o->AddComponent<AudioClips>()->clips = std::move(clips);
        scene.Enter(*o);
        return scene.System<AudioSystem>();
    }
    // Gives "event clip" strings in trace order. The test must call KeepInMemory(true) on the
    // trace before making any sound it wants to see here.
    static std::vector<std::string> SoundEvents(Engine& engine) {
        std::vector<std::string> out;
        for (const json& l : engine.trace().lines()) {
            const std::string e = l["event"];
            // rfind from position 0 matches only at the start, so this is a prefix test.
            if (e.rfind("sound_", 0) == 0) out.push_back(e + " " + l["clip"].get<std::string>());
        }
        return out;
    }

    fs::path base;
    std::vector<std::string> errors;
};

const AudioClipRecipe kBeep{"beep", AudioClipKind::Tone, "", 440, 0.2f};
const AudioClipRecipe kHit{"hit", AudioClipKind::Noise, "", 0, 0.1f};
const AudioClipRecipe kLong{"long", AudioClipKind::Silence, "", 0, 1.5f};

TEST_F(Audio, ToneEndsAfterItsLengthInRealTimeUnlessItLoops) {
    struct Case {
        const char* what;
        bool loop;
        float timeScale;
        bool playingAfterEnd;
    };
    // The last case sets the time scale to 0: game time stands still, yet the tone must end on
    // schedule.
    const Case cases[] = {{"plain", false, 1, false},
                          {"looping", true, 1, true},
                          {"plain, game paused", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine(Config());
        Scene& scene = engine.NewScene("T");
        Declare(scene, {kBeep});
        engine.SetTimeScale(c.timeScale);
        GameObject* o = scene.CreateObject("Speaker");
        auto* src = o->AddComponent<AudioSource>();
        src->clip = "beep";
        src->loop = c.loop;
        src->playOnAwake = true;
        scene.Enter(*o);
        ASSERT_TRUE(src->isPlaying());
        engine.RunFrames(6, kDt);
        EXPECT_TRUE(src->isPlaying()) << "0.1 s into a 0.2 s tone";
        engine.RunFrames(7, kDt);
        EXPECT_EQ(src->isPlaying(), c.playingAfterEnd) << "0.217 s into a 0.2 s tone";
    }
}

// The app in the background pauses the device: the voice holds mid-clip, and so does its clock,
// so the tone still has its last 0.1 s to play when the app comes back.
TEST_F(Audio, AToneHoldsWhileTheDeviceIsPausedAndEndsOnTheTimeItHadLeft) {
    // The output is reached through a global call, not through this test's engine, so the
    // destructor lifts the pause however the test ends and later tests do not inherit it.
    struct Unpause {
        ~Unpause() { CurrentAudioOutput().SetPaused(false); }
    } unpause;
    AppEngine engine(Config());
    Scene& scene = engine.NewScene("T");
    Declare(scene, {kBeep});
    GameObject* o = scene.CreateObject("Speaker");
    auto* src = o->AddComponent<AudioSource>();
    src->clip = "beep";
    src->playOnAwake = true;
    scene.Enter(*o);
    engine.RunFrames(6, kDt);
    CurrentAudioOutput().SetPaused(true);
    engine.RunFrames(60, kDt);
    EXPECT_TRUE(src->isPlaying()) << "a second away, 0.1 s into a 0.2 s tone";
    CurrentAudioOutput().SetPaused(false);
    // The 60 paused frames do not count: 6 + 5 = 11 frames heard is 0.183 s, and two more make 13,
    // or 0.217 s.
    engine.RunFrames(5, kDt);
    EXPECT_TRUE(src->isPlaying()) << "0.183 s of the tone heard";
    engine.RunFrames(2, kDt);
    EXPECT_FALSE(src->isPlaying()) << "0.217 s of the tone heard";
}

TEST_F(Audio, OneShotPlaysOnTopWithoutTouchingTheMainClip) {
    AppEngine engine(Config());
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("T");
    Declare(scene, {kBeep, kHit, kLong});
    auto* src = scene.Spawn("Radio")->AddComponent<AudioSource>();
    src->clip = "long";

    src->PlayOneShot("hit");
    // isPlaying speaks for the main clip alone; one-shots have their own count.
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->oneShotsPlaying(), 1);
    src->Play();
    src->PlayOneShot("beep");
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip, "long");
    engine.RunFrames(15, kDt);
    EXPECT_EQ(src->oneShotsPlaying(), 0) << "both one-shots are over after 0.25 s";
    EXPECT_TRUE(src->isPlaying()) << "the 1.5 s main clip is not";
    src->Stop();
    // The one-shots that ran out leave no line of their own; only the explicit Stop of the main
    // clip is traced.
    EXPECT_EQ(SoundEvents(engine),
              (std::vector<std::string>{"sound_oneshot hit", "sound_play long",
                                        "sound_oneshot beep", "sound_stop long"}));
}

TEST_F(Audio, UnknownClipIsNoClipAndASilencedSourceStops) {
    AppEngine engine(Config());
    Scene& scene = engine.NewScene("T");
    Declare(scene, {kLong});
    GameObject* o = scene.Spawn("Speaker");
    auto* src = o->AddComponent<AudioSource>();
    src->clip = "lonng";
    src->Play();
    // The second Play of the same unknown name must not add a second error.
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Speaker\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"lonng\""), std::string::npos) << errors[0];

    src->SetClip("long");
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying()) << "disabled";
    src->SetEnabled(true);
    src->Play();
    o->SetActive(false);
    EXPECT_FALSE(src->isPlaying()) << "object deactivated";
}

TEST_F(Audio, CopiesOfAPrefabDeclareTheirClipsOnceAndTheyLastWhileAnyCopyStays) {
    // Two guards of one prefab, each declaring the clips it plays; then a scene that means
    // another sound by the same name.
    AppEngine engine(Config());
    Scene& scene = engine.NewScene("T");
    auto guard = [&](const char* name) {
        GameObject* o = scene.CreateObject(name);
        o->AddComponent<AudioClips>()->clips = {kBeep, kHit};
        scene.Enter(*o);
        return o;
    };
    GameObject* first = guard("Guard1");
    guard("Guard2");
    // Identical recipes under one name are accepted without complaint.
    EXPECT_EQ(errors, std::vector<std::string>{});

    scene.Remove(*first);
    // A frame runs so that any removal work left for the frame would have happened before the
    // lookup.
    engine.RunFrames(1, kDt);
    AudioSystem& audio = scene.System<AudioSystem>();
    for (const char* name : {"beep", "hit"}) EXPECT_NE(audio.FindClip(name), nullptr) << name;

    // Same name but 880 Hz instead of 440: this is a conflict, reported once, and the recipe
    // declared first stays in force.
    Declare(scene, {{"beep", AudioClipKind::Tone, "", 880, 0.2f}});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"beep\""), std::string::npos) << errors[0];
    EXPECT_EQ(audio.FindClip("beep")->frequency, 440);
}

TEST_F(Audio, WavHeaderGivesTheClipLength) {
    struct Case {
        const char* what;
        std::string bytes;
        float seconds;
    };
    // Lengths follow the bytes present: 4000 frames at 8000 Hz last 0.5 s. The second file
    // declares 11025 bytes, a full second, but holds 2205, so 0.2 s; the third claims 0xFFFFFFFF
    // and holds 22050 frames, so 1 s.
    const Case cases[] = {
        {"16-bit stereo behind an odd-sized chunk", Wav(8000, 2, 16, 4000, true, 16000), 0.5f},
        {"8-bit mono cut short of its declared size", Wav(11025, 1, 8, 2205, false, 11025), 0.2f},
        {"size left open by a streaming writer", Wav(22050, 1, 16, 22050, false, 0xFFFFFFFF), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(base / "content" / "sounds" / "t.wav", c.bytes);
        AppEngine engine(Config());
        Scene& scene = engine.NewScene("T");
        // The recipe's own length is 0, so the length checked below has to come from the file.
        AudioSystem& audio = Declare(scene, {{"t", AudioClipKind::File, "sounds/t.wav", 0, 0}});
        const AudioClip* clip = audio.FindClip("t");
        ASSERT_NE(clip, nullptr) << (errors.empty() ? "" : errors.back());
        EXPECT_NEAR(clip->length, c.seconds, 1e-6);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Audio, FilesOutsideTheContentFolderAreRefused) {
    // A well-formed file that does exist, so a refusal cannot be put down to its contents or to
    // its absence.
    Write(base / "outside.wav", Wav(8000, 1, 16, 800, false, 1600));
    // Three ways out: straight up, down into a real subfolder and then up twice, and an absolute
    // path.
    const std::string names[] = {"../outside.wav", "sounds/../../outside.wav",
                                 (base / "outside.wav").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Emptied for each name, so that the count of one below belongs to this case alone.
        errors.clear();
        AppEngine engine(Config());
        Scene& scene = engine.NewScene("T");
        AudioSystem& audio = Declare(scene, {{"x", AudioClipKind::File, name, 0, 0}});
        EXPECT_EQ(audio.FindClip("x"), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace hf
