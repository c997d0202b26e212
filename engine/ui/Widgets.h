// User-interface widgets as state: canvas, slider, text, right-to-left label, drop-down list,
// button and image. They hold what is shown, where it sits on the screen, and fire their
// hooks; drawing comes with the window. Showing or hiding any of them is SetActive on its
// scene object.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Hook.h"
#include "engine/ui/Bidi.h"
#include "engine/ui/Listeners.h"

namespace hf {

// The root of a screen's widgets: the widgets below it are drawn while it is active and
// enabled. It covers the whole screen.
class Canvas : public Component {
    HF_COMPONENT(Canvas)
public:
    static void Describe(TypeBuilder<Canvas>& t);
    // A scene with widgets can be used from the keyboard (WidgetFocus).
    void EngineAttach() override;
};

// The point of the screen a widget is placed from, and the same point of the widget: a widget
// anchored top-right has its top-right corner at the screen's, moved by its position. Fill
// covers the screen, its position an inset from every edge.
enum class WidgetAnchor : int {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    Fill = 9
};

template <>
struct EnumNames<WidgetAnchor> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<WidgetAnchor, const char*>>& names();
};

// What every drawn widget has: a rectangle on the screen in dp (px = dp x the touch layer's
// scale), and a text size for those that show text. Positions count right and down.
class Widget : public Component {
public:
    WidgetAnchor anchor = WidgetAnchor::Center;
    Vec2 position{0, 0};
    Vec2 size;
    float fontSize = 20;

protected:
    explicit Widget(Vec2 defaultSize) : size(defaultSize) {}
};

// A value kept within [minValue, maxValue] (and whole when wholeNumbers is set). Every change
// fires OnValueChanged, whoever made it; actions bound there read the new `value`.
class Slider : public Widget {
    HF_COMPONENT(Slider)
public:
    Slider() : Widget({240, 32}) {}
    static void Describe(TypeBuilder<Slider>& t);

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    // The colour of the filled part of a bar the player does not drag.
    Vec4 fillColor{190 / 255.0f, 30 / 255.0f, 30 / 255.0f, 230 / 255.0f};
    EventHook OnValueChanged;

    void SetValue(float v);
    // The same without the hook and listeners (a menu showing a stored value).
    void SetValueWithoutNotify(float v);
    // One step of an easing toward a target (a health bar gliding), notifying as SetValue does.
    // The trace shows where the glide starts and where it settles, not every step between.
    void GlideValue(float v);
    // Changing the range keeps the value inside it, notifying when that moves the value.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    float normalizedValue() const;

    int AddListener(std::function<void(float)> fn) { return listeners_.Add(std::move(fn)); }
    void RemoveListener(int id) { listeners_.Remove(id); }

    void OnCreate() override;

private:
    float fit(float v) const;
    void apply(float v, bool notify, bool gliding = false);
    Listeners<float> listeners_;
};

class Text : public Widget {
    HF_COMPONENT(Text)
public:
    Text() : Widget({240, 40}) {}
    static void Describe(TypeBuilder<Text>& t);
    std::string text;
    void SetText(const std::string& s);
};

// A label whose text is stored in logical order and shown in display order (Hebrew and
// Arabic read right to left, numbers inside them left to right).
class RtlLabel : public Widget {
    HF_COMPONENT(RtlLabel)
public:
    RtlLabel() : Widget({240, 40}) {}
    static void Describe(TypeBuilder<RtlLabel>& t);
    std::string text;
    TextDirection direction = TextDirection::Auto;

    void SetText(const std::string& s);
    // What a left-to-right renderer draws, glyph by glyph.
    const std::string& displayText() const;

    void OnCreate() override { displayText(); }
    void OnFrame() override { displayText(); }

private:
    mutable std::string display_;
    mutable std::string shownText_;
    mutable TextDirection shownDirection_ = TextDirection::Auto;
    mutable bool fresh_ = false;
};

// A choice among `options`; `value` is the chosen index, kept within the list.
class Dropdown : public Widget {
    HF_COMPONENT(Dropdown)
public:
    Dropdown() : Widget({240, 48}) {}
    static void Describe(TypeBuilder<Dropdown>& t);

    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    EventHook OnValueChanged;

    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Empties the list; the value goes back to 0 without notifying.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);
    void AddOption(const std::string& option) { AddOptions({option}); }
    // The text of the chosen option ("" with no options).
    const std::string& captionText() const;

    int AddListener(std::function<void(int)> fn) { return listeners_.Add(std::move(fn)); }
    void RemoveListener(int id) { listeners_.Remove(id); }

    void OnCreate() override;

private:
    int fit(int index) const;
    void apply(int index, bool notify);
    void refreshCaption();
    std::string caption_;
    Listeners<int> listeners_;
};

class Button : public Widget {
    HF_COMPONENT(Button)
public:
    Button() : Widget({200, 56}) {}
    static void Describe(TypeBuilder<Button>& t);

    std::string label;  // drawn on the button, in display order
    bool interactable = true;
    // Drawn as the chosen one of a row of choices (the quality the game plays at).
    bool selected = false;
    EventHook OnClick;

    // A press: fires OnClick and the listeners, only when interactable and active and enabled.
    void Click();
    void SetInteractable(bool on);

    int AddListener(std::function<void()> fn) { return listeners_.Add(std::move(fn)); }
    void RemoveListener(int id) { listeners_.Remove(id); }

private:
    Listeners<> listeners_;
};

class Image : public Widget {
    HF_COMPONENT(Image)
public:
    Image() : Widget({64, 64}) {}
    static void Describe(TypeBuilder<Image>& t);

    std::string sprite;  // the name of a picture in the content
    Vec4 color{1, 1, 1, 1};

    void SetSprite(const std::string& name);
    void SetColor(Vec4 c);
    void SetAlpha(float a);
};

// The "widget" trace line: {object, type, field, value}.
void TraceWidget(const Component& widget, const char* field, const nlohmann::json& value);

}  // namespace hf
