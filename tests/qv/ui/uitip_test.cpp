// Tool-tip frames: the width a tip takes by its style (and the text's
// height at that width), and a factory tip whose content object is asked
// about its watched messages and rebuilds the text only when it says so.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ctltextml.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/ui/uitip.h"
#include "support/screentest.h"

namespace {

const unsigned WATCHED = 0x10000777;

struct Counts {
    unsigned texts = 0, messages = 0, deleted = 0;
    unsigned version = 2;
};
Counts s_counts;

class CountingContent final : public IUiTipContent {
public:
    void Delete(unsigned) override {
        ++s_counts.deleted;
        delete this;
    }
    const wchar_t* Text() override {
        ++s_counts.texts;
        return TextEncodeId(s_counts.version);
    }
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        if (hdr->msgId != WATCHED)
            return false;
        ++s_counts.messages;
        if (!param)
            return false;
        s_counts.version = (unsigned)param;
        return true;
    }
    void WatchedMessages(TArray<unsigned>* messages) override { messages->Add(WATCHED); }
};

IUiTipContent* MakeCounting(const UiTipCreateParam*) {
    return new CountingContent;
}

class QvUiTip : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s_counts = Counts();
        std::wstring words;
        for (int i = 0; i < 120; ++i)
            words += L"word ";
        SetStrings(0, {L"", L"short", L"two", L"three", words});
    }
    std::wstring Coded(unsigned frameId) {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(frameId, 0), &coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
};

TEST_F(QvUiTip, WidthByStyleAndHeightOfTheTextAtThatWidth) {
    struct {
        unsigned styles;
        float avail, width;
    } cases[] = {
        {0, 1000, 400},
        {UI_TIP_STYLE_NARROW, 1000, 200},
        {UI_TIP_STYLE_WIDE, 1000, 600},
        {UI_TIP_STYLE_WIDE, 300, 600},
    };
    std::vector<float> heights;
    float borders = -1;   // the tip's borders, the same for every style
    for (auto& k : cases) {
        unsigned tip = Create("tip", UiTipTextProc, {0, 0, 10, 10}, k.styles, (void*)TextEncodeId(4));
        StepUntil([&] { return !Coded(tip).empty(); }, 5);
        // The text is measured once it has arrived (the string file is read
        // in the background).
        EXPECT_TRUE(SettleTexts());
        Step();
        FrameSizeF avail = {k.avail, 700};
        FrameSizeF size = FrameCalcDims(tip, &avail);
        if (borders < 0)
            borders = size.w - k.width;
        // Never wider than offered.
        EXPECT_FLOAT_EQ(size.w, std::min(k.avail, k.width + borders)) << k.styles << " " << k.avail;
        heights.push_back(size.h);
        FrameDestroy(tip);
    }
    EXPECT_GE(borders, 0.0f);
    EXPECT_LT(borders, 40.0f);
    // The long text wraps: the narrower the tip, the taller.
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[0], heights[2]);
    EXPECT_GT(heights[3], heights[2]);
}

TEST_F(QvUiTip, FactoryTipRebuildsOnlyWhenTheContentSaysSo) {
    UiTipCreateParam param = {MakeCounting};
    unsigned tip = Create("tip", UiTipFactoryProc, {0, 0, 300, 100}, 0, &param);
    EXPECT_EQ(s_counts.texts, 1u);
    std::wstring first = Coded(tip);
    EXPECT_EQ(first, TextEncodeId(2));

    FrameBroadcastMessage(WATCHED, 0, 0);
    EXPECT_EQ(s_counts.messages, 1u);
    EXPECT_EQ(s_counts.texts, 1u);
    FrameBroadcastMessage(WATCHED, 3, 0);
    EXPECT_EQ(s_counts.messages, 2u);
    EXPECT_EQ(s_counts.texts, 2u);
    EXPECT_EQ(Coded(tip), TextEncodeId(3));

    FrameDestroy(tip);
    EXPECT_EQ(s_counts.deleted, 1u);
    // Gone with its frame: no longer asked.
    FrameBroadcastMessage(WATCHED, 1, 0);
    EXPECT_EQ(s_counts.messages, 2u);

    // A record without a factory is refused, not called.
    AssertCapture capture;
    UiTipCreateParam empty = {nullptr};
    unsigned bad = Create("bad", UiTipFactoryProc, {0, 0, 300, 100}, 0, &empty);
    EXPECT_TRUE(capture.saw("createParam.factory"));
    FrameDestroy(bad);
}

}  // namespace
