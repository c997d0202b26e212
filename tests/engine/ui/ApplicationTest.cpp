// Quitting and opening web addresses from a scene hook.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Application.h"

namespace hf {
namespace {

TEST(Application, HooksOpenAddressesWithoutAShellAndQuit) {
    Registry::Get().Add<Application>();
    AppEngine engine({});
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

// Stands in for the desktop, which would start a browser: it only records what reached it.
class RecordingPlatform final : public Platform {
public:
    std::vector<std::string>* opened;
    int* quits;
    RecordingPlatform(std::vector<std::string>* o, int* q) : opened(o), quits(q) {}
    void Quit() override { ++*quits; }
    void OpenURL(const std::string& url) override { opened->push_back(url); }
};

TEST(Application, OnlyWebAddressesReachThePlatform) {
    std::vector<std::string> opened;
    int quits = 0;
    Engine engine({});
    engine.setPlatform(std::make_unique<RecordingPlatform>(&opened, &quits));
    for (const char* url : {"https://example.org/x", "http://example.org/y", "file:///etc/passwd",
                            "javascript:alert(1)", "xdg-open", "HTTPS://example.org", ""})
        engine.OpenURL(url);
    engine.Quit();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/x", "http://example.org/y"}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace hf
