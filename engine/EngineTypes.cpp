// The one list of the engine's own component types that scene files may name.
#include "engine/EngineTypes.h"

#include "engine/core/Registry.h"
// -- engine piece headers --
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavLink.h"
#include "engine/nav/NavSettings.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Timeline.h"
#include "engine/ui/Application.h"
#include "engine/ui/Widgets.h"

namespace hf {

// Hands the engine's component classes, from navigation and physics through animation, sound and
// widgets to rendering, to the given Registry, one Add call per class. The function keeps no state
// of its own, so what it sets up belongs to the registry passed in. A further component class
// needs two edits here, the include of its header above and an Add line in this body, since
// nothing is discovered by itself.
void RegisterEngineTypes(Registry& r) {
    // -- engine piece types --
    r.Add<NavAgent>();
    r.Add<NavLink>();
    r.Add<NavSettings>();
    r.Add<BoxCollider>();
    r.Add<SphereCollider>();
    r.Add<CapsuleCollider>();
    r.Add<MeshCollider>();
    r.Add<CharacterCapsule>();
    r.Add<RigidBody>();
    r.Add<Animator>();
    r.Add<AudioClips>();
    r.Add<AudioSource>();
    r.Add<Canvas>();
    r.Add<Slider>();
    r.Add<Text>();
    r.Add<RtlLabel>();
    r.Add<Dropdown>();
    r.Add<Button>();
    r.Add<Image>();
    r.Add<Camera>();
    r.Add<MeshRenderer>();
    r.Add<Light>();
    r.Add<ParticleEffect>();
    r.Add<SceneLighting>();
    r.Add<TimelinePlayer>();
    r.Add<Application>();
}

}  // namespace hf
