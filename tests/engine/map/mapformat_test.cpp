// Map file format: sub-chunk headers in both stage forms, dependency lists
// (a trailing fragment ignored, a bad name undoing the call), the header
// check and Map Parameters (content level, masked identity words, and
// rectangles that cannot size a map refused).
#include <gtest/gtest.h>

#include <math.h>
#include <string>

#include "engine/map/mappath.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testsupport.h"

namespace {

TEST(MapFormat, SubChunkHeaders) {
    // Stripped: one tag byte, no length.
    const uint8_t stripped[] = {7};
    const uint8_t* cursor = stripped;
    EXPECT_TRUE(MsChunkRead(MAP_STAGE_STRIP, &cursor, stripped + 1, 7, nullptr));
    EXPECT_EQ(stripped + 1, cursor);
    cursor = stripped;
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_STRIP, &cursor, stripped, 7, nullptr));

    // Bloated: a mismatched tag still passes the 5-byte header.
    std::vector<uint8_t> bloated = TestMapSubChunk(2, 9, {1, 2, 3});
    const uint8_t* end = bloated.data() + bloated.size();
    cursor = bloated.data();
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, 8, nullptr));
    EXPECT_EQ(bloated.data() + 5, cursor);
    uint32_t length = 0;
    cursor = bloated.data();
    EXPECT_TRUE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, 9, &length));
    EXPECT_EQ(3u, length);
    // A length past the end: false, the cursor at the payload.
    cursor = bloated.data();
    EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end - 1, 9, &length));
    EXPECT_EQ(bloated.data() + 5, cursor);
    cursor = bloated.data();
    EXPECT_FALSE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, end - 1));
    EXPECT_EQ(bloated.data(), cursor);          // never moved past the end
    EXPECT_TRUE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, end));
    EXPECT_EQ(end, cursor);

    // Written with an unknown length, patched by the end.
    TArray<uint8_t> out;
    unsigned slot = 0;
    MsChunkWrite(MAP_STAGE_BLOAT, 4, 0, &slot, &out);
    const uint8_t payload[6] = {};
    out.Append(payload, 6);
    MsChunkEnd(MAP_STAGE_BLOAT, slot, &out);
    ASSERT_EQ(11u, out.Count());
    EXPECT_EQ(1u, slot);
    EXPECT_EQ(4, out[0]);
    EXPECT_EQ(6, out[1]);
    TArray<uint8_t> strip;
    MsChunkWrite(MAP_STAGE_STRIP, 4, 99, nullptr, &strip);
    EXPECT_EQ(1u, strip.Count());
}

TEST(MapFormat, ProgressRanges) {
    struct Seen {
        std::vector<float> values;
    } seen;
    MsProgress progress;
    MsProgressInit(&progress, [](unsigned, void* user, float v) { static_cast<Seen*>(user)->values.push_back(v); },
                   &seen);
    MsProgressPush(&progress, 0.5f);
    MsProgressPush(&progress, 0.5f);
    MsProgressPop(&progress);
    MsProgressPop(&progress);
    MsProgressPush(&progress, 0.5f);
    MsProgressPop(&progress);
    ASSERT_EQ(3u, seen.values.size());
    EXPECT_FLOAT_EQ(0.25f, seen.values[0]);
    EXPECT_FLOAT_EQ(0.5f, seen.values[1]);
    EXPECT_FLOAT_EQ(1.0f, seen.values[2]);
}

TEST(MapFormat, DependencyLists) {
    TestLogLines log;
    // A trailing fragment without its terminator is ignored; the old
    // signature is read too.
    std::vector<uint8_t> list = TestMapDeps({L"a.dds", L"b"}, 0x76981124);
    list.push_back('c');
    list.push_back(0);
    TArray<wchar_t> names;
    names.Add(L'x');
    names.Add(0);
    ASSERT_TRUE(MapPath((unsigned)list.size(), list.data(), &names));
    EXPECT_EQ(std::wstring(L"x\0a.dds\0b\0", 10), std::wstring(names.Ptr(), names.Count()));

    // A name of 260 characters undoes the call.
    list = TestMapDeps({L"ok", std::wstring(260, L'n')});
    EXPECT_FALSE(MapPath((unsigned)list.size(), list.data(), &names));
    EXPECT_EQ(10u, names.Count());
    EXPECT_TRUE(log.Saw(L"MapPath: Invalid filename"));

    struct {
        std::vector<uint8_t> bytes;
        const wchar_t* line;
    } bad[] = {
        {{0x30, 0x98, 0x93, 0x29}, L"MapPath: Invalid size"},
        {TestMapDeps({L"a"}, 0x12345678), L"MapPath: Invalid signature (expected 29939830, found 12345678)"},
        {TestMapDeps({L"a"}, 0x29939830, 2), L"MapPath: Invalid version (found 2, expected 1)"},
    };
    for (auto& k : bad) {
        EXPECT_FALSE(MapPath((unsigned)k.bytes.size(), k.bytes.data(), &names));
        EXPECT_TRUE(log.Saw(k.line)) << std::string(k.line, k.line + wcslen(k.line));
    }

    // Written with the current signature, read back the same.
    TArray<uint8_t> written;
    MapPathWrite(L"one\0two\0", &written);
    EXPECT_EQ(TestMapDeps({L"one", L"two"}), std::vector<uint8_t>(written.begin(), written.end()));
}

TEST(MapFormat, HeaderAndParameters) {
    TestLogLines log;
    std::vector<uint8_t> header = TestMapHeader();
    EXPECT_TRUE(MapHeaderCheck((unsigned)header.size(), header.data()));
    EXPECT_FALSE(MapHeaderCheck(7, header.data()));
    EXPECT_FALSE(log.Saw(L"Map incorrect header version"));
    header = TestMapHeader(2);
    EXPECT_FALSE(MapHeaderCheck((unsigned)header.size(), header.data()));
    EXPECT_TRUE(log.Saw(L"Map incorrect header version (found 2, expected 3)"));

    const float rect[4] = {-3072, 0, 6144, 3072};
    const uint32_t words[4] = {1, 2, 3, 0xFFFFFFFF};
    MapParams params;
    std::vector<uint8_t> bytes = TestMapParams(rect, 0, words, L"maps\\one.map");
    ASSERT_TRUE(MapParamsLoad(&params, L"maps\\one.map", (unsigned)bytes.size(), bytes.data()));
    EXPECT_EQ(1u, MapParamsContentLevel(params));
    EXPECT_EQ(0u, params.flags & MAP_FLAG_CONTENT_HIGH);
    EXPECT_EQ(3u, params.layerWords[2]);
    EXPECT_EQ(0xFFFFFFFFu, params.layerWords[3]);
    EXPECT_EQ(6144.0f, params.rect.x1);
    bytes = TestMapParams(rect, 3u << 24, words, L"maps\\one.map");
    ASSERT_TRUE(MapParamsLoad(&params, L"maps\\one.map", (unsigned)bytes.size(), bytes.data()));
    EXPECT_EQ(MAP_FLAG_CONTENT_HIGH, params.flags & MAP_FLAG_CONTENT_HIGH);
    // Another name unmasks other words.
    ASSERT_TRUE(MapParamsLoad(&params, L"maps\\two.map", (unsigned)bytes.size(), bytes.data()));
    EXPECT_NE(3u, params.layerWords[2]);

    // Rectangles that cannot size a map, and short or foreign data.
    const float bad[][4] = {
        {0, 0, NAN, 3072},       {0, 0, INFINITY, 3072}, {0, 0, 3000, 3072},
        {0, 0, 0, 3072},         {3072, 0, 0, 3072},     {0, 0, 3072 * 128.0f, 3072},
    };
    for (auto& r : bad) {
        bytes = TestMapParams(r, 0, words, L"x");
        EXPECT_FALSE(MapParamsLoad(&params, L"x", (unsigned)bytes.size(), bytes.data())) << r[2];
    }
    const float widest[4] = {0, 0, 3072 * 127.0f, 3072};
    bytes = TestMapParams(widest, 0, words, L"x");
    EXPECT_TRUE(MapParamsLoad(&params, L"x", (unsigned)bytes.size(), bytes.data()));
    EXPECT_FALSE(MapParamsLoad(&params, L"x", 40, bytes.data()));
    bytes = TestMapParams(widest, 0, words, L"x", 1);
    EXPECT_FALSE(MapParamsLoad(&params, L"x", (unsigned)bytes.size(), bytes.data()));

    // Created from dimensions: centred on whole chunks, the odd one on the
    // positive side.
    const float dims[2] = {9216, 3072};
    MapParamsCreate(&params, dims);
    EXPECT_EQ(-3072.0f, params.rect.x0);
    EXPECT_EQ(6144.0f, params.rect.x1);
    EXPECT_EQ(0.0f, params.rect.y0);
    EXPECT_EQ(3072.0f, params.rect.y1);
    EXPECT_EQ(0x03000020u, params.flags);
}

}  // namespace
