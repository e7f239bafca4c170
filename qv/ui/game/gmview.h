// The game view, child 6 of the Game frame (CONTROL_GAME_VIEW): the world
// drawn under the interface, the heads-up elements and in-game windows as
// its children, and the input that goes to the world.  Create parameter:
// the map-load flags (bit 0: the map opens with a cinematic).
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"

// Child codes of the game view that the view itself creates or reads.
enum : unsigned {
    GM_VIEW_CHILD_CINEMATIC = 1,
    GM_VIEW_CHILD_ERROR_TEXT = 4,
    GM_VIEW_CHILD_PERF = 7,
    GM_VIEW_CHILD_CHAT = 12,
    GM_VIEW_CHILD_COMPASS = 13,
    GM_VIEW_CHILD_CLOCK = 15,
    GM_VIEW_CHILD_DISTRICT = 76,
    GM_VIEW_CHILD_DNSTAT = 77,
    GM_VIEW_CHILD_NPC_DIALOGUE_1 = 92,
    GM_VIEW_CHILD_NPC_DIALOGUE_2 = 93,
    GM_VIEW_CHILD_BLURB = 94,
    GM_VIEW_CHILD_HINT = 95,
    GM_VIEW_CHILD_NOTIFY_TEXT = 96,
    GM_VIEW_CHILD_SCORE_SUMMARY = 100,
    GM_VIEW_CHILD_SKILL_BAR = 101,
    GM_VIEW_CHILD_STAT_ENERGY = 108,
    GM_VIEW_CHILD_STAT_HEALTH = 109,
    GM_VIEW_CHILD_TARGET = 111,
    GM_VIEW_CHILD_BTN_TRADE = 112,
    GM_VIEW_CHILD_MISSION_MAP = 133,
    GM_VIEW_CONTROL_TERM = 134,         // codes below are heads-up elements and windows
    GM_VIEW_CHILD_PARTY_TAG_BASE = 0x4000000,
};

// View flags (GmViewGetFlags).
enum : unsigned {
    GM_VIEW_FLAG_POINTER_MOVED = 0x1,
    GM_VIEW_FLAG_TARGET_HELD = 0x2,
    GM_VIEW_FLAG_MATCH_CREATED = 0x10,
    GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC = 0x20,
    GM_VIEW_FLAG_LABEL_WAITS = 0x40,
    GM_VIEW_FLAG_CLICK_ONLY_SELECTS = 0x80,
    GM_VIEW_FLAG_POINTER_OVER_WORLD = 0x100,
    GM_VIEW_FLAG_DRAG_OVER_WORLD = 0x200,
    GM_VIEW_FLAG_NO_GROUND_WALK = 0x400,
    GM_VIEW_FLAG_REFLECT_AGENTS = 0x800,
    GM_VIEW_FLAG_POST_PROCESS = 0x1000,
    GM_VIEW_FLAG_KIND_GROUP_A = 0x4000,
    GM_VIEW_FLAG_KIND_GROUP_B = 0x8000,
    GM_VIEW_FLAG_OPENING_CINEMATIC = 0x40000,
    GM_VIEW_FLAG_MISSION_MAP = 0x80000,
};

// Drag kinds the view answers for (frame message 40) and the answers.
enum : unsigned {
    GM_VIEW_DRAG_COMPASS = 0,
    GM_VIEW_DRAG_GOLD = 3,
    GM_VIEW_DRAG_ITEM = 5,
    GM_VIEW_DRAG_BAG_ITEM = 6,
    GM_VIEW_DRAG_SKILL = 8,
    GM_VIEW_DRAG_AGENT_VALUE = 15,
    GM_VIEW_FAR_PLANE = 48000,
};

// Global UI messages of the view's own.
enum : unsigned {
    GM_VIEW_UI_AGENT_REMOVED = 0x10000008,     // {agent}
    GM_VIEW_UI_WALK_PLAYER = 0x10000021,       // param: the local player
    GM_VIEW_UI_CAMERA_AGENT = 0x10000022,      // param: the agent the camera follows
    GM_VIEW_UI_GET_VIEW = 0x1000006E,          // {MathVec3* eye, MathVec3* target, float* fov}
    GM_VIEW_UI_DESTROYED = 0x1000009B,         // {0, 0} when the view goes
};

int GmViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// (Re)creates the party tag of a player: the old tag goes; in maps that
// show party tags, another player's character with a view gets a new one
// (the party's member count, or the name of a player alone).
void GmViewPartyTagCreate(unsigned frame, uint32_t playerId);

struct ActiveHero;
// Posts the hero's reminder of unspent attribute points when it has many.
void GmViewHeroAttributeReminder(const ActiveHero* hero);

// The frame size last reported by frame message 51 ({0, 0} without a view).
void GmViewGetSize(float out[2]);
// The game view's frame (0 when there is none).
unsigned GmViewGetFrame();
unsigned GmViewGetFlags();
// The camera's eye, target and field of view as the view last applied them.
void GmViewGetCamera(MathVec3* eye, MathVec3* target, float* fov);
// The pointer position as the pick takes it (-1..1 each way).
MathVec2 GmViewGetPointer();
// When the last trade was completed (TimeGetMs; 7500 ms before the view's
// creation at first).
unsigned GmViewGetLastTradeTime();
// A trade was completed now.
void GmViewNoteTrade();
// Sets and clears view flags (the key commands' held states).
void GmViewChangeFlags(unsigned set, unsigned clear);
