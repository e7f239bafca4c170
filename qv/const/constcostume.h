// Costume sets: body sets 1..COSTUME_BODY_COUNT (an item key per profession
// and slot) and hat sets 1..COSTUME_HAT_COUNT (a key per profession).
#pragma once
#include <stdint.h>

enum : unsigned {
    COSTUME_BODY_COUNT = 23,
    COSTUME_HAT_COUNT = 59,
    COSTUME_BODY_SLOTS = 4,
};

struct ConstCostumeBody {
    uint32_t value;
    uint32_t keys[11][COSTUME_BODY_SLOTS];
};

struct ConstCostumeHat {
    uint32_t value;
    uint32_t keys[11];
};

unsigned ConstCostumeBodyGet(unsigned set);
unsigned ConstCostumeHatGet(unsigned set);
unsigned ConstCostumeGetBody(unsigned set, unsigned slot, unsigned profession);
unsigned ConstCostumeGetHat(unsigned set, unsigned profession);
// The first set whose key for the profession (body: slot 0) is the key, or 0.
unsigned ConstCostumeBodyFind(unsigned key, unsigned profession);
unsigned ConstCostumeHatFind(unsigned key, unsigned profession);
