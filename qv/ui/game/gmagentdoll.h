// Agent doll and the agent name and profession label.
//
// The agent doll shows one agent (the player's character, a hero, a pet,
// any character) as a posed figure through the game view's 3-D doll
// (gmdoll.h) in its current equipment and cape, with hover and selection
// highlights, and takes gold and items dropped on it.  Its own messages
// start at 84, after the 3-D doll's.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/frame/frame.h"

// Styles of the agent doll.
enum : unsigned {
    AGENT_DOLL_STYLE_ENABLE_BACKGROUND = 0x1000,    // coloured background of the figure
    AGENT_DOLL_STYLE_FRAMED = 0x2000,               // inset frame behind the figure
    AGENT_DOLL_STYLE_TOOLTIP = 0x4000,              // the figure's tool tip is the agent's name
};

// Children of the agent doll.
enum : unsigned {
    AGENT_DOLL_CHILD_BACKGROUND = 0,
    AGENT_DOLL_CHILD_FIGURE = 1,
    AGENT_DOLL_CHILD_HIGHLIGHT = 2,
};

// Messages of the agent doll.
enum : unsigned {
    DOLL_MSG_EX = 84,
    AGENT_DOLL_MSG_SET_AGENT = 84,          // param1 agent id (0 none)
    AGENT_DOLL_MSG_SET_BACKGROUND = 85,     // param1 const AgentDollBackground*
    AGENT_DOLL_MSG_SET_HOVER = 86,          // param1 flag
    AGENT_DOLL_MSG_SET_SELECTED = 87,       // param1 flag
    // The highlight overlay (child 2): its bits (1 hover, 2 selected) and art.
    AGENT_DOLL_HIGHLIGHT_MSG_SET = 70,      // param1 bits
    AGENT_DOLL_HIGHLIGHT_MSG_GET = 71,      // returns the bits
    AGENT_DOLL_ART_SELECTED = 257163,
    AGENT_DOLL_ART_HOVER = 265544,
    AGENT_DOLL_HOVER_LAYER = 5,
    AGENT_DOLL_HIGHLIGHT_GROW = 4,
    AGENT_DOLL_MSG_SET_VIEW = 88,           // param1 const GmDollMode*
    AGENT_DOLL_MSG_SET_TABARD = 89,         // param1 const uint32_t[7] or null
    AGENT_DOLL_MSG_SET_POSE = 90,           // param1 const AgentDollPose*
    AGENT_DOLL_MSG_STATE = 0x7F01,          // param2 AgentDollState* (read by tests and windows)
    AGENT_DOLL_NOTIFY_CLICK = 8,            // param1 the FrameMouseRecord*, param2 the mouse message
    AGENT_DOLL_NOTIFY_HOVER = 9,            // param1 the hover parameter, param2 0
};

// Drag kinds the doll takes and its answers.
enum : unsigned {
    AGENT_DOLL_DRAG_GOLD = 4,
    AGENT_DOLL_DRAG_ITEM = 5,
    AGENT_DOLL_DROP_GOLD = 5,
    AGENT_DOLL_DROP_ITEM = 6,
};

// Global messages of the doll.
enum : unsigned {
    AGENT_DOLL_UI_ITEM_ON_AGENT = 0x1000019D,   // {item, agent}: an item dropped on a doll
};

struct AgentDollBackground {
    uint32_t color;     // ARGB
    uint32_t flag;      // snap at once
};
struct AgentDollPose {
    uint32_t focus;
    uint32_t snap;
};
struct AgentDollItemOnAgent {
    uint32_t item;
    uint32_t agent;
};
struct AgentDollState {
    unsigned agent;
    bool hasTabard;
    unsigned highlight;         // 1 hover, 2 selected
    uint32_t displayFlags;      // the last flags given to the figure
    uint32_t appearance;        // the appearance word shown (0: a model or none)
};

int GmAgentDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The display flags of the figure for the controlled character's display
// word on a map of this kind and flags; a tabard shown in place of the
// agent's own cape clears bit 0 and sets bits 2 and 3.
uint32_t GmAgentDollDisplayFlags(uint32_t displayWord, uint32_t mapKind, uint32_t mapFlags, bool tabard);

// Messages of the agent name label.
enum : unsigned {
    GM_AGENT_NAME_MSG_AGENT = 70,       // param1 agent id
    GM_AGENT_NAME_MSG_COLOR = 71,       // param1 ARGB of both lines
    GM_AGENT_NAME_MSG_FREEZE = 72,      // param1 0 freezes
    GM_AGENT_NAME_MSG_FORMAT = 73,      // param1 format flags of both lines
    GM_AGENT_NAME_MSG_PLAYER = 74,      // param1 player id
    GM_AGENT_NAME_MSG_NAME = 75,        // param1 coded name text
    GM_AGENT_NAME_MSG_PROFESSION = 76,  // param1 const GmProfessionRecord*
    GM_AGENT_NAME_CHILD_NAME = 0,
    GM_AGENT_NAME_CHILD_PROFESSION = 1,
    GM_AGENT_NAME_STYLE_NO_LEVEL = 0x1000,
    GM_AGENT_NAME_STYLE_NO_NAME = 0x2000,
    GM_AGENT_NAME_STYLE_DIM = 0x4000,
    GM_AGENT_NAME_STYLE_ANY_AGENT = 0x8000,
};

struct GmProfessionRecord {
    uint32_t primary, secondary;
    int32_t level;          // -1: none
};

// The agent name and profession label: the profession line, then the name
// line (unless GM_AGENT_NAME_STYLE_NO_NAME), filled from the agent or the
// player and refilled when the agent's view or records change.
int GmAgentNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The coded profession text: "primary/secondary level" forms, text 1 (empty)
// for none; a level of -1 shows no level.
std::wstring GmFormatProfessions(unsigned primary, unsigned secondary, int level);
// The same for an agent's professions (and level, when asked) as its view
// shows them.
std::wstring GmAgentFormatProfession(unsigned agent, bool withLevel);
