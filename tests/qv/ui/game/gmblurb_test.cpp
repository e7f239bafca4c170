// Blurb notices in the game view's kind of frame queue, on the screen
// harness's stepped time: nothing shown without a line, the sound only for
// a line into an empty list, the 21 seconds restarted by a line while
// shown, the fade out, a click dismissing at once and a cleared list
// starting afresh.
#include <gtest/gtest.h>

#include "base/rtl/file.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclion.h"
#include "qv/ui/game/gmblurb.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uiplacementcontainer.h"
#include "support/screentest.h"

namespace {

class QvUiGmBlurb : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        s_sounds = 0;
        UiSetPlaySoundHook(SoundHook);
        CharCliOnValueTextClear();
        UiFrameQueueParam param = {0};
        m_queue = Create("Blurb", UiFrameQueueProc, {312, 300, 712, 500}, 0, &param);
        const UiPlacementItemParam item = {0, 1, GmBlurbProc, nullptr};
        FrameSendMessage(m_queue, UI_FRAME_QUEUE_MSG_ENQUEUE, (uintptr_t)&item, (uintptr_t)&m_blurb);
        Step();
    }
    void TearDown() override {
        UiSetPlaySoundHook(nullptr);
        CharCliOnValueTextClear();
        ScreenTest::TearDown();
    }
    static void SoundHook(const wchar_t* name, bool) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_BLURB_SOUND, path);
        if (name && wcscmp(name, path) == 0)
            ++s_sounds;
    }
    void Seconds(float seconds) {
        for (float t = 0; t < seconds; t += 0.25f)
            Step(250);
    }
    unsigned Lines() {
        unsigned count = 0;
        const unsigned list = FrameGetChild(m_blurb, GM_BLURB_CHILD_LIST);
        for (unsigned item = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); item;
             item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item))
            count += !FrameIsDestroying(item);
        return count;
    }
    static inline unsigned s_sounds = 0;
    unsigned m_queue = 0, m_blurb = 0;
};

TEST_F(QvUiGmBlurb, StaysTwentyOneSecondsFromTheLastLine) {
    ASSERT_NE(0u, m_blurb);
    EXPECT_FALSE(FrameIsShown(m_blurb)) << "no line, nothing shown";
    CharCliOnValueTextAdd(TextEncodeId(5), 0);
    Seconds(1.5f);
    EXPECT_TRUE(FrameIsShown(m_blurb));
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(m_blurb));
    EXPECT_EQ(1u, s_sounds);
    Seconds(10);
    CharCliOnValueTextAdd(TextEncodeId(6), 0);     // restarts the stay, no sound
    EXPECT_EQ(2u, Lines());
    Seconds(15);
    EXPECT_TRUE(FrameIsShown(m_blurb));
    EXPECT_EQ(1u, s_sounds);
    Seconds(12);                                   // past the 21 s stay and the 1 s fade
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(m_blurb));
    EXPECT_FALSE(FrameIsShown(m_blurb));
}

TEST_F(QvUiGmBlurb, ClickDismissesAndClearStartsAfresh) {
    CharCliOnValueTextAdd(TextEncodeId(5), GM_BLURB_LINE_FLAG_HEADING);
    CharCliOnValueTextAdd(TextEncodeId(6), 0);
    Seconds(1.5f);
    ASSERT_TRUE(FrameIsShown(m_blurb));
    Click(m_blurb);
    Step();
    EXPECT_FALSE(FrameIsShown(m_blurb));
    CharCliOnValueTextClear();
    Seconds(1.5f);
    CharCliOnValueTextAdd(TextEncodeId(7), 0);
    Seconds(1.5f);
    EXPECT_EQ(1u, Lines()) << "the cleared list starts again";
    EXPECT_TRUE(FrameIsShown(m_blurb));
    EXPECT_EQ(2u, s_sounds);
}

}  // namespace
