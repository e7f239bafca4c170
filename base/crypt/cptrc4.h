// RC4 stream cipher state.
#pragma once
#include <stdint.h>

struct Rc4State {
    uint32_t i;             // both used modulo 256
    uint32_t j;
    uint8_t s[256];         // the permutation
};

// The standard key schedule over bytes key bytes (bytes > 0); i = j = 0.
void Rc4SetKey(Rc4State* state, unsigned bytes, const void* data);
// XORs bytes of source with the keystream into dest (they may be the same).
void Rc4Crypt(Rc4State* state, void* dest, const void* source, unsigned bytes);
