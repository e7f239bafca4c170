// Frame fonts and text styles: definitions resolved through the renderer's
// fonts with the set, step and index fallbacks, the scale factor, flushes
// on every language or step change, and the style table.
#include <gtest/gtest.h>

#include "base/rtl/handle.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grtest.h"
#include "tests/support/testsupport.h"

namespace {

class FrameFont : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        FrameFontResetDefinitions();
        FrameRectReset();
    }
    void TearDown() override {
        FrameFontResetDefinitions();
        FrameRectReset();
        GrTest::TearDown();
    }
    // Indices 0..count-1 of (set, step), cell height base + index, no
    // glyph files (the renderer's default font at that height), effects
    // 0x10 + index.
    static void Define(int set, int step, unsigned count, unsigned base) {
        for (unsigned i = 0; i < count; ++i) {
            FrameFontExtents extents = {8, base + i};
            FrameFontCreate(set, step, i, 0x10 + i, &extents, 0, nullptr, nullptr);
        }
    }
    static float Height(unsigned index, unsigned* effects = nullptr) {
        HGrFont font = nullptr;
        float height = 0;
        FrameFontGet(index, &font, &height, effects);
        EXPECT_NE(nullptr, font);
        if (font)
            HandleClose(font);
        return height;
    }
};

}  // namespace

TEST_F(FrameFont, FallbacksOfSetStepAndIndex) {
    Define(0, 0, 8, 10);
    Define(0, 1, 8, 12);
    Define(0, 2, 8, 15);
    unsigned effects = 0;
    EXPECT_FLOAT_EQ(13.0f, Height(3, &effects));
    EXPECT_EQ(0x13u, effects);
    // Index 9 of 0-7: font 7's font and height, no effect flags.
    EXPECT_FLOAT_EQ(17.0f, Height(9, &effects));
    EXPECT_EQ(0u, effects);
    EXPECT_FLOAT_EQ(1.0f, FrameGetFontScale());

    // Set 3 has nothing: set 0's fonts.  Step 5 of three: step 2.
    FrameFontSetLanguage(3);
    FrameFontSetScale(5);
    EXPECT_FLOAT_EQ(15.0f, Height(0));
    EXPECT_FLOAT_EQ(1.5f, FrameGetFontScale());
    // The grid follows the factor.
    FrameRectComputeRootSize(1920, 1080);
    EXPECT_NEAR(1.0f / 1.5f, FrameGetPixelSize(), 1e-6f);
    EXPECT_NEAR(15.0f / 1.5f, Height(0), 1e-4f);   // pixels times the grid step

    FrameFontSetScale(-1);
    EXPECT_FLOAT_EQ(0.9f, FrameGetFontScale());
    {
        AssertCapture capture;
        FrameFontSetScale(-10);
        EXPECT_FLOAT_EQ(1.0f, FrameGetFontScale());
        EXPECT_TRUE(capture.saw("s_curScale > -10"));
    }
    FrameFontSetScale(0);
    FrameRectReset();

    // An undefined index falls to the nearest defined one below it.
    FrameFontExtents tall = {8, 40};
    FrameFontCreate(1, 0, 4, 0, &tall, 0, nullptr, nullptr);
    FrameFontSetLanguage(1);
    EXPECT_FLOAT_EQ(40.0f, Height(6));
    {
        AssertCapture capture;
        HGrFont font = nullptr;
        FrameFontGet(2, &font, nullptr, nullptr);   // nothing at or below 2
        EXPECT_EQ(nullptr, font);
        EXPECT_TRUE(capture.saw("(*fontDataArray)[fontDataIndex].height != 0"));
    }
}

TEST_F(FrameFont, FontsAreSharedUntilEveryLanguageChange) {
    Define(0, 0, 2, 10);
    HGrFont a = nullptr, b = nullptr, c = nullptr;
    FrameFontGet(1, &a, nullptr, nullptr);
    FrameFontGet(1, &b, nullptr, nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_NE(a, b);                                // a new handle each time
    EXPECT_EQ(HandleGetObject(a, HandleKey("grfo")), HandleGetObject(b, HandleKey("grfo")));   // of one font
    FrameFontSetLanguage(0);                        // the same value still flushes
    FrameFontGet(1, &c, nullptr, nullptr);
    EXPECT_NE(HandleGetObject(a, HandleKey("grfo")), HandleGetObject(c, HandleKey("grfo")));
    HandleClose(a);
    HandleClose(b);
    HandleClose(c);

    // Nothing defined at all: the default font at height 14.
    FrameFontResetDefinitions();
    EXPECT_FLOAT_EQ(14.0f, Height(5));
}

TEST_F(FrameFont, DefinitionGuardsAndStyles) {
    {
        AssertCapture capture;
        FrameFontExtents flat = {8, 0};
        FrameFontCreate(0, 0, 0, 0, &flat, 0, nullptr, nullptr);
        EXPECT_TRUE(capture.saw("extents.y"));
        FrameFontExtents ok = {8, 10};
        FrameFontCreate(0, 0, 0, 0, &ok, 1, nullptr, nullptr);
        EXPECT_TRUE(capture.saw("!fileCount || filenames"));
        const wchar_t* names[] = {L"a.fnt"};
        FrameFontCreate(0, 0, 0, 0, &ok, 1, names, nullptr);
        EXPECT_TRUE(capture.saw("!fileCount || charRange"));
        FrameFontRange range = {0x20, 0x7E};
        FrameFontCreate(0, 0, 0, 0, &ok, 1, names, &range);
        EXPECT_EQ(3u, capture.count());
        FrameFontCreate(0, 0, 0, 0, &ok, 1, names, &range);
        EXPECT_TRUE(capture.saw("data->fileCount == 0"));
    }

    // No style: the default; beyond the last: the last.
    FrameTextStyle none = FrameTextStyleGet(4);
    EXPECT_EQ(0xFFFFFFFFu, none.color);
    FrameTextSetStyleData(2, 1, 0x8, 0xFF102030u, L"Bold");
    FrameTextSetStyleData(3, 0, 0, 0x80FFFFFFu, L"");
    EXPECT_EQ(0xFFFFFFFFu, FrameTextStyleGet(0).color);     // grown over
    EXPECT_EQ(0x80FFFFFFu, FrameTextStyleGet(9).color);
    EXPECT_EQ(2, FrameTextFindFontTag(L"bOLD"));
    EXPECT_EQ(3, FrameTextFindFontTag(L""));
    EXPECT_EQ(-1, FrameTextFindFontTag(L"Italic"));
    AssertCapture capture;
    FrameTextSetStyleData(5, 0, 0, 0x00FFFFFFu, nullptr);
    EXPECT_TRUE(capture.saw("color.a != 0"));
    EXPECT_EQ(0x80FFFFFFu, FrameTextStyleGet(5).color);
    EXPECT_EQ(-1, FrameTextFindFontTag(nullptr));
    EXPECT_TRUE(capture.saw("textMlFontTag"));
    FrameTextStyleGetHeight(FRAME_TEXT_STYLE_DEFAULT);
    EXPECT_TRUE(capture.saw("style != FRAME_TEXT_STYLE_DEFAULT"));
}
