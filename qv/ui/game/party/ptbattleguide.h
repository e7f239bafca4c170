// The battle guide window "PartyBattle": in the two battle outposts (map
// types 4 and 15) it lists the party battles the party client offers,
// sorted by kind, and joins the one the player picks.  Closing it cancels
// the party's battle request; joining does not.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_BATTLE_CHILD_JOIN = 0,
    PT_BATTLE_CHILD_CANCEL = 1,
    PT_BATTLE_CHILD_INFO = 2,
    PT_BATTLE_CHILD_CONFIRM = 3,
    PT_BATTLE_CHILD_NAME = 4,
    PT_BATTLE_CHILD_LIST = 5,
    PT_BATTLE_CHILD_LABEL = 6,
    PT_BATTLE_ROW_CHILD_ICON = 0,
    PT_BATTLE_ROW_CHILD_HIGHLIGHT = 1,
    PT_BATTLE_ROW_CHILD_DESCRIPTION = 2,
    PT_BATTLE_ROW_CHILD_TITLE = 3,
    PT_BATTLE_ROW_MSG_ICON = 0x7F10,    // param2 unsigned*: the row's icon index
    PT_BATTLE_TYPE_NONE = 11,
    PT_BATTLE_ART_ICONS = 283989,
};

int GmPartyBattleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtBattleRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The sort code of a battle type (0 for a type outside the table, logged).
unsigned PtBattleSortCode(unsigned type);
// The battle order: a goes after b (by sort code, then by battle id), strict.
bool PtBattleGoesAfter(uint32_t battleA, uint32_t battleB);
