// The pause menu's settings.
#include "Scripts/Pause/GameSettings.h"

#include "Scripts/Menu/Menu_Player.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Links the pause menu's widgets to Menu_Player. The slider's value and the three quality buttons
// go straight to its ChooseVolume and ChooseQuality, and the only state held here is the reference
// to the slider. OnStart runs the other way, from the store to the slider.
HF_DEFINE_COMPONENT(GameSettings, Component)

void GameSettings::Describe(TypeBuilder<GameSettings>& t) {
    t.HF_FIELD(Volume)
        .Doc("the volume slider; bind its change action to SoundEdit")
        .HF_OP(SoundEdit)
        .Doc("plays at the slider's volume and keeps it")
        .HF_OP(Low)
        .Doc("plays at Low quality and keeps it")
        .HF_OP(Normal)
        .Doc("plays at Normal quality and keeps it")
        .HF_OP(High)
        .Doc("plays at High quality and keeps it");
}

void GameSettings::OnStart() {
    // The chosen volume, not the engine's of the moment: a level fades its sound in as it starts.
    if (Slider* slider = Volume.get())
        slider->SetValueWithoutNotify(engine().store().GetFloat("AudioListener"));
}

// Does nothing without a slider. OnStart sets the slider without notifying, so showing the stored
// volume does not come back through here.
void GameSettings::SoundEdit() {
    if (const Slider* slider = Volume.get()) Menu_Player::ChooseVolume(engine(), slider->value);
}

void GameSettings::Low() {
    Menu_Player::ChooseQuality(engine(), 0);
}

void GameSettings::Normal() {
    Menu_Player::ChooseQuality(engine(), 1);
}

void GameSettings::High() {
    Menu_Player::ChooseQuality(engine(), 2);
}
