// Camera controllers of the followed character (kinds 0, 1, 2, 4, 5, 6, 9;
// the free and observer kinds are in gmcamobserve.cpp).  Each turns the
// world into rig targets: the follow target over the character (its
// height, or a point ahead and above it under skill 2504), its facing, a
// tension and the distance limits of the moment.  The first-person latch
// is a module value: zooming the follow camera all the way in latches the
// limits at 1..2, and three outward steps release it.
#include "qv/ui/game/gmcamctl.h"

#include <math.h>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/cinematic/cinecli.h"
#include "qv/ui/game/gmcam.h"

namespace {

// Radians for one unit of pointer travel. The sign is negative, so a positive delta lowers the yaw
// or pitch target: 100 units at rotation speed 1 give -0.1396, or 8 degrees.
const float kGmCamCtlInputScale = -0.0013962634f;   // 0.08 degrees a unit
const uint32_t kGmCamCtlSkillAhead = 2504;
const uint32_t kGmCamCtlSkillLow = 3401;
const uint32_t kGmCamCtlPartnerToken = 0x6E6F6E63;
const uint32_t kGmCamCtlFlagLowTarget = 0x2000;
const uint32_t kGmCamCtlStatFlagGround = 0x10;

// The first-person latch.
bool s_gmCamLatched;
// Outward steps collected while the latch is on. The count is raised in GmCamCtlFirstPersonZoom
// and drained in GmCamCtlFirstPersonUpdate, and because it is a module value it survives a change
// of controller.
float s_gmCamOutward;

MathVec2 GmCamCtlFacing(unsigned agent) {
    MathVec2 f;
    AgentViewGetCameraPair(&f, agent);
    return f;
}

MathVec2 GmCamCtlCharFacing() {
    // Preset to zero, so that a query which writes nothing yields (0, 0) and not stack garbage.
    float f[2] = {0.0f, 0.0f};
    CharCliGetControlledFaceDirection(f);
    return MathVec2{f[0], f[1]};
}

void GmCamCtlSetCharFacing(const MathVec2& f) {
    AgentVec2 v = {f.x, f.y};
    CharCliSetFaceDirection(v);
}

// Fields and steps shared by the kinds that trail the character.
struct GmCamCtlBuffs {
    bool ahead = false;     // skill 2504
    bool low = false;       // skill 3401

    void Added(uint32_t skill) {
        if (skill == kGmCamCtlSkillAhead)
            ahead = true;
        else if (skill == kGmCamCtlSkillLow)
            low = true;
    }
    void Removed(uint32_t skill) {
        if (skill == kGmCamCtlSkillAhead)
            ahead = false;
        else if (skill == kGmCamCtlSkillLow)
            low = false;
    }
    // The follow target over the agent.
    MathVec3 Target(unsigned agent, float k) const {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        // Skill 2504 wins over 3401 when both are set. The height of the agent and k play no part
        // here: an agent at (10, 20, 0) facing (1, 0) gives the target (160, 20, -180), which is
        // 150 ahead and 180 up.
        if (ahead) {
            const MathVec2 f = GmCamCtlFacing(agent);
            return MathVec3{p.x + 150.0f * f.x, p.y + 150.0f * f.y, p.z - 180.0f};
        }
        if (low)
            return MathVec3{p.x, p.y, p.z - 80.0f};
        // k is the fraction of the agent's height at which the camera looks: with k 0.92 and a
        // height of 100 the target lies 92 above the position.
        return MathVec3{p.x, p.y, p.z - k * AgentViewGetHeight(agent)};
    }
    // Written again by the Update of each trailing kind, so a buff or latch change needs no rig
    // call of its own; it takes effect with the next frame.
    void Limits(GmCamRig* rig) const {
        if (s_gmCamLatched) {
            rig->minDistance = 1.0f;
            rig->maxDistance = 2.0f;
        } else {
            LimitsBack(rig);
        }
    }
    // The limits without regard to the latch. Detach uses this form, so the next controller does
    // not inherit 1..2 from a latched one.
    void LimitsBack(GmCamRig* rig) const {
        rig->minDistance = ahead ? 400.0f : 25.0f;
        rig->maxDistance = ahead ? 550.0f : 900.0f;
    }
};

// Creation of the kinds that start from the persistent yaw and distance.
void GmCamCtlPersist(GmCamRig* rig) {
    rig->flags |= GM_CAM_RIG_PERSIST;
    rig->yawTarget = rig->m_persistentAngle;
    rig->distanceTarget = rig->persistentDistance;
    // Has to follow the assignment of yawTarget, since that is the angle being brought into line
    // with the current yaw.
    GmCamRigUnwrapYaw(rig);
}

// The view stays where it is: yaw and its target take the current view's.
void GmCamCtlKeepView(GmCamRig* rig) {
    const float yaw = GmCamRigViewYaw(rig);
    // The view's yaw is read before either value changes. Target and current yaw then agree, so a
    // turn that was still under way ends here instead of playing out.
    GmCamRigSetYawTarget(rig, yaw);
    rig->yaw = yaw;
}

// A keyboard turn is the most recent of the camera input, the click-move
// and the walk turn.
bool GmCamCtlWalking(const GmCamRig* rig) {
    const float* t = rig->timers;
    // The timers hold seconds since the event, so the smaller one is the more recent. Input 3,
    // click-move 5 and walk turn 1 count as walking; equal timers do not, as both comparisons are
    // strict.
    return t[GM_CAM_TIMER_INPUT] > t[GM_CAM_TIMER_WALK_TURN] && t[GM_CAM_TIMER_CLICK_MOVE] > t[GM_CAM_TIMER_WALK_TURN];
}

// Returns whether the character is walking and updates the caller's flag. During a walk the flag
// is sticky: once aligned it stays set even if the yaw drifts off again. Outside a walk it is
// sampled afresh on each call, so a new walk starts from the last sample.
bool GmCamCtlAlign(const GmCamRig* rig, bool* aligned) {
    const bool walking = GmCamCtlWalking(rig);
    *aligned = walking ? (*aligned || GmCamRigIsAligned(rig)) : GmCamRigIsAligned(rig);
    return walking;
}

// The idle zoom-in of the walking cameras: a player who never zoomed is
// brought in to 275 once clicks have been quiet for a minute.
void GmCamCtlIdleZoom(GmCamRig* rig, float seconds) {
    const float* t = rig->timers;
    // The zoom timer must still be unset: one zoom by the player ends this drift. The step is 5
    // units a second, cut short at the goal: with a frame of 0.02 s, a distance of 400 changes by
    // -0.1, while 275.05 changes by only -0.05 and lands on 275.
    if (t[GM_CAM_TIMER_AGENT_CLICK] > 60.0f && t[GM_CAM_TIMER_CLICK_MOVE] >= 60.0f && t[GM_CAM_TIMER_ZOOM] == GM_CAM_UNSET &&
        rig->distanceTarget > 275.0f)
        GmCamRigZoom(rig, fmaxf(-seconds * 5.0f, 275.0f - rig->distanceTarget), false);
}

// Three outward steps while latched release first person; the count fades
// by 0.5 a second.  The latched limits (1..2) go before the step out, which
// would otherwise be clamped back into them.
void GmCamCtlFirstPersonUpdate(GmCamController* ctl, GmCamRig* rig, float seconds, const GmCamCtlBuffs& buffs) {
    if (!s_gmCamLatched)
        return;
    if (s_gmCamOutward > 2.0f) {
        // The latch must be cleared before the Zoom call below. That call is virtual and comes
        // back through GmCamCtlFirstPersonZoom, which would otherwise only count the step and
        // leave the distance alone.
        s_gmCamLatched = false;
        s_gmCamOutward = 0.0f;
        buffs.LimitsBack(rig);
        ctl->Zoom(rig, -1);
    } else if (s_gmCamOutward > 0.0f) {
        s_gmCamOutward = fmaxf(s_gmCamOutward - 0.5f * seconds, 0.0f);
    }
}

void GmCamCtlFirstPersonZoom(GmCamController* ctl, GmCamRig* rig, int steps, bool turn) {
    // While latched the rig is not touched: outward steps are only counted, for the next Update to
    // judge, and inward steps are dropped.
    if (s_gmCamLatched) {
        if (steps < 0)
            s_gmCamOutward += (float)-steps;
        return;
    }
    // The qualified name calls the base version directly. A plain ctl->Zoom would dispatch to the
    // override that called this function and recurse without end.
    ctl->GmCamController::Zoom(rig, steps);
    if (turn)
        GmCamTurnCharacter(rig, true);
    // An exact comparison, which relies on the distance target being held at the near limit of 25
    // that LimitsBack sets. Under skill 2504 that limit is 400.
    if (rig->distanceTarget == 25.0f)
        s_gmCamLatched = true;
}

// ---- kind 0: follow ----
class GmCamFollow : public GmCamController {
public:
    GmCamFollow(GmCamRig* rig, unsigned lookAgent) : m_lookAgent(lookAgent) {
        GmCamCtlPersist(rig);
        // A fresh follow camera stands behind the character unless the
        // camera was just touched or reset.
        if (rig->timers[GM_CAM_TIMER_INPUT] >= 0.25f && rig->timers[GM_CAM_TIMER_RESET] >= 0.25f) {
            // Replaces the persistent yaw target set just above; the persistent distance is kept.
            GmCamRigFaceDirection(rig, GmCamCtlCharFacing());
        }
    }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!agent || !AgentViewIsAgentValid(agent))
            return false;
        // Runs before Limits, so a release of the latch in this frame already gets the wide
        // limits.
        GmCamCtlFirstPersonUpdate(this, rig, seconds, m_buffs);
        // Agents with this flag are looked at low on the body: for a height of 100 the target is
        // 33 up instead of 92.
        const float k = AgentViewGetFlags(agent) & kGmCamCtlFlagLowTarget ? 0.33f : 0.92f;
        const MathVec3 t = m_buffs.Target(agent, k);
        const MathVec2 f = GmCamCtlFacing(agent);
        float tension = 6.0f;
        // A look agent that takes effect decides the yaw and may alter the tension; the alignment
        // and facing steps are then skipped, so they do not pull against it.
        if (!GmCamLookAtAgent(rig, agent, m_lookAgent, &tension)) {
            // During a keyboard turn, and once the camera has lined up, the agent's shown facing
            // is written back as the facing of the controlled character.
            if (GmCamCtlAlign(rig, &m_aligned) && m_aligned)
                GmCamCtlSetCharFacing(f);
            if (CharCliIsRecentlyActive())
                GmCamRigFaceDirection(rig, f);
        }
        m_buffs.Limits(rig);
        GmCamRigApply(rig, seconds, tension, t, f, GmCamGetFov());
        return true;
    }
    void BuffAdded(uint32_t skill) override { m_buffs.Added(skill); }
    void BuffRemoved(uint32_t skill) override { m_buffs.Removed(skill); }
    // Only the limits go back. The latch itself stays set, so a follow or walk camera created
    // later is in first person again from its first Update.
    void Detach(GmCamRig* rig) override { m_buffs.LimitsBack(rig); }
    void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) override {
        GmCamController::Input(rig, kind, delta);
        // Comes after the base Input because it reads the yaw target which that call has just
        // moved.
        GmCamTurnCharacter(rig, false);
    }
    // Passing true turns the character with a zoom even under free look; the walking camera passes
    // false and leaves the character's facing alone.
    void Zoom(GmCamRig* rig, int steps) override { GmCamCtlFirstPersonZoom(this, rig, steps, true); }

private:
    unsigned m_lookAgent;
    GmCamCtlBuffs m_buffs;
    // Starts true, so a follow camera created in the middle of a keyboard turn counts as aligned
    // at once. The partner camera starts with false and has to line up first.
    bool m_aligned = true;
};

// ---- kind 1: cinematic ----
class GmCamCinematic : public GmCamController {
public:
    bool Update(GmCamRig* rig, float seconds, unsigned) override {
        // The cinematic may be gone before its end message turns the mode
        // off: the last view stays until then.
        if (!CineCliIsRunning())
            return false;
        MathVec3 e = {0, 0, 0}, a = {0, 0, 0};
        float fov = 0.0f;
        uint32_t flags = 0;
        CineCliGetCamera(seconds, &e, &a, &fov, &flags);
        // The second comparison is true only for NaN. A camera call that leaves fov at its preset
        // 0 ends up here too.
        if (fov == 0.0f || fov != fov) {
            // A script's zero field of view would reach the projection: the
            // last view is kept.
            LogMsg(LOG_SEVERITY_WARNING, "GmCamCinematic: the script's field of view is %g; the view is kept",
                   (double)fov);
            // The end request is honoured even though this frame's view is dropped; otherwise a
            // script ending on a bad field of view would leave the cinematic mode on.
            if (flags & 0x1)
                GmCamRequestCinematicEnd();
            return false;
        }
        // The eye carried to the opposite side of the look-at point, at its own height: eye (0, 0,
        // -50) and look-at (100, 0, 0) give (200, 0, -50).
        const MathVec3 m = {2.0f * a.x - e.x, 2.0f * a.y - e.y, e.z};
        // Bit 0x2 glides to the new shot. Without it the shot is a cut: both halves of each
        // smoother get the same value, so nothing is left to catch up with.
        if (flags & 0x2) {
            GmCamOrbitSmootherUpdate(&rig->eyePoint, seconds, e, a);
            GmCamOrbitSmootherUpdate(&rig->mirrorPoint, seconds, m, a);
            GmCamPointSmootherUpdate(&rig->lookAtPoint, seconds, 10.0f, GM_CAM_UNSET, a, true);
            GmCamFovSmootherUpdate(rig, seconds, fov);
        } else {
            rig->eyePoint = GmCamPointSmoother{e, e};
            rig->mirrorPoint = GmCamPointSmoother{m, m};
            rig->lookAtPoint = GmCamPointSmoother{a, a};
            rig->fov = rig->fovTarget = fov;
        }
        if (flags & 0x1)
            GmCamRequestCinematicEnd();
        return true;
    }
    // Pointer and wheel are ignored, as the script alone places the camera.
    void Input(GmCamRig*, unsigned, const MathVec2&) override {}
    void Zoom(GmCamRig*, int) override {}
};

// ---- kind 2: death ----
class GmCamDeath : public GmCamController {
public:
    GmCamDeath(GmCamRig* rig, unsigned agent) {
        const MathVec2 f = GmCamCtlFacing(agent);
        const float af = atan2f(f.y, f.x);
        const float av = GmCamRigViewYaw(rig);
        // The sign of the shorter turn from the view's yaw to the character's facing. From 0.5 to
        // 1.0 it is +1. From -3 to 3 the difference is 6, more than half a turn, so it is -1:
        // going down across the wrap takes only 0.28.
        m_direction = ((av < af) == (fabsf(af - av) < 3.1415927f)) ? 1.0f : -1.0f;
        rig->minDistance = 150.0f;
        rig->flags &= ~GM_CAM_RIG_PERSIST;
        // The two pitches are 15 and 45 degrees. They pair with the distances 150 and 700 below,
        // and the distance target starts at the far end.
        rig->curvePitchNear = 0.2617994f;
        rig->curvePitchFar = 0.7853982f;
        rig->pitchMode = 0;
        rig->curveNearDistance = 150.0f;
        rig->curveFarDistance = 700.0f;
        rig->heightTarget = 0.0f;
        rig->yawTarget = av;
        rig->distanceTarget = 700.0f;
        GmCamRigUnwrapYaw(rig);
    }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!AgentViewIsAgentValid(agent))
            return false;
        // A slow drift of 0.04 radians a second, about 2.3 degrees, so a full circle takes some
        // 157 seconds. It runs until the player first rotates or zooms.
        if (m_spin != 0.0f)
            GmCamRigRotateYaw(rig, m_direction * seconds * 0.04f, false);
        AvStatRecord stat = {};
        AgentViewGetStat(agent, &stat);
        // Zero with the ground flag, else 0.92 of the height upward, negative because z grows
        // downward.
        const float want = stat.flags & kGmCamCtlStatFlagGround ? 0.0f : -0.92f * AgentViewGetHeight(agent);
        const float step = 100.0f * seconds;
        // Moves at 100 units a second and stops exactly on the wanted value: for a height of 80
        // the way from 0 to -73.6 takes about 0.74 s. When the two are already equal, the else
        // branch keeps the value.
        if (m_height < want)
            m_height = fminf(m_height + step, want);
        else
            m_height = fmaxf(m_height - step, want);
        rig->heightTarget = m_height;
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        // The bare position goes in as the target, since the lift is carried by heightTarget. The
        // tension of 0.2 is the lowest among the controllers here, so the camera trails loosely.
        GmCamRigApply(rig, seconds, 0.2f, p, GmCamCtlFacing(agent), GmCamGetFov());
        return true;
    }
    void Detach(GmCamRig* rig) override { rig->minDistance = 25.0f; }
    void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) override {
        Touched(rig);
        GmCamController::Input(rig, kind, delta);
    }
    void Zoom(GmCamRig* rig, int steps) override {
        Touched(rig);
        GmCamController::Zoom(rig, steps);
    }

private:
    // Called before the base handling of rotation and zoom. The spin is not started again for the
    // life of this controller, and pitchMode leaves 0 only, so another mode is kept.
    void Touched(GmCamRig* rig) {
        m_spin = 0.0f;
        if (rig->pitchMode == 0)
            rig->pitchMode = 1;
    }
    float m_direction = 1.0f;
    float m_spin = 1.0f;
    float m_height = 0.0f;
};

// ---- kind 4: steer (two-axis movement input) ----
class GmCamSteer : public GmCamController {
public:
    GmCamSteer(GmCamRig* rig, unsigned lookAgent) : m_lookAgent(lookAgent) {
        GmCamCtlPersist(rig);
        // Samples the present state, so that a camera created while the player is already steering
        // does not take its first Update for the start of steering.
        m_wasSteering = GmCamRigIsSteering(rig);
    }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!AgentViewIsAgentValid(agent))
            return false;
        const MathVec3 t = m_buffs.Target(agent, 0.92f);
        const MathVec2 f = GmCamCtlFacing(agent);
        float tension = 0.7f;
        if (!GmCamLookAtAgent(rig, agent, m_lookAgent, &tension)) {
            const bool steering = GmCamRigIsSteering(rig);
            if (!steering) {
                GmCamRigFaceDirection(rig, f);
            } else {
                tension = 8.0f;
                // Only on the frame where steering begins: the slow swing behind the character is
                // stopped where it is, and the player steers from the view on screen. Doing this
                // each frame would cancel the player's own rotation.
                if (!m_wasSteering)
                    GmCamCtlKeepView(rig);
            }
            m_wasSteering = steering;
        }
        m_buffs.Limits(rig);
        GmCamRigApply(rig, seconds, tension, t, f, GmCamGetFov());
        return true;
    }
    void BuffAdded(uint32_t skill) override { m_buffs.Added(skill); }
    void BuffRemoved(uint32_t skill) override { m_buffs.Removed(skill); }
    void Detach(GmCamRig* rig) override {
        GmCamCtlKeepView(rig);
        m_buffs.LimitsBack(rig);
    }
    void Input(GmCamRig* rig, unsigned, const MathVec2& delta) override {
        // With a look agent the yaw belongs to that agent, so the player's rotation is dropped.
        if (m_lookAgent)
            return;
        const float r = GmCamGetRotationSpeed();
        if (delta.x != 0.0f)
            GmCamRigRotateYaw(rig, r * delta.x * kGmCamCtlInputScale, false);
        if (delta.y != 0.0f)
            GmCamRigRotatePitch(rig, r * delta.y * kGmCamCtlInputScale, false);
    }
    // Zoom is ignored, and Update does not run the first-person step either, so a latch set
    // earlier holds its 1..2 limits through steering.
    void Zoom(GmCamRig*, int) override {}

private:
    unsigned m_lookAgent;
    GmCamCtlBuffs m_buffs;
    bool m_wasSteering;
};

// ---- kind 5: keyboard walking ----
class GmCamWalk : public GmCamController {
public:
    explicit GmCamWalk(GmCamRig* rig) { GmCamCtlPersist(rig); }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!AgentViewIsAgentValid(agent))
            return false;
        GmCamCtlFirstPersonUpdate(this, rig, seconds, m_buffs);
        const MathVec3 t = m_buffs.Target(agent, 0.92f);
        const MathVec2 f = GmCamCtlCharFacing();
        // A quarter second of quiet after input or a reset is required before the camera swings
        // behind the character; otherwise it would fight the player's drag. Free look suspends the
        // swing altogether.
        if (rig->timers[GM_CAM_TIMER_INPUT] > 0.25f && rig->timers[GM_CAM_TIMER_RESET] > 0.25f &&
            !(rig->flags & GM_CAM_RIG_FREE_LOOK))
            GmCamRigFaceDirection(rig, f);
        GmCamCtlIdleZoom(rig, seconds);
        m_buffs.Limits(rig);
        GmCamRigApply(rig, seconds, 8.0f, t, f, GmCamGetFov());
        return true;
    }
    void BuffAdded(uint32_t skill) override { m_buffs.Added(skill); }
    void BuffRemoved(uint32_t skill) override { m_buffs.Removed(skill); }
    void Detach(GmCamRig* rig) override { m_buffs.LimitsBack(rig); }
    void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) override {
        GmCamController::Input(rig, kind, delta);
        GmCamTurnCharacter(rig, false);
    }
    void Zoom(GmCamRig* rig, int steps) override { GmCamCtlFirstPersonZoom(this, rig, steps, false); }

private:
    GmCamCtlBuffs m_buffs;
};

// ---- kind 6: walking after the held left button ----
class GmCamMouseWalk : public GmCamController {
public:
    explicit GmCamMouseWalk(GmCamRig* rig) { GmCamCtlPersist(rig); }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!AgentViewIsAgentValid(agent))
            return false;
        const MathVec3 t = m_buffs.Target(agent, 0.92f);
        const MathVec2 f = GmCamCtlFacing(agent);
        // The same quarter second of quiet as in the walking camera, but free look is not
        // consulted here.
        if (rig->timers[GM_CAM_TIMER_INPUT] > 0.25f && rig->timers[GM_CAM_TIMER_RESET] > 0.25f)
            GmCamRigFaceDirection(rig, f);
        GmCamCtlIdleZoom(rig, seconds);
        m_buffs.Limits(rig);
        GmCamRigApply(rig, seconds, 0.8f, t, f, GmCamGetFov());
        return true;
    }
    void BuffAdded(uint32_t skill) override { m_buffs.Added(skill); }
    void BuffRemoved(uint32_t skill) override { m_buffs.Removed(skill); }
    void Detach(GmCamRig* rig) override {
        // Freezes the yaw on screen, so that the swing still pending at tension 0.8 is not carried
        // on by the next controller.
        GmCamCtlKeepView(rig);
        m_buffs.LimitsBack(rig);
    }
    void Input(GmCamRig*, unsigned, const MathVec2&) override {}
    void Zoom(GmCamRig*, int) override {}

private:
    GmCamCtlBuffs m_buffs;
};

// ---- kind 9: partner ----
class GmCamPartner : public GmCamController {
public:
    explicit GmCamPartner(GmCamRig* rig) {
        GmCamCtlPersist(rig);
        rig->maxDistance = 900.0f;
        rig->minDistance = 25.0f;
    }
    bool Update(GmCamRig* rig, float seconds, unsigned agent) override {
        if (!AgentViewIsAgentValid(agent))
            return false;
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        const MathVec2 f = GmCamCtlFacing(agent);
        const float h = AgentViewGetHeight(agent);
        const MathVec3 t = {p.x, p.y, p.z - 0.92f * h};
        // Searched anew each frame and not kept, so the camera changes over by itself when a
        // partner appears, becomes invalid or leaves.
        const unsigned partner = FindPartner(agent);
        // Called before the partner test, so the alignment flag stays current while a partner is
        // present.
        const bool walking = GmCamCtlAlign(rig, &m_aligned);
        if (!partner) {
            if (walking && m_aligned)
                GmCamCtlSetCharFacing(f);
            rig->minDistance = 25.0f;
            rig->maxDistance = 900.0f;
            GmCamRigApply(rig, seconds, 6.0f, t, f, GmCamGetFov());
            return true;
        }
        rig->minDistance = 600.0f;
        rig->maxDistance = 800.0f;
        MathVec3 q;
        AgentViewGetPosition(&q, partner);
        q.z -= 0.92f * h;
        // The camera looks at the midpoint between the two raised points, with the distance held
        // to 600..800 to frame both.
        const MathVec3 l = {(t.x + q.x) * 0.5f, (t.y + q.y) * 0.5f, (t.z + q.z) * 0.5f};
        // Turns the line to the partner by -11.5 degrees, so the view does not run straight along
        // it: an offset of (100, 0) becomes about (98, -20).
        const float a = -0.2007129f, ca = cosf(a), sa = sinf(a);
        const MathVec2 d = {q.x - t.x, q.y - t.y};
        const MathVec2 e = {d.x * ca - d.y * sa, d.y * ca + d.x * sa};
        // The yaw is steered only during a keyboard turn and after a quarter second without input
        // or reset; at other times the player's own angle stands.
        if (walking && rig->timers[GM_CAM_TIMER_INPUT] > 0.25f && rig->timers[GM_CAM_TIMER_RESET] > 0.25f) {
            GmCamRigSetYawTarget(rig, atan2f(e.y, e.x));
            GmCamRigUnwrapYaw(rig);
        }
        GmCamRigApply(rig, seconds, 6.0f, l, e, GmCamGetFov());
        return true;
    }
    void Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) override {
        // Has to precede the base call, so that this very input already acts under mode 1.
        if (rig->pitchMode == 0)
            rig->pitchMode = 1;
        GmCamController::Input(rig, kind, delta);
    }
    void Zoom(GmCamRig* rig, int steps) override {
        if (rig->pitchMode == 0)
            rig->pitchMode = 1;
        GmCamController::Zoom(rig, steps);
    }

private:
    // The partner of the agent's team token, else the first agent of the
    // characters' other views.
    static unsigned FindPartner(unsigned agent) {
        TArray<unsigned> agents;
        AgentViewEnumAgents(0x80, &agents);
        // The first pass accepts only valid agents that carry the partner token; the followed
        // agent itself is excluded in both passes.
        for (unsigned i = 0; i < agents.Count(); ++i)
            if (agents[i] != agent && AgentGetTeamToken(agents[i]) == kGmCamCtlPartnerToken &&
                AgentViewIsAgentValid(agents[i]))
                return agents[i];
        // Empties the list before it is reused, so results of the first pass cannot be taken for
        // those of the second.
        agents.Truncate(0);
        AgentViewEnumAgents(8, &agents);
        for (unsigned i = 0; i < agents.Count(); ++i)
            if (agents[i] != agent && AgentViewIsAgentValid(agents[i]))
                return agents[i];
        return 0;
    }
    bool m_aligned = false;
};

}  // namespace

void GmCamController::Input(GmCamRig* rig, unsigned kind, const MathVec2& delta) {
    const float r = GmCamGetRotationSpeed();
    // Rotation wins when both kind bits are set; the zoom part is then ignored.
    if (kind & GM_CAM_INPUT_ROTATE) {
        if (delta.x != 0.0f)
            GmCamRigRotateYaw(rig, r * delta.x * kGmCamCtlInputScale, true);
        if (delta.y != 0.0f)
            GmCamRigRotatePitch(rig, r * delta.y * kGmCamCtlInputScale, true);
    } else if (kind & GM_CAM_INPUT_ZOOM) {
        if (delta.y == 0.0f)
            return;
        float f = 1.0f;
        // Dragging inward slows down near the character: factor 1 from distance 400 outward, 0.5
        // at 212.5 and never under 0.2, so the last stretch still moves. A delta of 0.1 at 212.5
        // gives -37.5. Outward drags use the full 750.
        if (delta.y > 0.0f)
            f = fminf(fmaxf((rig->distanceTarget - 25.0f) / 375.0f, 0.2f), 1.0f);
        GmCamRigZoom(rig, -delta.y * 750.0f * f, true);
        // Marks that the player has zoomed, which stops the idle zoom-in of the walking cameras.
        rig->timers[GM_CAM_TIMER_ZOOM] = 0.0f;
    }
}

void GmCamController::Zoom(GmCamRig* rig, int steps) {
    GmCamRigZoomSteps(rig, steps);
}

void GmCamTurnCharacter(const GmCamRig* rig, bool always) {
    if (!always && (rig->flags & GM_CAM_RIG_FREE_LOOK))
        return;
    // Uses the yaw target and not the smoothed yaw, so the character takes the final direction at
    // once while the view is still turning.
    GmCamCtlSetCharFacing(MathVec2{cosf(rig->yawTarget), sinf(rig->yawTarget)});
}

bool GmCamIsFirstPerson() {
    return s_gmCamLatched;
}

void GmCamFirstPersonClear() {
    s_gmCamLatched = false;
    s_gmCamOutward = 0.0f;
}

// Returns a new controller that the caller owns. The free and observer kinds come first because
// they can do without an agent; an observer with neither agent nor marker gives null.
GmCamController* GmCamControllerCreate(unsigned kind, GmCamRig* rig, unsigned agent, uint32_t marker,
                                       unsigned lookAgent) {
    switch (kind) {
        case GM_CAM_FREE: return GmCamFreeCreate(rig);
        case GM_CAM_OBSERVE:
        case GM_CAM_OBSERVE_OVERVIEW:
            if (!agent && !marker)
                return nullptr;
            return GmCamObserveCreate(rig, agent, marker, kind == GM_CAM_OBSERVE_OVERVIEW);
        default: break;
    }
    // Without a valid agent each remaining kind, cinematic and death included, becomes a follow
    // camera. Its Update returns false until the agent is valid, so the caller keeps the last
    // view. This also protects GmCamDeath, whose constructor reads the agent's facing.
    if (!agent || !AgentViewIsAgentValid(agent))
        return new GmCamFollow(rig, lookAgent);
    switch (kind) {
        case GM_CAM_CINEMATIC: return new GmCamCinematic;
        case GM_CAM_DEATH: return new GmCamDeath(rig, agent);
        case GM_CAM_STEER: return new GmCamSteer(rig, lookAgent);
        case GM_CAM_WALK: return new GmCamWalk(rig);
        case GM_CAM_MOUSE_WALK: return new GmCamMouseWalk(rig);
        case GM_CAM_PARTNER: return new GmCamPartner(rig);
        default: return new GmCamFollow(rig, lookAgent);
    }
}
