// The appearance pickers on the creation frame in its appearance state
// (the development data set's composite data: faces of kinds 10 and 11,
// hair styles of 12 and 13; the colour tables): heads at their cells, the
// ring over the current one, arrow keys and clicks setting the value in
// the context, an inactive picker deaf to the keys, and which changes of
// the appearance word rebuild the heads (a spy class on the heads records
// the words they are given).  The rules (moves, cells, value and choice)
// as tables.  Picture: appearance_pick.bmp.
#include "tests/qv/ui/game/charcreate/crcreatetest.h"

#include <map>

#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/charcreate/crappearance.h"
#include "qv/ui/game/charcreate/crappearancepick.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Words the heads were given, by head frame, in order.
std::map<unsigned, std::vector<uint32_t>> s_pickWords;

int PickSpyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_DOLL_MSG_SET_APPEARANCE)
        s_pickWords[hdr->frameId].push_back((uint32_t)param1);
    return FrameDefProc(hdr, param1, param2);
}

enum : unsigned { PICK_KEY_DOWN = 28, PICK_KEY_LEFT = 29, PICK_KEY_RIGHT = 30, PICK_KEY_UP = 31 };

TEST(QvUiCrAppearancePickRules, MovesCellsAndChoices) {
    // Six candidates: rows of four and two.
    struct {
        unsigned key, from, n, to;
    } moves[] = {
        {PICK_KEY_UP, 1, 6, 5},    {PICK_KEY_DOWN, 5, 6, 1},  {PICK_KEY_UP, 2, 6, 2},   {PICK_KEY_DOWN, 2, 6, 2},
        {PICK_KEY_DOWN, 0, 6, 4},  {PICK_KEY_UP, 4, 6, 0},    {PICK_KEY_LEFT, 0, 6, 5}, {PICK_KEY_RIGHT, 5, 6, 0},
        {PICK_KEY_RIGHT, 3, 6, 4}, {PICK_KEY_UP, 0, 16, 12},  {PICK_KEY_DOWN, 13, 16, 1},
        {PICK_KEY_UP, 2, 3, 2},    {PICK_KEY_LEFT, 0, 1, 0},  {PICK_KEY_RIGHT, 0, 0, 0}, {PICK_KEY_LEFT, 9, 6, 5},
        {27, 2, 6, 2},
    };
    for (auto& m : moves)
        EXPECT_EQ(m.to, CrAppearancePickMove(m.key, m.from, m.n)) << m.key << " from " << m.from << " of " << m.n;

    const FramePointF first = CrAppearancePickCellPos(0, 173);
    EXPECT_FLOAT_EQ(8, first.x);
    EXPECT_FLOAT_EQ(173 - 73 - 23, first.y);
    const FramePointF sixth = CrAppearancePickCellPos(5, 173);
    EXPECT_FLOAT_EQ(73 + 8, sixth.x);
    EXPECT_FLOAT_EQ(173 - 2 * 73 - 23, sixth.y);
    EXPECT_FLOAT_EQ(2 * 73 + 27, CrAppearancePickHeight(6));
    EXPECT_FLOAT_EQ(4 * 73 + 27, CrAppearancePickHeight(16));
    EXPECT_FLOAT_EQ(27, CrAppearancePickHeight(0));

    // Every candidate of every character comes back from its value; a value
    // of no candidate is its own choice.
    const std::vector<uint8_t> composites = TestCompositeDataDevelopment();
    ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    unsigned checked = 0;
    for (unsigned property : {CHAR_SLOT_FACE, CHAR_SLOT_HAIR_COLOR, CHAR_SLOT_HAIR_STYLE, CHAR_SLOT_SKIN_COLOR})
        for (unsigned race = 0; race < CHAR_CREATE_CHAPTERS; ++race)
            for (unsigned sex = 0; sex < 2; ++sex)
                for (unsigned profession = 1; profession < CHAR_PROFESSIONS; ++profession) {
                    const unsigned n = CrAppearanceChoiceCount(property, race, sex, profession);
                    for (unsigned i = 0; i < n; ++i) {
                        const unsigned value = CrAppearanceChoiceToValue(property, i, race, sex, profession);
                        EXPECT_EQ(i, CrAppearanceValueToChoice(property, value, race, sex, profession))
                            << property << " " << race << " " << sex << " " << profession << " " << i;
                        ++checked;
                    }
                }
    EXPECT_GT(checked, 100u);
    EXPECT_EQ(0u, CrAppearanceChoiceCount(CHAR_SLOT_HEIGHT, 0, 0, 1));
    EXPECT_EQ(31u, CrAppearanceValueToChoice(CHAR_SLOT_HAIR_COLOR, 31, 1, 0, 1));
    CompositeParseData(nullptr, 0);
}

class QvUiCrAppearancePick : public CrCreateTest {
protected:
    void SetUp() override {
        CrCreateTest::SetUp();
        if (HasFatalFailure())
            return;
        s_pickWords.clear();
        // The pickers' art: the head frame (light rim), background, label.
        TestWriteArt(164435, 64, 64, [](unsigned x, unsigned y) {
            return (x < 4 || y < 4 || x >= 60 || y >= 60) ? 0xFFC8B078u : 0xFF101418u;
        });
        TestWriteArt(164437, 128, 128, [](unsigned, unsigned) { return 0xFF2A3440u; });
        TestWriteArt(164439, 256, 64, [](unsigned, unsigned) { return 0xFF604828u; });
        TestWriteArt(UI_ART_SELECTION_RING, 64, 16, [](unsigned, unsigned) { return 0xFF40E070u; });
        Open();
        ASSERT_TRUE(Until([&] { return !Ctx()->IsNetRequestPending(); }));
        for (int i = 0; i < 3; ++i) {
            Click(Child(CR_CHILD_NEXT));
            Step();
        }
        ASSERT_EQ((unsigned)CREATE_STATE_APPEARANCE, Ctx()->GetState());
        ASSERT_TRUE(Until([&] { return !Ctx()->IsNetRequestPending(); }));
        // The pointer goes onto the hair-style picker's label: that picker
        // is the open one whatever the pointer was over before.
        const FramePointF style = CentreOf(FrameGetChild(Picker(CR_APPEARANCE_CHILD_HAIR_STYLE), CR_PICK_CHILD_LABEL));
        MouseMove(style.x, style.y);
        Settle();
    }
    void TearDown() override {
        s_pickWords.clear();
        CrCreateTest::TearDown();
    }
    CharCreateContext* Ctx() {
        CharCreateContext* ctx = nullptr;
        FrameSendMessage(m_frame, CR_CREATE_MSG_GET_CONTEXT, 0, (uintptr_t)&ctx);
        return ctx;
    }
    unsigned Picker(unsigned child) { return FrameGetChild(Child(CR_CHILD_APPEARANCE), child); }
    static unsigned Head(unsigned picker, unsigned i) { return FrameGetChild(picker, CR_PICK_CHILD_HEAD_FIRST + i); }
    unsigned Count(unsigned property) {
        return CrAppearanceChoiceCount(property, Race(), Ctx()->GetSex(), Ctx()->GetProfession());
    }
    unsigned Race() { return (unsigned)Ctx()->GetAppearanceProperty(CHAR_SLOT_RACE); }
    unsigned Current(unsigned property) {
        return CrAppearanceValueToChoice(property, (unsigned)Ctx()->GetAppearanceProperty(property), Race(),
                                         Ctx()->GetSex(), Ctx()->GetProfession());
    }
    // The springs and fades at rest.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Step();
    }
    void Spy(unsigned picker) {
        for (unsigned i = 0; i < CR_PICK_HEADS; ++i)
            if (unsigned head = Head(picker, i))
                FramePushClass(head, PickSpyProc, 0);
    }
    const std::vector<uint32_t>& Words(unsigned picker, unsigned i) { return s_pickWords[Head(picker, i)]; }
    unsigned WordsGiven(unsigned picker) {
        unsigned n = 0;
        for (unsigned i = 0; i < CR_PICK_HEADS; ++i)
            n += (unsigned)Words(picker, i).size();
        return n;
    }
};

// The hair-style picker opens with the page: its heads at their cells, the
// current one raised under the ring; the arrow keys move through the
// candidates as the rules say, a closed picker ignores them, a click on a
// head chooses it.  The picture shows the page.
TEST_F(QvUiCrAppearancePick, HeadsRingKeysAndClicks) {
    const unsigned picker = Picker(CR_APPEARANCE_CHILD_HAIR_STYLE);
    ASSERT_NE(0u, picker);
    const unsigned n = Count(CHAR_SLOT_HAIR_STYLE);
    ASSERT_GE(n, 5u);
    ASSERT_LE(n, 16u);
    const FrameRectF area = RectOf(picker);
    EXPECT_NEAR(CR_PICK_WIDTH, area.x1 - area.x0, 0.5f);
    EXPECT_NEAR(CrAppearancePickHeight(n), area.y1 - area.y0, 0.5f);
    const unsigned c = Current(CHAR_SLOT_HAIR_STYLE);
    ASSERT_LT(c, n);
    for (unsigned i = 0; i < CR_PICK_HEADS; ++i) {
        const unsigned head = Head(picker, i);
        ASSERT_NE(0u, head) << i;
        EXPECT_EQ(i < n, FrameIsShown(head)) << i;
        if (i >= n)
            continue;
        const FramePointF cell = CrAppearancePickCellPos(i, area.y1 - area.y0);
        const float grow = i == c ? CR_PICK_HEAD_OFFSET_HOVER : 0.0f;
        const float side = i == c ? CR_PICK_HEAD_SIZE_HOVER : CR_PICK_HEAD_SIZE;
        const FrameRectF r = RectOf(head);
        EXPECT_NEAR(area.x0 + cell.x - grow, r.x0, 0.5f) << i;
        EXPECT_NEAR(area.y0 + cell.y - grow, r.y0, 0.5f) << i;
        EXPECT_NEAR(side, r.x1 - r.x0, 0.5f) << i;
        EXPECT_NEAR(1.0f, FrameGetOpacity(head), 0.01f) << i;
    }
    const FrameRectF ring = RectOf(FrameGetChild(picker, CR_PICK_CHILD_SELECTION));
    const FramePointF at = CrAppearancePickCellPos(c, area.y1 - area.y0);
    EXPECT_NEAR(area.x0 + at.x - 8.1f, ring.x0, 0.5f);
    EXPECT_NEAR(area.y0 + at.y - 7.1f, ring.y0, 0.5f);
    EXPECT_NEAR(85.1f, ring.x1 - ring.x0, 0.5f);

    // The page as the player sees it: the rim of a head that is not the
    // current one is the frame art's.
    const unsigned other = c == 0 ? 1 : 0;
    const FrameRectF otherRect = RectOf(Head(picker, other));
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "appearance_pick.bmp"));
    EXPECT_EQ(0xC8B078u, PixelAt(screen, otherRect.x0 - 1.0f, (otherRect.y0 + otherRect.y1) / 2) & 0xFFFFFFu);

    // Keys: every arrow as the rules move.
    for (unsigned key : {SCAN_RIGHT, SCAN_DOWN, SCAN_LEFT, SCAN_UP, SCAN_UP, SCAN_LEFT}) {
        const unsigned from = Current(CHAR_SLOT_HAIR_STYLE);
        const unsigned action = key == SCAN_DOWN ? PICK_KEY_DOWN
                                : key == SCAN_LEFT ? PICK_KEY_LEFT
                                : key == SCAN_RIGHT ? PICK_KEY_RIGHT : PICK_KEY_UP;
        Key(key);
        Step();
        EXPECT_EQ(CrAppearancePickMove(action, from, n), Current(CHAR_SLOT_HAIR_STYLE)) << key << " from " << from;
    }
    // Closed, the picker keeps the focus but not the keys; its heads fade
    // out and leave.
    FrameSendMessage(picker, CR_PICK_MSG_OPEN, 0, 0);
    const unsigned closed = Current(CHAR_SLOT_HAIR_STYLE);
    Key(SCAN_RIGHT);
    Key(SCAN_DOWN);
    Step();
    EXPECT_EQ(closed, Current(CHAR_SLOT_HAIR_STYLE));
    Settle();
    for (unsigned i = 0; i < n; ++i)
        EXPECT_FALSE(FrameIsShown(Head(picker, i))) << i;
    FrameSendMessage(picker, CR_PICK_MSG_OPEN, 1, 0);
    Settle();

    // A click on the last head chooses it; the ring and the raised head go
    // with it.
    const unsigned last = n - 1;
    Click(Head(picker, last));
    Settle();
    EXPECT_EQ(last, Current(CHAR_SLOT_HAIR_STYLE));
    const FramePointF lastCell = CrAppearancePickCellPos(last, area.y1 - area.y0);
    EXPECT_NEAR(area.x0 + lastCell.x - 8.1f, RectOf(FrameGetChild(picker, CR_PICK_CHILD_SELECTION)).x0, 0.5f);
    EXPECT_NEAR(CR_PICK_HEAD_SIZE_HOVER, RectOf(Head(picker, last)).x1 - RectOf(Head(picker, last)).x0, 0.5f);
}

// Which changes rebuild the heads of the open hair-style picker: another
// shown property does, one head per timer step, each head the current word
// with its own hair style and the height at its top; its own property, the
// height and the profession property do not.  A closed picker rebuilds
// when it opens.  A new chapter refreshes the heads at once.
TEST_F(QvUiCrAppearancePick, OtherPropertiesRebuildTheHeads) {
    const unsigned style = Picker(CR_APPEARANCE_CHILD_HAIR_STYLE);
    const unsigned face = Picker(CR_APPEARANCE_CHILD_FACE);
    ASSERT_TRUE(style && face);
    Spy(style);
    Spy(face);
    const unsigned n = Count(CHAR_SLOT_HAIR_STYLE);
    ASSERT_GE(n, 2u);

    Ctx()->SetAppearanceProperty(CHAR_SLOT_HEIGHT, (unsigned)(Ctx()->GetAppearanceProperty(CHAR_SLOT_HEIGHT) + 1) & 15);
    FrameBroadcastMessage(CR_MSG_APPEARANCE, CHAR_SLOT_PROFESSION, 0);
    Ctx()->SetAppearanceProperty(CHAR_SLOT_HAIR_STYLE, (Current(CHAR_SLOT_HAIR_STYLE) + 1) % n);
    Settle();
    EXPECT_EQ(0u, WordsGiven(style));
    EXPECT_EQ(0u, WordsGiven(face));

    // A new face: the first head at once, the others one per step.
    const unsigned faces = Count(CHAR_SLOT_FACE);
    ASSERT_GE(faces, 2u);
    const unsigned newFace = (Current(CHAR_SLOT_FACE) + 1) % faces;
    Ctx()->SetAppearanceProperty(CHAR_SLOT_FACE, newFace);
    EXPECT_EQ(1u, WordsGiven(style));
    EXPECT_EQ(1u, Words(style, 0).size());
    Settle();
    EXPECT_EQ(n, WordsGiven(style));
    const uint32_t current = Ctx()->GetAppearance();
    for (unsigned i = 0; i < n; ++i) {
        ASSERT_EQ(1u, Words(style, i).size()) << i;
        const uint32_t word = Words(style, i)[0];
        EXPECT_EQ(CrAppearanceChoiceToValue(CHAR_SLOT_HAIR_STYLE, i, Race(), Ctx()->GetSex(), Ctx()->GetProfession()),
                  CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, word)) << i;
        EXPECT_EQ(15u, CharDataAppearanceGet(CHAR_SLOT_HEIGHT, word)) << i;
        EXPECT_EQ(CharDataAppearanceGet(CHAR_SLOT_FACE, current), CharDataAppearanceGet(CHAR_SLOT_FACE, word));
        EXPECT_EQ(CharDataAppearanceGet(CHAR_SLOT_SKIN_COLOR, current),
                  CharDataAppearanceGet(CHAR_SLOT_SKIN_COLOR, word));
    }
    // The closed face picker heard its own property only.
    EXPECT_EQ(0u, WordsGiven(face));

    // A new hair colour: the closed face picker waits until it opens.
    s_pickWords.clear();
    const unsigned colours = Count(CHAR_SLOT_HAIR_COLOR);
    ASSERT_GE(colours, 2u);
    Ctx()->SetAppearanceProperty(CHAR_SLOT_HAIR_COLOR, (Current(CHAR_SLOT_HAIR_COLOR) + 1) % colours);
    Settle();
    EXPECT_EQ(0u, WordsGiven(face));
    EXPECT_EQ(n, WordsGiven(style));
    FrameSendMessage(face, CR_PICK_MSG_OPEN, 1, 0);
    Settle();
    EXPECT_EQ(faces < 16 ? faces : 16u, WordsGiven(face));
    EXPECT_TRUE(FrameIsShown(Head(face, 0)));

    // Another chapter: the heads show the new race at once.
    s_pickWords.clear();
    Ctx()->SetState(CREATE_STATE_CHAPTER);
    Ctx()->SetChapter(2);
    Step();
    ASSERT_FALSE(Words(style, 0).empty());
    EXPECT_EQ(1u, CharDataAppearanceGet(CHAR_SLOT_RACE, Words(style, 0).back()));
}

}  // namespace
