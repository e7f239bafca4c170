// Digests and the general-purpose stream cipher behind one algorithm number.
#include "base/crypt/cptapi.h"
#include "base/crypt/cptrc4.h"
#include "base/crypt/cptsha.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"

#include <string.h>

// Maps an algorithm number to SHA-1, SHA-256 or RC4 and adds argument checks, key handles and
// output arrays around those routines. Both digest calls end in CryptHashList, which runs one
// init, update and final sequence over a list of pieces. An RC4 key lives in a handle object whose
// state moves on as CryptKeyCrypt runs, so calls on one key must follow the order of the stream.
// CryptDigestFold is selected by the RC4 number as well but keeps no state between calls.
static const char s_badAlgorithm[] = "No valid case for switch variable 'algorithm'";

static void BadAlgorithm() {
    AssertFail(s_badAlgorithm, __FILE__, __LINE__);
}

//===========================================================================
// Digests
//===========================================================================
bool CryptHash(unsigned algorithm, void* digest, unsigned bytes, const void* data) {
    return CryptHashList(algorithm, digest, 1, &bytes, &data);
}

bool CryptHashList(unsigned algorithm, void* digest, unsigned count,
                   const unsigned bytesArray[], const void* const dataArray[]) {
    if (algorithm != CRYPT_ALG_SHA1 && algorithm != CRYPT_ALG_SHA256) {
        BadAlgorithm();
        return false;
    }
    ASSERT(digest);
    ASSERT((bytesArray && dataArray) || !count);
    if (!digest || ((!bytesArray || !dataArray) && count))
        return false;
    // The pieces are checked before hashing starts, because the update functions just return on a
    // null piece that has a length, and the digest would then silently miss data. A null piece of
    // zero bytes is accepted.
    for (unsigned i = 0; i < count; ++i) {
        if (!dataArray[i] && bytesArray[i]) {
            AssertFail("data || !bytes", __FILE__, __LINE__);
            return false;
        }
    }

    if (algorithm == CRYPT_ALG_SHA1) {
        ShaInfo info;
        uint32_t words[5];
        ShaInit(&info, words);
        for (unsigned i = 0; i < count; ++i)
            ShaUpdate(&info, words, dataArray[i], bytesArray[i]);
        ShaFinal(&info, words);
        // ShaFinal leaves the state words in host order, so on a little-endian machine this copy
        // writes a word 0x67452301 as the bytes 01 23 45 67.
        memcpy(digest, words, CRYPT_SHA1_DIGEST_BYTES);
    } else {
        Sha256Info info;
        Sha256Init(&info);
        for (unsigned i = 0; i < count; ++i)
            Sha256Update(&info, dataArray[i], bytesArray[i]);
        Sha256Final(&info, (uint8_t*)digest);
    }
    return true;
}

//===========================================================================
// RC4 key objects
//===========================================================================
static constexpr unsigned CRYPT_KEY_ACCESS = HandleKey("cryp");

namespace {

class CCryptKey : public CRefObject {
public:
    CCryptKey(unsigned bytes, const void* data) { Rc4SetKey(&m_state, bytes, data); }
    ~CCryptKey() override { memset(&m_state, 0, sizeof(m_state)); }
    virtual void Crypt(void* dest, const void* source, unsigned bytes) {
        Rc4Crypt(&m_state, dest, source, bytes);
    }

private:
    Rc4State m_state;   // i, j and the permutation
};

} // namespace

HCryptKey CryptKeyCreate(unsigned algorithm, unsigned bytes, const void* data) {
    if (algorithm != CRYPT_ALG_RC4) {
        BadAlgorithm();
        return nullptr;
    }
    if (!bytes || !data) {
        LogMsg(2, "CryptKeyCreate: empty key (%u bytes)", bytes);
        return nullptr;
    }
    CCryptKey* key = new CCryptKey(bytes, data);
    // The access constant given here must be the one CryptKeyCrypt looks the handle up with, since
    // the static_cast there checks nothing about the object's class.
    return static_cast<HCryptKey>(HandleCreate(key, "HCryptKey", CRYPT_KEY_ACCESS));
}

bool CryptKeyCrypt(HCryptKey key, TArray<uint8_t>* out, unsigned bytes, const void* data) {
    ASSERT(out);
    if (!out)
        return false;
    if (!key) {
        LogMsg(2, "CryptKeyCrypt: no key");
        out->SetCount(0);
        return false;
    }
    ASSERT(data || !bytes);
    if (!data && bytes) {
        out->SetCount(0);
        return false;
    }
    CCryptKey* object = static_cast<CCryptKey*>(HandleGetObject(key, CRYPT_KEY_ACCESS));
    if (!object) {
        out->SetCount(0);
        return false;
    }

    // The source may lie in the output's own storage, which may move.
    const uint8_t* src = (const uint8_t*)data;
    const uint8_t* storage = out->Ptr();
    if (storage && src >= storage && src < storage + out->Alloc()) {
        // An offset stays valid when the storage moves, where a pointer would not. With data 8
        // bytes into out and 100 bytes to process, room for 108 is reserved, the 100 bytes slide
        // to the front and are then processed in place.
        size_t offset = (size_t)(src - storage);
        if (!out->Reserve((unsigned)offset + bytes)) {
            out->SetCount(0);
            return false;
        }
        memmove(out->Ptr(), out->Ptr() + offset, bytes);
        src = out->Ptr();
    }
    // Crypt comes last: if the array cannot take the size, the call fails before the keystream
    // position has moved.
    if (!out->SetCount(bytes))
        return false;
    object->Crypt(out->Ptr(), src, bytes);
    return true;
}

//===========================================================================
// 20-byte key digest
//===========================================================================
static inline uint32_t ApiRol(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// Mixes the five words as steps of a hash compression function: each new
// word is made from the word before it and the ones after it.
static void FoldMix(uint32_t w[5]) {
    static const uint32_t s_add[5] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6, 0x9E3779B9};
    static const uint32_t s_xor[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The steps depend on their order. Step 0 builds w[0] from w[4], w[1], w[2] and w[3], then
    // rotates and XORs w[1], which is the value step 1 adds to. Step 4 wraps round and alters w[0]
    // once more after that word's own step.
    for (unsigned k = 0; k < 5; ++k) {
        uint32_t prev = w[(k + 4) % 5];
        uint32_t b = w[(k + 1) % 5];
        uint32_t c = w[(k + 2) % 5];
        uint32_t d = w[(k + 3) % 5];
        w[k] += ApiRol(prev, 5) + ((b & c) | (~b & d)) + s_add[k];
        w[(k + 1) % 5] = ApiRol(b, 30) ^ s_xor[k];
    }
}

bool CryptDigestFold(unsigned algorithm, unsigned /*reserved*/, unsigned bytes, const void* data,
                     TArray<uint8_t>* out) {
    if (algorithm != CRYPT_ALG_RC4) {
        BadAlgorithm();
        return false;
    }
    ASSERT(out);
    if (!out)
        return false;
    if (!bytes || !data) {
        LogMsg(2, "CryptDigestFold: empty key (%u bytes)", bytes);
        out->SetCount(0);
        return false;
    }

    const uint8_t* src = (const uint8_t*)data;
    uint8_t folded[CRYPT_KEY_DIGEST_BYTES];
    // A 3-byte key fills folded with src[0], src[1], src[2], src[0] and so on, ending with src[1]
    // at index 19. A 25-byte key has its bytes 20 to 24 XORed into folded[0] to folded[4]. The
    // modulo needs the nonzero bytes checked above.
    for (unsigned i = 0; i < CRYPT_KEY_DIGEST_BYTES; ++i)
        folded[i] = src[i % bytes];                 // a short key repeats
    for (unsigned i = CRYPT_KEY_DIGEST_BYTES; i < bytes; ++i)
        folded[i % CRYPT_KEY_DIGEST_BYTES] ^= src[i];   // a long key folds

    uint32_t w[5];
    for (unsigned k = 0; k < 5; ++k) {
        w[k] = (uint32_t)folded[4 * k] | (uint32_t)folded[4 * k + 1] << 8 |
               (uint32_t)folded[4 * k + 2] << 16 | (uint32_t)folded[4 * k + 3] << 24;
    }
    FoldMix(w);

    // All of data has been read by this point, so data may lie in out's own storage.
    if (!out->SetCount(CRYPT_KEY_DIGEST_BYTES))
        return false;
    uint8_t* dest = out->Ptr();
    for (unsigned k = 0; k < 5; ++k) {
        dest[4 * k] = (uint8_t)w[k];
        dest[4 * k + 1] = (uint8_t)(w[k] >> 8);
        dest[4 * k + 2] = (uint8_t)(w[k] >> 16);
        dest[4 * k + 3] = (uint8_t)(w[k] >> 24);
    }
    return true;
}
