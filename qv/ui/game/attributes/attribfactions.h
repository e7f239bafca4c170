// The factions and titles pages of the Attributes window: their rows and
// the rules that order and fill them.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct TitleEntry;

enum : unsigned {
    CHAR_FACTIONS = 4,
    GM_ATTRIB_ROW_FIRST = 0x1,              // row flags (message 70)
    GM_ATTRIB_ROW_LAST = 0x2,
    GM_ATTRIB_ROW_MSG_FLAGS = 70,

    GM_ATTRIB_FACTION_CHILD_DIVIDER = 0,
    GM_ATTRIB_FACTION_CHILD_ICON = 1,
    GM_ATTRIB_FACTION_CHILD_BAR = 2,
    GM_ATTRIB_FACTION_CHILD_NAME = 3,
    GM_ATTRIB_FACTION_TEXT_BAR = 31262,

    GM_ATTRIB_TITLE_CHILD_CHECK = 0,
    GM_ATTRIB_TITLE_CHILD_DIVIDER = 1,
    GM_ATTRIB_TITLE_CHILD_BAR = 2,
    GM_ATTRIB_TITLE_CHILD_TEXT = 3,
    GM_ATTRIB_TITLE_NOTIFY_CHANGED = 6,

    GM_ATTRIB_PAGE_CHILD_VIEW = 0,
};

// A faction's row of the table: available, total stat, the maximum and
// the tip text and icon art.
struct GmAttribFaction {
    unsigned availableStat, totalStat;
    uint32_t (*maximum)();
    unsigned tipText, iconArt;
};
const GmAttribFaction* GmAttribGetFaction(unsigned faction);
// Whether rows 0, 1 and 3 are shown (the mission's record carries 2 in its
// second word, or total stat 2, 4 or 6 is non-zero).  Row 2 always is.
bool GmAttribFactionsShowAll();

// A title track's progress in 0..1 and whether the track is at its top.
float GmAttribTitleProgress(const TitleEntry* entry);
bool GmAttribTitleAtTop(const TitleEntry* entry);
// The title order of two tracks: 1 when track a goes after track b.
int GmAttribTitleOrder(unsigned trackA, unsigned trackB);

// The frame list inside a page's scrolling view (0 when none).
unsigned GmAttribPageList(unsigned page);
// Tells every shown row of the list whether it is the first or the last.
void GmAttribArrangeRows(unsigned list);
// A row's divider (its child `child`, a half-opaque separator): made for
// every row but the last, destroyed on the last.
void GmAttribRowSetDivider(unsigned row, unsigned child, bool last);

int GmAttribFactionRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribTitleRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
