// The enumerations the whole game shares: whether the player is chased, and an enemy's state.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"

enum class PlayerStates : std::int32_t { GettingChased = 0, IDK = 1 };

enum class AIStates : std::int32_t {
    Nothing = 0,
    DoingSomething = 1,
    Patroling = 2,
    Seen = 3,
    ChasingPlayer = 4,
    Attacking = 5,
    LookingLastPlayerPosition = 6,
    Dead = 7,
};

// The empty holder the enumerations belong to; scenes may carry it, it does nothing.
class CustomEnums : public hf::Component {
    HF_COMPONENT(CustomEnums)
public:
    static void Describe(hf::TypeBuilder<CustomEnums>&) {}
};

template <>
struct hf::EnumNames<PlayerStates> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<PlayerStates, const char*>>& names();
};

template <>
struct hf::EnumNames<AIStates> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<AIStates, const char*>>& names();
};
