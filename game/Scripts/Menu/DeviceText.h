// Words that fit the device: its object's Text says TouchText on a touch screen and DesktopText
// with keys and a mouse ("Hold the screen to speed up" or "Hold any key to speed up").
#pragma once

#include <string>

#include "engine/core/Component.h"

class DeviceText : public hf::Component {
    HF_COMPONENT(DeviceText)
public:
    static void Describe(hf::TypeBuilder<DeviceText>& t);

    std::string TouchText;
    std::string DesktopText;

    void OnStart() override;
    // Every frame, since a desktop with a touch screen may change hands.
    void OnFrame() override;
    // The Text on its object.
    void Check(hf::CheckReport& report) const override;

private:
    void say();
};
