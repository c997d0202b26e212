// The shipped scenes' widgets on a phone held sideways, on a 1280x720 screen at dp scale 1 and a
// dense 2400x1080 one at 2.75 (only 873 x 393 dp): every touch target is at least 48 dp and on
// the screen, touch targets shown together keep 12 dp apart, the HUD of a level in play keeps
// off the touch controls, and every text fits its box. Under Xvfb the menu, the settings, a
// level's HUD, its pause menu and the tape menu are drawn, each touch target must light its own
// centre, and with HF_WIDGET_SHOTS naming a folder the frames are saved there as PNGs.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/ui/ImGuiLayer.h"
#include "app/ui/UiContext.h"
#include "app/ui/WidgetLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "helpers/GlTestWindow.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace hf {
namespace {

constexpr float kTarget = 48;  // dp, the least side of a touch target
constexpr float kGap = 12;     // dp between touch targets
constexpr float kEdge = 16;    // dp from the screen's edges to the pause button
constexpr float kPause = 48;   // dp, the pause button's side
// The action buttons (attack, interact, jump, crouch, run) sit in this square of the lower-right
// corner: the largest, 72 dp, 16 dp from the edges, the others around it 12 dp apart.
constexpr float kActionCorner = 240;

struct Screen {
    const char* name;
    int width, height;
    float scale;
};

const Screen kScreens[] = {{"1280x720 at 1", 1280, 720, 1.0f},
                           {"2400x1080 at 2.75", 2400, 1080, 2.75f}};

// A widget under a canvas, and the set of widgets it is shown with: the canvas's own, or those
// of the panel (an inactive object holding no widget itself) that is shown in its place later.
// An inactive widget alone (a resume button shown when there is a save) joins its siblings.
struct Placed {
    std::string path;
    Widget* widget;
    std::string group;
    bool canvasShown;  // its canvas is on from the start: the HUD of a level in play
};

bool HasWidget(const GameObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<const Widget*>(c.get())) return true;
    return false;
}

// A see-through picture over the whole screen (a red flash, a fade to black): it takes no
// touches and lies over everything by design.
bool IsOverlay(const Widget& w) {
    return dynamic_cast<const Image*>(&w) && w.anchor == WidgetAnchor::Fill;
}

bool IsTouchTarget(const Widget& w) {
    if (auto* s = dynamic_cast<const Slider*>(&w)) return s->interactable;
    return dynamic_cast<const Button*>(&w) || dynamic_cast<const Dropdown*>(&w);
}

std::vector<Placed> PlacedWidgets(Scene& scene) {
    std::vector<Placed> out;
    std::function<void(GameObject&, bool, std::string, bool)> walk =
        [&](GameObject& o, bool underCanvas, std::string group, bool canvasShown) {
            if (const Canvas* canvas = o.GetComponent<Canvas>()) {
                underCanvas = true;
                group = o.path();
                canvasShown = o.activeInHierarchy() && canvas->enabled;
            } else if (underCanvas && !o.activeSelf() && !HasWidget(o)) {
                group = o.path();
            }
            if (underCanvas)
                for (const auto& c : o.components())
                    if (auto* w = dynamic_cast<Widget*>(c.get()))
                        out.push_back({o.path(), w, group, canvasShown});
            for (GameObject* child : o.children()) walk(*child, underCanvas, group, canvasShown);
        };
    for (GameObject* root : scene.roots()) walk(*root, false, "", false);
    return out;
}

// dp rectangles of a screen, in its pixels.
ScreenRect Px(const Screen& s, float minX, float minY, float maxX, float maxY) {
    return {minX * s.scale, minY * s.scale, maxX * s.scale, maxY * s.scale};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

ScreenRect Grown(const ScreenRect& r, float by) {
    return {r.minX - by, r.minY - by, r.maxX + by, r.maxY + by};
}

std::string Describe(const ScreenRect& r) {
    return "[" + std::to_string(r.minX) + ", " + std::to_string(r.minY) + " - " +
           std::to_string(r.maxX) + ", " + std::to_string(r.maxY) + "] px";
}

// One shipped scene loaded and started, with the game's components.
struct Loaded {
    test::NavCache cache;
    AppEngine engine{EngineConfig{HUSHFALL_CONTENT_DIR, "", 1}};
    explicit Loaded(const std::string& name) {
        game::RegisterAll(Registry::Get());
        std::string error;
        ok = engine.LoadSceneNow(name, &error);
        EXPECT_TRUE(ok) << error;
        if (ok) engine.RunFrames(1, 1.0f / 60);
    }
    bool ok = false;
    Scene& scene() { return *engine.scene(); }
};

struct ShippedScene {
    const char* name;
    int touchTargets;  // buttons, drop-downs and sliders the player drags, shown now or later
    int hudWidgets;    // widgets of the canvases on in play, -1 where no touch controls show
};

const ShippedScene kScenes[] = {
    {"Menu", 23, -1},      // eight main buttons; three quality buttons, volume, resolution,
                           // controls, back; two choices, five sliders and back on the controls
    {"GameOver", 1, -1},   // continue
    {"Credits", 0, -1},    // texts only
    {"TestLevel", 0, 0},   // its prompt shows only beside something to use
    {"EnemyLevel", 0, 2},  // health bar and numbers
    {"Warehouse", 3, 5},   // two tape slots and close; health bar and numbers, stamina, coins
                           // and their caption
    {"Cabin", 8, 8},       // the pause menu's resume, settings and quit, and its settings'
                           // three quality buttons, volume and back; health bar and numbers,
                           // stamina, coins with their icon and caption, the prompt and its words
    {"Farmstead", 11, 9},  // the Cabin's eleven, two tape slots and close; the Cabin's eight
                           // and the subtitles
};

void PrintTo(const ShippedScene& s, std::ostream* os) {
    *os << s.name;
}

std::vector<ShippedScene> Levels() {
    std::vector<ShippedScene> levels;
    for (const ShippedScene& s : kScenes)
        if (s.hudWidgets >= 0) levels.push_back(s);
    return levels;
}

std::string NameOf(const testing::TestParamInfo<ShippedScene>& info) {
    return info.param.name;
}

TEST(ShippedLayout, EveryShippedSceneIsInTheTable) {
    std::vector<std::string> listed;
    for (const ShippedScene& s : kScenes) listed.push_back(s.name);
    for (const char* folder : {"scenes", "examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(HUSHFALL_CONTENT_DIR) / folder))
            if (entry.path().extension() == ".json")
                EXPECT_NE(std::find(listed.begin(), listed.end(), entry.path().stem().string()),
                          listed.end())
                    << entry.path().stem() << " has no row below";
    }
}

class ShippedLayoutScenes : public testing::TestWithParam<ShippedScene> {};

class ShippedLayoutLevels : public testing::TestWithParam<ShippedScene> {};

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedLayoutScenes, testing::ValuesIn(kScenes), NameOf);
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLayoutLevels, testing::ValuesIn(Levels()), NameOf);

TEST_P(ShippedLayoutScenes, TouchTargetsAreLargeOnScreenAndApart) {
    Loaded loaded(GetParam().name);
    ASSERT_TRUE(loaded.ok);
    const std::vector<Placed> placed = PlacedWidgets(loaded.scene());
    std::vector<const Placed*> targets;
    for (const Placed& p : placed)
        if (IsTouchTarget(*p.widget)) targets.push_back(&p);
    EXPECT_EQ(static_cast<int>(targets.size()), GetParam().touchTargets);

    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        for (const Placed* p : targets) {
            const ScreenRect r = LayoutRect(*p->widget, s.width, s.height, s.scale);
            EXPECT_GE(r.width(), kTarget * s.scale - 0.01f) << p->path;
            EXPECT_GE(r.height(), kTarget * s.scale - 0.01f) << p->path;
            EXPECT_TRUE(r.minX >= 0 && r.minY >= 0 && r.maxX <= s.width && r.maxY <= s.height)
                << p->path << " at " << Describe(r) << " leaves the screen";
        }
        for (std::size_t i = 0; i < targets.size(); ++i)
            for (std::size_t j = i + 1; j < targets.size(); ++j) {
                if (targets[i]->group != targets[j]->group) continue;
                const ScreenRect a = LayoutRect(*targets[i]->widget, s.width, s.height, s.scale);
                const ScreenRect b = LayoutRect(*targets[j]->widget, s.width, s.height, s.scale);
                // Each grown by just under half the gap: rectangles exactly 12 dp apart pass.
                const float half = kGap * s.scale / 2 - 0.01f;
                EXPECT_FALSE(Overlap(Grown(a, half), Grown(b, half)))
                    << targets[i]->path << " at " << Describe(a) << " and " << targets[j]->path
                    << " at " << Describe(b) << " are closer than " << kGap << " dp";
            }
    }
}

TEST_P(ShippedLayoutLevels, TheHudInPlayKeepsOffTheTouchControls) {
    Loaded loaded(GetParam().name);
    ASSERT_TRUE(loaded.ok);
    std::vector<Placed> hud;
    for (const Placed& p : PlacedWidgets(loaded.scene()))
        if (p.canvasShown && !IsOverlay(*p.widget)) hud.push_back(p);
    EXPECT_EQ(static_cast<int>(hud.size()), GetParam().hudWidgets);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        const float w = s.width / s.scale, h = s.height / s.scale;
        const struct {
            const char* name;
            ScreenRect rect;
        } controls[] = {
            {"the move stick's zone", Px(s, 0, 0.3f * h, 0.4f * w, h)},
            {"the pause button", Px(s, w - kEdge - kPause, kEdge, w - kEdge, kEdge + kPause)},
            {"the action buttons", Px(s, w - kActionCorner, h - kActionCorner, w, h)},
        };
        for (const Placed& p : hud) {
            const ScreenRect r = LayoutRect(*p.widget, s.width, s.height, s.scale);
            EXPECT_TRUE(r.minX >= 0 && r.minY >= 0 && r.maxX <= s.width && r.maxY <= s.height)
                << p.path << " at " << Describe(r) << " leaves the screen";
            for (const auto& c : controls)
                EXPECT_FALSE(Overlap(r, c.rect))
                    << p.path << " at " << Describe(r) << " covers " << c.name;
        }
    }
}

// The text a widget shows now, and the room it leaves beside it in dp (a button keeps its
// frame padding on both sides).
void ExpectTextsFit(Scene& scene, const ImFont& font) {
    for (const Placed& p : PlacedWidgets(scene)) {
        std::string shown;
        float padding = 0;
        if (auto* t = dynamic_cast<Text*>(p.widget)) shown = t->text;
        if (auto* l = dynamic_cast<RtlLabel*>(p.widget)) shown = l->displayText();
        if (auto* b = dynamic_cast<Button*>(p.widget)) {
            shown = BidiDisplayText(b->label);
            padding = 2 * ImGuiStyle().FramePadding.x;  // the style at dp scale 1
            EXPECT_FALSE(b->label.empty()) << p.path << " says nothing of what it does";
        }
        if (shown.empty()) continue;
        const Widget& w = *p.widget;
        const ImVec2 size = font.CalcTextSizeA(w.fontSize, FLT_MAX, 0, shown.c_str());
        EXPECT_LE(size.x + padding, w.size.x) << p.path << ": \"" << shown << "\"";
        EXPECT_LE(size.y, w.size.y) << p.path << ": \"" << shown << "\"";
    }
}

TEST_P(ShippedLayoutScenes, EveryTextFitsItsBox) {
    UiContext ui(HUSHFALL_CONTENT_DIR, 1);
    ui.PrepareFonts();
    ASSERT_NE(ui.font(), nullptr);
    Loaded loaded(GetParam().name);
    ASSERT_TRUE(loaded.ok);
    ExpectTextsFit(loaded.scene(), *ui.font());
    if (std::string(GetParam().name) != "Credits") return;
    // The roll changes its line every four seconds: each of its five lines must fit.
    GameObject* roll = loaded.scene().FindByPath("Canvas/Line");
    ASSERT_NE(roll, nullptr);
    std::set<std::string> lines{roll->GetComponent<Text>()->text};
    for (int line = 1; line < 5; ++line) {
        loaded.engine.RunFrames(4 * 60, 1.0f / 60);
        SCOPED_TRACE("line " + std::to_string(line));
        ExpectTextsFit(loaded.scene(), *ui.font());
        lines.insert(roll->GetComponent<Text>()->text);
    }
    EXPECT_EQ(lines.size(), 5u);
}

// The frame as drawn, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Lit(float x, float y) const {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        const unsigned char* p = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
        return p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
};

Frame Draw(ImGuiLayer& layer, Engine& engine, const Screen& s) {
    layer.SetDpScale(s.scale);
    Frame f{s.width, s.height, {}};
    std::vector<unsigned char> upward(static_cast<std::size_t>(s.width) * s.height * 4);
    // Twice: a scale change remakes the glyphs in the first frame.
    for (int i = 0; i < 2; ++i) {
        glViewport(0, 0, s.width, s.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        layer.BeginFrame(s.width, s.height, 1.0f / 60);
        layer.DrawWidgets(engine);
        layer.EndFrame();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
    const std::size_t row = static_cast<std::size_t>(s.width) * 4;
    f.rgba.resize(upward.size());
    for (int y = 0; y < s.height; ++y)
        std::copy_n(&upward[static_cast<std::size_t>(s.height - 1 - y) * row], row,
                    &f.rgba[static_cast<std::size_t>(y) * row]);
    return f;
}

struct Picture {
    const char* name;
    const char* scene;
    std::function<void(Scene&)> show;  // what the player opened
};

void SetActive(Scene& scene, const char* path, bool on) {
    GameObject* o = scene.FindByPath(path);
    ASSERT_NE(o, nullptr) << path;
    o->SetActive(on);
}

TEST(ShippedLayoutDrawn, EveryTouchTargetShownLightsItsCentre) {
    test::GlTestWindow window(2400, 1080);
    HF_REQUIRE_GL_WINDOW(window);

    const char* shots = std::getenv("HF_WIDGET_SHOTS");
    const Picture pictures[] = {
        {"menu", "Menu", [](Scene& s) { SetActive(s, "Canvas/Main/Resume", true); }},
        {"settings", "Menu",
         [](Scene& s) {
             SetActive(s, "Canvas/Main", false);
             SetActive(s, "Canvas/Options", true);
         }},
        {"controls", "Menu",
         [](Scene& s) {
             SetActive(s, "Canvas/Main", false);
             SetActive(s, "Canvas/Title", false);
             SetActive(s, "Canvas/Controls", true);
         }},
        {"hud", "Cabin", [](Scene& s) { SetActive(s, "HUD/Prompt", true); }},
        {"pause", "Cabin",
         [](Scene& s) { s.FindByPath("PauseMenu")->GetComponent<Canvas>()->enabled = true; }},
        {"tapes", "Warehouse", [](Scene& s) { SetActive(s, "TapeMenu", true); }},
        {"gameover", "GameOver", [](Scene&) {}},
        {"credits", "Credits", [](Scene&) {}},
    };
    {
        ImGuiLayer layer;
        std::string error;
        ASSERT_TRUE(layer.Init(HUSHFALL_CONTENT_DIR, 1, error)) << error;
        for (const Picture& pic : pictures) {
            SCOPED_TRACE(pic.name);
            Loaded loaded(pic.scene);
            ASSERT_TRUE(loaded.ok);
            pic.show(loaded.scene());
            for (const Screen& s : kScreens) {
                SCOPED_TRACE(s.name);
                const Frame f = Draw(layer, loaded.engine, s);
                for (const Placed& p : PlacedWidgets(loaded.scene())) {
                    if (!IsTouchTarget(*p.widget) || !p.widget->gameObject().activeInHierarchy())
                        continue;
                    const GameObject* canvas = &p.widget->gameObject();
                    while (!canvas->GetComponent<Canvas>()) canvas = canvas->parent();
                    if (!canvas->GetComponent<Canvas>()->enabled) continue;
                    const ScreenRect r = LayoutRect(*p.widget, s.width, s.height, s.scale);
                    EXPECT_TRUE(f.Lit((r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2)) << p.path;
                }
                if (!shots) continue;
                const std::string file = std::string(shots) + "/" + pic.name + "-" +
                                         std::to_string(s.width) + "x" + std::to_string(s.height) +
                                         ".png";
                EXPECT_TRUE(window.SavePng(file, s.width, s.height)) << file;
            }
        }
        layer.Shutdown();
    }
}

}  // namespace
}  // namespace hf
