// Trigger contacts: which trigger pairs touch after each step, and the enter / stay / leave
// notifications to the components on both sides.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RigidBody.h"

namespace hf {

namespace {

struct Candidates final : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& out;
    explicit Candidates(std::vector<btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* p) override {
        out.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
        return true;
    }
};

struct Touching final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};

void callAll(GameObject& object, const Ref<Collider>& other, PhysicsWorld::Event::Kind kind) {
    // Callbacks may add, remove or disable anything: hold references, check each time.
    std::vector<Ref<Component>> targets;
    for (auto& c : object.components())
        if (c->alive() && c->activeAndEnabled()) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        Collider* o = other.get();
        if (!c || !o || !c->activeAndEnabled()) continue;
        switch (kind) {
            case PhysicsWorld::Event::Kind::Enter:
                c->OnTriggerEnter(*o);
                break;
            case PhysicsWorld::Event::Kind::Stay:
                c->OnTriggerStay(*o);
                break;
            case PhysicsWorld::Event::Kind::Leave:
                c->OnTriggerLeave(*o);
                break;
        }
    }
}

}  // namespace

// Two colliders that move as one never report to each other: the same object, the capsule and
// what hangs below it, or two colliders riding on the same body.
bool PhysicsWorld::sameParty(const ColliderSlot& a, const ColliderSlot& b) const {
    const GameObject& oa = a.collider->gameObject();
    const GameObject& ob = b.collider->gameObject();
    if (&oa == &ob) return true;
    if (a.kind == SlotKind::Capsule && IsWithin(&ob, &oa)) return true;
    if (b.kind == SlotKind::Capsule && IsWithin(&oa, &ob)) return true;
    if (a.kind == SlotKind::Moving && b.kind == SlotKind::Moving) {
        const RigidBody* ra = oa.GetComponentInParent<RigidBody>();
        if (ra && ra == ob.GetComponentInParent<RigidBody>()) return true;
    }
    return false;
}

bool PhysicsWorld::overlapping(ColliderSlot& a, ColliderSlot& b) {
    Touching t;
    world_->contactPairTest(a.object.get(), b.object.get(), t);
    return t.hit;
}

// A pair counts when one side is a trigger and at least one side can move (a rigid body's
// collider or the character capsule): static level pieces touching a trigger volume are not
// news. Each pair is found from its moving side.
void PhysicsWorld::detectTriggers() {
    std::vector<Contact> now;
    std::vector<btCollisionObject*> found;
    // A pair needs a trigger on one side. A moving trigger looks for everything it touches; a
    // moving collider that is not one only needs to look for static triggers (it is found from
    // the moving trigger's side), so with none in the world it does not look at all. Each pair
    // is tested for touching in the order it always was: from its moving side, and between two
    // moving colliders from the one registered first.
    const bool staticTriggers = std::any_of(statics_.begin(), statics_.end(),
                                            [](const auto* s) { return s->inWorld && s->trigger; });
    for (ColliderSlot* m : movers_) {
        if (!m->inWorld || (!m->trigger && !staticTriggers)) continue;
        btVector3 lo, hi;
        m->object->getCollisionShape()->getAabb(m->object->getWorldTransform(), lo, hi);
        found.clear();
        Candidates cb(found);
        broadphase_->aabbTest(lo, hi, cb);
        ++triggerQueries_;
        for (btCollisionObject* o : found) {
            ColliderSlot* s = slotOf(o);
            if (!s || s == m || !s->inWorld) continue;
            if (!m->trigger && !(s->trigger && !s->moving())) continue;
            // Two moving triggers both look: the one registered first keeps the pair.
            if (s->moving() && s->trigger && s->serial < m->serial) continue;
            ColliderSlot& first = s->moving() && s->serial < m->serial ? *s : *m;
            ColliderSlot& second = &first == m ? *s : *m;
            if (sameParty(first, second) || !overlapping(first, second)) continue;
            Contact c;
            c.sa = first.serial < second.serial ? &first : &second;
            c.sb = c.sa == &first ? &second : &first;
            c.a = c.sa->serial;
            c.b = c.sb->serial;
            now.push_back(c);
        }
    }
    // A switched-off capsule is out of the world but has not left its volumes: its pairs carry
    // over silently (no stays either) until it is back and this test can settle them.
    for (const Contact& c : contacts_)
        if (c.sa->held || c.sb->held) now.push_back(c);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    const bool tracing = scene_.engine().trace().enabled();
    auto event = [&](Event::Kind kind, const Contact& c) {
        Event e;
        e.kind = kind;
        ColliderSlot* t = c.sa->trigger ? c.sa : c.sb;
        ColliderSlot* o = t == c.sa ? c.sb : c.sa;
        e.trigger = t->collider;
        e.other = o->collider;
        e.a = c.a;
        e.b = c.b;
        if (tracing && kind != Event::Kind::Stay) {
            e.triggerPath = t->collider->gameObject().path();
            e.otherPath = o->collider->gameObject().path();
        }
        return e;
    };
    // Enters, then stays, then leaves: a leave is the last word of its step.
    std::vector<Event> enters, stays, leaves;
    auto p = contacts_.begin();
    auto n = now.begin();
    while (p != contacts_.end() || n != now.end()) {
        if (n == now.end() || (p != contacts_.end() && *p < *n)) {
            leaves.push_back(event(Event::Kind::Leave, *p++));
        } else if (p == contacts_.end() || *n < *p) {
            enters.push_back(event(Event::Kind::Enter, *n++));
        } else {
            if (!n->sa->held && !n->sb->held) stays.push_back(event(Event::Kind::Stay, *n));
            ++n;
            ++p;
        }
    }
    contacts_ = std::move(now);
    for (auto* list : {&enters, &stays, &leaves})
        for (Event& e : *list) pendingEvents_.push_back(std::move(e));
}

void PhysicsWorld::dropContacts(ColliderSlot& s, LeaveCause cause) {
    const bool tracing = scene_.engine().trace().enabled();
    std::erase_if(contacts_, [&](const Contact& c) {
        if (c.sa != &s && c.sb != &s) return false;
        Event e;
        e.kind = Event::Kind::Leave;
        ColliderSlot* t = c.sa->trigger ? c.sa : c.sb;
        ColliderSlot* o = t == c.sa ? c.sb : c.sa;
        e.trigger = t->collider;
        e.other = o->collider;
        e.a = c.a;
        e.b = c.b;
        // The side being removed hears nothing more.
        if (cause == LeaveCause::Removed) {
            e.toTrigger = t != &s;
            e.toOther = o != &s;
        }
        if (tracing) {
            e.triggerPath = t->collider->gameObject().path();
            e.otherPath = o->collider->gameObject().path();
        }
        pendingEvents_.push_back(std::move(e));
        return true;
    });
}

bool PhysicsWorld::deliveriesAllowed() const {
    // While the scene is torn down (or replaced) nobody hears anything.
    return Engine::HasCurrent() && scene_.engine().scene() == &scene_;
}

void PhysicsWorld::flushEvents() {
    if (pendingEvents_.empty()) return;
    std::vector<Event> events;
    events.swap(pendingEvents_);
    if (!deliveriesAllowed()) return;
    Trace& trace = scene_.engine().trace();
    for (const Event& e : events) {
        if (!e.trigger || !e.other) continue;
        if (e.kind != Event::Kind::Leave) {
            Contact key;
            key.a = e.a;
            key.b = e.b;
            if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) continue;
        }
        if (e.kind != Event::Kind::Stay && trace.enabled())
            trace.Emit(e.kind == Event::Kind::Enter ? "trigger_enter" : "trigger_leave",
                       {{"trigger", e.triggerPath}, {"other", e.otherPath}});
        if (e.toTrigger)
            if (Collider* t = e.trigger.get(); t && !t->gameObject().removed())
                callAll(t->gameObject(), e.other, e.kind);
        if (e.toOther)
            if (Collider* o = e.other.get(); o && !o->gameObject().removed())
                callAll(o->gameObject(), e.trigger, e.kind);
    }
}

}  // namespace hf
