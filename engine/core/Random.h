// The one seedable source of random numbers.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace hf {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed); }

    // Uniform whole number in [a, b); a when b <= a.
    int Range(int a, int b);
    // Uniform number in the closed range [a, b].
    float Range(float a, float b);
    // A point inside the unit ball.
    Vec3 InsideUnitSphere();

private:
    std::mt19937_64 gen_;
};

}  // namespace hf
