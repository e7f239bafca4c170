// Random pool and login digests.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "base/crypt/cptapi.h"
#include "net/msg/msgcrypt.h"
#include "support/testsupport.h"

namespace {

// Returning a vector lets EXPECT_EQ compare length and content together.
std::vector<uint8_t> Sha1(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> digest(20);
    CryptHash(CRYPT_ALG_SHA1, digest.data(), (unsigned)data.size(), data.data());
    return digest;
}

// The memset leaves osBytes all zero, so the system-byte stage of a step changes nothing unless a
// test fills those bytes itself.
CryptRandomInputs SampleInputs() {
    CryptRandomInputs inputs;
    memset(&inputs, 0, sizeof(inputs));
    inputs.tickMs = 0x7FFF1234;
    inputs.fileTime = 0x01DA0000ABCD5678ull;
    inputs.ioCounter5 = 17;
    inputs.ioCounter4 = 3;
    return inputs;
}

// The top bit wraps round to the bottom: 0x80000001 becomes 0x00000003.
uint32_t Rotl1(uint32_t v) { return (v << 1) | (v >> 31); }

// The pool's step written out plainly: stir, clock and counters, system
// bytes, SHA-1, output, feedback.
void ReferenceStep(uint32_t pool[5], std::vector<uint8_t>* buffer, const CryptRandomInputs& in) {
    const size_t n = buffer->size();
    // At least 20 steps run, so a short buffer still reaches the whole pool. With n = 4 each
    // buffer byte is used five times; with n = 45 pool bytes 0 to 4 take three buffer bytes and
    // the rest take two.
    const size_t steps = n > 20 ? n : 20;
    uint8_t* p = (uint8_t*)pool;
    for (size_t k = 0; k < steps; ++k)
        p[k % 20] ^= (*buffer)[k % n];
    pool[0] ^= in.tickMs;
    // This must follow the tick's XOR, because the rotation has to see pool[0] with the tick
    // already in it.
    pool[1] ^= Rotl1(pool[0]);
    // The cast keeps the low 32 bits, 0xABCD5678 for the sample time.
    pool[2] ^= (uint32_t)in.fileTime;
    pool[3] ^= Rotl1(pool[0]);
    pool[0] ^= in.ioCounter5;
    // pool[0] now holds ioCounter5 as well, so this folds in a different value from the earlier
    // rotation.
    pool[1] ^= Rotl1(pool[0]);
    pool[2] ^= in.ioCounter4;
    pool[3] ^= Rotl1(pool[0]);
    for (size_t k = 0; k < 20; ++k)
        p[k] ^= in.osBytes[k];
    // The hash works on a copy of the mixed pool. Output and feedback both use this one digest, so
    // it must be taken before the pool changes again.
    std::vector<uint8_t> digest = Sha1(std::vector<uint8_t>(p, p + 20));
    // The digest is XORed over what the caller's buffer already holds. With n = 4, byte 0 collects
    // digest bytes 0, 4, 8, 12 and 16; with n = 45 the digest repeats every 20 bytes.
    for (size_t k = 0; k < steps; ++k)
        (*buffer)[k % n] ^= digest[k % 20];
    for (size_t k = 0; k < 20; ++k)
        p[k] ^= digest[k];
}

TEST(CryptPool, StepMatchesTheDocumentedMixing) {
    // The sizes lie below, at and above the 20-byte pool, and 45 is no multiple of it, so both
    // wrap-arounds are exercised.
    for (size_t bytes : {1u, 4u, 20u, 45u}) {
        SCOPED_TRACE(bytes);
        uint32_t pool[5] = {1, 2, 3, 4, 5};
        uint32_t expectedPool[5] = {1, 2, 3, 4, 5};
        std::vector<uint8_t> buffer(bytes), expected(bytes);
        for (size_t i = 0; i < bytes; ++i)
            buffer[i] = expected[i] = (uint8_t)(i * 7 + 1);
        CryptRandomInputs inputs = SampleInputs();
        for (int i = 0; i < 20; ++i)
            inputs.osBytes[i] = (uint8_t)(0x40 + i);
        // The second round starts from the pool and buffer the first one left, so an error in the
        // feedback shows up there.
        for (int round = 0; round < 2; ++round) {
            CryptRandomStep(pool, (unsigned)bytes, buffer.data(), &inputs);
            ReferenceStep(expectedPool, &expected, inputs);
            EXPECT_EQ(expected, buffer);
            EXPECT_EQ(0, memcmp(expectedPool, pool, sizeof(pool)));
        }
    }
}

TEST(CryptPool, SystemBytesChangeOutputAndPool) {
    const CryptRandomInputs inputs = SampleInputs();
    CryptRandomInputs withOs = inputs;
    // Byte 19 lands in pool[4], a word the clock and counter stage does not touch.
    withOs.osBytes[19] = 1;

    uint32_t poolA[5] = {}, poolB[5] = {};
    uint8_t a[4] = {}, b[4] = {};
    CryptRandomStep(poolA, 4, a, &inputs);
    CryptRandomStep(poolB, 4, b, &withOs);
    EXPECT_NE(0, memcmp(a, b, 4));
    EXPECT_NE(0, memcmp(poolA, poolB, sizeof(poolA)));

    // The same inputs again: the pool alone makes the next output differ.
    uint8_t c[4] = {};
    // c starts at zero just as a did, so the buffer's old content cannot explain the difference.
    CryptRandomStep(poolA, 4, c, &inputs);
    EXPECT_NE(0, memcmp(a, c, 4));
}

TEST(CryptPool, SystemGeneratorIsUsed) {
    uint8_t a[20], b[20];
    // Both arrays start uninitialised, so a failed call has to end the test before memcmp reads
    // them.
    ASSERT_TRUE(CryptRandomSystemBytes(a));
    ASSERT_TRUE(CryptRandomSystemBytes(b));
    EXPECT_NE(0, memcmp(a, b, 20));
}

TEST(CryptPool, RequestsDiffer) {
    std::vector<std::vector<uint8_t>> seen;
    for (unsigned bytes : {4u, 4u, 20u, 20u, 45u}) {
        std::vector<uint8_t> buffer(bytes, 0);
        CryptRandomBytes(bytes, buffer.data());
        EXPECT_NE(std::vector<uint8_t>(bytes, 0), buffer);
        // Vectors of different lengths are unequal whatever they hold, so each result is cut to 4
        // bytes to make the comparison one of content.
        buffer.resize(4);
        for (const std::vector<uint8_t>& earlier : seen)
            EXPECT_NE(earlier, buffer);
        seen.push_back(buffer);
    }
    uint32_t word = 0, word2 = 0;
    CryptRandomDword(&word);
    CryptRandomDword(&word2);
    EXPECT_NE(word, word2);
    CryptRandomBytes(0, nullptr);       // nothing to fill
}

TEST(CryptPool, LoginHashPassword) {
    uint8_t digest[20];
    LoginHashPassword(L"Bob", L"x", digest);
    // The password comes first, then the lowered name, as 16-bit characters low byte first, with
    // no separator or terminator.
    const std::vector<uint8_t> expected = Sha1({'x', 0, 'b', 0, 'o', 0, 'b', 0});
    EXPECT_EQ(expected, std::vector<uint8_t>(digest, digest + 20));

    // Cut to 100 password and 63 name characters; only A-Z lowered.
    std::wstring password(120, L'\x00C4'), name = L"N\x00C9" + std::wstring(70, L'Z');
    std::vector<uint8_t> data;
    for (int i = 0; i < 100; ++i)
        data.insert(data.end(), {0xC4, 0x00});
    data.insert(data.end(), {'n', 0, 0xC9, 0});
    // N and \x00C9 take two of the 63 name places, leaving 61 for Z; the other nine of the 70 are
    // dropped.
    for (int i = 0; i < 61; ++i)
        data.insert(data.end(), {'z', 0});
    LoginHashPassword(name.c_str(), password.c_str(), digest);
    EXPECT_EQ(Sha1(data), std::vector<uint8_t>(digest, digest + 20));
}

TEST(CryptPool, HashDwords) {
    uint8_t value[20];
    for (int i = 0; i < 20; ++i)
        value[i] = (uint8_t)(0xF0 - i);
    // Both dwords are hashed least significant byte first, ahead of the 20 value bytes, 28 bytes
    // in all.
    std::vector<uint8_t> data = {0x78, 0x56, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01};
    data.insert(data.end(), value, value + 20);
    uint8_t digest[20];
    HashDwords(0x12345678, 0x01020304, value, digest);
    EXPECT_EQ(Sha1(data), std::vector<uint8_t>(digest, digest + 20));
}

}  // namespace
