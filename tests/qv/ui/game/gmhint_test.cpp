// Hints, notify texts, floating labels and the announcement window on the
// real device, with the frame time the test steps: a 20-character hint
// without a time stays 2.5 s + the 1 s fade and announces its kind, a hint
// image is a 96 x 96 texture drawn through its material, an empty
// skill-bar slot gives no picture, the picture side follows the screen
// half; a 10-character notify text stays 4 s; a label made with show 0
// starts its 2 s fade-out 4 s after its main text fades in, and a second
// label fades the first out in 1 s.  The last test writes "hud_notes.bmp".
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/gmannouncement.h"
#include "qv/ui/game/gmdamageentry.h"
#include "qv/ui/game/gmdmgmonitor.h"
#include "qv/ui/game/gmhelpguide.h"
#include "qv/ui/game/gmhint.h"
#include "qv/ui/game/gmlabel.h"
#include "qv/ui/game/gmnotifytext.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"

namespace {

enum : unsigned { HINT_TEST_ART = 175901 };
const uint32_t HINT_SKILL_COLOURS[2] = {0xFFD03030u, 0xFF30B050u};

std::vector<unsigned> s_hintShown;

bool HintNear(uint32_t a, uint32_t b) {
    for (unsigned shift = 0; shift < 24; shift += 8)
        if (abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

int HintShownProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, GM_HINT_UI_SHOWN);
    if (hdr->msgId == GM_HINT_UI_SHOWN)
        s_hintShown.push_back((unsigned)param1);
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmHint : public ScreenTest {
protected:
    QvUiGmHint() { m_stringsPerFile = 130000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[8] = L"%str1%";
        strings[GM_DAMAGE_ENTRY_TEXT_COUNT] = L"%num1%";
        strings[1001] = L"Welcome";
        strings[1002] = L"Entering";
        strings[1003] = L"A town of the north";
        strings[1004] = L"Chapter one";
        // Two skills of the damage monitor with names and icons of their
        // own: an entry shows the skill's picture and name.
        m_skills.clear();
        for (unsigned s = 1; s < SKILLS && m_skills.size() < 2; ++s)
            if (const ConstSkill* record = ConstSkillGet(s))
                if (record->nameTextId && record->nameTextId < m_stringsPerFile) {
                    strings[record->nameTextId] = m_skills.empty() ? L"Searing Flame" : L"Stone Fist";
                    const uint32_t colour = HINT_SKILL_COLOURS[m_skills.size()];
                    ASSERT_TRUE(TestWriteArt(UiSkillGetArtFileId(s), 64, 64,
                                             [colour](unsigned, unsigned) { return colour; }));
                    m_skills.push_back(s);
                }
        ASSERT_EQ(2u, m_skills.size());
        SetStrings(0, strings);
        s_hintShown.clear();
        Create("probe", HintShownProbe, {0, 0, 1, 1});
        // Textures are powers of two: the art is a 128 x 128 checker,
        // shown at 96 x 96.
        ASSERT_TRUE(TestWriteArt(HINT_TEST_ART, 128, 128, [](unsigned x, unsigned y) {
            return ((x / 16 + y / 16) & 1) ? 0xFFE0C040u : 0xFF4080E0u;
        }));
    }
    void TearDown() override {
        GmLabelClearAll();
        ScreenTest::TearDown();
    }
    unsigned Queue(FrameRectF rect) {
        return Create("queue", UiFrameQueueProc, rect, 0, &m_queueParam);
    }
    const wchar_t* Literal(const wchar_t* text) {
        m_texts.push_back(TextEncodeIdArgs(8, 7 /* TEXT_PARAM_STR1 */, text, 0));
        return m_texts.back().c_str();
    }
    void StepSeconds(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            Step(50);
    }
    UiFrameQueueParam m_queueParam = {2};
    std::vector<unsigned> m_skills;
    std::deque<std::wstring> m_texts;   // coded texts stay where they are
};

}  // namespace

TEST_F(QvUiGmHint, HintTimesPicturesAndSides) {
    const unsigned queue = Queue({300, 300, 700, 500});
    CharUiHint record = {7, Literal(L"twenty characters!!!"), 0, 0, 18};
    ASSERT_EQ(20u, wcslen(L"twenty characters!!!"));
    const unsigned hint = UiFrameQueueEnqueue(queue, 0, record.hintId, GmHintProc, &record);
    ASSERT_NE(0u, hint);
    ASSERT_TRUE(StepUntil([&] { return GmHintGetSeconds(hint) > 0; }));
    EXPECT_FLOAT_EQ(2.5f, GmHintGetSeconds(hint));
    ASSERT_EQ(1u, s_hintShown.size()) << "the current hint starts once its time is known";
    EXPECT_EQ(18u, s_hintShown[0]);
    StepSeconds(3.2f);
    EXPECT_EQ(hint, UiFrameQueueGetActive()) << "still shown before 3.5 s";
    EXPECT_GT(FrameGetOpacity(hint), 0.9f);
    StepSeconds(0.6f);
    EXPECT_NE(hint, UiFrameQueueGetActive()) << "done after the time + 1 s";
    EXPECT_LT(FrameGetOpacity(hint), 0.9f) << "fading out";
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(hint); })) << "gone once faded";

    // An image kind: a 96 x 96 picture; kind 6 with an empty slot: none.
    CharUiHint image = {8, Literal(L"With a picture"), HINT_TEST_ART, 5000, 2};
    const unsigned withImage = UiFrameQueueEnqueue(queue, 0, image.hintId, GmHintProc, &image);
    ASSERT_NE(0u, withImage);
    const unsigned picture = FrameGetChild(withImage, GM_HINT_CHILD_IMAGE);
    ASSERT_NE(0u, picture);
    EXPECT_FLOAT_EQ(5.0f, GmHintGetSeconds(withImage)) << "a given time is kept";
    CharUiHint slot = {9, Literal(L"Your first skill"), 0, 4000, GM_HINT_KIND_SLOT_FIRST};
    const unsigned slotHint = UiFrameQueueEnqueue(queue, 0, slot.hintId, GmHintProc, &slot);
    ASSERT_NE(0u, slotHint);
    EXPECT_EQ(0u, FrameGetChild(slotHint, GM_HINT_CHILD_SKILL));
    EXPECT_EQ(0u, FrameGetChild(slotHint, GM_HINT_CHILD_IMAGE));

    // Left and right halves of the screen put the picture on either side.
    CharUiHint a = {10, Literal(L"Left"), HINT_TEST_ART, 3000, 2}, b = {11, Literal(L"Right"), HINT_TEST_ART, 3000, 2};
    const unsigned left = Create("left", GmHintProc, {20, 600, 420, 720}, 0, &a);
    const unsigned right = Create("right", GmHintProc, {600, 600, 1000, 720}, 0, &b);
    ASSERT_TRUE(left && right);
    Step();
    Step();
    EXPECT_TRUE(GmHintPictureLeft(left));
    EXPECT_FALSE(GmHintPictureLeft(right));
    const FrameRectF lp = RectOf(FrameGetChild(left, GM_HINT_CHILD_IMAGE)), lh = RectOf(left);
    const FrameRectF rp = RectOf(FrameGetChild(right, GM_HINT_CHILD_IMAGE)), rh = RectOf(right);
    EXPECT_NEAR(96.0f, lp.x1 - lp.x0, 0.5f);
    EXPECT_LT(lp.x0 - lh.x0, (lh.x1 - lh.x0) / 2) << "picture at the left edge";
    EXPECT_GT(rp.x0 - rh.x0, (rh.x1 - rh.x0) / 2) << "picture at the right edge";

    // The picture is drawn: the art's two checker colours show inside it.
    FrameSendMessage(left, UI_FRAME_QUEUE_ITEM_MSG_SHOWN, 0, 0);
    ASSERT_TRUE(StepUntil([&] { return FrameGetOpacity(left) > 0.99f; }));
    const std::vector<uint32_t> screen = Screen();
    unsigned blue = 0, gold = 0;
    for (float y = lp.y0 + 2; y < lp.y1 - 2; y += 4)
        for (float x = lp.x0 + 2; x < lp.x1 - 2; x += 4) {
            const uint32_t p = PixelAt(screen, x, y);
            blue += HintNear(p, 0xFF4080E0u);
            gold += HintNear(p, 0xFFE0C040u);
        }
    EXPECT_GT(blue, 100u) << "the picture's blue squares";
    EXPECT_GT(gold, 100u) << "the picture's gold squares";
}

TEST_F(QvUiGmHint, NotifyTextStaysItsTime) {
    const unsigned queue = Queue({300, 300, 700, 400});
    const unsigned item = UiFrameQueueEnqueue(queue, 0, 0, GmNotifyTextProc, (void*)Literal(L"0123456789"));
    ASSERT_NE(0u, item);
    ASSERT_TRUE(StepUntil([&] { return GmNotifyTextGetSeconds(item) >= 4.0f; }));
    EXPECT_FLOAT_EQ(4.0f, GmNotifyTextGetSeconds(item)) << "max(4, 1.75 + 1)";
    StepSeconds(3.7f);
    EXPECT_EQ(item, UiFrameQueueGetActive());
    StepSeconds(0.5f);
    EXPECT_NE(item, UiFrameQueueGetActive());
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(item); }));

    // A long text: its reading time + 1.
    std::wstring text(60, L'x');
    const unsigned longItem = UiFrameQueueEnqueue(queue, 0, 1, GmNotifyTextProc, (void*)Literal(text.c_str()));
    ASSERT_TRUE(StepUntil([&] { return GmNotifyTextGetSeconds(longItem) > 0; }));
    EXPECT_NEAR(1.0f + 0.075f * 60 + 1.0f, GmNotifyTextGetSeconds(longItem), 0.01f);
}

TEST_F(QvUiGmHint, LabelTimingsAndOneAtATime) {
    const unsigned parent = Create("parent", FrameDefProc, {0, 0, WIDTH, HEIGHT});
    GmLabelParams params = {TextEncodeId(1001), TextEncodeId(1002), 1, 0.0f, 0xFFFFFFFFu};
    const unsigned label = GmLabelCreate(parent, 0, &params);
    ASSERT_NE(0u, label);
    EXPECT_EQ(1u, GmLabelShownCount());
    const unsigned main = FrameGetChild(label, GM_LABEL_CHILD_MAIN);
    const unsigned upper = FrameGetChild(label, GM_LABEL_CHILD_UPPER);
    ASSERT_TRUE(main && upper);
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(main));
    StepSeconds(0.6f);
    EXPECT_GT(FrameGetOpacity(main), 0.0f) << "the main text fades in at once";
    EXPECT_FLOAT_EQ(0.0f, FrameGetOpacity(upper)) << "the upper text a second later";
    StepSeconds(3.2f);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(label)) << "no fade-out before 4 s";
    EXPECT_GT(FrameGetOpacity(upper), 0.9f);
    const FrameRectF m = RectOf(main), u = RectOf(upper);
    EXPECT_GT(u.y0, m.y1) << "the upper text stands above";
    StepSeconds(1.2f);
    const float fading = FrameGetOpacity(label);
    EXPECT_LT(fading, 1.0f);
    EXPECT_GT(fading, 0.3f) << "a 2 s fade";
    StepSeconds(2.0f);
    EXPECT_FALSE(FrameIsValid(label)) << "gone once faded";
    EXPECT_EQ(0u, GmLabelShownCount());

    // A second label fades the first out over 1 s.
    const unsigned first = GmLabelCreate(parent, 0, &params);
    StepSeconds(1.0f);
    GmLabelParams next = {TextEncodeId(1003), nullptr, 0, 6.0f, 0xFFFFFFFFu};
    const unsigned second = GmLabelCreate(parent, 0, &next);
    ASSERT_NE(0u, second);
    EXPECT_EQ(1u, GmLabelShownCount());
    StepSeconds(0.5f);
    EXPECT_LT(FrameGetOpacity(first), 0.75f);
    StepSeconds(0.7f);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    EXPECT_EQ(0u, GmLabelStateText(3));
    EXPECT_EQ(23681u, GmLabelStateText(14));
}

// The announcement window shows its text; then the heads-up picture: the
// damage monitor with entries, a hint with its picture and a label.
TEST_F(QvUiGmHint, AnnouncementAndHudPicture) {
    const wchar_t* text = Literal(L"The district closes for maintenance soon.");
    const unsigned window = Create("announcement", GmAnnouncementProc, {50, 50, 400, 200}, 0, (void*)text);
    ASSERT_NE(0u, window);
    const unsigned content = GmAnnouncementText(window);
    ASSERT_NE(0u, content);
    ASSERT_FALSE(MlTextOf(content).empty());
    FrameDestroy(window);

    HelpGuideDestroy();
    HelpGuideCreate();
    const std::vector<unsigned>& skills = m_skills;
    const unsigned monitor = Create("monitor", GmDmgMonitorProc, {40, 300, 340, 500});
    Step();
    for (unsigned hit : {10u, 12u, 8u})
        FrameBroadcastMessage(GM_DMG_MONITOR_UI_DAMAGE, hit, skills[0]);
    FrameBroadcastMessage(GM_DMG_MONITOR_UI_DAMAGE, 25, skills[1]);
    const unsigned queue = Queue({560, 80, 980, 220});
    CharUiHint image = {12, Literal(L"Drag a skill onto your bar to use it."), HINT_TEST_ART, 8000, 2};
    ASSERT_NE(0u, UiFrameQueueEnqueue(queue, 0, image.hintId, GmHintProc, &image));
    const unsigned parent = Create("parent", FrameDefProc, {0, 400, WIDTH, HEIGHT});
    GmLabelParams params = {TextEncodeId(1003), TextEncodeId(1004), 1, 6.0f, 0xFFFFFFFFu};
    ASSERT_NE(0u, GmLabelCreate(parent, 0, &params));
    StepSeconds(2.5f);
    GmDmgMonitorRow row = {};
    ASSERT_TRUE(GmDmgMonitorGetRow(monitor, 0, &row));
    EXPECT_EQ(30u, row.amount);
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "hud_notes.bmp");

    // Each row shows its skill's icon in the skill's colour and its name
    // beside it (the test font draws a box per glyph in the text colour).
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_TRUE(GmDmgMonitorGetRow(monitor, i, &row));
        const FrameRectF icon = RectOf(FrameGetChild(row.frameId, GM_DAMAGE_ENTRY_CHILD_ICON));
        EXPECT_NEAR(32.0f, icon.x1 - icon.x0, 0.5f);
        unsigned iconPixels = 0;
        for (float y = icon.y0 + 4; y < icon.y1 - 4; y += 2)
            for (float x = icon.x0 + 4; x < icon.x1 - 4; x += 2)
                iconPixels += HintNear(PixelAt(screen, x, y), HINT_SKILL_COLOURS[i]);
        EXPECT_GT(iconPixels, 100u) << "row " << i << ": the skill's icon";
        const FrameRectF name = RectOf(FrameGetChild(row.frameId, GM_DAMAGE_ENTRY_CHILD_NAME));
        EXPECT_GT(name.x1 - name.x0, 40.0f) << "row " << i << ": the skill's name";
        unsigned namePixels = 0;
        for (float y = name.y0; y < name.y1; y += 1)
            for (float x = name.x0; x < name.x1; x += 1)
                namePixels += !HintNear(PixelAt(screen, x, y), CLEAR);
        EXPECT_GT(namePixels, 50u) << "row " << i << ": the name is drawn";
    }
    HelpGuideDestroy();
}

