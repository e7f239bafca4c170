// Game camera (see gmcam.h).
//
// Design.  The camera is one state record for the whole program, built
// before the main routine and owned by no frame.  The game view feeds it:
// every frame GmCamUpdate(seconds) with the outputs it keeps, pointer and
// wheel input through GmCamInput / GmCamZoomSteps, and the mode requests of
// the game (cinematic, death, free camera, walking, observing, partner).
//
//   mode requests --(fixed priority)--> controller kind --> one controller
//   controller.Update --> rig targets --> GmCamRigApply --> eye, mirror,
//   look-at point --> shake offset --> view (the last non-vertical one)
//
// A controller is replaced only when the winning kind changes, and rebuilt
// whenever the followed agent, marker or look agent changes; the rig
// outlives controllers, so the persistent yaw and distance carry the view
// from one to the next.  The camera also fades the player's own character
// out when the eye comes near it (not while a skill-2504 buff, which moves
// the look-at point ahead, is held), and keeps the buffs of the controlled
// character that the controllers react to.
//
// Everything runs on the thread that steps the client's event context.
// The field of view and the rotation speed are preferences: they survive
// every reset.  A zero field of view from a script never reaches the view.
#include "qv/ui/game/gmcam.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmcamctl.h"
#include "qv/ui/game/gmcamrig.h"

namespace {

const float kGmCamPi = 3.1415927f;
const float kGmCamMinRotationSpeed = 0.001f;
const uint32_t kGmCamSkillNoFade = 2504;
const float kGmCamFadeFar2 = 4225.0f;    // 65 units, squared
const float kGmCamFadeNear2 = 3025.0f;   // 55 units, squared

struct GmCamBuffRecord : THashTableNode<GmCamBuffRecord, THashKeyVal<unsigned>> {
    uint32_t skillId;
    uint32_t word;
    uint32_t buffId;
};

struct GmCamState {
    GmCamState() {
        GmCamRigInit(&rig);
        ResetFields();
    }
    ~GmCamState() { FreeBuffs(); }
    void ResetFields() {
        agent = 0;
        rotationRate = MathVec2{0.0f, 0.0f};
        fadedAgent = 0;
        fadeAlpha = 255;
        lookAgent = 0;
        lastEye = MathVec3{1.0f, 1.0f, 1.0f};
        lastLookAt = MathVec3{0.0f, 0.0f, 0.0f};
        marker = 0;
        reverseView = false;
        shakeTimeLeft = 0.0f;
        jitterAmplitude = 0.0f;
        ClearSmoothShake();
        kind = GM_CAM_FOLLOW;
        cinematicEnd = false;
    }
    void ClearSmoothShake() {
        smoothShake = shakeMagnitude = shakePeriod = shakePhase = 0.0f;
        for (MathVec3& p : shakePoints)
            p = MathVec3{0.0f, 0.0f, 0.0f};
    }
    void FreeBuffs() {
        while (GmCamBuffRecord* r = buffs.Head())
            delete r;       // unlinks itself
    }

    unsigned agent;
    GmCamRig rig;
    GmCamController* m_controller = nullptr;
    MathVec2 rotationRate;
    unsigned fadedAgent;
    uint8_t fadeAlpha;
    unsigned lookAgent;
    MathVec3 lastEye, lastLookAt;
    uint32_t marker;
    bool reverseView;
    float shakeTimeLeft;
    float jitterAmplitude;
    float smoothShake;
    float shakeMagnitude, shakePeriod, shakePhase;
    MathVec3 shakePoints[3];
    unsigned kind;
    bool cinematicEnd;      // the cinematic controller handed control back
    THashTable<GmCamBuffRecord, THashKeyVal<unsigned>> buffs;
};

GmCamState s_gmCam;
unsigned s_gmCamMode[GM_CAM_MODES];
float s_gmCamFov = 1.3089970f;        // 75 degrees
float s_gmCamRotationSpeed = 1.0f;

// Fixed priority of the mode requests: the first that is on wins.
struct GmCamModeKind {
    unsigned mode;
    unsigned kind;
};
const GmCamModeKind kGmCamPriority[] = {
    {GM_CAM_MODE_FREE, GM_CAM_FREE},
    {GM_CAM_MODE_OBSERVE_OVERVIEW, GM_CAM_OBSERVE_OVERVIEW},
    {GM_CAM_MODE_OBSERVE, GM_CAM_OBSERVE},
    {GM_CAM_MODE_CINEMATIC, GM_CAM_CINEMATIC},
    {GM_CAM_MODE_DEATH, GM_CAM_DEATH},
    {GM_CAM_MODE_PARTNER, GM_CAM_PARTNER},
    {GM_CAM_MODE_MOUSE_WALK, GM_CAM_MOUSE_WALK},
    {GM_CAM_MODE_STEER, GM_CAM_STEER},
    {GM_CAM_MODE_WALK, GM_CAM_WALK},
};

unsigned GmCamComputeKind() {
    for (const GmCamModeKind& m : kGmCamPriority)
        if (s_gmCamMode[m.mode])
            return m.kind;
    return GM_CAM_FOLLOW;
}

void GmCamDestroyController() {
    if (!s_gmCam.m_controller)
        return;
    GmCamController* old = s_gmCam.m_controller;
    s_gmCam.m_controller = nullptr;
    old->Detach(&s_gmCam.rig);
    delete old;
}

void GmCamDispatchBuffs() {
    ASSERT_MSG(s_gmCam.m_controller, "m_controller");
    if (!s_gmCam.m_controller)
        return;
    for (GmCamBuffRecord* r = s_gmCam.buffs.Head(); r; r = s_gmCam.buffs.Next(r))
        s_gmCam.m_controller->BuffAdded(r->skillId);
}

void GmCamRebuildController() {
    GmCamDestroyController();
    const unsigned kind = s_gmCam.kind;
    const bool validAgent = s_gmCam.agent && AgentViewIsAgentValid(s_gmCam.agent);
    s_gmCam.m_controller = GmCamControllerCreate(kind, &s_gmCam.rig, s_gmCam.agent, s_gmCam.marker, s_gmCam.lookAgent);
    if (s_gmCam.m_controller && validAgent &&
        (kind == GM_CAM_FOLLOW || kind == GM_CAM_STEER || kind == GM_CAM_WALK || kind == GM_CAM_MOUSE_WALK))
        GmCamDispatchBuffs();
}

bool GmCamIsPartnerSkill(uint32_t skill) {
    const uint32_t mission = MissionCliGetMissionId();
    if (mission < 686 || mission > 688)
        return false;
    return (skill >= 2310 && skill <= 2327) || (skill >= 2401 && skill <= 2408) || skill == 2410;
}

bool GmCamHasBuffSkill(uint32_t skill) {
    for (GmCamBuffRecord* r = s_gmCam.buffs.Head(); r; r = s_gmCam.buffs.Next(r))
        if (r->skillId == skill)
            return true;
    return false;
}

// Moves the smooth shake's control points down one place and draws the
// next one.
void GmCamShakeShift() {
    s_gmCam.shakePoints[0] = s_gmCam.shakePoints[1];
    s_gmCam.shakePoints[1] = s_gmCam.shakePoints[2];
    const float m = s_gmCam.shakeMagnitude;
    const float x = (RandFloat() - 0.5f) * m;
    const float y = (RandFloat() - 0.5f) * m;
    const float z = (RandFloat() - 0.5f) * m;
    s_gmCam.shakePoints[2] = MathVec3{x, y, z};
}

void GmCamShakeClock(float seconds) {
    const bool running = s_gmCam.shakeTimeLeft != 0.0f;
    if (running) {
        s_gmCam.shakeTimeLeft = fmaxf(s_gmCam.shakeTimeLeft - seconds, 0.0f);
        if (s_gmCam.smoothShake != 0.0f && s_gmCam.shakePeriod > 0.0f) {
            s_gmCam.shakePhase += seconds / s_gmCam.shakePeriod;
            while (s_gmCam.shakePhase >= 1.0f) {
                GmCamShakeShift();
                s_gmCam.shakePhase -= 1.0f;
            }
        }
    } else if (s_gmCam.smoothShake != 0.0f) {
        s_gmCam.ClearSmoothShake();
    }
}

void GmCamComputeView(bool allowReverse, MathVec3* eye, MathVec3* lookAt, float* fov) {
    const GmCamRig& rig = s_gmCam.rig;
    *eye = allowReverse && s_gmCam.reverseView ? rig.mirrorPoint.current : rig.eyePoint.current;
    *lookAt = rig.lookAtPoint.current;
    *fov = rig.fov;
    ASSERT_MSG(*fov != 0.0f, "*fov != 0.0f");
    if (s_gmCam.shakeTimeLeft != 0.0f) {
        MathVec3 offset;
        if (s_gmCam.smoothShake == 0.0f) {
            const float a = s_gmCam.jitterAmplitude;
            const float x = (RandFloat() - 0.5f) * a;
            const float y = (RandFloat() - 0.5f) * a;
            const float z = (RandFloat() - 0.5f) * a;
            offset = MathVec3{x, y, z};
        } else {
            MathVec3Spline3(s_gmCam.shakePhase, s_gmCam.shakePoints[0], s_gmCam.shakePoints[1], s_gmCam.shakePoints[2],
                            &offset);
        }
        MathVec3Add(eye, *eye, offset);
        MathVec3Add(lookAt, *lookAt, offset);
    }
    // A vertical view never reaches the renderer: the last good one does.
    if (eye->x == lookAt->x && eye->y == lookAt->y) {
        *eye = s_gmCam.lastEye;
        *lookAt = s_gmCam.lastLookAt;
    } else {
        s_gmCam.lastEye = *eye;
        s_gmCam.lastLookAt = *lookAt;
    }
}

// Fades the selected agent (normally the player's own character) while the
// eye is within 65 units of the look-at point.
void GmCamNearFade(const MathVec3& eye, const MathVec3& lookAt) {
    if (GmCamHasBuffSkill(kGmCamSkillNoFade))
        return;
    const float dx = eye.x - lookAt.x, dy = eye.y - lookAt.y, dz = eye.z - lookAt.z;
    float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 != d2)
        d2 = (float)HUGE_VAL;
    const unsigned agent = d2 < kGmCamFadeFar2 ? AgentViewGetSelectedAgent() : 0;
    uint8_t alpha;
    if (d2 >= kGmCamFadeFar2) {
        alpha = 255;
    } else if (d2 <= kGmCamFadeNear2) {
        alpha = 0;
    } else {
        float d = d2;
        MathSqrtEstimate(&d);
        const int a = MathRoundToInt((d - 55.0f) / 10.0f * 255.0f);
        alpha = (uint8_t)(a > 255 ? 255 : a < 0 ? 0 : a);
    }
    if (agent == s_gmCam.fadedAgent && alpha == s_gmCam.fadeAlpha)
        return;
    if (s_gmCam.fadedAgent && s_gmCam.fadedAgent != agent && AgentViewIsAgentValid(s_gmCam.fadedAgent)) {
        AgentViewSetViewByte(s_gmCam.fadedAgent, 255);
        CharCliSetControlledFlag4(false);
    }
    if (agent && AgentViewIsAgentValid(agent)) {
        AgentViewSetViewByte(agent, alpha);
        CharCliSetControlledFlag4(alpha == 0);
    }
    s_gmCam.fadedAgent = agent;
    s_gmCam.fadeAlpha = alpha;
}

}  // namespace

// ---- preferences ----

void GmCamSetFov(float degrees) {
    s_gmCamFov = degrees * kGmCamPi / 180.0f;
}

float GmCamGetFov() {
    return s_gmCamFov;
}

void GmCamSetRotationSpeed(float factor) {
    // Also keeps a NaN out: every later turn would multiply by it.
    s_gmCamRotationSpeed = factor >= kGmCamMinRotationSpeed ? factor : kGmCamMinRotationSpeed;
}

float GmCamGetRotationSpeed() {
    return s_gmCamRotationSpeed;
}

// ---- modes and the controller ----

void GmCamSetMode(unsigned mode, unsigned on) {
    ASSERT_MSG(mode < GM_CAM_MODES, "mode < arrsize(s_mode)");
    if (mode >= GM_CAM_MODES)
        return;
    s_gmCamMode[mode] = on;
    const unsigned kind = GmCamComputeKind();
    if (kind == s_gmCam.kind)
        return;
    s_gmCam.kind = kind;
    GmCamRebuildController();
}

unsigned GmCamGetModeValue(unsigned mode) {
    ASSERT_MSG(mode < GM_CAM_MODES, "mode < arrsize(s_mode)");
    return mode < GM_CAM_MODES ? s_gmCamMode[mode] : 0;
}

unsigned GmCamGetKind() {
    return s_gmCam.kind;
}

void GmCamSetAgent(unsigned agentId) {
    s_gmCam.agent = agentId;
    s_gmCam.marker = 0;
    GmCamRebuildController();
}

unsigned GmCamGetAgent() {
    return s_gmCam.agent;
}

void GmCamOnAgentRemoved(unsigned agentId) {
    if (agentId != s_gmCam.agent)
        return;
    s_gmCam.agent = 0;
    if (s_gmCam.kind != GM_CAM_CINEMATIC)
        GmCamRebuildController();
}

void GmCamSetMarker(uint32_t markerId) {
    s_gmCam.agent = 0;
    s_gmCam.marker = markerId;
    GmCamRebuildController();
}

void GmCamSetLookAgent(unsigned agentId) {
    if (agentId != s_gmCam.agent && agentId && agentId != s_gmCam.lookAgent) {
        s_gmCam.lookAgent = agentId;
        GmCamRebuildController();
    } else if (s_gmCam.lookAgent) {
        s_gmCam.lookAgent = 0;
        GmCamRebuildController();
    }
}

unsigned GmCamGetLookAgent() {
    return s_gmCam.lookAgent;
}

void GmCamReset() {
    for (unsigned& m : s_gmCamMode)
        m = 0;
    GmCamDestroyController();
    s_gmCam.FreeBuffs();
    GmCamRigReset(&s_gmCam.rig, s_gmCamFov);
    s_gmCam.ResetFields();
}

// ---- the frame step and the view ----

bool GmCamUpdate(float seconds, MathVec3* eye, MathVec3* lookAt, float* fov) {
    GmCamShakeClock(seconds);
    if (!s_gmCam.m_controller)
        return false;
    if (s_gmCam.rotationRate.x != 0.0f || s_gmCam.rotationRate.y != 0.0f) {
        s_gmCam.m_controller->Input(&s_gmCam.rig, GM_CAM_INPUT_ROTATE,
                                  MathVec2{seconds * s_gmCam.rotationRate.x * 1600.0f,
                                           seconds * s_gmCam.rotationRate.y * 1600.0f});
        s_gmCam.rig.timers[GM_CAM_TIMER_INPUT] = 0.0f;
    }
    const bool made = s_gmCam.m_controller->Update(&s_gmCam.rig, seconds, s_gmCam.agent);
    if (made) {
        GmCamComputeView(true, eye, lookAt, fov);
        GmCamNearFade(*eye, *lookAt);
    }
    // The cinematic script handed control back: the controller may go now
    // that its step is done.
    if (s_gmCam.cinematicEnd) {
        s_gmCam.cinematicEnd = false;
        GmCamSetMode(GM_CAM_MODE_CINEMATIC, 0);
    }
    return made;
}

void GmCamRequestCinematicEnd() {
    s_gmCam.cinematicEnd = true;
}

void GmCamGetView(MathVec3* eye, MathVec3* lookAt, float* fov) {
    ASSERT_MSG(eye, "position");
    ASSERT_MSG(lookAt, "target");
    ASSERT_MSG(fov, "fov");
    if (!eye || !lookAt || !fov)
        return;
    *eye = *lookAt = MathVec3{0.0f, 0.0f, 0.0f};
    *fov = 0.0f;
    GmCamComputeView(true, eye, lookAt, fov);
}

MathVec3 GmCamGetTargetDelta(bool allowReverse) {
    MathVec3 eye, lookAt, delta;
    float fov;
    GmCamComputeView(allowReverse, &eye, &lookAt, &fov);
    return *MathVec3Sub(&delta, lookAt, eye);
}

void GmCamGetViewForPoint(const MathVec2& point, float yaw, MathVec3* eye, MathVec3* lookAt) {
    const MapPoint p = {point.x, point.y, 0};
    *lookAt = MathVec3{point.x, point.y, MapGetAltitude(&p, 0.0f) - 80.0f};
    const float c = cosf(0.224f), s = sinf(0.224f);
    *eye = MathVec3{lookAt->x - 400.0f * cosf(yaw) * c, lookAt->y - 400.0f * sinf(yaw) * c, lookAt->z - 400.0f * s};
}

// ---- input ----

void GmCamSetFreeLook(bool on) {
    if (on)
        s_gmCam.rig.flags |= GM_CAM_RIG_FREE_LOOK;
    else
        s_gmCam.rig.flags &= ~GM_CAM_RIG_FREE_LOOK;
}

bool GmCamIsFreeLook() {
    return (s_gmCam.rig.flags & GM_CAM_RIG_FREE_LOOK) != 0;
}

void GmCamSetInvertY(bool on) {
    if (on)
        s_gmCam.rig.flags |= GM_CAM_RIG_INVERT_Y;
    else
        s_gmCam.rig.flags &= ~GM_CAM_RIG_INVERT_Y;
}

void GmCamSetRotationRate(const MathVec2& rate) {
    s_gmCam.rotationRate = MathVec2{rate.x, s_gmCam.rig.flags & GM_CAM_RIG_INVERT_Y ? -rate.y : rate.y};
}

void GmCamInput(unsigned kind, const MathVec2& delta) {
    if (s_gmCam.m_controller) {
        const float dy = s_gmCam.rig.flags & GM_CAM_RIG_INVERT_Y ? -delta.y : delta.y;
        s_gmCam.m_controller->Input(&s_gmCam.rig, kind, MathVec2{delta.x, dy});
    }
    s_gmCam.rig.timers[GM_CAM_TIMER_INPUT] = 0.0f;
}

void GmCamZoomSteps(int steps) {
    if (s_gmCam.m_controller)
        s_gmCam.m_controller->Zoom(&s_gmCam.rig, steps);
    s_gmCam.rig.timers[GM_CAM_TIMER_INPUT] = 0.0f;
}

void GmCamSetReverseView(bool on) {
    if (on && s_gmCamMode[GM_CAM_MODE_FREE])
        return;
    s_gmCam.reverseView = on;
}

void GmCamNoteWalkTurn() {
    s_gmCam.rig.timers[GM_CAM_TIMER_WALK_TURN] = 0.0f;
}

void GmCamNoteClickMove() {
    s_gmCam.rig.timers[GM_CAM_TIMER_CLICK_MOVE] = 0.0f;
}

void GmCamNoteAgentClick() {
    s_gmCam.rig.timers[GM_CAM_TIMER_AGENT_CLICK] = 0.0f;
}

// ---- shake ----

void GmCamSetJitter(float amplitude, float seconds) {
    s_gmCam.jitterAmplitude = amplitude;
    s_gmCam.shakeTimeLeft = seconds;
}

void GmCamShake(float magnitude, float period, float seconds) {
    s_gmCam.shakePhase = 0.0f;
    s_gmCam.shakeMagnitude = magnitude;
    s_gmCam.shakePeriod = period;
    for (MathVec3& p : s_gmCam.shakePoints)
        p = MathVec3{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        GmCamShakeShift();
    s_gmCam.jitterAmplitude = 0.0f;
    s_gmCam.shakeTimeLeft = seconds;
    s_gmCam.smoothShake = period;
}

// ---- buffs ----

void GmCamAddBuff(const GmCamBuff& buff) {
    if (GmCamIsPartnerSkill(buff.skillId))
        GmCamSetMode(GM_CAM_MODE_PARTNER, 1);
    GmCamBuffRecord* r = new GmCamBuffRecord;
    r->SetValue(buff.buffId);
    r->skillId = buff.skillId;
    r->word = buff.word;
    r->buffId = buff.buffId;
    HashAddDword(&s_gmCam.buffs, r);
    if (s_gmCam.m_controller)
        s_gmCam.m_controller->BuffAdded(buff.skillId);
}

void GmCamRemoveBuff(uint32_t buffId) {
    GmCamBuffRecord* r = HashFindDword(&s_gmCam.buffs, buffId);
    if (!r)
        return;
    const uint32_t skill = r->skillId;
    if (s_gmCam.m_controller)
        s_gmCam.m_controller->BuffRemoved(skill);
    delete r;
    if (GmCamIsPartnerSkill(skill))
        GmCamSetMode(GM_CAM_MODE_PARTNER, 0);
}

// ---- test access ----

GmCamRig* GmCamGetRigForTest() {
    return &s_gmCam.rig;
}
