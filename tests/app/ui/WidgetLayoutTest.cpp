// Widget rectangles: anchors pick the screen point and the same point of the widget, dp
// become pixels at the screen's scale, and fill insets from every edge.
#include <gtest/gtest.h>

#include "app/ui/WidgetLayout.h"

namespace hf {
namespace {

// The table pairs inputs with the whole rectangle LayoutRect must return, compared exactly, so a
// new row should come out in whole pixels.
TEST(WidgetLayout, AnchorsPlaceTheRectangleInPixels) {
    struct Case {
        const char* what;
        WidgetAnchor anchor;
        // Both are in dp, with y growing downward. "Centre at three times" makes 300 x 150 pixels
        // and shifts 30 right, so its left edge is 400 + 30 - 150 = 280. Under Fill the position
        // is the inset and the size does not affect the result.
        Vec2 position, size;
        float scale;
        // Left, top, right, bottom in pixels, not a width and height. An inset of 500 would put
        // the right edge at 800 - 500 = 300, left of the left edge, so the rectangle collapses to
        // zero width at 500.
        ScreenRect rect;
    };
    // An 800 x 600 pixel screen.
    const Case cases[] = {
        {"top-left, moved right and down",
         WidgetAnchor::TopLeft,
         {10, 20},
         {100, 50},
         2,
         {20, 40, 220, 140}},
        {"top, centred across", WidgetAnchor::Top, {0, 16}, {100, 50}, 2, {300, 32, 500, 132}},
        {"top-right, moved in", WidgetAnchor::TopRight, {-8, 8}, {100, 50}, 1, {692, 8, 792, 58}},
        {"left, centred upright", WidgetAnchor::Left, {0, 0}, {100, 50}, 2, {0, 250, 200, 350}},
        {"centre", WidgetAnchor::Center, {0, 0}, {100, 50}, 2, {300, 250, 500, 350}},
        {"centre at three times",
         WidgetAnchor::Center,
         {10, 0},
         {100, 50},
         3,
         {280, 225, 580, 375}},
        {"right", WidgetAnchor::Right, {0, 0}, {100, 50}, 2, {600, 250, 800, 350}},
        {"bottom-left", WidgetAnchor::BottomLeft, {4, -4}, {100, 50}, 1, {4, 546, 104, 596}},
        {"bottom", WidgetAnchor::Bottom, {0, 0}, {100, 50}, 1, {350, 550, 450, 600}},
        {"bottom-right, moved in",
         WidgetAnchor::BottomRight,
         {-10, -10},
         {100, 50},
         2,
         {580, 480, 780, 580}},
        {"fill with an inset", WidgetAnchor::Fill, {8, 4}, {1, 1}, 2, {16, 8, 784, 592}},
        {"fill inset past the middle is empty",
         WidgetAnchor::Fill,
         {500, 400},
         {1, 1},
         1,
         {500, 400, 500, 400}},
        {"a negative size is no size", WidgetAnchor::TopLeft, {5, 5}, {-30, 20}, 1, {5, 5, 5, 25}},
    };
    for (const Case& c : cases) {
        // Every row shares one expectation, so this names the row that failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LayoutRect(c.anchor, c.position, c.size, 800, 600, c.scale), c.rect);
    }
}

}  // namespace
}  // namespace hf
