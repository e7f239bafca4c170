// The heads-up element "MissionProgress" (the game view's child 84): one
// item per progress entry of the mission client, a progress bar with its
// text above it while the bars lie horizontally.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    MISSION_PROGRESS_ORIENTATIONS = 2,      // 0 horizontal (text above), 1 vertical (no text)
    MISSION_PROGRESS_MSG_ORIENTATION = 70,  // item or bar: param1 the orientation
    MISSION_PROGRESS_RANGE = 2048,
    MISSION_PROGRESS_SMOOTH_MISSION = 467,  // the one mission whose bars move smoothly

    MISSION_PROGRESS_ITEM_CHILD_BAR = 0,
    MISSION_PROGRESS_ITEM_CHILD_TEXT = 1,
    MISSION_PROGRESS_BAR_CHILD_METER = 0,

    MISSION_PROGRESS_UI_ADDED = 0x100000AC,     // param2 const uint32_t* {entry id}
    MISSION_PROGRESS_UI_REMOVED = 0x100000AD,
    MISSION_PROGRESS_UI_CHANGED = 0x100000AE,
};

// The meter position of a progress value: round(max(0, min(v, 1)) x 2048).
unsigned GmMissionProgressPosition(float value);

// One step of the bar's smoothing spring (0.5 s) towards target.
void GmMissionProgressSmooth(double* shown, double* velocity, double target, double dt);

int GmMissionProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int MissionProgressItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int MissionProgressBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
