// Damage monitor: the heads-up element "DamageMonitor" (game view child
// 14), a column of recent hits on the player, one entry per skill.  The
// agent views broadcast every damage the player takes (UI message
// 0x1000000B with the amount and the skill); a skill already listed counts
// one more hit and adds the amount, a new skill takes a free (faded) entry,
// a new row while the element has room, or else the oldest entry.  Each
// hit also tells the help guide which skill struck.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_DMG_MONITOR_HUD_CHILD = 14,
    GM_DMG_MONITOR_TITLE = 51742,
    GM_DMG_MONITOR_CHILD_LIST = 0,
    GM_DMG_MONITOR_UI_DAMAGE = 0x1000000B,     // param1 amount, param2 skill id (0 = none)
};

// Row height: half the element's font height + the 32-unit icon.
const float GM_DMG_MONITOR_ICON = 32.0f;

int GmDmgMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// What an entry shows, for the tests and the tool tips: the skill, its
// hits and the summed damage.
struct GmDmgMonitorRow {
    unsigned frameId;
    uint32_t skillId;
    unsigned hits;
    uint32_t amount;
};
// Row index of the monitor's list in order; false past the last.
bool GmDmgMonitorGetRow(unsigned monitorFrame, unsigned index, GmDmgMonitorRow* row);
