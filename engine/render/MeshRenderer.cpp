// Mesh renderers: the content-file field and the shape's model matrix.
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Registry.h"

namespace hf {

// A content file reads as a string that stays inside the content folder.
template <>
struct Codec<ContentFile> {
    static constexpr const char* kind = "string";
    // Returns nothing on success and the message otherwise. `out` is written only once the path
    // has passed, so a refused value leaves it as it was.
    static std::optional<std::string> read(const json& v, FieldContext&, ContentFile& out) {
        if (!v.is_string()) return "expected a file name under the content folder";
        const std::string path = v.get<std::string>();
        const std::string problem = ContentFileProblem(path);
        if (!problem.empty()) return problem;
        out.path = path;
        return std::nullopt;
    }
    static json write(const ContentFile& v) { return v.path; }
};

// Judges the text alone and never looks at the disk, so the name of a file that does not exist
// passes. An empty path passes too, since it means that no file is given.
std::string ContentFileProblem(const std::string& path) {
    if (path.empty()) return "";
    // A colon is refused anywhere in the path, which catches drive paths such as C:/a.png that
    // begin with neither slash.
    if (path.front() == '/' || path.front() == '\\' || path.find(':') != std::string::npos)
        return "\"" + path + "\" is an absolute path; name a file under the content folder";
    std::size_t start = 0;
    // Walks the pieces between slashes of either kind. For a/../b.png they are a, .. and b.png,
    // and the second is refused although the path as a whole would end inside the folder. The last
    // piece sets end to path.size(), so start becomes size + 1 and the loop stops.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // The whole piece has to be two dots; a name such as ..a.png passes.
        if (path.compare(start, end - start, "..") == 0)
            return "\"" + path + "\" leaves the content folder";
        start = end + 1;
    }
    return "";
}

const std::vector<std::pair<MeshShape, const char*>>& EnumNames<MeshShape>::names() {
    static const std::vector<std::pair<MeshShape, const char*>> n = {
        {MeshShape::Box, "box"},         {MeshShape::Sphere, "sphere"},
        {MeshShape::Capsule, "capsule"}, {MeshShape::Cylinder, "cylinder"},
        {MeshShape::Plane, "plane"},     {MeshShape::Quad, "quad"}};
    return n;
}

HF_DEFINE_COMPONENT(MeshRenderer, ::hf::Component)

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.HF_FIELD(mesh)
        .Doc("primitive shape, one unit across: box, sphere, capsule, cylinder, plane, quad")
        .HF_FIELD(file)
        .Doc("glTF 2.0 model under the content folder (.gltf or .glb), drawn instead of mesh")
        .HF_FIELD(center, {-kWorldLimit, kWorldLimit})
        .Doc("offset of the shape in the object's frame, metres")
        .HF_FIELD(size, {0, kSizeLimit})
        .Doc("size of the shape in the object's frame (a box collider's size draws it)")
        .HF_FIELD(color, {0, 1e3})
        .Doc("surface colour, RGBA")
        .HF_FIELD(emission, {0, 1e3})
        .Doc("light the surface gives off by itself, RGB")
        .HF_FIELD(texture)
        .Doc("image under the content folder multiplied with the colour (PNG, JPEG, TGA)")
        .HF_FIELD(tileSize, {0, kSizeLimit})
        .Doc(
            "metres of surface one repeat of the texture covers on each face; 0 stretches one "
            "image over each face")
        .HF_FIELD(castShadows)
        .Doc("whether the surface darkens what lies behind it in the torch's light");
}

glm::mat4 MeshRenderer::modelMatrix() const {
    glm::mat4 m = transform().localToWorld();
    // Each glm call multiplies on the right, so a point is scaled first, then offset, then taken
    // to the world. With size 4 and center 1 along x, the box's face at 0.5 lands at 0.5 * 4 + 1 =
    // 3; in the other order center would be scaled as well, giving 6.
    m = glm::translate(m, center);
    return glm::scale(m, size);
}

}  // namespace hf
