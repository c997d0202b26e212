// The controls panel of the options.
#include "Scripts/Menu/TouchOptions.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/core/TouchSettings.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Ties seven optional widgets to the stored TouchSettings. OnStart fixes the slider ranges, shows
// the stored values and only then registers Apply as the change listener, so filling the panel
// writes nothing back. From then on a widget's change runs Apply, which overlays the widgets'
// values on the stored settings, clamps and saves them and passes them to the input layer. show
// and Apply are opposite mappings between settings and widgets: a setting added to one needs its
// counterpart in the other.
HF_DEFINE_COMPONENT(TouchOptions, Component)

namespace {

// The look slider moves both sensitivities together, as a multiple of their usual values.
const TouchSettings kUsual;

// A null slider is skipped, so OnStart can pass each reference without testing it first.
void setRange(Slider* slider, float lo, float hi, bool whole) {
    if (!slider) return;
    slider->wholeNumbers = whole;
    slider->SetMinValue(lo);
    slider->SetMaxValue(hi);
}

// Sets the value without notifying, so showing a setting does not count as the player changing it.
void showValue(Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}

void showChoice(Dropdown* list, bool on) {
    if (list) list->SetValueWithoutNotify(on ? 1 : 0);
}

}  // namespace

void TouchOptions::Describe(TypeBuilder<TouchOptions>& t) {
    t.HF_FIELD(LeftHanded)
        .Doc("the left-handed layout choice: option 0 off, 1 on")
        .HF_FIELD(ControlSize)
        .Doc("the touch buttons' size slider, 0.75 to 1.5")
        .HF_FIELD(ControlOpacity)
        .Doc("the touch controls' opacity slider, 0.1 to 1")
        .HF_FIELD(LookSensitivity)
        .Doc("the look sensitivity slider, 0.25 to 3 times the usual")
        .HF_FIELD(InvertLook)
        .Doc("the inverted look choice: option 0 off, 1 on")
        .HF_FIELD(CameraBob)
        .Doc("the camera bob strength slider, 0 to 100 %")
        .HF_FIELD(CameraShake)
        .Doc("the camera shake strength slider, 0 to 100 %")
        .HF_OP(Apply)
        .Doc("stores the settings the widgets show and applies them to the touch controls");
}

void TouchOptions::OnStart() {
    // The missing widgets are gathered into one message: without both drop-downs it reads "misses
    // LeftHanded InvertLook". The others keep working, since each widget is tested before use.
    std::string missing;
    if (!LeftHanded) missing += " LeftHanded";
    if (!ControlSize) missing += " ControlSize";
    if (!ControlOpacity) missing += " ControlOpacity";
    if (!LookSensitivity) missing += " LookSensitivity";
    if (!InvertLook) missing += " InvertLook";
    if (!CameraBob) missing += " CameraBob";
    if (!CameraShake) missing += " CameraShake";
    if (!missing.empty())
        Log::Content("TouchOptions on \"" + gameObject().path() + "\" misses" + missing +
                     ": those settings cannot be changed here");

    // The ranges before the values: a range change may move a value and notify.
    setRange(ControlSize.get(), 0.75f, 1.5f, false);
    setRange(ControlOpacity.get(), 0.1f, 1, false);
    setRange(LookSensitivity.get(), 0.25f, 3, false);
    setRange(CameraBob.get(), 0, 100, true);
    setRange(CameraShake.get(), 0, 100, true);
    show(TouchSettings::Load(&engine().store()));

    // The widgets may outlive this component (a removal): the reference then reads empty.
    const auto apply = [self = Ref<TouchOptions>(this)](auto) {
        if (TouchOptions* me = self.get()) me->Apply();
    };
    // Registered last: the range changes above may notify, and an Apply run at that point would
    // store slider values that do not yet show the stored settings.
    for (Dropdown* list : {LeftHanded.get(), InvertLook.get()})
        if (list) list->AddListener(apply);
    for (Slider* slider : {ControlSize.get(), ControlOpacity.get(), LookSensitivity.get(),
                           CameraBob.get(), CameraShake.get()})
        if (slider) slider->AddListener(apply);
}

void TouchOptions::Apply() {
    Store& store = engine().store();
    // What no widget here shows (the dead zone, hold or toggle...) stays as stored.
    TouchSettings s = TouchSettings::Load(&store);
    // A missing widget leaves its setting as loaded, so a panel with fewer widgets does not reset
    // the rest.
    if (const Dropdown* list = LeftHanded.get()) s.leftHanded = list->value == 1;
    if (const Dropdown* list = InvertLook.get()) s.invertY = list->value == 1;
    if (const Slider* slider = ControlSize.get()) s.buttonScale = slider->value;
    if (const Slider* slider = ControlOpacity.get()) s.idleOpacity = slider->value;
    if (const Slider* slider = LookSensitivity.get()) {
        // The slider holds a multiple, not a speed: at 2 both sensitivities become twice their
        // usual values, at 1 exactly the usual ones.
        s.touchSensitivity = kUsual.touchSensitivity * slider->value;
        s.mouseSensitivity = kUsual.mouseSensitivity * slider->value;
    }
    if (const Slider* slider = CameraBob.get())
        s.headBobPercent = static_cast<int>(std::lround(slider->value));
    // Rounded, not cut off: 49.6 becomes 50, where the cast alone would give 49.
    if (const Slider* slider = CameraShake.get())
        s.cameraShakePercent = static_cast<int>(std::lround(slider->value));
    // Clamped before both uses, so the store and the input layer receive the same values.
    s = s.Clamped();
    s.Save(store);
    engine().input().TouchSettingsChanged(s);
}

void TouchOptions::show(const TouchSettings& s) {
    showChoice(LeftHanded.get(), s.leftHanded);
    showChoice(InvertLook.get(), s.invertY);
    showValue(ControlSize.get(), s.buttonScale);
    showValue(ControlOpacity.get(), s.idleOpacity);
    // Turns the stored speed back into a multiple: twice the usual touch sensitivity shows as 2.
    // The mouse sensitivity is not read here; the next Apply sets it from the same multiple.
    showValue(LookSensitivity.get(), s.touchSensitivity / kUsual.touchSensitivity);
    showValue(CameraBob.get(), static_cast<float>(s.headBobPercent));
    showValue(CameraShake.get(), static_cast<float>(s.cameraShakePercent));
}
