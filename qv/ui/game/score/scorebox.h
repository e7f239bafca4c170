// Score boxes: the boxes of a match's score display inside the mission
// status element (its child 0).  The mission client sets a box with UI
// message 0x100000AF {box id, values} and removes it with 0x100000B0
// {box id}; each box shows a top text, an icon tinted in its team colour, a
// label and optionally the team timer.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    SCORE_BOXES = 6,                    // box ids 0-5; the id also indexes the team table
    SCORE_BOX_MSG_UPDATE = 70,          // param1 the 0x100000AF record (MsnScoreSet*)
    SCORE_BOX_ICONS = 18,               // images of the icon art; 18 is no icon
    SCORE_BOX_ICON_ART = 332780,
    SCORE_BOX_ICON_SIZE = 52,

    SCORE_BOX_CHILD_FLASH = 0,
    SCORE_BOX_CHILD_ICON = 1,
    SCORE_BOX_CHILD_TIMER = 2,
    SCORE_BOX_CHILD_LABEL = 3,
    SCORE_BOX_CHILD_TOP = 4,

    SCORE_BOX_FLAG_LABEL_STYLE = 0x1,   // the label in text style 10 instead of 0
    SCORE_BOX_FLAG_TIMER = 0x2,
    SCORE_BOX_FLAG_TIP_LOOK = 0x4,

    SCORE_BOXES_UI_SET = 0x100000AF,
    SCORE_BOXES_UI_REMOVE = 0x100000B0,
};

// Container placement flags.
enum : unsigned {
    SCORE_BOXES_PLACE_RIGHT = 0x1,
    SCORE_BOXES_PLACE_LOWER = 0x2,
    SCORE_BOXES_PLACE_NARROW = 0x4,
};

// Whether an icon index shows an image of the icon art.
bool ScoreBoxIconShown(uint32_t iconIndex);

// The cell of a box in a container of size (w, h) with placement flags
// (SCORE_BOXES_PLACE_*): its left edge and its top (frame y grows upward).
FramePointF ScoreBoxesCellTopLeft(unsigned boxId, float w, float h, unsigned placeFlags);

// The container's natural size for an offered size.
FrameSizeF ScoreBoxesNaturalSize(float availWidth, float availHeight);

int ScoreBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ScoreBoxesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
