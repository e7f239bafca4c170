// Walking (see gmwalk.h).
//
// One module state.  The game view feeds it: control presses and releases
// set the seven key states (auto-run, forward, backward, strafe and turn
// left and right); mouse presses, releases and moves set the held buttons
// and the cursor; the two-axis movement input sets a vector.  Every tick
// GmWalkUpdate turns that state into requests for the controlled character,
// in this order of precedence:
//   1. the mouse walk: the left button held 0.75 s after a click on the
//      ground steers the character toward the cursor, re-aimed every 0.1 s
//      (camera mode 6);
//   2. a pending turn-around: a short step back toward the camera;
//   3. the movement input: a heading relative to the camera (mode 3);
//   4. keyboard walking: forward, strafe and turn relative to the camera
//      (mode 4), with a turn rate that ramps up while moving.
// Keyboard requests are sent again only when the keys change, the goal
// comes within 256 units or the direction drifts; between sends, small
// drifts are corrected locally without telling the server.
//
// "Handed off" (flag 0x2): another mover (click to move, a scripted walk,
// the character client itself) owns the character.  The keys are still
// tracked and the camera modes still follow, but nothing is sent until a
// walking control, the movement input or a mouse press takes it back.
//
// Clocks are TimeGetMs milliseconds; 0 means "none" in every clock field,
// so a stored time is at least 1.
#include "qv/ui/game/gmwalk.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/rtltime.h"
#include "engine/agent/agent.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapmission.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/gmcam.h"

namespace {

const float kWalkInfinity = (float)HUGE_VAL;
const float kWalkDistance = 768.0f;         // how far ahead a direction request aims
const float kWalkTurnAroundDistance = 2.0f;
const float kWalkTurnRate = 2.0943952f;     // 120 degrees per second at full rate
const float kWalkHalfPi = 1.5707964f;
const float kWalkTapSeconds = 0.2f;
const float kWalkResendGoal2 = 65536.0f;    // the goal less than 256 units ahead
const float kWalkDrift2 = 0.0003f;
const float kWalkDriftEarly2 = 0.268f;
const float kWalkCursorMove2 = 0.001f;

enum : unsigned {
    WALK_MOUSE_WALK_MS = 749,       // more than this after the click
    WALK_MOUSE_REAIM_MS = 99,
    WALK_STEER_MS = 16,
    WALK_DRIFT_MS = 500,
    WALK_DRIFT_EARLY_MS = 250,
    WALK_CORRECTION_MS = 49,
    WALK_TURN_AROUND_CAM_MS = 500,
    WALK_PLANE_DIRECTION = 0xFFFFFFFFu,
    WALK_MISSION_START_TYPE = 1,
};

const unsigned kWalkControls[] = {
    GM_WALK_CONTROL_STRAFE_LEFT, GM_WALK_CONTROL_STRAFE_RIGHT, GM_WALK_CONTROL_TURN_LEFT,
    GM_WALK_CONTROL_TURN_RIGHT,  GM_WALK_CONTROL_FORWARD,      GM_WALK_CONTROL_BACKWARD,
    GM_WALK_CONTROL_TURN_AROUND, GM_WALK_CONTROL_AUTO_RUN,
};

GmWalkState MakeWalkState() {
    GmWalkState s = {};
    s.lastMove[0] = s.lastMove[1] = kWalkInfinity;
    return s;
}

GmWalkState s_walk = MakeWalkState();

unsigned WalkNow() {
    return TimeGetMs();
}

// A time to store in a clock field, where 0 means none.
unsigned WalkStamp() {
    const unsigned now = TimeGetMs();
    return now ? now : 1;
}

// The unit vector through the reciprocal-square-root estimate, as every
// direction of walking and the camera is made.
MathVec2 WalkUnit(const MathVec2& v) {
    MathVec2 out;
    MathVec2Normalize(&out, v);
    return out;
}

// The horizontal direction the camera looks, as a unit vector.
MathVec2 WalkCameraDir() {
    const MathVec3 d = GmCamGetTargetDelta(false);
    return WalkUnit(MathVec2{d.x, d.y});
}

MathVec2 WalkFacing() {
    float f[2];
    CharCliGetControlledFaceDirection(f);
    return MathVec2{f[0], f[1]};
}

void WalkSetFacing(const MathVec2& f) {
    CharCliSetFaceDirection(AgentVec2{f.x, f.y});
}

// ---- requests ----

void WalkSendMove(const AgentPoint& position, const MathVec2& v, float distance, int forward, int strafe,
                  bool send) {
    const MathVec2 n = WalkUnit(v);
    const float gx = position.x + n.x * distance, gy = position.y + n.y * distance;
    if (gx == s_walk.lastMove[0] && gy == s_walk.lastMove[1] && s_walk.lastMovePlane == WALK_PLANE_DIRECTION)
        return;
    if (send) {
        s_walk.lastMove[0] = gx;
        s_walk.lastMove[1] = gy;
        s_walk.lastMovePlane = WALK_PLANE_DIRECTION;
        s_walk.lastMoveWord = 0;
    }
    CharCliMoveToPoint(AgentVec2{n.x, n.y}, distance, (float)forward, (float)strafe, send);
}

void WalkSendPosition(const MapPoint& point) {
    if (point.x == s_walk.lastMove[0] && point.y == s_walk.lastMove[1] && point.plane == s_walk.lastMovePlane)
        return;
    s_walk.lastMove[0] = point.x;
    s_walk.lastMove[1] = point.y;
    s_walk.lastMovePlane = point.plane;
    s_walk.lastMoveWord = 0;
    CharCliMoveToPosition(point);
}

void WalkSendRotation(float r) {
    if (r == s_walk.lastRotation)
        return;
    s_walk.lastRotation = r;
    CharCliRotate(r);
}

void WalkStop() {
    s_walk.lastMove[0] = s_walk.lastMove[1] = kWalkInfinity;
    s_walk.lastMovePlane = 0;
    s_walk.lastMoveWord = 0;
    CharCliSendControlledPosition();
}

// The first point of the map under a screen point, along the ray from the
// camera through it.
bool WalkGroundUnder(const GmWalkScreenPoint& point, MathVec3* hit, uint32_t* plane) {
    if (!MapGetCurrent())
        return false;
    // The screen point runs 0..1; the projection's device square -1..1.
    const float x = point.x * 2.0f - 1.0f, y = point.y * 2.0f - 1.0f;
    MathVec3 nearPoint, farPoint;
    GrTransformUnprojectPoint(&nearPoint, x, y, 0);
    GrTransformUnprojectPoint(&farPoint, x, y, 1);
    MathVec3 d = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
    MathNormalize3InPlace(&d);
    if (!d.x && !d.y && !d.z)
        return false;
    return MapIntersectSegment(&nearPoint, &d, hit, plane);
}

void WalkEndMouseWalk() {
    s_walk.mouseWalkOn = false;
    WalkSetFacing(WalkCameraDir());
    GmCamSetMode(GM_CAM_MODE_MOUSE_WALK, 0);
    WalkStop();
}

void WalkReset() {
    for (unsigned k = 0; k < KEYSTATES; ++k)
        s_walk.keys[k] = s_walk.tapWindow[k] = false;
    s_walk.turnAroundPending = false;
    s_walk.turnAroundTime = 0;
    if (s_walk.walkCamOn) {
        GmCamSetMode(GM_CAM_MODE_WALK, 0);
        s_walk.walkCamOn = false;
    }
    s_walk.cursor = {0, 0};
    s_walk.buttons = 0;
    s_walk.mouseWalkStart = 0;
    if (s_walk.mouseWalkOn) {
        GmCamSetMode(GM_CAM_MODE_MOUSE_WALK, 0);
        s_walk.mouseWalkOn = false;
    }
    s_walk.moveVector[0] = s_walk.moveVector[1] = 0;
    s_walk.lastSteerSend = 0;
    if (s_walk.steerOn) {
        GmCamSetMode(GM_CAM_MODE_STEER, 0);
        s_walk.steerOn = false;
    }
}

// ---- double tap ----

void WalkTapExpired(const EventHdr&, const void* data) {
    const EventTimerRecord* evt = static_cast<const EventTimerRecord*>(data);
    if (!evt || !(evt->param < KEYSTATES)) {
        AssertFail("evt.code < KEYSTATES", __FILE__, __LINE__);
        return;
    }
    if (s_walk.flags & GM_WALK_FLAG_DOUBLE_TAP)
        s_walk.tapWindow[evt->param] = false;
}

void WalkTurnAround() {
    if (s_walk.tapWindow[GM_WALK_KEY_BACKWARD]) {
        s_walk.tapWindow[GM_WALK_KEY_BACKWARD] = false;
        EventKillTimer(WalkTapExpired, GM_WALK_KEY_BACKWARD);
    }
    if (!(s_walk.buttons & 7)) {
        s_walk.turnAroundPending = true;
        s_walk.turnAroundTime = WalkStamp();
    }
}

void WalkForwardPressed() {
    bool* keys = s_walk.keys;
    if (!(s_walk.flags & GM_WALK_FLAG_DOUBLE_TAP)) {
        keys[GM_WALK_KEY_FORWARD] = true;
        keys[GM_WALK_KEY_AUTO_RUN] = false;
        keys[GM_WALK_KEY_BACKWARD] = false;
        return;
    }
    if (!s_walk.tapWindow[GM_WALK_KEY_FORWARD]) {
        EventSetTimer(kWalkTapSeconds, WalkTapExpired, GM_WALK_KEY_FORWARD);
        keys[GM_WALK_KEY_FORWARD] = true;
        keys[GM_WALK_KEY_AUTO_RUN] = false;
    } else {
        // The second tap within the window: auto-run.
        EventKillTimer(WalkTapExpired, GM_WALK_KEY_FORWARD);
        keys[GM_WALK_KEY_AUTO_RUN] = true;
        keys[GM_WALK_KEY_FORWARD] = false;
    }
    keys[GM_WALK_KEY_BACKWARD] = false;
    s_walk.tapWindow[GM_WALK_KEY_FORWARD] = !s_walk.tapWindow[GM_WALK_KEY_FORWARD];
}

void WalkBackwardPressed() {
    bool* keys = s_walk.keys;
    if (!(s_walk.flags & GM_WALK_FLAG_DOUBLE_TAP)) {
        keys[GM_WALK_KEY_BACKWARD] = true;
        keys[GM_WALK_KEY_AUTO_RUN] = false;
        keys[GM_WALK_KEY_FORWARD] = false;
        return;
    }
    if (!s_walk.tapWindow[GM_WALK_KEY_BACKWARD]) {
        EventSetTimer(kWalkTapSeconds, WalkTapExpired, GM_WALK_KEY_BACKWARD);
        s_walk.tapWindow[GM_WALK_KEY_BACKWARD] = true;
        keys[GM_WALK_KEY_BACKWARD] = true;
        keys[GM_WALK_KEY_AUTO_RUN] = false;
        keys[GM_WALK_KEY_FORWARD] = false;
    } else {
        WalkTurnAround();
    }
}

// ---- the update's steps ----

// The mouse walk: steering toward the cursor once the left button has been
// held long enough.
void WalkMouseWalk(const AgentPoint& p, bool handedOff) {
    const unsigned age = WalkNow() - s_walk.mouseWalkStart;
    if (!(age > WALK_MOUSE_WALK_MS || (s_walk.mouseWalkOn && age > WALK_MOUSE_REAIM_MS)))
        return;
    MathVec3 hit;
    uint32_t plane = 0;
    if (!handedOff && WalkGroundUnder(s_walk.cursor, &hit, &plane))
        WalkSendMove(p, MathVec2{hit.x - p.x, hit.y - p.y}, kWalkDistance, 1, 0, true);
    if (!s_walk.mouseWalkOn)
        GmCamSetMode(GM_CAM_MODE_MOUSE_WALK, 1);
    s_walk.mouseWalkOn = true;
    s_walk.mouseWalkStart = WalkStamp();
}

void WalkTurnAroundStep(const AgentPoint& p) {
    s_walk.turnAroundPending = false;
    const MathVec2 u = WalkCameraDir();
    const MathVec2 d = {-u.x, -u.y};
    WalkSendRotation(0);
    WalkSendMove(p, d, kWalkTurnAroundDistance, 1, 0, true);
    WalkSetFacing(d);
}

void WalkSteerStep(const AgentPoint& p, bool handedOff) {
    const float mx = s_walk.moveVector[0], my = s_walk.moveVector[1];
    const bool moving = mx != 0.0f || my != 0.0f;
    const unsigned now = WalkNow();
    if (!handedOff && moving && (!s_walk.lastSteerSend || now - s_walk.lastSteerSend >= WALK_STEER_MS)) {
        const MathVec3 delta = GmCamGetTargetDelta(false);
        const float heading = atan2f(my, mx) - kWalkHalfPi + atan2f(delta.y, delta.x);
        WalkSendMove(p, MathVec2{cosf(heading), sinf(heading)}, kWalkDistance, 1, 0, true);
        s_walk.lastSteerSend = WalkStamp();
    }
    if (!s_walk.steerOn) {
        GmCamSetMode(GM_CAM_MODE_STEER, 1);
        s_walk.steerOn = true;
    } else if (!moving) {
        WalkSetFacing(WalkCameraDir());
        GmCamSetMode(GM_CAM_MODE_STEER, 0);
        WalkStop();
        s_walk.steerOn = false;
        s_walk.lastSteerSend = 0;
    }
}

float WalkDiff2(const MathVec2& a, const MathVec2& b) {
    const float x = a.x - b.x, y = a.y - b.y;
    return x * x + y * y;
}

// Keyboard walking.  Returns false when nothing moves now or moved at the
// last update (the update then ends without touching the walking camera).
bool WalkKeyboardStep(const AgentPoint& p, MathVec2 f, bool handedOff, float seconds, bool* active) {
    const bool* keys = s_walk.keys;
    const bool freeLook = GmCamIsFreeLook();
    const bool steer = (s_walk.buttons & 0x4) && !freeLook;
    int forward = (keys[GM_WALK_KEY_AUTO_RUN] || keys[GM_WALK_KEY_FORWARD] || (s_walk.buttons & 5) == 5) ? 1 : 0;
    if (keys[GM_WALK_KEY_BACKWARD])
        forward -= 1;
    int strafe = (int)keys[GM_WALK_KEY_STRAFE_RIGHT] - (int)keys[GM_WALK_KEY_STRAFE_LEFT];
    float turn = 0;
    if (steer) {
        strafe += (int)keys[GM_WALK_KEY_TURN_RIGHT] - (int)keys[GM_WALK_KEY_TURN_LEFT];
    } else {
        bool stands = false;
        if (!forward && !strafe) {
            MathVec3 v = {0, 0, 0};
            AgentViewGetVelocity(&v, CharCliGetPlayerAgentId(s_walk.player));
            stands = !v.x && !v.y && !v.z && !CharCliIsControlledLocked();
        }
        if (forward || strafe || stands)
            turn = (float)((int)keys[GM_WALK_KEY_TURN_LEFT] - (int)keys[GM_WALK_KEY_TURN_RIGHT]);
    }
    if (!forward && !strafe && turn == 0.0f && !s_walk.lastForward && !s_walk.lastStrafe && s_walk.lastTurn == 0.0f)
        return false;

    if (turn != 0.0f && s_walk.lastTurn == 0.0f)
        GmCamNoteWalkTurn();
    *active = forward || strafe || turn != 0.0f;

    // Starting to walk turns the character to where the camera looks.
    if (!handedOff && (forward || strafe) && !s_walk.walkCamOn && !freeLook) {
        f = WalkCameraDir();
        WalkSetFacing(f);
    }

    // Turn rate: full at once while standing, ramping up over a second
    // while moving.
    if (turn == 0.0f) {
        s_walk.turnHold = 0;
    } else if (!forward && !strafe) {
        s_walk.turnHold = kWalkInfinity;
    } else {
        if (s_walk.turnHold < 0.5f)
            turn *= 0.425f;
        else if (s_walk.turnHold < 0.75f)
            turn *= 0.565f;
        else if (s_walk.turnHold < 1.0f)
            turn *= 0.752f;
        s_walk.turnHold += seconds;
    }
    if (!handedOff && turn != 0.0f) {
        const float yaw = atan2f(f.y, f.x) + turn * seconds * kWalkTurnRate;
        f = MathVec2{cosf(yaw), sinf(yaw)};
        WalkSetFacing(f);
    }

    // Direction: forward and strafe together run 2 : 1 (26.6 degrees off
    // the facing), backward and strafe 1 : 1.
    const MathVec2 a = {f.x * (float)forward, f.y * (float)forward};
    const MathVec2 b = {f.y * (float)strafe, -f.x * (float)strafe};
    MathVec2 move;
    if (!forward)
        move = b;
    else if (!strafe)
        move = a;
    else if (forward > 0)
        move = WalkUnit(MathVec2{2 * a.x + b.x, 2 * a.y + b.y});
    else
        move = WalkUnit(MathVec2{a.x + b.x, a.y + b.y});

    if (!handedOff) {
        const unsigned now = WalkNow();
        const bool rotChanged = turn != s_walk.lastRotation;
        const MathVec2 g = {s_walk.lastMove[0] - p.x, s_walk.lastMove[1] - p.y};
        // No goal (after a stop): a held direction goes out again.
        const bool goalKnown = isfinite(g.x) && isfinite(g.y);
        const MathVec2 gu = goalKnown ? WalkUnit(g) : MathVec2{0, 0};
        bool resend;
        if (forward != s_walk.lastForward || strafe != s_walk.lastStrafe ||
            (s_walk.lastTurn != 0.0f && turn == 0.0f)) {
            resend = true;
        } else if (!forward && !strafe) {
            resend = false;
        } else {
            const unsigned age = now - s_walk.lastSendTime;
            const float e2 = WalkDiff2(move, gu);
            resend = rotChanged || !goalKnown || g.x * g.x + g.y * g.y < kWalkResendGoal2 ||
                     (age >= WALK_DRIFT_MS && e2 >= kWalkDrift2) ||
                     (age >= WALK_DRIFT_EARLY_MS && age < WALK_DRIFT_MS && e2 >= kWalkDriftEarly2);
        }
        if (rotChanged)
            WalkSendRotation(turn);
        if (resend) {
            if (!forward && !strafe)
                WalkStop();
            else
                WalkSendMove(p, move, kWalkDistance, forward, strafe, true);
        } else if ((forward || strafe) && now - s_walk.lastSendTime > WALK_CORRECTION_MS &&
                   WalkDiff2(move, gu) >= kWalkDrift2) {
            // A local correction: the character follows the drift at once,
            // the server hears of it at the next resend.
            WalkSendMove(p, move, kWalkDistance, forward, strafe, false);
        }
        if (rotChanged || resend)
            s_walk.lastSendTime = now;
    }
    s_walk.lastTurn = turn;
    s_walk.lastForward = forward;
    s_walk.lastStrafe = strafe;
    return true;
}

// The walking camera (mode 4) follows keyboard walking, and stays on for a
// moment after a turn-around.
void WalkCameraStep(bool active) {
    if (s_walk.turnAroundTime) {
        if (WalkNow() - s_walk.turnAroundTime < WALK_TURN_AROUND_CAM_MS)
            active = true;
        else
            s_walk.turnAroundTime = 0;
    }
    if (active != s_walk.walkCamOn) {
        GmCamSetMode(GM_CAM_MODE_WALK, active ? 1 : 0);
        s_walk.walkCamOn = active;
    }
}

}  // namespace

void GmWalkUpdate(float seconds) {
    if (!s_walk.player)
        return;
    const uint32_t agent = CharCliGetPlayerAgentId(s_walk.player);
    if (!agent || !AgentViewIsAgentValid(agent))
        return;
    const AgentPoint p = AgentGetPosition(agent);
    const MathVec2 f = WalkFacing();
    const bool handedOff = (s_walk.flags & GM_WALK_FLAG_HANDED_OFF) != 0;
    bool active = false;
    if ((s_walk.buttons & 7) == 0x1 && s_walk.mouseWalkStart) {
        WalkMouseWalk(p, handedOff);
    } else if (s_walk.turnAroundPending) {
        WalkTurnAroundStep(p);
    } else if (s_walk.steerOn || s_walk.moveVector[0] != 0.0f || s_walk.moveVector[1] != 0.0f) {
        WalkSteerStep(p, handedOff);
    } else if (!WalkKeyboardStep(p, f, handedOff, seconds, &active) && !s_walk.turnAroundTime) {
        // Nothing moves: the walking camera stays as it is.  (A recent
        // turn-around still has its camera time to run out below.)
        return;
    }
    WalkCameraStep(active);
}

bool GmWalkControlDown(unsigned control) {
    bool* keys = s_walk.keys;
    switch (control) {
    case GM_WALK_CONTROL_STRAFE_LEFT:
        keys[GM_WALK_KEY_STRAFE_LEFT] = true;
        keys[GM_WALK_KEY_STRAFE_RIGHT] = false;
        break;
    case GM_WALK_CONTROL_STRAFE_RIGHT:
        keys[GM_WALK_KEY_STRAFE_RIGHT] = true;
        keys[GM_WALK_KEY_STRAFE_LEFT] = false;
        break;
    case GM_WALK_CONTROL_TURN_LEFT:
        keys[GM_WALK_KEY_TURN_LEFT] = true;
        keys[GM_WALK_KEY_TURN_RIGHT] = false;
        break;
    case GM_WALK_CONTROL_TURN_RIGHT:
        keys[GM_WALK_KEY_TURN_RIGHT] = true;
        keys[GM_WALK_KEY_TURN_LEFT] = false;
        break;
    case GM_WALK_CONTROL_FORWARD:
        WalkForwardPressed();
        break;
    case GM_WALK_CONTROL_BACKWARD:
        WalkBackwardPressed();
        break;
    case GM_WALK_CONTROL_TURN_AROUND:
        WalkTurnAround();
        break;
    case GM_WALK_CONTROL_AUTO_RUN:
        keys[GM_WALK_KEY_FORWARD] = false;
        keys[GM_WALK_KEY_BACKWARD] = false;
        keys[GM_WALK_KEY_AUTO_RUN] = !keys[GM_WALK_KEY_AUTO_RUN];
        break;
    default:
        return false;
    }
    s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
    return true;
}

bool GmWalkControlUp(unsigned control) {
    bool* keys = s_walk.keys;
    switch (control) {
    case GM_WALK_CONTROL_STRAFE_LEFT:
        keys[GM_WALK_KEY_STRAFE_LEFT] = false;
        keys[GM_WALK_KEY_STRAFE_RIGHT] = GmWalkIsControlHeld(GM_WALK_CONTROL_STRAFE_RIGHT);
        return true;
    case GM_WALK_CONTROL_STRAFE_RIGHT:
        keys[GM_WALK_KEY_STRAFE_RIGHT] = false;
        keys[GM_WALK_KEY_STRAFE_LEFT] = GmWalkIsControlHeld(GM_WALK_CONTROL_STRAFE_LEFT);
        return true;
    case GM_WALK_CONTROL_TURN_LEFT:
        keys[GM_WALK_KEY_TURN_LEFT] = false;
        keys[GM_WALK_KEY_TURN_RIGHT] = GmWalkIsControlHeld(GM_WALK_CONTROL_TURN_RIGHT);
        return true;
    case GM_WALK_CONTROL_TURN_RIGHT:
        keys[GM_WALK_KEY_TURN_RIGHT] = false;
        keys[GM_WALK_KEY_TURN_LEFT] = GmWalkIsControlHeld(GM_WALK_CONTROL_TURN_LEFT);
        return true;
    case GM_WALK_CONTROL_BACKWARD:
        keys[GM_WALK_KEY_BACKWARD] = false;
        keys[GM_WALK_KEY_FORWARD] = GmWalkIsControlHeld(GM_WALK_CONTROL_FORWARD);
        return true;
    case GM_WALK_CONTROL_FORWARD:
        keys[GM_WALK_KEY_FORWARD] = false;
        keys[GM_WALK_KEY_BACKWARD] = GmWalkIsControlHeld(GM_WALK_CONTROL_BACKWARD);
        return true;
    default:
        return false;
    }
}

bool GmWalkIsControlHeld(unsigned control) {
    unsigned index = 0, key = 0;
    while (FrameTranslateOsKey(control, &index, &key)) {
        if (FrameIsKeyDown(key))
            return true;
    }
    return false;
}

void GmWalkRegisterControls(unsigned frameId) {
    for (unsigned control : kWalkControls)
        FrameRegisterKey(frameId, control, GM_WALK_CONTROL_KEY_FLAGS);
}

void GmWalkSetMoveVector(float x, float y) {
    s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
    s_walk.moveVector[0] = x;
    s_walk.moveVector[1] = y;
}

void GmWalkClickMove(const GmWalkScreenPoint& point) {
    if (!s_walk.player)
        return;
    // Settles the keyboard state without sending: the click takes over.
    s_walk.flags |= GM_WALK_FLAG_HANDED_OFF;
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
    GmWalkUpdate(0);
    s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
    s_walk.buttons |= 0x1;
    s_walk.cursor = point;
    s_walk.mouseWalkStart = WalkStamp();
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
    s_walk.turnAroundPending = false;
    s_walk.turnAroundTime = 0;
    MathVec3 hit;
    uint32_t plane = 0;
    if (WalkGroundUnder(point, &hit, &plane)) {
        const MapPoint target = {hit.x, hit.y, plane};
        AgentViewShowGroundTarget(target);
        WalkSendPosition(target);
    }
}

void GmWalkCancelClick() {
    if (!s_walk.player)
        return;
    s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
    s_walk.buttons |= 0x1;
    s_walk.cursor = {0, 0};
    s_walk.mouseWalkStart = 0;
    s_walk.turnAroundPending = false;
    s_walk.turnAroundTime = 0;
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
}

void GmWalkCursorMoved(const GmWalkScreenPoint& point) {
    const float dx = point.x - s_walk.cursor.x, dy = point.y - s_walk.cursor.y;
    if (dx * dx + dy * dy < kWalkCursorMove2)
        return;
    s_walk.cursor = point;
    if (s_walk.buttons & 0x1) {
        if (!s_walk.mouseWalkStart)
            s_walk.mouseWalkStart = WalkStamp();
        s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
        s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
    }
}

void GmWalkButtons(unsigned bits, bool force) {
    s_walk.buttons = (s_walk.buttons & 0x1) | (bits & 0x6);
    if (force)
        s_walk.flags &= ~GM_WALK_FLAG_HANDED_OFF;
    else if (s_walk.flags & GM_WALK_FLAG_HANDED_OFF)
        return;
    if ((bits & 0x6) && s_walk.mouseWalkOn)
        WalkEndMouseWalk();
}

void GmWalkLeftReleased() {
    s_walk.buttons &= ~0x1u;
    s_walk.cursor = {0, 0};
    s_walk.mouseWalkStart = 0;
    if (!(s_walk.flags & GM_WALK_FLAG_HANDED_OFF) && s_walk.mouseWalkOn)
        WalkEndMouseWalk();
}

void GmWalkSetDoubleTap(bool on) {
    if (on) {
        s_walk.flags |= GM_WALK_FLAG_DOUBLE_TAP;
        return;
    }
    s_walk.flags &= ~GM_WALK_FLAG_DOUBLE_TAP;
    for (unsigned k = 0; k < KEYSTATES; ++k)
        s_walk.tapWindow[k] = false;
}

void GmWalkSetPlayer(uint32_t player) {
    WalkReset();
    s_walk.player = player;
}

void GmWalkShutdown() {
    WalkReset();
    // The next game starts with nothing sent: a first move to the point
    // the last game's last move went to is sent, not taken for a repeat.
    s_walk = MakeWalkState();
}

void GmWalkYield() {
    s_walk.flags |= GM_WALK_FLAG_HANDED_OFF;
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
    GmWalkUpdate(0);
}

void GmWalkStopAutoRun() {
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
}

void GmWalkToPoint(const MapPoint& point) {
    if (!s_walk.player)
        return;
    s_walk.flags |= GM_WALK_FLAG_HANDED_OFF;
    s_walk.keys[GM_WALK_KEY_AUTO_RUN] = false;
    GmWalkUpdate(0);
    WalkSendPosition(point);
}

void GmWalkToScreenPoint(const GmWalkScreenPoint& point) {
    if (!s_walk.player)
        return;
    MathVec3 hit;
    uint32_t plane = 0;
    if (WalkGroundUnder(point, &hit, &plane))
        CharCliSendMoveToPoint(MapPoint{hit.x, hit.y, plane});
}

void GmWalkToMissionStart(unsigned index) {
    if (!s_walk.player)
        return;
    const MapMissionStart* start = MapGetMissionStart(WALK_MISSION_START_TYPE, index);
    if (!start) {
        LogMsg(LOG_SEVERITY_WARNING, "Walking: the map has no mission start %u", index);
        return;
    }
    CharCliSendMoveToPoint(MapPoint{start->x, start->y, 0});
}

const GmWalkState* GmWalkGetState() {
    return &s_walk;
}
