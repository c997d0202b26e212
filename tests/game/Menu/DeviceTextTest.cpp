// Words that fit the device: a hint says "hold the screen" on a touch screen and "hold any key"
// with keys and a mouse, from its first frame, and follows the device when it changes.
#include <gtest/gtest.h>

#include "Scripts/Menu/DeviceText.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

TEST(DeviceText, SaysWhatFitsTheDeviceAndFollowsItWhenItChanges) {
    struct Case {
        bool touch;
        const char* says;
    };
    for (const Case c :
         {Case{false, "Hold any key to speed up"}, Case{true, "Hold the screen to speed up"}}) {
        SCOPED_TRACE(c.says);
        FlowLevel level;
        level.Write("Credits", json::array({{{"name", "Hint"},
                                             {"components",
                                              {{{"type", "Text"}, {"text", ""}},
                                               {{"type", "DeviceText"},
                                                {"TouchText", "Hold the screen to speed up"},
                                                {"DesktopText", "Hold any key to speed up"}}}}}}));
        level.in().SetTouchScreen(c.touch);
        level.Load("Credits");
        level.Frames(1);
        const Text* hint = level.Get<Text>("Hint");
        EXPECT_EQ(hint->text, c.says);
        // The other hand takes over.
        level.in().SetTouchScreen(!c.touch);
        level.Frames(1);
        EXPECT_NE(hint->text, c.says);
        level.in().SetTouchScreen(c.touch);
        level.Frames(2);
        EXPECT_EQ(hint->text, c.says);
        EXPECT_EQ(level.Lines("widget").size(), 3u) << "one line for each change, none between";
    }
}

}  // namespace
