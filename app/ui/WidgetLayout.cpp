// Anchored rectangles: the anchor's fraction of the screen minus the same fraction of the widget.
#include "app/ui/WidgetLayout.h"

#include <algorithm>

namespace hf {

// Places a widget by its anchor: indices 0 to 8 read as a 3 by 3 grid whose column and row give
// fractions 0, 0.5 or 1, while Fill ignores the size and uses the offset as a margin on all four
// sides.
ScreenRect LayoutRect(WidgetAnchor anchor, Vec2 positionDp, Vec2 sizeDp, float screenWidth,
                      float screenHeight, float dpScale) {
    const Vec2 offset = positionDp * dpScale;
    if (anchor == WidgetAnchor::Fill) {
        ScreenRect r{offset.x, offset.y, screenWidth - offset.x, screenHeight - offset.y};
        // Margins wider than the screen collapse the rectangle to zero size instead of turning it
        // inside out.
        r.maxX = std::max(r.maxX, r.minX);
        r.maxY = std::max(r.maxY, r.minY);
        return r;
    }
    int index = static_cast<int>(anchor);
    if (index < 0 || index > 8) index = static_cast<int>(WidgetAnchor::Center);
    const float fx = static_cast<float>(index % 3) * 0.5f;
    const float fy = static_cast<float>(index / 3) * 0.5f;
    const Vec2 size = glm::max(sizeDp, Vec2(0)) * dpScale;
    // With fx 0.5, a screen 1000 wide, an offset of 10 and a width of 200, x is 500 + 10 - 100 =
    // 410.
    const float x = fx * screenWidth + offset.x - fx * size.x;
    const float y = fy * screenHeight + offset.y - fy * size.y;
    return {x, y, x + size.x, y + size.y};
}

}  // namespace hf
