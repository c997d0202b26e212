// Checkpoints.
#include "Scripts/PlayerController/PositionSaver.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

// Links a save to a later scene start through one stored integer. SavePosition writes this
// object's number, and OnStart reads it back and starts the LoadPosition sequence only on a match,
// so checkpoints sharing a scene need different numbers.
HF_DEFINE_COMPONENT(PositionSaver, Component)

void PositionSaver::Describe(TypeBuilder<PositionSaver>& t) {
    t.HF_FIELD(LoadNum)
        .Doc("the checkpoint number read from the store at the start")
        .HF_FIELD(SaveState)
        .Doc("this checkpoint's number")
        .HF_FIELD(Player)
        .Doc("the player moved here when the level resumes at this checkpoint")
        .Needs("it never places the player")
        .HF_OP(SavePosition)
        .Doc("marks this checkpoint as the one to return to");
}

void PositionSaver::OnStart() {
    LoadNum = engine().store().GetInt("Posision");
    if (!Player) {
        if (!ReportedAtLoad("Player"))
            Log::Content("PositionSaver on \"" + gameObject().path() +
                         "\" has no Player: it never places the player");
        return;
    }
    // With 2 stored, the checkpoint whose SaveState is 2 moves the player; one numbered 3 does
    // nothing.
    if (LoadNum == SaveState) StartSequence("LoadPosition", LoadPosition());
}

Sequence PositionSaver::LoadPosition() {
    // Pause switches the capsule off, so the player can be put anywhere; the rotation stays.
    PlayerController::Pause();
    // Without a player only the move is skipped: the pause above is still paired with the release
    // below.
    if (GameObject* player = Player.get()) {
        player->transform().setPosition(transform().position());
        if (Trace& trace = engine().trace(); trace.enabled())
            trace.Emit("checkpoint", TracedObject(gameObject(), {{"number", SaveState},
                                                                 {"player", player->path()}}));
    }
    co_await Seconds(0.2f);
    // Has no effect while a cutscene or death holds the player; that hold then does the releasing.
    PlayerController::UnPause();
}

void PositionSaver::SavePosition() {
    // The key must match the one OnStart reads, spelling included, or the number is never found
    // again.
    engine().store().SetInt("Posision", SaveState);
}
