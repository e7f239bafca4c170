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

// The setting (an environment variable) that holds the deployment's key:
// the modulus as 512 hexadecimal digits, most significant first, optionally
// followed by ":" and the exponent in hexadecimal (65537 when left out).
#define LMR_KEY_SETTING L"QV_CARD_KEY"

// The key the program encrypts under: one set by LmrEncryptSetPublicKey,
// else the key of the setting, else the built-in development key.  Null
// (logged) when the setting holds no valid key: nothing is encrypted then.
// Setting null drops a key set before.
const LmrPublicKey* LmrEncryptGetPublicKey();
void LmrEncryptSetPublicKey(const LmrPublicKey* key);
// Reads the setting again at the next use (for tests and a changed setting).
void LmrEncryptReloadSetting();
// Parses the setting's text form; false when it is not a 2048-bit key with
// an odd modulus and an odd exponent above 1.
bool LmrParsePublicKey(const wchar_t* text, LmrPublicKey* key);

// Encrypts name ":" password (UTF-16 texts, converted to UTF-8) into dst,
// most significant byte first, with a fresh seed from the random pool.
// Returns the bytes written (always 256); 0 after a failed precondition (a
// destination smaller than 256 bytes, a UTF-8 message above 214 bytes) or
// without a key (the destination is then zeroed).
unsigned LmrEncryptCredentials(unsigned dstBytes, void* dst, const wchar_t* name,
                               const wchar_t* password);

// RSAES-OAEP encryption of srcBytes (at most 214) bytes with the given seed
// into 256 bytes at dst, most significant byte first.  Returns 256, or 0
// after a failed precondition.
unsigned LmrOaepEncrypt(const LmrPublicKey* key, unsigned srcBytes, const void* src,
                        const uint8_t seed[LMR_HASH_BYTES], uint8_t dst[LMR_MODULUS_BYTES]);
// XORs MGF1-SHA1 (seed) over targetBytes bytes of target.
void LmrMgf1Xor(uint8_t* target, unsigned targetBytes, const uint8_t* seed, unsigned seedBytes);
