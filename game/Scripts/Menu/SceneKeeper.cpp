// The saved-scene recorder.
#include "Scripts/Menu/SceneKeeper.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(SceneKeeper, Component)

void SceneKeeper::Describe(TypeBuilder<SceneKeeper>& t) {
    t.HF_FIELD(Ambient);
}

void SceneKeeper::OnStart() {
    stopChaseMusic();
    Store& store = engine().store();
    // Written together, so the menu never offers a resume without a scene to load.
    store.SetString("SavedScene", scene().name());
    store.SetInt("CanResume", 1);
    // The shared player flags outlive scene loads: a death or a menu may have left a freeze.
    PlayerController::UnPause();
}

void SceneKeeper::stopChaseMusic() {
    Component* music = Ambient.get();
    if (!music) {
        Log::Content("SceneKeeper on \"" + gameObject().path() +
                     "\" has no Ambient music manager: no chase music is ended");
        return;
    }
    // The music manager is reached through its description, by its "ActionStop" operation.
    const OpInfo* stop = music->typeInfo().FindOp("ActionStop");
    if (!stop) {
        Log::Content("SceneKeeper on \"" + gameObject().path() + "\": Ambient points at " +
                     music->typeInfo().name + " on \"" + music->gameObject().path() +
                     "\", which has no ActionStop operation: no chase music is ended");
        return;
    }
    stop->invoke(*music, HookArg{});
}
