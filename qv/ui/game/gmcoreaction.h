// The core-action menu: the small drop-down menu of an agent status bar
// (its child 0 when the bar's frame has style 0x4000) that lists what the
// player can do with the bar's agent (the world actions: talk, attack,
// follow and the like) plus one general action, and carries the chosen one
// out through the character client.  The game view's world selection uses
// the same default world action and the same execution (one copy, here).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CORE_ACTION_GENERAL = 3,
    CORE_ACTION_WORLD_FIRST = 24,       // core actions 24-29 are world actions 0-5
    CORE_ACTIONS = 31,
    CORE_ACTION_PLACEHOLDER = 31,       // the empty item ("no action")
    WORLD_ACTIONS = 6,
    WORLD_ACTION_NONE = 6,
    CORE_ACTION_NAME_MAX = 20,          // UTF-16 characters with the terminator
};

// Control messages of the core-action frame.  Each clears the other three
// targets; a new, non-empty target makes the menu rebuild.
enum : unsigned {
    GM_CORE_ACTION_MSG_SET_AGENT = 70,  // param1 agent id (must have a view)
    GM_CORE_ACTION_MSG_SET_NAME = 71,   // param1 const wchar_t* decoded name (< 20 characters)
    GM_CORE_ACTION_MSG_SET_VALUE_A = 72,// param1 value
    GM_CORE_ACTION_MSG_SET_VALUE_B = 73,// param1 value
};

// The menu child of the core-action frame.
enum : unsigned { GM_CORE_ACTION_CHILD_MENU = 0 };

// UI message broadcast by world action 4 with the target agent.
enum : unsigned { GM_CORE_ACTION_UI_WORLD_ACTION_4 = 0x100001A0 };

int GmCoreActionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The class of the menu's items: draws the standard elements of an item.
int GmCoreActionItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The agent's default world action (0-5), WORLD_ACTION_NONE for none.  The
// caller has checked that the agent has a view and is not the controlled
// character.
unsigned GmCoreActionGetDefaultWorldAction(unsigned agentId);

// The available core actions for a target agent (0 = none) in display
// order; returns the count (at most WORLD_ACTIONS + 1).
unsigned GmCoreActionList(unsigned agentId, unsigned* actions);

// Whether the weapon in the player's first equipment slot allows world
// action 0 (attack).
bool GmCoreActionWeaponAllowsAttack();

// Carries out a world action (0-5) on an agent; chat tells whether the
// action counts as typed in the chat.  An agent that lost its view gets
// nothing (logged).
void GmCoreActionPerformWorldAction(unsigned worldAction, unsigned agentId, bool chat);
// Carries out a core action (3 or 24-29) on a target agent.
void GmCoreActionPerform(unsigned coreAction, unsigned agentId, bool chat);
