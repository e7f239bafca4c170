// The merchant quantity edit: a numeric edit with spinner arrows whose
// value stays between a step and a maximum and is a multiple of the step
// (or the maximum itself).  The merchant pages set the step and the
// maximum from the item and the player's means; the player types or spins,
// and the page hears every change the player makes as notification 6.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter: null (step, maximum and value 1), or a pointer to it.
struct VnQuantityCreate {
    uint32_t step;
    uint32_t maximum;
    uint32_t value;
};

enum : unsigned {
    // Children.
    VN_QUANTITY_CHILD_EDIT = 0,         // "Edit": the game's edit box
    VN_QUANTITY_CHILD_SPINNER = 1,      // "Spinner": the game's spinner arrows
    VN_QUANTITY_CHILD_LABEL = 2,        // "TxtLabel": text id 1044

    // Class messages.
    VN_QUANTITY_MSG_GET_VALUE = 70,     // param2 uint32_t*
    VN_QUANTITY_MSG_SET_STEP = 71,      // param1 step (nothing re-clamped)
    VN_QUANTITY_MSG_SET_MAXIMUM = 72,   // param1 maximum; the value is re-clamped
    VN_QUANTITY_MSG_SET_VALUE = 73,     // param1 value, clamped

    // Raised with param1 = the new value when the player changed it.
    VN_QUANTITY_NOTIFY_CHANGED = 6,

    VN_QUANTITY_TEXT_LABEL = 1044,
    VN_QUANTITY_EDIT_CHARS = 10,        // digits the edit takes (a whole 32-bit value)
};

// The clamp of a value v with step s and maximum m: m when v > m (even
// when m is no multiple of s), s when v < s, else v rounded down to a
// multiple of s.  A step of 0 is refused (logged) and counts as 1.
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum);

int VnQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The value; the setters are the shared senders (ctlsend.h): CtlSetValue71
// the step, CtlSetValue72 the maximum, CtlSetValue73 the value.
uint32_t VnQuantityGetValue(unsigned frameId);
