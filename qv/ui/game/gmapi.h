// Game-UI helpers that the game windows share: how long a text stays on
// screen, the state a mission is drawn with on the world map, the text that
// names an item's kind, the colour of an agent status bar's name label and
// the two tests that decide whether selecting an agent or a player is
// reported to the game server.
#pragma once
#include <stdint.h>

// 1 + 0.075 s per character; asserts "text" (and answers 1.0) for null.
float GmTextDisplaySeconds(const wchar_t* text);

// The world map's display state of a mission or outpost: 10 for a mission
// still locked, else the mission record's word 3 (mission 38 has a rule of
// its own: 5 or 10).  A mission id outside the table asserts in the
// mission table (and reads mission 0).
unsigned GmMissionGetDisplayState(unsigned mission);
// The same rule for a mission's constant record.
struct ConstMission;
unsigned GmMissionGetDisplayStateOf(unsigned mission, const ConstMission* record);

enum : uint32_t {
    GM_ITEM_FLAG_A = 0x10000,
    GM_ITEM_FLAG_B = 0x100000,
    GM_ITEM_FLAG_TYPE_OVERRIDE = 0x4000000,
    GM_TEXT_NONE = 100298,
};
// Text id naming an item's kind in tool tips; GM_TEXT_NONE when none.
unsigned GmItemGetTypeTextId(unsigned itemType, uint32_t flags);

// Status bar flag word bits and label colours.
enum : uint32_t {
    GM_AGENT_STATUS_FLAG_KNOWN = 0x1,       // agent-view flag 0x10
    GM_AGENT_STATUS_FLAG_OFF = 0x2,
    GM_AGENT_STATUS_FLAG_MOUSE_OVER = 0x4,
    GM_AGENT_STATUS_FLAG_NO_VIEW = 0x8,
    GM_AGENT_STATUS_FLAG_TARGET = 0x10,
    GM_AGENT_STATUS_STYLE_TARGET_COLOR = 0x8000,   // the bar's frame style that shows the target colour
    GM_AGENT_STATUS_CHILD_LABEL = 2,
    GM_PLAYER_LABEL_MSG_SET_COLOR = 71,
};
// The label colour for a flag word and the bar frame's styles (first test
// that holds: off, known, no view, target with style 0x8000, else white).
uint32_t GmAgentStatusLabelColor(uint32_t flags, unsigned frameStyles);
// Colours the bar's child 2 (its player-name label) by the bar's flag word;
// nothing without a child 2.
void GmAgentStatusUpdateLabelColor(unsigned barFrame, uint32_t flags);

// Whether selecting a player is reported (game message 75): always for an
// observer and for the local player, for a member of the own party only
// while the local character is dead.
bool GmMaySendPlayerSelect(uint32_t player);
// Whether selecting an agent is reported (game message 73).
bool GmMaySendAgentSelect(uint32_t agent);
