// glTF models (.gltf and .glb) through tinygltf: every triangle of the default scene, its node
// transforms baked in, smooth normals where the file has none, identical vertices shared.
#include "app/draw/ModelFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <unordered_map>

#include "app/draw/TinyGltf.h"

namespace hf {

namespace {

// The model's images are never decoded (see TinyGltf.h).
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    return true;
}

// Reads accessor elements as floats (normalised integers scaled to 0..1 or -1..1, as glTF
// defines them) or as whole numbers for indices, with every offset checked against its buffer.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, int index) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) return;
        a = &model.accessors[static_cast<std::size_t>(index)];
        components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a->type));
        size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a->componentType));
        const bool known = a->componentType >= TINYGLTF_COMPONENT_TYPE_BYTE &&
                           a->componentType <= TINYGLTF_COMPONENT_TYPE_FLOAT &&
                           a->componentType != TINYGLTF_COMPONENT_TYPE_INT;  // not in glTF
        if (components <= 0 || size <= 0 || !known) return;
        // An accessor with no buffer view reads as zeros.
        if (a->bufferView < 0) {
            valid = a->count <= kMaxZeros;
            return;
        }
        if (a->bufferView >= static_cast<int>(model.bufferViews.size())) return;
        const tinygltf::BufferView& view =
            model.bufferViews[static_cast<std::size_t>(a->bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return;
        const std::vector<unsigned char>& buffer =
            model.buffers[static_cast<std::size_t>(view.buffer)].data;
        if (a->ByteStride(view) <= 0) return;
        stride = static_cast<std::size_t>(a->ByteStride(view));
        // Every element must lie inside the view and the view inside the buffer; the sums are
        // checked for wrapping, since the sizes come from the file.
        const std::size_t element = static_cast<std::size_t>(components * size);
        if (view.byteLength > buffer.size() || view.byteOffset > buffer.size() - view.byteLength)
            return;
        if (a->byteOffset > view.byteLength) return;
        const std::size_t room = view.byteLength - a->byteOffset;
        if (a->count > 0 && (room < element || (a->count - 1) > (room - element) / stride)) return;
        data = buffer.data() + view.byteOffset + a->byteOffset;
        valid = true;
    }

    bool ok() const { return valid; }
    std::size_t count() const { return a ? a->count : 0; }
    int width() const { return components; }

    float component(std::size_t i, int c) const {
        if (!data) return 0;
        const unsigned char* p = data + i * stride + static_cast<std::size_t>(c * size);
        switch (a->componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return a->normalized ? p[0] / 255.0f : p[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<signed char>(p[0]);
                return a->normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return a->normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return a->normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default: {  // unsigned int
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return a->normalized ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
            }
        }
    }

    std::uint32_t index(std::size_t i) const {
        if (!data) return 0;
        const unsigned char* p = data + i * stride;
        switch (a->componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:  // indices are unsigned; anything else is not an index
                return std::numeric_limits<std::uint32_t>::max();
        }
    }

private:
    // A view-less accessor reads as zeros; a file cannot ask for more of them than this.
    static constexpr std::size_t kMaxZeros = std::size_t(1) << 24;

    const tinygltf::Accessor* a = nullptr;
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
    int components = 0, size = 0;
    bool valid = false;
};

glm::mat4 localTransform(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::dmat4 m;
        std::memcpy(glm::value_ptr(m), node.matrix.data(), sizeof m);  // column-major both
        return glm::mat4(m);
    }
    glm::mat4 m(1);
    if (node.translation.size() == 3)
        m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3)
        m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// One triangle's corners, each the index of a vertex of its primitive.
using Triangles = std::vector<std::array<std::uint32_t, 3>>;

// The primitive's triangles in glTF's winding, strips and fans unrolled; points and lines give
// none.
Triangles triangles(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                    std::size_t vertexCount) {
    std::vector<std::uint32_t> order;
    if (prim.indices >= 0) {
        const AccessorReader idx(model, prim.indices);
        if (!idx.ok()) return {};
        for (std::size_t i = 0; i < idx.count(); ++i) order.push_back(idx.index(i));
    } else {
        for (std::size_t i = 0; i < vertexCount; ++i)
            order.push_back(static_cast<std::uint32_t>(i));
    }
    Triangles out;
    const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode == TINYGLTF_MODE_TRIANGLES)
        for (std::size_t i = 0; i + 2 < order.size(); i += 3)
            out.push_back({order[i], order[i + 1], order[i + 2]});
    else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
        for (std::size_t i = 0; i + 2 < order.size(); ++i)
            out.push_back(i % 2 == 0 ? std::array{order[i], order[i + 1], order[i + 2]}
                                     : std::array{order[i + 1], order[i], order[i + 2]});
    else if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
        for (std::size_t i = 1; i + 1 < order.size(); ++i)
            out.push_back({order[0], order[i], order[i + 1]});
    // An index past the vertices drops its triangle rather than read out of bounds.
    std::erase_if(out, [&](const auto& t) {
        return t[0] >= vertexCount || t[1] >= vertexCount || t[2] >= vertexCount;
    });
    return out;
}

struct VertexKey {
    float v[8];
    bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct VertexHash {
    std::size_t operator()(const VertexKey& k) const {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a
        const auto* b = reinterpret_cast<const unsigned char*>(k.v);
        for (std::size_t i = 0; i < sizeof k.v; ++i) h = (h ^ b[i]) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// Builds the mesh: vertices shared where position, normal and uv are all equal.
class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& out) : out(out) {}

    void addPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                      const glm::mat4& world) {
        const auto attr = [&](const char* name) {
            const auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const AccessorReader pos(model, attr("POSITION"));
        if (!pos.ok() || pos.width() != 3) return;
        const AccessorReader nor(model, attr("NORMAL"));
        const AccessorReader uv(model, attr("TEXCOORD_0"));
        const bool hasNormals = nor.ok() && nor.width() == 3 && nor.count() == pos.count();
        const bool hasUv = uv.ok() && uv.width() == 2 && uv.count() == pos.count();
        const Triangles tris = triangles(model, prim, pos.count());
        if (tris.empty()) return;

        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        // A transform that mirrors the model turns its winding; the front stays the front.
        const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
        std::vector<Vec3> p(pos.count()), n(pos.count(), Vec3(0)), t(pos.count(), Vec3(0));
        std::vector<Vec2> tex(pos.count(), Vec2(0));
        for (std::size_t i = 0; i < pos.count(); ++i) {
            p[i] = Vec3(world * glm::vec4(pos.component(i, 0), pos.component(i, 1),
                                          pos.component(i, 2), 1));
            if (hasNormals)
                n[i] = safeNormal(normalMatrix * Vec3(nor.component(i, 0), nor.component(i, 1),
                                                      nor.component(i, 2)));
            // stb_image loads textures bottom row first; glTF's v runs down from the top.
            if (hasUv) tex[i] = Vec2(uv.component(i, 0), 1 - uv.component(i, 1));
        }
        if (!hasNormals) smoothNormals(p, tris, mirrored, n);

        for (const auto& tri : tris) {
            std::array<std::uint32_t, 3> corner;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = tri[static_cast<std::size_t>(c)];
                // glTF's right is -x: mirrored into the game's axes.
                corner[static_cast<std::size_t>(c)] =
                    vertex({{-p[v].x, p[v].y, p[v].z}, {-n[v].x, n[v].y, n[v].z}, tex[v]});
            }
            // The x mirror turns the winding once more (and a mirroring node turns it back).
            if (mirrored)
                out.indices.insert(out.indices.end(), {corner[0], corner[1], corner[2]});
            else
                out.indices.insert(out.indices.end(), {corner[0], corner[2], corner[1]});
        }
    }

private:
    static Vec3 safeNormal(Vec3 v) {
        const float l = glm::length(v);
        return l > 1e-12f ? v / l : Vec3(0, 1, 0);
    }

    // Each vertex gets the average of the unit normals of the faces that meet at its position,
    // so faces split at a seam (a uv seam, a file without indices) still shade as one surface.
    static void smoothNormals(const std::vector<Vec3>& p, const Triangles& tris, bool mirrored,
                              std::vector<Vec3>& n) {
        struct PosHash {
            std::size_t operator()(const Vec3& v) const {
                // + 0 turns -0 into 0, which compares equal and must hash the same.
                const Vec3 u = v + Vec3(0);
                std::uint32_t b[3];
                std::memcpy(b, &u, sizeof b);
                return (b[0] * 73856093u) ^ (b[1] * 19349663u) ^ (b[2] * 83492791u);
            }
        };
        std::unordered_map<Vec3, Vec3, PosHash> sum;
        for (const auto& tri : tris) {
            Vec3 face = glm::cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]]);
            if (glm::length(face) < 1e-20f) continue;
            face = glm::normalize(face) * (mirrored ? -1.0f : 1.0f);
            for (std::uint32_t v : tri) sum[p[v]] += face;
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto it = sum.find(p[i]);
            n[i] = it == sum.end() ? Vec3(0, 1, 0) : safeNormal(it->second);
        }
    }

    std::uint32_t vertex(const MeshVertex& v) {
        VertexKey key{{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                       v.uv.x, v.uv.y}};
        const auto [it, added] = seen.emplace(key, static_cast<std::uint32_t>(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        return it->second;
    }

    MeshData& out;
    std::unordered_map<VertexKey, std::uint32_t, VertexHash> seen;
};

bool isBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::memcmp(magic, "glTF", 4) == 0;
}

}  // namespace

bool LoadModelFile(const std::string& path, MeshData& out, std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // Binary or text is told by the file's first bytes, not its name.
    const bool read = isBinary(path) ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                                     : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!read) {
        error = err.empty() ? "not a glTF file" : err;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return false;
    }
    out = {};
    MeshBuilder builder(out);
    // Nodes are walked from the scene's roots; a node met again on its own path (a cycle in a
    // broken file) is not followed.
    std::vector<bool> onPath(model.nodes.size(), false);
    const std::function<void(int, const glm::mat4&)> visit = [&](int index,
                                                                 const glm::mat4& parent) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size())) return;
        const auto i = static_cast<std::size_t>(index);
        if (onPath[i]) return;
        onPath[i] = true;
        const tinygltf::Node& node = model.nodes[i];
        const glm::mat4 world = parent * localTransform(node);
        if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size()))
            for (const tinygltf::Primitive& prim :
                 model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                builder.addPrimitive(model, prim, world);
        for (int child : node.children) visit(child, world);
        onPath[i] = false;
    };
    if (!model.scenes.empty()) {
        const int scene =
            model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                ? model.defaultScene
                : 0;
        for (int root : model.scenes[static_cast<std::size_t>(scene)].nodes)
            visit(root, glm::mat4(1));
    } else {
        // A file without scenes: every mesh as it stands.
        for (const tinygltf::Mesh& mesh : model.meshes)
            for (const tinygltf::Primitive& prim : mesh.primitives)
                builder.addPrimitive(model, prim, glm::mat4(1));
    }
    if (out.indices.empty()) {
        error = "no triangles in the file";
        return false;
    }
    return true;
}

}  // namespace hf
