// The saved-scene recorder.
#include "Scripts/Menu/SceneKeeper.h"

#include "Scripts/Audio/AmbientMusicManager.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(SceneKeeper, Component)

void SceneKeeper::Describe(TypeBuilder<SceneKeeper>& t) {
    t.HF_FIELD(Ambient)
        .Doc("the scene's music, whose chase track is ended")
        .Needs("no chase music is ended when the scene starts");
}

void SceneKeeper::OnStart() {
    if (AmbientMusicManager* music = Ambient.get()) {
        music->ActionStop();
    } else {
        if (!ReportedAtLoad("Ambient"))
            Log::Content("SceneKeeper on \"" + gameObject().path() +
                         "\" has no Ambient music manager: no chase music is ended");
    }
    Store& store = engine().store();
    // Written together, so the menu never offers a resume without a scene to load.
    store.SetString("SavedScene", scene().name());
    store.SetInt("CanResume", 1);
    // The shared player flags outlive scene loads: a death or a menu may have left a freeze.
    PlayerController::UnPause();
}
