// The crafter page of the merchant window (service CHAR_TRANSACTION_CRAFT):
// items made from the player's materials, gold and skill points.
//
// The page lists the crafter's items (the service record of 0xCB); the
// selected item's detail shows what one piece costs in gold, skill points
// and each material (cells coloured red where the player holds too little),
// lets the player choose how many pieces the materials, gold and points
// allow, and crafts them: game message 84 {3, gold, the material stacks
// (whole), 0, {item}, {pieces}}.  The material stacks come from the
// material cache (vnelementcache.h), smallest first.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct ConstItemFormula;

enum : unsigned {
    // Page children.
    VN_CRAFT_CHILD_CRAFT = 0,           // "BtnCraft", text 972
    VN_CRAFT_CHILD_EXIT = 1,            // "BtnExit", text 967
    VN_CRAFT_CHILD_LIST = 2,            // "ListItems"
    VN_CRAFT_CHILD_GOLD = 3,            // "GoldInv"
    VN_CRAFT_CHILD_DETAIL = 4,          // "Detail"
    VN_CRAFT_CHILD_HELP = 5,            // "TxtHelp", text 975
    VN_CRAFT_CHILD_GOLD_LABEL = 6,      // "TxtGold", text 1043
    VN_CRAFT_CHILD_ERROR = 7,

    // Entry children besides those of VnItemEntry.
    VN_CRAFT_ITEM_CHILD_FORMULA = 4,    // "Formula": the material cells
    VN_CRAFT_ITEM_CHILD_GOLD = 5,       // "Gold"
    VN_CRAFT_ITEM_CHILD_QUANTITY = 6,   // "QuantityEdit" (detail form)
    VN_CRAFT_ITEM_CHILD_SKILL_POINT = 7,// "SkillPoint"
    VN_CRAFT_ITEM_MSG_QUANTITY = 77,    // param2 uint32_t* pieces chosen
    VN_CRAFT_ITEM_MSG_ELEMENT = 78,     // param1 element whose total changed (41: any)
    VN_CRAFT_ITEM_NOTIFY_CRAFTABLE = 9, // param1 bool (detail form)

    // Material list and cells.
    VN_CRAFT_FORMULA_CELLS = 4,
    VN_CRAFT_FORMULA_MSG_SET = 70,      // param1 const VnCraftFormulaShow*
    VN_CRAFT_ELEMENT_MSG_SET = 70,      // param1 const VnCraftElementShow*
    VN_CRAFT_ELEMENT_CHILD_TEXT = 0,
    VN_CRAFT_ELEMENT_CHILD_IMAGE = 1,
    VN_CRAFT_ELEMENT_STYLE_TEXT = 0x1000,
    VN_CRAFT_ELEMENT_STYLE_TIP = 0x2000,
    VN_CRAFT_ELEMENT_ART = 143027,
    VN_CRAFT_SKILL_POINT_MSG_SET = 70,  // param1 skill points needed
    VN_CRAFT_SKILL_POINT_CHILD_TEXT = 0,
    VN_CRAFT_SKILL_POINT_CHILD_IMAGE = 1,
    VN_CRAFT_SKILL_POINT_ART = 329774,

    VN_CRAFT_SOUND_DONE = 144760,
    VN_CRAFT_TEXT_TOO_MANY = 976,       // more stacks than one transaction carries
    // Item data flags: crafted one at a time; stacks.
    VN_CRAFT_ITEM_FLAG_SINGLE = 0x2,
    VN_CRAFT_ITEM_FLAG_STACKS = 0x80000,
    VN_CRAFT_UNLIMITED = 0xFFFFFFFFu,
};

struct VnCraftFormulaShow {
    uint32_t formula;
    uint32_t count;         // b: units per listed amount
    uint32_t pieces;        // q
};
struct VnCraftElementShow {
    uint32_t element;
    uint32_t held;
    uint32_t needed;
};

// The formula record of an item and its count b; null (logged) when the
// item has no formula, its count is 0, or a requirement names an element
// past the table.
const ConstItemFormula* VnCraftItemFormula(uint32_t item, uint32_t* count);
// The most pieces the gold, the skill points and the cached materials
// allow, capped by the item's data flags at 1, 250 or 10.
uint32_t VnCraftAvailable(const ConstItemFormula* formula, uint32_t count, uint32_t gold, uint32_t skillPoints,
                          uint32_t itemFlags);
// The stacks handed over for `need` units of an element, smallest first,
// each whole, until the sum reaches need: the number of stacks (ids
// written up to max; a count above max means too many).
unsigned VnCraftChooseStacks(unsigned element, uint32_t need, uint32_t* ids, unsigned max);
// The picture cell of an element (38 and 40 swap places); false past the
// table.
bool VnCraftElementCell(unsigned element, unsigned* cell);

// Tests: the formula records used in place of the constant table (null
// puts the table back).
void VnCraftSetFormulaSource(const ConstItemFormula* (*source)(unsigned formula));

int VnCraftPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnCraftItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnCraftFormulaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnCraftElementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnCraftSkillPointProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
