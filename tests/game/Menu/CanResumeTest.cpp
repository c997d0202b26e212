// The resume button: shown only when "CanResume" holds exactly 1.
#include <gtest/gtest.h>

#include "Scripts/Menu/CanResume.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

// The component sits on the Canvas, which stays active, while the button is a child that starts
// inactive, so a shown button means something activated it. Without the reference only the field
// is left out; the child is still there to be checked.
json MenuWithResumeButton(bool withReference = true) {
    json resume = {{"type", "CanResume"}};
    if (withReference) resume["ResumeButton"] = "Canvas/Resume";
    return {
        {"objects",
         {{{"name", "Canvas"},
           {"components", {resume}},
           {"children",
            {{{"name", "Resume"}, {"active", false}, {"components", {{{"type", "Button"}}}}}}}}}}};
}

TEST(CanResume, TheButtonShowsOnlyWhenTheFlagIsExactlyOne) {
    struct Case {
        const char* what;
        int stored;  // 0 also stands for nothing stored
        bool store;
        bool shown;
    };
    const Case cases[] = {
        {"a fresh installation", 0, false, false},
        {"a game scene was entered", 1, true, true},
        {"a stored 0", 0, true, false},
        {"2 is not a flag", 2, true, false},
        {"nor is -1", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        w.Write("Menu", MenuWithResumeButton());
        // Stored before the load, so the value is in place when the scene's component starts.
        if (c.store) w.store().SetInt("CanResume", c.stored);
        w.Load("Menu");
        w.Frames(1);
        EXPECT_EQ(w.Object("Canvas/Resume")->activeSelf(), c.shown);
        // Skibidi keeps the stored number itself, not a yes or no: a stored 2 reads back as 2
        // while the button stays hidden.
        EXPECT_EQ(w.Find<CanResume>("Canvas")->Skibidi, c.stored);
    }
}

TEST(CanResume, WithoutItsButtonItSaysSoOnce) {
    ProgressWorld w;
    w.Write("Menu", MenuWithResumeButton(false));
    // With the flag at 1, only the missing reference can keep the button hidden.
    w.store().SetInt("CanResume", 1);
    w.Load("Menu");
    // Ten frames, so a message repeated each frame would push the count past 1.
    w.Frames(10);
    EXPECT_EQ(w.ContentAbout("\"Canvas\", component CanResume, field \"ResumeButton\": left empty"), 1);
    EXPECT_FALSE(w.Object("Canvas/Resume")->activeSelf());
}

}  // namespace
