// The scene check's look at model files: an animator state that a skinned model it drives has
// no clip for (the model would hold its pose there). Reads the files, draws nothing.
#pragma once

#include <string>

namespace hf {

class CheckReport;
class Scene;

// For each mesh renderer of the scene (templates and inactive objects included) whose file is
// a skinned model, every state of its animator (AnimatorFor) without a clip of that name.
// Files that are missing or unreadable are left to the renderer's own messages.
void CheckModelClips(const Scene& scene, const std::string& contentDir, CheckReport& report);

}  // namespace hf
