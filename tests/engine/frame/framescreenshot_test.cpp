// A window-like frame on a real device, drawn by the render cache at one
// frame unit per pixel and read back: a nine-slice panel, a title decoded
// from a string file, a row of image-list icons in a dashed outline,
// wrapped Latin and CJK text and a tool tip hanging from the icon row.  The
// textured parts are compared with the software reference; the text
// (solid glyph blocks in a colour no art texel has) is checked line by
// line and the outline dash by dash.  The picture is kept as
// frame_window.bmp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/prop.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "tests/engine/frame/framedevtest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "support/teststrings.h"

namespace {

const uint32_t INK = 0xFFFFFFFFu, OUTLINE = 0xFFFFFF00u;

// Only text is this blue: the art's blue is 0x40 or 0xC0, the clear
// colour's 0x48 and the outline's none.
bool Ink(uint32_t pixel) { return (pixel & 0xFF) >= 0xF0; }

void ScreenshotWriteFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(nullptr, file);
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

// The tool tip: 160 x 40 units of the panel art.
struct Tip {
    std::wstring art;
    HGrModel model = nullptr;
};
Tip* s_tip;

int ScreenshotTipProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return 0;
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        q->result->w = 160;
        q->result->h = 40;
        return 1;
    }
    if (hdr->msgId == FRAME_MSG_CONTENT && s_tip) {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (rec->layerMask & 1u << 1) {
            FrameRectF rect = rec->clientRect;
            FrameSetContentArtRect(hdr->frameId, &rect, {8, 8, 8, 8}, s_tip->art.c_str(), {64, 64}, 7, 0, 1,
                                   &s_tip->model);
        }
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class FrameScreenshotDevice : public FrameDrawDevice {
protected:
    void SetUp() override {
        FrameDrawDevice::SetUp();
        if (HasFatalFailure())
            return;
        FrameFontResetDefinitions();
        // Solid glyphs: Latin 5 x 8 (capitals too), CJK 8 x 10.
        GlyphWriter latin, cjk;
        for (wchar_t c = L'A'; c <= L'z'; ++c)
            latin.Solid(2, 5, 8, 255);
        for (unsigned c = 0x3000; c <= 0x30FF; ++c)
            cjk.Solid(1, 8, 10, 255);
        std::wstring latinPath = m_dir.file(L"latin.glyph"), cjkPath = m_dir.file(L"cjk.glyph");
        ScreenshotWriteFile(latinPath, latin.Bytes());
        ScreenshotWriteFile(cjkPath, cjk.Bytes());
        const wchar_t* names[2] = {latinPath.c_str(), cjkPath.c_str()};
        FrameFontRange ranges[2] = {{L'A', L'z'}, {0x3000, 0x30FF}};
        FrameFontExtents extents = {10, 12};
        FrameFontCreate(0, 0, 0, 0, &extents, 2, names, ranges);
        FrameTextSetStyleData(0, 0, 0, INK, nullptr);

        // One string file of four strings in a test archive.
        ASSERT_TRUE(m_strings.Open(m_dir.file(L"Qv.dat"), 4));
        ASSERT_TRUE(m_strings.Set(0, {L"zero", L"one", L"Inventory", L"three"}));
    }
    void TearDown() override {
        FrameTipSetOwner(nullptr);
        s_tip = nullptr;
        FrameDrawDevice::TearDown();
        FrameFontResetDefinitions();
        TextReleaseFrameBuffers();
        m_strings.Close();
    }

    TestStringArchive m_strings;
};

}  // namespace

TEST_F(FrameScreenshotDevice, WindowWithTitleIconsTextAndTip) {
    std::wstring panel = Art(L"panel.bmp", 64, 64);

    // Three 32 x 32 icons, each blitted from its own corner of a source
    // texture; one image per page.
    HFrameImageList list = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {32, 32}, 0));
    ASSERT_NE(nullptr, list);
    std::vector<uint32_t> source = ArtTexels(64, 64);
    void* bits[1] = {source.data()};
    HGrTexture sourceTexture = Keep(GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {64, 64}, 1,
                                                    GR_TEXTURE_ENABLE_MODIFICATION));
    const Coord2u corners[3] = {{0, 0}, {16, 8}, {32, 24}};
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_EQ(i, FrameImageListAllocImage(list));
        FrameImageListDraw(list, i, sourceTexture, corners[i], 0, 0);
    }
    GrDeviceEndFrame(m_device);

    // The window, its title decoded from the string file.
    m_scripts.emplace_back(new FrameScript);
    FrameScript* script = m_scripts.back().get();
    script->name = "window";
    script->logBroadcasts = false;
    unsigned w = FrameCreate(0, 0, 0, TestProc, script, nullptr);
    ASSERT_NE(0u, w);
    Place(w, {100, 150, 600, 650});
    FrameSetTitle(w, TextEncodeId(2));
    ASSERT_TRUE(WaitUntil([&] {
        TextCacheUpdate(16);
        return std::wstring(FrameGetTitle(w)) == L"Inventory";
    }));

    // Content rectangles are the window's own, from its bottom-left corner.
    const float ox = 100, oy = 150;
    const FrameRectF body = {0, 0, 500, 500}, titleRect = {20, 465, 480, 490}, textRect = {30, 150, 130, 370},
                     outlineBox = {20, 380, 152, 432};
    FrameRectF box = outlineBox;
    const float iconX[3] = {30, 70, 110};
    const wchar_t* text = L"Abc defgh ijklm nopq\n\x3042\x3044\x3046\x3048\x3002\x304A\x304B\x300C\x304D"
                          L"\x304F\x3051\x3053\x3055\x3057\x3059\x305B\x305D";
    HGrModel models[4] = {};
    TArray<FrameTextLine> titleLines, lines;
    script->handler = [&](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (rec->layerMask & 1u << 1)
            FrameSetContentArtRect(hdr->frameId, &body, {16, 12, 20, 24}, panel.c_str(), {64, 64}, 7, 0, 1,
                                   &models[0]);
        if (rec->layerMask & 1u << 2) {
            for (unsigned i = 0; i < 3; ++i) {
                FrameRectF icon = {iconX[i], 390, iconX[i] + 32, 422};
                FrameAddContentModel(hdr->frameId, &icon, list, i, 2, &models[1 + i]);
            }
        }
        if (rec->layerMask & 1u << 3) {
            FrameRectF outline = outlineBox;
            FrameOutlineRecord record = {hdr->frameId, &outline, OUTLINE, 0xF0F0F0F0u, 3, nullptr};
            FrameAddContentModelEx(&record);
        }
        if (rec->layerMask & 1u << 4) {
            FrameTextParams title = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &titleLines, nullptr};
            FrameSetText(hdr->frameId, FrameGetTitle(hdr->frameId), ~0u, &titleRect, 0, FRAME_TEXT_STYLE_DEFAULT,
                         0, 0, &title, nullptr, 4);
            FrameTextParams params = {FRAME_TEXT_PARAM_LINES, nullptr, nullptr, &lines, nullptr};
            FrameSetText(hdr->frameId, text, ~0u, &textRect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, nullptr,
                         4);
        }
        return true;
    };

    // The icon row owns a tip, placed by default with its bottom-left
    // corner on the row's top-right one.
    m_scripts.emplace_back(new FrameScript);
    m_scripts.back()->name = "icons";
    m_scripts.back()->logBroadcasts = false;
    unsigned row = FrameCreate(0, w, 0, TestProc, m_scripts.back().get(), nullptr);
    ASSERT_NE(0u, row);
    Place(row, {130, 540, 242, 590});
    Tip tip;
    tip.art = panel;
    s_tip = &tip;
    FrameSetTip(row, 0, ScreenshotTipProc, nullptr, 0);
    FrameTipSetOwner(FrameGetRecord(row));
    unsigned tipFrame = FrameGetChild(0, FRAME_TIP_CHILD_ID);
    ASSERT_NE(0u, tipFrame);
    const FrameRectPart& placed = FrameGetRecord(tipFrame)->m_rect;
    ASSERT_FLOAT_EQ(242.0f, placed.m_place[0]);
    ASSERT_FLOAT_EQ(590.0f, placed.m_place[1]);
    const FrameRectF tipRect = {242, 590, 402, 630};
    Place(tipFrame, tipRect);

    std::vector<uint32_t> pixels = Render();
    for (HGrModel model : models)
        ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, tip.model);
    std::string bmp = TestBmpPath("frame_window.bmp");
    if (!bmp.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(bmp, pixels.data(), WIDTH, HEIGHT)) << bmp;
    }

    // Textured parts against the reference, the tip drawn last (on top).
    RefTexture panelRef;
    panelRef.width = panelRef.height = 64;
    panelRef.texels = ArtTexels(64, 64);
    panelRef.clampU = panelRef.clampV = true;
    RefTexture pages[3];
    for (unsigned i = 0; i < 3; ++i) {
        pages[i].width = pages[i].height = 32;
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x)
                pages[i].texels.push_back(source[(corners[i].y + y) * 64 + corners[i].x + x]);
        pages[i].clampU = pages[i].clampV = true;
    }
    RefTarget reference(WIDTH, HEIGHT, CLEAR);
    AddReference(&reference, models[0], &panelRef, ox, oy);
    for (unsigned i = 0; i < 3; ++i)
        AddReference(&reference, models[1 + i], &pages[i], ox, oy);
    AddReference(&reference, tip.model, &panelRef, tipRect.x0, tipRect.y0);
    for (HGrModel model : models)
        HandleClose(model);
    HandleClose(tip.model);
    tip.model = nullptr;

    // Text and outline are no triangles of the reference: their places are
    // taken out of the comparison and checked apart.
    std::vector<uint32_t> compared = pixels;
    std::vector<bool> claimed(pixels.size(), false);
    auto cover = [&](FrameRectF r, int margin, bool text) {
        r = {r.x0 + ox, r.y0 + oy, r.x1 + ox, r.y1 + oy};
        for (int y = (int)HEIGHT - (int)r.y1 - margin; y < (int)HEIGHT - (int)r.y0 + margin; ++y)
            for (int x = (int)r.x0 - margin; x <= (int)r.x1 + margin; ++x)
                if (x >= 0 && y >= 0 && x < (int)WIDTH && y < (int)HEIGHT) {
                    compared[y * WIDTH + x] = reference.pixels[y * WIDTH + x];
                    if (text)
                        claimed[y * WIDTH + x] = true;
                }
    };
    // Each line shows the columns of exactly its drawn characters inside
    // its box, along a row through the Latin (rows 2-9) and CJK (1-10)
    // glyphs.
    auto checkLine = [&](const FrameTextLine& line, const char* what) {
        int top = (int)HEIGHT - (int)(line.rect.y1 + oy);
        unsigned chars = 0, wide = 0, inked = 0;
        for (unsigned k = 0; k < line.drawn; ++k) {
            chars += line.text[k] > 32;
            wide += line.text[k] >= 0x3000;
        }
        for (int x = 0; x < (int)WIDTH; ++x) {
            if (!Ink(pixels[(top + 5) * WIDTH + x]))
                continue;
            ++inked;
            EXPECT_GE(x, (int)(line.rect.x0 + ox)) << what;
            EXPECT_LE(x, (int)(line.rect.x1 + ox)) << what;
        }
        EXPECT_EQ(5 * (chars - wide) + 8 * wide, inked) << what;
        cover(line.rect, 0, true);
    };
    ASSERT_EQ(1u, titleLines.Count());
    EXPECT_EQ(L"Inventory", std::wstring(titleLines[0].text, titleLines[0].drawn));
    checkLine(titleLines[0], "title");
    ASSERT_GE(lines.Count(), 4u);
    unsigned cjkLines = 0;
    for (const FrameTextLine& line : lines) {
        EXPECT_GE(line.rect.x0, textRect.x0);
        EXPECT_LE(line.rect.x1, textRect.x1 + 1);
        cjkLines += line.drawn && line.text[0] >= 0x3000;
        checkLine(line, "text");
    }
    EXPECT_GE(cjkLines, 2u);                // the CJK paragraph wraps too
    unsigned stray = 0;
    for (unsigned p = 0; p < pixels.size(); ++p)
        stray += Ink(pixels[p]) && !claimed[p];
    EXPECT_EQ(0u, stray);

    cover(box, 2, false);
    box = {box.x0 + ox, box.y0 + oy, box.x1 + ox, box.y1 + oy};
    RefComparison c = RefCompare(reference, compared.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();
    EXPECT_GE(c.referenceCovered, 250000u);
    EXPECT_EQ(0u, DashErrors(pixels, box, OUTLINE));

    if (!bmp.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(TestBmpPath("frame_window_ref.bmp"), reference.pixels.data(), WIDTH, HEIGHT));
    }
}
