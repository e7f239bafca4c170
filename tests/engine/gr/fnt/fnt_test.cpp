// Glyph storage and conversion: glyph records decoded from hand-made unit
// streams and from records written independently of the reader
// (glyphwriter.h); malformed records fail without reading past their data;
// glyph tables, histograms, the profile pen, the band and page tables, the
// colour ramps' worked values and the converters.
#include <gtest/gtest.h>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/fnt/fntband.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntconv.h"
#include "engine/gr/fnt/fntgeo.h"
#include "engine/gr/fnt/fnthash.h"
#include "engine/gr/fnt/fnthist.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/fnt/glyphwriter.h"
#include "support/testsupport.h"

namespace {

struct Decoded {
    bool ok;
    uint32_t top, width, height, type, end;
    std::vector<uint8_t> pixels;
};

Decoded Decode(const std::vector<uint8_t>& data, uint32_t offset = 0) {
    Decoded d = {};
    FontRle rle;
    d.ok = rle.Open(data.data(), (uint32_t)data.size(), offset);
    d.top = rle.m_top;
    d.width = rle.m_width;
    d.height = rle.m_height;
    d.type = rle.m_rleType;
    uint8_t value;
    while (d.ok && rle.NextPixel(&value))
        d.pixels.push_back(value);
    d.ok = d.ok && !rle.Failed();
    d.end = rle.End();
    return d;
}

}  // namespace

TEST(GrFontRle, GlyphVectors) {
    struct {
        std::vector<uint8_t> bytes;
        uint32_t top, width, height, type, end;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {{0x32, 0x01, 0x07}, 2, 4, 2, 0, 3, std::vector<uint8_t>(8, 0)},
        {{0x10, 0xF0, 0x00}, 0, 2, 1, 15, 3, {255, 0}},
        {{0x20, 0x10, 0x0F, 0x05, 0x00}, 0, 3, 1, 1, 5, {255, 165, 0}},
    };
    for (auto& k : cases) {
        Decoded d = Decode(k.bytes);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(k.top, d.top);
        EXPECT_EQ(k.width, d.width);
        EXPECT_EQ(k.height, d.height);
        EXPECT_EQ(k.type, d.type);
        EXPECT_EQ(k.pixels, d.pixels);
        EXPECT_EQ(k.end, d.end);
    }

    // Run lengths: units 15, 3 give 19; 15, 15, 0 give 31 (blank rows of
    // that width, so the whole record is one run).
    for (auto& run : std::vector<std::pair<std::vector<unsigned>, unsigned>>{{{15, 3}, 19}, {{15, 15, 0}, 31}}) {
        GlyphWriter w;
        w.Small(0);
        w.Small(run.second - 1);
        w.Small(0);
        w.Unit(0);
        for (unsigned unit : run.first)
            w.Unit(unit);
        Decoded d = Decode(w.Bytes());
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(std::vector<uint8_t>(run.second, 0), d.pixels);
        EXPECT_EQ(w.Bytes().size(), d.end);
    }
}

TEST(GrFontRle, RecordsFollowOnByteBoundaries) {
    // The first record ends on a low half-byte: the second starts at byte 3.
    std::vector<uint8_t> data = {0x32, 0x01, 0x07, 0x10, 0xF0, 0x00};
    uint32_t length = 0;
    ASSERT_TRUE(FontRleRecordLength(data.data(), (uint32_t)data.size(), 0, &length));
    EXPECT_EQ(3u, length);
    EXPECT_EQ((std::vector<uint8_t>{255, 0}), Decode(data, length).pixels);

    // Writer round trip over every coding type and skips across spans.
    GlyphWriter w;
    std::vector<uint8_t> aa = {0, 102, 255, 255, 255, 247, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 165};
    w.Glyph(3, 7, 3, aa, 1);
    std::vector<uint8_t> two(40, 255);
    for (unsigned i = 10; i < 30; ++i)
        two[i] = 0;
    w.Glyph(0, 8, 5, two, 15);
    std::vector<uint8_t> bytes = w.Bytes();
    Decoded first = Decode(bytes);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(aa, first.pixels);
    Decoded second = Decode(bytes, first.end);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(two, second.pixels);
    EXPECT_EQ(bytes.size(), second.end);

    FontRle rle;
    ASSERT_TRUE(rle.Open(bytes.data(), (uint32_t)bytes.size(), 0));
    ASSERT_TRUE(rle.Skip(4));
    uint8_t value = 0;
    ASSERT_TRUE(rle.NextPixel(&value));
    EXPECT_EQ(255, value);
    EXPECT_FALSE(rle.Skip(100));        // past the record's 21 pixels
    EXPECT_FALSE(rle.Failed());
}

TEST(GrFontRle, MalformedRecordsFailInsideTheirData) {
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header cut short", {0x32}},
        {"spans cut short", {0x32, 0x01}},
        {"run extended past the data", {0x00, 0x09, 0xFF}},
        {"unknown coding type", {0x00, 0x70, 0x00}},
        {"span crossing the last pixel", {0x10, 0x00, 0x05}},
        {"type 1 code past the data", {0x20, 0x10, 0x0F}},
        {"empty data", {}},
    };
    for (auto& k : cases) {
        // An exact-size copy: any read past it would be outside the block.
        std::vector<uint8_t> data(k.bytes);
        uint32_t length = 0;
        EXPECT_FALSE(FontRleRecordLength(data.data(), (uint32_t)data.size(), 0, &length)) << k.what;
        EXPECT_FALSE(Decode(data).ok) << k.what;
        FontHistogram histogram;
        EXPECT_FALSE(histogram.Build(data.data(), (uint32_t)data.size()) && !data.empty()) << k.what;
    }
}

TEST(GrFontTables, GlyphHashChainsAndMasks) {
    struct {
        uint32_t n, mask;
    } masks[] = {{1, 0}, {2, 1}, {3, 3}, {94, 127}, {128, 127}, {129, 255}};
    for (auto& k : masks)
        EXPECT_EQ(k.mask, FontGlyphHash::MaskFor(k.n)) << k.n;

    FontGlyphHash hash;
    hash.SetMask(7);
    EXPECT_EQ(nullptr, hash.Find('A'));
    GrFontGlyph glyph = {};
    const uint16_t chars[] = {'A', 'A' + 8, 'A' + 16, 'B'};     // three share a home slot
    for (unsigned i = 0; i < 4; ++i) {
        glyph.m_offset = 100 + i;
        hash.Insert(chars[i], glyph);
    }
    for (unsigned i = 0; i < 4; ++i) {
        GrFontGlyph* found = hash.Find(chars[i]);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(100u + i, found->m_offset);
    }
    EXPECT_EQ(nullptr, hash.Find('A' + 24));
    EXPECT_EQ(nullptr, hash.Find(0));
    unsigned visited = 0, first = 0;
    hash.ForEach([&](GrFontGlyph& g, uint16_t ch) {
        if (!visited++)
            first = ch;
        EXPECT_EQ(100u + (ch == 'B' ? 3 : (ch - 'A') / 8), g.m_offset);
    });
    EXPECT_EQ(4u, visited);
    EXPECT_EQ('A' + 16u, first);        // the newest holds the home slot
}

TEST(GrFontTables, HistogramModeAndPercentiles) {
    FontHistogram histogram;
    GlyphWriter w;
    w.Solid(0, 4, 5, 165);          // 20 x 165
    w.Solid(0, 3, 2, 255);          // 6 x 255
    w.Glyph(0, 5, 1, {0, 102, 102, 0, 0}, 1);
    ASSERT_TRUE(histogram.Build(w.Bytes().data(), (uint32_t)w.Bytes().size()));
    EXPECT_EQ(20u, histogram.m_count[165]);
    EXPECT_EQ(6u, histogram.m_count[255]);
    EXPECT_EQ(2u, histogram.m_count[102]);
    EXPECT_EQ(3u, histogram.m_count[0]);
    EXPECT_EQ(165u, histogram.Mode(1, 254));
    EXPECT_EQ(165u, histogram.Percentile(1, 254, 50));
    EXPECT_EQ(102u, histogram.Percentile(1, 254, 5));
    EXPECT_EQ(255u, histogram.Percentile(200, 255, 95));

    FontHistogram empty;
    ASSERT_TRUE(empty.Build(nullptr, 0));
    EXPECT_EQ(1u, empty.Percentile(1, 254, 50));        // all-zero: first
    EXPECT_EQ(7u, empty.Mode(7, 9));                    // ties: lowest
}

TEST(GrFontTables, ProfilesAndPen) {
    // A letter with ink at columns 4-5 in the top half of a 20-row cell and
    // columns 0-5 at the bottom.
    GlyphWriter w;
    std::vector<uint8_t> pixels(6 * 20, 0);
    for (unsigned y = 0; y < 10; ++y)
        pixels[y * 6 + 4] = pixels[y * 6 + 5] = 255;
    for (unsigned y = 10; y < 20; ++y)
        for (unsigned x = 0; x < 6; ++x)
            pixels[y * 6 + x] = 255;
    w.Glyph(0, 6, 20, pixels, 1);
    const std::vector<uint8_t>& data = w.Bytes();
    GrFontProfile profile;
    ASSERT_TRUE(GrFontProfileBuild(&profile, data.data(), (uint32_t)data.size(), 0, 20, 128));
    EXPECT_EQ(1u, profile.m_profiled);
    EXPECT_EQ(4u, profile.m_left[0]);
    EXPECT_EQ(2u, profile.m_extent[0]);
    EXPECT_EQ(0u, profile.m_left[3]);
    EXPECT_EQ(6u, profile.m_extent[3]);
    // Rows leaving the cell fail instead of indexing a fifth band.
    EXPECT_FALSE(GrFontProfileBuild(&profile, data.data(), (uint32_t)data.size(), 0, 19, 128));
    EXPECT_FALSE(GrFontProfileBuild(&profile, data.data(), (uint32_t)data.size(), 0, 0, 128));

    GrFontProfile inkAt4 = {{4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {3, 0, 0, 0}, 1};
    GrFontPen pen;
    pen.Start(0);
    EXPECT_EQ(0u, pen.Place(inkAt4, 0, 1));     // the edge itself when left exceeds it
    EXPECT_EQ(7u, pen.Finish(inkAt4, 0));
    // A space right after starts at the largest band edge, not at pen x.
    EXPECT_EQ(7u, pen.Space(6));
    EXPECT_EQ(13u, pen.m_x);

    // Boxes abut; with one pixel of spacing they stand one apart.
    GrFontProfile box;
    GrFontProfileBox(&box, 9);
    for (unsigned bold = 0; bold < 2; ++bold) {
        pen.Start(0);
        EXPECT_EQ(0u, pen.Place(box, 0, 1));
        EXPECT_EQ(9u + bold, pen.Finish(box, bold));
        EXPECT_EQ(9u + bold, pen.Place(box, 0, 0));
        EXPECT_EQ(18u + 2 * bold, pen.Finish(box, bold));
    }
}

TEST(GrFontBands, BandAndPageTables) {
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const float origin[3] = {0, 0, 0};
    struct {
        Coord2u text;
        unsigned bands;
        unsigned pages;
        Coord2u lastDims;
    } cases[] = {
        {{254, 20}, 1, 1, {256, 32}},       // c = 256: one band
        {{255, 20}, 2, 1, {256, 64}},       // two bands of 32 rows on one page
        {{20, 31}, 1, 1, {32, 32}},         // width at least the band height
        {{2100, 31}, 9, 2, {64, 32}},       // 8 bands of 32 rows per page
        {{0, 21}, 1, 1, {4, 4}},            // nothing visible
        {{100, 3}, 1, 1, {128, 16}},        // aspect at most 8:1
    };
    for (auto& k : cases) {
        FontBand band;
        ASSERT_TRUE(band.Setup((float)k.text.y, origin, clip, k.text));
        unsigned count = 0;
        Coord2u bandDims;
        while (band.GetRect(count, &bandDims, nullptr, nullptr))
            ++count;
        EXPECT_EQ(k.bands, count) << k.text.x;
        FontBandPageLayout layout;
        band.GetPageLayout(&layout);
        EXPECT_EQ(k.pages, layout.pageCount) << k.text.x;
        EXPECT_EQ(k.lastDims.x, layout.lastDims.x) << k.text.x;
        EXPECT_EQ(k.lastDims.y, layout.lastDims.y) << k.text.x;
        unsigned page;
        Coord2u slot;
        band.GetSlot(count - 1, &page, &slot);
        EXPECT_EQ(k.pages - 1, page) << k.text.x;
    }

    // Adjacent bands share two columns.
    FontBand band;
    ASSERT_TRUE(band.Setup(20, origin, clip, {600, 20}));
    int32_t a[4], b[4], next = 0;
    Coord2u dims;
    ASSERT_TRUE(band.GetRect(0, &dims, a, &next));
    ASSERT_TRUE(band.GetRect(1, nullptr, b, nullptr));
    EXPECT_EQ(-1, a[0]);
    EXPECT_EQ(255, a[2]);
    EXPECT_EQ(254, next);
    EXPECT_EQ(next, b[0]);
    ASSERT_TRUE(band.GetRect(2, &dims, b, nullptr));
    EXPECT_EQ(601, b[2]);           // cut at the string's right + 1
    EXPECT_EQ(128u, dims.x);

    // Clipping in world units: half the string's width and its top row cut.
    const float tight[4] = {50, 0, 100, 19};
    ASSERT_TRUE(band.Setup(20, origin, tight, {200, 20}));
    EXPECT_EQ(50u, band.m_clip[0]);
    EXPECT_EQ(1u, band.m_clip[1]);
    EXPECT_EQ(100u, band.m_clip[2]);
    EXPECT_EQ(20u, band.m_clip[3]);
    const float outside[4] = {500, 0, 600, 20};
    ASSERT_TRUE(band.Setup(20, origin, outside, {200, 20}));
    EXPECT_EQ(0u, band.m_clip[0] | band.m_clip[1] | band.m_clip[2] | band.m_clip[3]);
}

TEST(GrFontBands, GlyphBlitClipsToCellAndBand) {
    GlyphWriter w;
    w.Solid(2, 3, 3, 255);          // rows 2-4, columns 0-2
    const std::vector<uint8_t>& data = w.Bytes();
    uint8_t band[4 * 4];
    memset(band, 0, sizeof(band));
    band[1 * 4 + 1] = 40;
    // Cell rows 1-4 shown from column 1; the band starts at cell row 1.
    const uint32_t clip[4] = {1, 1, 3, 5};
    ASSERT_TRUE(FontBlitGlyph(data.data(), (uint32_t)data.size(), 0, band, {4, 4}, 2, clip));
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 40, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    EXPECT_EQ(0, memcmp(expected, band, 16));
    // A destination near the band's edge writes only inside the band.
    uint8_t guard[4 * 4 + 4];
    memset(guard, 0, sizeof(guard));
    const uint32_t all[4] = {0, 0, 128, 21};
    ASSERT_TRUE(FontBlitGlyph(data.data(), (uint32_t)data.size(), 0, guard, {4, 4}, 3, all));
    for (unsigned i = 16; i < 20; ++i)
        EXPECT_EQ(0, guard[i]);
    EXPECT_EQ(255, guard[2 * 4 + 3]);
}

TEST(GrFontRamps, WorkedValues) {
    const uint8_t color[4] = {0x40, 0x80, 0xC0, 255};
    const uint8_t levels[4] = {0, 255, 255, 255};
    std::vector<uint32_t> ramp(FONT_RAMP_ENTRIES);
    ASSERT_TRUE(FontRampBuild(ramp.data(), 0, color, levels, nullptr));
    for (unsigned v = 0; v < 255; ++v)
        ASSERT_EQ(v << 24 | 0xC08040u, ramp[v]) << v;
    EXPECT_EQ(0xFFC08040u, ramp[255]);
    EXPECT_EQ(0x88B4783Cu, ramp[FONT_RAMP_BLENDED_BLACK + 256 * 1 + 128]);
    EXPECT_EQ(0xF0000000u, ramp[FONT_RAMP_BLENDED_BLACK + 256 * 15 + 0]);
    EXPECT_EQ(0xF8634221u, ramp[FONT_RAMP_BLENDED_BLACK + 256 * 15 + 128]);
    for (unsigned v = 0; v < 256; ++v)
        ASSERT_EQ(ramp[v], ramp[FONT_RAMP_BLENDED_BLACK + v]) << v;

    // Above the colour level the channels climb to the bright colour
    // (170, 255, 255).
    const uint8_t highlight[4] = {0, 128, 128, 255};
    ASSERT_TRUE(FontRampBuild(ramp.data(), 0, color, highlight, nullptr));
    EXPECT_EQ(0xFFFFFFAAu, ramp[255]);
    EXPECT_EQ(0xFFC08040u, ramp[128]);

    // The cache: one ramp per key, freed after 6000 frame ends unused.
    FontRampPurge(1);
    const uint32_t* a = FontRampFind(0, color, 0xFF00, 0xFFFF);
    EXPECT_EQ(a, FontRampFind(0, color, 0xFF00, 0xFFFF));
    EXPECT_NE(a, FontRampFind(2, color, 0xFF00, 0xFFFF));
    EXPECT_EQ(2u, FontRampCount());
    for (unsigned i = 0; i < 5999; ++i)
        FontRampPurge(0);
    FontRampFind(0, color, 0xFF00, 0xFFFF);
    FontRampPurge(0);
    FontRampPurge(0);
    EXPECT_EQ(1u, FontRampCount());     // the ramp left alone reached 6001
    for (unsigned i = 0; i < 5998; ++i)
        FontRampPurge(0);
    EXPECT_EQ(1u, FontRampCount());
    FontRampPurge(0);
    EXPECT_EQ(0u, FontRampCount());
}

TEST(GrFontRamps, ConvertersAndFallback) {
    std::vector<uint32_t> ramp(FONT_RAMP_ENTRIES);
    for (unsigned i = 0; i < FONT_RAMP_ENTRIES; ++i)
        ramp[i] = i;        // texel = table index
    uint8_t band[4 * 4] = {0};
    band[0] = 255;          // corner: its shadow falls on (1, 1)
    band[5] = 32;
    uint8_t* bandLevels[1] = {band};

    std::vector<uint16_t> page(8 * 4);
    void* pageLevels[1] = {page.data()};
    ASSERT_TRUE(FontConvert(pageLevels, {4, 0}, 8, bandLevels, {4, 4}, 1, 0x10, ramp.data(), 2));
    EXPECT_EQ(255, page[4]);                    // first row: unshadowed
    EXPECT_EQ(256 * 16 + 32, page[8 + 5]);      // under the corner: table 255 / 16 + 1
    EXPECT_EQ(256 * 3 + 0, page[16 + 6]);       // under (1, 1): table 32 / 16 + 1
    EXPECT_EQ(0, page[0]);                      // left of the origin untouched

    ASSERT_TRUE(FontConvert(pageLevels, {0, 0}, 8, bandLevels, {4, 4}, 1, 0x4, ramp.data(), 2));
    EXPECT_EQ(0, page[0]);
    EXPECT_EQ(255, page[1]);

    // Effects without a converter of their size convert plainly, with a
    // warning; bits outside the effects are not part of the key.
    LogQueue* log = LogQueueOpen(0);
    std::vector<uint32_t> wide(4 * 4);
    void* wideLevels[1] = {wide.data()};
    ASSERT_TRUE(FontConvert(wideLevels, {0, 0}, 4, bandLevels, {4, 4}, 1, 0x1 | 0x100, ramp.data(), 4));
    EXPECT_EQ(255u, wide[0]);
    EXPECT_EQ(0u, wide[1]);
    ASSERT_TRUE(FontConvert(pageLevels, {0, 0}, 8, bandLevels, {4, 4}, 1, 0x11, ramp.data(), 2));
    EXPECT_EQ(32, page[8 + 1]);
    int severity;
    std::vector<std::wstring> lines;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        lines.push_back(line);
    LogQueueClose(log);
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[0].find(L"FontConvert(): No converter available for effects 0x1"));
    EXPECT_NE(std::wstring::npos, lines[1].find(L"effects 0x11"));
    for (unsigned bytes : {1u, 2u, 4u})
        EXPECT_NE(nullptr, FontConverterFind(bytes, 0));
    EXPECT_NE(nullptr, FontConverterFind(2, 0x40));
    EXPECT_EQ(nullptr, FontConverterFind(4, 0x8));
}
