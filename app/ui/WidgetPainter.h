// The scene's widgets as Dear ImGui items and shapes, in hierarchy order (later ones on top),
// for widgets active in the hierarchy and enabled under an active, enabled Canvas. What the
// player does comes back as the widgets' own calls (Button::Click, Slider::SetValue,
// Dropdown::SetValue), made after every widget is drawn, so hooks that change the scene
// cannot disturb the walk.
#pragma once

#include <vector>

#include "app/ui/WidgetLayout.h"

struct ImFont;

namespace hf {

class Engine;

// Needs a current ImGui context inside a frame. `interactive` receives the rectangles of the
// widgets that take the pointer.
void PaintWidgets(Engine& engine, ImFont* font, float dpScale,
                  std::vector<ScreenRect>& interactive);

}  // namespace hf
