// Vectors, rotations and the few formulas every part of the game shares (glm underneath).
// Coordinates: x right, y up, z forward. Rotations use the ordinary right-handed formulas, so a
// positive turn about +x looks down and a positive turn about +y turns forward toward +x.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// How far from the origin, and how large, anything in a level may be, in metres. Beyond this a
// float can no longer tell centimetres apart, and sizes that large overflow the physics and
// navigation grids: scene values outside it are refused at load.
inline constexpr float kWorldLimit = 1e6f;
inline constexpr float kSizeLimit = 1e5f;

inline Quat IdentityQuat() {
    return Quat(1, 0, 0, 0);
}

// Euler angles in degrees: pitch about x (positive looks down), yaw about y, roll about z,
// composed roll first, then pitch, then yaw: q = yaw * pitch * roll.
Quat EulerToQuat(Vec3 eulerDegrees);
// The inverse; each angle read back lies in [0, 360).
Vec3 QuatToEuler(Quat q);

// Wraps an angle in degrees into [0, 360).
float WrapAngle360(float degrees);

// a + (b - a) * t with t first clamped into [0, 1].
float Blend(float a, float b, float t);
Vec3 Blend(Vec3 a, Vec3 b, float t);

// Distance with heights ignored: sqrt(dx^2 + dz^2).
float HorizontalDistance(Vec3 a, Vec3 b);

// Rotation that looks along `forward` with `up` kept as close to world up as possible.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);

bool IsFinite(Vec3 v);

}  // namespace hf
