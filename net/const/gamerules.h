// Small rule functions of the game library: district regions and types, a
// flag adjustment and a text length test.  The callers define what the
// region, rule, type and flag values mean.
#pragma once
#include <stdint.h>

enum : unsigned {
    DISTRICT_REGIONS = 7,
    DISTRICT_REGION_ANY = 0xFFFFFFFEu,  // -2
    DISTRICT_RULE_TYPES = 2,            // the rule with a list of types
};

// Whether two district regions belong to the same group (regions 0-4 form
// one group, 5 and 6 groups of their own); "any" matches every region of the
// first group.  False for a region of 7 or more.
bool DistrictRegionMatches(unsigned region, unsigned other);
// The type when the rule is 2 and the type is one of 2, 3, 4, 5, 9 and 10;
// else 0.
unsigned DistrictTypeAllowed(unsigned rule, unsigned type);
// The district types of a rule (7 for rule 2, else the single type 0).
const unsigned* GameLibDistrictRule(unsigned rule, unsigned* count);

// When bit 30 of flagsA[1] is set: for type 10 or 12 flagsA[0] gains 0x2d;
// for any other type flagsA[0] gains 0x3f, flagsB[0] 0x20000 and flagsB[1] 1.
void GameFlagsAdjust(uint32_t flagsA[2], uint32_t flagsB[2], unsigned type);

// True when the text has more than 6 characters.
bool TextIsLongerThanSix(const wchar_t* text);
