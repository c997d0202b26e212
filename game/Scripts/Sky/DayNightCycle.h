// Day and night: glides the scene's fog colour, fog density and sky brightness toward the day
// or the night setting, a fraction of the remaining gap each frame (transitionSpeed per second
// of game time), so a switch fades in over about a second and holds still while time is stopped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DayNightCycle : public hf::Component {
    HF_COMPONENT(DayNightCycle)
public:
    static void Describe(hf::TypeBuilder<DayNightCycle>& t);

    // The two settings. Left alone they are the engine's own fog and sky defaults.
    hf::Vec4 DayFogColor{0.5f, 0.5f, 0.5f, 1};
    hf::Vec4 NightFogColor{0.5f, 0.5f, 0.5f, 1};
    float DayTargetSkyBoxExposure = 1;
    float NightTargetSkyBoxExposure = 1;
    float DayFogDestiny = 0.01f;
    float NightFogDestiny = 0.01f;
    bool Day = true;  // the setting chosen at start: day, or night when false
    float transitionSpeed = 5;

    // What the blend approaches now.
    hf::Vec4 targetFogColor{0, 0, 0, 0};
    float targetExposure = 0;
    float targetFogDestiny = 0;

    void OnStart() override;
    void OnFrame() override;

    // Chooses day, or night; the blend turns toward it from wherever it is.
    void DayTime();
    void NightTime();
};
