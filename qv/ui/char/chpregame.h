// The pre-game scene "UiPregame", child 5 of the Game frame: it owns the
// login frame (child 0), character select (child 1) and the play-style page
// (child 2), relays their notifications to the Game frame and answers the
// UI state while the player is not in the game.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter: the stored account text (empty when none is stored)
// opens the login screen; no parameter, or a null text, opens character
// select at once.
struct UiPregameParam {
    const wchar_t* accountText;
};

// Frame message 79 (param2): the command line's login.
struct UiPregameAutoLogin {
    const wchar_t* account;
    const wchar_t* password;
    const wchar_t* character;
};

enum : unsigned {
    PREGAME_CHILD_LOGIN = 0,
    PREGAME_CHILD_SELECT = 1,
    PREGAME_CHILD_PLAYSTYLE = 2,

    // Notifications to the Game frame.
    PREGAME_NOTIFY_CREATE_ACCOUNT = 6,
    PREGAME_NOTIFY_LOGOUT = 7,
    PREGAME_NOTIFY_EDIT_RESET = 9,
    PREGAME_NOTIFY_STORE = 10,
    PREGAME_NOTIFY_ACCOUNT_DATA = 11,
    PREGAME_NOTIFY_PLAY = 12,
    PREGAME_NOTIFY_ACCOUNT_TEXT = 13,
    PREGAME_NOTIFY_TRANSFER = 14,
};

// Notification 7 of child 1 (a character added, with its model) carries
// character select's slot record, UiCharSelectorSlot (uicharselector.h).
class UiCharModel;
// Notification 13 of child 1: a character renamed.
struct PregameSlotRename {
    wchar_t oldName[20];
    wchar_t newName[20];
};

enum : unsigned {
    PREGAME_CHILD_DNSTAT = 3,
    PREGAME_MUSIC_FILE = 134812,
    PREGAME_SOUND_FILE = 96693,
    PREGAME_STAGE_MODELS = 9,
    PREGAME_STAGE_POINT_KEY = 36543,
    PREGAME_CHAR_POINT_KEY = 39456,
    PREGAME_BACKGROUND = 0xFF111523,
    PREGAME_TIMER_DEFERRED = 1,
    PREGAME_TIMER_MUSIC = 2,
    PREGAME_MSG_CREATION_HEIGHT = 72,
    PREGAME_MSG_CREATION_EXTENT = 73,
    PREGAME_MSG_CREATION_APPEARANCE = 74,
    PREGAME_MSG_CREATION_COLOR = 75,
    PREGAME_MSG_CREATION_SELECT = 76,
    PREGAME_MSG_CREATION_SLOT = 77,
    PREGAME_MSG_CAMERA_STATE = 81,
};

// The scene's state, for tests and the screens that ask it.
struct PregameCameraInfo {
    unsigned state;
    float pitch, yaw, distance, fov;    // current values
    float pitchTarget, yawTarget, distanceTarget, fovTarget;
    float lookTarget[2];
    float eye[3], target[3];            // the last draw's
    float bounds[3];                    // measured, lower, upper
    float stagePoint[3];
};
bool PregameGetCameraInfo(PregameCameraInfo* out);
// The pose from the springs' targets (1) or current values (0).
void PregameCameraPose(bool useTargets, float eye[3], float target[3]);
unsigned PregameGetSlotCount();
UiCharModel* PregameGetSlotModel(unsigned slot);
const wchar_t* PregameGetSlotName(unsigned slot);
unsigned PregameGetSelectedSlot();
bool PregameDeferredTimerRunning();

int PregameSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
