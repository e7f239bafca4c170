// Credential encryption for the login server: RSAES-OAEP (SHA-1, MGF1-SHA1,
// empty label) of "account:password" in UTF-8 under the program's 2048-bit
// RSA public key.  Only the login service, which holds the private key, can
// read the result.
#pragma once
#include <stdint.h>

enum : unsigned {
    LMR_MODULUS_BYTES = 256,        // k: 2048 bits
    LMR_EXPONENT_BYTES = 3,
    LMR_HASH_BYTES = 20,            // SHA-1
    LMR_MAX_MESSAGE_BYTES = LMR_MODULUS_BYTES - 2 * LMR_HASH_BYTES - 2,    // 214
};

// An RSA public key, both numbers stored least significant byte first.  The
// modulus's top bit is set.
struct LmrPublicKey {
    uint8_t modulus[LMR_MODULUS_BYTES];
    uint8_t exponent[LMR_EXPONENT_BYTES];
};

// The key the program encrypts under: the deployment's key unless one was
// set.  Setting null restores the deployment's key.
const LmrPublicKey* LmrEncryptGetPublicKey();
void LmrEncryptSetPublicKey(const LmrPublicKey* key);

// Encrypts name ":" password (UTF-16 texts, converted to UTF-8) into dst,
// most significant byte first, with a fresh seed from the random pool.
// Returns the bytes written (always 256); 0 after a failed precondition (a
// destination smaller than 256 bytes, a UTF-8 message above 214 bytes).
unsigned LmrEncryptCredentials(unsigned dstBytes, void* dst, const wchar_t* name,
                               const wchar_t* password);

// RSAES-OAEP encryption of srcBytes (at most 214) bytes with the given seed
// into 256 bytes at dst, most significant byte first.  Returns 256, or 0
// after a failed precondition.
unsigned LmrOaepEncrypt(const LmrPublicKey* key, unsigned srcBytes, const void* src,
                        const uint8_t seed[LMR_HASH_BYTES], uint8_t dst[LMR_MODULUS_BYTES]);
// XORs MGF1-SHA1 (seed) over targetBytes bytes of target.
void LmrMgf1Xor(uint8_t* target, unsigned targetBytes, const uint8_t* seed, unsigned seedBytes);
