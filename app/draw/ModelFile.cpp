// glTF models (.gltf and .glb) through tinygltf: every triangle of the default scene, its node
// transforms baked in, smooth normals where the file has none, identical vertices shared, one
// part per material colour; and a file's first skin with its clips.
#include "app/draw/ModelFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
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
    float v[16];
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

// How a primitive's vertices follow the skeleton: by their own JOINTS_0 and WEIGHTS_0 (the
// skin's joint order mapped to the skeleton's), wholly by one joint, or not at all.
struct Binding {
    const std::vector<int>* jointOrder = nullptr;
    int rigidJoint = -1;
};

// Builds the mesh: vertices shared where position, normal, uv and skin weights are all equal.
class MeshBuilder {
public:
    // `paletted`: no primitive of the file has texture coordinates, so its vertices' uv can
    // carry their colour (see MeshData::palette).
    MeshBuilder(MeshData& out, bool skinned, bool paletted)
        : out(out), skinned(skinned), paletted(paletted) {}

    // Turns the palette numbers the vertices carry into texel centres, or drops the palette
    // when the model has one colour only (or more than an image row safely holds: those draw
    // part by part).
    void finish() {
        if (!paletted) return;
        const bool keep = out.palette.size() > 1 && out.palette.size() <= 256;
        const float count = static_cast<float>(out.palette.size());
        for (MeshVertex& v : out.vertices)
            v.uv = keep ? Vec2((v.uv.x + 0.5f) / count, 0.5f) : Vec2(0);
        if (!keep) out.palette.clear();
    }

    void addPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                      const glm::mat4& world, const Binding& binding = {}) {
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
        const std::vector<SkinWeights> weights = skinOf(model, prim, pos.count(), binding);
        const Vec4 color = materialColor(model, prim);

        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        // A transform that mirrors the model turns its winding; the front stays the front.
        const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
        std::vector<Vec3> p(pos.count()), n(pos.count(), Vec3(0)), t(pos.count(), Vec3(0));
        std::vector<Vec2> tex(pos.count(), Vec2(paletted ? paletteIndex(color) : 0.0f, 0));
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

        const auto first = static_cast<std::uint32_t>(out.indices.size());
        for (const auto& tri : tris) {
            std::array<std::uint32_t, 3> corner;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = tri[static_cast<std::size_t>(c)];
                // glTF's right is -x: mirrored into the game's axes.
                corner[static_cast<std::size_t>(c)] =
                    vertex({{-p[v].x, p[v].y, p[v].z}, {-n[v].x, n[v].y, n[v].z}, tex[v]},
                           skinned ? weights[v] : SkinWeights{});
            }
            // The x mirror turns the winding once more (and a mirroring node turns it back).
            if (mirrored)
                out.indices.insert(out.indices.end(), {corner[0], corner[1], corner[2]});
            else
                out.indices.insert(out.indices.end(), {corner[0], corner[2], corner[1]});
        }
        addPart(first, static_cast<std::uint32_t>(out.indices.size()) - first, color);
    }

private:
    float paletteIndex(const Vec4& color) {
        auto it = std::find(out.palette.begin(), out.palette.end(), color);
        if (it == out.palette.end()) it = out.palette.insert(out.palette.end(), color);
        return static_cast<float>(it - out.palette.begin());
    }

    static Vec4 materialColor(const tinygltf::Model& model, const tinygltf::Primitive& prim) {
        if (prim.material < 0 || prim.material >= static_cast<int>(model.materials.size()))
            return Vec4(1);
        const std::vector<double>& f = model.materials[static_cast<std::size_t>(prim.material)]
                                           .pbrMetallicRoughness.baseColorFactor;
        if (f.size() != 4) return Vec4(1);
        return Vec4(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
    }

    // Runs of one colour are drawn together, so neighbouring primitives of a colour join.
    void addPart(std::uint32_t first, std::uint32_t count, Vec4 color) {
        if (count == 0) return;
        if (!out.parts.empty() && out.parts.back().color == color &&
            out.parts.back().firstIndex + out.parts.back().indexCount == first) {
            out.parts.back().indexCount += count;
            return;
        }
        out.parts.push_back({first, count, color});
    }

    std::vector<SkinWeights> skinOf(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                                    std::size_t count, const Binding& binding) const {
        std::vector<SkinWeights> w(skinned ? count : 0);
        if (!skinned) return w;
        if (binding.rigidJoint >= 0) {
            for (SkinWeights& s : w) {
                s.joints[0] = static_cast<std::uint8_t>(binding.rigidJoint);
                s.weights = Vec4(1, 0, 0, 0);
            }
            return w;
        }
        if (!binding.jointOrder) return w;
        const auto attr = [&](const char* name) {
            const auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const AccessorReader joints(model, attr("JOINTS_0"));
        const AccessorReader weights(model, attr("WEIGHTS_0"));
        if (!joints.ok() || !weights.ok() || joints.width() != 4 || weights.width() != 4 ||
            joints.count() != count || weights.count() != count)
            return w;
        const std::vector<int>& order = *binding.jointOrder;
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c) {
                // A joint number past the skin's joints moves nothing.
                const float j = joints.component(i, c);
                const float weight = weights.component(i, c);
                if (j < 0 || j >= static_cast<float>(order.size()) || !(weight > 0)) continue;
                w[i].joints[static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(order[static_cast<std::size_t>(j)]);
                w[i].weights[c] = weight;
            }
        return w;
    }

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

    std::uint32_t vertex(const MeshVertex& v, const SkinWeights& s) {
        VertexKey key{{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                       v.uv.x, v.uv.y, float(s.joints[0]), float(s.joints[1]), float(s.joints[2]),
                       float(s.joints[3]), s.weights.x, s.weights.y, s.weights.z, s.weights.w}};
        const auto [it, added] = seen.emplace(key, static_cast<std::uint32_t>(out.vertices.size()));
        if (added) {
            out.vertices.push_back(v);
            if (skinned) out.skin.push_back(s);
        }
        return it->second;
    }

    MeshData& out;
    bool skinned;
    bool paletted;
    std::unordered_map<VertexKey, std::uint32_t, VertexHash> seen;
};

bool isBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::memcmp(magic, "glTF", 4) == 0;
}

// The game's axes are glTF's with x mirrored: a matrix M becomes X M X, X = diag(-1, 1, 1).
glm::mat4 mirrored(const glm::mat4& m) {
    const glm::mat4 x = glm::scale(glm::mat4(1), Vec3(-1, 1, 1));
    return x * m * x;
}
Vec4 mirroredTranslation(Vec4 t) {
    return {-t.x, t.y, t.z, 0};
}
// A turn seen in a mirror turns about the mirrored axis the other way: (x, -y, -z, w).
Vec4 mirroredRotation(Vec4 q) {
    return {q.x, -q.y, -q.z, q.w};
}

JointPose restOf(const tinygltf::Node& node) {
    JointPose j;
    if (node.matrix.size() == 16) {
        const glm::mat4 m = localTransform(node);
        Vec3 skew;
        glm::vec4 perspective;
        glm::decompose(m, j.scale, j.rotation, j.translation, skew, perspective);
    } else {
        if (node.translation.size() == 3)
            j.translation = Vec3(node.translation[0], node.translation[1], node.translation[2]);
        if (node.rotation.size() == 4)
            j.rotation =
                glm::normalize(glm::quat(float(node.rotation[3]), float(node.rotation[0]),
                                         float(node.rotation[1]), float(node.rotation[2])));
        if (node.scale.size() == 3) j.scale = Vec3(node.scale[0], node.scale[1], node.scale[2]);
    }
    const Vec4 t = mirroredTranslation(Vec4(j.translation, 0));
    const Vec4 r = mirroredRotation(Vec4(j.rotation.x, j.rotation.y, j.rotation.z, j.rotation.w));
    j.translation = Vec3(t);
    j.rotation = glm::quat(r.w, r.x, r.y, r.z);
    return j;
}

// The file's first skin as a skeleton in the game's axes, its joints ordered so that parents
// come first; `order` maps the skin's joint numbers to the skeleton's. `parentOf` and `worldOf`
// describe the file's node tree.
bool readSkeleton(const tinygltf::Model& model, const std::vector<int>& parentOf,
                  const std::function<glm::mat4(int)>& worldOf, Skeleton& out,
                  std::vector<int>& order, std::vector<int>& jointOfNode, std::string& error) {
    const tinygltf::Skin& skin = model.skins.front();
    const std::size_t n = skin.joints.size();
    if (n > kMaxJoints) {
        error = "its skin has " + std::to_string(n) + " joints; at most " +
                std::to_string(kMaxJoints) + " are drawn";
        return false;
    }
    jointOfNode.assign(model.nodes.size(), -1);
    std::vector<int> skinIndexOfNode(model.nodes.size(), -1);
    for (std::size_t i = 0; i < n; ++i) {
        const int node = skin.joints[i];
        if (node < 0 || node >= static_cast<int>(model.nodes.size())) {
            error = "its skin names a joint that is not a node";
            return false;
        }
        skinIndexOfNode[static_cast<std::size_t>(node)] = static_cast<int>(i);
    }
    // A joint's depth counts the joints above it; sorting by depth puts parents first.
    std::vector<int> depth(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        int node = parentOf[static_cast<std::size_t>(skin.joints[i])];
        for (std::size_t guard = 0; node >= 0 && guard < model.nodes.size(); ++guard) {
            if (skinIndexOfNode[static_cast<std::size_t>(node)] < 0) break;
            ++depth[i];
            node = parentOf[static_cast<std::size_t>(node)];
        }
    }
    std::vector<int> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = static_cast<int>(i);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
    order.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) order[static_cast<std::size_t>(sorted[k])] = int(k);

    const AccessorReader ibm(model, skin.inverseBindMatrices);
    const bool hasIbm = ibm.ok() && ibm.width() == 16 && ibm.count() == n;
    out = {};
    for (std::size_t k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(sorted[k]);
        const auto node = static_cast<std::size_t>(skin.joints[i]);
        jointOfNode[node] = static_cast<int>(k);
        out.names.push_back(model.nodes[node].name);
        const int parentNode = parentOf[node];
        const int parentSkin =
            parentNode >= 0 ? skinIndexOfNode[static_cast<std::size_t>(parentNode)] : -1;
        out.parents.push_back(parentSkin >= 0 ? order[static_cast<std::size_t>(parentSkin)] : -1);
        out.rootParents.push_back(
            parentSkin >= 0 || parentNode < 0 ? glm::mat4(1) : mirrored(worldOf(parentNode)));
        out.rest.push_back(restOf(model.nodes[node]));
        glm::mat4 m(1);
        if (hasIbm)
            for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = ibm.component(i, c);
        out.inverseBind.push_back(mirrored(m));
    }
    return true;
}

// Every animation's channels that move the skeleton's joints; the others are left out.
void readClips(const tinygltf::Model& model, const std::vector<int>& jointOfNode,
               std::vector<Clip>& out) {
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& anim = model.animations[a];
        Clip clip;
        clip.name = anim.name.empty() ? "clip " + std::to_string(a) : anim.name;
        for (const tinygltf::AnimationChannel& ch : anim.channels) {
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(jointOfNode.size()))
                continue;
            const int joint = jointOfNode[static_cast<std::size_t>(ch.target_node)];
            if (joint < 0 || ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size()))
                continue;
            ClipChannel out;
            out.joint = joint;
            if (ch.target_path == "translation")
                out.path = ClipChannel::Path::Translation;
            else if (ch.target_path == "rotation")
                out.path = ClipChannel::Path::Rotation;
            else if (ch.target_path == "scale")
                out.path = ClipChannel::Path::Scale;
            else
                continue;  // morph weights
            const tinygltf::AnimationSampler& sampler =
                anim.samplers[static_cast<std::size_t>(ch.sampler)];
            const AccessorReader in(model, sampler.input);
            const AccessorReader values(model, sampler.output);
            const int width = out.path == ClipChannel::Path::Rotation ? 4 : 3;
            if (!in.ok() || in.width() != 1 || !values.ok() || values.width() != width) continue;
            // A cubic spline keeps (in-tangent, value, out-tangent) per key: its values are
            // played in straight lines.
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            const std::size_t per = cubic ? 3 : 1;
            if (values.count() != in.count() * per) continue;
            out.interpolation = sampler.interpolation == "STEP"
                                    ? ClipChannel::Interpolation::Step
                                    : ClipChannel::Interpolation::Linear;
            for (std::size_t k = 0; k < in.count(); ++k) {
                const float t = in.component(k, 0);
                // Keys out of order are not played: the first ones in order are kept.
                if (!out.times.empty() && !(t >= out.times.back())) break;
                out.times.push_back(t);
                const std::size_t v = k * per + (cubic ? 1 : 0);
                Vec4 value(values.component(v, 0), values.component(v, 1), values.component(v, 2),
                           width == 4 ? values.component(v, 3) : 0.0f);
                value = width == 4                                   ? mirroredRotation(value)
                        : out.path == ClipChannel::Path::Translation ? mirroredTranslation(value)
                                                                     : value;
                out.values.push_back(value);
            }
            if (out.times.empty()) continue;
            clip.duration = std::max(clip.duration, out.times.back());
            clip.channels.push_back(std::move(out));
        }
        out.push_back(std::move(clip));
    }
}

}  // namespace

bool LoadModelFile(const std::string& path, MeshData& out, std::string& error, ModelRig* rig) {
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
    if (rig) *rig = {};
    // Each node's parent (the first that lists it) and its place in the model.
    std::vector<int> parentOf(model.nodes.size(), -1);
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (int child : model.nodes[i].children)
            if (child >= 0 && child < static_cast<int>(model.nodes.size()) &&
                parentOf[static_cast<std::size_t>(child)] < 0 && child != static_cast<int>(i))
                parentOf[static_cast<std::size_t>(child)] = static_cast<int>(i);
    const std::function<glm::mat4(int)> worldOf = [&](int node) {
        glm::mat4 m(1);
        for (std::size_t guard = 0; node >= 0 && guard < model.nodes.size(); ++guard) {
            m = localTransform(model.nodes[static_cast<std::size_t>(node)]) * m;
            node = parentOf[static_cast<std::size_t>(node)];
        }
        return m;
    };
    const bool skinned = !model.skins.empty();
    Skeleton skeleton;
    std::vector<int> order, jointOfNode(model.nodes.size(), -1);
    if (skinned && !readSkeleton(model, parentOf, worldOf, skeleton, order, jointOfNode, error))
        return false;
    bool anyUv = false;
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& prim : mesh.primitives)
            anyUv = anyUv || prim.attributes.count("TEXCOORD_0") > 0;
    MeshBuilder builder(out, skinned, !anyUv);
    // Nodes are walked from the scene's roots; a node met again on its own path (a cycle in a
    // broken file) is not followed. `joint` is the nearest joint at or above the node.
    std::vector<bool> onPath(model.nodes.size(), false);
    const std::function<void(int, const glm::mat4&, int)> visit =
        [&](int index, const glm::mat4& parent, int joint) {
            if (index < 0 || index >= static_cast<int>(model.nodes.size())) return;
            const auto i = static_cast<std::size_t>(index);
            if (onPath[i]) return;
            onPath[i] = true;
            const tinygltf::Node& node = model.nodes[i];
            const glm::mat4 world = parent * localTransform(node);
            if (jointOfNode[i] >= 0) joint = jointOfNode[i];
            if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size()))
                for (const tinygltf::Primitive& prim :
                     model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                    // A skinned mesh's own node transform does not apply: its joints place it.
                    if (skinned && node.skin == 0)
                        builder.addPrimitive(model, prim, glm::mat4(1), {&order, -1});
                    else
                        builder.addPrimitive(model, prim, world, {nullptr, joint});
                }
            for (int child : node.children) visit(child, world, joint);
            onPath[i] = false;
        };
    if (!model.scenes.empty()) {
        const int scene =
            model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                ? model.defaultScene
                : 0;
        for (int root : model.scenes[static_cast<std::size_t>(scene)].nodes)
            visit(root, glm::mat4(1), -1);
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
    builder.finish();
    if (rig && skinned) {
        rig->skeleton = std::move(skeleton);
        readClips(model, jointOfNode, rig->clips);
    }
    return true;
}

}  // namespace hf
