// Names of the shared enumerations, for scene files, the trace and the dump.
#include "Scripts/CustomEnums.h"

#include "engine/core/Registry.h"

// Supplies the text names of the two shared enumerations through their EnumNames specialisations.
// Each table is built on the first call and handed out by reference from then on.
HF_DEFINE_COMPONENT(CustomEnums, hf::Component)

const std::vector<std::pair<PlayerStates, const char*>>& hf::EnumNames<PlayerStates>::names() {
    static const std::vector<std::pair<PlayerStates, const char*>> n = {
        {PlayerStates::GettingChased, "GettingChased"}, {PlayerStates::IDK, "IDK"}};
    return n;
}

const std::vector<std::pair<AIStates, const char*>>& hf::EnumNames<AIStates>::names() {
    // Nothing at compile time ties this list to the enum, so a new AIStates value needs its own
    // entry here.
    static const std::vector<std::pair<AIStates, const char*>> n = {
        {AIStates::Nothing, "Nothing"},
        {AIStates::DoingSomething, "DoingSomething"},
        {AIStates::Patroling, "Patroling"},
        {AIStates::Seen, "Seen"},
        {AIStates::ChasingPlayer, "ChasingPlayer"},
        {AIStates::Attacking, "Attacking"},
        {AIStates::LookingLastPlayerPosition, "LookingLastPlayerPosition"},
        {AIStates::Dead, "Dead"}};
    return n;
}
