// Item type table.
#include <gtest/gtest.h>

#include "net/const/itemtype.h"

namespace {

// Checks the item type table through its record lookup and through the helpers that derive slot,
// name, mask, group, component and hand answers from a type. Ids from 46 up lie beyond the table,
// and the tests feed such ids to the helpers because each must give a defined answer for them.
// Slot 9 stands for a type that cannot be equipped, which is why its mask is 0.
TEST(SvcItemType, Records) {
    struct Case { unsigned type, slot, name, flags; };
    const Case cases[] = {
        {0, 2, 37284, 0},       {1, 0, ITEM_TYPE_NAME_NONE, 0x400}, {2, 0, 37285, 0x1E9},
        {ITEM_TYPE_BAG, 9, ITEM_TYPE_NAME_NONE, 0},             {4, 5, 37287, 0x182},
        {ITEM_TYPE_COMPONENT, 9, 37290, 0},                     {12, 1, 37294, 0x351},
        {14, 9, ITEM_TYPE_NAME_NONE, 0}, {22, 0, 37314, 0x365}, {23, 9, ITEM_TYPE_NAME_NONE, 0},
        {25, 2, ITEM_TYPE_NAME_NONE, 0x400}, {26, 0, 37317, 0x1E5}, {30, 9, 37322, 0},
        {33, 9, ITEM_TYPE_NAME_NONE, 0}, {41, 9, 56061, 0x400}, {42, 0, 57908, 0x400},
        {43, 9, 69414, 0},      {44, 7, 89031, 0x2},            {45, 8, 89032, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ItemTypeRec* rec = ItemTypeGetRec(c.type);
        // The record is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(rec);
        EXPECT_EQ(c.slot, rec->equipSlot);
        EXPECT_EQ(c.name, rec->nameText);
        EXPECT_EQ(c.flags, rec->flags);
        EXPECT_EQ(c.slot, ItemTypeGetEquipSlot(c.type));
        EXPECT_EQ(c.name, ItemTypeGetNameText(c.type));
    }
    // Flag words of the groups as the table states them.
    unsigned counts[0x800] = {};
    for (unsigned type = 0; type < ITEM_TYPES; ++type)
        ++counts[ItemTypeGetRec(type)->flags];
    EXPECT_EQ(7u, counts[0x1E9]);
    EXPECT_EQ(5u, counts[0x182]);
    EXPECT_EQ(2u, counts[0x351]);
    EXPECT_EQ(2u, counts[0x2]);
    EXPECT_EQ(1u, counts[0x365]);
    EXPECT_EQ(1u, counts[0x1E5]);
    EXPECT_EQ(10u, counts[0x400]);
    // The groups above add up to 7 + 5 + 2 + 2 + 1 + 1 + 10 = 28; the remaining types have no
    // flags. A new type with flags changes one of these counts.
    EXPECT_EQ(ITEM_TYPES - 28u, counts[0]);
}

TEST(SvcItemType, SlotsAndMasks) {
    EXPECT_EQ(9u, ItemTypeGetEquipSlot(46));
    EXPECT_EQ(9u, ItemTypeGetEquipSlot(0xFFFFFFFF));
    EXPECT_EQ(0u, ItemTypeGetEquipMask(ITEM_TYPE_BAG));
    EXPECT_EQ(0u, ItemTypeGetEquipMask(46));
    // The mask is one bit shifted by the slot: slot 7 gives 0x80, slot 8 gives 0x100, and slot 2
    // of type 0 gives 0x4.
    EXPECT_EQ(0x80u, ItemTypeGetEquipMask(44));
    EXPECT_EQ(0x100u, ItemTypeGetEquipMask(45));
    EXPECT_EQ(0x4u, ItemTypeGetEquipMask(0));
    EXPECT_EQ(0x1u, ItemTypeGetEquipMask(2));

    // Types beyond the table (server data): no name, no record, no assertion.
    EXPECT_EQ((unsigned)ITEM_TYPE_NAME_NONE, ItemTypeGetNameText(46));
    EXPECT_FALSE(ItemTypeGetRec(0xFFFFFFFF));
}

TEST(SvcItemType, Groups) {
    struct Case { unsigned group, type; bool in; };
    // A group equal to the type matches even beyond the table, as 46 with 46 shows. Otherwise the
    // group covers certain types: 39 takes 12 and 24, 41 takes 22 and 26, and 0 takes 4, 44 and 45
    // but not 2.
    const Case cases[] = {
        {7, 7, true}, {0, 4, true}, {37, 4, false}, {42, 2, false},
        {40, 2, true}, {38, 2, true}, {37, 2, true}, {41, 2, false}, {0, 2, false},
        {41, 22, true}, {41, 26, true}, {39, 12, true}, {39, 24, true}, {38, 12, false},
        {0, 44, true}, {0, 45, true}, {40, 44, false}, {0, 46, false}, {46, 46, true},
        {1, 2, false}, {0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in, ItemTypeMatchesTarget(c.group, c.type)) << c.group << " " << c.type;
}

TEST(SvcItemType, Components) {
    const uint32_t A = ITEM_COMPONENT_KIND_A, B = ITEM_COMPONENT_KIND_B, C = ITEM_COMPONENT_KIND_C;
    struct Case { uint32_t component; unsigned type; uint32_t base; bool accepts; };
    // Exactly one kind bit must be set. For kind B, base flag 0x2 refuses and 0x400 lifts that:
    // 0x42 fails but 0x442 passes. Kind C needs 0x400 on type 12 but not on type 2. Kind A needs
    // 0x8000000 and a fitting type.
    const Case cases[] = {
        {A | B, 4, 0x40, false},            // two kinds
        {0x1, 4, 0x40, false},              // no kind
        {B, 4, 0x40, true},  {B, 4, 0x42, false}, {B, 4, 0x442, true}, {B, 4, 0x4000, false},
        {B, 12, 0, false},                  // type without kind B
        {C, 12, 0, false},   {C, 12, 0x400, true}, {C, 2, 0, true}, {C, 2, 0x8000, false},
        {C, 22, 0x400, true}, {C, 8, 0x400, false},
        {A, 2, 0, false},    {A, 2, 0x8000000, true}, {A, 4, 0x8000000, false},
        {A | 0x1, 26, 0x8000000, true},     // other bits do not count
        {B, 46, 0, false},   {C, 0xFFFF, 0x400, false},   // unknown base types
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepts, ItemComponentCanApply(c.component, c.type, c.base, true))
            << std::hex << c.component << " " << std::dec << c.type << " " << std::hex << c.base;

    // Without the restrictions: kind B on base flags 0x42 and kind C on a
    // type that wants base flag 0x400 fit; the hard refusals stay.
    const Case loose[] = {
        {B, 4, 0x42, true}, {C, 12, 0, true}, {B, 4, 0x4000, false}, {C, 2, 0x8000, false}, {A, 2, 0, false},
    };
    // The last argument turns the restrictions off. Types and flags are otherwise taken from the
    // cases above, so only the first two results differ.
    for (const Case& c : loose)
        EXPECT_EQ(c.accepts, ItemComponentCanApply(c.component, c.type, c.base, false))
            << std::hex << c.component << " " << std::dec << c.type << " " << std::hex << c.base;
}

TEST(SvcItemType, HandKinds) {
    struct Case { unsigned type, kind; };
    // Kind 2 is the answer for types that are neither 0 nor 1, including ids beyond the table.
    const Case cases[] = {{2, 0}, {12, 1}, {24, 1}, {0, 2}, {ITEM_TYPE_BAG, 2}, {46, 2}, {0xFFFFFFFF, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ItemTypeGetHandKind(c.type)) << c.type;
}

}  // namespace
