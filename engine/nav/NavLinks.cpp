// Crossing navigation links: the crowd only reports that an agent reached one; the world takes
// the agent out of the crowd, walks it across at its own speed and puts it back at the far end.
#include <recastnavigation/DetourCommon.h>

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavInternal.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// The crowd would take a link on its own in its next update, with a quick slide of its own
// whose state stays behind in the agent's slot. Taking it here first, with the same test the
// crowd uses (a little sooner), lets the agent cross at its own speed. Should the crowd still
// get there first, its own crossing runs and the agent reports being on the link all the same.
void NavWorld::beginLink(AgentRecord& r) {
    dtCrowdAgent* ca = dt_->crowd->getEditableAgent(r.crowdIndex);
    const int n = ca->ncorners;
    if (ca->state != DT_CROWDAGENT_STATE_WALKING || !r.requested ||
        ca->targetState != DT_CROWDAGENT_TARGET_VALID || n == 0 ||
        !(ca->cornerFlags[n - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION))
        return;
    const float reach = ca->params.radius * 2.5f;
    if (dtVdist2DSqr(ca->npos, &ca->cornerVerts[(n - 1) * 3]) > reach * reach) return;
    dtPolyRef refs[2];
    float start[3], end[3];
    if (!ca->corridor.moveOverOffmeshConnection(ca->cornerPolys[n - 1], refs, start, end,
                                                dt_->query))
        return;
    // The crossing starts where the agent stands.
    const Vec3 pos = onGround(nav::ToVec(ca->npos));
    dt_->crowd->removeAgent(r.crowdIndex);
    r.crowdIndex = -1;
    AgentRecord::Crossing& c = r.link;
    c.active = true;
    c.position = pos;
    c.path = {nav::ToVec(start), nav::ToVec(end)};
    c.next = 0;
    const Vec3 first = glm::distance(pos, c.path[0]) > 1e-3f ? c.path[0] : c.path[1];
    const Vec3 toward = first - pos;
    c.velocity = glm::length(toward) > 1e-6f ? glm::normalize(toward) * r.agent.speed : Vec3(0);
}

void NavWorld::advanceLink(AgentRecord& r, float dt) {
    const NavAgent& a = r.agent;
    AgentRecord::Crossing& c = r.link;
    if (a.isStopped || a.speed <= 0) {
        c.velocity = Vec3(0);
        return;
    }
    float budget = a.speed * dt;
    Vec3 p = c.position;
    Vec3 dir(0);
    while (budget > 0 && c.next < c.path.size()) {
        const Vec3 target = c.path[c.next];
        const float d = glm::distance(p, target);
        if (d > 1e-6f) dir = (target - p) / d;
        if (d <= budget) {
            p = target;
            budget -= d;
            ++c.next;
        } else {
            p += dir * budget;
            budget = 0;
        }
    }
    c.position = p;
    c.velocity = dir * a.speed;
    if (c.next >= c.path.size()) finishLink(r);
}

void NavWorld::finishLink(AgentRecord& r) {
    placeAgain(r, r.link.position);
}

}  // namespace hf
