// The categories of observable games: where a game of the observe table is
// listed in the observer window and under which title.
//
// Kind 0 goes by its sub-kind (1-24 special events: 0; 0: 10; 25 and more:
// 12); kinds 1-9 each have a category; any other kind lands in category 13,
// titled text 3 (the observer category names cover kinds 0-9 only, so no
// name is read past them).  Categories 0-8 keep their collapsed state in
// preference flags 27-35.
#pragma once
#include <stdint.h>

enum : unsigned {
    OB_CATEGORY_OTHER = 13,
    OB_CATEGORY_NONE = 14,
    OB_CATEGORY_PREF_FLAG_FIRST = 27,
    OB_CATEGORY_PREF_LAST = 8,
};

// The category of a game of a kind and sub-kind.
unsigned ObGameGetCategory(uint32_t kind, uint32_t subKind);
// The title of a category as a coded text (static buffer of the text
// module), from the game's kind and sub-kind.
const wchar_t* ObGameGetCategoryTitle(unsigned category, uint32_t kind, uint32_t subKind);
// Whether a game is a special event (sub-kind 1-24).
inline bool ObGameIsSpecialEvent(uint32_t subKind) { return subKind >= 1 && subKind <= 24; }
