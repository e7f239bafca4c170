// The attribute tool tip: an attribute's rank, the effect of lowering it or
// the cost of raising it, or its name and description.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_TIP_ATTRIB_RANK = 0x1000,        // tip frame styles: its sections
    GM_TIP_ATTRIB_DECREASE = 0x2000,
    GM_TIP_ATTRIB_INCREASE = 0x4000,
    GM_TIP_ATTRIB_CHILD_TEXT = 0,
};

// Create record of the tip (and of the list's items and buttons).
struct GmAttribParam {
    uint32_t agent;
    uint32_t attrib;
};

// The coded tip text of (agent, attribute) for the section styles.
std::wstring GmTipCharAttribText(uint32_t agent, uint32_t attrib, unsigned styles);
// Whether lowering is allowed in the current map: map kind 0, or the
// mission context's flag.
bool GmAttribMayLower();

int GmTipCharAttribProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
