// Full-screen flashes and fades, and bars in their own colours: an animator state's alpha keys
// move the tint of the Image beside it frame by frame, bad keys fail the load, the shipped
// scenes' flashes and fades are drawn, clear at rest and seen when the game plays them, and on
// a real GL context (Mesa under a private Xvfb display) each bar fills in its colour while a
// resting overlay leaves the frame untouched.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/ui/ImGuiLayer.h"
#include "app/ui/WidgetLayout.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Widgets.h"
#include "helpers/GlTestWindow.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace hf {
namespace {

// Every frame count in the tables below is in steps of this length: 3 frames are 0.05 s, 30 are
// 0.5 s and 60 are one second.
constexpr float kDt = 1.0f / 60;

// A red flash like the levels' and a fade driven by a bool, each an overlay on a canvas.
std::string OverlayScene(const std::string& flashKeys) {
    // The keys are spliced in as raw JSON, so a caller may pass keys of the wrong shape, but they
    // must still parse or the load would fail before the alpha check. No transition leads into
    // Red_Screen_Do, so only a Play call enters it, while the fade moves on its bool alone.
    return R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Red", "components": [
        {"type": "Image", "anchor": "fill", "color": [0.7, 0, 0, 0]},
        {"type": "Animator", "defaultState": "Clear",
         "states": [{"name": "Clear", "loop": true, "alpha": [[0, 0]]},
                    {"name": "Red_Screen_Do", "length": 0.5, "alpha": )" +
           flashKeys + R"(}],
         "transitions": [{"from": "Red_Screen_Do", "to": "Clear", "atEnd": true}]}]},
      {"name": "Fade", "components": [
        {"type": "Image", "anchor": "fill", "color": [0, 0, 0, 0]},
        {"type": "Animator", "defaultState": "Clear",
         "states": [{"name": "Clear", "loop": true, "alpha": [[0, 0]]},
                    {"name": "ToBlack", "length": 1, "alpha": [[0, 0], [1, 1]]},
                    {"name": "FromBlack", "length": 1, "alpha": [[0, 1], [1, 0]]}],
         "parameters": [{"name": "Fade", "type": "bool"}],
         "transitions": [{"from": "Clear", "to": "ToBlack", "when": [{"parameter": "Fade"}]},
                         {"from": "ToBlack", "to": "FromBlack",
                          "when": [{"parameter": "Fade", "is": false}]},
                         {"from": "FromBlack", "to": "Clear", "atEnd": true}]}]}]}]})";
}

// Types are registered before the load because the scene text names its components by type. Tests
// call this once per engine on the one shared registry, so registering again has to stay harmless.
// On failure it returns false and leaves the reason in `error`.
bool Load(AppEngine& engine, const std::string& text, std::string& error) {
    RegisterEngineTypes(Registry::Get());
    // The text is captured by copy because the engine keeps the builder after this function has
    // returned.
    engine.setSceneBuilder([text](Engine& e, const std::string& name, std::string& err) {
        return LoadSceneFromText(e, name, "t.json", text, err);
    });
    return engine.LoadSceneNow("T", &error);
}

TEST(ScreenOverlay, TheImageAlphaFollowsThePlayingStatesKeys) {
    AppEngine engine({});
    // Switched on before the load, so the check at the end of the test covers the load as well as
    // every frame run.
    engine.trace().KeepInMemory(true);
    std::string error;
    ASSERT_TRUE(Load(engine, OverlayScene("[[0, 0], [0.05, 0.55], [0.5, 0]]"), error)) << error;
    Scene& scene = *engine.scene();
    auto* flash = scene.FindByPath("HUD/Red")->GetComponent<Animator>();
    auto* red = scene.FindByPath("HUD/Red")->GetComponent<Image>();
    auto* fade = scene.FindByPath("HUD/Fade")->GetComponent<Animator>();
    auto* black = scene.FindByPath("HUD/Fade")->GetComponent<Image>();

    // Rows run in order on one engine and build on each other: `act` first, then `frames`, then
    // the checks. The flash reaches 3, 15, 29 and 30 frames after it is struck, so the last row
    // lands exactly on its 0.5 s length.
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        const char* flashState;
        float redAlpha;
        const char* fadeState;
        // A bool is only noticed when a frame runs, so a fade spends one frame on its transition.
        // Fading for 31 frames gives 30 in ToBlack, 0.5 s, alpha 0.5; going back for 16 gives 15
        // in FromBlack, 0.25 s, alpha 1 - 0.25 = 0.75.
        float blackAlpha;
    };
    const auto none = [] {};
    // Keys at 0 s (0), 0.05 s (0.55) and 0.5 s (0): at 0.25 s the line is 0.55 x 0.25 / 0.45
    // down from its peak.
    const Step steps[] = {
        {"at rest", none, 10, "Clear", 0, "Clear", 0},
        {"struck", [&] { flash->Play("Red_Screen_Do"); }, 0, "Red_Screen_Do", 0, "Clear", 0},
        {"at the peak", none, 3, "Red_Screen_Do", 0.55f, "Clear", 0},
        {"halfway", none, 12, "Red_Screen_Do", 0.55f * 0.25f / 0.45f, "Clear", 0},
        {"one frame before the end", none, 14, "Red_Screen_Do", 0.55f * (1.0f / 60) / 0.45f,
         "Clear", 0},
        {"ended and left on its last frame", none, 1, "Clear", 0, "Clear", 0},
        {"fading", [&] { fade->SetBool("Fade", true); }, 31, "Clear", 0, "ToBlack", 0.5f},
        {"black, and held", none, 90, "Clear", 0, "ToBlack", 1},
        {"back", [&] { fade->SetBool("Fade", false); }, 16, "Clear", 0, "FromBlack", 0.75f},
        {"clear again", none, 60, "Clear", 0, "Clear", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // With 0 frames nothing advances, so the "struck" row shows that Play changes the state at
        // once.
        engine.RunFrames(s.frames, kDt);
        EXPECT_EQ(flash->currentState(), s.flashState);
        // The tolerance absorbs the rounding of many added 1/60 s steps.
        EXPECT_NEAR(red->color.w, s.redAlpha, 1e-4f);
        EXPECT_EQ(fade->currentState(), s.fadeState);
        EXPECT_NEAR(black->color.w, s.blackAlpha, 1e-4f);
        EXPECT_EQ(red->color.x, 0.7f) << "only the alpha moves";
    }
    for (const json& l : engine.trace().lines())
        EXPECT_NE(l["event"], "widget") << "a fade writes no trace line per frame: " << l.dump();
}

TEST(ScreenOverlay, BadAlphaKeysFailTheLoadNamingTheField) {
    // Each row is valid JSON that breaks one rule: not a list, a key with one number, an alpha
    // that is text, a negative time, an alpha above 1, and times that run backwards.
    struct Case {
        const char* keys;
        const char* says;
    };
    const Case cases[] = {
        {"0.5", "a list of [seconds, alpha] keys"},     {"[[0]]", "must be [seconds, alpha]"},
        {"[[0, \"red\"]]", "must be [seconds, alpha]"}, {"[[-0.1, 0]]", "time must be 0 or more"},
        {"[[0, 1.5]]", "alpha must be within 0..1"},    {"[[0.2, 0], [0.1, 1]]", "in time order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AppEngine engine({});
        std::string error;
        EXPECT_FALSE(Load(engine, OverlayScene(c.keys), error));
        // The error has to name the object, the field and the reason. Only the flash gets the bad
        // keys, so the path must be HUD/Red and not HUD/Fade.
        EXPECT_NE(error.find("HUD/Red"), std::string::npos) << error;
        EXPECT_NE(error.find("states"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The nearest canvas at or above `o` is on: what is on `o` is drawn.
bool UnderShownCanvas(const GameObject& o) {
    // An inactive object or ancestor settles it first. After that the nearest canvas alone
    // decides, even if one further up is disabled, and an object with no canvas above it counts as
    // not drawn.
    if (!o.activeInHierarchy()) return false;
    for (const GameObject* at = &o; at; at = at->parent())
        if (const Canvas* c = at->GetComponent<Canvas>()) return c->enabled;
    return false;
}

TEST(ScreenOverlay, ShippedFlashesAndFadesAreClearAtRestAndSeenWhenPlayed) {
    struct Case {
        const char* scene;
        const char* path;
        std::function<void(Animator&)> play;  // what the game does to show it
        // Play enters its state at once, so a flash needs 3 frames to reach 0.05 s. A fade set off
        // by a parameter needs one more frame for the transition, hence 61 rather than 60.
        int frames;
        float seen;  // the alpha that many frames later
    };
    const auto struck = [](Animator& a) { a.Play("Red_Screen_Do"); };
    const auto fade = [](Animator& a) { a.SetBool("Fade", true); };
    // The flash peaks three frames in; a fade is fully black after its second.
    const Case cases[] = {
        {"Cabin", "HUD/Red", struck, 3, 0.55f},
        {"EnemyLevel", "RedScreen", struck, 3, 0.55f},
        {"Warehouse", "RedScreen", struck, 3, 0.55f},
        {"Cabin", "HUD/Fade", fade, 61, 1},
        {"Cabin", "HUD/Blackout", fade, 61, 1},
        {"Menu", "Fade", [](Animator& a) { a.SetInt("Mod", 1); }, 121, 1},
        {"Farmstead", "HUD/Red", struck, 3, 0.55f},
        {"Farmstead", "HUD/Fade", fade, 61, 1},
        {"Farmstead", "HUD/Blackout", fade, 61, 1},
        // The stick's hit flash: bright at once, gone in a fifth of a second.
        {"Farmstead", "HitFlash", [](Animator& a) { a.PlayFromStart("Flash"); }, 0, 0.45f},
        {"Farmstead", "HitFlash", [](Animator& a) { a.PlayFromStart("Flash"); }, 12, 0},
    };
    game::RegisterAll(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.path);
        // Declared before the engine, so it is destroyed after it.
        test::NavCache cache;
        AppEngine engine{EngineConfig{HUSHFALL_CONTENT_DIR, "", 1}};
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(c.scene, &error)) << error;
        // One frame runs first, so the check at rest sees the tint after the animator has had a
        // turn, not just the colour written in the scene.
        engine.RunFrames(1, kDt);
        GameObject* o = engine.scene()->FindByPath(c.path);
        ASSERT_NE(o, nullptr);
        auto* image = o->GetComponent<Image>();
        auto* animator = o->GetComponent<Animator>();
        // Fatal, because the lines below dereference both pointers.
        ASSERT_TRUE(image && animator);
        EXPECT_EQ(image->anchor, WidgetAnchor::Fill);
        EXPECT_TRUE(UnderShownCanvas(*o)) << "never drawn";
        EXPECT_EQ(image->color.w, 0) << "a resting overlay hides the game";
        c.play(*animator);
        // The HitFlash row with 0 frames passes only if PlayFromStart itself puts the first key on
        // the image; its other row reads the tint 12 frames, or 0.2 s, later.
        engine.RunFrames(c.frames, kDt);
        EXPECT_NEAR(image->color.w, c.seen, 1e-4f);
    }
}

constexpr int kWidth = 320, kHeight = 240;

// OpenGL returns the bottom row first, so y is flipped: y 20 is row 240 - 1 - 20 = 219. There is
// no range check, so x and y must lie inside the window.
std::array<int, 3> PixelAt(const std::vector<unsigned char>& rgba, int x, int y) {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
}

TEST(ScreenOverlay, BarsFillInTheirOwnColourAndAnOverlayDrawsOnlyWhenSeen) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);

    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* canvas = scene.Spawn("Canvas");
    canvas->AddComponent<Canvas>();
    // Returns the slider so that a caller can change its colour; Health keeps the default fill.
    // The probes at x 50 lie (50 - 10) / 200 = 0.2 of the way along, well inside a bar set to 0.5.
    const auto bar = [&](const char* name, float y) {
        auto* s = scene.Spawn(name, canvas)->AddComponent<Slider>();
        s->anchor = WidgetAnchor::TopLeft;
        s->position = {10, y};
        s->size = {200, 20};
        s->value = 0.5f;
        s->interactable = false;
        return s;
    };
    bar("Health", 10);
    bar("Stamina", 40)->fillColor = {0.86f, 0.88f, 0.8f, 0.9f};
    auto* overlay = scene.Spawn("Red", canvas)->AddComponent<Image>();
    overlay->anchor = WidgetAnchor::Fill;
    overlay->color = {0.7f, 0, 0, 0};

    {
        ImGuiLayer layer;
        std::string error;
        ASSERT_TRUE(layer.Init(HUSHFALL_CONTENT_DIR, 1, error)) << error;
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        const auto draw = [&] {
            // Clearing to opaque black on every draw keeps one probe's overlay out of the next and
            // makes each expected pixel simply colour times alpha.
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            layer.BeginFrame(kWidth, kHeight, 1.0f / 60);
            layer.DrawWidgets(engine);
            layer.EndFrame();
            // Rows must come back without padding, because PixelAt computes its index from the
            // width alone.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        };
        struct Probe {
            const char* what;
            float overlayAlpha;
            int x, y;
            // For the stamina bar, 0.86 x 0.9 x 255 = 197, 0.88 x 0.9 x 255 = 202 and 0.8 x 0.9 x
            // 255 = 184. Mid-flash the red is 0.7 x 0.5 x 255 = 89.
            std::array<int, 3> rgb;  // each colour times its alpha, over the black clear
        };
        const Probe probes[] = {
            {"the health bar's fill, red by default", 0, 50, 20, {171, 27, 27}},
            {"the stamina bar's fill, pale", 0, 50, 50, {197, 202, 184}},
            {"beside the bars under a resting overlay", 0, 250, 150, {0, 0, 0}},
            {"beside the bars mid-flash", 0.5f, 250, 150, {89, 0, 0}},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            // Set by hand: this scene has no animator and the test runs no engine frames, so
            // nothing overwrites it before the draw.
            overlay->color.w = p.overlayAlpha;
            draw();
            const std::array<int, 3> got = PixelAt(rgba, p.x, p.y);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], p.rgb[i], 2) << "channel " << i;
        }
        // Done while the window, and with it the GL context, still exists.
        layer.Shutdown();
    }
}

}  // namespace
}  // namespace hf
