// Skeletal clips as plain data and the math that plays them: a clip sampled at a time gives a
// pose (each joint's translation, rotation and scale), two poses blend into one, and a pose
// becomes the joint matrices a skinned mesh is drawn with. No drawing here, so headless tests
// reach all of it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace hf {

// One joint's place relative to its parent.
struct JointPose {
    Vec3 translation{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    glm::mat4 matrix() const;
};

using Pose = std::vector<JointPose>;

struct Skeleton {
    std::vector<std::string> names;
    // The index of each joint's parent joint, always lower than its own; -1 for a root.
    std::vector<int> parents;
    // For a root joint, the transform of what holds it in the model (identity for the others).
    std::vector<glm::mat4> rootParents;
    Pose rest;
    // From the mesh's space to each joint's space in the pose the mesh was bound in.
    std::vector<glm::mat4> inverseBind;
    std::size_t size() const { return names.size(); }
    int find(const std::string& name) const;
};

// The most joints a skinned mesh is drawn with: the skinned shaders' uniform array holds
// this many (three rows each), within what OpenGL ES 3.0 promises a vertex shader.
inline constexpr std::size_t kMaxJoints = 64;

struct ClipChannel {
    enum class Path : int { Translation, Rotation, Scale };
    enum class Interpolation : int { Linear, Step };
    int joint = 0;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // seconds, rising
    std::vector<Vec4> values;  // xyz (w unused), or a rotation as x, y, z, w
};

struct Clip {
    std::string name;
    float duration = 0;  // the last key's time
    std::vector<ClipChannel> channels;
};

// The time a state `seconds` in samples: a looping state goes round the clip, one that does not
// loop holds its last pose from the clip's end on.
float ClipTime(const Clip& clip, float seconds, bool loop);

// The pose at `time` into the clip (see ClipTime): joints the clip does not move keep their
// rest, times before the first key hold it, rotations take the shorter way.
void SampleClip(const Clip& clip, const Skeleton& skeleton, float time, Pose& out);

// `a` and `b` mixed, `t` 0 being `a` and 1 being `b` (clamped): translations and scales in a
// straight line, rotations along the shorter arc. Poses of different sizes give `b`.
void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out);

// Each joint's matrix from the mesh's bound space into the model's space: the joint's place in
// the model (its parents' times its own) times its inverse bind matrix.
void JointMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out);

}  // namespace hf
