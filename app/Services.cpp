// The standard services, and the desktop platform.
#include "app/Services.h"

#include <spawn.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/SettingsStore.h"

extern char** environ;

namespace hf {

namespace {

// A desktop session: quitting is the frame loop's business; addresses open in the browser
// through xdg-open, handed over as one argument with no shell in between.
class DesktopPlatform final : public Platform {
public:
    void Quit() override {}
    void OpenURL(const std::string& url) override {
        pid_t pid = 0;
        char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()),
                              nullptr};
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
            Log::Error("could not start xdg-open for \"" + url + "\"");
    }
};

}  // namespace

void InstallServices(Engine& engine) {
    auto store = std::make_unique<SettingsStore>(engine.config().storePath,
                                                 [](const std::string& line) { Log::Error(line); });
    Trace& trace = engine.trace();
    store->setObserver({[&trace](const std::string& key, const SettingsStore::Value& v) {
                            if (!trace.enabled()) return;
                            trace.Emit("store_write", {{"key", key},
                                                       {"type", SettingsStore::TypeName(v)},
                                                       {"value", SettingsStore::ValueJson(v)}});
                        },
                        [&trace] {
                            if (trace.enabled()) trace.Emit("store_erase_all");
                        }});
    engine.setStore(std::move(store));
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneByName(e, name, error);
    });
    engine.setSceneLookup(SceneFileExists);
    if (engine.config().headless)
        engine.setPlatform(nullptr);
    else
        engine.setPlatform(std::make_unique<DesktopPlatform>());
    // Made now so the dump shows the quality, fog and sky even when no scene touched them.
    RenderSettings::Of(engine);
}

}  // namespace hf
