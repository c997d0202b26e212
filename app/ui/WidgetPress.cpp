// Widget presses by path, for the window's widgets and for replays.
#include "app/ui/WidgetPress.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputReplay.h"
#include "engine/ui/Widgets.h"

namespace hf {

namespace {

// Tries each kind in turn; a button ignores `value`, and a widget of no listed kind is left
// unchanged.
void apply(Widget& widget, float value) {
    if (auto* b = dynamic_cast<Button*>(&widget)) b->Click();
    if (auto* s = dynamic_cast<Slider*>(&widget)) s->SetValue(value);
    // Rounds to the nearest index, so 1.9999 selects 2 where a plain cast would give 1.
    if (auto* d = dynamic_cast<Dropdown*>(&widget))
        d->SetValue(static_cast<int>(std::lround(value)));
}

}  // namespace

nlohmann::json WidgetPressOf(const Widget& widget, float value) {
    if (dynamic_cast<const Button*>(&widget))
        return {{"widget", widget.gameObject().path()}, {"click", true}};
    return {{"widget", widget.gameObject().path()}, {"value", value}};
}

void PressWidget(Engine& engine, Widget& widget, float value) {
    // Recorded before it is applied, because the press can run hooks that change the scene and
    // with it the widget's path.
    if (auto* recorder = engine.FindService<InputRecorder>())
        recorder->WidgetPressed(WidgetPressOf(widget, value));
    apply(widget, value);
}

bool ApplyWidgetPress(Engine& engine, const nlohmann::json& press) {
    Scene* scene = engine.scene();
    GameObject* o = scene ? scene->FindByPath(press.value("widget", "")) : nullptr;
    if (!o) return false;
    const bool click = press.value("click", false);
    for (const auto& c : o->components()) {
        auto* w = dynamic_cast<Widget*>(c.get());
        // The kinds must agree: a kept click skips a slider on the same object, and a kept value
        // skips a button.
        if (!w || click != (dynamic_cast<Button*>(w) != nullptr)) continue;
        // Calls apply, not PressWidget, so a replayed press is not reported to the recorder.
        apply(*w, press.value("value", 0.0f));
        return true;
    }
    return false;
}

}  // namespace hf
