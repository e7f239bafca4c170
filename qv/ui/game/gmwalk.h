// Walking: turns the player's movement controls, the mouse and the
// two-axis movement input into movement requests for the controlled
// character, relative to the game camera (forward is where the camera
// looks).  The game view forwards control presses and releases, mouse
// buttons and cursor moves and calls GmWalkUpdate every tick; requests go
// to the character client, which moves the character and tells the server.
// Walking decides the direction, when to send again, how fast to turn and
// which camera mode (3 steer, 4 walk, 6 mouse walk) to ask for.
#pragma once
#include <stdint.h>

struct MapPoint;

// Movement controls (control ids of the key bindings).
enum : unsigned {
    GM_WALK_CONTROL_STRAFE_LEFT = 145,
    GM_WALK_CONTROL_STRAFE_RIGHT = 146,
    GM_WALK_CONTROL_TURN_LEFT = 162,
    GM_WALK_CONTROL_TURN_RIGHT = 163,
    GM_WALK_CONTROL_BACKWARD = 172,
    GM_WALK_CONTROL_FORWARD = 173,
    GM_WALK_CONTROL_YIELD = 175,            // the game view's: GmWalkYield
    GM_WALK_CONTROL_TURN_AROUND = 177,
    GM_WALK_CONTROL_AUTO_RUN = 183,
    GM_WALK_CONTROL_KEY_FLAGS = 4,          // registration flags of the eight controls
};

// Key states.
enum : unsigned {
    GM_WALK_KEY_AUTO_RUN = 0,
    GM_WALK_KEY_FORWARD = 1,
    GM_WALK_KEY_BACKWARD = 2,
    GM_WALK_KEY_STRAFE_LEFT = 3,
    GM_WALK_KEY_STRAFE_RIGHT = 4,
    GM_WALK_KEY_TURN_LEFT = 5,
    GM_WALK_KEY_TURN_RIGHT = 6,
    KEYSTATES = 7,
};

// Flags.
enum : unsigned {
    GM_WALK_FLAG_DOUBLE_TAP = 0x1,
    GM_WALK_FLAG_HANDED_OFF = 0x2,  // another mover owns the character: the keyboard sends nothing
};

// A point in normalised screen units: 0 to 1 on both axes, y = 1 at the top.
struct GmWalkScreenPoint {
    float x, y;
};

// The tick: the step of the walking state, seconds since the last one.
void GmWalkUpdate(float seconds);

// Controls: true when the control is one of walking's.
bool GmWalkControlDown(unsigned control);
bool GmWalkControlUp(unsigned control);
// Whether a key bound to the control is held.
bool GmWalkIsControlHeld(unsigned control);
void GmWalkRegisterControls(unsigned frameId);

// The two-axis movement input (x sideways, y forward; (0, 0) none).
void GmWalkSetMoveVector(float x, float y);

// Mouse: a left press on the ground (click to move), a left press while
// another button is held, cursor moves, the held-buttons word (bit 1 <<
// button) on presses (force) and releases, and the left release.
void GmWalkClickMove(const GmWalkScreenPoint& point);
void GmWalkCancelClick();
void GmWalkCursorMoved(const GmWalkScreenPoint& point);
void GmWalkButtons(unsigned bits, bool force);
void GmWalkLeftReleased();

// State.
void GmWalkSetDoubleTap(bool on);
void GmWalkSetPlayer(uint32_t player);
void GmWalkShutdown();
// Another mover took the character: the keyboard stops sending.
void GmWalkYield();
void GmWalkStopAutoRun();

// Walking to a map point (the world actions), and the game-master moves.
void GmWalkToPoint(const MapPoint& point);
void GmWalkToScreenPoint(const GmWalkScreenPoint& point);
void GmWalkToMissionStart(unsigned index);

// ---- state read by tests and the game view ----
struct GmWalkState {
    uint32_t player;
    unsigned flags;
    bool keys[KEYSTATES];
    bool tapWindow[KEYSTATES];
    float moveVector[2];
    float lastMove[2];
    uint32_t lastMovePlane;     // 0xFFFFFFFF for a direction request
    uint32_t lastMoveWord;
    float lastRotation;
    GmWalkScreenPoint cursor;
    unsigned buttons;
    unsigned mouseWalkStart;
    bool mouseWalkOn;
    bool steerOn;
    unsigned lastSteerSend;
    bool walkCamOn;
    bool turnAroundPending;
    unsigned turnAroundTime;
    float turnHold;
    int lastForward, lastStrafe;
    float lastTurn;
    unsigned lastSendTime;
};
const GmWalkState* GmWalkGetState();
