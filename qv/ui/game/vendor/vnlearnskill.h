// The skill trainer page of the merchant window (service
// CHAR_TRANSACTION_LEARN_SKILL): the skills a trainer teaches, learned one
// at a time for gold and a skill point.
//
// The service record (0xCC) lists the offered skills; the page shows them
// in the skill list, owned skills marked, and the price of the next skill
// under it.  Accept sends game message 66 with 0x0A000000 | skill; the
// character client's skill-gained message (0x10000051) for that skill ends
// the request.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/text/textcoded.h"

enum : unsigned {
    // Page children.
    VN_LEARN_CHILD_ACCEPT = 0,          // "BtnAccept", text 1039
    VN_LEARN_CHILD_CANCEL = 1,          // "BtnCancel", text 967
    VN_LEARN_CHILD_ERROR = 2,           // the error text of a refused request
    VN_LEARN_CHILD_LIST = 3,            // "ListStock": the skill list control
    VN_LEARN_CHILD_COST = 4,            // "TxtCost": text 1047 with the price

    // List entry flags.
    VN_LEARN_ENTRY_OWNED = 0x3,         // bit 0 (with bit 1): the character has the skill
    VN_LEARN_ENTRY_OFFERED = 0x4,       // the trainer's offer flag was set

    VN_LEARN_REQUEST = 0x0A000000,      // | skill id: game message 66
    VN_LEARN_SOUND_DONE = 144759,
    // Character stats: unspent skill points and skill points gained.
    VN_LEARN_STAT_SKILL_POINTS = 13,
    VN_LEARN_STAT_SKILL_POINTS_TOTAL = 14,
    // Skill record flags: may be owned several times; learned under its
    // linked skill's id.
    VN_LEARN_SKILL_FLAG_REPEATABLE = 0x10,
    VN_LEARN_SKILL_FLAG_LINKED = 0x400000,
};

// Appends the price (skill points, then gold) to a buffer of coded text,
// each part the character cannot pay for in the warning colour when warn
// is set; true when the character can pay both.
bool VnFormatSkillCost(TextWordArray* buffer, uint32_t gold, uint32_t skillPoints, bool warn);
// The gold price of the next skill for the character's unspent and gained
// skill points (stats 13 and 14; the difference taken unsigned).
uint32_t VnLearnSkillCost(uint32_t unspent, uint32_t gained);
// The id a skill is listed under: on a PvP map its linked skill, unless the
// skill's record has VN_LEARN_SKILL_FLAG_LINKED or names none.
uint32_t VnLearnShownSkill(uint32_t skill, bool pvpMap);

// Page frame procedure (create parameter: the service record of 0xCC).
int VnLearnSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
