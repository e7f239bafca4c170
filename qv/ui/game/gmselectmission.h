// The select-mission window "SelectMission": the player picks one mission
// of a list (or a random one) and one foe option (or a random one); the
// window reports the choice to its parent as notification 6 {mission id,
// option value}.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

enum : unsigned {
    // Children of the window.
    GM_SELECT_MISSION_CHILD_ACCEPT = 0,
    GM_SELECT_MISSION_CHILD_CANCEL = 1,
    GM_SELECT_MISSION_CHILD_LIST = 2,
    GM_SELECT_MISSION_CHILD_FOE = 3,
    // Children of a mission item.
    GM_SELECT_MISSION_ITEM_HIGHLIGHT = 0,
    GM_SELECT_MISSION_ITEM_DESCRIPTION = 1,
    GM_SELECT_MISSION_ITEM_NAME = 2,
    GM_SELECT_MISSION_ITEM_THUMBNAIL = 3,
    // Children of the foe panel.
    GM_SELECT_MISSION_FOE_LIST = 0,
    GM_SELECT_MISSION_FOE_DESCRIPTION = 1,
    GM_SELECT_MISSION_FOE_LABEL = 2,
    GM_SELECT_MISSION_FOE_MISSION = 3,
    GM_SELECT_MISSION_FOE_MSG_GET_VALUE = 70,   // param1 uint32_t* out
    GM_SELECT_MISSION_FOE_MSG_SET_MISSION = 71, // param1 mission id, 0 = random

    GM_SELECT_MISSION_NOTIFY_CHOSEN = 6,        // param1 mission id, param2 option value
    GM_SELECT_MISSION_RANDOM = 0,               // the list's random item
};

// A foe option: {value, name text id, description text id}.
struct GmSelectMissionFoe {
    uint32_t value;
    uint32_t nameText;
    uint32_t descriptionText;
};
static_assert(sizeof(GmSelectMissionFoe) == 12, "foe option record");

// The window's create parameter (the window copies both arrays).
struct GmSelectMissionParam {
    TArray<uint32_t> missions;
    TArray<GmSelectMissionFoe> foes;
};

int GmSelectMissionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmSelectMissionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmSelectMissionFoeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
