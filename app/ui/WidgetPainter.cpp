// One full-screen, see-through ImGui window; each widget an item or shapes at its rectangle.
#include "app/ui/WidgetPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "app/ui/WidgetPress.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/WidgetFocus.h"

namespace hf {

namespace {

// Turns the scene's widgets into ImGui items and shapes, in one pass inside an open ImGui frame.
// PaintWidgets opens a window over the whole screen and walks the object tree from each root; an
// enabled widget under an enabled canvas gets its pixel rectangle from LayoutRect and is drawn by
// its kind. Rectangles of the controls that take the pointer go into `interactive` for the caller.
// Presses are queued and applied through PressWidget once the window is closed, so the scene is
// not changed while it is being walked.
constexpr ImU32 kTextColour = IM_COL32(240, 240, 240, 255);
constexpr ImU32 kBarBack = IM_COL32(20, 20, 20, 160);

ImU32 colourOf(Vec4 c) {
    c = glm::clamp(c, Vec4(0), Vec4(1));
    return ImGui::ColorConvertFloat4ToU32({c.x, c.y, c.z, c.w});
}

ImVec2 minOf(const ScreenRect& r) {
    return {r.minX, r.minY};
}
ImVec2 maxOf(const ScreenRect& r) {
    return {r.maxX, r.maxY};
}

struct Painter {
    Engine& engine;
    WidgetResources& resources;
    ImFont* font;  // the font of the widget being drawn
    float scale;
    ImVec2 screen;
    std::vector<ScreenRect>& interactive;
    // Presses wait here because applying one could alter the very components and children that
    // walk is looping over.
    std::vector<std::function<void()>> changes;

    // The font size is in dp; the floor of one pixel keeps a zero or negative size from reaching
    // the font code.
    float fontPx(const Widget& w) const { return std::max(1.0f, w.fontSize * scale); }

    // The font made at `px` for `text`, else the base font (scaled when drawn).
    ImFont* fontFor(float px, std::string_view text) const {
        ImFont* f = resources.FontFor(px, text);
        return f ? f : resources.BaseFont();
    }

    // ImGui's own items draw `text` at the widget's size until popFont: in the font made at
    // that size when there is one, else the base font scaled.
    void pushFont(const Widget& w, std::string_view text) {
        const float px = fontPx(w);
        font = fontFor(px, text);
        ImGui::PushFont(font);
        // The scale makes up the difference between the font and the wanted size: 36 pixels from a
        // 24-pixel base font gives 1.5, and a font made at 36 gives 1. popFont leaves this scale
        // set on the window, so each ImGui item with text needs its own pushFont.
        ImGui::SetWindowFontScale(px / std::max(1.0f, font->FontSize));
    }
    void popFont() {
        ImGui::PopFont();
        font = resources.BaseFont();
    }

    // A frame padding that makes an item as tall as its rectangle.
    void padTo(const ScreenRect& r, float px) const {
        // ImGui makes a framed item as tall as its text plus twice this padding: a 40-pixel
        // rectangle with 20-pixel text gets 10 above and below. The caller must pop the style
        // variable.
        const ImGuiStyle& style = ImGui::GetStyle();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(style.FramePadding.x, std::max(0.0f, (r.height() - px) / 2)));
    }

    // Lines of `shown`, each placed left or right in the rectangle, the block centred upright.
    void lines(const ScreenRect& r, float px, std::string_view shown,
               const std::function<bool(std::size_t)>& alignRight) const {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const std::size_t count =
            static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')) + 1;
        // Two 20-pixel lines in a 100-pixel rectangle start 30 pixels down. A block taller than
        // the rectangle gives a negative offset and sticks out equally above and below.
        float y = r.minY + (r.height() - px * static_cast<float>(count)) / 2;
        std::size_t start = 0;
        for (std::size_t i = 0; i < count; ++i, y += px) {
            std::size_t end = shown.find('\n', start);
            if (end == std::string_view::npos) end = shown.size();
            const char* b = shown.data() + start;
            const char* e = shown.data() + end;
            // The font is chosen line by line, so one line whose letters are not in the atlas yet
            // does not make the others fall back to the scaled base font.
            ImFont* f = fontFor(px, std::string_view(b, static_cast<std::size_t>(e - b)));
            const float width = f->CalcTextSizeA(px, FLT_MAX, 0, b, e).x;
            const float x = alignRight(i) ? r.maxX - width : r.minX;
            // On whole pixels, so glyphs made at this size land texel for pixel.
            list->AddText(f, px, ImVec2(std::round(x), std::round(y)), kTextColour, b, e);
            start = end + 1;
        }
    }

    void text(Text& t, const ScreenRect& r) {
        lines(r, fontPx(t), t.text, [](std::size_t) { return false; });
    }

    void label(RtlLabel& l, const ScreenRect& r) {
        // The views below point into this copy, so it has to outlive the call to lines.
        const std::string logical = l.text;
        std::vector<std::string_view> logicalLines;
        for (std::size_t start = 0;;) {
            const std::size_t end = logical.find('\n', start);
            logicalLines.push_back(std::string_view(logical).substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        const TextDirection direction = l.direction;
        // The side is judged from the logical text, since the display text has already been put in
        // drawing order. Lines are paired by number, and one without a logical partner goes to the
        // left.
        lines(r, fontPx(l), l.displayText(), [&](std::size_t i) {
            return i < logicalLines.size() && BidiLineIsRightToLeft(logicalLines[i], direction);
        });
    }

    void image(Image& im, const ScreenRect& r) {
        // A see-through image (an overlay at rest) adds nothing to the frame.
        if (!(im.color.w > 0)) return;
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (!im.sprite.empty())
            if (ImTextureID picture = resources.Picture(im.sprite, im.gameObject())) {
                // Pictures are uploaded bottom row first, as the GL counts rows.
                list->AddImage(picture, minOf(r), maxOf(r), ImVec2(0, 1), ImVec2(1, 0),
                               colourOf(im.color));
                return;
            }
        // Reached when the image names no sprite or its picture cannot be found.
        list->AddRectFilled(minOf(r), maxOf(r), colourOf(im.color));
    }

    void bar(Slider& s, const ScreenRect& r) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(minOf(r), maxOf(r), kBarBack);
        // The fill is held inside the bar even if the value is out of range: 0.25 of a 200-pixel
        // bar fills 50.
        const float f = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
        if (f > 0)
            list->AddRectFilled(minOf(r), ImVec2(r.minX + r.width() * f, r.maxY),
                                colourOf(s.fillColor));
    }

    void slider(Slider& s, const ScreenRect& r) {
        // A slider that cannot be moved is drawn as a plain bar and its rectangle is not recorded,
        // so it does not claim the pointer.
        if (!s.interactable) return bar(s, r);
        interactive.push_back(r);
        const float px = fontPx(s);
        pushFont(s, "0123456789.-");
        padTo(r, px);
        ImGui::SetCursorScreenPos(minOf(r));
        ImGui::SetNextItemWidth(r.width());
        // ImGui edits this copy; the widget's own value changes only through PressWidget. The
        // empty format hides ImGui's own number, and NoInput stops the slider from turning into a
        // text box.
        float v = s.value;
        // The value is drawn beside the knob, never under it: on its right while the knob is
        // in the left half, on its left after.
        const bool moved =
            ImGui::SliderFloat("##slider", &v, s.minValue, s.maxValue, "",
                               ImGuiSliderFlags_NoInput | ImGuiSliderFlags_AlwaysClamp);
        ImGui::PopStyleVar();
        char shown[32];
        std::snprintf(shown, sizeof shown, s.wholeNumbers ? "%.0f" : "%.2f", s.value);
        const float f = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
        const float grab = ImGui::GetStyle().GrabMinSize;
        // The middle of the knob, taking it to be GrabMinSize wide. With a 200-pixel slider, a
        // 16-pixel knob and f = 0.25 it is 8 + 0.25 * 184 = 54 pixels in; at scale 1 the number
        // then starts 16 further on, at 70. The knob size is already scaled by the style, so only
        // the 8 is scaled here.
        const float knob = r.minX + grab / 2 + f * std::max(0.0f, r.width() - grab);
        const float width = font->CalcTextSizeA(px, FLT_MAX, 0, shown).x;
        const float gap = grab / 2 + 8 * scale;
        const float x = f < 0.5f ? knob + gap : knob - gap - width;
        ImGui::GetWindowDrawList()->AddText(font, px, ImVec2(x, r.minY + (r.height() - px) / 2),
                                            kTextColour, shown);
        popFont();
        // The reference is tested when the change runs, because a change ahead of it in the queue
        // may have destroyed the widget.
        if (moved)
            changes.push_back([this, ref = Ref<Slider>(&s), v] {
                if (ref) PressWidget(engine, *ref, v);
            });
    }

    void button(Button& b, const ScreenRect& r) {
        // Recorded even when the button is disabled, so a pointer over it still counts as being
        // over a widget.
        interactive.push_back(r);
        const std::string shown = BidiDisplayText(b.label);
        pushFont(b, shown);
        // ImGui does not draw what follows "##" but uses it for the item's id, so a button with an
        // empty label still has one.
        const std::string caption = shown + "##button";
        ImGui::SetCursorScreenPos(minOf(r));
        ImGui::BeginDisabled(!b.interactable);
        // The chosen one of a row shows in the accent colour, with a bright edge.
        if (b.selected)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
        const bool pressed = ImGui::Button(caption.c_str(), ImVec2(r.width(), r.height()));
        // The pop must match the push above; `selected` cannot change in between, because presses
        // are only queued.
        if (b.selected) {
            ImGui::PopStyleColor();
            ImGui::GetWindowDrawList()->AddRect(minOf(r), maxOf(r), kTextColour, 4, 0,
                                                std::max(2.0f, 2 * scale));
        }
        ImGui::EndDisabled();
        popFont();
        if (pressed)
            changes.push_back([this, ref = Ref<Button>(&b)] {
                if (ref) PressWidget(engine, *ref);
            });
    }

    void dropdown(Dropdown& d, const ScreenRect& r) {
        interactive.push_back(r);
        const float px = fontPx(d);
        // Letters of the caption and the options are asked for together, so opening the list does
        // not have to wait for another font.
        std::string every = BidiDisplayText(d.captionText());
        for (const std::string& option : d.options) every += BidiDisplayText(option);
        pushFont(d, every);
        padTo(r, px);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        ImGui::SetCursorScreenPos(minOf(r));
        ImGui::SetNextItemWidth(r.width());
        // The list shows up to eight rows and scrolls beyond that: 12 options at 30 pixels make it
        // 240 high. An empty list still gets the height of one row.
        const float rows = static_cast<float>(std::clamp<std::size_t>(d.options.size(), 1, 8));
        ImGui::SetNextWindowSizeConstraints(ImVec2(r.width(), 0),
                                            ImVec2(FLT_MAX, rows * r.height()));
        ImGui::BeginDisabled(!d.interactable);
        const std::string caption = BidiDisplayText(d.captionText());
        if (ImGui::BeginCombo("##dropdown", caption.c_str())) {
            // The open list is a window of its own, and the font scale belongs to a window, so it
            // has to be set again here.
            ImGui::SetWindowFontScale(px / std::max(1.0f, ImGui::GetFont()->FontSize));
            for (std::size_t i = 0; i < d.options.size(); ++i) {
                const int index = static_cast<int>(i);
                // The index keeps options with the same text apart.
                ImGui::PushID(index);
                const std::string option = BidiDisplayText(d.options[i]);
                if (ImGui::Selectable(option.c_str(), index == d.value, 0, ImVec2(0, r.height())))
                    changes.push_back([this, ref = Ref<Dropdown>(&d), index] {
                        if (ref) PressWidget(engine, *ref, static_cast<float>(index));
                    });
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        ImGui::EndDisabled();
        // Three: the frame padding pushed by padTo and the two pushed here.
        ImGui::PopStyleVar(3);
        popFont();
    }

    void widget(Component& c) {
        auto* w = dynamic_cast<Widget*>(&c);
        if (!w || !c.enabled) return;
        const ScreenRect r = LayoutRect(*w, screen.x, screen.y, scale);
        // The widget's address sets its items apart; without it two sliders would share the id
        // "##slider" and react together.
        ImGui::PushID(w);
        if (auto* t = dynamic_cast<Text*>(w)) text(*t, r);
        if (auto* l = dynamic_cast<RtlLabel*>(w)) label(*l, r);
        if (auto* im = dynamic_cast<Image*>(w)) image(*im, r);
        if (auto* s = dynamic_cast<Slider*>(w)) slider(*s, r);
        if (auto* b = dynamic_cast<Button*>(w)) button(*b, r);
        if (auto* d = dynamic_cast<Dropdown*>(w)) dropdown(*d, r);
        ImGui::PopID();
    }

    void walk(GameObject& o, bool canvasOn) {
        if (!o.activeInHierarchy()) return;
        // The nearest canvas decides: an enabled one inside a disabled one shows its widgets
        // again. Objects with no canvas at or above them draw nothing, since the walk starts with
        // false.
        if (const Canvas* canvas = o.GetComponent<Canvas>()) canvasOn = canvas->enabled;
        if (canvasOn)
            for (const auto& c : o.components()) widget(*c);
        for (GameObject* child : o.children()) walk(*child, canvasOn);
    }
};

}  // namespace

void PaintWidgets(Engine& engine, WidgetResources& resources, float dpScale,
                  std::vector<ScreenRect>& interactive) {
    // Cleared before the early return, so with no scene the caller is not left with rectangles of
    // widgets that are gone.
    interactive.clear();
    Scene* scene = engine.scene();
    ImFont* font = resources.BaseFont();
    if (!scene || !font) return;
    const ImGuiIO& io = ImGui::GetIO();
    Painter painter{engine, resources, font, dpScale, io.DisplaySize, interactive, {}};

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##widgets", nullptr, flags);
    // Begin has already taken the padding and border, so they are popped here and do not leak into
    // windows opened later, such as a drop-down's list.
    ImGui::PopStyleVar(2);
    ImGui::PushFont(font);
    for (GameObject* root : scene->roots()) painter.walk(*root, false);
    // The keyboard's focus: a bright frame just outside the focused widget.
    if (const WidgetFocus* focus = scene->FindSystem<WidgetFocus>(); focus && focus->focused()) {
        const ScreenRect r =
            LayoutRect(*focus->focused(), io.DisplaySize.x, io.DisplaySize.y, dpScale);
        // The line is centred on a rectangle moved out by its own thickness, so it stays clear of
        // the widget: at scale 2 it is 6 pixels thick and covers about 3 to 9 pixels outside.
        const float edge = std::max(2.0f, 3 * dpScale);
        ImGui::GetWindowDrawList()->AddRect(ImVec2(r.minX - edge, r.minY - edge),
                                            ImVec2(r.maxX + edge, r.maxY + edge),
                                            IM_COL32(255, 214, 120, 255), 6, 0, edge);
    }
    ImGui::PopFont();
    ImGui::End();

    // Runs in drawing order, after End, when nothing here holds on to the scene's objects except
    // through references that are tested first.
    for (auto& change : painter.changes) change();
}

}  // namespace hf
