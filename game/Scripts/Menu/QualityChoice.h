// A quality button that shows whether its level is the one the game plays at: its Button is
// `selected` while the engine's quality is Level (0 Low, 1 Normal, 2 High).
#pragma once

#include "engine/core/Component.h"

class QualityChoice : public hf::Component {
    HF_COMPONENT(QualityChoice)
public:
    static void Describe(hf::TypeBuilder<QualityChoice>& t);

    int Level = 0;

    void OnStart() override;
    void OnFrame() override;
    // The Button on its object.
    void Check(hf::CheckReport& report) const override;

private:
    void show();
};
