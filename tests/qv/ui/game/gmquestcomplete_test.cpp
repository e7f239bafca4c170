// Completion dialog: the model and sequence of each message (medal, kind,
// party flag, completion flags), the faulty records logged and left out,
// the rewards blurb's texts, the real model system drawing the chosen model
// (a model without sequences plays for 0 s), the notes and blurb for 7 s
// and their 1 s fades, a second message replacing everything, the chat
// lines on channel 10, and the dialog going once all has faded.  The
// picture "quest_complete.bmp" shows the model, notes and blurb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/mdltex.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliint.h"
#include "qv/comm/commcli.h"
#include "qv/ui/game/gmquestcomplete.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

struct QcHeard {
    unsigned channel;
    std::wstring text;
};
std::vector<QcHeard> s_qcChat;

int QcChatListener(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == COMM_MSG_CHAT_OUTPUT) {
        if (const CommChatOutput* o = reinterpret_cast<const CommChatOutput*>(param1))
            s_qcChat.push_back({o->commType, o->codedText ? o->codedText : L""});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

enum : unsigned { QC_TEXTURE = 301200, QC_TEXT_NOTES = 700, QC_TEXT_NOTES_2 = 701 };

class QvUiQuestComplete : public ScreenTest {
protected:
    QvUiQuestComplete() { m_stringsPerFile = 65000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // The model's texture loads at once, as in the game view's tests:
        // after those, a texture load waits for the loader and the picture
        // is taken before the model shows.
        ModelHoldSyncTextures(true);
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[2] = L", ";
        strings[3] = L"nothing";
        strings[QC_TEXT_NOTES] = L"The shrine is cleansed.";
        strings[QC_TEXT_NOTES_2] = L"The gate holds.";
        strings[1237] = L"Reward: %num1% gold";
        strings[61802] = L"Reward: %num1% gold and %num2% experience";
        strings[61803] = L"Reward: %num1% gold, %num2% experience and %num3% points";
        strings[64899] = L"Reward: %num1% gold and %num3% points";
        SetStrings(0, strings);
        ASSERT_TRUE(TestWriteArt(QC_TEXTURE, 16, 16, [](unsigned x, unsigned y) {
            return ((x / 4 + y / 4) & 1) ? 0xFFE0C040u : 0xFF4060C0u;
        }));
        s_qcChat.clear();
        m_listener = Create("Chat", QcChatListener, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, COMM_MSG_CHAT_OUTPUT);
    }
    void TearDown() override {
        if (m_dialog2 && FrameIsValid(m_dialog2))
            FrameDestroy(m_dialog2);
        ModelHoldSyncTextures(false);
        ScreenTest::TearDown();
    }
    // The box model with the given sequences ({id, seconds}).
    static bool PutModel(unsigned fileId, const std::vector<std::pair<uint32_t, float>>& sequences) {
        TestMdlFile f = GmViewTestBoxModel(QC_TEXTURE);
        f.skeleton.sequences.clear();
        for (const auto& s : sequences) {
            TestMdlSequence q;
            q.id = s.first;
            q.start = 0;
            q.end = (int32_t)(s.second * 100000.0f);
            f.skeleton.sequences.push_back(q);
        }
        return TestMdlPutArchive(fileId, 2, f.Bytes());
    }
    unsigned Open() {
        m_dialog2 = Create("Complete", GmQuestCompleteProc, {0, 0, (float)WIDTH, (float)HEIGHT},
                           QUEST_COMPLETE_STYLE);
        FrameSetLayer(m_dialog2, QUEST_COMPLETE_LAYER);
        return m_dialog2;
    }
    void StepSeconds(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f)
            Step(100);
    }
    unsigned m_dialog2 = 0;
    unsigned m_listener = 0;
};

CharRecord8 Reward(uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
    return CharRecord8{{kind, a, b, c, 0, 0, 0, 0}};
}

}  // namespace

TEST(QvUiQuestCompleteChoice, ModelAndSequenceByMessageMedalAndFlags) {
    TestLogLines log;
    const struct {
        unsigned msg;
        uint32_t flags, gained;
        unsigned kind;
        bool party, shown;
        uint32_t file, sequence;
    } cases[] = {
        {0x10000150, 0, 0, 0, false, true, 301094, 0x35E6AE29},
        {0x10000151, 0, 0, 0, false, true, 301107, 0x35E6AE29},
        {0x10000154, 0, 0, 0, false, true, 293044, 0xD08981E2},
        {0x10000152, 1, 0, 2, false, true, 175190, 0x31E4DA33},
        {0x10000152, 1, 0, 4, true, true, 293044, 0xEED59343},
        {0x10000152, 2, 0, 5, false, true, 229493, 0x36375250},
        {0x10000152, 3, 0, 4, false, true, 229493, 0x3000A470},
        {0x10000152, 4, 0, 2, false, false, 0, 0},          // medal out of range: logged
        {0x10000152, 0xFFFFFFFF, 0, 2, false, false, 0, 0},
        {0x10000152, 2, 0, 3, false, false, 0, 0},          // no animation for kind 3
        {0x10000153, 2, 1, 0, false, true, 9179, 0xCB8A2E7F},
        {0x10000153, 0, 1, 1, false, true, 9179, 0xEED59343},
        {0x10000153, 1, 2, 0, false, true, 9179, 0xB23844D1},
        {0x10000153, 0, 2, 0, false, true, 9179, 0xEFFC3528},
        {0x10000153, 3, 0, 0, false, false, 0, 0},          // nothing gained: logged
        {0x10000153, 2, 1, 0, true, true, 293044, 0x36375250},
        {0x10000153, 0, 1, 0, true, true, 293044, 0xEED59343},
        {0x10000153, 0, 2, 0, true, true, 293044, 0xEFFC3528},
    };
    for (const auto& k : cases) {
        const CharUiCompletion record = {nullptr, 0, nullptr, k.flags, k.gained};
        QuestCompleteModel m = {};
        const bool shown = GmQuestCompleteChooseModel(k.msg, &record, k.kind, k.party, &m);
        EXPECT_EQ(k.shown, shown) << std::hex << k.msg << " flags " << k.flags;
        if (shown && k.shown) {
            EXPECT_EQ(k.file, m.fileId) << std::hex << k.msg << " flags " << k.flags;
            EXPECT_EQ(k.sequence, m.sequence) << std::hex << k.msg << " flags " << k.flags;
        }
    }
    EXPECT_TRUE(log.Saw(L"medal 4 out of range"));
    EXPECT_TRUE(log.Saw(L"neither primary nor secondary"));
}

TEST(QvUiQuestCompleteChoice, BlurbTextsAndFaultyRewardsLeftOut) {
    const unsigned N1 = TEXT_PARAM_NUM1, N2 = TEXT_PARAM_NUM1 + 1, N3 = TEXT_PARAM_NUM1 + 2;
    const struct {
        CharRecord8 reward;
        std::wstring expected;
    } simple[] = {
        {Reward(4, 0, 5, 6), TextEncodeId(3)},
        {Reward(4, 100, 5, 6), TextEncodeIdArgs(61803, N1, 100u, N2, 5u, N3, 6u, 0u)},
        {Reward(4, 100, 5, 0), TextEncodeIdArgs(61802, N1, 100u, N2, 5u, 0u)},
        {Reward(4, 100, 0, 6), TextEncodeIdArgs(64899, N1, 100u, N2, 6u, 0u)},
        {Reward(4, 100, 0, 0), TextEncodeIdArgs(1237, N1, 100u, 0u)},
    };
    for (const auto& k : simple) {
        const CharUiCompletion record = {nullptr, 1, &k.reward, 0, 0};
        EXPECT_EQ(k.expected, std::wstring(GmQuestCompleteBlurb(&record))) << k.reward.words[1];
    }
    TestLogLines log;
    // A simple reward among medal rewards, a medal-0 and a medal-5 reward:
    // all left out; no rewards at all: no blurb.
    const CharRecord8 mixed[] = {Reward(4, 100, 0, 0), Reward(0, 1, 2, 3), Reward(5, 1, 2, 3)};
    const CharUiCompletion bad = {nullptr, 3, mixed, 0, 0};
    EXPECT_EQ(std::wstring(), std::wstring(GmQuestCompleteBlurb(&bad)));
    EXPECT_TRUE(log.Saw(L"a simple reward among 3 rewards"));
    EXPECT_TRUE(log.Saw(L"reward with medal 5"));
    const CharUiCompletion none = {nullptr, 0, nullptr, 0, 0};
    EXPECT_EQ(std::wstring(), std::wstring(GmQuestCompleteBlurb(&none)));
    // Medal rewards: text 33631, then a separator and 33630 for each.
    const CharRecord8 medals[] = {Reward(1, 1, 2, 3), Reward(3, 4, 5, 6)};
    const CharUiCompletion two = {nullptr, 2, medals, 0, 0};
    const std::wstring blurb = GmQuestCompleteBlurb(&two);
    EXPECT_TRUE(TextValidateCoded(blurb.c_str()));
    EXPECT_GT(blurb.size(), std::wstring(TextEncodeId(33631)).size() * 3);
}

// The second message replaces model, notes and blurb (their timers
// restart); the dialog goes only after the last texts faded.
TEST_F(QvUiQuestComplete, MessagesReplaceAllAndTheDialogGoesWhenAllHasFaded) {
    ASSERT_TRUE(PutModel(301107, {{0x35E6AE29, 2.0f}}));
    ASSERT_TRUE(PutModel(229493, {{0x31E4DA33, 0.5f}, {0x36375250, 3.0f}}));
    const unsigned dialog = Open();
    const std::wstring notes = TextEncodeId(QC_TEXT_NOTES), notes2 = TextEncodeId(QC_TEXT_NOTES_2);
    const CharRecord8 simple = Reward(4, 100, 0, 0);
    const CharUiCompletion first = {notes.c_str(), 1, &simple, 0, 0};
    FrameSendMessage(dialog, 0x10000151, (uintptr_t)&first, 0);
    Step();
    const unsigned notesFrame = FrameGetChild(dialog, QUEST_COMPLETE_CHILD_NOTES);
    ASSERT_NE(0u, notesFrame);
    ASSERT_NE(0u, FrameGetChild(dialog, QUEST_COMPLETE_CHILD_REWARDS));
    // Notes and the simple reward's blurb on channel 10.
    ASSERT_EQ(2u, s_qcChat.size());
    EXPECT_EQ(10u, s_qcChat[0].channel);
    EXPECT_EQ(notes, s_qcChat[0].text);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1237, (unsigned)TEXT_PARAM_NUM1, 100u, 0u)), s_qcChat[1].text);
    // Notes near the top, the blurb near the bottom.
    StepSeconds(1.2f);
    EXPECT_GT(RectOf(notesFrame).y0, HEIGHT / 2.0f);
    EXPECT_LT(RectOf(FrameGetChild(dialog, QUEST_COMPLETE_CHILD_REWARDS)).y1, HEIGHT / 2.0f);

    // 3 s in, a medal completion replaces everything.
    StepSeconds(1.8f);
    s_qcChat.clear();
    MissionCliGetContext()->missionId = 0;
    const CharRecord8 medals[] = {Reward(2, 7, 8, 9)};
    const CharUiCompletion second = {notes2.c_str(), 1, medals, 2, 0};
    FrameSendMessage(dialog, 0x10000152, (uintptr_t)&second, 0);
    Step();
    EXPECT_NE(notesFrame, FrameGetChild(dialog, QUEST_COMPLETE_CHILD_NOTES));
    EXPECT_EQ(2u, s_qcChat.size()) << "the notes and one line per medal reward";
    // At 9 s the first message's texts would have gone; the second's stay
    // to 3 + 7 s and fade for 1 s.
    StepSeconds(6.0f);
    EXPECT_TRUE(FrameIsValid(dialog));
    EXPECT_NE(0u, FrameGetChild(dialog, QUEST_COMPLETE_CHILD_NOTES));
    StepSeconds(4.0f);
    EXPECT_FALSE(FrameIsValid(dialog));
    m_dialog2 = 0;
}

// A model file without sequences (not downloaded, damaged) plays for 0 s:
// without texts the dialog goes at the next clean-up check.
TEST_F(QvUiQuestComplete, ModelWithoutSequencesEndsAtOnce) {
    ASSERT_TRUE(PutModel(301094, {}));
    const unsigned dialog = Open();
    TestLogLines log;
    const CharUiCompletion record = {nullptr, 0, nullptr, 0, 0};
    FrameSendMessage(dialog, 0x10000150, (uintptr_t)&record, 0);
    StepSeconds(1.5f);
    EXPECT_FALSE(FrameIsValid(dialog));
    m_dialog2 = 0;
    EXPECT_TRUE(log.Saw(L"has no sequence"));
    EXPECT_TRUE(s_qcChat.empty());
}

TEST_F(QvUiQuestComplete, Picture) {
    ASSERT_TRUE(PutModel(301107, {{0x35E6AE29, 20.0f}}));
    const unsigned dialog = Open();
    const std::wstring notes = TextEncodeId(QC_TEXT_NOTES);
    const CharRecord8 simple = Reward(4, 250, 1200, 0);
    const CharUiCompletion record = {notes.c_str(), 1, &simple, 0, 0};
    FrameSendMessage(dialog, 0x10000151, (uintptr_t)&record, 0);
    StepSeconds(1.5f);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "quest_complete.bmp"));
    // The box stands at the view's centre, drawn by the model system.
    unsigned drawn = 0;
    for (float x = WIDTH / 2.0f - 60; x <= WIDTH / 2.0f + 60; x += 10)
        for (float y = HEIGHT / 2.0f - 60; y <= HEIGHT / 2.0f + 60; y += 10)
            drawn += (PixelAt(screen, x, y) & 0xFFFFFF) != (CLEAR & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(drawn, 10u);
}
