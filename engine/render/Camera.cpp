// Camera state and the choice of the main camera.
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

// Describes the camera's fields to the registry and picks the drawing camera by one pass over the
// scene's components. Main caches nothing, so a changed tag or enabled state counts from the next
// call.
HF_DEFINE_COMPONENT(Camera, ::hf::Component)

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.HF_FIELD(fieldOfView, {1, 179})
        .Doc("vertical field of view, degrees")
        .Field("near", &Camera::nearClip, {1e-4, 1e7})
        .Doc("nearest distance drawn, metres")
        .Field("far", &Camera::farClip, {1e-4, 1e7})
        .Doc("farthest distance drawn, metres")
        .HF_OP(SetFieldOfView)
        .Doc("sets the vertical field of view, degrees");
}

void Camera::SetFieldOfView(float degrees) {
    // std::clamp would let NaN through, so a non-finite angle is dropped and the old one stays;
    // 200 becomes 179.
    if (!std::isfinite(degrees)) return;
    fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

Camera* Camera::Main(const Scene& scene) {
    Camera* first = nullptr;
    for (Component* c : scene.components()) {
        if (!c->alive() || !c->typeInfo().IsA(StaticType()) || !c->activeAndEnabled()) continue;
        auto* cam = static_cast<Camera*>(c);
        if (cam->gameObject().tag == "MainCamera") return cam;
        // An untagged camera is only remembered, since a tagged one may still follow; with no
        // usable camera the result is null.
        if (!first) first = cam;
    }
    return first;
}

}  // namespace hf
