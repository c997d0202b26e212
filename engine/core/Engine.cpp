// The engine's services and the order of a frame.
#include "engine/core/Engine.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/SettingsStore.h"

extern char** environ;

namespace hf {

namespace {
Engine* gCurrent = nullptr;

// Input with nothing held: what a runner without an input file sees.
class NullInput final : public Input {
public:
    void BeginFrame(Engine&) override {}
    float GetAxis(std::string_view) const override { return 0; }
    bool GetButton(std::string_view) const override { return false; }
    bool GetKey(KeyCode) const override { return false; }
    bool GetKeyDown(KeyCode) const override { return false; }
    bool AnyKey() const override { return false; }
};

nlohmann::json storeValueJson(const SettingsStore::Value& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}
const char* storeTypeName(const SettingsStore::Value& v) {
    return v.index() == 0 ? "int" : v.index() == 1 ? "float" : "string";
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    if (gCurrent) throw std::logic_error("only one Engine may exist at a time");
    gCurrent = this;
    store_ = std::make_unique<SettingsStore>(config_.storePath,
                                             [](const std::string& line) { Log::Error(line); });
    store_->setObserver({[this](const std::string& key, const SettingsStore::Value& v) {
                             if (trace_.enabled())
                                 trace_.Emit("store_write", {{"key", key},
                                                             {"type", storeTypeName(v)},
                                                             {"value", storeValueJson(v)}});
                         },
                         [this] {
                             if (trace_.enabled()) trace_.Emit("store_erase_all");
                         }});
    input_ = std::make_unique<NullInput>();
    sceneBuilder_ = [](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneByName(e, name, error);
    };
}

Engine::~Engine() {
    // Sequences go first: their frames may hold guards that touch their components.
    sequences_.Clear();
    scene_.reset();
    store_.reset();
    gCurrent = nullptr;
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no Engine exists");
    return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::setInput(std::unique_ptr<Input> input) {
    input_ = input ? std::move(input) : std::make_unique<NullInput>();
}

bool Engine::LoadSceneNow(const std::string& name, std::string* error) {
    std::string err;
    std::unique_ptr<Scene> next = sceneBuilder_(*this, name, err);
    if (!next) {
        if (error) *error = err;
        return false;
    }
    replaceScene(std::move(next));
    return true;
}

void Engine::LoadScene(const std::string& name) { pendingLoad_ = name; }

Scene& Engine::NewScene(const std::string& name) {
    replaceScene(std::make_unique<Scene>(*this, name));
    return *scene_;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    store_->CommitSoon();
    sequences_.Clear();
    scene_.reset();
    scene_ = std::move(next);
    if (trace_.enabled()) trace_.Emit("scene_loaded", {{"scene", scene_->name()}});
    scene_->EnterAll();
}

void Engine::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    if (trace_.enabled()) trace_.Emit("time_scale", {{"value", scale}});
}

void Engine::SetMasterVolume(float volume) {
    if (!std::isfinite(volume)) volume = 0;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == settings_.masterVolume) return;
    settings_.masterVolume = volume;
    if (trace_.enabled()) trace_.Emit("master_volume", {{"value", volume}});
}

void Engine::SetQualityLevel(int level) {
    const int top = static_cast<int>(settings_.qualityNames.size()) - 1;
    level = std::clamp(level, 0, top);
    if (level == settings_.qualityLevel) return;
    settings_.qualityLevel = level;
    if (trace_.enabled())
        trace_.Emit("quality", {{"level", level}, {"name", settings_.qualityNames[level]}});
}

void Engine::Quit() {
    quit_ = true;
    if (trace_.enabled()) trace_.Emit("quit");
}

void Engine::OpenURL(const std::string& url) {
    if (trace_.enabled()) trace_.Emit("open_url", {{"url", url}});
    if (config_.headless) return;
    // Only web addresses, handed over as one argument with no shell in between.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Error("not opening \"" + url + "\": only http and https addresses are opened");
        return;
    }
    pid_t pid = 0;
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        Log::Error("could not start xdg-open for \"" + url + "\"");
}

// The frame. Nothing else in the engine relies on more order than is written here:
//  1. Input latches this frame's axes, held keys and key-downs.
//  2. Physics steps: while the accumulator of scaled time holds a fixed step (0.02 s): the
//     physics-step callbacks of started, active, enabled components, then each scene system's
//     step (simulation, then trigger enter / stay / leave). At time scale 0 no step is due.
//  3. Components whose object is active and that have not started yet start (once in life).
//  4. Frame callbacks of started, active, enabled components; then each system's frame
//     (navigation agents, sound clocks).
//  5. Timed sequences whose wait is over resume; a one-frame wait resumes in the next frame.
//  6. End of frame: pending removals, then a requested scene load (replacing every object).
//  7. Render (window mode; the app does it after Frame returns).
void Engine::Frame(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++time_.frame;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    trace_.setClock(time_.frame, time_.time);
    sequences_.setClock(time_.time, time_.frame);

    input_->BeginFrame(*this);

    if (scene_) {
        time_.physicsAccumulator += time_.deltaTime;
        // The small slack keeps float rounding from dropping a step that is due.
        while (time_.physicsAccumulator + 1e-7 >= Time::kFixedStep) {
            time_.physicsAccumulator -= Time::kFixedStep;
            scene_->RunPhysicsStepCallbacks();
            scene_->ForEachSystem([](SceneSystem& s) { s.PhysicsStep(Time::kFixedStep); });
        }
        if (time_.physicsAccumulator < 0) time_.physicsAccumulator = 0;

        scene_->RunStarts();
        scene_->RunFrameCallbacks();
        scene_->ForEachSystem(
            [this](SceneSystem& s) { s.Frame(time_.deltaTime, time_.unscaledDeltaTime); });
    }

    sequences_.ResumeDue(time_.time, time_.frame);

    if (scene_) scene_->EndOfFrame(time_.time);
    if (pendingLoad_) {
        const std::string name = *pendingLoad_;
        pendingLoad_.reset();
        std::string err;
        if (!LoadSceneNow(name, &err)) Log::Error(err);
    }
}

void Engine::RunFrames(int count, float dt) {
    for (int i = 0; i < count && !quit_; ++i) Frame(dt);
}

nlohmann::json Engine::Dump() const {
    using json = nlohmann::json;
    json d;
    d["scene"] = scene_ ? json(scene_->name()) : json(nullptr);
    d["frame"] = time_.frame;
    d["time"] = time_.time;

    json objects = json::array();
    if (scene_) {
        scene_->ForEachObject([&](GameObject& o) {
            json jo;
            jo["path"] = o.path();
            jo["id"] = o.id();
            jo["active"] = o.activeSelf();
            jo["activeInHierarchy"] = o.activeInHierarchy();
            jo["tag"] = o.tag;
            jo["layer"] = o.layer;
            jo["position"] = Codec<Vec3>::write(o.transform().position());
            jo["rotation"] = Codec<Vec3>::write(o.transform().eulerAngles());
            json comps = json::array();
            for (auto& c : o.components()) {
                json jc;
                jc["type"] = c->typeInfo().name;
                json fields = json::object();
                c->typeInfo().ForEachField(
                    [&](const FieldInfo& f) { fields[f.name] = f.get(*c); });
                jc["fields"] = std::move(fields);
                comps.push_back(std::move(jc));
            }
            jo["components"] = std::move(comps);
            objects.push_back(std::move(jo));
        });
    }
    d["objects"] = std::move(objects);

    json statics = json::object();
    for (const StaticValue& s : Registry::Get().statics()) statics[s.owner][s.name] = s.get();
    d["classValues"] = std::move(statics);

    json eng;
    eng["timeScale"] = time_.timeScale;
    eng["masterVolume"] = settings_.masterVolume;
    eng["qualityLevel"] = settings_.qualityLevel;
    eng["qualityName"] = settings_.qualityNames[settings_.qualityLevel];
    const Resolution r = input_->currentResolution();
    eng["resolution"] = {{"width", r.width}, {"height", r.height}, {"refreshRate", r.refreshRate}};
    eng["fullScreen"] = input_->fullScreen();
    eng["pointerLock"] = Codec<CursorLockMode>::write(input_->lockMode());
    eng["pointerVisible"] = input_->cursorVisible();
    eng["fog"] = {{"enabled", settings_.fog},
                  {"color", Codec<Vec4>::write(settings_.fogColor)},
                  {"density", settings_.fogDensity}};
    eng["skyExposure"] = settings_.skyExposure;
    if (scene_) scene_->ForEachSystem([&](SceneSystem& s) { s.Dump(eng); });
    d["engine"] = std::move(eng);

    json store = json::object();
    for (auto& [k, v] : store_->Snapshot()) store[k] = {{"type", storeTypeName(v)}, {"value", storeValueJson(v)}};
    d["store"] = std::move(store);
    return d;
}

}  // namespace hf
