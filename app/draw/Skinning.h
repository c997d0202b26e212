// Skinned meshes on the GPU: the skinned variants of the scene and shadow programs, each model
// file's joints and clips, and the joint matrices of every skinned mesh renderer in a frame,
// posed by its animator (engine/anim/AnimatorPose.h). Also draws a mesh's colour parts.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/draw/GpuResources.h"
#include "app/draw/ModelFile.h"

namespace hf {

class MeshRenderer;

// Draws `mesh` with the bound program: in one call when its palette is the bound image
// (`paletted`), else one call per colour part, each in `color` times the part's colour (set at
// `colorLocation`).
void DrawParts(const GpuMesh& mesh, GLint colorLocation, const Vec4& color, bool paletted);

class SkinningPass {
public:
    // Builds the skinned variants of `scene` and `depth`, whose uniforms it copies before each
    // skinned draw, so whatever the scene program is given reaches the skinned one too.
    bool Init(GLuint scene, GLuint depth, bool es, std::string& error);
    void Shutdown();

    // The joints and clips of a skinned model file, kept for its renderers.
    void AddRig(const std::string& file, ModelRig rig);
    // Forgets last frame's poses.
    void BeginFrame();

    // Draws a skinned mesh in place of the scene program, whose uniforms for this item are set;
    // the scene program is bound again afterwards.
    void DrawSurface(const GpuMesh& mesh, const MeshRenderer& r, bool paletted);
    // Draws a skinned mesh into the shadow map with `modelViewProjection`; the depth program is
    // bound again afterwards.
    void DrawShadow(const GpuMesh& mesh, const MeshRenderer& r,
                    const glm::mat4& modelViewProjection);

private:
    struct Copy {
        GLenum type;
        GLint from, to;
    };
    struct Program {
        GLuint id = 0, source = 0;
        GLint joints = -1, color = -1, modelViewProjection = -1;
        std::vector<Copy> copies;
    };
    bool build(Program& p, GLuint source, const char* name, const char* vertex,
               const char* fragment, bool es, std::string& error);
    // Puts `p` in use with the values its source program holds now (the source must be in use).
    void useWithCopiedUniforms(const Program& p);
    struct Staged {
        GLfloat f[16];
        GLint i[4];
    };
    std::vector<Staged> staged_;
    // The renderer's joint rows (three vec4 per joint) for this frame.
    const std::vector<Vec4>& rowsFor(const MeshRenderer& r);

    Program scene_, depth_;
    std::map<std::string, ModelRig, std::less<>> rigs_;
    std::unordered_map<const MeshRenderer*, std::vector<Vec4>> rows_;
    std::set<std::string> reported_;
    Pose pose_, scratch_;
    std::vector<glm::mat4> matrices_;
};

}  // namespace hf
