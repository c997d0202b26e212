// Euler conversions and the shared blend and distance formulas.
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace hf {

Quat EulerToQuat(Vec3 e) {
    const Vec3 r = glm::radians(e);
    const Quat pitch = glm::angleAxis(r.x, kRight);
    const Quat yaw = glm::angleAxis(r.y, kUp);
    const Quat roll = glm::angleAxis(r.z, kForward);
    return glm::normalize(yaw * pitch * roll);
}

float WrapAngle360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360.
    return a >= 360.0f ? 0.0f : a;
}

Vec3 QuatToEuler(Quat q) {
    // For M = Ry * Rx * Rz: m12 = -sin(pitch), m02 = sin(yaw)cos(pitch), m22 = cos(yaw)cos(pitch),
    // m10 = cos(pitch)sin(roll), m11 = cos(pitch)cos(roll). glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float m12 = m[2][1];
    float pitch, yaw, roll;
    if (std::abs(m12) < 0.999999f) {
        pitch = std::asin(std::clamp(-m12, -1.0f, 1.0f));
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
        pitch = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {WrapAngle360(glm::degrees(pitch)), WrapAngle360(glm::degrees(yaw)),
            WrapAngle360(glm::degrees(roll))};
}

float Blend(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Vec3 Blend(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float HorizontalDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::dot(forward, forward) < 1e-12f) return IdentityQuat();
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward is parallel to up: any right axis will do; keep it stable.
        r = glm::cross(kForward, f);
        if (glm::dot(r, r) < 1e-12f) r = kRight;
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace hf
