// Digests and the general-purpose stream cipher behind one algorithm number.
#pragma once
#include <stdint.h>

template <class T> class TArray;

enum : unsigned {
    CRYPT_ALG_SHA1 = 0,     // digests through CryptHash
    CRYPT_ALG_SHA256 = 1,
    CRYPT_ALG_RC4 = 2,      // keys through HCryptKey
};

enum : unsigned {
    CRYPT_SHA1_DIGEST_BYTES = 20,   // five state words, each least significant byte first
    CRYPT_SHA256_DIGEST_BYTES = 32, // eight state words, each most significant byte first
    CRYPT_KEY_DIGEST_BYTES = 20,    // CryptDigestFold
};

// Handle of an RC4 key object (type name "HCryptKey", access key 'cryp').
struct HCryptKey__;
typedef HCryptKey__* HCryptKey;

// Digest of one piece of data into digest (20 bytes for SHA-1, 32 for SHA-256).
// Returns false (digest untouched) for an algorithm that is not a digest.
bool CryptHash(unsigned algorithm, void* digest, unsigned bytes, const void* data);

// Digest of count pieces taken in order, as if they were concatenated: piece i
// is dataArray[i] of bytesArray[i] bytes.
bool CryptHashList(unsigned algorithm, void* digest, unsigned count,
                   const unsigned bytesArray[], const void* const dataArray[]);

// Creates an RC4 key object from the key bytes and returns a new handle to
// it (closed with HandleClose).  Returns null for another algorithm or an
// empty key.
HCryptKey CryptKeyCreate(unsigned algorithm, unsigned bytes, const void* data);

// Writes bytes of data XORed with the key's keystream into out (whose count
// becomes bytes); the keystream position advances.  Returns false (out
// emptied) for a null or closed key.
bool CryptKeyCrypt(HCryptKey key, TArray<uint8_t>* out, unsigned bytes, const void* data);

// Writes the 20-byte key digest of data into out (count 20): a short key
// repeats, a long key folds, then the words are mixed.  The second argument
// is ignored.  Returns false (out emptied) for another algorithm or no data.
bool CryptDigestFold(unsigned algorithm, unsigned reserved, unsigned bytes, const void* data,
                     TArray<uint8_t>* out);
