// Agent status bar: an agent's health and energy as stat progress bars
// (uictlprogress.h), used by the heads-up, the commander windows, the
// party entries and the target frame.
//
// Children: 0 the core-action menu (style 0x4000), 1 the party indicator
// (another member of the own party, in a town), 2 the name label, 3 and 4
// the health and energy bars, 5 the condition dots (gmagentstatusdot.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct AvStatRecord;

enum : unsigned {
    AGENT_STATUS_STYLE_SHOW_ENERGY = 0x10000,
    AGENT_STATUS_STYLE_SHOW_HEALTH = 0x20000,
    AGENT_STATUS_STYLE_COMPACT = 0x80000,
    AGENT_STATUS_STYLE_HUD_SIZE = 0x2000,
    AGENT_STATUS_STYLE_NO_DOTS = 0x1000,
    AGENT_STATUS_STYLE_HIGHLIGHT = 0x8000,
    AGENT_STATUS_STYLE_TRACK_VIEW = 0x40000,
    AGENT_STATUS_STYLE_TEAM_COLOR = 0x100000,
    AGENT_STATUS_STYLE_ALWAYS_FULL = 0x400000,
    AGENT_STATUS_CHILD_NAME = 2,
    AGENT_STATUS_CHILD_HEALTH = 3,
    AGENT_STATUS_CHILD_ENERGY = 4,
    AGENT_STATUS_MSG_SET_AGENT = 70,
    AGENT_STATUS_MSG_SHOWN = 71,            // param1 0: show nothing
    AGENT_STATUS_MSG_SET_PLAYER = 72,
    AGENT_STATUS_MSG_SELECTED = 73,
    AGENT_STATUS_MSG_NAME = 74,             // to the label as its 75
    AGENT_STATUS_MSG_PROFESSION = 75,       // to the label as its 76
    AGENT_STATUS_MSG_STATE = 0x7F02,        // param2 GmAgentStatusState*
    AGENT_STATUS_NOTIFY_SELECTED = 6,
    AGENT_STATUS_COLOR_DEFAULT = 0xFFFFFFFF,
    AGENT_STATUS_COLOR_DEAD = 0xFFA0A0A0,
    AGENT_STATUS_COLOR_HIDDEN = 0xFF808080,
    AGENT_STATUS_COLOR_VIEW_GONE = 0xFFC0C0C0,
    AGENT_STATUS_COLOR_SELECTED = 0xFFFFEB46,
    AGENT_STATUS_FLAG_DEAD = 0x1,
    AGENT_STATUS_FLAG_HIDDEN = 0x2,
    AGENT_STATUS_FLAG_MOUSE_OVER = 0x4,
    AGENT_STATUS_FLAG_VIEW_GONE = 0x8,
    AGENT_STATUS_FLAG_SELECTED = 0x10,

    AGENT_STATUS_PROGRESS_MAX = 2048,
    AGENT_STATUS_RECORD_HIDE_NUMBER = 0x10,
};

// What one bar is given (progress bar messages 72, 76, 81 and 82).
struct GmAgentStatusFill {
    unsigned fill;          // 0..2048
    unsigned reachable;     // 0..2048
    bool hasNumber;         // compact bars only
    unsigned number;
    int arrows;             // compact bars only
};

// The fill of a bar from a stat record: the fraction shown is the smaller
// of the current and the reachable fraction; compact bars show a number
// (at least `minNumber`, 0 when the record hides it) and the regeneration
// arrows (rate x maximum / arrowUnit, rounded); `scale` > 0 shrinks the
// bar (the reachable part then is the whole scaled bar).  Fractions that
// are not numbers or lie outside 0-1 are clamped first, so the bar never
// fills past its end.
GmAgentStatusFill GmAgentStatusFillBar(const AvStatRecord& record, bool compact, float arrowUnit, float minNumber,
                                       float scale);

// What a status bar shows, read by windows and tests.
struct GmAgentStatusState {
    unsigned agent;
    unsigned player;
    unsigned flags;             // AGENT_STATUS_FLAG_*
    uint32_t nameColor;
    unsigned healthSkin, energySkin;
    GmAgentStatusFill health, energy;   // what the bars were last given
};

// The status bar; the create parameter (optional) points to the agent id.
int GmAgentStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The name colour of a status bar's flags (nothing shown, dead, view gone,
// selected in that order; selected only with the highlight style).
uint32_t GmAgentStatusNameColor(unsigned flags, bool highlight);
