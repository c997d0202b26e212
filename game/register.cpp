// The one table that names every component type of the game for scene files. Each type
// describes its own fields, operations and class-wide values beside its class.
#include "register.h"

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/AiHealth.h"
#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/Health.h"
#include "Scripts/AI/IkMover.h"
#include "Scripts/AI/JumpAnimation.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "Scripts/AI/NPCs/NPCs.h"
#include "Scripts/AI/NPCs/TvAttack.h"
#include "Scripts/AI/PatrolPoint.h"
#include "Scripts/AI/SpawnEnemys.h"
#include "Scripts/AI/TimeDestroyer.h"
#include "Scripts/Audio/AiFoot.h"
#include "Scripts/Audio/AmbientMusicManager.h"
#include "Scripts/Audio/Casset.h"
#include "Scripts/Audio/CassetPlayer.h"
#include "Scripts/Audio/CheckMusicAvailable.h"
#include "Scripts/Audio/TapePlaying.h"
#include "Scripts/Audio/TvWoman.h"
#include "Scripts/Bank/CoinCatcher.h"
#include "Scripts/Bank/CoinManager.h"
#include "Scripts/Bank/ItemReciver.h"
#include "Scripts/CustomEnums.h"
#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/DEBUGMANAGER.h"
#include "Scripts/Menu/CanResume.h"
#include "Scripts/Menu/Credits.h"
#include "Scripts/Menu/DeviceText.h"
#include "Scripts/Menu/QualityChoice.h"
#include "Scripts/Menu/Ending.h"
#include "Scripts/Menu/Menu_Player.h"
#include "Scripts/Menu/MouseLock.h"
#include "Scripts/Menu/Resoletion.h"
#include "Scripts/Menu/SceneKeeper.h"
#include "Scripts/Menu/TouchOptions.h"
#include "Scripts/Method Invokers/InvokerButton.h"
#include "Scripts/Method Invokers/InvokerPlayerLook.h"
#include "Scripts/Method Invokers/InvokerSwitch.h"
#include "Scripts/Method Invokers/InvokerTimer.h"
#include "Scripts/Method Invokers/InvokerTrigger.h"
#include "Scripts/Pause/GameSettings.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/FixPlayerPos.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "Scripts/PlayerController/Gun/PlayerHealth.h"
#include "Scripts/PlayerController/HeadBob.h"
#include "Scripts/PlayerController/IntractManager.h"
#include "Scripts/PlayerController/MovementEffects.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "Scripts/PlayerController/PlayerRunManager.h"
#include "Scripts/PlayerController/PositionSaver.h"
#include "Scripts/PlayerController/PromptText.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "Scripts/PlayerController/Shake/ShakeManager.h"
#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "Scripts/PlayerController/StepManager.h"
#include "Scripts/PlayerController/TriggerDetector.h"
#include "Scripts/Puzzles/Pickup.h"
#include "Scripts/Radio Voice/RadioVoiceLine.h"
#include "Scripts/Radio Voice/TESSST.h"
#include "Scripts/Sky/DayNightCycle.h"
#include "Scripts/Sky/TorchFlicker.h"
#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace game {

// Fills the given registry with what scene files may name: first the engine's types, then the
// game's reserved store keys, then one entry per game component class. The work happens on the
// first call in a process, and later calls return at once. A new component needs its header
// included above and its own Add line here. The manual and the scene schema are generated from
// this same registry, so adding a type also means refreshing the committed docs with --write-docs,
// or the ComponentManual test reports them as stale.
void RegisterAll(hf::Registry& r) {
    // One flag for the whole process, not one per registry: a call with a second registry after
    // the first would return here and leave that registry as it was. The tests pass
    // Registry::Get() each time, so they may call this again from test to test without adding a
    // type twice.
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made from inside the registration below would return
    // instead of starting the list over.
    done = true;
    // Behind the same flag as the game's types, so a caller needs just this one function to get
    // both sets.
    hf::RegisterEngineTypes(r);
    // The game's own store keys (docs/progress-and-menu.md); saved-state flags take the names
    // of their objects, which must differ from these.
    r.AddFixedStoreKeys({"AudioListener", "CanResume", "Coins", "Health", "Mod", "Posision",
                         "Power", "Quality", "SavedScene"});

    // ---- Component types, by folder ----
    r.Add<CustomEnums>();
    // This class and the one above have their headers directly under Scripts/, which is why they
    // stand before the first folder heading.
    r.Add<DEBUGMANAGER>();
    // PlayerController/
    r.Add<PlayerController>();
    r.Add<PlayerRunManager>();
    r.Add<MovementEffects>();
    r.Add<StepManager>();
    r.Add<FixPlayerPos>();
    r.Add<HeadBob>();
    r.Add<RayCaster>();
    r.Add<IntractManager>();
    r.Add<PromptText>();
    r.Add<TriggerDetector>();
    r.Add<PlayerAttack>();
    r.Add<PlayerHealth>();
    r.Add<PositionSaver>();
    r.Add<TraumaInducer>();
    r.Add<StressReceiver>();
    r.Add<ShakeManager>();
    // AI/
    r.Add<PatrolPoint>();
    r.Add<AIController>();
    r.Add<FieldOfView>();
    r.Add<Health>();
    r.Add<AiHealth>();
    r.Add<IkMover>();
    r.Add<DestroyDistance>();
    r.Add<NPCs>();
    r.Add<JumpAnimation>();
    // The class is SpawnEnemy although its header is SpawnEnemys.h; scenes give the class name as
    // their "type".
    r.Add<SpawnEnemy>();
    r.Add<TimeDestroyer>();
    r.Add<NPCAttack>();
    r.Add<TvAttack>();
    // Method Invokers/
    r.Add<InvokerButton>();
    r.Add<InvokerSwitch>();
    r.Add<InvokerTimer>();
    r.Add<InvokerTrigger>();
    r.Add<InvokerPlayerLook>();
    // Puzzles/
    r.Add<Pickup>();
    // Audio/
    r.Add<AiFoot>();
    r.Add<AmbientMusicManager>();
    r.Add<Casset>();
    r.Add<CassetPlayer>();
    r.Add<CheckMusicAvailable>();
    r.Add<TapePlaying>();
    r.Add<TvWoman>();
    // Radio Voice/
    r.Add<RadioVoiceLine>();
    r.Add<TESSST>();
    // Bank/, Pause/
    r.Add<CoinManager>();
    r.Add<CoinCatcher>();
    r.Add<ItemReciver>();
    r.Add<PauseGame>();
    r.Add<GameSettings>();
    // Menu/
    r.Add<Menu_Player>();
    r.Add<Resoletion>();
    r.Add<TouchOptions>();
    r.Add<SceneKeeper>();
    r.Add<CanResume>();
    // Menu/, Cutscene/, Sky/
    r.Add<MouseLock>();
    r.Add<Credits>();
    r.Add<DeviceText>();
    r.Add<QualityChoice>();
    r.Add<Ending>();
    r.Add<Cutscene>();
    r.Add<DayNightCycle>();
    // The field and operation texts live beside each class, not in this table. The component
    // manual test walks the registered types and fails on a field or operation whose text is empty
    // or runs over one line, so a type added here has to bring its descriptions with it.
    r.Add<TorchFlicker>();
}

}  // namespace game
