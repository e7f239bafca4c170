// The body-scale page of creation state 4, child 1 "BodyScale" of the
// creation frame: a slider for the height (-8..7) placed beside the preview
// character, following the character's extent on the screen.  Create
// parameter: the CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_BODY_CHILD_LABEL = 0,
    CR_BODY_CHILD_SLIDER = 1,
    CR_BODY_CHILD_MARKER = 2,
    CR_BODY_SOUND_SCALE = 175332,
    CR_BODY_STR_LABEL = 418,
    CR_BODY_THUMB_ART = 32,             // the thumb art's side
};

// Messages of the page's slider (beside the slider's own): the thumb art's
// texture shift along its first axis, in widths of the art, as float bits
// in param1; and the shift now (param2 float*).
enum : unsigned {
    CR_BODY_SLIDER_MSG_SHIFT = 90,
    CR_BODY_SLIDER_MSG_GET_SHIFT = 91,
};

enum : int { CR_BODY_SCALE_MIN = -8, CR_BODY_SCALE_MAX = 7 };

int CrBodyScaleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
