// The target frame: the heads-up element "Target" (game view child 111)
// that shows the agent the player has selected as a status bar, over a
// tool-tip background in the target's name colour, with a button that
// clears the manual target.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_TARGET_CHILD_BAR = 0,
    GM_TARGET_CHILD_TIP = 1,
    GM_TARGET_CHILD_CLEAR = 2,
    GM_TARGET_BAR_STYLE = 0x20100,
    GM_TARGET_TIP_ALPHA = 0x80,
};

int GmTargetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tip's background of a target: its name colour with alpha 0x80, or 0
// where the target frame shows no colour (a town, no character view, an
// enemy-hiding map and a target not of allegiance 3, a target of no team).
uint32_t GmTargetTipColor(unsigned target);

enum : unsigned { GM_TARGET_CLEAR_ART = 293019 };     // 3 images of 16 x 16
// The clear-target button: a button drawn with its own images (2 pushed,
// 1 under the mouse, else 0), 16 x 16, no client border.
int GmTargetClearProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
unsigned GmTargetClearImage(unsigned button);
