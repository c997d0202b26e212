// What pose a skinned model shows for its animator: the clip named like the current state, at
// the state's time, blended from the state it left while the cross-fade lasts. Plain math over
// the animator's clocks, so headless tests reach it; the window's renderer draws the result.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Pose.h"

namespace hf {

class MeshRenderer;

const Clip* FindClip(const std::vector<Clip>& clips, const std::string& name);

// The pose `animator` shows with `clips`. A looping state goes round its clip, one that does not
// loop holds the clip's last pose. A state with no clip of its name holds the pose the model
// had when the state began (the clip it left, stopped there; the rest pose when that state had
// none either). False when the current state has no clip.
bool AnimatorPose(const Animator& animator, const Skeleton& skeleton,
                  const std::vector<Clip>& clips, Pose& out, Pose& scratch);

// The animator whose states a skinned mesh renderer plays: the nearest one on its own object
// or above it, or none.
const Animator* AnimatorFor(const MeshRenderer& renderer);

}  // namespace hf
