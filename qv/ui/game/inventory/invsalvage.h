// The salvage window: row "Salvage" of the game view's window table.
// Opened with the salvage offer after a kit was used on an item, it lists
// the upgrade components the item carries and its materials; the player
// picks one and confirms, and the window sends exactly one of the item
// client's requests 127 (cancel), 129 (the materials) or 130 {option}.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    SALVAGE_CHILD_CONFIRM = 0,          // the loss confirmation while open
    SALVAGE_CHILD_CANCEL = 1,
    SALVAGE_CHILD_SALVAGE = 2,
    SALVAGE_CHILD_CHANCE = 3,
    SALVAGE_CHILD_MESSAGE = 4,
    SALVAGE_CHILD_LIST = 5,
    SALVAGE_CHILD_MATERIALS = 6,

    SALVAGE_OPTIONS = 3,
    SALVAGE_ENTRY_MATERIALS = 3,        // list code of the materials entry
    SALVAGE_BROADCAST_ENDED = 0x10000100,

    // Entry children.
    SALVAGE_ENTRY_CHILD_IMAGE = 0,
    SALVAGE_ENTRY_CHILD_DESCRIPTION = 1,
    SALVAGE_ENTRY_CHILD_NAME = 2,
    SALVAGE_ENTRY_MSG_SET_ITEM = 73,    // param1 item
    SALVAGE_MSG_STATE = 80,             // param1 GmSalvageState* out (tests)

    SALVAGE_TEXT_CANCEL = 24,
    SALVAGE_TEXT_SALVAGE = 38526,
    SALVAGE_TEXT_CHANCE = 38528,        // %num1% chance, %str1% the item
    SALVAGE_TEXT_MATERIALS_CHANCE = 52136,
    SALVAGE_TEXT_STACK = 50580,
    SALVAGE_TEXT_OPTIONS = 38527,
    SALVAGE_TEXT_NO_OPTIONS = 51162,
    SALVAGE_TEXT_CONFIRM = 44177,
    SALVAGE_TEXT_MATERIALS = 44176,
    SALVAGE_TEXT_YES = 25,
    SALVAGE_TEXT_NO = 26,

    SALVAGE_ART_WINDOW = 144535,        // 256 x 64: three 64 x 64 images
    SALVAGE_ART_ENTRY = 175137,         // 256 x 256: eleven 64 x 64 images
    SALVAGE_TITLE_TRACK_A = 45,
    SALVAGE_TITLE_TRACK_B = 46,
    SALVAGE_TOOL_NO_CHANCE = 6,
};

// The create parameter, as the opener fills it.
struct GmSalvageCreate {
    uint32_t firstItem;                 // named by the message
    uint32_t options[SALVAGE_OPTIONS];  // 0: none
    uint32_t salvagedItem;              // quantity, equipment slot and flags read
    uint32_t kitItem;
};

// The chance shown for an upgrade component: 0 for a kit of tool value 6,
// else trunc((0.5 - 0.03f x ranks) x 100), the factor in single precision,
// never below 0.
unsigned GmSalvageChance(unsigned ranks, unsigned toolValue);
// The ranks of the two title tracks that lower the chance.
unsigned GmSalvageTitleRanks();

int GmSalvageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmInvSalvageEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// What the window holds (tests): the chosen entry (0-2 an option, 3 the
// materials), the stack flag and whether the materials entry exists.
struct GmSalvageState {
    unsigned chosen;
    bool stack;
    bool materialsEntry;
    unsigned chance;                    // the last chance shown
};
bool GmSalvageGetState(unsigned frameId, GmSalvageState* out);
