// Credential encryption: RSAES-OAEP (PKCS #1 v2) with SHA-1, MGF1-SHA1 and
// an empty label.
#include "net/services/lmrencrypt/lmrencrypt.h"

#include <string.h>
#include <windows.h>

#include "base/crypt/cptapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/bignum.h"
#include "net/msg/msgcrypt.h"
#include "net/services/lmrencrypt/lmrkey.h"

// SHA-1 of the empty label, standard byte order.
static const uint8_t s_labelHash[LMR_HASH_BYTES] = {
    0xDA, 0x39, 0xA3, 0xEE, 0x5E, 0x6B, 0x4B, 0x0D, 0x32, 0x55,
    0xBF, 0xEF, 0x95, 0x60, 0x18, 0x90, 0xAF, 0xD8, 0x07, 0x09,
};

// ---- key setting --------------------------------------------------------------
// The built-in key is the development key (its private half is no secret);
// a deployment names its own in the setting, read once.  A setting that is
// present but unreadable gives no key at all rather than the development
// one, so that nothing is sent under a key anybody can read.
static LmrPublicKey s_customKey;
static bool s_hasCustomKey;
// Meaningful only in state 2: a refused setting can leave a partly parsed key here.
static LmrPublicKey s_settingKey;
static int s_settingState;      // 0 not read, 1 unset, 2 read, 3 refused

static int HexDigit(wchar_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hex digits, most significant first, into dst least significant byte first.
static bool ParseHex(const wchar_t* text, unsigned chars, uint8_t* dst, unsigned dstBytes) {
    // An odd number of digits is fine: "10001" has 5 digits, fits 3 bytes and becomes 01 00 01.
    if (!chars || chars > 2 * dstBytes)
        return false;
    // The digits are ORed in below, so the bytes must start at zero; a short number also keeps
    // zero high bytes this way.
    memset(dst, 0, dstBytes);
    for (unsigned i = 0; i < chars; ++i) {
        int d = HexDigit(text[chars - 1 - i]);
        if (d < 0)
            return false;
        dst[i / 2] |= (uint8_t)(d << (4 * (i & 1)));
    }
    return true;
}

// Parses straight into *key, so a false result can leave it partly overwritten; use it only after
// true.
bool LmrParsePublicKey(const wchar_t* text, LmrPublicKey* key) {
    if (!text || !key)
        return false;
    const wchar_t* colon = text;
    while (*colon && *colon != ':')
        ++colon;
    unsigned modulusChars = (unsigned)(colon - text);
    if (modulusChars != 2 * LMR_MODULUS_BYTES || !ParseHex(text, modulusChars, key->modulus, LMR_MODULUS_BYTES))
        return false;
    // The top bit makes the modulus a full 2048 bits, and LmrOaepEncrypt relies on it to keep the
    // message number below the modulus.
    if (!(key->modulus[LMR_MODULUS_BYTES - 1] & 0x80) || !(key->modulus[0] & 1))
        return false;
    if (!*colon) {
        const uint8_t f4[LMR_EXPONENT_BYTES] = {0x01, 0x00, 0x01};
        memcpy(key->exponent, f4, sizeof(f4));
        return true;
    }
    const wchar_t* exponent = colon + 1;
    unsigned chars = 0;
    while (exponent[chars])
        ++chars;
    // The last test refuses exponent 1, under which encryption would return the message unchanged:
    // the low byte must exceed 1 or a higher byte must be non-zero.
    return ParseHex(exponent, chars, key->exponent, LMR_EXPONENT_BYTES) && (key->exponent[0] & 1) &&
           (key->exponent[0] > 1 || key->exponent[1] || key->exponent[2]);
}

static void ReadKeySetting() {
    // Room for 512 + 6 + 4 = 522 characters; the longest valid text needs 520, with its colon and
    // terminator.
    wchar_t text[2 * LMR_MODULUS_BYTES + 2 * LMR_EXPONENT_BYTES + 4];
    DWORD got = GetEnvironmentVariableW(LMR_KEY_SETTING, text, sizeof(text) / sizeof(text[0]));
    if (!got) {
        s_settingState = 1;
        return;
    }
    // When the buffer is too small the call returns the size it needs, which is not below 522, so
    // an overlong value is refused without being parsed.
    if (got < sizeof(text) / sizeof(text[0]) && LmrParsePublicKey(text, &s_settingKey)) {
        s_settingState = 2;
        return;
    }
    s_settingState = 3;
    LogMsg(LOG_SEVERITY_WARNING, "Encryption: the key in setting %S is not a 2048-bit RSA public key",
           LMR_KEY_SETTING);
}

// A key set by the program wins without the setting being read. Otherwise the first call reads the
// setting and later calls reuse that outcome, a refusal included, so the warning is logged once
// per read.
const LmrPublicKey* LmrEncryptGetPublicKey() {
    if (s_hasCustomKey)
        return &s_customKey;
    if (!s_settingState)
        ReadKeySetting();
    if (s_settingState == 2)
        return &s_settingKey;
    return s_settingState == 3 ? nullptr : &g_lmrDeploymentKey;
}

// Only marks the setting as unread. A key set by LmrEncryptSetPublicKey stays in force, and a
// pointer handed out earlier may see s_settingKey change at the next read.
void LmrEncryptReloadSetting() {
    s_settingState = 0;
}

void LmrEncryptSetPublicKey(const LmrPublicKey* key) {
    if (!key) {
        s_hasCustomKey = false;
        return;
    }
    // A refused key leaves the one set before in place. An accepted key is copied, so the caller's
    // record need not outlive the call.
    if (!(key->modulus[LMR_MODULUS_BYTES - 1] & 0x80)) {
        AssertFail("key->modulus[LMR_MODULUS_BYTES - 1] & 0x80", __FILE__, __LINE__);
        return;
    }
    s_customKey = *key;
    s_hasCustomKey = true;
}

// ---- OAEP ---------------------------------------------------------------------
void LmrMgf1Xor(uint8_t* target, unsigned targetBytes, const uint8_t* seed, unsigned seedBytes) {
    // Each round hashes the seed followed by the big-endian counter and yields 20 mask bytes. The
    // 235 bytes of DB take 12 rounds, the last using only 15 bytes of its digest.
    for (uint32_t counter = 0; targetBytes; ++counter) {
        const uint8_t counterBytes[4] = {(uint8_t)(counter >> 24), (uint8_t)(counter >> 16),
                                         (uint8_t)(counter >> 8), (uint8_t)counter};
        const unsigned bytesArray[2] = {seedBytes, sizeof(counterBytes)};
        const void* const dataArray[2] = {seed, counterBytes};
        uint8_t digest[LMR_HASH_BYTES];
        CryptHashList(CRYPT_ALG_SHA1, digest, 2, bytesArray, dataArray);
        // The program's digest stores each state word least significant
        // byte first: restore the standard order.
        uint8_t block[LMR_HASH_BYTES];
        // Reverses the bytes within each 4-byte word: block[0] comes from digest[3], block[5] from
        // digest[6].
        for (unsigned i = 0; i < LMR_HASH_BYTES; ++i)
            block[i] = digest[(i & ~3u) + 3 - (i & 3)];
        const unsigned n = targetBytes < LMR_HASH_BYTES ? targetBytes : LMR_HASH_BYTES;
        for (unsigned i = 0; i < n; ++i)
            target[i] ^= block[i];
        target += n;
        targetBytes -= n;
    }
}

unsigned LmrOaepEncrypt(const LmrPublicKey* key, unsigned srcBytes, const void* src,
                        const uint8_t seed[LMR_HASH_BYTES], uint8_t dst[LMR_MODULUS_BYTES]) {
    const unsigned destBytes = LMR_MODULUS_BYTES;
    const unsigned HASH_LEN = LMR_HASH_BYTES;
    if (!key || !seed || !dst || (srcBytes && !src)) {
        AssertFail("key && seed && dst && (src || !srcBytes)", __FILE__, __LINE__);
        return 0;
    }
    if (!(srcBytes <= destBytes - 2 * HASH_LEN - 2)) {
        AssertFail("srcBytes <= destBytes - 2 * HASH_LEN - 2", __FILE__, __LINE__);
        return 0;
    }

    // EM = 0 || seed || DB, DB = label hash || zeros || 1 || M.
    uint8_t em[LMR_MODULUS_BYTES];
    // The seed takes bytes 1-20 and DB bytes 21-255. Byte 0 stays zero, which keeps the number
    // below any modulus with its top bit set.
    uint8_t* const maskedSeed = em + 1;
    uint8_t* const db = em + 1 + HASH_LEN;
    const unsigned dbBytes = destBytes - HASH_LEN - 1;
    memset(em, 0, sizeof(em));
    memcpy(maskedSeed, seed, HASH_LEN);
    memcpy(db, s_labelHash, HASH_LEN);
    // The 1 marks where the zero padding ends. A 5-byte message puts it at db[229] and itself at
    // 230-234; a 214-byte message leaves no padding, and the 1 follows the label hash at db[20].
    db[dbBytes - srcBytes - 1] = 1;
    if (srcBytes)
        memcpy(db + dbBytes - srcBytes, src, srcBytes);
    // The order is fixed: DB is masked with the plain seed, then the seed with the masked DB. The
    // receiver undoes the two in reverse.
    LmrMgf1Xor(db, dbBytes, seed, HASH_LEN);
    LmrMgf1Xor(maskedSeed, HASH_LEN, db, dbBytes);

    // c = m^e mod n, with m = EM read most significant byte first.
    uint8_t reversed[LMR_MODULUS_BYTES];
    for (unsigned i = 0; i < destBytes; ++i)
        reversed[i] = em[destBytes - 1 - i];
    // The message number gets storage from this function so that it can be wiped below; the inner
    // scope ends the bignums before that happens.
    Val mStorage[LMR_MODULUS_BYTES / sizeof(Val) + 1];
    unsigned cipherBytes = 0;
    {
        CBignum m(mStorage, sizeof(mStorage) / sizeof(mStorage[0]));
        BignumSetBytes(&m, sizeof(reversed), reversed);
        CBignum e(LMR_EXPONENT_BYTES, key->exponent);
        CBignum n(LMR_MODULUS_BYTES, key->modulus);
        CBignum c;
        if (BignumModExp(&c, m, e, n)) {
            unsigned digitBytes = 0;
            const Val* digits = BignumGetData(c, &digitBytes);
            // The result can have fewer significant bytes than the modulus; clearing first
            // supplies the leading zeros. Byte 0 of the number goes to dst[255].
            memset(dst, 0, destBytes);
            for (unsigned i = 0; i < digitBytes && i < destBytes; ++i)
                dst[destBytes - 1 - i] = (uint8_t)(digits[i / 4] >> (8 * (i % 4)));
            cipherBytes = destBytes;
        }
    }
    // SecureZeroMemory is used because a plain memset of buffers about to go out of scope may be
    // optimized away.
    SecureZeroMemory(mStorage, sizeof(mStorage));
    SecureZeroMemory(reversed, sizeof(reversed));
    SecureZeroMemory(em, sizeof(em));
    return cipherBytes;
}

unsigned LmrEncryptCredentials(unsigned dstBytes, void* dst, const wchar_t* name,
                               const wchar_t* password) {
    const unsigned outBytes = LMR_MODULUS_BYTES;
    if (!dst || !name || !password) {
        AssertFail("dst && name && password", __FILE__, __LINE__);
        return 0;
    }
    if (!(dstBytes >= outBytes)) {
        AssertFail("dstBytes >= outBytes", __FILE__, __LINE__);
        return 0;
    }

    // M = "%s:%s" of name and password in UTF-8.
    const unsigned nameBytes = StrUtf8Bytes(name) - 1;
    const unsigned passwordBytes = StrUtf8Bytes(password) - 1;
    // Summed in 64 bits so that very long texts cannot wrap past the limit check.
    const uint64_t srcBytes = (uint64_t)nameBytes + 1 + passwordBytes;
    if (!(srcBytes <= LMR_MAX_MESSAGE_BYTES)) {
        AssertFail("srcBytes <= destBytes - 2 * HASH_LEN - 2", __FILE__, __LINE__);
        return 0;
    }
    char message[LMR_MAX_MESSAGE_BYTES + 1];
    // The colon overwrites the terminator of the name, and the password follows it. At the limit
    // of 214 bytes the last terminator takes the extra byte of the buffer.
    unsigned messageBytes = StrWideToUtf8(message, name, nameBytes + 1);
    message[messageBytes++] = ':';
    messageBytes += StrWideToUtf8(message + messageBytes, password, passwordBytes + 1);

    const LmrPublicKey* key = LmrEncryptGetPublicKey();
    if (!key) {
        SecureZeroMemory(message, sizeof(message));
        memset(dst, 0, outBytes);
        return 0;
    }
    uint8_t seed[LMR_HASH_BYTES];
    memset(seed, 0, sizeof(seed));
    // OAEP needs a new seed for each encryption; with a repeated one, equal credentials would give
    // equal output and reveal that they match.
    CryptRandomBytes(sizeof(seed), seed);

    const unsigned written =
        LmrOaepEncrypt(key, messageBytes, message, seed, (uint8_t*)dst);
    SecureZeroMemory(message, sizeof(message));
    SecureZeroMemory(seed, sizeof(seed));
    return written;
}
