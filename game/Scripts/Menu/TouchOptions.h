// The options' controls panel: the comfort settings of the touch controls a player sets in the
// menu (left-handed layout, control size and opacity, look sensitivity and inversion, camera bob
// and shake strength). Each widget shows the stored setting at the start; a change stores the
// whole set under the input layer's keys ("touch.*") and hands it to the input layer at once.
// The component sets each slider's range itself; each drop-down's option 0 is off, 1 on.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Dropdown;
class Slider;
struct TouchSettings;
}  // namespace hf

class TouchOptions : public hf::Component {
    HF_COMPONENT(TouchOptions)
public:
    static void Describe(hf::TypeBuilder<TouchOptions>& t);

    hf::Ref<hf::Dropdown> LeftHanded;     // the controls mirrored: stick right, buttons left
    hf::Ref<hf::Slider> ControlSize;      // the buttons' scale, 0.75 to 1.5
    hf::Ref<hf::Slider> ControlOpacity;   // the idle controls' opacity, 0.1 to 1
    hf::Ref<hf::Slider> LookSensitivity;  // times the usual look speed, 0.25 to 3
    hf::Ref<hf::Dropdown> InvertLook;     // up on the look pad or mouse looks down
    hf::Ref<hf::Slider> CameraBob;        // percent of the usual camera bob, 0 to 100
    hf::Ref<hf::Slider> CameraShake;      // percent of the usual camera shake, 0 to 100

    void OnStart() override;

    // Each widget's change action (the component registers it itself at the start): stores the
    // settings the widgets show, and tells the input layer.
    void Apply();

private:
    void show(const hf::TouchSettings& settings);
};
