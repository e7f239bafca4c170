// Key-exchange settings and the stream cipher of message connections.
//
// This file is the one place that holds the values both ends of a
// connection must share: the Diffie-Hellman group with the server's public
// value, and the constants of the key mixing step.
#include "net/msg/msgutil.h"

#include <string.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"

// ---- key-exchange block -----------------------------------------------------
//
// The group is a 512-bit safe prime p = 2q + 1 (q prime), generated for this
// program as follows (python3, plain integers):
//   1. q = a random 511-bit odd number with its top bit set, p = 2q + 1;
//   2. keep only p = 7 (mod 8), so that 2 is a quadratic residue modulo p;
//   3. keep the pair when Miller-Rabin with 8 and then with 64 random bases
//      finds both q and p probably prime (small-prime trial division first).
// The generator g = 2 then has order q: it generates the subgroup of prime
// order q (2^q = 1 mod p, checked), so no exponent leaks into a small
// subgroup.  The server draws its private exponent b uniformly from
// [2, q - 1] and publishes B = g^b mod p; b exists only on the server.
//
//   p = 0x9b906f6448c60f98310422bfa75e511cb298424346a4e2b4d010d6f8676ef145
//         d15e9ae6a831d528b0ed21858b810944e4cd5b5a36c48dfb185ca87da8a3bdc7
//   q = (p - 1) / 2
//   B = 0x4798a2d499e21cbe7f4eccb7767567baf97ea4679d6cc864cf82a7d2ad01dc97
//         2cbdc9fbdb06c101657b114e03ecf6a8ffc70566770b5efed42557541bb1ae58
static const MsgKeyExchangeBlock s_keyExchangeBlock = {
    MSG_KEY_EXCHANGE_VERSION,
    2,
    {   // p, least significant byte first
        0xc7, 0xbd, 0xa3, 0xa8, 0x7d, 0xa8, 0x5c, 0x18, 0xfb, 0x8d, 0xc4, 0x36,
        0x5a, 0x5b, 0xcd, 0xe4, 0x44, 0x09, 0x81, 0x8b, 0x85, 0x21, 0xed, 0xb0,
        0x28, 0xd5, 0x31, 0xa8, 0xe6, 0x9a, 0x5e, 0xd1, 0x45, 0xf1, 0x6e, 0x67,
        0xf8, 0xd6, 0x10, 0xd0, 0xb4, 0xe2, 0xa4, 0x46, 0x43, 0x42, 0x98, 0xb2,
        0x1c, 0x51, 0x5e, 0xa7, 0xbf, 0x22, 0x04, 0x31, 0x98, 0x0f, 0xc6, 0x48,
        0x64, 0x6f, 0x90, 0x9b,
    },
    {   // B, least significant byte first
        0x58, 0xae, 0xb1, 0x1b, 0x54, 0x57, 0x25, 0xd4, 0xfe, 0x5e, 0x0b, 0x77,
        0x66, 0x05, 0xc7, 0xff, 0xa8, 0xf6, 0xec, 0x03, 0x4e, 0x11, 0x7b, 0x65,
        0x01, 0xc1, 0x06, 0xdb, 0xfb, 0xc9, 0xbd, 0x2c, 0x97, 0xdc, 0x01, 0xad,
        0xd2, 0xa7, 0x82, 0xcf, 0x64, 0xc8, 0x6c, 0x9d, 0x67, 0xa4, 0x7e, 0xf9,
        0xba, 0x67, 0x75, 0x76, 0xb7, 0xcc, 0x4e, 0x7f, 0xbe, 0x1c, 0xe2, 0x99,
        0xd4, 0xa2, 0x98, 0x47,
    },
};

const void* MsgGetKeyExchangeBlock(unsigned* bytes) {
    if (bytes)
        *bytes = sizeof(s_keyExchangeBlock);
    return &s_keyExchangeBlock;
}

// ---- key mixing step --------------------------------------------------------
//
// The 20-byte key, read as five little-endian words w[0..4], seeds a state
// {a, b, c, d, e} = w[i] ^ s_mixXor[i].  Twenty steps in the manner of a hash
// compression function follow; step r computes
//     t = rotl(a, 5) + f_r(b, c, d) + e + s_mixAdd[r % 4] + w[r % 5]
// with f_r = (b & c) | (~b & d) on even steps and b ^ c ^ d on odd ones, then
// shifts the state: e = d, d = c, c = rotl(b, 30), b = a, a = t.  The result
// is the state plus w[i], stored little-endian.  Every key word enters four
// steps, so every key bit changes the whole mixed key.
static const uint32_t s_mixXor[5] = {0x98aa4c4d, 0x86226de9, 0x0fea99be, 0x3010e8de, 0xc2948c07};
static const uint32_t s_mixAdd[4] = {0x75936de5, 0xf912abd0, 0xe8d3283d, 0x470486a0};
enum : unsigned { MSG_MIX_STEPS = 20 };

static inline uint32_t Rotl(uint32_t value, unsigned bits) {
    return (value << bits) | (value >> (32 - bits));
}

static inline uint32_t GetLe32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline void UtilPutLe32(uint8_t* p, uint32_t value) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}

void MsgCipherMixKey(uint8_t block[MSG_KEY_BYTES]) {
    uint32_t w[5];
    uint32_t h[5];
    for (unsigned i = 0; i < 5; ++i) {
        w[i] = GetLe32(block + 4 * i);
        h[i] = w[i] ^ s_mixXor[i];
    }
    for (unsigned r = 0; r < MSG_MIX_STEPS; ++r) {
        const uint32_t f = (r & 1) ? (h[1] ^ h[2] ^ h[3]) : ((h[1] & h[2]) | (~h[1] & h[3]));
        const uint32_t t = Rotl(h[0], 5) + f + h[4] + s_mixAdd[r & 3] + w[r % 5];
        h[4] = h[3];
        h[3] = h[2];
        h[2] = Rotl(h[1], 30);
        h[1] = h[0];
        h[0] = t;
    }
    for (unsigned i = 0; i < 5; ++i)
        UtilPutLe32(block + 4 * i, h[i] + w[i]);
    SecureZeroMemory(w, sizeof(w));
    SecureZeroMemory(h, sizeof(h));
}

// ---- stream cipher ----------------------------------------------------------

void MsgCipherInit(MsgCipher* cipher, unsigned keyBytes, const void* key) {
    ASSERT(cipher);
    if (!cipher)
        return;
    ASSERT_MSG(keyBytes <= MSG_KEY_BYTES, "init");
    if (keyBytes > MSG_KEY_BYTES)
        keyBytes = MSG_KEY_BYTES;
    uint8_t block[MSG_KEY_BYTES] = {};
    if (key && keyBytes)
        memcpy(block, key, keyBytes);
    MsgCipherMixKey(block);
    Rc4SetKey(cipher, sizeof(block), block);
    SecureZeroMemory(block, sizeof(block));
}

void MsgCipherCrypt(MsgCipher* cipher, void* dest, const void* source, unsigned bytes) {
    if (!bytes)
        return;
    Rc4Crypt(cipher, dest, source, bytes);
}
