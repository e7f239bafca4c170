// Camera controllers that do not trail the player's own character: the
// free camera a game master flies with raw keys (kind 3), the observer
// camera that watches an agent or a map marker (kind 7) and the observer
// overview (kind 8), which frames the groups of agents around the watched
// one on its own and gives way to the user's input for a while.  The free
// camera's key bits and speed scale are module values: they outlive the
// controller.
#include <math.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/services/partition.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/comm/commcli.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmcamctl.h"

namespace {

// The bits are kept in s_gmCamFreeKeys. MOVE_KEYS covers the six moves (0x01 to 0x20) and
// TURN_KEYS the four turns (0x80 to 0x400). PRINT lies in neither mask, so holding it speeds
// nothing up.
enum : unsigned {
    GM_CAM_FREE_FORWARD = 0x1,
    GM_CAM_FREE_BACK = 0x2,
    GM_CAM_FREE_LEFT = 0x4,
    GM_CAM_FREE_RIGHT = 0x8,
    GM_CAM_FREE_UP = 0x10,
    GM_CAM_FREE_DOWN = 0x20,
    GM_CAM_FREE_PRINT = 0x40,
    GM_CAM_FREE_TURN_LEFT = 0x80,
    GM_CAM_FREE_TURN_RIGHT = 0x100,
    GM_CAM_FREE_PITCH_UP = 0x200,
    GM_CAM_FREE_PITCH_DOWN = 0x400,
    GM_CAM_FREE_MOVE_KEYS = 0x3F,
    GM_CAM_FREE_TURN_KEYS = 0x780,
};

// Frame key codes of the free camera: bit and the bit it clears.
struct GmCamFreeKey {
    unsigned key;
    unsigned bit;
    unsigned clears;
};
// Opposite directions clear each other, so the key pressed last wins: with 87 held (bit 0x1),
// pressing 83 leaves 0x2, and releasing 83 leaves 0 until another key-down event arrives.
const GmCamFreeKey kGmCamFreeKeys[] = {
    {87, GM_CAM_FREE_FORWARD, GM_CAM_FREE_BACK},        {83, GM_CAM_FREE_BACK, GM_CAM_FREE_FORWARD},
    {65, GM_CAM_FREE_LEFT, GM_CAM_FREE_RIGHT},          {68, GM_CAM_FREE_RIGHT, GM_CAM_FREE_LEFT},
    {27, GM_CAM_FREE_UP, GM_CAM_FREE_DOWN},             {26, GM_CAM_FREE_DOWN, GM_CAM_FREE_UP},
    {0, GM_CAM_FREE_PRINT, 0},                          {81, GM_CAM_FREE_TURN_LEFT, GM_CAM_FREE_TURN_RIGHT},
    {69, GM_CAM_FREE_TURN_RIGHT, GM_CAM_FREE_TURN_LEFT}, {50, GM_CAM_FREE_PITCH_UP, GM_CAM_FREE_PITCH_DOWN},
    {90, GM_CAM_FREE_PITCH_DOWN, GM_CAM_FREE_PITCH_UP},
};
const unsigned kGmCamFreeKeyMinus = 7;
const unsigned kGmCamFreeKeyPlus = 8;
const unsigned kGmCamFreeStringId = 8;
const float kGmCamFreeTurn = 0.0008726647f;    // 0.05 degrees
const float kGmCamFreeFov = 1.3089970f;        // 75 degrees, whatever the setting

unsigned s_gmCamFreeKeys;
float s_gmCamFreeScale = 1.0f;

// Rejects NaN as well as GM_CAM_UNSET, the infinity that the rig's points hold until GmCamRigApply
// has first placed them.
inline bool GmCamObserveFinite(const MathVec3& v) {
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// ---- kind 3: free ----
class GmCamFree : public GmCamController {
public:
    // With PERSIST set, later yaw and distance changes made through the rig's setters are also
    // stored as the persistent values, which are taken up again here. The terrain budget set here
    // is put back to 0 by Detach.
    explicit GmCamFree(GmCamRig* rig) {
        m_position = rig->eyePoint.current;
        rig->flags |= GM_CAM_RIG_PERSIST;
        rig->heightTarget = 0.0f;
        rig->yawTarget = rig->m_persistentAngle;
        rig->distanceTarget = rig->persistentDistance;
        GmCamRigUnwrapYaw(rig);
        rig->flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN;
        MapSetTerrainBudget(1);
    }
    // Turns first, then moves, then hands m_position to the rig as the base of the look-at point;
    // the rig sets the eye behind it. Returns false when the followed agent is 0 or has no valid
    // view, before anything is changed.
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!agent || !AgentViewIsAgentValid(agent))
            return false;
        // Switched on before the camera ever placed an eye: start over the
        // followed agent rather than at infinity.
        if (!GmCamObserveFinite(m_position))
            AgentViewGetPosition(&m_position, agent);
        const unsigned keys = s_gmCamFreeKeys;
        const float turn = seconds * m_turnSpeed * kGmCamFreeTurn;
        if (keys & GM_CAM_FREE_TURN_LEFT)
            GmCamRigRotateYaw(rig, turn, true);
        if (keys & GM_CAM_FREE_TURN_RIGHT)
            GmCamRigRotateYaw(rig, -turn, true);
        if (keys & GM_CAM_FREE_PITCH_UP)
            GmCamRigRotatePitch(rig, turn, true);
        if (keys & GM_CAM_FREE_PITCH_DOWN)
            GmCamRigRotatePitch(rig, -turn, true);

        // The view direction comes from the smoothed points of the previous GmCamRigApply, so a
        // turn made above affects the direction of movement only as those points catch up.
        MathVec3 u;
        MathVec3Sub(&u, rig->lookAtPoint.current, rig->eyePoint.current);
        MathNormalize3(&u, u);
        // Infinite points subtract to NaN, which would spread into m_position with the first move;
        // a level direction along the yaw target stands in.
        if (!GmCamObserveFinite(u))
            u = MathVec3{cosf(rig->yawTarget), sinf(rig->yawTarget), 0.0f};
        const float step = m_moveSpeed * seconds;
        if (keys & GM_CAM_FREE_FORWARD)
            m_position = MathVec3{m_position.x + u.x * step, m_position.y + u.y * step, m_position.z + u.z * step};
        if (keys & GM_CAM_FREE_BACK)
            m_position = MathVec3{m_position.x - u.x * step, m_position.y - u.y * step, m_position.z - u.z * step};
        // Sideways movement is the horizontal part of u turned by 90 degrees. As u has unit length
        // in three dimensions, a tilted view moves sideways more slowly: with u = (0.8, 0, 0.6)
        // the point moves 0.8 of a step.
        if (keys & GM_CAM_FREE_LEFT) {
            m_position.x -= u.y * step;
            m_position.y += u.x * step;
        }
        if (keys & GM_CAM_FREE_RIGHT) {
            m_position.x += u.y * step;
            m_position.y -= u.x * step;
        }
        // Height grows toward negative z, so up subtracts. Vertical movement runs at a fifth of
        // the speed.
        if (keys & GM_CAM_FREE_UP)
            m_position.z -= step * 0.2f;
        if (keys & GM_CAM_FREE_DOWN)
            m_position.z += step * 0.2f;

        // The speeds change after the movement, so this frame moved with the speed of the last
        // one. Moving and turning build up speed independently of each other.
        const float c = s_gmCamFreeScale;
        m_moveSpeed = Speed(m_moveSpeed, keys & GM_CAM_FREE_MOVE_KEYS, c, seconds);
        m_turnSpeed = Speed(m_turnSpeed, keys & GM_CAM_FREE_TURN_KEYS, c, seconds);
        rig->minDistance = 25.0f;
        rig->maxDistance = 900.0f;

        // m_printed lets one press print once, however many frames the key stays down; the release
        // arms it again.
        if (keys & GM_CAM_FREE_PRINT) {
            if (!m_printed)
                GmCamDebugPrint(rig);
            m_printed = true;
        } else {
            m_printed = false;
        }
        // A tension of 6 is the rig's default, the one value toward which it eases instead of
        // switching at once. The facing (1, 0) counts only while the yaw target is unset.
        GmCamRigApply(rig, seconds, 6.0f, m_position, MathVec2{1.0f, 0.0f}, kGmCamFreeFov);
        return true;
    }
    // PERSIST stays set on purpose of the next controller: GmCamObserve reads it to decide whether
    // to set up its own pitch curve, yaw and distance.
    void Detach(GmCamRig* rig) override {
        MapSetTerrainBudget(0);
        rig->flags &= ~(GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN);
    }
    void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) override {
        GmCamController::Input(rig, kind, delta);
        GmCamTurnCharacter(rig, false);
    }
    void Zoom(GmCamRig* rig, int steps) override {
        GmCamController::Zoom(rig, steps);
        GmCamTurnCharacter(rig, true);
    }

    float MoveSpeed() const { return m_moveSpeed; }

private:
    // Speeds climb while their keys are held and fall back when released,
    // between 50 and 5000 times the speed scale.
    static float Speed(float v, bool held, float c, float seconds) {
        // At scale 1 a held key takes the speed from 50 to 5000 in about 2.8 seconds, and release
        // brings it back in about 1.4. The limits use the current scale, so a scale change can
        // move the speed at once: at 0.75 they are 37.5 and 3750.
        return held ? fminf(v + c * seconds * 1750.0f, c * 5000.0f) : fmaxf(v - c * seconds * 3500.0f, c * 50.0f);
    }
    MathVec3 m_position;
    float m_moveSpeed = 50.0f;
    float m_turnSpeed = 50.0f;
    bool m_printed = false;
};

// ---- kinds 7 and 8: observer and overview ----
class GmCamObserve : public GmCamController {
public:
    // Agent 0 means a marker, whose place is then known only through q. The limits and flags are
    // set in either case; the rest of the rig is reset only if the previous controller left
    // PERSIST on, otherwise the present yaw and distance carry on.
    GmCamObserve(GmCamRig* rig, unsigned agent, const MathVec3& q, bool overview)
        : m_agent(agent), m_overview(overview) {
        const float nearDist = overview ? 500.0f : 150.0f, farDist = overview ? 2250.0f : 1400.0f;
        // Read before the flags change, since the block below clears PERSIST.
        const bool persisted = (rig->flags & GM_CAM_RIG_PERSIST) != 0;
        rig->minDistance = nearDist;
        rig->maxDistance = farDist;
        rig->flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_GROUND_CLAMP;
        if (persisted) {
            // The curve runs from 22.5 to 45 degrees for the overview and from 15 to 36 for the
            // observer, over the distance range chosen above. Pitch mode 0 makes GmCamRigApply
            // take the pitch from it.
            rig->curvePitchNear = overview ? 0.3926991f : 0.2617994f;
            rig->curvePitchFar = overview ? 0.7853982f : 0.6283185f;
            rig->pitchMode = 0;
            rig->curveNearDistance = nearDist;
            rig->curveFarDistance = farDist;
            // Without PERSIST the setters no longer overwrite the stored yaw and distance, so the
            // free camera finds its own values when it is created again.
            rig->flags = (rig->flags & ~(GM_CAM_RIG_PERSIST | GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_GROUND_CLAMP)) |
                         GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_GROUND_CLAMP;
            rig->heightTarget = 0.0f;
            // Keeps the direction now on screen, so the change of controller does not swing the
            // view.
            rig->yawTarget = GmCamRigViewYaw(rig);
            rig->distanceTarget = overview ? 500.0f : 700.0f;
            GmCamRigUnwrapYaw(rig);
        }
        // Starting from the present look-at point lets the view glide to q; if the rig has no
        // placed point yet, it starts on q itself.
        const MathVec3 start = GmCamObserveFinite(rig->lookAtPoint.current) ? rig->lookAtPoint.current : q;
        m_smoother = GmCamPointSmoother{start, q};
    }
    // The controller is bound to one agent and ends, by returning false, when another is passed or
    // the agent's view is gone. For a marker both ids are 0 and the validity test is skipped.
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        ASSERT_MSG(agent == m_agent, "agent == m_agent");
        if (agent != m_agent)
            return false;
        if (m_agent && !AgentViewIsAgentValid(m_agent))
            return false;
        return m_overview ? UpdateOverview(rig, seconds) : UpdateObserve(rig, seconds);
    }
    // Brings back the 25 to 900 range that GmCamRigInit sets; the distance target itself is not
    // changed here.
    void Detach(GmCamRig* rig) override {
        rig->flags &= ~(GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_GROUND_CLAMP);
        rig->maxDistance = 900.0f;
        rig->minDistance = 25.0f;
    }

private:
    // The watched point: the agent 100 units up, or the marker's.
    MathVec3 Watched() const {
        // UpdateObserve feeds this target back as the next point, so a marker's point stays where
        // the constructor put it.
        if (!m_agent)
            return m_smoother.target;
        MathVec3 p;
        AgentViewGetPosition(&p, m_agent);
        p.z -= 100.0f;
        return p;
    }
    bool UpdateObserve(GmCamRig* rig, float seconds) {
        GmCamPointSmootherUpdate(&m_smoother, seconds, 2.5f, GM_CAM_UNSET, Watched(), false);
        GmCamRigApply(rig, seconds, 6.0f, m_smoother.current, MathVec2{0.0f, 1.0f}, GmCamGetFov());
        return true;
    }
    // Finds the group around the watched point and the centre of others farther off, derives the
    // wanted yaw, distance and pitch, and moves the rig's targets toward them by a share that
    // depends on how long the user has left the camera alone.
    bool UpdateOverview(GmCamRig* rig, float seconds) {
        MathVec3 p;
        if (m_agent)
            AgentViewGetPosition(&p, m_agent);
        else
            p = m_smoother.target;
        MathVec3 c1 = GmCamCentroidInRing(&m_reusableAgentArray, p, 0.0f, 168.0f, 0);
        // An empty ring returns p itself, which for a marker is the target already raised by 100.
        // Raising it again would lift the view on every update: -300, -400, -500 and so on.
        if (c1.x != m_smoother.target.x || c1.y != m_smoother.target.y || c1.z != m_smoother.target.z)
            c1.z -= 100.0f;
        // Leaves the watched agent's own team out of the far ring; 0 leaves nobody out.
        const uint32_t side = m_agent ? AgentGetTeamToken(m_agent) : 0;
        const MathVec3 c2 = GmCamCentroidInRing(&m_reusableAgentArray, c1, 1000.0f, 2000.0f, side);

        MathVec2 d = {0.0f, 0.0f};
        const float gx = c2.x - c1.x, gy = c2.y - c1.y;
        // The centre must lie over 1000 units away to give a direction. An empty ring returns c1,
        // and groups on opposite sides can average out close to it; d then stays zero and the
        // camera simply faces c1.
        if (gx * gx + gy * gy > 1000000.0f) {
            MathVec2 unit;
            MathNormalize2(&unit, MathVec2{gx, gy});
            // Rounding to steps of 45 degrees keeps small shifts of the far group from turning the
            // camera: 50 degrees becomes 45.
            const float theta = (float)MathRoundToInt(atan2f(unit.y, unit.x) / 0.7853982f) * 0.7853982f;
            d = MathVec2{cosf(theta), sinf(theta)};
        }
        const MathVec3& eye = rig->eyePoint.current;
        float wantYaw = atan2f(c1.y + 600.0f * d.y - eye.y, c1.x + 600.0f * d.x - eye.x);
        // Only NaN differs from itself. Falling back to the present target makes dYaw 0 and keeps
        // NaN out of the rig.
        if (wantYaw != wantYaw)
            wantYaw = rig->yawTarget;
        const float sx = c1.x - m_smoother.current.x, sy = c1.y - m_smoother.current.y,
                    sz = c1.z - m_smoother.current.z;
        // Zooms out to 2250 while the smoothed point is 2000 units or more from the group, so a
        // long move is seen from afar, and returns to 500 once it is closer.
        const float wantDistance = sx * sx + sy * sy + sz * sz >= 4000000.0f ? 2250.0f : 500.0f;
        const float wantPitch = GmCamRigPitchForDistance(rig, wantDistance);

        // Takes the short way round: from 3.0 to -3.0 the difference of -6.0 becomes about 0.28.
        float dYaw = wantYaw - rig->yawTarget;
        if (dYaw > 3.1415927f)
            dYaw -= 6.2831855f;
        else if (dYaw < -3.1415927f)
            dYaw += 6.2831855f;
        // Builds up while the yaw is more than 11.25 degrees off and runs down to 0 inside that,
        // so turns start softly and small errors are left alone.
        m_turnRamp = fabsf(dYaw) <= 0.19634955f ? fmaxf(m_turnRamp - seconds, 0.0f) : fminf(m_turnRamp + seconds, 2.0f);

        // Patience: still for 2 seconds after the user touched the camera,
        // in full control after 7.
        const float input = rig->timers[GM_CAM_TIMER_INPUT];
        // The share rises linearly between the two times: 4.5 seconds after the last input g is
        // 0.5. A timer still at infinity gives 1.
        const float g = input >= 7.0f ? 1.0f : fmaxf(input - 2.0f, 0.0f) * 0.2f;
        const float a = fminf(g * seconds, 1.0f);
        const float b = fminf(m_turnRamp * g * seconds, 1.0f);

        float yaw = rig->yawTarget + b * dYaw;
        if (yaw > 3.1415927f)
            yaw -= 6.2831855f;
        else if (yaw < -3.1415927f)
            yaw += 6.2831855f;
        GmCamRigSetYawTarget(rig, yaw);
        GmCamRigUnwrapYaw(rig);
        // Mode 1 stops GmCamRigApply from replacing the eased pitch target with the curve's value.
        rig->pitchMode = 1;
        rig->pitchTarget = fmaxf(-GM_CAM_PITCH_LIMIT,
                                 fminf(GM_CAM_PITCH_LIMIT, rig->pitchTarget + a * (wantPitch - rig->pitchTarget)));
        GmCamRigSetDistanceTarget(
            rig, fmaxf(rig->minDistance,
                       fminf(rig->maxDistance, rig->distanceTarget + a * (wantDistance - rig->distanceTarget))));

        const float lx = m_smoother.current.x - c1.x, ly = m_smoother.current.y - c1.y,
                    lz = m_smoother.current.z - c1.z;
        // 28224 is 168 squared, the radius of the inner ring. Within it the ramp runs down to 0
        // and the point comes to rest; outside it the follow rate climbs to at most 1.6.
        m_approachRamp = lx * lx + ly * ly + lz * lz > 28224.0f ? fminf(m_approachRamp + seconds, 2.0f)
                                                                 : fmaxf(m_approachRamp - seconds, 0.0f);
        const float ratio = rig->distanceTarget / 500.0f;
        // The speed limit grows with the square of the distance: 300 units a second at 500, 1200
        // at 1000, and no more than 1800 from about 1225 on.
        const float s = fminf(ratio * ratio, 6.0f);
        GmCamPointSmootherUpdate(&m_smoother, seconds, 0.8f * m_approachRamp, 300.0f * s, c1, false);
        GmCamRigApply(rig, seconds, 6.0f, m_smoother.current, MathVec2{0.0f, 1.0f}, GmCamGetFov());
        return true;
    }

    unsigned m_agent;
    bool m_overview;
    GmCamPointSmoother m_smoother;
    float m_turnRamp = 1.0f;
    float m_approachRamp = 1.0f;
    // Scratch list for GmCamCentroidInRing, which needs it empty on entry and empties it before
    // returning; kept as a member so both searches of an update share it.
    TArray<unsigned> m_reusableAgentArray;
};

}  // namespace

GmCamController* GmCamFreeCreate(GmCamRig* rig) {
    return new GmCamFree(rig);
}

// A nonzero agent takes precedence and the marker is then ignored. Returns null if the agent has
// no view or the marker is not found; otherwise the caller receives a new controller.
GmCamController* GmCamObserveCreate(GmCamRig* rig, unsigned agent, uint32_t marker, bool overview) {
    MathVec3 q;
    if (agent) {
        if (!AgentViewIsAgentValid(agent)) {
            LogMsg(LOG_SEVERITY_WARNING, "GmCamObserveCreate: agent %u has no view; no observer camera", agent);
            return nullptr;
        }
        AgentViewGetPosition(&q, agent);
    } else {
        // Marker ids come from the server: one the character client does
        // not hold gets no camera, as without agent or marker.
        CharMarkerOut out = {};
        if (!CharCliGetMarker(marker, &out)) {
            LogMsg(LOG_SEVERITY_WARNING, "GmCamObserveCreate: marker %u not found; no observer camera", marker);
            return nullptr;
        }
        float x, y;
        // The location words carry the bits of floats, so they are copied as they are; a cast
        // would convert their integer value.
        memcpy(&x, &out.location[0], sizeof x);
        memcpy(&y, &out.location[1], sizeof y);
        const MapPoint point = {x, y, 0};
        q = MathVec3{x, y, MapGetAltitude(&point, 0.0f)};
    }
    // The same 100 units up that Watched applies to an agent, so the first target matches the
    // later ones.
    q.z -= 100.0f;
    return new GmCamObserve(rig, agent, q, overview);
}

// Averages the positions of the agents whose horizontal distance from the point lies between rMin
// and rMax, both included. Height plays no part in the choice but is averaged too. With no agent
// left it returns the point unchanged, which UpdateOverview relies on.
MathVec3 GmCamCentroidInRing(TArray<unsigned>* agents, const MathVec3& point, float rMin, float rMax,
                             uint32_t exclude) {
    ASSERT_MSG(!agents->Count(), "!m_reusableAgentArray.Count()");
    agents->Truncate(0);
    // The square reaches beyond the circle at its corners, so the distance test below is still
    // needed.
    const PartitionRect rect = {point.x - rMax, point.y - rMax, point.x + rMax, point.y + rMax};
    AgentViewCollectVisible(rect, 0x88, agents);
    MathVec3 sum = {0.0f, 0.0f, 0.0f};
    unsigned added = 0;
    for (unsigned i = 0; i < agents->Count(); ++i) {
        const unsigned agent = (*agents)[i];
        if (exclude && AgentGetTeamToken(agent) == exclude)
            continue;
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        const float dx = p.x - point.x, dy = p.y - point.y;
        const float d = sqrtf(dx * dx + dy * dy);
        if (d < rMin || d > rMax)
            continue;
        sum = MathVec3{sum.x + p.x, sum.y + p.y, sum.z + p.z};
        ++added;
    }
    agents->Truncate(0);
    if (!added)
        return point;
    return MathVec3{sum.x / (float)added, sum.y / (float)added, sum.z / (float)added};
}

void GmCamDebugPrint(const GmCamRig* rig) {
    const MathVec3& l = rig->lookAtPoint.current;
    const MathVec3& e = rig->eyePoint.current;
    const MathVec3 v = {l.x - e.x, l.y - e.y, l.z - e.z};
    // Subtracting pi gives the direction from the look-at point back to the eye, then brought into
    // 0 to 360: a view along +x prints 180.
    float angle = (atan2f(v.y, v.x) - 3.1415927f) * 57.2957764f;
    if (angle < 0.0f)
        angle += 360.0f;
    float len = v.x * v.x + v.y * v.y + v.z * v.z;
    MathSqrtEstimate(&len);
    // The length is an estimate, so the ratio can pass 1 slightly; the clamp keeps asinf from
    // returning NaN. A zero length prints 0.
    const float pitch = len > 0.0f ? asinf(fmaxf(-1.0f, fminf(1.0f, v.z / len))) * 57.2957764f : 0.0f;
    wchar_t text[256];
    swprintf(text, 256,
             L"TargetPos: (%.0f, %.0f, %.0f)    CameraPos: (%.0f, %0.f, %0.f)    Angle: (%.0f, %.0f)    "
             L"ViewDistance: (%.0f)    Fov: (%.0f)",
             (double)l.x, (double)l.y, (double)l.z, (double)e.x, (double)e.y, (double)e.z, (double)angle,
             (double)pitch, (double)len, (double)(rig->fov * 57.2957764f));
    CommCliPostCodedText(COMM_TYPE_SYSTEM, TextEncodeIdArgs(kGmCamFreeStringId, (unsigned)TEXT_PARAM_STR1, text, 0u));
}

void GmCamFreeKeyDown(unsigned key, bool* handled) {
    bool used = false;
    // 90 is the highest code in the table; a key above it needs this limit raised here and in
    // GmCamFreeKeyUp.
    if (key <= 90) {
        if (key == kGmCamFreeKeyMinus) {
            s_gmCamFreeScale *= 0.75f;
            used = true;
        } else if (key == kGmCamFreeKeyPlus) {
            // Dividing by the factor of the other key makes one press of each cancel out: 1, 0.75,
            // 1.
            s_gmCamFreeScale /= 0.75f;
            used = true;
        } else {
            for (const GmCamFreeKey& k : kGmCamFreeKeys)
                if (k.key == key) {
                    s_gmCamFreeKeys = (s_gmCamFreeKeys & ~k.clears) | k.bit;
                    // The print key sets its bit but is reported as not handled.
                    used = k.bit != GM_CAM_FREE_PRINT;
                    break;
                }
        }
    }
    if (handled)
        *handled = used;
}

// Clears only the key's own bit, so releasing a key that its opposite has replaced does not stop
// the opposite. The two speed keys are not in the table and report false here.
void GmCamFreeKeyUp(unsigned key, bool* handled) {
    bool used = false;
    if (key <= 90)
        for (const GmCamFreeKey& k : kGmCamFreeKeys)
            if (k.key == key) {
                s_gmCamFreeKeys &= ~k.bit;
                used = k.bit != GM_CAM_FREE_PRINT;
                break;
            }
    if (handled)
        *handled = used;
}

// Registers the whole table, so a new entry needs no change here; the speed keys stand outside it
// and are added by hand.
void GmCamRegisterFreeKeys(unsigned frameId) {
    for (const GmCamFreeKey& k : kGmCamFreeKeys)
        FrameRegisterKey(frameId, k.key, 4);
    FrameRegisterKey(frameId, kGmCamFreeKeyMinus, 4);
    FrameRegisterKey(frameId, kGmCamFreeKeyPlus, 4);
}

// Test access to the free camera's module values.
float GmCamFreeGetSpeedScale() {
    return s_gmCamFreeScale;
}

// Also drops bits whose key-up never arrived; a running free camera sees the change at its next
// Update.
void GmCamFreeResetKeys() {
    s_gmCamFreeKeys = 0;
    s_gmCamFreeScale = 1.0f;
}
