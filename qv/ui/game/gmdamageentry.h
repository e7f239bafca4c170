// Damage monitor entry: one line of the damage monitor, the icon of a
// skill that just affected the watched agent, the skill's name and a count
// of repeated uses, fading out 4.75 s after its content was last set (a
// repeat does not restart the delay).  The damage monitor window keeps and
// recycles its entries: an entry whose skill reads 0 is free.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_DAMAGE_ENTRY_MSG_RESET = 70,      // count 1, count hidden
    GM_DAMAGE_ENTRY_MSG_GET_AGE = 71,    // param1: float* seconds since the content was set
    GM_DAMAGE_ENTRY_MSG_GET = 72,        // param1: GmDamageEntryContent* out
    GM_DAMAGE_ENTRY_MSG_REPEAT = 73,     // one more use: the count grows and shows
    GM_DAMAGE_ENTRY_MSG_SET = 74,        // param1: const GmDamageEntryContent*

    GM_DAMAGE_ENTRY_CHILD_ICON = 0,      // effect floater
    GM_DAMAGE_ENTRY_CHILD_NAME = 1,
    GM_DAMAGE_ENTRY_CHILD_COUNT = 2,
    GM_DAMAGE_ENTRY_COLOR = 0xFFFF8080,
    GM_DAMAGE_ENTRY_TEXT_COUNT = 55319,
};

const float GM_DAMAGE_ENTRY_FADE_DELAY = 4.75f;
const float GM_DAMAGE_ENTRY_FADE_SECONDS = 0.25f;

// Content, and the create record.
struct GmDamageEntryContent {
    uint32_t agent;
    uint32_t skillId;
};

int GmDamageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The count the entry shows (1 after a set or a reset).
unsigned GmDamageEntryGetCount(unsigned frameId);
