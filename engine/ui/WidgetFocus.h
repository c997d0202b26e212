// Keyboard use of a scene's widgets, for a desktop without a pointer at hand: the arrow keys
// move a focus through the interactable buttons, sliders and drop-downs shown, in reading
// order (top to bottom, then left to right, as laid out on a 1280 x 720 screen); Return presses
// the focused button or steps the focused drop-down to its next option; Left and Right move a
// focused slider by a twentieth of its range or a drop-down by one option; Escape presses the
// shown button of an object named "Back". Nothing is focused until an arrow key is pressed; a
// focused widget that goes out of sight takes the focus with it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"

namespace hf {

class WidgetFocus final : public SceneSystem {
public:
    explicit WidgetFocus(Scene& scene) : scene_(scene) {}
    // After the components' frame: a press acts on what this frame's callbacks left on show.
    int order() const override { return 90; }
    void Frame(float dt, float unscaledDt) override;
    void Dump(nlohmann::json& engineState) const override;

    // The focused widget, or null.
    Widget* focused() const { return focused_.get(); }

private:
    Scene& scene_;
    Ref<Widget> focused_;
};

}  // namespace hf
