// The assist button a player row shows while that player has called a
// target: pressing it targets the called agent.  It is drawn from a shared
// icon list (latest x 2 + right side) and labelled with the key bound to
// the assist action.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_ASSIST_MSG_GET_RIGHT = 81,       // param2 = int*
    PT_ASSIST_MSG_SET_RIGHT = 82,       // param1 = 0 or not
    PT_ASSIST_MSG_SET_LATEST = 83,      // param1 = 0 or not
    PT_ASSIST_MSG_GET_IMAGE = 84,       // param2 = unsigned*: the icon drawn now
    PT_ASSIST_ART_ICONS = 93156,        // 64 x 32, four 32 x 16 images
    PT_ASSIST_KEY_CONTROL = 159,
};

int PtAssistButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The icon the button draws now: latest x 2 + right side.
unsigned PtAssistButtonGetImage(unsigned frameId);
