// Quitting and opening web addresses from a scene hook.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Application.h"

namespace hf {
namespace {

TEST(Application, HooksOpenAddressesWithoutAShellAndQuit) {
    Registry::Get().Add<Application>();
    Engine engine({});
    engine.trace().KeepInMemory(true);
    const char* text =
        R"({"objects": [ { "name": "App", "components": [ { "type": "Application" } ] } ]})";
    std::string error;
    auto scene = LoadSceneFromText(engine, "Menu", "Menu.json", text, error);
    ASSERT_TRUE(scene) << error;
    scene->EnterAll();
    auto* app = scene->FindByPath("App")->GetComponent<Application>();
    // Headless runs only trace the address; an address with shell characters stays one
    // argument and is never run.
    app->OpenURL("https://example.org/a;rm -rf ~");
    app->Quit();
    EXPECT_TRUE(engine.quitRequested());
    bool traced = false;
    for (const auto& l : engine.trace().lines())
        if (l["event"] == "open_url") traced = l["url"] == "https://example.org/a;rm -rf ~";
    EXPECT_TRUE(traced);
}

}  // namespace
}  // namespace hf
