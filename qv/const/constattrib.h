// Attributes: CHAR_ATTRIBS records, and their lookup by profession.
#pragma once
#include <stdint.h>

enum : unsigned {
    CHAR_ATTRIBS = 51,                 // also "none"
    CHAR_ATTRIB_PROFESSION_OTHER = 11, // attributes outside the ten professions
};

struct ConstAttrib {
    uint32_t profession;
    uint32_t id;                 // equals the index
    uint32_t nameTextId;
    uint32_t descriptionTextId;
    uint32_t primary;            // 1 for the primary attribute of a profession
};

// The attribute's description text id.
unsigned ConstAttribGet(unsigned attribute);
unsigned ConstAttribGetNameTextId(unsigned attribute);
unsigned ConstAttribIsPrimary(unsigned attribute);
unsigned ConstAttribGetProfession(unsigned attribute);
// The next attribute of the profession (cursor 0 to start), CHAR_ATTRIBS
// when there is none.
unsigned ConstAttribFindByProfession(unsigned profession, unsigned* cursor);
