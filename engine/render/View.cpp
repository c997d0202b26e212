// Camera matrices.
#include "engine/render/View.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"

namespace hf {

glm::mat4 PerspectiveLH(float fovDegrees, float aspect, float nearClip, float farClip) {
    aspect = aspect > 0 ? aspect : 1;
    nearClip = std::max(nearClip, 1e-4f);
    farClip = std::max(farClip, nearClip * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fovDegrees), aspect, nearClip, farClip);
}

glm::mat4 ViewFrom(Vec3 position, Quat rotation) {
    // The world-to-view matrix undoes the eye's turn and position; the view frame keeps the
    // world's axes, so no flip is needed.
    const glm::mat4 turn = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    return glm::translate(turn, -position);
}

CameraView MakeCameraView(const Camera& camera, float aspect) {
    CameraView v;
    const Transform& t = camera.transform();
    v.position = t.position();
    v.forward = t.forward();
    v.nearClip = camera.nearClip;
    v.farClip = camera.farClip;
    v.view = ViewFrom(v.position, t.rotation());
    v.projection = PerspectiveLH(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
    return v;
}

}  // namespace hf
