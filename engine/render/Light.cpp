// Light fields and the choice of the shadow-casting light.
#include "engine/render/Light.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

// Describes a light's fields for scene files and picks the one light that draws shadows. The names
// here are the words lightType is written with. ShadowCaster walks the scene's components afresh
// on each call and keeps nothing between calls.
const std::vector<std::pair<LightType, const char*>>& EnumNames<LightType>::names() {
    static const std::vector<std::pair<LightType, const char*>> n = {
        {LightType::Directional, "directional"},
        {LightType::Point, "point"},
        {LightType::Spot, "spot"}};
    return n;
}

HF_DEFINE_COMPONENT(Light, ::hf::Component)

void Light::Describe(TypeBuilder<Light>& t) {
    t.HF_FIELD(lightType)
        .Doc("directional (along the object's forward), point (every way) or spot (a cone)")
        .HF_FIELD(color, {0, 1e3})
        .Doc("light colour, RGB (alpha unused)")
        .HF_FIELD(intensity, {0, 1e4})
        .Doc("brightness the colour is multiplied by")
        .HF_FIELD(range, {1e-3, kSizeLimit})
        .Doc("distance at which a point or spot light has faded out, metres")
        .HF_FIELD(spotAngle, {1, 179})
        .Doc("full angle of a spot light's cone, degrees")
        .HF_FIELD(castShadows)
        .Doc("the first shadow-casting spot light of the scene draws shadows")
        .HF_FIELD(flicker, {0, 1})
        .Doc("share of the intensity lost this frame, 0 steady to 1 out (TorchFlicker sets it)");
}

Light* Light::ShadowCaster(const Scene& scene) {
    for (Component* c : scene.components()) {
        // The list mixes component types and static_cast checks nothing at run time, so IsA has to
        // pass before the cast below.
        if (!c->alive() || !c->typeInfo().IsA(StaticType()) || !c->activeAndEnabled()) continue;
        auto* light = static_cast<Light*>(c);
        // Point and directional lights are passed over even with castShadows set. Intensity and
        // flicker play no part, so a torch that has flickered out is still chosen.
        if (light->lightType == LightType::Spot && light->castShadows) return light;
    }
    return nullptr;
}

}  // namespace hf
