// Lights as state: directional (a moon), point (a lamp) and spot (the player's torch). The
// first shadow-casting spot light of the scene draws shadows.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace hf {

enum class LightType : int { Directional = 0, Point, Spot };

template <>
struct EnumNames<LightType> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<LightType, const char*>>& names();
};

// A light shines along its object's forward (+z); point lights shine every way.
class Light : public Component {
    HF_COMPONENT(Light)
public:
    static void Describe(TypeBuilder<Light>& t);

    // "lightType" in scene files (a component's "type" names the component itself).
    LightType lightType = LightType::Point;
    Vec4 color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;      // metres; point and spot light fade to nothing there
    float spotAngle = 45;  // full cone, degrees
    bool castShadows = false;
    // The share of its intensity the light loses this frame, 0 (steady) to 1 (out): a torch's
    // flicker, set every frame by whatever makes it flicker (TorchFlicker).
    float flicker = 0;

    // The light that draws shadows: the first active, enabled spot light with castShadows.
    static Light* ShadowCaster(const Scene& scene);
};

}  // namespace hf
