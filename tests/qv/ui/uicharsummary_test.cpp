// The character summary record: decoding what the login server hands over,
// setting it from the played character, and its packed bytes.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "qv/const/constmission.h"
#include "qv/mission/cli/missionsummary.h"
#include "qv/ui/char/uicharsummary.h"
#include "support/testsupport.h"

namespace {

const uint8_t kGuild[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kNoGuild[16] = {};
const uint32_t kIds[5] = {11, 12, 13, 14, 15};
const uint32_t kColors[5] = {21, 22, 23, 24, 25};
const uint32_t kFlags[5] = {1, 0, 1, 0, 1};

// A summary with every field set: two pieces, a guild hall on map 300.
void Fill(UiCharSummary* s) {
    UiCharSummaryInit(s);
    ASSERT_TRUE(UiCharSummarySet(s, 0, true, 300, 77, kGuild, 0x00312345, 3, 2, kIds, kColors, kFlags, 4, 20, 1));
}

std::vector<uint8_t> Packed(const UiCharSummary* s) {
    TArray<uint8_t> out;
    UiCharSummaryToRecord(s, &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace

TEST(QvUiCharSummary, PackedBytesRoundTrip) {
    UiCharSummary a, b;
    Fill(&a);
    const std::vector<uint8_t> bytes = Packed(&a);
    ASSERT_EQ(bytes.size(), 37u + 2 * 5);
    EXPECT_EQ(bytes[0], 6);  // version
    UiCharSummaryInit(&b);
    bool incomplete = true;
    ASSERT_TRUE(UiCharSummaryDecode(&b, (unsigned)bytes.size(), bytes.data(), &incomplete));
    EXPECT_FALSE(incomplete);
    uint32_t fa[28], fb[28];
    UiCharSummaryToFlat(&a, fa);
    UiCharSummaryToFlat(&b, fb);
    EXPECT_EQ(memcmp(fa, fb, sizeof(fa)), 0);
    EXPECT_EQ(b.mapId, 300u);
    EXPECT_EQ(b.level, 20u);
    EXPECT_EQ(b.items.Count(), 2u);
    EXPECT_TRUE(UiCharSummaryHasGuildHall(&b));
}

TEST(QvUiCharSummary, ShortFormsAndUnreadableBytes) {
    UiCharSummary s;
    Fill(&s);
    const uint8_t eight[8] = {0x78, 0x56, 0x34, 0x12, 9, 9, 9, 9};
    ASSERT_TRUE(UiCharSummaryDecode(&s, 8, eight, nullptr));
    EXPECT_EQ(s.appearance, 0x12345678u);
    EXPECT_EQ(s.items.Count(), 2u);  // the pieces stay
    EXPECT_EQ(s.level, 20u);
    EXPECT_EQ(s.mapId, 0u);
    EXPECT_EQ(s.mapValue, (uint32_t)UI_CHAR_SUMMARY_MAP_VALUE_NONE);
    EXPECT_FALSE(UiCharSummaryHasGuildHall(&s));

    const uint8_t never = 0;
    Fill(&s);
    ASSERT_TRUE(UiCharSummaryDecode(&s, 1, &never, nullptr));
    EXPECT_EQ(s.appearance, 0u);
    EXPECT_EQ(s.mapId, 0u);

    // Not readable: too short, another version, more than five pieces, a
    // count that does not match the length.  Each resets the summary.
    Fill(&s);
    std::vector<uint8_t> good = Packed(&s);
    std::vector<std::vector<uint8_t>> bad = {{}, {1}, {6, 0, 1, 2}, good, good, good};
    bad[3][0] = 5;
    bad[4][32] = 6;
    bad[5].push_back(0);
    for (size_t i = 0; i < bad.size(); ++i) {
        Fill(&s);
        EXPECT_FALSE(UiCharSummaryDecode(&s, (unsigned)bad[i].size(), bad[i].data(), nullptr)) << i;
        EXPECT_EQ(s.appearance, 0u) << i;
        EXPECT_EQ(s.chapter, 1u) << i;
        EXPECT_EQ(s.level, 0u) << i;
        EXPECT_EQ(s.mapId, 0u) << i;
        EXPECT_FALSE(UiCharSummaryHasGuildHall(&s)) << i;
    }
}

TEST(QvUiCharSummary, SetReportsChanges) {
    UiCharSummary s;
    Fill(&s);
    // The same values: no change; the pieces in another order: a change.
    EXPECT_FALSE(UiCharSummarySet(&s, 0, true, 300, 77, kGuild, 0x00312345, 3, 2, kIds, kColors, kFlags, 4, 20, 1));
    const uint32_t ids[2] = {12, 11}, colors[2] = {22, 21}, flags[2] = {0, 1};
    EXPECT_TRUE(UiCharSummarySet(&s, 0, true, 300, 77, kGuild, 0x00312345, 3, 2, ids, colors, flags, 4, 20, 1));
    EXPECT_EQ(s.items[0].compositeId, 12u);
    // Without the location the map does not count.
    EXPECT_FALSE(UiCharSummarySet(&s, 0, false, 5, 1, kNoGuild, 0x00312345, 3, 2, ids, colors, flags, 4, 20, 1));
    EXPECT_EQ(s.mapId, 300u);

    // A PvP character of chapter 1 is stored with chapter 0; the same call
    // again is no change (the comparison takes the stored chapter).
    EXPECT_TRUE(UiCharSummarySet(&s, 1, false, 0, 0, nullptr, 0x00312345, 1, 0, nullptr, nullptr, nullptr, 0, 1, 0));
    EXPECT_EQ(s.chapter, 0u);
    EXPECT_FALSE(UiCharSummarySet(&s, 1, false, 0, 0, nullptr, 0x00312345, 1, 0, nullptr, nullptr, nullptr, 0, 1, 0));
    EXPECT_TRUE(UiCharSummarySet(&s, 0, false, 0, 0, nullptr, 0x00312345, 1, 0, nullptr, nullptr, nullptr, 0, 1, 0));
    EXPECT_EQ(s.chapter, 1u);
}

TEST(QvUiCharSummary, CompositesAndProfession) {
    UiCharSummary s;
    Fill(&s);
    EXPECT_EQ(UiCharSummaryGetProfession(&s), 3u);   // appearance slot 3
    uint32_t id = 9, color = 9, flags = 9;
    EXPECT_TRUE(CharSummaryGetComposite(&s, 1, &id, &color, &flags));
    EXPECT_EQ(id, 12u);
    EXPECT_EQ(color, 22u);
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(CharSummaryGetComposite(&s, 0, &id, &color, nullptr));
    EXPECT_EQ(id, 11u);
    EXPECT_FALSE(CharSummaryGetComposite(&s, 2, &id, &color, &flags));
    EXPECT_EQ(id + color + flags, 0u);
    // The two first outputs must be given.
    AssertCapture capture;
    EXPECT_FALSE(CharSummaryGetComposite(&s, 0, nullptr, &color, &flags));
    EXPECT_TRUE(capture.saw("compositeId"));
}

TEST(QvUiCharSummary, MapsThatAreNoLocationAreNotStored) {
    unsigned map = 1;
    while (map < MISSIONS && !(ConstMissionGet(map)->flags & 0x400))
        ++map;
    ASSERT_LT(map, (unsigned)MISSIONS);
    UiCharSummary s;
    Fill(&s);
    EXPECT_TRUE(UiCharSummarySet(&s, 0, true, map, 1, kNoGuild, 0x00300000, 3, 2, kIds, kColors, kFlags, 4, 20, 1));
    EXPECT_EQ(s.appearance, 0x00300000u);
    EXPECT_EQ(s.mapId, 300u);
    EXPECT_TRUE(UiCharSummaryHasGuildHall(&s));
    // A map above the table is stored as it is.
    EXPECT_TRUE(UiCharSummarySet(&s, 0, true, 900, 1, kNoGuild, 0x00300000, 3, 2, kIds, kColors, kFlags, 4, 20, 1));
    EXPECT_EQ(s.mapId, 900u);
}
