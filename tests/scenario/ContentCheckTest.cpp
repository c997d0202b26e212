// Every scene in content/scenes played by a restless thumb: 600 frames headless on three fixed
// seeds, with random taps and drags reaching the game as a finger's do in the window (SDL touch
// events into the touch controls, the mouse events a touch screen makes of the first finger into
// the widgets). Any line on the content channel, and any error, fails the scene with its seed,
// its frame and the line. The scenes are listed from the folder, so a new scene is checked too.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/touch/TouchInput.h"
#include "app/ui/UiContext.h"
#include "app/ui/WidgetLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "helpers/NavCache.h"
#include "helpers/RunHushfall.h"
#include "register.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60;
constexpr std::uint64_t kSeeds[] = {1, 2, 3};

std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(HUSHFALL_CONTENT_DIR) / "scenes"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fingers that land, drag and lift at random: the move stick, the look area, the touch buttons
// (attack, jump, crouch, interact, run, pause) and the widgets (a tap on a drawn button's
// centre, or anywhere). The first finger down also drives the mouse, as SDL makes of a touch
// screen, which is how the widgets see a finger.
class RestlessThumb {
public:
    RestlessThumb(std::mt19937& random, TouchInput& touch, UiContext& ui)
        : random_(random), touch_(touch), ui_(ui) {}

    // This frame's events, sent before the engine's frame as the window's event pump does.
    void Events(Engine& engine) {
        const TouchLayout& layout = touch_.layout();
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            Finger& f = it->second;
            if (--f.framesLeft <= 0) {
                send(SDL_FINGERUP, it->first, f.x, f.y);
                it = fingers_.erase(it);
                continue;
            }
            if (f.drags) {
                f.x = std::clamp(f.x + between(-40, 40), 0.0f, kWidth - 1.0f);
                f.y = std::clamp(f.y + between(-40, 40), 0.0f, kHeight - 1.0f);
                send(SDL_FINGERMOTION, it->first, f.x, f.y);
            }
            ++it;
        }
        // Over a menu (no touch controls shown: the main menu, the pause menu) a player only taps.
        if (!touch_.controlsActive()) {
            if (chance(0.05f)) tapWidget(engine);
            if (chance(0.01f)) land({0, 0, kWidth, kHeight}, false, 1, 4);
            return;
        }
        if (chance(0.04f)) land(layout.stickZone, true, 20, 120);
        if (chance(0.04f)) land(layout.lookPad, true, 5, 60);
        if (chance(0.06f)) {
            static constexpr TouchControl kButtons[] = {
                TouchControl::Attack,   TouchControl::Jump, TouchControl::Crouch,
                TouchControl::Interact, TouchControl::Run,  TouchControl::Pause};
            const TouchControl c = kButtons[whole(0, 5)];
            if (c != TouchControl::Pause || chance(0.3f)) land(layout.rect(c), false, 1, 30);
        }
        if (chance(0.03f)) tapWidget(engine);
        if (chance(0.01f)) land({0, 0, kWidth, kHeight}, false, 1, 4);
    }

private:
    struct Finger {
        float x = 0, y = 0;
        int framesLeft = 0;
        bool drags = false;
        bool mouse = false;  // the finger SDL turns into the mouse
    };

    bool chance(float p) { return std::uniform_real_distribution<float>(0, 1)(random_) < p; }
    float between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }
    int whole(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }

    void land(const TouchRect& r, bool drags, int shortest, int longest) {
        if (r.empty() || fingers_.size() >= 4) return;
        Finger f;
        f.x = between(r.x, r.x + r.w - 1);
        f.y = between(r.y, r.y + r.h - 1);
        f.framesLeft = whole(shortest, longest);
        f.drags = drags;
        f.mouse = std::none_of(fingers_.begin(), fingers_.end(),
                               [](const auto& kv) { return kv.second.mouse; });
        const SDL_FingerID id = nextId_++;
        fingers_[id] = f;
        send(SDL_FINGERDOWN, id, f.x, f.y);
    }

    // A tap at the centre of an interactable button, slider or drop-down of the playing scene.
    void tapWidget(Engine& engine) {
        if (!engine.scene()) return;
        std::vector<ScreenRect> targets;
        std::vector<GameObject*> open(engine.scene()->roots().begin(),
                                      engine.scene()->roots().end());
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (const auto& c : o->components()) {
                const auto* w = dynamic_cast<const Widget*>(c.get());
                if (w && c->enabled &&
                    (dynamic_cast<const hf::Button*>(w) || dynamic_cast<const Slider*>(w) ||
                     dynamic_cast<const Dropdown*>(w)))
                    targets.push_back(LayoutRect(*w, kWidth, kHeight, ui_.dpScale()));
            }
            for (GameObject* child : o->children()) open.push_back(child);
        }
        if (targets.empty()) return;
        const ScreenRect& r =
            targets[static_cast<std::size_t>(whole(0, static_cast<int>(targets.size()) - 1))];
        land({r.minX + r.width() / 2, r.minY + r.height() / 2, 1, 1}, false, 1, 3);
    }

    void send(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / kWidth;
        e.tfinger.y = y / kHeight;
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        touch_.Handle(e);
        ui_.HandleEvent(e);
        if (!fingers_[id].mouse) return;
        SDL_Event m{};
        if (type == SDL_FINGERMOTION) {
            m.type = SDL_MOUSEMOTION;
            m.motion.which = SDL_TOUCH_MOUSEID;
            m.motion.x = static_cast<Sint32>(x);
            m.motion.y = static_cast<Sint32>(y);
        } else {
            SDL_Event move{};
            move.type = SDL_MOUSEMOTION;
            move.motion.which = SDL_TOUCH_MOUSEID;
            move.motion.x = static_cast<Sint32>(x);
            move.motion.y = static_cast<Sint32>(y);
            touch_.Handle(move);
            ui_.HandleEvent(move);
            m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            m.button.which = SDL_TOUCH_MOUSEID;
            m.button.button = SDL_BUTTON_LEFT;
            m.button.x = static_cast<Sint32>(x);
            m.button.y = static_cast<Sint32>(y);
        }
        touch_.Handle(m);
        ui_.HandleEvent(m);
    }

    std::mt19937& random_;
    TouchInput& touch_;
    UiContext& ui_;
    std::map<SDL_FingerID, Finger> fingers_;
    SDL_FingerID nextId_ = 1;
};

// What one scene said on the content channel or as an error, each line with where it came.
std::vector<std::string> Touch(const std::string& contentDir, const std::string& scene,
                               std::uint64_t seed) {
    std::vector<std::string> said;
    std::uint64_t frame = 0;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level != "content" && level != "error") return;
        const std::string when = frame ? "frame " + std::to_string(frame) : "as it loads";
        said.push_back(scene + ", seed " + std::to_string(seed) + ", " + when + ": " +
                       std::string(level) + ": " + std::string(line));
    });
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    // A tap on Quit ends the game, as it would a player's: the scene starts again, in a new game
    // on a fresh store, and the thumb plays on until the check's frames are done.
    for (frame = 0; frame < kFrames;) {
        AppEngine engine({contentDir, "", seed});
        auto owned = std::make_unique<TouchInput>(&engine.store());
        TouchInput& touch = *owned;
        touch.SetScreen(kWidth, kHeight, 1, true);
        engine.setInput(std::move(owned));
        UiContext ui(contentDir, 1);
        RestlessThumb thumb(random, touch, ui);
        const std::uint64_t startedAt = frame;
        frame = 0;  // the lines of a load are said "as it loads"
        std::string error;
        if (!engine.LoadSceneNow(scene, &error)) {
            said.push_back(scene + ", seed " + std::to_string(seed) + ": " + error);
            break;
        }
        // The window's order: events, the engine's frame, then the widgets, whose presses act
        // after the frame.
        for (frame = startedAt + 1; frame <= kFrames && !engine.quitRequested(); ++frame) {
            thumb.Events(engine);
            engine.Frame(kDt);
            ui.BeginFrame(kWidth, kHeight, kDt);
            ui.DrawWidgets(engine);
            ui.EndFrame();
        }
        --frame;  // the last frame played
    }
    Log::SetSink({});
    return said;
}

class ContentCheck : public testing::TestWithParam<std::string> {
protected:
    test::NavCache cache;
};

TEST_P(ContentCheck, RandomTouchesRaiseNoContentLineAndNoError) {
    game::RegisterAll(Registry::Get());
    for (const std::uint64_t seed : kSeeds)
        for (const std::string& line : Touch(HUSHFALL_CONTENT_DIR, GetParam(), seed))
            ADD_FAILURE() << line;
}

// What the check reports: a player's health meter that names none of its parts says so for each
// part as the scene loads.
TEST(ContentCheckReport, ALineNamesTheSceneTheSeedTheFrameAndWhatWasSaid) {
    test::NavCache cache;
    game::RegisterAll(Registry::Get());
    test::TempDir dir;
    fs::create_directories(dir.path() / "scenes");
    fs::copy_file(fs::path(HUSHFALL_CONTENT_DIR) / "layers.json", dir.path() / "layers.json");
    std::ofstream(dir.path() / "scenes" / "Broken.json")
        << R"({"objects": [{"name": "Player", "components": [{"type": "PlayerHealth"}]}]})";
    const std::vector<std::string> said = Touch(dir.path().string(), "Broken", 2);
    ASSERT_EQ(said.size(), 4u) << testing::PrintToString(said);
    const std::string file = (dir.path() / "scenes" / "Broken.json").string();
    EXPECT_EQ(said[0], "Broken, seed 2, as it loads: content: " + file +
                           ": object \"Player\", component PlayerHealth, field "
                           "\"HealthReference\": left empty: the death skips the steps that "
                           "need it");
}

INSTANTIATE_TEST_SUITE_P(Scenes, ContentCheck, testing::ValuesIn(ShippedScenes()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace hf
