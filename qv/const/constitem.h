// Item tables: attribute and description texts, books, elements
// (materials), crafting formulas and the starter items.
#pragma once
#include <stdint.h>

enum : unsigned {
    ITEM_ATTRIBUTES = 549,
    ITEM_BOOKS = 33,
    ITEM_DESCRIPTIONS = 355,
    ITEM_ELEMENTS = 41,
    ITEM_FORMULAS = 1498,          // also "none"
    MISSION_CHAPTER_COUNT = 5,
    ITEM_STARTER_TYPES = 6,
};

struct ConstItemBook {
    uint32_t index;
    uint32_t data1, data2;
    uint32_t textId;
    uint32_t data4;
    const uint32_t* first;
    const uint32_t* end;
};

struct ConstItemElement {
    uint32_t nameTextId;
    uint32_t kind;               // 1 or 2
    uint32_t value;
};

struct ConstItemIngredient {
    uint32_t itemKey;
    uint32_t count;
};

struct ConstItemFormula {
    float value;
    uint32_t cost;
    uint32_t data;
    uint32_t count;
    const ConstItemIngredient* ingredients;
};

unsigned ConstItemGetAttributeTextId(unsigned attribute);
const ConstItemBook* ConstItemGetBook(unsigned book);
unsigned ConstItemGetDescriptionTextId(unsigned description);
const ConstItemElement* ConstItemGetElement(unsigned element);
const ConstItemFormula* ConstItemGetFormula(unsigned formula);
// The first value of a starter item (chapter 1..5) and, when second is not
// null, the second.
unsigned ConstItemGetStarter(unsigned chapter, unsigned profession, unsigned type, unsigned* second);
