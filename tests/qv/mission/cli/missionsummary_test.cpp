// Character summaries: the current version written and read back, older
// stored versions upgraded step by step, unreadable records refused.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "qv/mission/cli/missionsummary.h"
#include "support/testsupport.h"

namespace {

// Low byte first, whatever the byte order of the machine running the test: 0x1234 is stored as 34
// 12.
void SummaryPut16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back((uint8_t)x);
    v.push_back((uint8_t)(x >> 8));
}
void SummaryPut32(std::vector<uint8_t>& v, uint32_t x) {
    for (unsigned i = 0; i < 4; ++i)
        v.push_back((uint8_t)(x >> (8 * i)));
}

// A stored record of version 3 (with the dropped value at offset 12) or of
// versions 4 and 5 (with the bit word), entries of 4 bytes.
std::vector<uint8_t> SummaryOld(unsigned version, uint32_t a, uint32_t bits, unsigned n) {
    std::vector<uint8_t> v;
    SummaryPut16(v, version);
    SummaryPut16(v, 0x1234);         // X
    SummaryPut32(v, 0x89ABCDEF);     // Y
    SummaryPut32(v, a);
    // The extra word makes the version 3 header 33 bytes, so two entries give 33 + 2 * 4 = 41. Its
    // odd value would stand out if the upgrade let it through.
    if (version == 3)
        SummaryPut32(v, 0xDEADBEEF);
    for (uint32_t b = 1; b <= 4; ++b)
        SummaryPut32(v, 0x100 * b);
    if (version != 3)
        SummaryPut32(v, bits);
    v.push_back((uint8_t)n);
    if (version != 3)
        SummaryPut32(v, 0x55555555);
    for (unsigned i = 0; i < n; ++i) {
        SummaryPut16(v, 10 + i);
        SummaryPut16(v, 20 + i);
    }
    return v;
}

}  // namespace

TEST(QvMissionSummary, VersionThreeIsUpgraded) {
    // The profession sits from bit 20 of the first value. Version 3 has no bit word, so the second
    // flat word has to be derived from it: 2 for profession 7, 1 for profession 3.
    for (unsigned profession : {7u, 3u}) {
        SCOPED_TRACE(profession);
        std::vector<uint8_t> rec = SummaryOld(3, profession << 20 | 5, 0, 2);
        ASSERT_EQ(41u, rec.size());
        uint32_t flat[MISSION_SUMMARY_FLAT_WORDS];
        bool incomplete = false;
        ASSERT_TRUE(MissionConvertRecordB((unsigned)rec.size(), rec.data(), flat, &incomplete));
        EXPECT_TRUE(incomplete);
        // The entries are split into columns of five slots: first halves from index 7, second
        // halves from 12, with unused slots zero.
        const std::vector<uint32_t> expected = {
            profession << 20 | 5, profession == 7 ? 2u : 1u, 0x100, 0x200, 0x300, 0x400, 2,
            10, 11, 0, 0, 0, 20, 21, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0x1234, 0x89ABCDEF, 0, 0, 1};
        EXPECT_EQ(expected, std::vector<uint32_t>(flat, flat + MISSION_SUMMARY_FLAT_WORDS));
    }
}

TEST(QvMissionSummary, VersionsFourAndFiveAndRoundTrip) {
    // K 3, E 9, F 1, G 5; version 4 gains H.
    const uint32_t bits = 3 | 9 << 4 | 1 << 9 | 5 << 10;
    for (unsigned version : {4u, 5u}) {
        SCOPED_TRACE(version);
        // Bit 14 holds H. Version 5 stores it and version 4 does not, yet both must give 1 in
        // flat[27].
        std::vector<uint8_t> rec = SummaryOld(version, 77, version == 5 ? bits | 0x4000 : bits, 5);
        uint32_t flat[MISSION_SUMMARY_FLAT_WORDS];
        // Starts as true, so the check below proves that the conversion writes it.
        bool incomplete = true;
        ASSERT_TRUE(MissionConvertRecordB((unsigned)rec.size(), rec.data(), flat, &incomplete));
        EXPECT_FALSE(incomplete);
        EXPECT_EQ(3u, flat[1]);
        EXPECT_EQ(5u, flat[6]);
        // The fifth entry is the pair 10 + 4 and 20 + 4, at the last slot of each column.
        EXPECT_EQ(14u, flat[11]);
        EXPECT_EQ(24u, flat[16]);
        EXPECT_EQ(0u, flat[21]);
        EXPECT_EQ(9u, flat[22]);
        EXPECT_EQ(1u, flat[25]);
        EXPECT_EQ(5u, flat[26]);
        EXPECT_EQ(1u, flat[27]);
        // Written back as version 6 and read again unchanged.
        TArray<uint8_t> out;
        MissionConvertRecordA(flat, &out);
        // A version 6 entry takes 5 bytes, one more than before: 37 + 5 * 5 = 62.
        ASSERT_EQ(62u, out.Count());
        EXPECT_EQ(6u, out[0]);
        uint32_t again[MISSION_SUMMARY_FLAT_WORDS];
        ASSERT_TRUE(MissionConvertRecordB(out.Count(), out.Ptr(), again, nullptr));
        EXPECT_EQ(std::vector<uint32_t>(flat, flat + 28), std::vector<uint32_t>(again, again + 28));
    }
}

TEST(QvMissionSummary, UnreadableRecordsFail) {
    uint32_t flat[MISSION_SUMMARY_FLAT_WORDS] = {};
    flat[6] = 5;
    TArray<uint8_t> six;
    MissionConvertRecordA(flat, &six);
    std::vector<uint8_t> v6(six.Ptr(), six.Ptr() + six.Count());
    std::vector<uint8_t> v6n6 = v6;
    // Byte 32 is the entry count. The record is also lengthened to 37 + 6 * 5 = 67 bytes, so its
    // size matches and only the count above five can cause the refusal.
    v6n6[32] = 6;
    v6n6.resize(67);
    std::vector<uint8_t> v7 = v6;
    v7[0] = 7;
    std::vector<uint8_t> v2 = SummaryOld(3, 0, 0, 0);
    v2[0] = 2;
    std::vector<uint8_t> v3Short = SummaryOld(3, 0, 0, 2);
    // One byte short of two full entries, just as the next record lacks the last byte of its
    // fifth.
    v3Short.pop_back();
    std::vector<uint8_t> v6Short(v6.begin(), v6.end() - 1);
    std::vector<uint8_t> v5Long = SummaryOld(5, 0, 0, 2);
    // A surplus byte is refused too: the length must match the count exactly.
    v5Long.push_back(0);
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"version 6, 5 entries, 62 bytes", v6, true},
        {"version 6, 5 entries, 61 bytes", v6Short, false},
        {"version 6, 6 entries", v6n6, false},
        {"version 7", v7, false},
        {"version 2", v2, false},
        {"one byte", {6}, false},
        {"version 3 cut", v3Short, false},
        {"version 5 with a trailing byte", v5Long, false},
    };
    // Bad stored data has to be turned down through the return value alone, without an assertion.
    AssertCapture asserts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t out[MISSION_SUMMARY_FLAT_WORDS];
        EXPECT_EQ(c.ok, MissionConvertRecordB((unsigned)c.bytes.size(), c.bytes.data(), out, nullptr));
    }
    EXPECT_EQ(0u, asserts.count());
}
