// Random numbers from one seeded generator.
#include "engine/core/Random.h"

namespace hf {

int Random::Range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(gen_);
}

float Random::Range(float a, float b) {
    if (b <= a) return a;
    // uniform_real_distribution is half-open; nextafter makes b itself reachable.
    return std::uniform_real_distribution<float>(a, std::nextafter(b, b + 1.0f))(gen_);
}

Vec3 Random::InsideUnitSphere() {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (;;) {
        Vec3 p(d(gen_), d(gen_), d(gen_));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace hf
