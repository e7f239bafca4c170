// Credential encryption: the fixed-seed vector, MGF1, and round trips
// through the private key of the test deployment.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/services/bignum.h"
#include "net/services/lmrencrypt/lmrencrypt.h"
#include "support/testrsakey.h"
#include "support/testsupport.h"

namespace {

// Made with lmrvectors.py (beside this file; plain Python integers and
// hashlib), which also documents how the key pair was generated; the key
// pair itself and the decryption are in support/testrsakey.
static const uint8_t s_expectedCipher[256] = {
    0x82, 0xE5, 0xEE, 0x02, 0xE3, 0xDC, 0x74, 0x22, 0xBC, 0xFE, 0xB2, 0xE8, 0x12, 0x55, 0x18, 0x66,
    0x97, 0x54, 0x7A, 0xC3, 0x41, 0x16, 0x00, 0xC6, 0x49, 0xD0, 0x92, 0xFE, 0x23, 0x6C, 0x57, 0x2E,
    0x5F, 0xF5, 0x6B, 0x3D, 0xAB, 0xD2, 0xDA, 0x4B, 0xAF, 0x3D, 0xF1, 0xC3, 0x5C, 0x01, 0x06, 0xE0,
    0x86, 0x2A, 0x26, 0x14, 0x6E, 0xB3, 0xA5, 0x8A, 0x50, 0x18, 0xD7, 0x46, 0xD3, 0x86, 0xF8, 0x73,
    0x24, 0x19, 0x82, 0x7A, 0xA9, 0xD4, 0x6A, 0x3F, 0xE6, 0xBC, 0x5D, 0xC2, 0x05, 0x50, 0xF9, 0xB4,
    0x83, 0x83, 0x63, 0x38, 0x2D, 0x6E, 0x8E, 0x51, 0x19, 0xC2, 0x6C, 0x41, 0x91, 0x4C, 0x3A, 0x04,
    0x10, 0x62, 0x14, 0xAD, 0x35, 0x40, 0x4E, 0x3F, 0x40, 0xA4, 0xB8, 0x3F, 0x87, 0x81, 0x55, 0x1C,
    0x6A, 0xF2, 0xDA, 0x65, 0xB1, 0xE1, 0x91, 0x2A, 0x7D, 0xA0, 0x82, 0xD2, 0x65, 0xEC, 0x5B, 0x8A,
    0x71, 0x60, 0xB1, 0x20, 0xB3, 0xBD, 0xF9, 0x98, 0xC2, 0x93, 0xD5, 0xD0, 0xA1, 0x4E, 0xDA, 0xD6,
    0x34, 0x47, 0xC7, 0xFE, 0x9B, 0x9D, 0xF6, 0x14, 0xF0, 0x2E, 0x75, 0xB6, 0xEF, 0xB8, 0x4C, 0xBE,
    0x4B, 0x11, 0x59, 0x9A, 0xF1, 0x7E, 0x77, 0x2C, 0xA4, 0xA8, 0xC9, 0xA8, 0x4F, 0x4F, 0x70, 0x06,
    0xA5, 0xE9, 0x6C, 0x9B, 0xAC, 0xDE, 0xC9, 0xAF, 0xE1, 0xA9, 0x54, 0x02, 0x46, 0x9C, 0xFC, 0x92,
    0xB4, 0xD2, 0xC3, 0x9D, 0xFF, 0x0C, 0xD1, 0x3E, 0xDE, 0x20, 0x84, 0xB0, 0xE1, 0x71, 0x41, 0x55,
    0xC1, 0x46, 0x10, 0x76, 0x59, 0x7F, 0x7E, 0x28, 0xCD, 0x49, 0x38, 0x9A, 0x3B, 0x61, 0x39, 0x08,
    0x6A, 0x6E, 0xEB, 0xC5, 0x14, 0x2B, 0xB6, 0x51, 0x88, 0xF1, 0xC1, 0x7B, 0xF8, 0x4B, 0x8C, 0x6B,
    0x21, 0x10, 0xD5, 0x1A, 0x7F, 0x84, 0xA6, 0x27, 0x23, 0x33, 0x99, 0x01, 0xC0, 0x49, 0x3A, 0x44,
};
// With 20-byte hash blocks, 45 bytes take two whole blocks and 5 bytes of a third, so the block
// counter and the cut at the end are both covered.
static const uint8_t s_expectedMgf1[45] = {
    0x97, 0xB2, 0xC5, 0x52, 0x73, 0xAA, 0xDE, 0x01, 0x79, 0x08, 0x11, 0x3F, 0xF2, 0x7C, 0x99, 0xBF,
    0x91, 0x4B, 0x9B, 0x4D, 0xFB, 0x1F, 0xA0, 0x37, 0xDE, 0x6D, 0xB8, 0x6B, 0xD3, 0xE6, 0x18, 0x6D,
    0x2C, 0x8E, 0x3C, 0x5F, 0xE6, 0x1C, 0x5D, 0x95, 0xF6, 0xA0, 0xBA, 0x6F, 0xFF,
};

// "Account" and "p\u00e4ss\u20acw0rd" in UTF-8 with the seed bytes 0xA0 + i.
const wchar_t kName[] = L"Account";
// A hex escape runs on for as long as hex digits follow. Here s and w end the escapes; a letter
// from a to f in their place would be swallowed into the character.
const wchar_t kPassword[] = L"p\x00E4ss\x20ACw0rd";
const char kMessage[] = "Account:p\xC3\xA4ss\xE2\x82\xACw0rd";

// OAEP output depends on its seed, so a constant one (0xA0 to 0xB3) is what makes a stored
// ciphertext comparable.
void Seed(uint8_t seed[20]) {
    for (int i = 0; i < 20; ++i)
        seed[i] = (uint8_t)(0xA0 + i);
}


TEST(CryptPortal, DeploymentKeyIsTheTestKeyPair) {
    const LmrPublicKey* key = LmrEncryptGetPublicKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(0, memcmp(key->modulus, kTestRsaModulusLsbFirst, 256));
    // The modulus is stored least significant byte first, so byte 255 is the top one, and its high
    // bit being set means the full 2048 bits are in use.
    EXPECT_TRUE(key->modulus[255] & 0x80);
    // This is 65537, whose three bytes read the same in either order.
    const uint8_t e[3] = {0x01, 0x00, 0x01};
    EXPECT_EQ(0, memcmp(key->exponent, e, 3));
}

TEST(CryptPortal, Mgf1MatchesTheStandard) {
    uint8_t seed[20], mask[45] = {};
    Seed(seed);
    // The mask starts at zero, so XORing into it leaves the bare MGF1 stream to compare.
    LmrMgf1Xor(mask, sizeof(mask), seed, 20);
    EXPECT_EQ(0, memcmp(mask, s_expectedMgf1, sizeof(mask)));
    // A shorter request yields the start of the same stream, so exactly the first 7 bytes cancel
    // out.
    LmrMgf1Xor(mask, 7, seed, 20);      // XOR: applying it again clears it
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(0, mask[i]);
}

TEST(CryptPortal, FixedSeedVector) {
    uint8_t seed[20], out[256];
    Seed(seed);
    const unsigned bytes = (unsigned)strlen(kMessage);
    // The length is asserted first because out is uninitialised until the call succeeds.
    ASSERT_EQ(256u, LmrOaepEncrypt(LmrEncryptGetPublicKey(), bytes, kMessage, seed, out));
    EXPECT_EQ(0, memcmp(out, s_expectedCipher, 256));
    // Decrypting with the private key checks the padding and message independently of the stored
    // bytes.
    EXPECT_EQ(kMessage, TestRsaOaepDecrypt(out));
}

TEST(CryptPortal, CredentialsRoundTripWithFreshSeeds) {
    LogQueue* log = LogQueueOpen(0);
    uint8_t a[256], b[256];
    EXPECT_EQ(256u, LmrEncryptCredentials(sizeof(a), a, kName, kPassword));
    EXPECT_EQ(256u, LmrEncryptCredentials(sizeof(b), b, kName, kPassword));
    // Equal credentials under one key differ only through the seed, so this fails if a seed is
    // reused.
    EXPECT_NE(0, memcmp(a, b, 256));
    EXPECT_EQ(kMessage, TestRsaOaepDecrypt(a));
    EXPECT_EQ(kMessage, TestRsaOaepDecrypt(b));

    // Empty name and password still carry the colon.
    EXPECT_EQ(256u, LmrEncryptCredentials(sizeof(a), a, L"", L""));
    EXPECT_EQ(":", TestRsaOaepDecrypt(a));

    // Nothing of the password reaches the log.
    int severity;
    // The search uses the plain ASCII tail of the password, which would be found even if the other
    // characters were logged in a changed form. The loop drains the queue until it returns null.
    while (const wchar_t* line = LogQueueRead(log, &severity))
        EXPECT_EQ(nullptr, wcsstr(line, L"w0rd")) << line;
    LogQueueClose(log);
}

TEST(CryptPortal, MessageLimitAndDestination) {
    uint8_t out[256];
    // 214 bytes of UTF-8: 70 three-byte characters, the colon and 3 bytes.
    const std::wstring name(70, L'\x20AC');
    // The limit is 256 - 2 * 20 - 2 = 214 bytes, so this message fits exactly.
    EXPECT_EQ(256u, LmrEncryptCredentials(sizeof(out), out, name.c_str(), L"abc"));  // 214
    std::string expected;
    for (int i = 0; i < 70; ++i)
        expected += "\xE2\x82\xAC";
    EXPECT_EQ(expected + ":abc", TestRsaOaepDecrypt(out));

    // The capture begins after the accepted call, so the final count of 2 stands for the two
    // refusals below, one assertion each.
    AssertCapture capture;
    // The password still has three characters, but \x00E9 takes two bytes in UTF-8. That gives 210
    // + 1 + 4 = 215, showing that the limit counts bytes and not characters.
    EXPECT_EQ(0u, LmrEncryptCredentials(sizeof(out), out, name.c_str(), L"ab\x00E9"));  // 215
    EXPECT_TRUE(capture.saw("srcBytes <= destBytes - 2 * HASH_LEN - 2"));
    // One byte less than the modulus is refused, although the message itself is tiny.
    EXPECT_EQ(0u, LmrEncryptCredentials(255, out, L"a", L"b"));
    EXPECT_TRUE(capture.saw("dstBytes >= outBytes"));
    EXPECT_EQ(2u, capture.count());
}

TEST(CryptPortal, KeySetting) {
    // A copy is needed: it keeps the exponent, and it can be edited without touching the key in
    // use.
    LmrPublicKey other = *LmrEncryptGetPublicKey();
    other.modulus[0] ^= 0x02;       // another odd modulus
    LmrEncryptSetPublicKey(&other);
    EXPECT_EQ(0, memcmp(LmrEncryptGetPublicKey(), &other, sizeof(other)));
    uint8_t seed[20], out[256];
    Seed(seed);
    // Message and seed are those of the fixed vector, so only the changed modulus can make the
    // ciphertext differ.
    EXPECT_EQ(256u, LmrOaepEncrypt(LmrEncryptGetPublicKey(), (unsigned)strlen(kMessage), kMessage, seed, out));
    EXPECT_NE(0, memcmp(out, s_expectedCipher, 256));

    AssertCapture capture;
    other.modulus[255] = 0x7F;      // not 2048 bits
    LmrEncryptSetPublicKey(&other);
    EXPECT_TRUE(capture.saw("key->modulus[LMR_MODULUS_BYTES - 1] & 0x80"));

    // The key outlives the test, so null is passed to bring back the default that other tests
    // compare against.
    LmrEncryptSetPublicKey(nullptr);
    EXPECT_EQ(0, memcmp(LmrEncryptGetPublicKey()->modulus, kTestRsaModulusLsbFirst, 256));
}

}  // namespace

namespace {

// The deployment's key comes from the setting; the built-in key is only the
// development default, and a setting that holds no valid key gives no key.
TEST(CryptPortal, KeyFromTheSetting) {
    // The setting's text has the most significant digit first while the key bytes are stored the
    // other way round, so the loop runs from byte 255 down to 0.
    auto hex = [](const uint8_t* lsbFirst) {
        std::wstring text;
        for (unsigned i = LMR_MODULUS_BYTES; i-- > 0;) {
            // Two digits and the terminator.
            wchar_t pair[3];
            swprintf(pair, 3, L"%02X", lsbFirst[i]);
            text += pair;
        }
        return text;
    };
    uint8_t modulus[LMR_MODULUS_BYTES];
    memcpy(modulus, kTestRsaModulusLsbFirst, sizeof(modulus));
    // Flipping bit 1 keeps the modulus odd but unlike the built-in one, so a match below proves
    // that the key came from the setting.
    modulus[0] ^= 0x02;
    struct {
        std::wstring setting;
        bool valid;
        // This is the lowest exponent byte: 0x01 when the setting names no exponent, 0x03 for the
        // suffix ":3". It is not looked at for invalid settings.
        uint8_t exponent0;
    } cases[] = {
        {hex(modulus), true, 0x01},
        {hex(modulus) + L":3", true, 0x03},
        {hex(modulus).substr(2), false, 0},               // 2040 bits
        {hex(modulus) + L":2", false, 0},                 // even exponent
        {L"not a key", false, 0},
    };
    for (auto& k : cases) {
        SetEnvironmentVariableW(LMR_KEY_SETTING, k.setting.c_str());
        // The variable has to be set before the reload, or the key would still reflect the
        // previous case.
        LmrEncryptReloadSetting();
        TestLogLines log;
        const LmrPublicKey* key = LmrEncryptGetPublicKey();
        uint8_t out[LMR_MODULUS_BYTES];
        // The filler is nonzero, so the zero expected in out[0] after a refusal must have been
        // written by the call.
        memset(out, 0xAA, sizeof(out));
        unsigned written = LmrEncryptCredentials(sizeof(out), out, L"4111111111111111", L"123");
        if (k.valid) {
            // A null key has to stop the test here, before the next lines dereference it.
            ASSERT_TRUE(key);
            EXPECT_EQ(0, memcmp(key->modulus, modulus, sizeof(modulus)));
            EXPECT_EQ(key->exponent[0], k.exponent0);
            EXPECT_EQ(written, 256u);
        } else {
            EXPECT_FALSE(key);
            EXPECT_EQ(written, 0u);
            EXPECT_EQ(out[0], 0u);
            EXPECT_TRUE(log.Saw(L"is not a 2048-bit RSA public key"));
        }
    }
    // A null value deletes the variable. The reload after it returns the shared key to the
    // built-in default, so the last case's invalid setting does not leak into later tests.
    SetEnvironmentVariableW(LMR_KEY_SETTING, nullptr);
    LmrEncryptReloadSetting();
    ASSERT_TRUE(LmrEncryptGetPublicKey());
    EXPECT_EQ(0, memcmp(LmrEncryptGetPublicKey()->modulus, kTestRsaModulusLsbFirst, 256));
}

}  // namespace
