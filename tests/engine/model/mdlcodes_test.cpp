// The variable-length codes of stored model files: known byte vectors, the
// round trip of writer and reader, damaged codes refused, and the rounding
// of packed vectors, texture coordinates and angles.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>
#include "engine/model/mdldecomp.h"
#include "tests/support/testsupport.h"

namespace {

bool DecodeTimes(const std::vector<uint8_t>& bytes, unsigned count, std::vector<uint32_t>* out,
                 size_t* used = nullptr) {
    out->assign(count, 0xCDCDCDCD);
    uint32_t* dest = out->data();
    const uint8_t* src = bytes.data();
    bool ok = ExpandUnsignedDeltaDeltaVLEToDword(&dest, &src, bytes.data() + bytes.size(), count);
    if (used)
        *used = src - bytes.data();
    return ok;
}

std::vector<uint8_t> EncodeTimes(const std::vector<uint32_t>& values) {
    unsigned n = CompressUnsignedDeltaDeltaVLEFromDword(values.data(), (unsigned)values.size(), nullptr);
    std::vector<uint8_t> bytes(n);
    EXPECT_EQ(n, CompressUnsignedDeltaDeltaVLEFromDword(values.data(), (unsigned)values.size(), bytes.data()));
    return bytes;
}

}  // namespace

TEST(MdlCodes, DeltaOfDeltaKnownBytes) {
    std::vector<uint8_t> bytes = {0x40, 0xE4, 0x01, 0x40, 0x40};
    std::vector<uint32_t> values;
    size_t used = 0;
    ASSERT_TRUE(DecodeTimes(bytes, 4, &values, &used));
    EXPECT_EQ(std::vector<uint32_t>({0, 100, 200, 300}), values);
    EXPECT_EQ(5u, used);
    EXPECT_EQ(bytes, EncodeTimes({0, 100, 200, 300}));
    // Count 0 reads nothing, even from no bytes.
    EXPECT_TRUE(DecodeTimes({}, 0, &values));
}

TEST(MdlCodes, DeltaOfDeltaRoundTrip) {
    const std::vector<uint32_t> lists[] = {
        {7},
        {0xFFFFFFFF},                                     // first value may be anything
        {0, 63, 64, 8191, 8192, 1048575, 1048576},        // every magnitude width
        {0, 0x07FFFFFF, 0x08000000, 0xFFFFFFF0, 0xFFFFFFFF},
        {1000, 1000, 1000, 5000, 5001, 5002, 100000},
    };
    for (auto& list : lists) {
        std::vector<uint8_t> bytes = EncodeTimes(list);
        std::vector<uint32_t> back;
        size_t used = 0;
        ASSERT_TRUE(DecodeTimes(bytes, (unsigned)list.size(), &back, &used));
        EXPECT_EQ(list, back);
        EXPECT_EQ(bytes.size(), used);
    }
    // Descending values cannot be written.
    uint32_t down[] = {10, 5};
    EXPECT_EQ(0u, CompressUnsignedDeltaDeltaVLEFromDword(down, 2, nullptr));
}

TEST(MdlCodes, DeltaOfDeltaDamagedCodes) {
    struct {
        std::vector<uint8_t> bytes;
        unsigned count;
        const char* why;
    } cases[] = {
        {{}, 1, "first byte missing"},
        {{0xC1}, 1, "byte 1 missing"},
        {{0xC1, 0x81}, 1, "byte 2 missing"},
        {{0xC1, 0x81, 0x81}, 1, "byte 3 missing"},
        {{0xC1, 0x81, 0x81, 0x81}, 1, "byte 4 missing"},
        {{0xC1, 0x81, 0x81, 0x81, 0x20}, 1, "byte 4 above 31"},
        {{0x4A, 0x01}, 2, "10, then 20 - 1 - 10: fine"},
        {{0x4A, 0x0B}, 2, "10, then 20 - 11 = 9 < 10"},
        // 0 - 16 = 0xFFFFFFF0; then 2 x that + 0x20 wraps to 0: below it.
        {{0x10, 0x60}, 2, "wrapped sum"},
        {{0x10, 0x50}, 2, "0xFFFFFFF0 twice: fine"},
    };
    for (auto& k : cases) {
        std::vector<uint32_t> values;
        bool ok = DecodeTimes(k.bytes, k.count, &values);
        EXPECT_EQ(strstr(k.why, "fine") != nullptr, ok) << k.why;
    }
    // The wrapped case's first value really is 0xFFFFFFF0 (a subtraction
    // of 16 from 0).
    std::vector<uint32_t> values;
    ASSERT_TRUE(DecodeTimes({0x10}, 1, &values));
    EXPECT_EQ(0xFFFFFFF0u, values[0]);
}

TEST(MdlCodes, SignedDelta) {
    struct {
        std::vector<uint8_t> bytes;
        uint16_t previous;
        bool ok;
        uint16_t value;
    } cases[] = {
        {{0x41}, 0, true, 65535},        // subtract 1, 16-bit wrap
        {{0x01}, 65535, true, 0},        // add 1, wrap
        {{0x85, 0x02}, 1000, true, 1000 + 5 + (2 << 6)},
        {{0xFF, 0xFF, 0x07}, 0, true, 1},    // subtract 65535
        {{}, 0, false, 0},
        {{0x80}, 0, false, 0},
        {{0x80, 0x80}, 0, false, 0},
        {{0x80, 0x80, 0x08}, 0, false, 0},   // byte 2 above 7
    };
    for (auto& k : cases) {
        const uint8_t* p = k.bytes.data();
        uint16_t value = 0xBEEF;
        bool ok = ExpandSignedDeltaVLEToWord(&p, k.bytes.data() + k.bytes.size(), &value, k.previous);
        EXPECT_EQ(k.ok, ok);
        if (k.ok && ok) {
            EXPECT_EQ(k.value, value);
            EXPECT_EQ(k.bytes.data() + k.bytes.size(), p);
        }
    }
    // Every pair round-trips through the shorter way round.
    const uint16_t samples[] = {0, 1, 63, 64, 8191, 8192, 32767, 32768, 40000, 65535};
    for (uint16_t prev : samples)
        for (uint16_t value : samples) {
            uint8_t bytes[3];
            unsigned n = CompressSignedDeltaVLEFromWord(value, prev, bytes);
            ASSERT_TRUE(n >= 1 && n <= 3);
            const uint8_t* p = bytes;
            uint16_t back = 0;
            ASSERT_TRUE(ExpandSignedDeltaVLEToWord(&p, bytes + n, &back, prev));
            EXPECT_EQ(value, back);
            EXPECT_EQ(bytes + n, p);
        }
}

TEST(MdlCodes, PackedUnitVectors) {
    struct {
        uint16_t X, Y;
        float x, y, z;
    } cases[] = {
        {0x8000, 0x4000, 0, 0, 1},
        {0x8000, 0xC000, 0, 0, -1},
        {0xFFFF, 0x4000, 1, 0, 0},     // x^2 + y^2 just above 1: z clamps to 0
        {0x0000, 0x4000, -1, 0, 0},
    };
    for (auto& k : cases) {
        uint8_t packed[4] = {(uint8_t)k.X, (uint8_t)(k.X >> 8), (uint8_t)k.Y, (uint8_t)(k.Y >> 8)};
        float v[3];
        MdlUnpackUnitVector(packed, v);
        EXPECT_NEAR(k.x, v[0], 1e-4);
        EXPECT_NEAR(k.y, v[1], 1e-4);
        EXPECT_NEAR(k.z, v[2], 1e-4);
    }
    uint8_t packed[4] = {0xFF, 0xFF, 0x00, 0x40};
    float v[3];
    MdlUnpackUnitVector(packed, v);
    EXPECT_EQ(0.0f, v[2]);
    // The exact rounding: X 0x8000 gives 2^-16 from the 2^-31 term.
    uint8_t half[4] = {0x00, 0x80, 0x00, 0x40};
    MdlUnpackUnitVector(half, v);
    EXPECT_EQ((float)(32768 * (1.0 / 32768 + 1.0 / 2147483648.0) - 1.0), v[0]);
    EXPECT_NE(0.0f, v[0]);

    // Packing a unit vector and reading it back stays within the code's step.
    const float dirs[][3] = {{0.6f, 0.8f, 0}, {0.267f, 0.535f, -0.802f}, {0, -1, 0}, {0.577f, 0.577f, 0.577f}};
    for (auto& d : dirs) {
        uint8_t p[4];
        MdlPackUnitVector(d, p);
        float back[3];
        MdlUnpackUnitVector(p, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(d[i], back[i], 0.02f);
    }
}

TEST(MdlCodes, TextureCoordinates) {
    EXPECT_FLOAT_EQ(1.5000076f, MdlTexCoordFromParts(1, 32768));
    EXPECT_EQ((float)(1 + 32768 * (1.0 / 65536 + 1.0 / 4294967296.0)), MdlTexCoordFromParts(1, 32768));
    // The formula holds over the wording: 1 + 65535 x (2^-16 + 2^-32) rounds
    // to 2.0 as a float.
    EXPECT_EQ(2.0f, MdlTexCoordFromParts(1, 65535));
    EXPECT_EQ(-3.0f, MdlTexCoordFromParts(-3, 0));

    const float us[] = {0.0f, 0.25f, 1.5f, -0.75f, 7.999f, -12.5f};
    for (float u : us) {
        int16_t whole;
        uint16_t frac;
        ASSERT_TRUE(MdlTexCoordToParts(u, &whole, &frac));
        EXPECT_NEAR(u, MdlTexCoordFromParts(whole, frac), 1.0 / 65536);
    }
    int16_t whole;
    uint16_t frac;
    EXPECT_FALSE(MdlTexCoordToParts(40000.0f, &whole, &frac));

    // Runs of lengths 2, 0 and 3 (the empty one gives nothing); the
    // fractions interleave with another axis (stride 2).
    const uint16_t runs[] = {2, 0, 3};
    const int16_t ints[] = {5, 7, -1};
    const uint16_t fracs[] = {0, 9, 32768, 9, 0, 9, 32768, 9, 0, 9};
    float out[5];
    ASSERT_TRUE(MdlExpandTexCoordAxis(5, 3, runs, ints, fracs, 2, out, 1));
    const float want[] = {5.0f, MdlTexCoordFromParts(5, 32768), -1.0f, MdlTexCoordFromParts(-1, 32768), -1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(want[i], out[i]) << i;
    // Runs that cover fewer or more coordinates than there are, among them
    // a trailing 0 that once meant "the rest".
    const uint16_t badRuns[][3] = {{2, 1, 0}, {2, 0, 0}, {2, 0, 4}, {0, 0, 6}};
    for (const auto& bad : badRuns)
        EXPECT_FALSE(MdlExpandTexCoordAxis(5, 3, bad, ints, fracs, 2, out, 1)) << bad[0] << bad[1] << bad[2];
}

TEST(MdlCodes, AnglesAndRotations) {
    EXPECT_EQ((float)(-3.1415927410125732), MdlAngleFromCode(0));
    EXPECT_NEAR(3.14159f, MdlAngleFromCode(65535), 1e-4);
    float a = MdlAngleFromCode(32768);
    EXPECT_GT(a, 0.0f);
    EXPECT_LT(a, 1e-4f);
    for (uint16_t code : {0, 1, 12345, 32768, 65535})
        EXPECT_EQ(code, MdlAngleToCode(MdlAngleFromCode(code)));

    // Codes 32768 x 3 are about the identity.
    float m[9], q[4];
    MdlRotationMatrixFromCodes(32768, 32768, 32768, m);
    MdlQuatFromMatrix(m, q);
    EXPECT_NEAR(0, q[0], 1e-4);
    EXPECT_NEAR(0, q[1], 1e-4);
    EXPECT_NEAR(0, q[2], 1e-4);
    EXPECT_NEAR(1, fabsf(q[3]), 1e-4);

    // Codes 0, 0, 0: three rotations by -pi, Rx Ry Rz = identity as well
    // (each is a diagonal of +-1 and their product is +1).
    MdlRotationMatrixFromCodes(0, 0, 0, m);
    EXPECT_NEAR(1, m[0], 1e-5);
    EXPECT_NEAR(1, m[4], 1e-5);
    EXPECT_NEAR(1, m[8], 1e-5);

    // A quarter turn about z (row vectors: x goes to y).
    uint16_t quarter = MdlAngleToCode(1.5707964f);
    MdlRotationMatrixFromCodes(32768, 32768, quarter, m);
    EXPECT_NEAR(1, m[1], 1e-3);
    EXPECT_NEAR(-1, m[3], 1e-3);
    MdlQuatFromMatrix(m, q);
    float len = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    EXPECT_NEAR(1, len, 1e-4);
    EXPECT_NEAR(0.7071f, fabsf(q[2]), 1e-3);
    EXPECT_NEAR(0.7071f, fabsf(q[3]), 1e-3);
}
