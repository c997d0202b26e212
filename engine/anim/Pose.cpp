// Sampling, blending and composing skeletal poses.
#include "engine/anim/Pose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hf {

// Carries an animation from clock to skinning matrices. ClipTime turns a state's seconds into a
// time inside the clip, SampleClip writes the channels' values at that time over a copy of the
// rest pose, and BlendPoses can mix two such results. JointMatrices then chains the local
// transforms down the hierarchy.
glm::mat4 JointPose::matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), translation) * glm::mat4_cast(rotation);
    // A point is scaled first, then rotated, then moved, so the scale acts along the joint's own
    // axes.
    return glm::scale(m, scale);
}

int Skeleton::find(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

float ClipTime(const Clip& clip, float seconds, bool loop) {
    // A clip without length leaves here, since fmod by zero would give NaN.
    if (clip.duration <= 0 || seconds <= 0) return 0;
    if (!loop) return std::min(seconds, clip.duration);
    // With a duration of 2, 5 seconds in samples at 1 when looping and at 2 when not; exactly 2
    // wraps to 0.
    return std::fmod(seconds, clip.duration);
}

namespace {

// Keys store w last, while the constructor takes it first.
Quat asQuat(const Vec4& v) {
    return glm::normalize(Quat(v.w, v.x, v.y, v.z));
}

// The shorter arc: q and -q are the same turn.
Quat slerpShort(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

}  // namespace

void SampleClip(const Clip& clip, const Skeleton& skeleton, float time, Pose& out) {
    out = skeleton.rest;
    for (const ClipChannel& ch : clip.channels) {
        if (ch.joint < 0 || static_cast<std::size_t>(ch.joint) >= out.size()) continue;
        const std::size_t keys = std::min(ch.times.size(), ch.values.size());
        if (keys == 0) continue;
        // The last key at or before `time`, and how far it is towards the next one.
        const auto next = std::upper_bound(ch.times.begin(), ch.times.begin() + keys, time);
        // With keys at 0, 1 and 2, time 1.5 gives i0 = 1, i1 = 2 and t = 0.5. Before the first key
        // both are 0; past the last, i1 is pulled back to equal i0, so t stays 0 and that key
        // holds.
        std::size_t i1 = static_cast<std::size_t>(next - ch.times.begin());
        std::size_t i0 = i1 == 0 ? 0 : i1 - 1;
        if (i1 >= keys) i1 = keys - 1;
        float t = 0;
        if (i1 != i0 && ch.interpolation == ClipChannel::Interpolation::Linear) {
            const float span = ch.times[i1] - ch.times[i0];
            t = span > 0 ? std::clamp((time - ch.times[i0]) / span, 0.0f, 1.0f) : 0.0f;
        }
        JointPose& j = out[static_cast<std::size_t>(ch.joint)];
        const Vec4& a = ch.values[i0];
        const Vec4& b = ch.values[i1];
        switch (ch.path) {
            case ClipChannel::Path::Translation:
                j.translation = glm::mix(Vec3(a), Vec3(b), t);
                break;
            case ClipChannel::Path::Scale:
                j.scale = glm::mix(Vec3(a), Vec3(b), t);
                break;
            case ClipChannel::Path::Rotation:
                j.rotation = slerpShort(asQuat(a), asQuat(b), t);
                break;
        }
    }
}

void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (a.size() != b.size()) {
        out = b;
        return;
    }
    // When `out` is also `a` or `b` the sizes already match, so nothing moves, and each component
    // is read before it is overwritten.
    out.resize(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        out[i].translation = glm::mix(a[i].translation, b[i].translation, t);
        out[i].scale = glm::mix(a[i].scale, b[i].scale, t);
        out[i].rotation = slerpShort(a[i].rotation, b[i].rotation, t);
    }
}

void JointMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out) {
    const std::size_t n = std::min(skeleton.size(), pose.size());
    out.resize(n);
    // Parents come before their children, so one pass finds every joint's place in the model;
    // `out` holds those places until the inverse bind matrices are applied below.
    for (std::size_t i = 0; i < n; ++i) {
        const int parent = skeleton.parents[i];
        // A parent index that is not lower than the joint's own has no finished matrix yet, so it
        // is treated like a root.
        const glm::mat4 above = parent >= 0 && static_cast<std::size_t>(parent) < i
                                    ? out[static_cast<std::size_t>(parent)]
                                : i < skeleton.rootParents.size() ? skeleton.rootParents[i]
                                                                  : glm::mat4(1);
        out[i] = above * pose[i].matrix();
    }
    // This needs its own pass: applied earlier, a parent's inverse bind would leak into its
    // children. Joints without an entry keep their plain place.
    for (std::size_t i = 0; i < n && i < skeleton.inverseBind.size(); ++i)
        out[i] = out[i] * skeleton.inverseBind[i];
}

}  // namespace hf
