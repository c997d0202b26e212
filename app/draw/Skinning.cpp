// The skinned programs, poses from animators and the joint uniforms.
#include "app/draw/Skinning.h"

#include <glm/gtc/type_ptr.hpp>

#include "app/draw/GlProgram.h"
#include "app/draw/Shaders.h"
#include "engine/anim/AnimatorPose.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace hf {

namespace {

// Draws skinned meshes with twins of the plain scene and depth programs, built from the same
// bodies with the joint functions put in front. BeginFrame empties the cached joint rows; the
// first draw of a renderer after it poses the skeleton in rowsFor, and later draws in that frame
// reuse the rows. A surface draw carries the plain program's uniform values over to the twin, so
// those must be set, and that program in use, beforehand. Both kinds of draw put the plain program
// back in use when they finish.
bool IsFloatUniform(GLenum type) {
    // This list decides which half of Staged a value is read into, and the switch in
    // useWithCopiedUniforms decides which half it is written from. A float type added to one must
    // be added to the other, or the value sent is not the one read.
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 ||
           type == GL_FLOAT_VEC4 || type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4;
}

// Put in front of the scene and depth vertex bodies. Each joint is three rows of its matrix
// (the fourth is always 0 0 0 1), so 64 joints take 192 of the 256 vectors ES 3.0 promises.
// Weights that add up to less than 1 leave the rest of the vertex unmoved.
const char* kSkinFunctions = R"(#define SKINNED
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform vec4 uJoints[192];
mat4 jointMatrix(float j) {
    int i = int(j) * 3;
    vec4 r0 = uJoints[i];
    vec4 r1 = uJoints[i + 1];
    vec4 r2 = uJoints[i + 2];
    return mat4(r0.x, r1.x, r2.x, 0.0, r0.y, r1.y, r2.y, 0.0, r0.z, r1.z, r2.z, 0.0,
                r0.w, r1.w, r2.w, 1.0);
}
// Joints of weight 0 are skipped: most vertices of a low-poly figure follow one joint alone,
// and a software renderer shades vertices in batches that then all skip.
mat4 skinMatrix() {
    mat4 m = jointMatrix(aJoints.x) * aWeights.x;
    if (aWeights.y > 0.0) m += jointMatrix(aJoints.y) * aWeights.y;
    if (aWeights.z > 0.0) m += jointMatrix(aJoints.z) * aWeights.z;
    if (aWeights.w > 0.0) m += jointMatrix(aJoints.w) * aWeights.w;
    float rest = 1.0 - (aWeights.x + aWeights.y + aWeights.z + aWeights.w);
    if (rest > 0.0) m += mat4(rest);
    return m;
}
)";

}  // namespace

void DrawParts(const GpuMesh& mesh, GLint colorLocation, const Vec4& color, bool paletted) {
    // With a palette image bound, or no parts to tell apart, the colour uniform is left as it
    // stands and the whole index range goes out at once.
    if (mesh.parts.empty() || paletted) {
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
        return;
    }
    for (const MeshPart& part : mesh.parts) {
        const Vec4 c = color * part.color;
        glUniform4fv(colorLocation, 1, glm::value_ptr(c));
        // The pointer argument is a byte offset into the bound index buffer, with 4 bytes per
        // index: a part whose firstIndex is 300 starts at byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(part.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(part.firstIndex) * 4));
    }
    // Uniform values stay with the program, so without this a later draw that sets no colour would
    // keep the last part's tint.
    glUniform4fv(colorLocation, 1, glm::value_ptr(color));
}

bool SkinningPass::build(Program& p, GLuint source, const char* name, const char* vertex,
                         const char* fragment, bool es, std::string& error) {
    // The local string keeps the joined text alive while BuildProgram reads it through a bare
    // pointer. The functions come first because SKINNED must be defined before the body tests it.
    const std::string body = std::string(kSkinFunctions) + vertex;
    p.id = BuildProgram({name, body.c_str(), fragment}, es, error);
    if (!p.id) return false;
    p.source = source;
    p.joints = glGetUniformLocation(p.id, "uJoints");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.modelViewProjection = glGetUniformLocation(p.id, "uModelViewProjection");
    // Every uniform of the plain program, element by element, with its place in this one.
    GLint count = 0;
    glGetProgramiv(source, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char uniform[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(source, GLuint(i), sizeof uniform, &length, &size, &type, uniform);
        std::string base(uniform, std::size_t(length));
        // GL reports an array once, as its name with "[0]" and a size. Cutting the suffix lets the
        // loop below name each element: size 3 gives base[0], base[1] and base[2], while an array
        // of size 1 is looked up by its bare name, which GL takes as element 0.
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        for (GLint e = 0; e < size; ++e) {
            const std::string element = size > 1 ? base + "[" + std::to_string(e) + "]" : base;
            const GLint from = glGetUniformLocation(source, element.c_str());
            const GLint to = glGetUniformLocation(p.id, element.c_str());
            // The two programs may place the same uniform differently, hence the pair of
            // locations. A location of -1 means that one of them has no such uniform to set, and
            // the element is left out.
            if (from >= 0 && to >= 0) p.copies.push_back({type, from, to});
        }
    }
    return true;
}

bool SkinningPass::Init(GLuint scene, GLuint depth, bool es, std::string& error) {
    // Calling Init again frees the earlier programs first. This also empties the rigs, so AddRig
    // has to come after Init.
    Shutdown();
    return build(scene_, scene, "skinned scene", kSceneProgram.vertex, kSceneProgram.fragment, es,
                 error) &&
           build(depth_, depth, "skinned shadow depth", kDepthProgram.vertex,
                 kDepthProgram.fragment, es, error);
}

void SkinningPass::Shutdown() {
    if (scene_.id) glDeleteProgram(scene_.id);
    if (depth_.id) glDeleteProgram(depth_.id);
    // Resetting to a zero id makes later draws return early and a second Shutdown delete nothing.
    // The new struct also drops the old copy list, which build only appends to.
    scene_ = {};
    depth_ = {};
    rigs_.clear();
    rows_.clear();
}

void SkinningPass::AddRig(const std::string& file, ModelRig rig) {
    rigs_[file] = std::move(rig);
}

void SkinningPass::BeginFrame() {
    // Renderers come and go (spawned wanderers): past a few hundred the kept rows are let go
    // rather than grow with every one that ever drew.
    if (rows_.size() > 256) rows_.clear();
    // An emptied vector is the mark rowsFor takes as "not posed yet"; clearing instead of erasing
    // keeps its memory for the next pose.
    for (auto& [renderer, rows] : rows_) rows.clear();
}

void SkinningPass::useWithCopiedUniforms(const Program& p) {
    // Every value is read while the source program is still in use, and only then is the
    // skinned program put in use and given them: the web build's GL looks a location up in the
    // program in use, so reading the source's uniforms with the skinned program current fails
    // (and crashes the page).
    staged_.resize(p.copies.size());
    for (std::size_t n = 0; n < p.copies.size(); ++n) {
        const Copy& c = p.copies[n];
        if (IsFloatUniform(c.type))
            glGetUniformfv(p.source, c.from, staged_[n].f);
        else
            glGetUniformiv(p.source, c.from, staged_[n].i);
    }
    glUseProgram(p.id);
    for (std::size_t n = 0; n < p.copies.size(); ++n) {
        const Copy& c = p.copies[n];
        const GLfloat* f = staged_[n].f;
        const GLint* i = staged_[n].i;
        switch (c.type) {
            case GL_FLOAT:
                glUniform1fv(c.to, 1, f);
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(c.to, 1, f);
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(c.to, 1, f);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(c.to, 1, f);
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(c.to, 1, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(c.to, 1, GL_FALSE, f);
                break;
            case GL_INT_VEC2:
                glUniform2iv(c.to, 1, i);
                break;
            case GL_INT_VEC3:
                glUniform3iv(c.to, 1, i);
                break;
            case GL_INT_VEC4:
                glUniform4iv(c.to, 1, i);
                break;
            default:
                // A sampler's value is its texture unit, so the skinned program samples the
                // textures already bound for the plain one.
                glUniform1iv(c.to, 1, i);
                break;  // int, bool and the samplers
        }
    }
}

const std::vector<Vec4>& SkinningPass::rowsFor(const MeshRenderer& r) {
    std::vector<Vec4>& rows = rows_[&r];
    // The shadow and surface draws of one frame share this result, so the figure and its shadow
    // have the same pose.
    if (!rows.empty()) return rows;
    const auto rig = rigs_.find(r.file.path);
    // A file without a rig leaves the rows empty, which both draw methods take as nothing to draw.
    if (rig == rigs_.end()) return rows;
    const Skeleton& skeleton = rig->second.skeleton;
    const Animator* animator = AnimatorFor(r);
    if (!animator) {
        pose_ = skeleton.rest;
    } else if (!AnimatorPose(*animator, skeleton, rig->second.clips, pose_, scratch_)) {
        // The file and state together form the key, so a missing clip is logged once for that
        // pair, not again on each frame or for each renderer.
        const std::string key = r.file.path + "\n" + animator->currentState();
        if (!animator->currentState().empty() && reported_.insert(key).second)
            Log::Content("model file \"" + r.file.path + "\" (on " + r.gameObject().path() +
                         ") has no clip \"" + animator->currentState() +
                         "\" for the state of the animator on \"" + animator->gameObject().path() +
                         "\"; the pose holds");
    }
    JointMatrices(skeleton, pose_, matrices_);
    rows.resize(matrices_.size() * 3);
    for (std::size_t j = 0; j < matrices_.size(); ++j)
        for (int row = 0; row < 3; ++row) {
            const glm::mat4& m = matrices_[j];
            // glm indexes by column first, so one row gathers the same component of all four
            // columns, with the translation in w. Joint 5 fills rows 15 to 17, where jointMatrix
            // in the shader looks for it.
            rows[j * 3 + std::size_t(row)] = Vec4(m[0][row], m[1][row], m[2][row], m[3][row]);
        }
    return rows;
}

void SkinningPass::DrawSurface(const GpuMesh& mesh, const MeshRenderer& r, bool paletted) {
    const std::vector<Vec4>& rows = rowsFor(r);
    if (rows.empty() || !scene_.id) return;
    useWithCopiedUniforms(scene_);
    // glUniform calls act on the program in use, so the joints can only be sent after the switch
    // above.
    glUniform4fv(scene_.joints, GLsizei(rows.size()), glm::value_ptr(rows[0]));
    DrawParts(mesh, scene_.color, r.color, paletted);
    glUseProgram(scene_.source);
}

void SkinningPass::DrawShadow(const GpuMesh& mesh, const MeshRenderer& r,
                              const glm::mat4& modelViewProjection) {
    const std::vector<Vec4>& rows = rowsFor(r);
    if (rows.empty() || !depth_.id) return;
    glUseProgram(depth_.id);
    // The copy list is not used here: the matrix comes from the caller and is set directly.
    glUniformMatrix4fv(depth_.modelViewProjection, 1, GL_FALSE,
                       glm::value_ptr(modelViewProjection));
    glUniform4fv(depth_.joints, GLsizei(rows.size()), glm::value_ptr(rows[0]));
    // Depth has no use for part colours, so one call covers the whole mesh.
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    glUseProgram(depth_.source);
}

}  // namespace hf
