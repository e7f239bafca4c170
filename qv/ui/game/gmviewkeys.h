// Game view key commands: the control ids the game view registers, what
// each does when pressed (frame message 30) and released (32), the game
// master's commands, and the operations behind them: party targeting and
// cycling, the mission map overlay, the party window toggle and the two
// agent-view masks.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framekey.h"

// Registration flags.
enum : unsigned {
    GM_KEYS_REG_FLAGS = FRAME_KEY_ANY_MODS,                                              // 4
    GM_KEYS_REG_GM = FRAME_KEY_PREFERRED | FRAME_KEY_MOD_CTRL | FRAME_KEY_MOD_SHIFT,     // 0x29
    GM_KEYS_REG_QUICK_TOGGLE = FRAME_KEY_PREFERRED | FRAME_KEY_ANY_MODS,                 // 5
    GM_KEYS_GM_MODIFIERS = 6,           // a game master's command: Ctrl and Shift exactly
    GM_KEYS_REVERSE = 4,                // modifier bit: the reverse direction of a cycle
};

// View flags the key commands own (GmViewGetFlags).
enum : unsigned {
    GM_VIEW_FLAG_SKILL_ECHO = 0x4,
    GM_VIEW_FLAG_EXAMINE = 0x8,
    GM_VIEW_FLAG_ACTIONS_SUPPRESSED = 0x10000,
    GM_VIEW_FLAG_QUICK_TOGGLE = 0x20000,
};

// Control ids with a name of their own.
enum : unsigned {
    GM_KEY_INTERACT = 128,
    GM_KEY_CLOSE_ALL = 133,
    GM_KEY_MISSION_MAP = 140,
    GM_KEY_TARGET_NEAREST_FOE = 147,
    GM_KEY_TARGET_PARTY_0 = 150,
    GM_KEY_ACTION_CANCEL = 175,
    GM_KEY_SUPPRESS_ACTIONS = 208,
    GM_KEY_COMMAND_HENCHMEN = 214,
    GM_KEY_COMMAND_PARTY_CANCEL = 219,
    GM_KEY_START_MENU = 303,
    GM_KEY_GM_QUICK_TOGGLE = 68,
};

// Global UI messages.
enum : unsigned {
    GM_KEYS_UI_RELOAD = 0x1000008A,     // the key bindings were reloaded
    GM_KEYS_UI_EXAMINE = 0x10000191,    // a game master examines the target
    GM_KEYS_UI_EXAMINE_MODE = 0x10000192,
    GM_KEYS_UI_SELECT_AGENT = 0x100000B1,   // {flags, agent}
    GM_KEYS_UI_SELECT_PLAYER = 0x100000B2,  // {flags, player}
    GM_KEYS_UI_PET_COMMANDER = 0x100001AF,  // the pet's record
    GM_KEYS_UI_HERO_COMMANDER = 0x10000199, // the hero id
    GM_KEYS_SELECT_NO_INTERACT = 4,
};

// Registers the key commands on the view (at creation and on a reload).
void GmViewKeysRegister(unsigned view);
// Frame messages 30 and 32; true when the key was taken.
bool GmViewKeyDown(unsigned view, const FrameKeyRecord* key);
void GmViewKeyUp(unsigned view, const FrameKeyRecord* key);
// A notification of the game view's child: the world map's close button
// (child 133, notification 6) fades the map out.  True when the child is
// the world map.
bool GmViewMissionMapOnNotify(unsigned view, unsigned code, unsigned notification);
// The view's global messages of the key commands (reload, examine,
// examine mode, the skill activity echo); true when handled.
bool GmViewKeysOnMessage(unsigned view, unsigned msg, uintptr_t param1);
// Registers the key commands' global messages (at creation).
void GmViewKeysRegisterMessages(unsigned view);
// Opens the party window (child 89) when the player has a party
// (observing: the party client's observed-party flag); an open one is
// raised.
void GmViewPartyFrameOpen(unsigned view);

// The foe mask of target picking: 0x2008 in maps of kind 1, else 0x2000001.
unsigned GmViewFoeMask();
// Applies the first agent-view mask from the view flags 0x4000 and 0x8000,
// and the second from the map and preference flag 59.
void GmViewApplyAgentMasks();
unsigned GmViewAgentMaskA(unsigned viewFlags, unsigned mapKind, bool observing);
unsigned GmViewAgentMaskB(unsigned mapKind, uint32_t missionFlags, bool observing, bool pref59);

// Party targeting: entry n of the own party's list; cycling from the
// reference agent, forward or backward.
void GmViewTargetPartyMember(unsigned n);
void GmViewCyclePartyTarget(bool forward);

// The examine command of a game master: "/.examine <target>"; the text
// holds any agent id in full.
void GmViewFormatExamine(uint32_t target, wchar_t* out, unsigned outChars);
enum : unsigned { GM_VIEW_EXAMINE_CHARS = 24 };
