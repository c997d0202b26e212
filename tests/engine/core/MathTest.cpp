// Euler angle conversions and the shared blend formula.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace hf {
namespace {

void ExpectAngleNear(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    if (d > 180) d = 360 - d;
    EXPECT_LT(d, 1e-2f) << a << " vs " << b;
}

TEST(Euler, RoundTripsAndReadsBackInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},   {-10, -20, -30}, {80, 0, 0},
                          {-80, 45, 0},  {0, 359.5f, 0}, {45, 180, 90},   {89, 10, 5},
                          {30, -170, 170}};
    for (Vec3 e : cases) {
        const Vec3 back = QuatToEuler(EulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same orientation, whatever the angles chosen.
        const Quat a = EulerToQuat(e), b = EulerToQuat(back);
        EXPECT_GT(std::abs(glm::dot(a, b)), 0.9999f) << e.x << "," << e.y << "," << e.z;
        if (std::abs(e.x) < 89.9f) {
            ExpectAngleNear(back.x, e.x);
            ExpectAngleNear(back.y, e.y);
            ExpectAngleNear(back.z, e.z);
        }
    }
}

TEST(Euler, DirectionsFollowTheConventions) {
    const Vec3 lookDown = EulerToQuat({30, 0, 0}) * kForward;
    EXPECT_LT(lookDown.y, 0);  // positive pitch looks down
    const Vec3 turnRight = EulerToQuat({0, 90, 0}) * kForward;
    EXPECT_NEAR(turnRight.x, 1, 1e-5);  // positive yaw turns forward toward +x
    // Roll first, then pitch, then yaw: pitch is about the yawed right axis.
    const Quat q = EulerToQuat({30, 90, 0});
    const Vec3 f = q * kForward;
    EXPECT_NEAR(f.x, std::cos(glm::radians(30.0f)), 1e-5);
    EXPECT_NEAR(f.y, -0.5f, 1e-5);
}

TEST(Euler, StraightDownReadsBackAsNinety) {
    const Vec3 back = QuatToEuler(EulerToQuat({90, 40, 0}));
    ExpectAngleNear(back.x, 90);
    const Vec3 f = EulerToQuat(back) * kForward;
    EXPECT_NEAR(f.y, -1, 1e-4);
}

TEST(Blend, ClampsItsFraction) {
    EXPECT_FLOAT_EQ(Blend(1, 3, -1), 1);
    EXPECT_FLOAT_EQ(Blend(1, 3, 0.5f), 2);
    EXPECT_FLOAT_EQ(Blend(1, 3, 7), 3);
    EXPECT_FLOAT_EQ(HorizontalDistance({0, 5, 0}, {3, -9, 4}), 5);
}

}  // namespace
}  // namespace hf
