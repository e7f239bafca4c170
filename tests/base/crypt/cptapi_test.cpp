// Digests and the stream cipher against published test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crypt/cptapi.h"
#include "base/crypt/cptsha.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "support/testsupport.h"

namespace {

// Checks the digests, the RC4 stream and the key folding by turning raw output into lower-case hex
// text and comparing it with known strings, so a mismatch prints readably. One-shot hashing is
// held against the table first. Hashing in pieces must then give the same results, both through
// the list call and through the running SHA-1 state. The cipher tests depend on a key handle
// keeping its place in the keystream from one call to the next. Failure tests count log lines or
// captured assertions, and check what happens to the output buffer.
std::string Hex(const void* data, size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes; ++i) {
        uint8_t b = ((const uint8_t*)data)[i];
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The buffer fits the longer digest. SHA-1 fills only the first 20 bytes, so just those are turned
// into text and the uninitialised rest is never read.
std::string Digest(unsigned algorithm, const std::string& message) {
    uint8_t digest[32];
    EXPECT_TRUE(CryptHash(algorithm, digest, (unsigned)message.size(), message.data()));
    return Hex(digest, algorithm == CRYPT_ALG_SHA1 ? 20 : 32);
}

// Counts by reading until the queue has nothing more to give, so the lines counted are used up.
// Call it once, after all the calls whose messages are wanted.
int LogLines(LogQueue* queue) {
    int severity;
    int lines = 0;
    while (LogQueueRead(queue, &severity))
        ++lines;
    return lines;
}

struct HashCase {
    const char* name;
    std::string message;
    const char* sha1;       // the program's byte order: each state word least significant byte first
    const char* sha256;
};

// The SHA-1 column is byte-swapped within each 32-bit word: for "abc" the first word 0xA9993E36
// stands as 363e99a9. The SHA-256 column is in the usual order. Add new rows at the end, because
// the piecewise test picks the million-byte row by its index, 7.
const HashCase s_hashCases[] = {
    {"empty", "", "eea339da0d4b6b5eefbf5532901860950907d8af",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "363e99a96a81064771253eba6cc250789dd8d09c",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "443e98846ed23b1ca14aaebae52951f9f17046e5",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "46249ba45b642ca095f919f4259170b659a2043a",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    // 55 bytes leave room for the length in the last block, 56 do not.
    {"55 bytes", std::string(55, 'a'), "dcbbc8c1286e79226351e1c0b69908d25ad62156",
     "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"56 bytes", std::string(56, 'b'), "a0de9a04e3a8c8164a05a9b74386aaeed9eb3b45",
     "a5fc6e203a4c2b657d0d153885932414b2ffc6a93f0f8bf8b3183315e5a7212c"},
    {"64 bytes", std::string(64, 'c'), "5fcb9fb24e4b6141e4871cc88bfe4f614e1dce9a",
     "52b6419d27bd7f547cee3b92f8c17a908b8a49601ecbec161e5030de1dfe9e0a"},
    {"million a", std::string(1000000, 'a'), "3c97aa34a4dac4d42beb1ef63127addb6f013465",
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

} // namespace

TEST(CryptHash, Vectors) {
    for (const HashCase& c : s_hashCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digest(CRYPT_ALG_SHA1, c.message), c.sha1);
        EXPECT_EQ(Digest(CRYPT_ALG_SHA256, c.message), c.sha256);
    }
}

TEST(CryptHash, PiecesAsIfConcatenated) {
    // "a" + "bc" and pieces that cross block boundaries at every offset.
    for (unsigned algorithm : {CRYPT_ALG_SHA1, CRYPT_ALG_SHA256}) {
        const void* data[] = {"a", "bc"};
        const unsigned bytes[] = {1, 2};
        uint8_t digest[32];
        ASSERT_TRUE(CryptHashList(algorithm, digest, 2, bytes, data));
        // The choice of length relies on CRYPT_ALG_SHA1 being zero and CRYPT_ALG_SHA256 not.
        // Digest compares by name instead.
        EXPECT_EQ(Hex(digest, algorithm ? 32 : 20), Digest(algorithm, "abc"));

        const std::string& million = s_hashCases[7].message;
        std::vector<const void*> pieces;
        std::vector<unsigned> sizes;
        // Sizes run 0, 13, 104, 141 and then 0 again, 258 bytes a round, so empty pieces are mixed
        // in as well. As 258 is 2 more than four 64-byte blocks, each round starts two bytes
        // further into a block.
        for (size_t at = 0, size = 0; at < million.size(); at += size, size = (size * 7 + 13) % 200) {
            // The last piece is cut to what is left: after 3875 full rounds and 0 + 13 + 104
            // bytes, 133 remain where 141 were due.
            if (size > million.size() - at)
                size = million.size() - at;
            // Only pointers are kept. They stay good because the string belongs to the static
            // table.
            pieces.push_back(million.data() + at);
            sizes.push_back((unsigned)size);
        }
        ASSERT_TRUE(CryptHashList(algorithm, digest, (unsigned)pieces.size(), sizes.data(), pieces.data()));
        EXPECT_EQ(Hex(digest, algorithm ? 32 : 20), algorithm ? s_hashCases[7].sha256 : s_hashCases[7].sha1);
    }
}

TEST(CryptHash, ShaPiecesKeepTheWordOrder) {
    // The running state is the digest words: their bytes are the digest.
    ShaInfo info;
    // The state lives with the caller and has to be the same array in every call from ShaInit to
    // ShaFinal.
    uint32_t words[5];
    ShaInit(&info, words);
    ShaUpdate(&info, words, "ab", 2);
    ShaUpdate(&info, words, "c", 1);
    ShaFinal(&info, words);
    EXPECT_EQ(words[0], 0xA9993E36u);
    // On a little-endian machine 0xA9993E36 lies in memory as 36 3e 99 a9, which is why the hex
    // differs from the word just compared.
    EXPECT_EQ(Hex(words, 20), "363e99a96a81064771253eba6cc250789dd8d09c");
}

// A cipher's number and a number outside the list must both be refused with one assertion each.
// The digest starts as zeros, so the last check shows that a refused call writes nothing to it.
TEST(CryptHash, BadAlgorithm) {
    AssertCapture capture;
    uint8_t digest[32] = {};
    EXPECT_FALSE(CryptHash(CRYPT_ALG_RC4, digest, 3, "abc"));
    EXPECT_FALSE(CryptHash(7, digest, 3, "abc"));
    EXPECT_EQ(capture.count(), 2u);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'algorithm'"));
    EXPECT_EQ(Hex(digest, 32), std::string(64, '0'));
}

namespace {

struct Rc4Case {
    const char* key;        // hex
    unsigned offset;
    const char* keystream;  // 16 bytes at offset
};

// RFC 6229 keystreams.
const Rc4Case s_rc4Cases[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 1520, "3294f744d8f9790507e70f62e5bbceea"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {"0102030405060708", 752, "49d6c8af0f97144a87df21d91472f966"},
    {"0102030405060708", 4080, "d5fa5a3469d29aaaf83d23589db8c85b"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 1008, "e7a72574f8782ae26aabcf9ebcd66065"},
    {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0,
     "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 3056,
     "8aed95ee5b0dcbfbef4eb21d3a3f52f9"},
};

// Takes two digits at a time and drops an odd last one. The terminator is tested before the digit
// after it, so the loop does not read past the end of the string.
std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back((uint8_t)std::stoul(std::string(hex + i, 2), nullptr, 16));
    return bytes;
}

} // namespace

TEST(CryptRc4, KeystreamVectors) {
    // RC4 XORs the keystream onto its input, so zeros come out as the keystream itself.
    std::vector<uint8_t> zeros(4112, 0);
    for (const Rc4Case& c : s_rc4Cases) {
        SCOPED_TRACE(std::string(c.key) + " @" + std::to_string(c.offset));
        std::vector<uint8_t> key = FromHex(c.key);
        HCryptKey h = CryptKeyCreate(CRYPT_ALG_RC4, (unsigned)key.size(), key.data());
        ASSERT_NE(h, nullptr);
        // Skip to the offset in uneven steps: the stream continues across calls.
        TArray<uint8_t> out;
        // Steps go 1, 4, 13, 40, 24, 73, 26 and stay within 1 to 97. For offset 240 the first
        // seven add up to 181, and the next, 79, is cut to 59 so that the skip ends exactly on the
        // offset. Offset 0 skips nothing.
        for (unsigned done = 0, step = 1; done < c.offset; done += step, step = step * 3 % 97 + 1) {
            if (step > c.offset - done)
                step = c.offset - done;
            ASSERT_TRUE(CryptKeyCrypt(h, &out, step, zeros.data()));
            // Each call replaces the content of the array instead of adding to it, otherwise the
            // count would grow from step to step.
            ASSERT_EQ(out.Count(), step);
        }
        ASSERT_TRUE(CryptKeyCrypt(h, &out, 16, zeros.data()));
        EXPECT_EQ(Hex(out.Ptr(), out.Count()), c.keystream);
        HandleClose(h);
    }
}

TEST(CryptRc4, EncryptThenDecrypt) {
    const char key[] = "Key";
    // Length 3 leaves the string's terminator out of the key.
    HCryptKey enc = CryptKeyCreate(CRYPT_ALG_RC4, 3, key);
    TArray<uint8_t> out;
    ASSERT_TRUE(CryptKeyCrypt(enc, &out, 9, "Plaintext"));
    EXPECT_EQ(Hex(out.Ptr(), out.Count()), "bbf316e8d940af0ad3");

    // In place: the output's own storage as the input.
    HCryptKey dec = CryptKeyCreate(CRYPT_ALG_RC4, 3, key);
    // Decrypting is the same XOR, but it needs a fresh handle: enc has already used nine keystream
    // bytes and would go on with the tenth.
    ASSERT_TRUE(CryptKeyCrypt(dec, &out, out.Count(), out.Ptr()));
    EXPECT_EQ(std::string((const char*)out.Ptr(), out.Count()), "Plaintext");
    HandleClose(enc);
    HandleClose(dec);
}

TEST(CryptRc4, SplitCallsEqualOneCall) {
    const uint8_t key[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const char text[] = "twelve bytes";
    HCryptKey one = CryptKeyCreate(CRYPT_ALG_RC4, sizeof(key), key);
    HCryptKey two = CryptKeyCreate(CRYPT_ALG_RC4, sizeof(key), key);
    TArray<uint8_t> whole, first, second;
    ASSERT_TRUE(CryptKeyCrypt(one, &whole, 12, text));
    ASSERT_TRUE(CryptKeyCrypt(two, &first, 5, text));
    // Must use keystream bytes 5 to 11. A handle that started over would use bytes 0 to 6, and the
    // joined hex would differ from the single call.
    ASSERT_TRUE(CryptKeyCrypt(two, &second, 7, text + 5));
    EXPECT_EQ(Hex(whole.Ptr(), 12), Hex(first.Ptr(), 5) + Hex(second.Ptr(), 7));
    HandleClose(one);
    HandleClose(two);
}

TEST(CryptRc4, BadKeysFailAndLog) {
    LogQueue* log = LogQueueOpen(0);
    EXPECT_EQ(CryptKeyCreate(CRYPT_ALG_RC4, 0, "x"), nullptr);
    EXPECT_EQ(CryptKeyCreate(CRYPT_ALG_RC4, 5, nullptr), nullptr);
    TArray<uint8_t> out;
    // Put in so that the count of 0 below shows the failed call emptying the array, not just
    // leaving it empty.
    out.Add(1);
    EXPECT_FALSE(CryptKeyCrypt(nullptr, &out, 3, "abc"));
    EXPECT_EQ(out.Count(), 0u);
    // One line for each of the three refusals: zero length, null key data and null handle.
    EXPECT_EQ(LogLines(log), 3);
    LogQueueClose(log);

    // An algorithm that is no cipher is reported as an assertion, not as one of the log lines
    // counted above.
    AssertCapture capture;
    EXPECT_EQ(CryptKeyCreate(CRYPT_ALG_SHA1, 3, "abc"), nullptr);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'algorithm'"));
}

TEST(CryptFold, RepeatsAndFolds) {
    // Folding is linear before the mix: an 8-byte key repeated two and a
    // half times and a 25-byte key whose last five bytes fold onto the first
    // five give the same digest as the 20 bytes they make.
    const uint8_t key8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t repeated[20];
    for (int i = 0; i < 20; ++i)
        repeated[i] = key8[i % 8];
    TArray<uint8_t> a, b;
    ASSERT_TRUE(CryptDigestFold(CRYPT_ALG_RC4, 0, 8, key8, &a));
    // The second argument is 99 here and 0 above, yet the digests must match, so for this
    // algorithm it must not influence the result.
    ASSERT_TRUE(CryptDigestFold(CRYPT_ALG_RC4, 99, 20, repeated, &b));
    EXPECT_EQ(a.Count(), 20u);
    EXPECT_EQ(Hex(a.Ptr(), 20), Hex(b.Ptr(), 20));
    EXPECT_NE(Hex(a.Ptr(), 20), Hex(repeated, 20));   // mixed, not just copied

    uint8_t key25[25], folded[20];
    // The cast wraps values above 255: byte 20 is 751, kept as 239.
    for (int i = 0; i < 25; ++i)
        key25[i] = (uint8_t)(i * 37 + 11);
    // Byte 0 becomes 11 ^ 239 = 228. Bytes 5 to 19 have no partner and are taken over as they are.
    for (int i = 0; i < 20; ++i)
        folded[i] = key25[i] ^ (i < 5 ? key25[20 + i] : 0);
    ASSERT_TRUE(CryptDigestFold(CRYPT_ALG_RC4, 0, 25, key25, &a));
    ASSERT_TRUE(CryptDigestFold(CRYPT_ALG_RC4, 0, 20, folded, &b));
    EXPECT_EQ(Hex(a.Ptr(), 20), Hex(b.Ptr(), 20));

    // Any change of the key changes the digest.
    folded[19] ^= 1;
    // Here a still holds the digest of the unchanged key, so one flipped bit in the last byte has
    // to show.
    ASSERT_TRUE(CryptDigestFold(CRYPT_ALG_RC4, 0, 20, folded, &b));
    EXPECT_NE(Hex(a.Ptr(), 20), Hex(b.Ptr(), 20));
}

TEST(CryptFold, EmptyKeyFailsAndLogs) {
    LogQueue* log = LogQueueOpen(0);
    TArray<uint8_t> out;
    out.Add(1);
    // The pointer is valid and only the length is zero. No bytes means nothing to repeat up to 20,
    // so the call has to fail, empty the array and log once.
    EXPECT_FALSE(CryptDigestFold(CRYPT_ALG_RC4, 0, 0, "x", &out));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(LogLines(log), 1);
    LogQueueClose(log);
}
