// A quality button that shows the chosen level.
#include "Scripts/Menu/QualityChoice.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Copies the engine's current quality level into its Button's selected state every frame, so a set
// of these buttons stays in step without knowing each other.
HF_DEFINE_COMPONENT(QualityChoice, Component)

void QualityChoice::Describe(TypeBuilder<QualityChoice>& t) {
    t.HF_FIELD(Level, {0, 2}).Doc("the quality level this button chooses: 0 Low, 1 Normal, 2 High");
}

void QualityChoice::OnStart() {
    show();
}

void QualityChoice::OnFrame() {
    show();
}

void QualityChoice::show() {
    // Assigned both ways: when the level goes from 2 to 0, the button with Level 2 gets false and
    // the one with Level 0 gets true.
    if (Button* button = gameObject().GetComponent<Button>())
        button->selected = RenderSettings::Of(engine()).qualityLevel == Level;
}

void QualityChoice::Check(CheckReport& report) const {
    if (!gameObject().GetComponent<Button>())
        report.Add(*this, "", "no Button on its object: the choice never shows");
}
