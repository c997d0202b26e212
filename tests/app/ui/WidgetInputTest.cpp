// The player's taps and drags reach the widgets through Dear ImGui, headless: a fake screen,
// SDL events as the window would deliver them, and the draw data built but never drawn.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/Services.h"
#include "app/ui/UiContext.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

using test::BindPing;
using test::Probe;

// Pixels of the fake screen. The tests send pointer positions in pixels but place widgets in dp,
// so the two agree only at scale 1.
constexpr int kWidth = 800, kHeight = 600;

// The members initialise in the order they are declared: the scene comes from the engine and the
// canvas is spawned in that scene, so moving one above what it uses would read an object not yet
// built.
struct Screen {
    explicit Screen(float scale = 1) : ui(HUSHFALL_CONTENT_DIR, scale) {}

    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* canvas = [this] {
        GameObject* o = scene.Spawn("Canvas");
        o->AddComponent<Canvas>();
        return o;
    }();
    UiContext ui;

    // Spawns an object holding one widget, placed in dp. Without a parent it goes under the shared
    // canvas, so a widget meant to have no canvas above it must be given a parent outside it.
    template <class W>
    W* Add(const char* name, WidgetAnchor anchor, Vec2 position, Vec2 size,
           GameObject* parent = nullptr) {
        W* w = scene.Spawn(name, parent ? parent : canvas)->template AddComponent<W>();
        w->anchor = anchor;
        w->position = position;
        w->size = size;
        return w;
    }

    // Draws the scene's widgets once without stepping the engine. Tests call it before the first
    // press, so that there is a laid-out widget to hit, and again after events, so that the
    // widgets can react to them.
    void Frame() {
        ui.BeginFrame(kWidth, kHeight, 1.0f / 60);
        ui.DrawWidgets(engine);
        ui.EndFrame();
    }
    void Send(SDL_Event e) { ui.HandleEvent(e); }
    // Fractions are cut off by the cast, so a point lands on a whole pixel. The value-initialised
    // event leaves every field not set here at zero.
    void Move(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
        Send(e);
    }
    void Mouse(bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        Send(e);
    }
    // A finger down and up between two frames, as a quick tap on a phone arrives.
    void Tap(float x, float y) {
        Move(x, y);
        Mouse(true, x, y);
        Mouse(false, x, y);
        // Dear ImGui's event queue can spread a press and a release of the same button over two
        // frames, so the click may come only with the second one.
        Frame();
        Frame();
    }
};

TEST(WidgetInput, TapsPressOnlyDrawnInteractableButtonsUnderThePointer) {
    enum class Change {
        None,
        NotInteractable,
        ObjectInactive,
        CanvasDisabled,
        CanvasInactive,
        NoCanvas
    };
    struct Case {
        const char* what;
        Change change;
        float x, y;
        // True presses at x, y, then moves away and lifts outside the button, with a frame after
        // each step.
        bool slideOff;
        int pings;
    };
    // The button covers pixels 100..299 across and 50..99 down.
    const Case cases[] = {
        {"a tap inside", Change::None, 150, 70, false, 1},
        {"a tap on the last pixel", Change::None, 299, 99, false, 1},
        {"a tap just right of it", Change::None, 300, 70, false, 0},
        {"a tap just below it", Change::None, 150, 100, false, 0},
        {"a press that slides off before lifting", Change::None, 150, 70, true, 0},
        {"not interactable", Change::NotInteractable, 150, 70, false, 0},
        {"its object inactive", Change::ObjectInactive, 150, 70, false, 0},
        {"its canvas disabled", Change::CanvasDisabled, 150, 70, false, 0},
        {"its canvas inactive", Change::CanvasInactive, 150, 70, false, 0},
        {"no canvas above it", Change::NoCanvas, 150, 70, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new screen for each row, so neither a held button nor a ping carries over to the next.
        Screen s;
        // A root object with no canvas above it. Only the NoCanvas row hangs the button here; the
        // others pass null and get the canvas.
        GameObject* loose = s.scene.Spawn("Loose");
        auto* b = s.Add<hf::Button>("Start", WidgetAnchor::TopLeft, {100, 50}, {200, 50},
                                    c.change == Change::NoCanvas ? loose : nullptr);
        Probe* probe = BindPing(s.scene, b->OnClick);
        // The change is made before the first frame, so the button is never drawn in its ordinary
        // state in these rows.
        if (c.change == Change::NotInteractable) b->SetInteractable(false);
        if (c.change == Change::ObjectInactive) b->gameObject().SetActive(false);
        if (c.change == Change::CanvasDisabled) s.canvas->GetComponent<Canvas>()->SetEnabled(false);
        if (c.change == Change::CanvasInactive) s.canvas->SetActive(false);
        s.Frame();
        if (c.slideOff) {
            s.Move(c.x, c.y);
            s.Mouse(true, c.x, c.y);
            s.Frame();
            // Outside the button's 100..299 by 50..99. The frame that follows shows the pointer
            // away while still pressed, before the release arrives.
            s.Move(400, 300);
            s.Frame();
            s.Mouse(false, 400, 300);
            s.Frame();
        } else {
            s.Tap(c.x, c.y);
        }
        // One more frame than the tap needs, so a click that came late or fired twice would show
        // in the count.
        s.Frame();
        EXPECT_EQ(probe->pings, c.pings);
    }
}

TEST(WidgetInput, RectanglesFollowTheDpScale) {
    // At two pixels per dp a 100 x 25 dp button 50 dp in covers pixels 100..299 and 100..149.
    struct Case {
        float x, y;
        int pings;
    };
    // The two hits tell the scales apart: at scale 1 the button would cover only 50..149 across
    // and 50..74 down, and both points would miss it. The third row is left of the scaled button,
    // the fourth below it.
    const Case cases[] = {{110, 110, 1}, {290, 145, 1}, {90, 110, 0}, {110, 160, 0}};
    for (const bool changedLater : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (changedLater ? "scale changed while running " : "")
                                            << c.x << ", " << c.y);
            // Either starts at scale 1 and is changed below after a frame has been drawn, or
            // starts at 2, where setting 2 again must alter nothing.
            Screen s(changedLater ? 1 : 2);
            auto* b = s.Add<hf::Button>("Start", WidgetAnchor::TopLeft, {50, 50}, {100, 25});
            Probe* probe = BindPing(s.scene, b->OnClick);
            s.Frame();
            s.ui.SetDpScale(2);
            // The font is checked only after this frame has been drawn at the new scale. 48 pixels
            // at scale 2 means 24 dp.
            s.Frame();
            EXPECT_EQ(s.ui.font()->FontSize, 48) << "the glyphs are made again at the new scale";
            s.Tap(c.x, c.y);
            EXPECT_EQ(probe->pings, c.pings);
        }
    }
}

TEST(WidgetInput, SliderDragsSetTheValueThroughItsHook) {
    Screen s;
    // 0..10 in whole steps across pixels 100..299; the grab's travel is symmetric, so the
    // middle pixel is exactly 5.
    auto* slider = s.Add<Slider>("Volume", WidgetAnchor::TopLeft, {100, 100}, {200, 32});
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    Probe* probe = BindPing(s.scene, slider->OnValueChanged);
    std::vector<float> heard;
    slider->AddListener([&](float v) { heard.push_back(v); });
    s.Frame();

    // A press by the left end gives 0, which the slider already holds, so no change is heard: the
    // list checked below starts with 5, not 0.
    s.Move(101, 116);
    s.Mouse(true, 101, 116);
    s.Frame();
    EXPECT_TRUE(s.ui.WantsPointer());
    s.Move(200, 116);
    s.Frame();
    EXPECT_EQ(slider->value, 5);
    s.Move(700, 400);  // far past the end, off the slider: the drag goes on
    s.Frame();
    EXPECT_EQ(slider->value, 10);
    EXPECT_TRUE(s.ui.WantsPointer()) << "a drag keeps the pointer after leaving the slider";
    s.Mouse(false, 700, 400);
    s.Frame();
    s.Frame();
    EXPECT_FALSE(s.ui.WantsPointer());
    // One entry for each change of value, none for the press or the release. The hook and the
    // added listener must agree, hence two pings.
    EXPECT_EQ(heard, (std::vector<float>{5, 10}));
    EXPECT_EQ(probe->pings, 2);

    // The same press by the left end would now set 0 if the slider still took it, so a value left
    // at 10 shows that it was ignored.
    slider->interactable = false;  // a bar that only shows a value
    s.Frame();
    s.Move(101, 116);
    s.Mouse(true, 101, 116);
    s.Frame();
    s.Mouse(false, 101, 116);
    s.Frame();
    EXPECT_EQ(slider->value, 10);
    EXPECT_FALSE(s.ui.WantsPointer());
}

TEST(WidgetInput, DropdownPicksSetTheValueAndFireTheHookOncePerChange) {
    Screen s;
    // Each option row is as tall as the drop-down and the list opens right below it.
    auto* d = s.Add<Dropdown>("Resolution", WidgetAnchor::TopLeft, {100, 50}, {200, 40});
    d->AddOptions({"1920 x 1080", "1280 x 720", "800 x 600"});
    Probe* probe = BindPing(s.scene, d->OnValueChanged);
    s.Frame();

    struct Case {
        float rowY;  // the centre of the row tapped, pixels
        int value, pings;
    };
    // The drop-down ends at pixel 90 and rows are 40 tall, so row i is centred at 90 + 40 * (i +
    // 0.5): row 1 at 150. Pings add up over the rows, which share one screen and must keep their
    // order. The second picks the value already set, so its count stays at 1.
    const Case cases[] = {{90 + 40 * 1.5f, 1, 1},
                          {90 + 40 * 1.5f, 1, 1},
                          {90 + 40 * 2.5f, 2, 2},
                          {90 + 40 * 0.5f, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowY);
        s.Tap(200, 70);
        s.Frame();  // the list's first frame only measures it
        EXPECT_TRUE(s.ui.WantsPointer()) << "the open list takes the pointer";
        s.Tap(200, c.rowY);
        EXPECT_EQ(d->value, c.value);
        EXPECT_EQ(d->captionText(), d->options[static_cast<std::size_t>(c.value)]);
        EXPECT_EQ(probe->pings, c.pings);
    }

    d->interactable = false;
    s.Tap(200, 70);
    // Where the second option would be if the list had opened; picking it would make the value 1.
    s.Tap(200, 90 + 40 * 1.5f);
    EXPECT_EQ(d->value, 0) << "a drop-down the player cannot open";
}

TEST(WidgetInput, OnlyInteractiveWidgetsTakeThePointer) {
    Screen s;
    s.Add<hf::Button>("Start", WidgetAnchor::TopLeft, {0, 0}, {100, 50});
    s.Add<Text>("Title", WidgetAnchor::TopLeft, {200, 0}, {100, 50})->text = "HUSHFALL";
    s.Add<Image>("Prompt", WidgetAnchor::TopLeft, {400, 0}, {100, 50});
    auto* bar = s.Add<Slider>("Health", WidgetAnchor::TopLeft, {600, 0}, {100, 50});
    bar->interactable = false;
    s.Frame();
    struct Case {
        const char* what;
        float x;
        bool wants;
    };
    const Case cases[] = {{"button", 50, true},
                          {"text", 250, false},
                          {"image", 450, false},
                          {"health bar", 650, false},
                          {"nothing", 750, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No frame is drawn between the move and the question, so the answer must already hold for
        // the new position, going by the widgets drawn before the loop.
        s.Move(c.x, 25);
        EXPECT_EQ(s.ui.WantsPointer(), c.wants);
    }
}

TEST(WidgetInput, AClickThatRebuildsItsMenuTakesEffectAfterTheWidgetsAreDrawn) {
    Screen s;
    GameObject* menu = s.scene.Spawn("Main", s.canvas);
    auto* open = s.Add<hf::Button>("Options", WidgetAnchor::TopLeft, {0, 0}, {100, 50}, menu);
    s.Add<Text>("Title", WidgetAnchor::Top, {0, 0}, {100, 50})->text = "HUSHFALL";
    // The press hides the main menu and builds the options page beside it, many new objects
    // under the canvas being walked; a later widget on the page must still be reachable.
    std::vector<hf::Button*> page;
    int backs = 0;
    open->AddListener([&] {
        menu->SetActive(false);
        for (int i = 0; i < 32; ++i) {
            // Goes under the canvas, not under the menu just hidden. The buttons are 50 tall and
            // start 60 apart, so the first covers the very spot being tapped, and a press leaking
            // through to it would be counted.
            auto* b = s.Add<hf::Button>("Option", WidgetAnchor::TopLeft, {0, 60.0f * i}, {100, 50});
            // The third button adds 1 and the others 100, so the total tells a right press from a
            // wrong one. The index is captured by value because the loop variable is gone when the
            // press comes.
            b->AddListener([&backs, i] { backs += i == 2 ? 1 : 100; });
            page.push_back(b);
        }
    });
    s.Frame();
    s.Tap(50, 25);
    EXPECT_EQ(page.size(), 32u);
    EXPECT_EQ(backs, 0) << "the press that built the page pressed nothing on it";
    // The third button covers 120..169 down, so this is its middle.
    s.Tap(50, 145);
    EXPECT_EQ(backs, 1);
}

// Where a slider's knob and its value are drawn: the bounding box of the vertices of one colour
// within the slider's rows. The knob is ImGui's grab colour, the value the widgets' text colour.
struct Span {
    float minX = 1e9f, maxX = -1e9f;
    bool empty() const { return minX > maxX; }
};
Span Drawn(ImU32 colour, float minY, float maxY) {
    Span span;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == colour && v.pos.y >= minY && v.pos.y <= maxY) {
                span.minX = std::min(span.minX, v.pos.x);
                span.maxX = std::max(span.maxX, v.pos.x);
            }
    return span;
}

// The volume's number is read beside the knob wherever the knob is, not hidden under it.
TEST(WidgetInput, ASlidersValueIsDrawnBesideItsKnob) {
    for (const float value : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(value);
        Screen s;
        auto* slider = s.Add<Slider>("Volume", WidgetAnchor::TopLeft, {100, 100}, {276, 48});
        slider->SetValueWithoutNotify(value);
        s.Frame();
        const ImU32 grab = ImGui::GetColorU32(ImGuiCol_SliderGrab);
        const Span knob = Drawn(grab, 100, 148);
        const Span number = Drawn(IM_COL32(240, 240, 240, 255), 100, 148);
        ASSERT_FALSE(knob.empty());
        ASSERT_FALSE(number.empty()) << "the value is drawn";
        EXPECT_TRUE(number.maxX < knob.minX || number.minX > knob.maxX)
            << "number " << number.minX << ".." << number.maxX << ", knob " << knob.minX << ".."
            << knob.maxX;
        EXPECT_GE(number.minX, 100);
        EXPECT_LE(number.maxX, 376) << "inside the slider";
    }
}

// The sign of a game paused by the background: across the middle of the screen, its words
// fitting the device, drawn over everything.
TEST(WidgetInput, ThePausedSignSaysHowToGoOnInTheMiddleOfTheScreen) {
    EXPECT_STREQ(PausedSignText(true), "Paused: tap to go on");
    EXPECT_STREQ(PausedSignText(false), "Paused: press a key or click to go on");
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        Screen s;
        s.ui.BeginFrame(kWidth, kHeight, 1.0f / 60);
        s.ui.DrawWidgets(s.engine);
        s.ui.DrawPausedSign(touch);
        s.ui.EndFrame();
        const Span words = Drawn(IM_COL32(240, 240, 240, 255), 0, kHeight);
        ASSERT_FALSE(words.empty());
        EXPECT_NEAR((words.minX + words.maxX) / 2, kWidth / 2, 2) << "centred";
        const Span plate = Drawn(IM_COL32(16, 16, 20, 230), kHeight / 2 - 60, kHeight / 2 + 60);
        ASSERT_FALSE(plate.empty());
        EXPECT_LT(plate.minX, words.minX);
        EXPECT_GT(plate.maxX, words.maxX);
    }
}

}  // namespace
}  // namespace hf
