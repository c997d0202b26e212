// Widget state: ranges, choices, texts and presses, each change traced.
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/WidgetFocus.h"

namespace hf {

// The caller has already turned the value into JSON by the time this runs, so the early return
// saves only the object built around it. Setters call this after storing the new state and before
// any hook runs, so the line for a change comes ahead of those its handlers cause.
void TraceWidget(const Component& widget, const char* field, const json& value) {
    Trace& trace = widget.engine().trace();
    if (!trace.enabled()) return;
    trace.Emit("widget", TracedObject(widget.gameObject(), {{"type", widget.typeInfo().name},
                                                            {"field", field},
                                                            {"value", value}}));
}

namespace {
// A bar easing toward its target changes every frame: the trace shows where it starts moving and
// where it settles, not each step between.
void TraceGlidingWidget(const Component& widget, const char* field, const json& value) {
    Trace& trace = widget.engine().trace();
    if (!trace.enabled()) return;
    // The newlines keep the key's parts apart: without them path "A1" with id 2 and path "A" with
    // id 12 would both begin "A12". The field is in the key too, so two fields of one widget glide
    // separately.
    const GameObject& object = widget.gameObject();
    // Keyed by id as well: two copies' bars share a path and glide apart.
    trace.EmitGliding(
        object.path() + "\n" + std::to_string(object.id()) + "\n" + field, "widget",
        TracedObject(object,
                     {{"type", widget.typeInfo().name}, {"field", field}, {"value", value}}));
}
// The rectangle every widget has, and the text size of those that show text.
template <class T>
void DescribeLayout(TypeBuilder<T>& t, bool showsText) {
    // Widget has no Describe of its own, so each drawn type passes its builder through here to
    // expose the inherited fields.
    t.Field("anchor", &T::anchor)
        .Doc(
            "the screen point it is placed from, and the same point of the widget; fill covers "
            "the screen")
        .Field("position", &T::position, {-10000, 10000})
        .Doc("dp from the anchor, right and down; with fill, the inset from each edge")
        .Field("size", &T::size, {0, 10000})
        .Doc("width and height in dp (px = dp x the screen's scale); fill ignores it");
    // Slider and Image inherit fontSize as well, but pass false and so leave it undescribed.
    if (showsText) t.Field("fontSize", &T::fontSize, {4, 200}).Doc("the text height in dp");
}

}  // namespace

// The first nine values form a 3 x 3 grid read row by row, and WidgetFocus depends on it:
// BottomLeft is 6, so column 6 % 3 = 0 and row 6 / 3 = 2. Renumbering the enumerators would move
// the centres it computes.
const std::vector<std::pair<WidgetAnchor, const char*>>& EnumNames<WidgetAnchor>::names() {
    static const std::vector<std::pair<WidgetAnchor, const char*>> n = {
        {WidgetAnchor::TopLeft, "top-left"},
        {WidgetAnchor::Top, "top"},
        {WidgetAnchor::TopRight, "top-right"},
        {WidgetAnchor::Left, "left"},
        {WidgetAnchor::Center, "center"},
        {WidgetAnchor::Right, "right"},
        {WidgetAnchor::BottomLeft, "bottom-left"},
        {WidgetAnchor::Bottom, "bottom"},
        {WidgetAnchor::BottomRight, "bottom-right"},
        {WidgetAnchor::Fill, "fill"}};
    return n;
}

// ---- Canvas ----

HF_DEFINE_COMPONENT(Canvas, ::hf::Component)
void Canvas::Describe(TypeBuilder<Canvas>&) {}

void Canvas::EngineAttach() {
    // Called for its effect alone; the returned system is not needed. The focus walk starts with
    // drawing off and turns it on at an enabled canvas, so a scene without one has nothing to
    // focus.
    scene().System<WidgetFocus>();
}

// ---- Slider ----

HF_DEFINE_COMPONENT(Slider, ::hf::Component)

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.HF_FIELD(minValue)
        .Doc("the lowest value the slider takes")
        .HF_FIELD(maxValue)
        .Doc("the highest value the slider takes")
        .HF_FIELD(value)
        .Doc("the current value, kept within the range")
        .HF_FIELD(wholeNumbers)
        .Doc("rounds the value to whole numbers")
        .HF_FIELD(interactable)
        .Doc("whether the player can drag it")
        .HF_FIELD(fillColor)
        .Doc("the colour of the filled part when it only shows a value, alpha included")
        .HF_FIELD(OnValueChanged)
        .Doc("fired on every change of the value, whoever made it")
        .HF_OP(SetValue)
        .Doc("sets the value (kept within the range); fires OnValueChanged when it moves")
        .HF_OP(SetMinValue)
        .Doc("sets the lowest value, moving the value inside if needed")
        .HF_OP(SetMaxValue)
        .Doc("sets the highest value, moving the value inside if needed");
    DescribeLayout(t, false);
}

float Slider::fit(float v) const {
    // The bounds are sorted first because std::clamp requires low <= high, and a setter may move
    // minValue above maxValue. With minValue 5 and maxValue 1 the value is held between 1 and 5.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // Halves go to the even neighbour.
    return wholeNumbers ? std::nearbyint(v) : v;
}

// The common path of the slider's setters. The value is stored before the trace and the hook, so
// actions bound to OnValueChanged read the new one.
void Slider::apply(float v, bool notify, bool gliding) {
    // A NaN would pass through the clamp and compare unequal to everything, so it would be stored
    // and notified on every call.
    if (!std::isfinite(v)) return;
    v = fit(v);
    if (v == value) return;
    value = v;
    if (gliding)
        TraceGlidingWidget(*this, "value", value);
    else
        TraceWidget(*this, "value", value);
    if (!notify) return;
    // An action on the hook may destroy this slider; the reference tells whether listeners_ may
    // still be touched afterwards. The value is read again after the hook, so if an action moved
    // it from 0.5 to 0.7, listeners hear 0.7 from the nested call and 0.7 again from this one.
    Ref<Component> self(this);
    OnValueChanged.Invoke();
    if (self) listeners_.Notify(value);
}

// Callers may overshoot: a focus step from 1 on a 0 to 1 range asks for 1.05, which fits back to 1
// and notifies nobody.
void Slider::SetValue(float v) {
    apply(v, true);
}
// Skips the hook and listeners only; the change is still traced.
void Slider::SetValueWithoutNotify(float v) {
    apply(v, false);
}
void Slider::GlideValue(float v) {
    apply(v, true, true);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v) || v == minValue) return;
    minValue = v;
    TraceWidget(*this, "minValue", v);
    // The new bound must be stored first, as fit reads it. With value 0.2, a minimum of 0.5 moves
    // the value to 0.5 and notifies, while a minimum of 0.1 leaves it alone and fires nothing.
    apply(value, true);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v) || v == maxValue) return;
    maxValue = v;
    TraceWidget(*this, "maxValue", v);
    apply(value, true);
}

float Slider::normalizedValue() const {
    // An empty range reads 0 instead of dividing by zero. Otherwise 15 in a range of 10 to 30
    // gives 5 / 20 = 0.25.
    if (maxValue == minValue) return 0;
    return (value - minValue) / (maxValue - minValue);
}

void Slider::OnCreate() {
    // A starting value outside the range is the scene's, not a change: no hook.
    value = fit(value);
}

// ---- Text ----

HF_DEFINE_COMPONENT(Text, ::hf::Component)

void Text::Describe(TypeBuilder<Text>& t) {
    t.HF_FIELD(text).Doc("the text shown").HF_OP(SetText).Doc("replaces the text shown");
    DescribeLayout(t, true);
}

void Text::SetText(const std::string& s) {
    // Setting the same text again leaves no trace line, so callers may repeat it every frame.
    if (s == text) return;
    text = s;
    TraceWidget(*this, "text", text);
}

// ---- RtlLabel ----

HF_DEFINE_COMPONENT(RtlLabel, ::hf::Component)

void RtlLabel::Describe(TypeBuilder<RtlLabel>& t) {
    // The displayText field is bound to the cache itself, not to the method, so it shows what the
    // last displayText() call left there. OnCreate and OnFrame make that call to keep it current.
    t.HF_FIELD(text)
        .Doc("the text as written, right-to-left scripts included")
        .HF_FIELD(direction)
        .Doc("the reading direction; auto decides from the text")
        .Field("displayText", &RtlLabel::display_)
        .Doc("what is drawn, glyph by glyph, left to right")
        .HF_OP(SetText)
        .Doc("replaces the text shown");
    DescribeLayout(t, true);
}

void RtlLabel::SetText(const std::string& s) {
    if (s == text) return;
    text = s;
    TraceWidget(*this, "text", text);
}

const std::string& RtlLabel::displayText() const {
    // Code may write `text` directly; the display follows whenever it is asked for.
    if (!fresh_ || shownText_ != text || shownDirection_ != direction) {
        // The layout runs only when the text or direction differs from the last pass, since this
        // is called every frame. fresh_ forces the first pass, while the remembered text and
        // direction are still defaults. The returned reference is to the cache, so a later call
        // can change what it holds.
        display_ = BidiDisplayText(text, direction);
        shownText_ = text;
        shownDirection_ = direction;
        fresh_ = true;
    }
    return display_;
}

// ---- Dropdown ----

HF_DEFINE_COMPONENT(Dropdown, ::hf::Component)

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
    t.HF_FIELD(options)
        .Doc("the choices, in order")
        .HF_FIELD(value)
        .Doc("the index of the chosen option, kept within the list")
        .HF_FIELD(interactable)
        .Doc("whether the player can open it")
        .HF_FIELD(OnValueChanged)
        .Doc("fired on every change of the chosen option")
        .Field("captionText", &Dropdown::caption_)
        .Doc("the text of the chosen option, empty with no options")
        .HF_OP(SetValue)
        .Doc("chooses the option at this index")
        .HF_OP(ClearOptions)
        .Doc("empties the list; the value goes back to 0 without notifying")
        .HF_OP(AddOption)
        .Doc("appends one option to the list");
    DescribeLayout(t, true);
}

int Dropdown::fit(int index) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. With three options, 7 becomes 2 and -1 becomes 0.
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::refreshCaption() {
    // Both value and options are public and may have been written directly, so the index is fitted
    // again before it is used.
    const int i = fit(value);
    caption_ = options.empty() ? std::string() : options[static_cast<std::size_t>(i)];
}

const std::string& Dropdown::captionText() const {
    return caption_;
}

void Dropdown::apply(int index, bool notify) {
    index = fit(index);
    if (index == value) return;
    value = index;
    // The caption is updated before the hook, so a handler that asks for captionText() gets the
    // new choice.
    refreshCaption();
    TraceWidget(*this, "value", value);
    if (!notify) return;
    // As in Slider::apply, a handler may destroy the widget, so the listeners are reached only if
    // it survived.
    Ref<Component> self(this);
    OnValueChanged.Invoke();
    if (self) listeners_.Notify(value);
}

void Dropdown::SetValue(int index) {
    apply(index, true);
}
void Dropdown::SetValueWithoutNotify(int index) {
    apply(index, false);
}

void Dropdown::ClearOptions() {
    if (!options.empty()) {
        options.clear();
        TraceWidget(*this, "options", options);
    }
    // The list is already empty here, so this only resets the index. It returns early when the
    // value was 0 already, without touching the caption, which is why the caption is refreshed
    // separately below.
    apply(0, false);
    refreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    if (more.empty()) return;
    options.insert(options.end(), more.begin(), more.end());
    TraceWidget(*this, "options", options);
    // Appending never makes a valid index invalid, so the value stays. The caption can still
    // change: the first option added to an empty list becomes the chosen one at index 0, with no
    // notification.
    refreshCaption();
}

void Dropdown::OnCreate() {
    // Fitted directly rather than through apply, so a starting index outside the list is corrected
    // with no trace, hook or listener call.
    value = fit(value);
    refreshCaption();
}

// ---- Button ----

HF_DEFINE_COMPONENT(Button, ::hf::Component)

void Button::Describe(TypeBuilder<Button>& t) {
    t.HF_FIELD(label)
        .Doc("the text drawn on the button, right-to-left scripts included")
        .HF_FIELD(interactable)
        .Doc("whether presses count")
        .HF_FIELD(selected)
        .Doc("drawn as the chosen one of a row of choices")
        .HF_FIELD(OnClick)
        .Doc("fired by each press while the button is interactable, active and enabled")
        .HF_OP(Click)
        .Doc("presses the button as the player would")
        .HF_OP(SetInteractable)
        .Doc("lets presses count, or not");
    DescribeLayout(t, true);
}

void Button::Click() {
    // The check sits here so that every way of pressing obeys it, including WidgetFocus, which
    // calls Click for Return and Escape.
    if (!interactable || !activeAndEnabled()) return;
    Ref<Component> self(this);
    OnClick.Invoke();
    if (self) listeners_.Notify();
}

void Button::SetInteractable(bool on) {
    if (on == interactable) return;
    interactable = on;
    TraceWidget(*this, "interactable", on);
}

// ---- Image ----

HF_DEFINE_COMPONENT(Image, ::hf::Component)

void Image::Describe(TypeBuilder<Image>& t) {
    t.HF_FIELD(sprite)
        .Doc("the name of the picture shown")
        .HF_FIELD(color)
        .Doc("the tint, alpha included")
        .HF_OP(SetSprite)
        .Doc("shows another picture")
        .HF_OP(SetAlpha)
        .Doc("sets the tint's alpha, 0 to 1");
    DescribeLayout(t, false);
}

void Image::SetSprite(const std::string& name) {
    if (name == sprite) return;
    sprite = name;
    TraceWidget(*this, "sprite", sprite);
}

void Image::SetColor(Vec4 c) {
    if (c == color) return;
    color = c;
    // A Vec4 goes through its codec to become the JSON value the trace takes.
    TraceWidget(*this, "color", Codec<Vec4>::write(color));
}

void Image::SetAlpha(float a) {
    // Infinities are ignored rather than clamped, and so is NaN, which would never compare equal
    // to the stored colour. Finite values are clamped: 1.5 becomes 1.
    if (!std::isfinite(a)) return;
    Vec4 c = color;
    c.w = std::clamp(a, 0.0f, 1.0f);
    // Going through SetColor traces the whole colour, and only when the alpha really changed.
    SetColor(c);
}

}  // namespace hf
