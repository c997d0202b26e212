// Cameras as state: the view's field of view and clip distances. The game changes the field of
// view every frame while running, so it is a plain field that the renderer reads each frame.
#pragma once

#include "engine/core/Component.h"

namespace hf {

class Camera : public Component {
    HF_COMPONENT(Camera)
public:
    static void Describe(TypeBuilder<Camera>& t);

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;   // "near" in scene files
    float farClip = 1000;    // "far" in scene files

    void SetFieldOfView(float degrees);

    // The camera that draws the screen: the first active, enabled camera on an object tagged
    // "MainCamera", else the first active, enabled camera of the scene.
    static Camera* Main(const Scene& scene);
};

}  // namespace hf
