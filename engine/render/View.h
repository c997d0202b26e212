// The main camera's view of the scene as matrices: world to view (x right, y up, z forward, a
// left-handed frame) and view to clip space (OpenGL's depth range, -1 near to 1 far).
#pragma once

#include "engine/core/Math.h"

namespace hf {

class Camera;
class Scene;

struct CameraView {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    float nearClip = 0.1f;
    float farClip = 1000;
};

// The view of `camera` on a screen `aspect` (width / height) wide. The object's scale does
// not stretch the view.
CameraView MakeCameraView(const Camera& camera, float aspect);

// A perspective of vertical `fovDegrees` looking along +z in a left-handed view frame.
glm::mat4 PerspectiveLH(float fovDegrees, float aspect, float nearClip, float farClip);
// World to view for an eye at `position` turned by `rotation` (forward is rotation * +z).
glm::mat4 ViewFrom(Vec3 position, Quat rotation);

}  // namespace hf
