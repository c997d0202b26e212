// Engine-wide presentation settings: the quality level, which outlives scenes, and the fog and
// the sky's colour and exposure, which every scene starts from afresh. Scenes change them
// through Fog, Sky and SceneLighting (Lighting.h) and the menu through SetQualityLevel; the
// window's renderer reads them. Each change but the sky's colour (set once by the scene) is
// traced.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Services.h"
#include "engine/render/Quality.h"

namespace hf {

class Engine;

class RenderSettings final : public EngineService {
public:
    explicit RenderSettings(Engine& engine) : engine_(engine) {}
    // The one of this engine (made on first use).
    static RenderSettings& Of(Engine& engine);

    int qualityLevel = 2;  // an index into kQualityLevels (Quality.h)
    // The levels' names, as the quality table gives them (for menus and the trace).
    std::vector<std::string> qualityNames{kQualityLevels[0].name, kQualityLevels[1].name,
                                          kQualityLevels[2].name};
    bool fog = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float skyExposure = 1;
    // The sky behind everything; the screen clears to it times skyExposure.
    Vec4 skyColor{0.32f, 0.38f, 0.48f, 1};

    // Clamped to the known levels; traced as "quality".
    void SetQualityLevel(int level);

    // The fog and the sky go back to their defaults (a level's night stays in the level); the
    // next scene's own lighting, if it has any, sets them again as it is created.
    void SceneChanging() override;
    void Dump(nlohmann::json& dump) const override;

private:
    Engine& engine_;
};

}  // namespace hf
