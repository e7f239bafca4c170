// Agent names: the label over an agent, its name and an optional
// description line below it, on a translucent background, dimmed with the
// distance from the camera and marked with a small square while the agent
// view highlights the agent.  The agent views create, update and remove
// names through the game view (0x10000019, 0x1000001B, 0x1000001A); names
// take part in overlap avoidance.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// The name record of the create message and of the update sent to the name
// frame (AGENT_TEXT_MSG_NAME_UPDATE); the agent views' label message has
// this layout.
struct AtNameRecord {
    uint32_t agentId;
    uint32_t background;        // non-zero: the translucent background
    uint32_t interactive;       // non-zero: clicks select the agent
    const wchar_t* name;        // coded string (required)
    int32_t layer;              // -2 or more: the stronger background
    uint32_t nameColor;         // ARGB, used when its alpha is not 0
    uint32_t nameStyle;         // text style of the name
    uint32_t nameFormat;        // mark-up text flags (0x10 is added)
    const wchar_t* description; // coded string; null or empty: none
    uint32_t descColor;         // ARGB, used when its alpha is not 0
    uint32_t descStyle;
};

// Children of the name frame.
enum : unsigned {
    AT_NAME_CHILD_NAME = 0,
    AT_NAME_CHILD_DESC = 1,
};

// Art: the highlight square and the framed background of a name with a
// description (both 32 x 32).
enum : unsigned {
    AT_NAME_ART_HIGHLIGHT = 379423,
    AT_NAME_ART_FRAMED = 143005,
};

// Preference flag that keeps names fully opaque at every distance.
enum : unsigned { AT_NAME_PREF_NO_FADE = 60 };

// The agent-view message that carries the status word whose bit 31
// highlights the name ({agent id, status, changed}); the game view forwards
// it to the name.
enum : unsigned { AT_NAME_MSG_AGENT_STATUS = 0x10000009 };

int AtNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The opacity of a name at squared distance d2 from the camera: 1.0 up to
// 1000 units, 0.55 from 3000 units, linear in d2 between.
float AtNameDistanceOpacity(float d2);
