// The debug overlay.
#include "Scripts/DEBUGMANAGER.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// At the start the overlay looks up the text widgets of its first two children and keeps them in
// class-wide references, so a later overlay's start replaces both. From then on each frame only
// turns two key presses into static PlayerController calls, which need no reference to a player.
HF_DEFINE_COMPONENT(DEBUGMANAGER, hf::Component)

void DEBUGMANAGER::Describe(hf::TypeBuilder<DEBUGMANAGER>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(t).HF_STATIC(t2);
    t.HF_OP(DebugMessage).Doc("writes the message to the game's log as it is");
}

hf::Ref<hf::Text> DEBUGMANAGER::t;
hf::Ref<hf::Text> DEBUGMANAGER::t2;

void DEBUGMANAGER::OnStart() {
    const auto& children = gameObject().children();
    // The size test guards the index. With a single child, t gets that child's widget and t2
    // becomes null, even if an earlier overlay had set it.
    t = children.size() > 0 ? children[0]->GetComponent<Text>() : nullptr;
    t2 = children.size() > 1 ? children[1]->GetComponent<Text>() : nullptr;
    // One message covers both displays. It is skipped only when each missing one was already
    // reported at load.
    if ((!t && !ReportedAtLoad("t")) || (!t2 && !ReportedAtLoad("t2")))
        Log::Content("DEBUGMANAGER on \"" + gameObject().path() +
                     "\" misses a Text on its first or second child; that display stays empty");
}

void DEBUGMANAGER::OnFrame() {
    // Both in one frame leave the player free: the freeze comes first.
    const Input& input = engine().input();
    if (input.GetKeyDown(KeyCode::J)) PlayerController::Pause();
    if (input.GetKeyDown(KeyCode::K)) PlayerController::UnPause();
}

void DEBUGMANAGER::DebugMessage(std::string message) {
    Log::Info(message);
}

void DEBUGMANAGER::Check(CheckReport& report) const {
    const auto& children = gameObject().children();
    // Tests each child by the same rule as OnStart, so an object without children gets two
    // entries, "t" and "t2".
    for (std::size_t i = 0; i < 2; ++i)
        if (children.size() <= i || !children[i]->GetComponent<Text>())
            report.Add(*this, i == 0 ? "t" : "t2",
                       std::string("no Text on the ") + (i == 0 ? "first" : "second") +
                           " child: that display stays empty");
}
