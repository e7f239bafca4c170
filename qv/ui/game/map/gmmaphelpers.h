// World map support functions: the conversions between world coordinates
// and world-map units, where a mission sits on the world picture, which
// missions the character may see and travel to, and which ports of a world
// are open.  Free functions over the constant mission, chapter and world
// tables, the mission client's current map and the character client's
// unlocked maps and active quest; they keep no state.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

// A rectangle of world-map units (x0, y0) to (x1, y1), y growing downwards.
struct GmMapRect {
    uint32_t x0, y0, x1, y1;
};

// Access bits of GmMapGetMissionAccess.
enum : uint32_t {
    GM_MAP_ACCESS_TRAVEL = 0x1,
    GM_MAP_ACCESS_SHOW = 0x2,
    GM_MAP_ACCESS_QUEST = 0x4,
};

// Faction sides (GmMapGetMissionFactionSide).
enum : uint32_t {
    GM_MAP_FACTION_SIDE_0 = 0,
    GM_MAP_FACTION_SIDE_1 = 1,
    GM_MAP_FACTION_SIDE_NONE = 4,
};

enum : uint32_t {
    GM_MAP_WORLD_UNITS = 96,                // world units per map unit
    GM_MAP_PORT_MISSION_EXTRA = 857,        // appended to a world's ports by its own rule
    GM_MAP_QUEST_LIFT = 35,                 // a quest marker sits this far above the mission's point
};

// The world point in map units of the given map rectangle: with the current
// map's world rectangle (X0, Y0, X1, Y1), x = (wx - X0) / 96 + x0 and
// y = (Y1 - wy) / 96 + y0; (x0, y0) for an empty rectangle.
void GmMapWorldToMap(MathVec2* out, const GmMapRect& mapRect, const MathVec2& world);
// The mission's rectangle on the world picture: the game-map rectangle
// outside outposts (the outpost one when it is all zero), the outpost
// rectangle in outposts (the game-map one when it is all zero).
void GmMapGetMissionRect(GmMapRect* out, unsigned mission);
// The mission's world-map point, else the middle of its rectangle.
void GmMapGetMissionLocation(MathVec2* out, unsigned mission);
// Where the world map shows a quest of the mission; both coordinates
// infinite when it shows none (no mission, an empty map rectangle, another
// world, no point and no rectangle).
void GmMapGetQuestLocation(MathVec2* out, const GmMapRect& mapRect, unsigned mission);
// GM_MAP_ACCESS_* bits of a mission; *outLocked (may be null) receives
// whether the mission is locked for the character.
uint32_t GmMapGetMissionAccess(unsigned mission, bool* outLocked = nullptr);
// The port missions of a world open to the character (emptied first).
void GmMapGetWorldPorts(unsigned world, TArray<uint32_t>* portList);
// The faction side holding a mission: 0, 1 or GM_MAP_FACTION_SIDE_NONE.
uint32_t GmMapGetMissionFactionSide(unsigned mission);
// The team colour id of a faction side (0 -> 1, 1 -> 2, others 5).
uint32_t GmMapGetFactionTeamColor(uint32_t side);
// The active quest's mission, MISSIONS when no quest is active.
uint32_t GmMapGetActiveQuestMission();
// Whether a map of this kind and mission flags shows footprints.
bool GmMapShowsFootprints(uint32_t mapKind, uint32_t missionFlags);
