// The engine's services and the order of a frame.
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/core/Check.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

namespace hf {

namespace {
Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    if (gCurrent) throw std::logic_error("only one Engine may exist at a time");
    gCurrent = this;
    setInput(nullptr);
    setPlatform(nullptr);
}

Engine::~Engine() {
    // Sequences go first: their frames may hold guards that touch their components.
    sequences_.Clear();
    scene_.reset();
    // The services end in the reverse of their installation, the store committing on its way.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->service->Shutdown();
    while (!services_.empty()) services_.pop_back();
    gCurrent = nullptr;
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no Engine exists");
    return *gCurrent;
}

bool Engine::HasCurrent() {
    return gCurrent != nullptr;
}

EngineService* Engine::findService(std::type_index type) const {
    for (const ServiceSlot& s : services_)
        if (s.type == type) return s.service.get();
    return nullptr;
}

EngineService* Engine::putService(std::type_index type, std::unique_ptr<EngineService> service) {
    EngineService* raw = service.get();
    for (ServiceSlot& s : services_)
        if (s.type == type) {
            s.service = std::move(service);
            return raw;
        }
    services_.push_back({type, std::move(service)});
    return raw;
}

void Engine::setInput(std::unique_ptr<Input> input) {
    if (!input) input = std::make_unique<NullInput>();
    input_ = input.get();
    putService(std::type_index(typeid(Input)), std::move(input));
}

Store& Engine::store() const {
    if (!store_) throw std::logic_error("no settings store was installed (app/Services.h)");
    return *store_;
}

void Engine::setStore(std::unique_ptr<Store> store) {
    store_ = store.get();
    putService(std::type_index(typeid(Store)), std::move(store));
}

void Engine::setPlatform(std::unique_ptr<Platform> platform) {
    if (!platform) platform = std::make_unique<NullPlatform>();
    platform_ = platform.get();
    putService(std::type_index(typeid(Platform)), std::move(platform));
}

bool Engine::LoadSceneNow(const std::string& name, std::string* error,
                          const std::function<void()>& onLoaded) {
    std::unique_ptr<Scene> next = buildScene(name, error);
    if (!next) return false;
    // Nothing of the new scene has run yet, and the current one is still whole.
    if (onLoaded) onLoaded();
    enterScene(std::move(next));
    return true;
}

std::unique_ptr<Scene> Engine::buildScene(const std::string& name, std::string* error) {
    std::string err;
    std::unique_ptr<Scene> next;
    if (sceneBuilder_)
        next = sceneBuilder_(*this, name, err);
    else
        err = "cannot load scene \"" + name + "\": no scene loader was installed";
    if (!next && error) *error = err;
    return next;
}

void Engine::enterScene(std::unique_ptr<Scene> next) {
    replaceScene(std::move(next));
    // A loaded scene warns about every piece of content its components rely on and lack; a
    // component that meets the same gap in play does not say it again.
    const CheckReport report = CheckScene(*scene_);
    for (const std::string& line : report.lines()) Log::Content(line);
    for (const auto& [component, field] : report.subjects())
        reportedAtLoad_.emplace(component, field);
}

namespace {
// The player of `from` as it stands, carried into `to` before `to` enters.
void keepPlayer(const Scene& from, Scene& to) {
    std::vector<GameObject*> players;
    from.ForEachObject([&](GameObject& o) {
        if (o.tag == "Player") players.push_back(&o);
    });
    std::function<void(const GameObject&)> keep = [&](const GameObject& old) {
        GameObject* now = to.FindByPath(old.path());
        if (now) {
            now->transform().localPosition = old.transform().localPosition;
            now->transform().localRotation = old.transform().localRotation;
            const auto& was = old.components();
            const auto& is = now->components();
            for (std::size_t i = 0; i < std::min(was.size(), is.size()); ++i)
                if (&was[i]->typeInfo() == &is[i]->typeInfo()) is[i]->KeepOnReload(*was[i]);
        }
        for (const GameObject* child : old.children()) keep(*child);
    };
    for (const GameObject* p : players) keep(*p);
}
}  // namespace

bool Engine::ReloadSceneNow(std::string* error) {
    if (!scene_) {
        if (error) *error = "no scene is playing";
        return false;
    }
    std::unique_ptr<Scene> next = buildScene(scene_->name(), error);
    if (!next) return false;
    keepPlayer(*scene_, *next);
    enterScene(std::move(next));
    return true;
}

bool Engine::examplesReachable() const {
    return !gameLoad_ || (scene_ && scene_->example);
}

bool Engine::HasScene(const std::string& name, std::string* error) const {
    if (!sceneLookup_) return true;
    std::string err;
    // Only the game asks whether a scene is there (a menu before it fades).
    const bool wasGameLoad = gameLoad_;
    gameLoad_ = true;
    const bool there = sceneLookup_(*this, name, err);
    gameLoad_ = wasGameLoad;
    if (there) return true;
    if (error) *error = err;
    return false;
}

void Engine::LoadScene(const std::string& name, std::function<void()> onLoaded) {
    pendingLoad_ = PendingLoad{name, std::move(onLoaded)};
}

Scene& Engine::NewScene(const std::string& name) {
    replaceScene(std::make_unique<Scene>(*this, name));
    return *scene_;
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    for (ServiceSlot& s : services_) s.service->SceneChanging();
    sequences_.Clear();
    reportedAtLoad_.clear();
    scene_.reset();
    scene_ = std::move(next);
    if (trace_.enabled()) trace_.Emit("scene_loaded", {{"scene", scene_->name()}});
    scene_->EnterAll();
}

void Engine::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    gameTimeScale_ = scale;
    applyTimeScale();
}

void Engine::HoldTime(bool held) {
    timeHeld_ = held;
    applyTimeScale();
}

void Engine::applyTimeScale() {
    const float scale = timeHeld_ ? 0.0f : gameTimeScale_;
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    if (trace_.enabled()) trace_.Emit("time_scale", {{"value", scale}});
}

void Engine::SetMasterVolume(float volume) {
    if (!std::isfinite(volume)) volume = 0;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    if (trace_.enabled()) trace_.Emit("master_volume", {{"value", volume}});
}

void Engine::Quit() {
    quit_ = true;
    if (trace_.enabled()) trace_.Emit("quit");
    platform_->Quit();
}

void Engine::OpenURL(const std::string& url) {
    if (trace_.enabled()) trace_.Emit("open_url", {{"url", url}});
    // Only web addresses reach the platform, which hands them over without a shell.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Error("not opening \"" + url + "\": only http and https addresses are opened");
        return;
    }
    platform_->OpenURL(url);
}

// The frame. Nothing else in the engine relies on more order than is written here, step by
// step, in this order:
//  - Input: each service's frame start; input latches this frame's axes, held keys and
//    key-downs.
//  - Physics: while the accumulator of scaled time holds a fixed step (0.02 s), the
//    physics-step callbacks of started, active, enabled components, then each scene system's
//    step (simulation, then trigger enter / stay / leave). At time scale 0 no step is due. A
//    frame counts at most Time::kMaxFrameTime and runs at most Time::kMaxPhysicsSteps steps.
//  - Starts: components whose object is active and that have not started yet start (once in
//    their life).
//  - Frames: frame callbacks of started, active, enabled components; then each system's frame
//    (navigation agents, sound clocks).
//  - Sequences: timed sequences whose wait is over resume; a one-frame wait resumes in the next
//    frame.
//  - End of frame: pending removals, then a requested scene load (replacing every object).
//  - Render (window mode): the app draws after Frame returns.
void Engine::Frame(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt = std::min(dt, Time::kMaxFrameTime);
    ++time_.frame;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    trace_.setClock(time_.frame, time_.time);
    sequences_.setClock(time_.time, time_.frame);

    for (ServiceSlot& s : services_) s.service->BeginFrame(*this);

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    frameStats_.physicsSeconds = 0;
    frameStats_.physicsSteps = 0;
    frameStats_.systemFrames.clear();
    if (scene_) {
        const Clock::time_point physicsStart = Clock::now();
        time_.physicsAccumulator += time_.deltaTime;
        // The small slack keeps float rounding from dropping a step that is due.
        int steps = 0;
        while (time_.physicsAccumulator + 1e-7 >= Time::kFixedStep) {
            if (steps == Time::kMaxPhysicsSteps) {
                time_.physicsAccumulator = 0;
                break;
            }
            ++steps;
            time_.physicsAccumulator -= Time::kFixedStep;
            scene_->RunPhysicsStepCallbacks();
            scene_->ForEachSystem([](SceneSystem& s) { s.PhysicsStep(Time::kFixedStep); });
        }
        if (time_.physicsAccumulator < 0) time_.physicsAccumulator = 0;
        frameStats_.physicsSeconds = seconds(physicsStart);
        frameStats_.physicsSteps = steps;

        scene_->RunStarts();
        scene_->RunFrameCallbacks();
        scene_->ForEachSystem([&](SceneSystem& s) {
            const Clock::time_point start = Clock::now();
            s.Frame(time_.deltaTime, time_.unscaledDeltaTime);
            frameStats_.systemFrames.push_back({std::type_index(typeid(s)), seconds(start)});
        });
    }

    sequences_.ResumeDue(time_.time, time_.frame);

    if (scene_) scene_->EndOfFrame(time_.time);
    if (pendingLoad_) {
        const PendingLoad load = std::move(*pendingLoad_);
        pendingLoad_.reset();
        std::string err;
        gameLoad_ = true;
        const bool loaded = LoadSceneNow(load.name, &err, load.onLoaded);
        gameLoad_ = false;
        if (!loaded) Log::Error(err);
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
                c->typeInfo().ForEachField([&](const FieldInfo& f) { fields[f.name] = f.get(*c); });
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
    eng["masterVolume"] = masterVolume_;
    d["engine"] = std::move(eng);
    for (const ServiceSlot& s : services_) s.service->Dump(d);
    if (scene_) scene_->ForEachSystem([&](SceneSystem& s) { s.Dump(d["engine"]); });
    return d;
}

}  // namespace hf
