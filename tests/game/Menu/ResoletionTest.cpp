// The resolution list: filled from the screen's supported resolutions, and a choice sets the
// screen while keeping the full-screen flag, and is stored for the next start.
#include <gtest/gtest.h>

#include "Scripts/Menu/Resoletion.h"
#include "engine/core/Input.h"
#include "engine/ui/Widgets.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

// The list as a scene may leave it (other options, another choice): the start replaces both.
struct Options : ProgressWorld {
    // Even without the reference the Dropdown stays in the scene, so a test can check that it was
    // left alone.
    explicit Options(bool withList = true) {
        json resolution = {{"type", "Resoletion"}};
        if (withList) resolution["resolutionDropdown"] = "Options/List";
        Write("Menu",
              {{"objects",
                {{{"name", "Options"},
                  {"components", {resolution}},
                  {"children",
                   {{{"name", "List"},
                     {"components",
                      {{{"type", "Dropdown"}, {"options", {"a", "b", "c"}}, {"value", 2}}}}}}}}}}});
        // No frame runs here, so a test can still set the screen's size before the component
        // starts.
        Load("Menu");
    }
    hf::Dropdown& list() const { return *Find<hf::Dropdown>("Options/List"); }
    hf::Input& input() const { return engine->input(); }
};

// With nothing chosen the list shows the size the screen has, or its first entry when the
// screen's size is not among them; building it sets nothing.
TEST(Resoletion, TheListShowsTheScreensResolutionsInThePlatformsOrderAtTheCurrentSize) {
    const struct {
        int width, height;
        int shown;
        const char* caption;
    } cases[] = {
        {1920, 1080, 2, "1920 x 1080"}, {640, 360, 0, "640 x 360"}, {1000, 500, 0, "640 x 360"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Options o;
        o.input().SetResolution(c.width, c.height, true);
        o.Frames(1);
        EXPECT_EQ(o.list().options, (std::vector<std::string>{"640 x 360", "1280 x 720",
                                                              "1920 x 1080", "2560 x 1440"}));
        EXPECT_EQ(o.list().value, c.shown);
        EXPECT_EQ(o.list().captionText(), c.caption);
        EXPECT_EQ(o.input().currentResolution().width, c.width) << "building the list sets nothing";
        EXPECT_EQ(o.Lines("resolution").size(), 1u) << "only the test's own setting";
    }
}

TEST(Resoletion, ChoosingAResolutionSetsTheScreenAndKeepsTheFullScreenFlag) {
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        Options o;
        o.input().SetResolution(1280, 720, fullScreen);
        o.Frames(1);
        // Entry 3 is 2560 x 1440. The start left the value at 0, so this counts as a change.
        o.list().SetValue(3);  // what the player's choice does
        EXPECT_EQ(o.input().currentResolution().width, 2560);
        EXPECT_EQ(o.input().currentResolution().height, 1440);
        EXPECT_EQ(o.input().fullScreen(), fullScreen);
        const auto asked = o.Lines("resolution");
        // The first line is the test's own SetResolution and the second is the choice; a start
        // that set the screen would add a third.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1]["width"], 2560);
    }
}

TEST(Resoletion, AChoiceOutsideTheListChangesNothing) {
    Options o;
    o.Frames(1);
    auto* resolution = o.Find<Resoletion>("Options");
    for (const int index : {-1, 4, 99}) resolution->OnResolutionChanged(index);
    EXPECT_EQ(o.input().currentResolution().width, 1280);
    EXPECT_TRUE(o.Lines("resolution").empty());
    EXPECT_TRUE(o.Lines("store_write").empty());
}

// The choice is kept like the quality: the next start of the options sets the screen to it
// (keeping the full-screen flag as it is then) and shows it in the list.
TEST(Resoletion, TheChosenResolutionIsStoredAndTheNextStartAppliesIt) {
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        Options o;
        o.Frames(1);
        o.list().SetValue(2);
        EXPECT_EQ(o.store().GetInt("ResolutionWidth"), 1920);
        EXPECT_EQ(o.store().GetInt("ResolutionHeight"), 1080);

        o.input().SetResolution(1280, 720, fullScreen);  // the next start opens at the default
        o.Load("Menu");
        o.Frames(1);
        EXPECT_EQ(o.input().currentResolution(), (hf::Resolution{1920, 1080, 60}));
        EXPECT_EQ(o.input().fullScreen(), fullScreen);
        EXPECT_EQ(o.list().value, 2);
        EXPECT_EQ(o.list().captionText(), "1920 x 1080");
        EXPECT_EQ(o.Lines("resolution").size(), 3u) << "set once at the start, not again";
    }
}

TEST(Resoletion, AStoredResolutionTheScreenNoLongerListsIsLeftAlone) {
    Options o;
    o.store().SetInt("ResolutionWidth", 3840);
    o.store().SetInt("ResolutionHeight", 2160);
    o.Frames(1);
    EXPECT_EQ(o.input().currentResolution().width, 1280);
    EXPECT_TRUE(o.Lines("resolution").empty());
    EXPECT_EQ(o.list().value, 1) << "the screen's own 1280 x 720";
    EXPECT_EQ(o.store().GetInt("ResolutionWidth"), 3840) << "kept for the screen that had it";
}

TEST(Resoletion, AListThatOutlivesItsComponentChangesNothingWhenChosen) {
    Options o;
    o.Frames(1);
    // Detached first, the list survives the removal of its parent and becomes a root object, found
    // below as "List".
    o.Object("Options/List")->SetParent(nullptr);
    o.scene().RemoveNow(*o.Object("Options"));
    o.Frames(1);
    // Moving from 0 to 2 is a real change to a valid entry, so only the component's absence can
    // keep the screen as it is.
    o.Find<hf::Dropdown>("List")->SetValue(2);
    EXPECT_TRUE(o.Lines("resolution").empty());
}

TEST(Resoletion, WithoutItsListItSaysSoOnce) {
    Options o(false);
    o.Frames(10);
    EXPECT_EQ(o.ContentAbout(
                  "\"Options\", component Resoletion, field \"resolutionDropdown\": left empty"),
              1);
    EXPECT_EQ(o.Find<hf::Dropdown>("Options/List")->options.size(), 3u);
}

}  // namespace
