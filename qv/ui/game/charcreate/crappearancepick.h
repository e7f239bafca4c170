// The appearance picker of the appearance group: one appearance property's
// choices as a grid of small heads, four to a row, each showing the
// character with one candidate value.  A click on a head or the arrow keys
// set the value in the creation context; a ring marks the current one.
// The heads are filled one per timer step so that opening the page stays
// smooth.  Control message 70 with 1 opens (activates) it, with 0 closes it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

class CharCreateContext;

struct CrAppearancePickParam {
    CharCreateContext* context;
    uint32_t property;              // CHAR_SLOT_FACE, _HAIR_COLOR, _HAIR_STYLE or _SKIN_COLOR
    uint32_t layout;                // the heads' view preset (doll focus mode)
};

enum : unsigned {
    CR_PICK_MSG_OPEN = 70,          // param1: 1 active, 0 not

    CR_PICK_CHILD_BACKGROUND = 0,
    CR_PICK_CHILD_LABEL = 1,
    CR_PICK_CHILD_SELECTION = 2,
    CR_PICK_CHILD_HEAD_FIRST = 3,   // heads 3..18: candidate i is child 3 + i
    CR_PICK_HEADS = 16,

    // Messages of a head (besides the doll's own).
    CR_PICK_HEAD_MSG_SELECTED = 84, // param1: selected flag
    CR_PICK_HEAD_MSG_FADE = 85,     // param1: const CrPickHeadFade*

    CR_PICK_TIMER_FILL = 0,
};

// Geometry of the grid.
const float CR_PICK_CELL_STEP = 73.0f;
const float CR_PICK_CELL_LEFT = 8.0f;
const float CR_PICK_CELL_TOP = 23.0f;
const float CR_PICK_HEAD_SIZE = 68.0f;
const float CR_PICK_HEAD_SIZE_HOVER = 78.2f;
const float CR_PICK_HEAD_OFFSET_HOVER = 5.1f;
const float CR_PICK_WIDTH = 308.0f;
const float CR_PICK_FILL_SECONDS = 0.03125f;

struct CrPickHeadFade {
    float from, to, seconds;
};

int CrAppearancePickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The place of candidate cell i (0..15) in a picker of the given height:
// its lower left corner (frame units, y upwards).
FramePointF CrAppearancePickCellPos(unsigned index, float pickerHeight);
// The next candidate for an arrow key (28 down, 29 left, 30 right, 31 up)
// from the current index c among n candidates; c itself when there is no
// move (no candidates, another key).
unsigned CrAppearancePickMove(unsigned key, unsigned c, unsigned n);
// The picker's height for n candidates (its width is CR_PICK_WIDTH).
float CrAppearancePickHeight(unsigned n);
