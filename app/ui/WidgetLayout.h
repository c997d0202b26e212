// Where a widget lands on the screen: its anchor, position and size in dp turned into a
// rectangle of pixels for a screen of a given size and dp scale.
#pragma once

#include "engine/ui/Widgets.h"

namespace hf {

// Pixels, y down from the top-left corner of the screen; max is one past the last pixel.
struct ScreenRect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
    bool contains(float x, float y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
    bool operator==(const ScreenRect&) const = default;
};

ScreenRect LayoutRect(WidgetAnchor anchor, Vec2 positionDp, Vec2 sizeDp, float screenWidth,
                      float screenHeight, float dpScale);

inline ScreenRect LayoutRect(const Widget& w, float screenWidth, float screenHeight,
                             float dpScale) {
    return LayoutRect(w.anchor, w.position, w.size, screenWidth, screenHeight, dpScale);
}

}  // namespace hf
