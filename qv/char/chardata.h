// The packed 32-bit appearance word of a character: its slots.
#pragma once

enum : unsigned {
    CHAR_SLOT_FACE = 0,
    CHAR_SLOT_HAIR_COLOR = 1,
    CHAR_SLOT_HAIR_STYLE = 2,
    CHAR_SLOT_PROFESSION = 3,
    CHAR_SLOT_RACE = 4,
    CHAR_SLOT_HEIGHT = 5,
    CHAR_SLOT_SEX = 6,
    CHAR_SLOT_SKIN_COLOR = 7,
    CHAR_SLOTS = 8,
};

// The slot's field of the word; a slot above 7 asserts and gives 0.
unsigned CharDataGetSlotValue(unsigned slot, unsigned appearance);
