// Mission image: a mission's thumbnail with an optional caption; the
// frame stays square.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_MISSION_IMAGE_MSG_SET = 70,            // param1 mission id (MISSIONS: none)
    UI_MISSION_IMAGE_STYLE_NO_TIP = 0x1000,
    UI_MISSION_IMAGE_STYLE_NO_TEXT = 0x2000,
    UI_MISSION_IMAGE_DEFAULT_ART = 164483,    // the picture of mission 0
};

// Create parameter: the mission id (MISSIONS for none).
int UiMissionImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
