// Animator states against the clips of the skinned models they drive.
#include "app/draw/ModelCheck.h"

#include <filesystem>
#include <functional>
#include <map>

#include "app/draw/ModelFile.h"
#include "engine/anim/AnimatorPose.h"
#include "engine/core/Check.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace hf {

// Walks the object trees under the scene's roots and templates and reports animator states that
// have no clip of the same name in the model they drive. For each object, walk calls visit, which
// gets the model's rig from rigOf and compares names. Renderers without a file, a usable skinned
// model or an animator are passed over silently.
void CheckModelClips(const Scene& scene, const std::string& contentDir, CheckReport& report) {
    // Each file is read once; an empty clip list with no joints marks one that is not skinned.
    std::map<std::string, ModelRig> rigs;
    const auto rigOf = [&](const std::string& file) -> const ModelRig* {
        auto it = rigs.find(file);
        if (it == rigs.end()) {
            ModelRig rig;
            MeshData mesh;
            std::string error;
            const std::string path = contentDir + "/" + file;
            // A failed load is cached as an empty rig too, so a broken file shared by many
            // renderers is parsed once.
            if (!std::filesystem::exists(path) || !LoadModelFile(path, mesh, error, &rig) ||
                mesh.skin.empty())
                rig = {};
            it = rigs.emplace(file, std::move(rig)).first;
        }
        // Adding entries to a std::map does not move existing ones, so the returned pointer stays
        // valid while other files are read.
        return it->second.skeleton.size() ? &it->second : nullptr;
    };
    const std::function<void(GameObject&)> visit = [&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->typeInfo().IsA(MeshRenderer::StaticType())) continue;
            const auto& r = static_cast<const MeshRenderer&>(*c);
            if (r.file.empty()) continue;
            const ModelRig* rig = rigOf(r.file.path);
            const Animator* animator = rig ? AnimatorFor(r) : nullptr;
            if (!animator) continue;
            // With states "idle" and "run" and only an "idle" clip, one entry is added, for "run".
            for (const AnimatorState& s : animator->states)
                if (!FindClip(rig->clips, s.name))
                    report.Add(r, "file",
                               "\"" + r.file.path + "\" has no clip \"" + s.name +
                                   "\" for the state of the animator on \"" +
                                   animator->gameObject().path() + "\": the model holds its pose");
        }
    };
    const std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        for (GameObject* child : o.children()) walk(*child);
    };
    for (GameObject* root : scene.roots()) walk(*root);
    for (GameObject* t : scene.templates()) walk(*t);
}

}  // namespace hf
