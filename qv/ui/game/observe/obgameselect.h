// Observer game selection: the window "ObserveSelect" in which the player
// chooses a game to watch, and the game picker behind auto-observe.
//
// The window keeps its game list in step with the mission client's
// observe table (asked for again every 15 seconds), observes the chosen
// game (game message 149) and, with auto-observe on, picks a game itself
// whenever its 15-second countdown runs out.  A request is pending until
// the next refresh of the table: a request the server ignored does not
// leave the observe button disabled for good.
//
// The picker lives from program start to exit and keeps its history
// across windows.  Candidates are the keys of the expanded categories;
// excluded keys those of the collapsed ones.  Next takes a fresh key
// (never picked) first; when none is left it walks back through the
// history, reshuffling it once, and never returns the current key or an
// excluded one (0 when nothing fits).  Shuffles draw from the context's
// generator (RandUnsigned), so a scripted generator gives a known order.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    OB_SELECT_CHILD_HEADING = 0,
    OB_SELECT_CHILD_LIST = 1,
    OB_SELECT_CHILD_EXPLANATION = 2,
    OB_SELECT_CHILD_CLOSE = 3,
    OB_SELECT_CHILD_OBSERVE = 4,
    OB_SELECT_CHILD_AUTO = 5,
    OB_SELECT_REFRESH_SECONDS = 15,
    OB_SELECT_MSG_STATE = 0x7F01,       // param2 ObSelectState* (read by tests)

    OB_AUTO_CHILD_CHECK = 0,
    OB_AUTO_CHILD_COUNTDOWN = 1,
    OB_AUTO_MSG_RESTART = 70,
    OB_AUTO_MSG_SECONDS = 0x7F01,       // param2 int* the countdown's whole seconds (tests)
    OB_AUTO_NOTIFY_EXPIRED = 6,
    OB_AUTO_COUNTDOWN = 15,
    OB_PREF_FLAG_AUTO_OBSERVE = 26,
};

struct ObSelectState {
    bool pending;
    uint32_t selected;
};

// The observer heads-up element "ObserveAuto" (game view child 86): the
// automatic camera switch (camera mode 8, game message 35, preference flag
// 24) and the hide-interface control (preference flag 25).
enum : unsigned {
    OB_HUD_CHILD_CAMERA = 0,
    OB_HUD_CHILD_HIDE_UI = 1,
    OB_HUD_CAMERA_MODE = 8,
    OB_PREF_FLAG_AUTO_CAMERA = 24,
    OB_PREF_FLAG_HIDE_UI = 25,
    OB_CMD_AUTO_CAMERA = 35,
};
int GmObserveAutoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The in-game window "ObserveSelect" (row 26 of the window table).
int GmObserveSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The auto-observe switch and its countdown.
int ObAutoObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Replaces the candidate keys (fresh keys and history lose the keys that
// are no longer candidates; new candidates become fresh; the fresh keys
// are shuffled).
void ObGamePickerSetCandidates(const uint32_t* keys, unsigned count);
// Replaces the excluded keys (kept sorted).
void ObGamePickerSetExcluded(const uint32_t* keys, unsigned count);
// The next key to observe, or 0.
uint32_t ObGamePickerNext();
// For i from 0 to n - 1: swap keys[n - 1 - i] with keys[RandUnsigned() % n].
void ObGamePickerShuffle(uint32_t* keys, unsigned count);

// The picker's state, for tests; Reset empties it.
struct ObGamePickerState {
    std::vector<uint32_t> fresh, excluded, history;
    uint32_t current;
    unsigned cursor;
};
ObGamePickerState ObGamePickerGetState();
void ObGamePickerReset();
