// Pet commander window: rows 30-37 of the in-game window table
// ("PetCommanderPlayer", "PetCommanderHero0" .. "PetCommanderHero6"), one
// window per pet of the player's character or of a commanded hero.  It
// shows the pet's doll, health bar and effects and three AI-mode buttons;
// the first button also locks the pet onto the player's target.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Children.
    GM_PET_COMMANDER_CHILD_BUTTON0 = 0,     // 0-2: AI-mode buttons 0-2
    GM_PET_COMMANDER_CHILD_DOLL = 4,
    GM_PET_COMMANDER_CHILD_EFFECTS = 5,
    GM_PET_COMMANDER_CHILD_HEALTH = 6,
    GM_PET_COMMANDER_CHILD_UPKEEP = 7,

    // Window message: param2 uint32_t* receives the pet's agent id.
    GM_PET_COMMANDER_MSG_PET = 70,
    // AI-mode button message: a programmatic click.
    GM_PET_COMMANDER_BUTTON_MSG_CLICK = 70,

    // Notifications of the buttons to the window (answered as the result).
    GM_PET_COMMANDER_NOTIFY_PET = 6,
    GM_PET_COMMANDER_NOTIFY_MODE = 7,       // param1 non-zero: 0 while a target is locked
    GM_PET_COMMANDER_NOTIFY_TARGET = 8,
    GM_PET_COMMANDER_NOTIFY_SET_TARGET = 9, // param1 the new locked target

    // Global UI messages.
    GM_PET_COMMANDER_UI_CLOSED = 0x100001AB,    // pet agent: its window went away
    GM_PET_COMMANDER_UI_OPENED = 0x100001AE,    // pet agent
    GM_PET_COMMANDER_UI_IS_OPEN = 0x100001AC,   // pet agent, uint32_t* flag
    GM_PET_COMMANDER_UI_NUMBER = 0x100001A4,    // pet agent, uint32_t* commander number

    GM_PET_COMMANDER_ART_BUTTONS = 283999,      // 6 images of 32 x 32 (art 128 x 64)
    GM_PET_COMMANDER_ART_HIGHLIGHT = 152636,    // 32 x 32
    GM_PET_COMMANDER_TEXT_TITLE = 63271,
};

// The window; its create parameter points to the pet's record, whose first
// word is the pet's agent id.
int GmPetCommanderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The window's AI-mode buttons; the create parameter is the mode (0-2).
int GmPetCommanderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
