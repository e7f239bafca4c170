// District, flag and text rules of the game library.
#include "net/const/gamerules.h"

#include "base/os/win32/exe/errdump/ederror.h"

// Group of each region: regions 0-4 form one group.
static const unsigned s_regionGroups[DISTRICT_REGIONS] = {0, 0, 0, 0, 0, 6, 7};

// Holds 0 and the six types that DistrictTypeAllowed lets through; the switch there repeats the
// list, so the two change together.
static const unsigned s_ruleTypes[] = {0, 2, 3, 4, 5, 9, 10};
static const unsigned s_defaultTypes[] = {0};

bool DistrictRegionMatches(unsigned region, unsigned other) {
    if (region >= DISTRICT_REGIONS)
        return false;
    // Comes before the range test below, which would refuse DISTRICT_REGION_ANY as a value of 7 or
    // more.
    if (other == DISTRICT_REGION_ANY)
        return region != 5 && region != 6;
    // Regions 1 and 4 share group 0 and match; 5 and 6 compare group 6 with 7 and do not.
    return other < DISTRICT_REGIONS && s_regionGroups[region] == s_regionGroups[other];
}

unsigned DistrictTypeAllowed(unsigned rule, unsigned type) {
    if (rule != DISTRICT_RULE_TYPES)
        return 0;
    switch (type) {
        case 2: case 3: case 4: case 5: case 9: case 10:
            return type;
        default:
            return 0;
    }
}

const unsigned* GameLibDistrictRule(unsigned rule, unsigned* count) {
    if (rule == DISTRICT_RULE_TYPES) {
        if (count)
            *count = sizeof(s_ruleTypes) / sizeof(s_ruleTypes[0]);
        return s_ruleTypes;
    }
    if (count)
        *count = 1;
    return s_defaultTypes;
}

void GameFlagsAdjust(uint32_t flagsA[2], uint32_t flagsB[2], unsigned type) {
    if (!flagsA || !flagsB) {
        AssertFail("flagsA && flagsB", __FILE__, __LINE__);
        return;
    }
    if (!(flagsA[1] & 0x40000000))
        return;
    // Bits are only ever added, so a repeated call changes nothing more.
    if (type == 10 || type == 12) {
        flagsA[0] |= 0x2d;
    } else {
        flagsA[0] |= 0x3f;
        flagsB[0] |= 0x20000;
        flagsB[1] |= 1;
    }
}

bool TextIsLongerThanSix(const wchar_t* text) {
    if (!text)
        return false;
    // Stops at the first NUL, so a short text is not read past its end: "abcdef" ends at index 6
    // and gives false.
    for (unsigned chars = 0; chars <= 6; ++chars) {
        if (!text[chars])
            return false;
    }
    return true;
}
