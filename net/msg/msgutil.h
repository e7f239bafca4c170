// Key-exchange settings and the stream cipher of message connections.
//
// Both ends of a connection must hold the same settings: the Diffie-Hellman
// group with the server's public value (the key-exchange block) and the
// mixing step that turns the 20-byte stream key into the RC4 key.  Each is
// defined once, in msgutil.cpp.
#pragma once
#include <stdint.h>
#include "base/crypt/cptrc4.h"

enum : unsigned {
    MSG_KEY_EXCHANGE_VERSION = 1,
    MSG_KEY_EXCHANGE_BLOCK_BYTES = 136,
    MSG_DH_BYTES = 64,              // the 512-bit group
    MSG_KEY_BYTES = 20,             // seed, shared-secret mask, stream key
};

// The key-exchange block as the program stores it (byte layout fixed).
struct MsgKeyExchangeBlock {
    uint32_t version;                       // MSG_KEY_EXCHANGE_VERSION
    uint32_t generator;                     // g
    uint8_t prime[MSG_DH_BYTES];            // p, least significant byte first
    uint8_t serverPublic[MSG_DH_BYTES];     // B = g^b mod p, least significant byte first
};
static_assert(sizeof(MsgKeyExchangeBlock) == MSG_KEY_EXCHANGE_BLOCK_BYTES,
              "key-exchange block layout");

// The program's key-exchange block; *bytes = 136.
const void* MsgGetKeyExchangeBlock(unsigned* bytes);

// One direction of the stream cipher: an RC4 state {i, j, S}.
typedef Rc4State MsgCipher;

// The fixed mixing step applied to the (zero-padded) 20-byte key before the
// RC4 key schedule.
void MsgCipherMixKey(uint8_t block[MSG_KEY_BYTES]);
// RC4 set-up from a key of at most 20 bytes (a longer key is a precondition
// failure and is cut to 20) after the mixing step; i = j = 0.
void MsgCipherInit(MsgCipher* cipher, unsigned keyBytes, const void* key);
// XORs the keystream over bytes of source into dest (they may be the same).
void MsgCipherCrypt(MsgCipher* cipher, void* dest, const void* source, unsigned bytes);
