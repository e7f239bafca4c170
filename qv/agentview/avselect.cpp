// Selection, targeting and picking.
#include "qv/agentview/avselect.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avghost.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/char/cli/charcliquery.h"

namespace {

// Set together by AgentViewSetCameraPoints and read by the distance and scoring functions, whose
// results are therefore as fresh as the last call of it.
MathVec3 s_eye;
MathVec3 s_target;
MathVec3 s_dir;         // eye to target, unit
MathVec2 s_dir2;        // its x, y part, unit

}  // namespace

void AgentViewSetCameraPoints(const MathVec3& eye, const MathVec3& target) {
    s_eye = eye;
    s_target = target;
    MathVec3 d = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // With eye and target at the same point there is no direction, and a zero vector avoids
    // dividing by zero. The flat direction below does the same for a camera looking straight up or
    // down.
    s_dir = len > 0.0f ? MathVec3{d.x / len, d.y / len, d.z / len} : MathVec3{0.0f, 0.0f, 0.0f};
    float len2 = sqrtf(d.x * d.x + d.y * d.y);
    s_dir2 = len2 > 0.0f ? MathVec2{d.x / len2, d.y / len2} : MathVec2{0.0f, 0.0f};
}

MathVec2 AvSelectGetCameraDir() {
    return s_dir2;
}

MathVec3 AvSelectGetCameraEye() {
    return s_eye;
}

float AvSelectDistanceToEye(const MathVec3& p) {
    float dx = p.x - s_eye.x, dy = p.y - s_eye.y, dz = p.z - s_eye.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Cosine of the angle, in the ground plane, between an offset and the camera direction. An offset
// of zero length counts as straight ahead. Without a flat camera direction other offsets give 0,
// so AvSelectScore then rates by distance alone.
float AvSelectCosine(float dx, float dy) {
    float d = sqrtf(dx * dx + dy * dy);
    if (d <= 0.0f)
        return 1.0f;
    return (dx * s_dir2.x + dy * s_dir2.y) / d;
}

// Scores run from 0 to 1. The near term fades out at 168 units and counts whatever the angle;
// beyond that only the facing term is left. So 84 units dead ahead gives about 0.95 and 84 units
// to the side about 0.54, while 1000 units gives 0.77 ahead and 0 to the side.
float AvSelectScore(float d, float a) {
    // Written as a negation so that a NaN distance also scores 0.
    if (!(d * d <= 1562500.0f))
        return 0.0f;
    float nearTerm = (168.0f - d) / 168.0f;
    float farTerm = (12499.997f - d) / 12499.997f;
    if (nearTerm < 0.0f)
        nearTerm = 0.0f;
    if (farTerm < 0.0f)
        farTerm = 0.0f;
    float facing = 0.0f;
    // Facing starts at a cosine of 0.5, which is 60 degrees off the camera direction, and is cubed
    // so that it rises steeply near the centre: 0.75 gives 0.125.
    if (a > 0.5f) {
        float f = (a - 0.5f) * 2.0f;
        facing = f * f * f;
    }
    float inv = 1.0f - nearTerm;
    return ((1.0f - inv * inv) * 0.2f + nearTerm + (farTerm - nearTerm) * facing) / 1.2f;
}

// Falls linearly with the stickiness: 0.2 gives 1.1, 0.1 gives 1.05, and 0 or less gives 1, which
// is no advantage.
float AvSelectStickinessFactor(float stickiness) {
    return stickiness <= 0.0f ? 1.0f : 1.0f + (stickiness / 0.2f) * 0.100000024f;
}

// Lower is better. Distance dominates: a half turn adds just 10, so a view 300 units straight
// behind scores 310, while a weight of 1 costs as much as 750 units.
float AvSelectCycleScore(float angleDiff, float distance, float weight) {
    return angleDiff * 3.1830988f + distance + 750.0f * weight;
}


// ---- state ----

namespace {

const unsigned SELECT_TEXTURE_FLAGS = 32;
const float SELECT_STICKINESS = 0.2f;
const unsigned SELECT_SCORE_MASK = 0x1F808;
const unsigned SELECT_NEAREST_MASK = 0x301FE80;
const float SELECT_SCORE_RANGE_SQUARED = 1562500.0f;    // 1250 units
const float SELECT_NEAREST_SQUARED = 40000.0f;          // 200 units
const uint32_t CLASS_FLAG_NO_RETARGET = 0x10000;
const unsigned SELECT_GROUND_TARGET_FILE = 9097;

// Agent ids are kept instead of view pointers, with 0 for none, and each use looks the view up
// again. The manual target, when set, is the one shown; otherwise the automatic one is.
struct {
    unsigned autoTarget, manualTarget, cursorAgent;
    // The character whose view was removed while it was the manual target; AvSelectOnViewCreated
    // selects it again if its view returns.
    unsigned pendingManual;
    // The selection code here only tests whether these are null: the first turns on BestScored,
    // the second Nearest as the fallback.
    void* filter1;
    void* filter2;
    // Updates left until the next timed reselect.
    unsigned countdown;
    float stickiness;
    // Held between the two AvSelectSuspend calls.
    unsigned savedManual, savedCursor;
    HGrTexture texSelect, texSelectDashed;
    ViewGhost* targetCursor;
} s_sel;

// State of stepping through targets. Visited views are chained through a link inside the view
// itself, so being linked means visited, and a view must leave through AvSelectRemoveFromCycling
// before it dies.
struct CycleState {
    IAgentView* current = nullptr;
    unsigned mask = 0;
    MathVec2 focus = {0.0f, 0.0f};
    float facing = 0.0f;
    TList<IAgentView> visited{LINK_OFFSET(IAgentView, m_selectLink)};
};
CycleState s_cycle;

HGrTexture LoadRingTexture(unsigned fileId) {
    wchar_t path[4];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, SELECT_TEXTURE_FLAGS);
    if (!texture)
        LogMsg(LOG_SEVERITY_WARNING, "AvSelectInitialize: no ring texture %u", fileId);
    return texture;
}

// Whether a view may become the target again after its view came back:
// not a character whose class record carries the no-retarget flag.
bool MayRetarget(unsigned agentId) {
    IAgentView* view = ManagerFindAgent(agentId);
    if (!view)
        return false;
    if (view->ViewType() != AGENT_VIEW_TYPE_CHAR)
        return true;
    // A character without a record is allowed; an agent without a view was already refused above,
    // which callers rely on before AvSelectSetTargets.
    const uint32_t* record = CharCliGetPlayerCharRecord(agentId);
    return !record || !(record[4] & CLASS_FLAG_NO_RETARGET);
}

// The automatic target gets the secondary mark while another manual target
// is shown that is not a foe's character.
unsigned SecondaryOf(unsigned manual, unsigned autoTarget) {
    if (!manual || manual == autoTarget)
        return 0;
    if (ManagerFindCharAgent(manual) && AgentViewGetAllegiance(manual) == 3)
        return 0;
    return autoTarget;
}

}  // namespace

void AvSelectInitialize() {
    // Releases the textures and unlinks the visited views of an earlier start, so initializing
    // again does not leak them.
    AvSelectShutdown();
    s_sel.autoTarget = s_sel.manualTarget = s_sel.cursorAgent = 0;
    s_sel.pendingManual = 0;
    s_sel.filter1 = s_sel.filter2 = nullptr;
    s_sel.countdown = 0;
    s_sel.stickiness = 0.0f;
    s_sel.savedManual = s_sel.savedCursor = 0;
    s_sel.texSelect = LoadRingTexture(9089);
    s_sel.texSelectDashed = LoadRingTexture(9091);
}

void AvSelectShutdown() {
    HandleCloseSafe(s_sel.texSelect);
    HandleCloseSafe(s_sel.texSelectDashed);
    s_sel.texSelect = s_sel.texSelectDashed = nullptr;
    // Unlinking takes the head off the list, which ends the loop; the views themselves are left
    // alone.
    while (IAgentView* view = s_cycle.visited.Head())
        view->m_selectLink.Unlink();
    s_cycle.current = nullptr;
    s_cycle.mask = 0;
    s_sel.autoTarget = s_sel.manualTarget = s_sel.cursorAgent = 0;
    s_sel.pendingManual = s_sel.savedManual = s_sel.savedCursor = 0;
    s_sel.filter1 = s_sel.filter2 = nullptr;
    s_sel.targetCursor = nullptr;    // the ghosts go with their own module
}

HMapOverlay AvSelectCreateRing(float radius, unsigned art) {
    // The rings use textures loaded by AvSelectInitialize, so that has to run first.
    if (!(art < SELECT_ART)) {
        AssertFail("art < SELECT_ART", __FILE__, __LINE__);
        return nullptr;
    }
    switch (art) {
        case 0: {
            const unsigned flags[1] = {18};
            HMapOverlay ring = MapOverlayCreate(radius, 1, &s_sel.texSelectDashed, flags);
            const MapOverlayLayerData data[1] = {{0, 6, 0.7853982f}};
            if (ring)
                MapOverlaySetLayerData(ring, 1, data);
            return ring;
        }
        case 1: {
            const HGrTexture textures[2] = {s_sel.texSelect, s_sel.texSelect};
            const unsigned flags[2] = {6, 6};
            HMapOverlay ring = MapOverlayCreate(radius, 2, textures, flags);
            const MapOverlayLayerData data[5] = {
                {0, 3, 0.25f}, {0, 5, 0.33333334f}, {1, 3, 0.25f}, {1, 5, 0.33333334f}, {1, 4, 1.5f}};
            if (ring)
                MapOverlaySetLayerData(ring, 5, data);
            return ring;
        }
        // Every other art below SELECT_ART gets the plain single layer ring without layer data.
        default: {
            const unsigned flags[1] = {2};
            return MapOverlayCreate(radius, 1, &s_sel.texSelect, flags);
        }
    }
}

// ---- targets ----

void AvSelectSetTargets(unsigned manual, unsigned autoTarget) {
    // Either id without a view refuses the whole change, so a caller must drop a vanished agent
    // from both arguments.
    if (manual && !ManagerFindAgent(manual)) {
        AssertFail("!(manualAgentId && !ManagerFindAgent(manualAgentId))", __FILE__, __LINE__);
        return;
    }
    if (autoTarget && !ManagerFindAgent(autoTarget)) {
        AssertFail("!(autoAgentId && !ManagerFindAgent(autoAgentId))", __FILE__, __LINE__);
        return;
    }
    // Done before the early return below: a manual choice cancels the pending one even if
    // selection is off or nothing changes.
    if (manual)
        s_sel.pendingManual = 0;
    if (!ManagerSelectionEnabled() || (manual == s_sel.manualTarget && autoTarget == s_sel.autoTarget))
        return;
    // Marks follow the shown target, not the two roles. Going from automatic 5 alone to manual 7
    // takes the mark off 5 and puts it on 7, and 5 gets the secondary mark unless 7 is a foe's
    // character.
    unsigned oldShown = s_sel.manualTarget ? s_sel.manualTarget : s_sel.autoTarget;
    unsigned newShown = manual ? manual : autoTarget;
    if (oldShown != newShown) {
        if (IAgentView* view = ManagerFindAgent(oldShown))
            view->SetTargeted(false);
        if (IAgentView* view = ManagerFindAgent(newShown))
            view->SetTargeted(true);
    }
    // Worked out from the stored ids, so this has to happen before they are overwritten below.
    unsigned oldSecondary = SecondaryOf(s_sel.manualTarget, s_sel.autoTarget);
    unsigned newSecondary = SecondaryOf(manual, autoTarget);
    if (oldSecondary != newSecondary) {
        if (IAgentView* view = ManagerFindAgent(oldSecondary))
            view->SetSecondaryTarget(false);
        if (IAgentView* view = ManagerFindAgent(newSecondary))
            view->SetSecondaryTarget(true);
    }
    // The changed flags also compare with the stored ids. The message lives on this stack frame,
    // so a receiver must not keep its address.
    AvTargetMessage message = {newShown, oldShown != newShown, autoTarget, autoTarget != s_sel.autoTarget,
                               manual, manual != s_sel.manualTarget};
    // Stored before the broadcast so that receivers asking for the current targets get the new
    // ones.
    s_sel.manualTarget = manual;
    s_sel.autoTarget = autoTarget;
    FrameBroadcastMessage(AV_UI_TARGETS_CHANGED, (uintptr_t)&message, 0);
}

void AgentViewSetManualTarget(unsigned agentId) {
    AvSelectSetTargets(agentId, s_sel.autoTarget);
}

void AgentViewSetCursorAgent(unsigned agentId) {
    if (agentId && !ManagerFindAgent(agentId)) {
        AssertFail("!(agentId && !ManagerFindAgent(agentId))", __FILE__, __LINE__);
        return;
    }
    if (!ManagerSelectionEnabled() || agentId == s_sel.cursorAgent)
        return;
    // The old view loses its hover before the new one gains it, and no message is broadcast,
    // unlike a change of target.
    if (IAgentView* view = ManagerFindAgent(s_sel.cursorAgent))
        view->SetHover(false);
    if (IAgentView* view = ManagerFindAgent(agentId))
        view->SetHover(true);
    s_sel.cursorAgent = agentId;
}

namespace {

// The marker can end by itself; clearing the pointer here keeps the next AgentViewShowGroundTarget
// from destroying a ghost that is already gone.
void GroundTargetEnded(ViewGhost* ghost) {
    if (ghost != s_sel.targetCursor)
        AssertFail("ghost == s_targetCursor", __FILE__, __LINE__);
    s_sel.targetCursor = nullptr;
}

}  // namespace

void AgentViewShowGroundTarget(const MapPoint& point) {
    // The previous marker goes even when selection is off and no new one will be placed.
    if (s_sel.targetCursor) {
        AvGhostDestroy(s_sel.targetCursor);
        s_sel.targetCursor = nullptr;
    }
    if (!ManagerSelectionEnabled())
        return;
    MathVec3 at = {point.x, point.y, 0.0f};
    if (MapGetCurrent())
        at = AvMapPointOnPlane(point.x, point.y, point.plane);
    wchar_t path[4];
    ArchiveFileIdToPath(SELECT_GROUND_TARGET_FILE, path);
    s_sel.targetCursor = AvGhostCreateFromFile(path, 0, 0.0f, &at, GHOST_FLAG_NO_WAIT);
    if (!s_sel.targetCursor) {
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewShowGroundTarget: no marker from file %u",
               SELECT_GROUND_TARGET_FILE);
        return;
    }
    AvGhostSetEndProc(s_sel.targetCursor, GroundTargetEnded);
}

ViewGhost* AvSelectGetGroundTarget() {
    return s_sel.targetCursor;
}

unsigned AgentViewGetTarget() {
    return s_sel.manualTarget ? s_sel.manualTarget : s_sel.autoTarget;
}

unsigned AgentViewGetAutoTarget() {
    return s_sel.autoTarget;
}

unsigned AgentViewGetManualTarget() {
    return s_sel.manualTarget;
}

unsigned AgentViewGetCursorAgent() {
    return s_sel.cursorAgent;
}

void AgentViewSetSelectFilter1(void* filter) {
    // Only switching between null and set reselects at once. Swapping one filter for another waits
    // for the next timed reselect in AvSelectUpdate.
    bool changed = (filter != nullptr) != (s_sel.filter1 != nullptr);
    s_sel.filter1 = filter;
    if (changed)
        AvSelectReselect();
}

void AgentViewSetSelectFilter2(void* filter) {
    bool changed = (filter != nullptr) != (s_sel.filter2 != nullptr);
    s_sel.filter2 = filter;
    if (changed)
        AvSelectReselect();
}

// The candidate of filter 1: the best score, the current automatic target
// favoured while the stickiness lasts.
static unsigned BestScored() {
    TArray<unsigned> agents;
    AgentViewEnumAgents(SELECT_SCORE_MASK, &agents);
    // Distance is measured from the reference point, while the angle comes from the camera
    // direction.
    const MathVec3 ref = ManagerGetReferencePoint();
    const float s = AvSelectStickinessFactor(s_sel.stickiness);
    unsigned bestAgentId = 0;
    float bestScore = 0.0f;
    for (unsigned i = 0; i < agents.Count(); ++i) {
        unsigned agentId = agents.Ptr()[i];
        const MathVec3& p = ManagerFindAgent(agentId)->Position();
        float dx = p.x - ref.x, dy = p.y - ref.y;
        float d2 = dx * dx + dy * dy;
        if (d2 > SELECT_SCORE_RANGE_SQUARED)
            continue;
        float score = AvSelectScore(sqrtf(d2), AvSelectCosine(dx, dy));
        bool wins;
        // The current target holds its advantage in whichever order the agents are listed. With s
        // = 1.1, a current target at 0.50 keeps its place against a rival at 0.54: listed first,
        // it needs beating by 0.55; listed second, it only has to pass 0.491.
        if (agentId == s_sel.autoTarget)
            wins = score > bestScore / s;
        else if (bestAgentId && bestAgentId == s_sel.autoTarget)
            wins = score > bestScore * s;
        else
            wins = score > bestScore;
        if (wins) {
            bestAgentId = agentId;
            bestScore = score;
        }
    }
    // Holds because a win needs a score strictly above 0, so an agent scoring 0 is never chosen.
    if (!((!bestAgentId && !bestScore) || (bestAgentId && bestScore)))
        AssertFail("(!bestAgentId && !bestScore) || (bestAgentId && bestScore)", __FILE__, __LINE__);
    return bestAgentId;
}

// The candidate of filter 2: the nearest within 200 units.
static unsigned Nearest() {
    TArray<unsigned> agents;
    AgentViewEnumAgents(SELECT_NEAREST_MASK, &agents);
    const MathVec3 ref = ManagerGetReferencePoint();
    unsigned best = 0;
    // Starting from the limit makes it the range test as well. Exactly 200 units still counts,
    // ties go to the later agent, and unlike BestScored the height is included.
    float bestD2 = SELECT_NEAREST_SQUARED;
    for (unsigned i = 0; i < agents.Count(); ++i) {
        const MathVec3& p = ManagerFindAgent(agents.Ptr()[i])->Position();
        float dx = p.x - ref.x, dy = p.y - ref.y, dz = p.z - ref.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= bestD2) {
            best = agents.Ptr()[i];
            bestD2 = d2;
        }
    }
    return best;
}

void AvSelectReselect() {
    unsigned candidate = 0;
    if (ManagerSelectionEnabled()) {
        if (s_sel.filter1)
            candidate = BestScored();
        // The nearest agent is only looked for when the scoring found none or its filter is off.
        if (!candidate && s_sel.filter2)
            candidate = Nearest();
    }
    if (candidate == s_sel.autoTarget)
        return;
    // Renewed on a change only, so a new automatic target is favoured for a short while and then
    // has to hold on its own score.
    s_sel.stickiness = SELECT_STICKINESS;
    AvSelectSetTargets(s_sel.manualTarget, candidate);
}

void AvSelectUpdate(float elapsed) {
    s_sel.stickiness = elapsed < s_sel.stickiness ? s_sel.stickiness - elapsed : 0.0f;
    // Reselects on every second call. From 0 the first call reselects and sets 2, the next lowers
    // it to 1 and returns, and the third reaches 0 and reselects; the stickiness decays on each
    // call.
    if (s_sel.countdown) {
        unsigned was = s_sel.countdown--;
        if (was != 1)
            return;
    }
    AvSelectReselect();
    s_sel.countdown = 2;
}

float AvSelectGetStickiness() {
    return s_sel.stickiness;
}

void AvSelectOnViewCreated(unsigned agentId) {
    if (!agentId) {
        AssertFail("agentId", __FILE__, __LINE__);
        return;
    }
    // Setting the manual target also clears the pending id, so the restore happens once.
    if (agentId == s_sel.pendingManual && AvMapGetKind() != 0 && MayRetarget(agentId))
        AvSelectSetTargets(agentId, s_sel.autoTarget);
}

void AvSelectOnViewRemoved(unsigned agentId, bool isCharView) {
    if (agentId && (agentId == s_sel.autoTarget || agentId == s_sel.manualTarget)) {
        // Remembered now because AvSelectSetTargets changes the manual target that the later test
        // needs.
        bool wasManual = agentId == s_sel.manualTarget;
        // The agent is dropped from both roles in one call. The view should still be found by the
        // manager at this point, or its marks are not taken off.
        AvSelectSetTargets(wasManual ? 0 : s_sel.manualTarget, agentId == s_sel.autoTarget ? 0 : s_sel.autoTarget);
        if (wasManual && isCharView)
            s_sel.pendingManual = agentId;
    }
    if (agentId && agentId == s_sel.cursorAgent && ManagerSelectionEnabled()) {
        if (IAgentView* view = ManagerFindAgent(agentId))
            view->SetHover(false);
        s_sel.cursorAgent = 0;
    }
}

// Sets the same roles again for an agent. Each is dropped first, since AvSelectSetTargets and
// AgentViewSetCursorAgent return early when nothing changes.
void AvSelectRefreshAgent(unsigned agentId) {
    if (!agentId)
        return;
    if (agentId == s_sel.autoTarget) {
        AvSelectSetTargets(s_sel.manualTarget, 0);
        AvSelectSetTargets(s_sel.manualTarget, agentId);
    }
    if (agentId == s_sel.manualTarget) {
        AvSelectSetTargets(0, s_sel.autoTarget);
        AvSelectSetTargets(agentId, s_sel.autoTarget);
    }
    if (agentId == s_sel.cursorAgent) {
        if (IAgentView* view = ManagerFindAgent(agentId))
            view->SetHover(false);
        s_sel.cursorAgent = 0;
        AgentViewSetCursorAgent(agentId);
    }
}

// Suspend while selection is still enabled and resume once it is enabled again, because
// AvSelectSetTargets changes nothing in between. Two suspends in a row would save the already
// cleared ids.
void AvSelectSuspend(bool suspend) {
    if (suspend) {
        s_sel.savedManual = s_sel.manualTarget;
        s_sel.savedCursor = s_sel.cursorAgent;
        AvSelectSetTargets(0, 0);
        if (ManagerSelectionEnabled() && s_sel.cursorAgent) {
            if (IAgentView* view = ManagerFindAgent(s_sel.cursorAgent))
                view->SetHover(false);
            s_sel.cursorAgent = 0;
        }
        return;
    }
    if (AvMapGetKind() != 0) {
        // The agent may have vanished meanwhile; MayRetarget then says no, which avoids the
        // assertion in AvSelectSetTargets. The automatic target is not saved, as the next reselect
        // finds one.
        if (s_sel.savedManual && MayRetarget(s_sel.savedManual))
            AvSelectSetTargets(s_sel.savedManual, 0);
        if (s_sel.savedCursor && ManagerFindAgent(s_sel.savedCursor))
            AgentViewSetCursorAgent(s_sel.savedCursor);
    }
    // Forgotten even when no map allowed a restore, so old ids cannot come back on a later resume.
    s_sel.savedManual = s_sel.savedCursor = 0;
}

// ---- picking ----

unsigned AgentViewPickAgent(unsigned mask, const MathVec2& screen) {
    // The points on the near and far planes under the screen position give the picking ray.
    MathVec3 nearPoint, farPoint;
    GrTransformUnprojectPoint(&nearPoint, screen.x, screen.y, 0);
    GrTransformUnprojectPoint(&farPoint, screen.x, screen.y, 1);
    MathVec3 d = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(len > 0.0f))
        return 0;
    d = MathVec3{d.x / len, d.y / len, d.z / len};
    const MathVec3 o = nearPoint;
    float limit = 5000.0f;
    float t = limit;
    // Terrain hit by the ray shortens it, so agents behind a hill cannot be picked.
    if (MapGetCurrent() && MapIntersectTerrain(&o, &d, &t) && t < limit)
        limit = t;
    // Cylinder hits up to this distance are ignored, which skips agents between the camera and the
    // selected one. With that one 800 units away, hits up to 720 do not count.
    float nearLimit = 500.0f;
    if (IAgentView* focus = ManagerFindAgent(AgentViewGetSelectedAgent())) {
        const MathVec3& p = focus->Position();
        float fx = p.x - o.x, fy = p.y - o.y, fz = p.z - o.z;
        nearLimit = 0.9f * sqrtf(fx * fx + fy * fy + fz * fz);
    }
    const bool enabled = ManagerSelectionEnabled();
    TArray<IAgentView*>& underRay = ManagerUnderRay();
    for (unsigned i = 0; i < underRay.Count(); ++i) {
        IAgentView* view = underRay.Ptr()[i];
        float w;
        // A view already under the ray is kept within the wider 0.125 margin, while a new one has
        // to come within 0.025 further down. The gap stops views at the edge from flickering in
        // and out.
        bool keep = ManagerIsVisibleThisFrame(view) && view->TestFlags(mask, &w) && enabled &&
                    view->IsNearRay(o, d, limit, 0.125f);
        if (!keep)
            view->SetFlags(AV_FLAG_UNDER_RAY, false);
    }
    // The list is rebuilt below in table order from the flags that survived.
    underRay.Truncate(0);
    const float origin[3] = {o.x, o.y, o.z};
    const float dir[3] = {d.x, d.y, d.z};
    const TArray<HGrModel>& models = ManagerPickModels();
    unsigned cylinderAgent = 0, modelAgent = 0;
    float bestCylinder = limit, bestModel = limit;
    for (unsigned id = 0; id < ManagerTableCount(); ++id) {
        IAgentView* view = ManagerFindAgent(id);
        float w = 0.0f;
        if (!view || !ManagerIsVisibleThisFrame(view) || !view->TestFlags(mask, &w))
            continue;
        if (enabled) {
            if (view->Flags() & AV_FLAG_UNDER_RAY) {
                underRay.Add(view);
            } else if (view->IsNearRay(o, d, limit, 0.025f)) {
                underRay.Add(view);
                view->SetFlags(AV_FLAG_UNDER_RAY, true);
            }
        }
        float hit = bestCylinder;
        if (view->IntersectRay(origin, dir, &hit)) {
            // The weight acts as extra distance, so a favoured kind wins from farther away. A hit
            // at 600 with weight 1 counts as 800, but is capped at the limit so that it can still
            // be picked.
            float distance = fminf(hit + 200.0f * w, limit);
            if (distance > nearLimit && distance <= bestCylinder) {
                bestCylinder = distance;
                cylinderAgent = id;
            }
        }
        // One cylinder hit settles that the result is a cylinder, so the model tests are skipped
        // from then on.
        if (cylinderAgent)
            continue;
        // The view's models are a range in the manager's pick list; the loop also stops at the end
        // of that list.
        unsigned first = view->CollectedFirst(), count = view->CollectedCount();
        for (unsigned m = first; m < first + count && m < models.Count(); ++m) {
            float modelHit = bestModel;
            if (!view->TestRayModels(models.Ptr()[m], o, d, &modelHit))
                continue;
            float distance = fminf(modelHit + 200.0f * w, limit);
            // Models use a fixed minimum of 20 units instead of nearLimit.
            if (distance > 20.0f && distance <= bestModel) {
                bestModel = distance;
                modelAgent = id;
            }
        }
    }
    return cylinderAgent ? cylinderAgent : modelAgent;
}

// ---- target cycling ----

namespace {

void CycleReset(unsigned mask) {
    while (IAgentView* view = s_cycle.visited.Head())
        view->m_selectLink.Unlink();
    s_cycle.current = nullptr;
    s_cycle.mask = mask;
}

// Prepares a cycling call: false without a focus view.
bool CycleBegin(unsigned mask) {
    // A different mask starts a new round, because the visited views were chosen under the old
    // one.
    if (mask != s_cycle.mask)
        CycleReset(mask);
    IAgentView* focus = ManagerFindAgent(AgentViewGetSelectedAgent());
    if (!focus)
        return false;
    s_cycle.focus = MathVec2{focus->Position().x, focus->Position().y};
    float f = focus->FacingAngle();
    // Brings the angle into the same 0 to two pi range as the bearing in CycleScore.
    if (f < 0.0f)
        f += 6.2831855f;
    s_cycle.facing = f;
    return true;
}

// The candidate's score, or false when it does not pass.
bool CycleScore(IAgentView* view, float* score) {
    float w = 0.0f;
    if (!view->TestFlags(s_cycle.mask, &w) || view->AgentId() == AgentViewGetSelectedAgent())
        return false;
    float dx = view->Position().x - s_cycle.focus.x, dy = view->Position().y - s_cycle.focus.y;
    float bearing = atan2f(dy, dx);
    if (bearing < 0.0f)
        bearing += 6.2831855f;
    float diff = fabsf(s_cycle.facing - bearing);
    // Takes the shorter way round: facing 0.1 and bearing 6.2 differ by 6.1, which becomes about
    // 0.18.
    if (diff > 3.1415927f)
        diff = 6.2831855f - diff;
    float value = AvSelectCycleScore(diff, sqrtf(dx * dx + dy * dy), w);
    if (value > AV_SELECT_CYCLE_LIMIT)
        return false;
    if (score)
        *score = value;
    return true;
}

bool CyclePasses(IAgentView* view) {
    return CycleScore(view, nullptr);
}

// A null view ends the cycle position but leaves the manual target as it is.
unsigned CycleResult(IAgentView* view) {
    s_cycle.current = view;
    unsigned agentId = view ? view->AgentId() : 0;
    if (agentId)
        AgentViewSetManualTarget(agentId);
    return agentId;
}

// The unvisited candidate of the smallest (or, with largest, the largest)
// score; ties go to the later in table order.
IAgentView* CycleUnvisited(bool largest) {
    IAgentView* best = nullptr;
    float bestScore = 0.0f;
    for (unsigned id = 0; id < ManagerTableCount(); ++id) {
        IAgentView* view = ManagerFindAgent(id);
        float score;
        // A linked view was already visited in this round and is passed over.
        if (!view || view->m_selectLink.IsLinked() || !CycleScore(view, &score))
            continue;
        if (!best || (largest ? score >= bestScore : score <= bestScore)) {
            best = view;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

unsigned AgentViewPickNearest(unsigned mask) {
    if (!CycleBegin(mask))
        return 0;
    // Starts over even with the same mask, so repeated calls return the nearest candidate instead
    // of stepping on.
    CycleReset(mask);
    IAgentView* view = CycleUnvisited(false);
    if (view)
        s_cycle.visited.LinkTail(view);
    return CycleResult(view);
}

unsigned AgentViewPickNext(unsigned mask) {
    if (!CycleBegin(mask))
        return 0;
    TList<IAgentView>& visited = s_cycle.visited;
    // First goes forward again through views visited after the current one, as happens after
    // AgentViewPickPrevious. Those that no longer pass are unlinked and may return later as
    // unvisited.
    if (s_cycle.current) {
        IAgentView* view = visited.Next(s_cycle.current);
        while (view) {
            IAgentView* next = visited.Next(view);
            if (CyclePasses(view))
                return CycleResult(view);
            view->m_selectLink.Unlink();
            view = next;
        }
    }
    // At the end of the visited list the nearest view not yet seen extends it.
    if (IAgentView* view = CycleUnvisited(false)) {
        visited.LinkTail(view);
        return CycleResult(view);
    }
    // With everything visited it wraps to the oldest view and moves it to the tail: from C in A,
    // B, C the list becomes B, C, A with A current.
    if (s_cycle.current) {
        for (IAgentView* view = visited.Head(); view;) {
            IAgentView* next = visited.Next(view);
            if (CyclePasses(view)) {
                view->m_selectLink.Unlink();
                visited.LinkTail(view);
                return CycleResult(view);
            }
            view->m_selectLink.Unlink();
            view = next;
        }
    }
    s_cycle.current = nullptr;
    return 0;
}

// The mirror of AgentViewPickNext: it walks backwards, adds the unvisited view with the largest
// score at the head, and wraps by moving the tail to the head.
unsigned AgentViewPickPrevious(unsigned mask) {
    if (!CycleBegin(mask))
        return 0;
    TList<IAgentView>& visited = s_cycle.visited;
    if (s_cycle.current) {
        IAgentView* view = visited.Prev(s_cycle.current);
        while (view) {
            IAgentView* prev = visited.Prev(view);
            if (CyclePasses(view))
                return CycleResult(view);
            view->m_selectLink.Unlink();
            view = prev;
        }
    }
    if (IAgentView* view = CycleUnvisited(true)) {
        visited.LinkHead(view);
        return CycleResult(view);
    }
    if (s_cycle.current) {
        for (IAgentView* view = visited.Tail(); view;) {
            IAgentView* prev = visited.Prev(view);
            if (CyclePasses(view)) {
                view->m_selectLink.Unlink();
                visited.LinkHead(view);
                return CycleResult(view);
            }
            view->m_selectLink.Unlink();
            view = prev;
        }
    }
    s_cycle.current = nullptr;
    return 0;
}

// The view's point on the screen (x, y in -1..1); false behind the eye.
static bool ProjectView(const IAgentView* view, float* x, float* y) {
    MathVec3 p;
    GrMatrixTransformPoint(&p, GrTransformGetMatrix(GR_TRANSFORM_VIEW), &view->Position());
    float point[1][4] = {{p.x, p.y, p.z, 1.0f}};
    GrTransformProjectPoints(1, point);
    // Dividing by a w of 0 or less would mirror points behind the eye onto the screen; x and y
    // stay unset then.
    if (!(point[0][3] > 0.0f))
        return false;
    *x = point[0][0] / point[0][3];
    *y = point[0][1] / point[0][3];
    return true;
}

static unsigned PickOnScreen(unsigned mask, float side) {
    if (!CycleBegin(mask))
        return 0;
    // Without a current view, or with it behind the eye, the search starts from the middle of the
    // screen.
    float c = 0.0f, y;
    if (s_cycle.current && !ProjectView(s_cycle.current, &c, &y))
        c = 0.0f;
    IAgentView* ahead = nullptr;
    IAgentView* wrap = nullptr;
    float aheadKey = 0.0f, wrapKey = 0.0f;
    for (unsigned id = 0; id < ManagerTableCount(); ++id) {
        IAgentView* view = ManagerFindAgent(id);
        float x;
        if (!view || view == s_cycle.current || !CyclePasses(view) || !ProjectView(view, &x, &y))
            continue;
        if (x < -1.0f || x > 1.0f || y < -1.0f || y > 1.0f)
            continue;
        // Multiplying by side lets one comparison serve both directions. With the current view at
        // 0.2 and others at -0.6, 0.5 and 0.8, side 1 picks 0.5; from 0.8 nothing lies ahead and
        // it wraps to -0.6.
        float key = side * x;
        if (side * (x - c) > 0.0f) {
            if (!ahead || key < aheadKey) {
                ahead = view;
                aheadKey = key;
            }
        } else if (!wrap || key < wrapKey) {
            wrap = view;
            wrapKey = key;
        }
    }
    IAgentView* result = ahead ? ahead : wrap;
    // With no other candidate the current agent is returned and the manual target is not set
    // again.
    if (!result)
        return s_cycle.current ? s_cycle.current->AgentId() : 0;
    // Moved to the tail so that AgentViewPickNext and AgentViewPickPrevious carry on from here.
    result->m_selectLink.Unlink();
    s_cycle.visited.LinkTail(result);
    return CycleResult(result);
}

// Steps towards greater screen x, and the function below towards smaller x; the mask alone decides
// which agents qualify.
unsigned AgentViewPickNextOfKindA(unsigned mask) {
    return PickOnScreen(mask, 1.0f);
}

unsigned AgentViewPickNextOfKindB(unsigned mask) {
    return PickOnScreen(mask, -1.0f);
}

// The automatic target stays, so it becomes the shown target once the manual one is cleared.
void AgentViewClearPick() {
    CycleReset(s_cycle.mask);
    AvSelectSetTargets(0, s_sel.autoTarget);
    AgentViewSetCursorAgent(0);
}

void AvSelectRemoveFromCycling(IAgentView* view) {
    // The position moves to the next visited view that passes, or else to the one before, possibly
    // null. This must come before the unlink, since the neighbours are reached through the view's
    // own link.
    if (view == s_cycle.current) {
        IAgentView* next = nullptr;
        for (IAgentView* v = s_cycle.visited.Next(view); v && !next; v = s_cycle.visited.Next(v)) {
            if (CyclePasses(v))
                next = v;
        }
        if (!next)
            next = s_cycle.visited.Prev(view);
        s_cycle.current = next;
    }
    view->m_selectLink.Unlink();
}
