// What the game's trace can say.
#include "app/TraceVocabulary.h"

#include "engine/core/Registry.h"
#include "engine/render/Quality.h"

namespace hf::app {

namespace {

// Every event name a trace line can carry, as docs/trace-format.md lists them (a test keeps the
// two the same).
const char* const kEvents[] = {
    "scene_loaded",
    "object_created",
    "object_removed",
    "object_activated",
    "object_deactivated",
    "hook",
    "call",
    "input",
    "pointer",
    "resolution",
    "touch_controls",
    "store_write",
    "store_erase_all",
    "log",
    "content",
    "time_scale",
    "master_volume",
    "quality",
    "quit",
    "open_url",
    "trigger_enter",
    "trigger_leave",
    "navmesh_baked",
    "navmesh_cached",
    "navmesh_missing",
    "anim_play",
    "anim_param",
    "sound_play",
    "sound_oneshot",
    "sound_stop",
    "sound_end",
    "widget",
    "particles_play",
    "particles_stop",
    "fog",
    "sky",
    "timeline_play",
    "timeline_stopped",
    "look",
    "shake",
    "sight",
    "enemy_hit",
    "reward",
    "ai_state",
    "player_death",
    "checkpoint",
};

// A field of a trace event that carries the value of an enumerated component field.
struct EnumeratedField {
    const char* event;
    const char* field;
    const char* type;       // the component type whose field holds the value
    const char* typeField;  // that field
};
const EnumeratedField kEnumerated[] = {
    {"ai_state", "state", "AIController", "states"},
};

}  // namespace

TraceVocabulary GameTraceVocabulary(const Registry& registry) {
    TraceVocabulary v;
    for (const char* e : kEvents) v.events.insert(e);
    for (const QualitySettings& q : kQualityLevels) v.values["quality"]["name"].insert(q.name);
    for (const EnumeratedField& f : kEnumerated) {
        const TypeInfo* type = registry.Find(f.type);
        const FieldInfo* field = type ? type->FindField(f.typeField) : nullptr;
        if (!field || field->choices.empty()) continue;
        v.values[f.event][f.field] =
            std::set<std::string>(field->choices.begin(), field->choices.end());
    }
    return v;
}

}  // namespace hf::app
