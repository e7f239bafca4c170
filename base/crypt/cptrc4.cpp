// RC4 stream cipher.
#include "base/crypt/cptrc4.h"
#include "base/os/win32/exe/errdump/ederror.h"

// Builds a 256-byte permutation from a key, then walks it to produce keystream bytes that are
// XORed onto the data. Rc4SetKey must run before Rc4Crypt, and since XOR undoes itself, the same
// call encrypts and decrypts when both sides start from equal states.
void Rc4SetKey(Rc4State* state, unsigned bytes, const void* data) {
    ASSERT(state);
    ASSERT(bytes);
    ASSERT(data);
    if (!state || !bytes || !data)
        return;

    const uint8_t* key = (const uint8_t*)data;
    for (unsigned n = 0; n < 256; ++n)
        state->s[n] = (uint8_t)n;
    unsigned index1 = 0;
    uint8_t index2 = 0;
    for (unsigned n = 0; n < 256; ++n) {
        ASSERT(index1 < bytes);
        uint8_t t = state->s[n];
        index2 = (uint8_t)(index2 + t + key[index1]);
        state->s[n] = state->s[index2];
        state->s[index2] = t;
        if (++index1 == bytes)
            index1 = 0;
    }
    state->i = 0;
    state->j = 0;
}

void Rc4Crypt(Rc4State* state, void* dest, const void* source, unsigned bytes) {
    ASSERT(state);
    ASSERT((dest && source) || !bytes);
    if (!state || !dest || !source)
        return;

    uint8_t* out = (uint8_t*)dest;
    const uint8_t* in = (const uint8_t*)source;
    uint8_t i = (uint8_t)state->i;
    uint8_t j = (uint8_t)state->j;
    uint8_t* s = state->s;
    for (unsigned n = 0; n < bytes; ++n) {
        // The positions are bytes, so they wrap from 255 to 0 by themselves and stay inside s.
        // Because they are saved afterwards, 10 bytes followed by 5 give the same output as 15 at
        // once.
        i = (uint8_t)(i + 1);
        uint8_t t = s[i];
        j = (uint8_t)(j + t);
        s[i] = s[j];
        s[j] = t;
        out[n] = in[n] ^ s[(uint8_t)(s[i] + t)];
    }
    state->i = i;
    state->j = j;
}
