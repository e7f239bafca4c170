// Text on a real device: text models of the built-in font and of a font
// read from glyph files, drawn at one texel per pixel through the
// renderer's road under an orthographic projection and read back.  Every
// pixel is the glyph's coverage taken through the colour ramp and blended
// over the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grfont.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testbmp.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtexttest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"

namespace {

const unsigned VIEW_W = 256, VIEW_H = 160;
const uint32_t BACKGROUND = 0x203040;

// A texel blended over the background as the device blends it.
uint32_t Blend(uint16_t texel, uint32_t background) {
    uint32_t a = (texel >> 12) * 17, out = 0;
    for (unsigned k = 0; k < 3; ++k) {
        uint32_t c = ((texel >> (4 * k)) & 15) * 17, b = (background >> (8 * k)) & 0xFF;
        out |= ((c * a + b * (255 - a) + 127) / 255) << (8 * k);
    }
    return out;
}

struct Line {
    const wchar_t* text;
    uint32_t flags;
};

class DxText : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(VIEW_W, VIEW_H));
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrRect rect = {0, 0, (float)VIEW_W, (float)VIEW_H};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 100.0f);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        for (HGrModel model : m_models)
            HandleClose(model);
        for (HGrFont font : m_fonts)
            HandleClose(font);
        Dx9ProxyDeviceTest::TearDown();
    }

    // Draws the lines of font at cell height, one line every `step` rows
    // from row 4, reads the frame back and checks every pixel against the
    // model's page blended over the background.  Returns the read-back.
    std::vector<uint32_t> DrawAndCheck(HGrFont font, const std::vector<Line>& lines, unsigned step) {
        uint32_t metrics[2];
        GrFontGetMetrics(metrics, font);
        const float height = (float)metrics[1];
        const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
        const uint8_t color[4] = {0x60, 0xE0, 0xF0, 0xFF};
        std::vector<uint32_t> expected(VIEW_W * VIEW_H, BACKGROUND);
        std::vector<HGrModel> models;
        for (unsigned i = 0; i < lines.size(); ++i) {
            // Lower-left corner; screen rows run downward from the top.
            const float position[3] = {4.0f, (float)VIEW_H - 4.0f - i * step - height, 1.0f};
            HGrModel model = GrFontBuildModel(font, lines[i].text, (unsigned)wcslen(lines[i].text), height,
                                              position, clip, color, lines[i].flags);
            EXPECT_NE(nullptr, model) << i;
            if (!model)
                continue;
            m_models.push_back(model);
            models.push_back(model);
            // Drawn as the interface draws it: under the current transforms.
            GrModelBindTransform(model);
            GrModel* object = IGrModelResolve(model);
            for (unsigned w = 0; w < IGrCombinerGetWorldCount(&object->m_combiner); ++w)
                GrModelStoreWorldTransform(model, w);
            unsigned pitch = 0, count = 0, fvf = 0;
            Coord2u origin = {0, 0};
            const uint16_t* texels = PageTexels(object, &pitch, &origin);
            EXPECT_NE(nullptr, texels) << i;
            if (!texels)
                continue;
            const void* data = nullptr;
            IGrGeosetGetVertexData(object->m_submodel[0].geosetId, &count, &data, &fvf);
            const float* v = static_cast<const float*>(data);
            int left = (int)(v[0] + 0.5f), top = (int)((float)VIEW_H - v[1] + 0.5f);
            unsigned columns = (unsigned)(v[5] - v[0] + 0.5f), rows = (unsigned)(v[1] - v[11] + 0.5f);
            for (unsigned y = 0; y < rows; ++y)
                for (unsigned x = 0; x < columns; ++x) {
                    int sx = left + (int)x, sy = top + (int)y;
                    if (sx >= 0 && sy >= 0 && sx < (int)VIEW_W && sy < (int)VIEW_H)
                        expected[sy * VIEW_W + sx] = Blend(texels[(origin.y + y) * pitch + origin.x + x], BACKGROUND);
                }
        }
        const unsigned clear = 0xFF000000u | BACKGROUND;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
        Dx9ProxyClear();
        GrDeviceRenderModels(m_device, (unsigned)models.size(), models.data(), 0);
        std::vector<uint32_t> pixels(VIEW_W * VIEW_H, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{VIEW_W, VIEW_H}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));

        unsigned inked = 0, wrong = 0;
        for (unsigned p = 0; p < pixels.size(); ++p) {
            inked += expected[p] != BACKGROUND;
            int worst = 0;
            for (unsigned k = 0; k < 3; ++k)
                worst = std::max(worst, abs((int)((pixels[p] >> (8 * k)) & 0xFF) -
                                            (int)((expected[p] >> (8 * k)) & 0xFF)));
            if (worst > 24 && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << p % VIEW_W << ", " << p / VIEW_W << ") read " << std::hex
                              << (pixels[p] & 0xFFFFFF) << ", expected " << expected[p];
        }
        unsigned drawnPixels = 0;
        for (uint32_t p : pixels)
            drawnPixels += (p & 0xFFFFFF) != BACKGROUND;
        EXPECT_EQ(0u, wrong) << "draws " << g_dx9Proxy.calls[DX9P_DRAW] << ", pixels off the background "
                             << drawnPixels;
        EXPECT_GT(inked, 100u);
        return pixels;
    }

    std::vector<HGrModel> m_models;
    std::vector<HGrFont> m_fonts;
    TempDir m_dir;
};

}  // namespace

// The text lines of the built-in font; the read-back is written as
// gr_text.bmp for a person to look at.
TEST_F(DxText, DefaultFontLinesOnTheDevice) {
    HGrFont font = GrFontCreateDefault();
    ASSERT_NE(nullptr, font);
    m_fonts.push_back(font);
    std::vector<Line> lines = {
        {L"Plain text 0123", 0},
        {L"Bold text 4567", GR_FONT_BOLD},
        {L"Outline text 89!", GR_FONT_OUTLINE},
        {L"Shadow text (ok)", GR_FONT_SHADOW},
        {L"Underline text", GR_FONT_UNDERLINE},
        {L"_File and _Edit", GR_FONT_ACCELERATOR},
    };
    std::vector<uint32_t> pixels = DrawAndCheck(font, lines, 25);
    std::string path = TestBmpPath("gr_text.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), VIEW_W, VIEW_H)) << path;
    }
}

// A font of cell height 12 whose digits come from a glyph file: full,
// partial and graded coverage.
TEST_F(DxText, GlyphFileFontOnTheDevice) {
    GlyphWriter w;
    w.Solid(2, 3, 8, 255);
    w.Solid(2, 4, 8, 165);
    w.Glyph(0, 5, 2, {0, 102, 151, 206, 255, 255, 231, 189, 121, 0}, 1);
    std::wstring path = m_dir.file(L"digits.glyph");
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(w.Bytes().data(), 1, w.Bytes().size(), file);
    fclose(file);
    static const uint32_t metrics[2] = {8, 12};
    HGrFont font = GrFontCreate(0, metrics);
    ASSERT_NE(nullptr, font);
    m_fonts.push_back(font);
    GrFontAddRange(font, '0', '3', path.c_str());
    DrawAndCheck(font, {{L"012 210", 0}, {L"0120", GR_FONT_UNDERLINE}, {L"21", GR_FONT_SHADOW}}, 16);
}
