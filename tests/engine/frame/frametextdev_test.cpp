// Frame text on a real device: a wrapped Latin and CJK text laid out by the
// frame system, its line models drawn through the Direct3D proxy under an
// orthographic projection of frame units onto pixels, and read back.  The
// glyphs are solid blocks (Latin 5 x 8, CJK 8 x 10), so every line must
// show the columns of exactly its drawn characters inside the line's
// rectangle, and nothing else may be inked.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testbmp.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"

namespace {

const unsigned VIEW_W = 200, VIEW_H = 120;
const uint32_t BACKGROUND = 0x203040;

std::wstring WriteGlyphs(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(nullptr, file);
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return path;
}

class FrameTextDevice : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(VIEW_W, VIEW_H));
        FrameRectReset();
        FrameFontResetDefinitions();
        m_root = FrameCreateRoot();
        GlyphWriter latin, cjk;
        for (wchar_t c = L'a'; c <= L'z'; ++c)
            latin.Solid(2, 5, 8, 255);
        for (unsigned c = 0x3000; c <= 0x30FF; ++c)
            cjk.Solid(1, 8, 10, 255);
        std::wstring latinPath = WriteGlyphs(m_dir.file(L"latin.glyph"), latin.Bytes());
        std::wstring cjkPath = WriteGlyphs(m_dir.file(L"cjk.glyph"), cjk.Bytes());
        const wchar_t* names[2] = {latinPath.c_str(), cjkPath.c_str()};
        FrameFontRange ranges[2] = {{L'a', L'z'}, {0x3000, 0x30FF}};
        FrameFontExtents extents = {10, 12};
        FrameFontCreate(0, 0, 0, 0, &extents, 2, names, ranges);
        FrameTextSetStyleData(0, 0, 0, 0xFFFFCC88u, nullptr);
    }
    void TearDown() override {
        for (HGrModel model : m_models)
            HandleClose(model);
        m_models.clear();
        if (FrameIsValid(m_root))
            FrameDestroy(m_root);
        FrameReleasePendingIds();
        FrameFontResetDefinitions();
        FrameRectReset();
        Dx9ProxyDeviceTest::TearDown();
    }

    std::vector<uint32_t> Draw() {
        GrRect rect = {0, 0, (float)VIEW_W, (float)VIEW_H};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 100.0f);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 lift = {0, 0, 1};
        GrTransformTranslate(GR_TRANSFORM_VIEW, &lift);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        for (HGrModel model : m_models) {
            GrModelBindTransform(model);
            GrModelStoreWorldTransform(model, 0);
        }
        const unsigned clear = 0xFF000000u | BACKGROUND;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
        GrDeviceRenderModels(m_device, (unsigned)m_models.size(), m_models.data(), 0);
        std::vector<uint32_t> pixels(VIEW_W * VIEW_H, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{VIEW_W, VIEW_H}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }
    static bool Ink(uint32_t pixel) { return (pixel & 0xFFFFFF) != BACKGROUND; }

    unsigned m_root = 0;
    std::vector<HGrModel> m_models;
    TempDir m_dir;
};

}  // namespace

TEST_F(FrameTextDevice, WrappedLatinAndCjkLinesDrawInTheirBoxes) {
    // Frame units are pixels; y up from the bottom of the view.
    FrameRectF rect = {8, 8, 68, VIEW_H - 8.0f};
    const wchar_t* text = L"abc defgh ij\n\x3042\x3044\x3046\x3048\x3002\x304A\x304B\x300C\x304D";
    TArray<FrameTextLine> lines;
    TArray<HGrModel> models;
    FrameTextParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &lines, nullptr};
    FrameLayoutText(m_root, text, ~0u, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, &models);
    ASSERT_GE(lines.Count(), 3u);
    ASSERT_EQ(lines.Count(), models.Count());
    for (HGrModel model : models)
        m_models.push_back(model);
    std::vector<uint32_t> pixels = Draw();
    std::string bmp = TestBmpPath("frame_text_lines.bmp");
    if (!bmp.empty())
        TestBmpWriteArgb(bmp, pixels.data(), VIEW_W, VIEW_H);

    std::vector<bool> claimed(pixels.size(), false);
    for (unsigned i = 0; i < lines.Count(); ++i) {
        const FrameTextLine& line = lines[i];
        // Screen rows of the line's box (rows run downward).
        int top = (int)VIEW_H - (int)line.rect.y1, bottom = (int)VIEW_H - (int)line.rect.y0;
        int left = (int)line.rect.x0, right = (int)line.rect.x1;
        unsigned inkChars = 0, wide = 0;
        for (unsigned k = 0; k < line.drawn; ++k) {
            inkChars += line.text[k] > 32;
            wide += line.text[k] >= 0x3000;
        }
        // Ink along the row through the middle of the Latin glyphs (cell
        // rows 2-9) and the CJK ones (rows 1-10): every glyph's columns, all
        // inside the box; Latin glyphs stand apart, CJK ones abut.
        int row = top + 5;
        unsigned runs = 0, inked = 0;
        for (int x = 0; x < (int)VIEW_W;) {
            if (!Ink(pixels[row * VIEW_W + x])) {
                ++x;
                continue;
            }
            int start = x;
            while (x < (int)VIEW_W && Ink(pixels[row * VIEW_W + x]))
                ++x;
            ++runs;
            inked += (unsigned)(x - start);
            EXPECT_GE(start, left) << "line " << i;
            EXPECT_LE(x, right + 1) << "line " << i;
        }
        EXPECT_EQ(5 * (inkChars - wide) + 8 * wide, inked) << "line " << i;
        if (!wide) {
            EXPECT_EQ(inkChars, runs) << "line " << i;
        }
        for (int y = top; y < bottom; ++y)
            for (int x = left; x <= right && x < (int)VIEW_W; ++x)
                if (y >= 0 && y < (int)VIEW_H && x >= 0)
                    claimed[y * VIEW_W + x] = true;
    }
    // The full stop stays with the character before it; the opening
    // bracket goes to the start of a line.
    bool stopStartsLine = false, bracketEndsLine = false;
    for (const FrameTextLine& line : lines) {
        stopStartsLine |= line.drawn && line.text[0] == 0x3002;
        bracketEndsLine |= line.drawn && line.text[line.drawn - 1] == 0x300C;
    }
    EXPECT_FALSE(stopStartsLine);
    EXPECT_FALSE(bracketEndsLine);

    unsigned stray = 0;
    for (unsigned p = 0; p < pixels.size(); ++p)
        stray += Ink(pixels[p]) && !claimed[p];
    EXPECT_EQ(0u, stray);
}
