// Fonts: the default font's measures and its data against the rule that
// draws it; ranges loaded from glyph files written by the tests' own
// writer, malformed files failing their range for good, idle ranges purged
// and reloaded; accelerator layout; text models and their pages.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/glyphwriter.h"
#include "engine/gr/grfont.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtexttest.h"
#include "tools/fontgen/fontrule.h"

namespace {

class GrFontTest : public GrTest {
protected:
    void TearDown() override {
        for (HGrFont font : m_fonts)
            HandleClose(font);
        GrTest::TearDown();
    }
    HGrFont Keep(HGrFont font) {
        m_fonts.push_back(font);
        return font;
    }
    HGrFont Default() { return Keep(GrFontCreateDefault()); }
    // A fixed font of cell height 12 (spacing 1, space width 3).
    HGrFont Fixed() {
        static const uint32_t metrics[2] = {8, 12};
        return Keep(GrFontCreate(0, metrics));
    }
    std::wstring WriteFile(const wchar_t* name, const std::vector<uint8_t>& bytes) {
        std::wstring path = m_dir.file(name);
        FILE* file = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(nullptr, file);
        if (file) {
            if (!bytes.empty())
                fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }
    // Width in pixels (height = cell height) and characters that fit.
    unsigned Pixels(HGrFont font, const wchar_t* text, uint32_t flags = 0, float limit = 1e9f,
                    unsigned* chars = nullptr) {
        uint32_t metrics[2];
        GrFontGetMetrics(metrics, font);
        float width = -1;
        unsigned count = 0;
        GrFontMeasureText(font, text, (unsigned)wcslen(text), limit, (float)metrics[1], flags, &count, &width);
        if (chars)
            *chars = count;
        return (unsigned)(width + 0.5f);
    }

    TempDir m_dir;
    std::vector<HGrFont> m_fonts;
};

std::vector<std::wstring> DrainLog(LogQueue* log) {
    std::vector<std::wstring> lines;
    int severity;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(GrFontTest, DefaultFontMeasures) {
    HGrFont font = Default();
    uint32_t metrics[2];
    GrFontGetMetrics(metrics, font);
    EXPECT_EQ(18u, metrics[0]);
    EXPECT_EQ(21u, metrics[1]);
    GrFontLevels levels;
    ASSERT_TRUE(GrFontGetLevels(font, &levels));
    EXPECT_EQ(1u, levels.spacing);
    EXPECT_EQ(6u, levels.spaceWidth);
    EXPECT_EQ(GR_FONT_RANGE_MEMORY, GrFontGetRangeState(font, '!'));
    EXPECT_EQ(0xFFFFFFFFu, GrFontGetRangeState(font, ' '));

    struct {
        const wchar_t* text;
        uint32_t flags;
        unsigned pixels;
    } cases[] = {
        {L"!", 0, 2},
        {L"00", 0, 18},
        {L"00", GR_FONT_BOLD, 20},      // boxes one pixel apart
        {L"0 0", 0, 24},                // a space adds 6
        {L"0\x100", 0, 15},             // no glyph: laid out as a space
        {L"", 0, 0},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.pixels, Pixels(font, k.text, k.flags)) << (int)k.text[0];

    // Every glyph is there and no wider than the font's maximum.
    for (wchar_t ch = '!'; ch <= '~'; ++ch) {
        const wchar_t text[2] = {ch, 0};
        unsigned width = Pixels(font, text);
        EXPECT_GT(width, 0u) << (char)ch;
        EXPECT_LE(width, 18u + 1) << (char)ch;     // letters carry their spacing
    }
    // Letters tuck under each other's overhang, but never overlap.
    EXPECT_LT(Pixels(font, L"AV"), Pixels(font, L"A") + Pixels(font, L"V"));
    EXPECT_GT(Pixels(font, L"AV"), Pixels(font, L"A"));
}

TEST_F(GrFontTest, DefaultGlyphsComeFromTheirRule) {
    std::vector<uint8_t> generated = FontGenBuild();
    ASSERT_EQ(generated.size(), (size_t)GR_FONT_DEFAULT_GLYPH_BYTES);
    EXPECT_EQ(0, memcmp(generated.data(), GR_FONT_DEFAULT_GLYPHS, generated.size()));
}

TEST_F(GrFontTest, AcceleratorsAndLimits) {
    HGrFont font = Default();
    unsigned chars = 0;
    EXPECT_EQ(Pixels(font, L"A_B"), Pixels(font, L"A__B", GR_FONT_ACCELERATOR, 1e9f, &chars));
    EXPECT_EQ(4u, chars);
    EXPECT_EQ(Pixels(font, L"File"), Pixels(font, L"_File", GR_FONT_ACCELERATOR, 1e9f, &chars));
    EXPECT_EQ(5u, chars);
    EXPECT_GT(Pixels(font, L"_File"), Pixels(font, L"File"));
    // A limit below the first glyph: nothing fits.
    EXPECT_EQ(0u, Pixels(font, L"00", 0, 5.0f, &chars));
    EXPECT_EQ(0u, chars);
    EXPECT_EQ(9u, Pixels(font, L"00", 0, 12.0f, &chars));
    EXPECT_EQ(1u, chars);
    // The count ends the text as a zero character does.
    float width = 0;
    GrFontMeasureText(font, L"000", 2, 1e9f, 21.0f, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(18.0f, width);
    GrFontMeasureText(font, L"000", 2, 1e9f, 42.0f, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(36.0f, width);      // world units scale with the height
}

TEST_F(GrFontTest, RangesLoadFromGlyphFilesOnFirstUse) {
    GlyphWriter w;
    w.Solid(2, 3, 8, 255);
    w.Solid(2, 4, 8, 165);
    w.Glyph(0, 5, 1, {0, 102, 255, 255, 0}, 1);
    // Four characters, three records: a file may hold fewer.
    HGrFont font = Fixed();
    GrFontAddRange(font, '0', '4', WriteFile(L"digits.glyph", w.Bytes()).c_str());
    EXPECT_EQ(GR_FONT_RANGE_ADDED, GrFontGetRangeState(font, '0'));
    EXPECT_EQ(3u + 4 + 5 + 3, Pixels(font, L"0123"));
    EXPECT_EQ(GR_FONT_RANGE_LOADED, GrFontGetRangeState(font, '0'));
    EXPECT_EQ(3u + 3, Pixels(font, L"40"));        // past the range: a space

    // Automatic levels come from the coverage the glyphs hold.
    static const uint32_t metrics[2] = {8, 12};
    HGrFont automatic = Keep(GrFontCreate(1, metrics));
    GrFontAddRange(automatic, '0', '4', m_dir.file(L"digits.glyph").c_str());
    GrFontLevels levels;
    ASSERT_TRUE(GrFontGetLevels(automatic, &levels));
    EXPECT_EQ(GR_FONT_RANGE_ADDED, GrFontGetRangeState(automatic, '0'));     // not loaded by asking
    EXPECT_EQ(12u, Pixels(automatic, L"012"));
    ASSERT_TRUE(GrFontGetLevels(automatic, &levels));
    EXPECT_EQ(0u, levels.alphaMin);
    EXPECT_EQ(165u, levels.colorLevel);
    EXPECT_EQ(102u, levels.alphaMax);     // 90th percentile below the colour level
    EXPECT_EQ(51u, levels.inkThreshold);
    EXPECT_EQ(255u, levels.highlightLevel);
}

TEST_F(GrFontTest, MalformedGlyphFilesFailTheirRangeForGood) {
    GlyphWriter two, three;
    for (unsigned i = 0; i < 3; ++i) {
        three.Solid(0, 2, 2, 255);
        if (i < 2)
            two.Solid(0, 2, 2, 255);
    }
    std::vector<uint8_t> cut = two.Bytes();
    cut.pop_back();
    GlyphWriter low;
    low.Solid(10, 2, 5, 255);       // rows 10-14 of a 12-row cell
    GlyphWriter type;
    type.Solid(0, 2, 2, 255);
    type.Unit(0);
    type.Unit(0);
    type.Unit(0);
    type.Unit(7);                   // an unknown coding type
    struct {
        const wchar_t* file;
        std::vector<uint8_t> bytes;
        bool write;
    } cases[] = {
        {L"more.glyph", three.Bytes(), true},       // three records, two characters
        {L"cut.glyph", cut, true},
        {L"low.glyph", low.Bytes(), true},
        {L"type.glyph", type.Bytes(), true},
        {L"missing.glyph", {}, false},
    };
    for (auto& k : cases) {
        HGrFont font = Fixed();
        std::wstring path = k.write ? WriteFile(k.file, k.bytes) : m_dir.file(k.file);
        GrFontAddRange(font, '0', '2', path.c_str());
        LogQueue* log = LogQueueOpen(0);
        EXPECT_EQ(3u, Pixels(font, L"0")) << k.file;     // laid out as a space
        EXPECT_EQ(GR_FONT_RANGE_FAILED, GrFontGetRangeState(font, '0')) << k.file;
        std::vector<std::wstring> lines = DrainLog(log);
        ASSERT_EQ(1u, lines.size()) << k.file;
        EXPECT_NE(std::wstring::npos, lines[0].find(L"Failed to load font range 0x30 - 0x32")) << k.file;
        // Never retried.
        EXPECT_EQ(6u, Pixels(font, L"01")) << k.file;
        EXPECT_TRUE(DrainLog(log).empty()) << k.file;
        LogQueueClose(log);
    }
}

TEST_F(GrFontTest, IdleRangesArePurgedAndReload) {
    GlyphWriter w;
    w.Solid(0, 3, 3, 255);
    HGrFont font = Fixed();
    HGrFont builtIn = Default();
    GrFontAddRange(font, '0', '1', WriteFile(L"zero.glyph", w.Bytes()).c_str());
    GrFontEndFrame();
    EXPECT_EQ(3u, Pixels(font, L"0"));
    EXPECT_EQ(2u, Pixels(builtIn, L"!"));
    TimeAdvance(GR_FONT_RANGE_IDLE_MS);
    GrFontEndFrame();
    GrFontPurgeRanges();
    EXPECT_EQ(GR_FONT_RANGE_LOADED, GrFontGetRangeState(font, '0'));
    TimeAdvance(1);
    GrFontEndFrame();
    GrFontPurgeRanges();
    EXPECT_EQ(GR_FONT_RANGE_PURGED, GrFontGetRangeState(font, '0'));
    EXPECT_EQ(GR_FONT_RANGE_MEMORY, GrFontGetRangeState(builtIn, '!'));
    EXPECT_EQ(3u, Pixels(font, L"0"));
    EXPECT_EQ(GR_FONT_RANGE_LOADED, GrFontGetRangeState(font, '0'));
}

TEST_F(GrFontTest, TextModelsLayBandsOnSheetPages) {
    HGrFont font = Default();
    const float position[3] = {10, 20, 0.5f};
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const uint8_t color[4] = {0x40, 0x80, 0xC0, 0xFF};
    unsigned buildsBefore = GrFontGetBuildCount();
    HGrModel model = GrFontBuildModel(font, L"00", 2, 21.0f, position, clip, color, 0);
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(buildsBefore + 1, GrFontGetBuildCount());
    EXPECT_EQ(1u, GrFontGetSheetCount());
    GrModel* object = IGrModelResolve(model);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(6u, object->m_flags);
    ASSERT_EQ(1u, object->m_submodel.Count());
    unsigned count = 0, fvf = 0;
    const void* data = nullptr;
    IGrGeosetGetVertexData(object->m_submodel[0].geosetId, &count, &data, &fvf);
    ASSERT_EQ(4u, count);
    EXPECT_EQ(0x101u, fvf);
    const float* v = static_cast<const float*>(data);
    // One band of 20 columns (the string's 18 and the two seam columns) by
    // 21 rows: 19 pixels wide, one pixel per world unit.
    const float expected[4][3] = {{10, 41, 0.5f}, {29, 41, 0.5f}, {10, 20, 0.5f}, {29, 20, 0.5f}};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(expected[i][c], v[i * 5 + c]) << i << "," << c;
    // Texture coordinates: inside the page's rectangle by half a texel.
    EXPECT_FLOAT_EQ(v[0 * 5 + 3] + (20.0f - 1.0f) / 256.0f, v[1 * 5 + 3]);
    EXPECT_FLOAT_EQ(v[0 * 5 + 4] + 21.0f / 256.0f, v[2 * 5 + 4]);
    unsigned indexCount = 0, used = 0;
    const uint16_t* indices = nullptr;
    IGrGeosetGetIndexData(object->m_submodel[0].geosetId, &indexCount, &indices, &used);
    ASSERT_EQ(6u, indexCount);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(0, memcmp(quad, indices, sizeof(quad)));

    // An empty string, or one wholly outside the clip: one page, one quad
    // of zero height.
    const float away[4] = {500, 500, 600, 600};
    for (const float* c : {clip, away}) {
        HGrModel empty = GrFontBuildModel(font, c == clip ? L"" : L"00", c == clip ? 0 : 2, 21.0f, position, c,
                                          color, GR_FONT_SHADOW);
        ASSERT_NE(nullptr, empty);
        GrModel* e = IGrModelResolve(empty);
        ASSERT_EQ(1u, e->m_submodel.Count());
        IGrGeosetGetVertexData(e->m_submodel[0].geosetId, &count, &data, &fvf);
        ASSERT_EQ(4u, count);
        const float* ev = static_cast<const float*>(data);
        EXPECT_FLOAT_EQ(ev[0 * 5 + 1], ev[2 * 5 + 1]);
        HandleClose(empty);
    }

    // A long string: 600 pixels cut into three bands on one page.
    std::wstring text(67, L'0');
    HGrModel wide = GrFontBuildModel(font, text.c_str(), (unsigned)text.size(), 21.0f, position, clip, color,
                                     GR_FONT_UNDERLINE | GR_FONT_STRIKEOUT);
    ASSERT_NE(nullptr, wide);
    IGrGeosetGetVertexData(IGrModelResolve(wide)->m_submodel[0].geosetId, &count, &data, &fvf);
    EXPECT_EQ(12u, count);
    HandleClose(wide);
    HandleClose(model);

    GrFontEndFrame();
    EXPECT_EQ(0u, GrFontGetBuildCount());
    // The last font's going frees every ramp and the sheets.
    for (HGrFont f : m_fonts)
        HandleClose(f);
    m_fonts.clear();
    EXPECT_EQ(0u, FontRampCount());
    EXPECT_EQ(0u, GrFontGetSheetCount());
}

TEST_F(GrFontTest, PagesHoldCoverageThroughTheRamp) {
    // "0!" in the default font: the page's column 0 is the blank seam, the
    // glyphs follow at their origins, every texel the ramp's texel of the
    // glyph's coverage; with an underline the cell's last row is full.
    HGrFont font = Default();
    const float position[3] = {0, 0, 0};
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const uint8_t color[4] = {0x40, 0x80, 0xC0, 0xFF};
    const uint32_t base = 0xC08040u;
    for (uint32_t flags : {0u, (uint32_t)GR_FONT_UNDERLINE}) {
        HGrModel model = GrFontBuildModel(font, L"0!", 2, 21.0f, position, clip, color, flags);
        ASSERT_NE(nullptr, model);
        unsigned pitch = 0;
        Coord2u origin = {0, 0};
        uint32_t materialFlags = 0;
        const uint16_t* texels = PageTexels(IGrModelResolve(model), &pitch, &origin, &materialFlags);
        EXPECT_EQ(0x3E0u, materialFlags);
        ASSERT_NE(nullptr, texels);
        std::vector<uint8_t> coverage(21 * 13, 0);      // 11 string columns and the seams
        for (unsigned g = 0; g < 2; ++g) {
            // Glyph records of '0' and '!' from the font's own data.
            uint32_t offset = 0, length = 0;
            for (unsigned ch = '!'; ch < (g ? '!' : '0'); ++ch) {
                ASSERT_TRUE(FontRleRecordLength(GR_FONT_DEFAULT_GLYPHS, GR_FONT_DEFAULT_GLYPH_BYTES, offset, &length));
                offset += length;
            }
            FontRle rle;
            ASSERT_TRUE(rle.Open(GR_FONT_DEFAULT_GLYPHS, GR_FONT_DEFAULT_GLYPH_BYTES, offset));
            unsigned column0 = 1 + (g ? 9 : 0);
            for (unsigned y = 0; y < rle.m_height; ++y)
                for (unsigned x = 0; x < rle.m_width; ++x)
                    ASSERT_TRUE(rle.NextPixel(&coverage[(rle.m_top + y) * 13 + column0 + x]));
        }
        if (flags & GR_FONT_UNDERLINE)
            for (unsigned x = 0; x < 13; ++x)
                coverage[20 * 13 + x] = 255;
        for (unsigned y = 0; y < 21; ++y)
            for (unsigned x = 0; x < 12; ++x) {
                uint32_t v = coverage[y * 13 + x];
                uint32_t argb = v == 255 ? 0xFF000000u | base : v << 24 | base;
                uint16_t expected = (uint16_t)ImgFmtConvertColor(GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, argb);
                ASSERT_EQ(expected, texels[(origin.y + y) * pitch + origin.x + x])
                    << "flags " << flags << " row " << y << " column " << x;
            }
        HandleClose(model);
    }
}

TEST_F(GrFontTest, DeviceFrameEndsRunFontMaintenance) {
    GrDevice* device = BareDevice();
    device->m_pendingState = 0;
    HGrDevice handle = static_cast<HGrDevice>(HandleCreate(device, "HGrDevice", HandleKey("grdv")));
    HGrFont font = Default();
    const float position[3] = {0, 0, 0};
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const uint8_t color[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    GrFontEndFrame();
    HGrModel model = GrFontBuildModel(font, L"0", 1, 21.0f, position, clip, color, 0);
    HandleCloseSafe(model);
    EXPECT_EQ(1u, GrFontGetBuildCount());
    EXPECT_GE(FontRampCount(), 1u);
    GrDeviceEndFrame(handle);
    EXPECT_EQ(0u, GrFontGetBuildCount());

    // The last device going frees every colour ramp.
    HandleClose(handle);
    m_bare.clear();
    device->Release();
    EXPECT_EQ(0u, FontRampCount());
}
