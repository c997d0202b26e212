// The window loop's event pump on SDL's real queue, with the dummy video driver (no display):
// every queued event is handed on and a quit request ends the loop.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/touch/TouchInput.h"
#include "app/ui/ImGuiLayer.h"
#include "app/window/WindowRun.h"

namespace hf {
namespace {

TEST(EventPump, HandsOnEveryEventAndAQuitEndsTheLoop) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    TouchInput touch(nullptr);
    ImGuiLayer widgets;

    struct Case {
        const char* what;
        std::vector<Uint32> events;
        bool open;
    };
    const std::vector<Case> cases = {
        {"nothing queued", {}, true},
        {"a key and a finger", {SDL_KEYDOWN, SDL_FINGERDOWN, SDL_FINGERUP}, true},
        {"a quit after a key", {SDL_KEYDOWN, SDL_QUIT}, false},
        {"a quit before a key", {SDL_QUIT, SDL_KEYUP}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (Uint32 type : c.events) {
            SDL_Event e{};
            e.type = type;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        EXPECT_EQ(PumpEvents(&widgets, &touch), c.open);
        // Everything of the frame was taken, the events after a quit too.
        SDL_Event left;
        EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    }
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace hf
