// What an object looks like: a primitive shape or a model file, with a flat material (colour,
// glow, optional image). Plain state the window's renderer reads; headless runs never draw it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace hf {

// A file under the content folder, by its path relative to that folder. Scene files give it as
// a string; a path that leaves the folder ("..", absolute) fails the load.
struct ContentFile {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const ContentFile&) const = default;
};

// Why `path` may not name a content file, or "" when it may.
std::string ContentFileProblem(const std::string& path);

// Primitives are one unit across, centred on the object, like the colliders' defaults:
// box 1 x 1 x 1; sphere of radius 0.5; capsule and cylinder of radius 0.5 and height 2 along y;
// plane 1 x 1 in x and z facing +y; quad 1 x 1 in x and y facing -z (towards a camera looking
// along +z).
enum class MeshShape : int { Box = 0, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<MeshShape> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<MeshShape, const char*>>& names();
};

class MeshRenderer : public Component {
    HF_COMPONENT(MeshRenderer)
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    MeshShape mesh = MeshShape::Box;
    ContentFile file;  // a glTF 2.0 model (.gltf or .glb); drawn instead of `mesh` when given
    // The shape's offset and size in the object's frame, before the object's transform: a
    // box collider's `center` and `size` copied here draw exactly the collider.
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    Vec4 color{1, 1, 1, 1};
    Vec3 emission{0, 0, 0};
    ContentFile texture;  // an image multiplied with `color`
    // Metres of surface one repeat of `texture` covers, so a texture keeps its scale over big
    // floors and walls; 0 stretches one image over each face.
    float tileSize = 0;
    bool castShadows = true;

    // From the shape's own unit space to world space: the object's matrix times center and size.
    glm::mat4 modelMatrix() const;
};

}  // namespace hf
