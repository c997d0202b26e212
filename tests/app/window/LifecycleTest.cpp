// Leaving the screen and coming back, through SDL's own event filter: events are pushed onto
// SDL's real queue, which runs the filter as a phone's system would.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Services.h"
#include "app/touch/TouchInput.h"
#include "app/window/Lifecycle.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/store/SettingsStore.h"
#include "game/register.h"
#include "helpers/RunHushfall.h"

namespace hf {
namespace {

// Stands in for the sound device only to read back whether the pause paused it and left its
// master volume alone; the null output keeps neither.
class PauseProbe final : public AudioOutput {
public:
    PauseProbe(float& master, int& paused) : master_(master), paused_(paused) {}
    const char* name() const override { return "probe"; }
    VoiceId Start(const AudioClip&, float, bool) override { return 1; }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetMasterVolume(float volume) override { master_ = volume; }
    void SetPaused(bool paused) override { paused_ = paused ? 1 : 0; }
    int voiceCount() const override { return 0; }

private:
    float& master_;
    int& paused_;
};

SDL_Event App(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
SDL_Event Focus(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event Press(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

const SDL_Event kBackground = App(SDL_APP_WILLENTERBACKGROUND);
const SDL_Event kForeground = App(SDL_APP_DIDENTERFOREGROUND);
const SDL_Event kTerminating = App(SDL_APP_TERMINATING);
const SDL_Event kFocusLost = Focus(SDL_WINDOWEVENT_FOCUS_LOST);
const SDL_Event kFocusGained = Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
const SDL_Event kTap = Press(SDL_FINGERDOWN);
const SDL_Event kClick = Press(SDL_MOUSEBUTTONDOWN);
const SDL_Event kKey = Press(SDL_KEYDOWN);
const SDL_Event kMotion = Press(SDL_MOUSEMOTION);

TEST(WindowLifecycle, LeavingPausesAndTheFirstPressAfterTheReturnResumes) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        int releases;
        bool paused, drawing, returned;
        int dropped;  // events the filter kept out of the queue
        bool committed = false;
        bool terminating = false;
    };
    const std::vector<Case> cases = {
        {"background", {kBackground}, 1, true, false, false, 0, true},
        {"background and back", {kBackground, kForeground}, 1, true, true, true, 0, true},
        {"back, then a tap resumes", {kBackground, kForeground, kTap}, 1, false, true, true, 1},
        {"a tap in the background resumes nothing",
         {kBackground, kTap, kForeground},
         1,
         true,
         true,
         true,
         0},
        {"focus loss", {kFocusLost}, 1, true, true, false, 0, true},
        {"focus back: motion passes, a key resumes",
         {kFocusLost, kFocusGained, kMotion, kKey},
         1,
         false,
         true,
         false,
         1},
        {"leaving twice, then a click",
         {kFocusLost, kBackground, kForeground, kClick},
         2,
         false,
         true,
         true,
         1},
        {"terminating", {kTerminating}, 0, false, true, false, 0, true, true},
        {"a press while nothing happened", {kKey}, 0, false, true, false, 0},
    };
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        float master = -1;
        int soundPaused = -1;
        InstallAudioOutput(std::make_unique<PauseProbe>(master, soundPaused));
        {
            AppEngine engine(EngineConfig{"content", dir.File("store.db"), 1, false});
            engine.SetTimeScale(0.5f);
            engine.SetMasterVolume(0.8f);
            engine.input().SetLockMode(CursorLockMode::Locked);
            engine.input().SetCursorVisible(false);
            engine.store().SetInt("coins", 7);

            int releases = 0;
            Lifecycle lifecycle(engine, [&] { ++releases; });
            lifecycle.Install();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            for (SDL_Event e : c.events) SDL_PushEvent(&e);
            int queued = 0;
            for (SDL_Event e; SDL_PollEvent(&e);) ++queued;
            if (c.committed) {
                EXPECT_EQ(SettingsStore(dir.File("store.db")).GetInt("coins"), 7);
            }

            EXPECT_EQ(releases, c.releases);
            EXPECT_EQ(lifecycle.paused(), c.paused);
            EXPECT_EQ(lifecycle.drawing(), c.drawing);
            EXPECT_EQ(lifecycle.TakeReturn(), c.returned);
            EXPECT_FALSE(lifecycle.TakeReturn());
            EXPECT_EQ(lifecycle.terminating(), c.terminating);
            EXPECT_EQ(static_cast<int>(c.events.size()) - queued, c.dropped);
            // Paused: time stands, the pointer is free, the sound device is paused. Resumed: all
            // three are as they were before leaving. The pause never sets the master volume.
            const bool left = c.releases > 0;
            EXPECT_FLOAT_EQ(engine.time().timeScale, c.paused ? 0.0f : 0.5f);
            EXPECT_EQ(engine.input().lockMode(),
                      c.paused ? CursorLockMode::None : CursorLockMode::Locked);
            EXPECT_EQ(engine.input().cursorVisible(), c.paused);
            EXPECT_EQ(soundPaused, c.paused ? 1 : left ? 0 : -1);
            EXPECT_FLOAT_EQ(master, -1.0f);
        }
        InstallAudioOutput(nullptr);
    }
    SDL_Quit();
}

// A game already paused by its own menu stays paused after the return and the resuming press.
TEST(WindowLifecycle, ResumingPutsBackTheTimeScaleItFound) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    AppEngine engine(EngineConfig{"content", "", 1, false});
    engine.SetTimeScale(0);
    Lifecycle lifecycle(engine, {});
    lifecycle.Install();
    for (SDL_Event e : {kFocusLost, kFocusGained, kTap}) SDL_PushEvent(&e);
    EXPECT_FALSE(lifecycle.paused());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.0f);
    lifecycle.Uninstall();
    SDL_Quit();
}

// The credits and the game-over screen set the time scale in every frame and leave by game time.
// While the window is away they stand still, whatever their frames ask for; coming back runs at
// the scale the game asked for last. A key held to speed the credits up is let go with every
// control, so the sped-up scale survives neither the pause nor a scene loaded during it.
TEST(WindowLifecycle, ThePauseHoldsInEverySceneAndNoScaleOutlivesIt) {
    struct Case {
        const char* scene;
        bool loadWhilePaused;  // the menu replaces the scene while the window is away
    };
    const Case cases[] = {{"Credits", false}, {"GameOver", false}, {"Credits", true}};
    game::RegisterAll(Registry::Get());
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.loadWhilePaused ? ", the menu loads" : ""));
        AppEngine engine(EngineConfig{HUSHFALL_CONTENT_DIR, "", 1, false});
        auto owned = std::make_unique<TouchInput>(nullptr);
        TouchInput& touch = *owned;
        touch.SetScreen(1280, 720, 1, false);
        engine.setInput(std::move(owned));
        Lifecycle lifecycle(engine, [&] { touch.ReleaseAll(); });
        lifecycle.Install();
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(c.scene, &error)) << error;

        SDL_Event space{};
        space.type = SDL_KEYDOWN;
        space.key.keysym.scancode = SDL_SCANCODE_SPACE;
        touch.Handle(space);
        engine.RunFrames(2, 1.0f / 60);
        ASSERT_FLOAT_EQ(engine.time().timeScale, 5.0f) << "the held key speeds the screen up";

        SDL_Event e = kFocusLost;
        SDL_PushEvent(&e);
        const double stopped = engine.time().time;
        // Longer than either screen's roll, at any speed.
        engine.RunFrames(30 * 60, 1.0f / 60);
        EXPECT_EQ(engine.scene()->name(), c.scene);
        EXPECT_EQ(engine.time().time, stopped);
        EXPECT_FLOAT_EQ(engine.time().timeScale, 0.0f);
        if (c.loadWhilePaused) {
            ASSERT_TRUE(engine.LoadSceneNow("Menu"));
            engine.RunFrames(2, 1.0f / 60);
            EXPECT_FLOAT_EQ(engine.time().timeScale, 0.0f) << "the menu's start keeps the pause";
        }

        for (SDL_Event back : {kFocusGained, kTap}) SDL_PushEvent(&back);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_FALSE(lifecycle.paused());
        engine.Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
        EXPECT_GT(engine.time().time, stopped);
        lifecycle.Uninstall();
    }
    SDL_Quit();
}

// A scripted demo keeps playing when another window takes the focus; the background still
// pauses it.
TEST(WindowLifecycle, AScriptedRunIgnoresTheFocus) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    AppEngine engine(EngineConfig{"content", "", 1, false});
    Lifecycle lifecycle(engine, {}, false);
    lifecycle.Install();
    SDL_Event e = kFocusLost;
    SDL_PushEvent(&e);
    EXPECT_FALSE(lifecycle.paused());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
    e = kBackground;
    SDL_PushEvent(&e);
    EXPECT_TRUE(lifecycle.paused());
    lifecycle.Uninstall();
    SDL_Quit();
}

}  // namespace
}  // namespace hf
