// Components' access to their engine and their timed sequences.
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

// Reaches the engine through the owning object's scene, so the calls here need owner_ to be set;
// sequences are started and stopped with this component passed along as the one they belong to.
Engine& Component::engine() const { return owner_->scene().engine(); }

bool Component::ReportedAtLoad(std::string_view field) const {
    return engine().ReportedAtLoad(*this, field);
}

void Component::StartSequence(std::string name, Sequence seq) {
    engine().sequences().Start(*this, std::move(name), std::move(seq));
}

void Component::StopSequences(const std::string& name) { engine().sequences().Stop(*this, &name); }

void Component::StopAllSequences() { engine().sequences().Stop(*this, nullptr); }

}  // namespace hf
