// The scene's widgets as Dear ImGui items and shapes, in hierarchy order (later ones on top),
// for widgets active in the hierarchy and enabled under an active, enabled Canvas. What the
// player does comes back as the widgets' own calls (Button::Click, Slider::SetValue,
// Dropdown::SetValue), made after every widget is drawn, so hooks that change the scene
// cannot disturb the walk.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/ui/WidgetLayout.h"

namespace hf {

class Engine;
class GameObject;

// What the painter draws with: fonts made at the sizes text is drawn at, and the pictures of
// Image widgets.
class WidgetResources {
public:
    virtual ~WidgetResources() = default;
    // The font every widget falls back to (made at the atlas's own size).
    virtual ImFont* BaseFont() = 0;
    // A font whose glyphs were made `px` tall and hold every letter of `text`; null when there
    // is none yet: the painter scales the base font for this frame and the next frame has one.
    virtual ImFont* FontFor(float px, std::string_view text) = 0;
    // The picture an Image's sprite names, or null to draw the Image as a rectangle of its
    // colour. `on` names the widget's object in content lines.
    virtual ImTextureID Picture(const std::string& sprite, const GameObject& on) = 0;
};

// Needs a current ImGui context inside a frame. `interactive` receives the rectangles of the
// widgets that take the pointer.
void PaintWidgets(Engine& engine, WidgetResources& resources, float dpScale,
                  std::vector<ScreenRect>& interactive);

}  // namespace hf
