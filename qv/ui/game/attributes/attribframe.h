// The Attributes window (the game view's window row 8): the controlled
// character's doll, name and professions, the experience bar with two
// stats, and three pages (character, factions, titles).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    GM_ATTRIB_CHILD_STATS = 0,
    GM_ATTRIB_CHILD_DOLL = 1,
    GM_ATTRIB_CHILD_PAGES = 2,
    GM_ATTRIB_CHILD_NAME = 3,
    GM_ATTRIB_CHILD_PROFESSIONS = 4,

    GM_ATTRIB_PAGE_CHARACTER = 0,
    GM_ATTRIB_PAGE_FACTIONS = 1,
    GM_ATTRIB_PAGE_TITLES = 2,

    GM_ATTRIB_STATS_CHILD_BAR = 0,
    GM_ATTRIB_STATS_CHILD_LEVEL = 1,        // stat 9
    GM_ATTRIB_STATS_CHILD_STAT13 = 2,       // stat 13

    GM_ATTRIB_CHAR_CHILD_NOTE = 1,
    GM_ATTRIB_CHAR_CHILD_HINT = 2,
    GM_ATTRIB_CHAR_CHILD_SECTION = 4,
    GM_ATTRIB_SECTION_CHILD_TITLE = 0,
    GM_ATTRIB_SECTION_CHILD_LIST = 1,
    GM_ATTRIB_FACT_CHILD_STAT = 0,

    GM_ATTRIB_TEXT_EXPERIENCE = 776,
    GM_ATTRIB_TEXT_TIP_NEXT = 774,
    GM_ATTRIB_TEXT_TIP_NEXT_HIGH = 775,     // stat 9 above 19
    GM_ATTRIB_TEXT_PROFESSIONS = 767,
    GM_ATTRIB_TEXT_HINT = 59946,
    GM_ATTRIB_TEXT_NOTE = 59947,
    GM_ATTRIB_TEXT_FACT = 68598,
    GM_ATTRIB_TEXT_FACT_TIP = 68599,
    GM_ATTRIB_TEXT_SECTION = 68600,
};

// The experience bar's values: maximum, value and the coded texts of the
// bar and its tip.  The top level (end 0xFFFFFFFF) is a full bar (1 of 1)
// and is tested before any comparison; an experience outside its level's
// range (a server value) is clamped, never asserted on.
struct GmAttribExperience {
    uint32_t max, value;
    uint32_t toNext;        // end - experience, 0 at the top
    unsigned tipText;       // 774, or 775 when stat 9 is above 19
};
GmAttribExperience GmAttribGetExperience(uint32_t experience, uint32_t level);

// The size a child asks for within width (and height); zero without it.
FrameSizeF GmAttribMeasure(unsigned frame, float width, float height = 0);
// Places a child at (x, y) from the bottom left with the size (w, h).
void GmAttribPlace(unsigned frame, float x, float y, float w, float h);

// The page the window shows when it next opens (the last page shown).
int GmAttribGetRememberedPage();

int GmAttributesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribStatsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribCharPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The factions and titles pages (attribfactions.cpp, attribtitles.cpp).
int GmAttribFactionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribTitlesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
