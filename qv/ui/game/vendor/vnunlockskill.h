// The skill unlock page of the merchant window (service
// CHAR_TRANSACTION_UNLOCK_SKILL): skills unlocked for the account.
//
// The player picks a profession with a row of ten profession buttons; the
// page asks the server for that profession's skills (game message 66 with
// 0x10000000 | profession << 16), lists them in the skill list (unlocked
// ones flagged 5) and unlocks the selected locked one for its price, 3000
// unlock points for an elite skill and 1000 for another, or a free account
// unlock (game message 66 with 0x10000000 + skill).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_USKILL_CHILD_SUMMARY = 0,        // "Summary"
    VN_USKILL_CHILD_UNLOCK = 1,         // "BtnUnlock", text 1078
    VN_USKILL_CHILD_CLOSE = 2,          // "BtnClose", text 967
    VN_USKILL_CHILD_ERROR = 3,
    VN_USKILL_CHILD_LIST = 4,           // "ListSkills": the skill list control
    VN_USKILL_CHILD_POINTS = 5,         // "Points"
    VN_USKILL_CHILD_PRICE = 6,          // "Price"
    VN_USKILL_CHILD_TEXT = 7,           // "TxtHelp", text 1079
    VN_USKILL_CHILD_PROF_FIRST = 8,     // profession buttons 8 (profession 1) .. 17 (9)
    VN_USKILL_CHILD_PROF_LAST = 17,

    VN_USKILL_ENTRY_UNLOCKED = 5,
    VN_USKILL_REQUEST = 0x10000000,     // | profession << 16 (listing), + skill (unlock)
    VN_USKILL_PRICE = 1000,
    VN_USKILL_PRICE_ELITE = 3000,
    VN_USKILL_SOUND_DONE = 144759,
};

// The profession of profession button i (0-9).
unsigned VnUnlockSkillButtonProfession(unsigned button);
// The request word that unlocks a selected skill: under its linked id when
// its record is a linked version (flag 0x400000) naming one, else its own.
uint32_t VnUnlockSkillRequest(uint32_t skill);

int VnUnlockSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
