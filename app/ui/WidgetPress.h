// A player's press on a widget, named by the widget's object path so that a recording can keep
// it and a replay press the same widget again: a button's click, a slider's or a drop-down's new
// value.
#pragma once

#include <nlohmann/json.hpp>

namespace hf {

class Engine;
class Widget;

// What the press of `widget` is kept as: {"widget": path, "click": true} for a button,
// {"widget": path, "value": v} for a slider's or a drop-down's new value.
nlohmann::json WidgetPressOf(const Widget& widget, float value = 0);
// Tells a recording of the run (if one is kept) about the press, then applies it to the widget.
void PressWidget(Engine& engine, Widget& widget, float value = 0);
// Applies a kept press to the widget at its path in the playing scene; false, changing nothing,
// when the scene has no such widget.
bool ApplyWidgetPress(Engine& engine, const nlohmann::json& press);

}  // namespace hf
