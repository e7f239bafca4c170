// The preview doll's download strip on the screen harness, told by the
// doll's messages which item slots are loading: the weapons' slots show
// nothing, a slot told twice keeps one icon, icons stand 28 apart after the
// text and glide to a new place over one second when another leaves, the
// text fades in with the first icon and out with the last.
#include <gtest/gtest.h>

#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "qv/ui/game/charcreate/crdownload.h"
#include "support/screentest.h"

namespace {

const uint32_t kCrDownCell[8] = {0xFF102030u, 0xFF203040u, 0xFFE04020u, 0xFF20C040u,
                                 0xFF2040E0u, 0xFFC0C020u, 0xFF20C0C0u, 0xFF808080u};

class QvUiCrDownload : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(700);
        strings[684] = L"Downloading";
        SetStrings(0, strings);
        // The icons' art: eight cells of 32 x 32, cell k in its own colour.
        TestWriteArt(122641, 128, 64, [](unsigned x, unsigned y) { return kCrDownCell[(y / 32) * 4 + x / 32]; });
        m_strip = Create("Strip", CrDownloadProc, {100, 100, 400, 24});
        SettleTexts();
        Step();
    }
    unsigned Icon(unsigned slot) const { return FrameGetChild(m_strip, slot + 1); }
    float Text() const { return FrameGetOpacity(FrameGetChild(m_strip, CR_DOWNLOAD_CHILD_TEXT)); }
    // Where the first icon stands: after the text and a gap of 4.
    float FirstX() const {
        const FrameRectF text = RectOf(FrameGetChild(m_strip, CR_DOWNLOAD_CHILD_TEXT));
        return text.x1 + 4;
    }
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += 0.016f)
            Step(16);
    }
    unsigned m_strip = 0;
};

TEST_F(QvUiCrDownload, IconsComeGlideAndGo) {
    const unsigned text = FrameGetChild(m_strip, CR_DOWNLOAD_CHILD_TEXT);
    ASSERT_NE(0u, text);
    EXPECT_GT(RectOf(text).x1 - RectOf(text).x0, 10.0f);       // its measured width
    EXPECT_EQ(0.0f, Text());

    // The weapons' slots and a slot beyond the doll's show nothing.
    for (unsigned slot : {0u, 1u, 9u, 0xFFFFFFFFu})
        FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, slot, 0);
    Wait(0.6f);
    for (unsigned child = 1; child <= CR_DOWNLOAD_SLOTS + 1; ++child)
        EXPECT_EQ(0u, FrameGetChild(m_strip, child)) << child;
    EXPECT_EQ(0.0f, Text());

    // Slot 2, twice: one icon, at its place at once; the text fades in.
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, 2, 0);
    const unsigned torso = Icon(2);
    ASSERT_NE(0u, torso);
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, 2, 0);
    EXPECT_EQ(torso, Icon(2));
    Step();
    EXPECT_NEAR(FirstX(), RectOf(torso).x0, 0.5f);
    EXPECT_NEAR(24.0f, RectOf(torso).x1 - RectOf(torso).x0, 0.5f);
    Wait(0.6f);
    EXPECT_NEAR(1.0f, Text(), 0.01f);
    EXPECT_NEAR(1.0f, FrameGetOpacity(torso), 0.01f);
    // The torso's icon is image 2 of the art.
    const FramePointF middle = CentreOf(torso);
    EXPECT_EQ(kCrDownCell[2] & 0xFFFFFFu, PixelAt(Screen(), middle.x, middle.y) & 0xFFFFFFu);

    // Slot 7 joins 28 further on.
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, 7, 0);
    const unsigned feet = Icon(7);
    ASSERT_NE(0u, feet);
    Step();
    EXPECT_NEAR(FirstX() + CR_DOWNLOAD_ICON_STEP, RectOf(feet).x0, 0.5f);

    // Slot 2 done: its icon fades out and goes, slot 7 glides to the first
    // place over a second.
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_DONE, 2, 0);
    Wait(0.5f);
    const float half = RectOf(feet).x0;
    EXPECT_GT(half, FirstX() + 2);
    EXPECT_LT(half, FirstX() + CR_DOWNLOAD_ICON_STEP - 2);
    EXPECT_LT(FrameGetOpacity(torso), 0.1f);
    EXPECT_NEAR(1.0f, Text(), 0.01f);
    Wait(0.6f);
    EXPECT_FALSE(FrameIsValid(torso));
    EXPECT_NEAR(FirstX(), RectOf(feet).x0, 0.5f);

    // A slot that is not loading changes nothing; the last one takes the
    // text with it.
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_DONE, 4, 0);
    Wait(0.6f);
    EXPECT_NEAR(1.0f, Text(), 0.01f);
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_DONE, 7, 0);
    Wait(0.6f);
    EXPECT_FALSE(FrameIsValid(feet));
    EXPECT_NEAR(0.0f, Text(), 0.01f);

    // Added again while its old icon still fades out: a fresh icon.
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, 3, 0);
    const unsigned hands = Icon(3);
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_DONE, 3, 0);
    FrameSendMessage(m_strip, CR_DOWNLOAD_MSG_LOADING, 3, 0);
    Wait(0.6f);
    ASSERT_NE(0u, Icon(3));
    EXPECT_NE(hands, Icon(3));
    EXPECT_NEAR(1.0f, FrameGetOpacity(Icon(3)), 0.01f);
    EXPECT_NEAR(1.0f, Text(), 0.01f);
}

}  // namespace
