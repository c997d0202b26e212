// Words that fit the device.
#include "Scripts/Menu/DeviceText.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Asks the input layer at the start and on every frame which words fit, and rewrites the Text on
// its own object when they differ from what it shows.
HF_DEFINE_COMPONENT(DeviceText, Component)

void DeviceText::Describe(TypeBuilder<DeviceText>& t) {
    t.HF_FIELD(TouchText)
        .Doc("what the Text on this object says on a touch screen")
        .HF_FIELD(DesktopText)
        .Doc("what it says with keys and a mouse");
}

void DeviceText::OnStart() {
    say();
}

void DeviceText::OnFrame() {
    say();
}

void DeviceText::say() {
    Text* text = gameObject().GetComponent<Text>();
    if (!text) return;
    const std::string& words = engine().input().touchScreen() ? TouchText : DesktopText;
    // Compares with the widget's own words, not a remembered device, so text set by other code is
    // also replaced on the next frame.
    if (text->text != words) text->SetText(words);
}

void DeviceText::Check(CheckReport& report) const {
    if (!gameObject().GetComponent<Text>())
        report.Add(*this, "", "no Text on its object: nothing is said");
}
