// Security matrix card dialog on the game window: the grid's headers and
// challenge marks (also as drawn), the answer typed and clicked on the
// digit pad and handed to the owner, the pad's reshuffling, and a challenge
// from the server that the card cannot show.
#include <wchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "qv/ui/account/actmatrixcard.h"
#include "qv/ui/uierror.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "tests/engine/gr/grddstest.h"

namespace {

const unsigned CELL_TEXTURE = 282827;
const unsigned CHILD_ERROR = 7;

class QvUiActMatrixCard : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(64, L"text");
        strings[8] = L"%str1%";     // the literal carrier of the marks
        SetStrings(0, strings);
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId == m_card && n.notifyId == ACT_MATRIX_CARD_NOTIFY_ANSWER && n.param1)
                m_answers.push_back((const wchar_t*)n.param1);
        };
    }
    unsigned Open(const uint32_t* challenge) {
        m_card = Create("card", ActMatrixCardProc, {200, 150, 700, 650}, 0, (void*)challenge);
        Step();
        Step();
        return m_card;
    }
    unsigned Cell(unsigned index) const {
        unsigned grid = FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_CARD);
        unsigned list = grid ? FrameGetChild(grid, 0) : 0;
        return list ? CtlFrameListGetItemFrameId(list, index) : 0;
    }
    std::wstring CellText(unsigned index) const { return TextOf(FrameGetChild(Cell(index), ACT_MATRIX_CELL_CHILD_TEXT)); }
    unsigned CellType(unsigned index) const {
        return (unsigned)FrameSendMessage(Cell(index), ACT_MATRIX_CELL_MSG_GET_TYPE, 0, 0);
    }
    std::wstring Field() const {
        wchar_t text[64] = {};
        CtlEditGetText(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_ANSWER), 64, text);
        return text;
    }
    unsigned PadKey(unsigned key) const {
        return FrameGetChild(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_PAD), key);
    }
    bool SubmitEnabled() const { return FrameIsEnabled(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_SUBMIT)); }

    unsigned m_card = 0;
    std::vector<std::wstring> m_answers;
};

// The card art: a dark rim around a clear middle (ARGB, so the middle lets
// the cell's colour through).
bool WriteCardArt() {
    std::vector<uint8_t> level(32 * 32 * 4);
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            const uint32_t argb = x < 2 || y < 2 || x > 29 || y > 29 ? 0xFF303030u : 0x00000000u;
            for (unsigned c = 0; c < 4; ++c)
                level[(y * 32 + x) * 4 + c] = (uint8_t)(argb >> (8 * c));
        }
    }
    const std::string dds = GrTestDds(32, 32, false, false, {GrTestDdsFace{{level}}});
    HFile file = FileOpenDefaultArchive(CELL_TEXTURE, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, dds.data(), (unsigned)dds.size());
    HandleClose(file);
    return true;
}

bool Greenish(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 60 && g > b + 60;
}
bool Bluish(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > r + 60 && b > g + 60;
}

TEST_F(QvUiActMatrixCard, GridMarksHeadersAndChallengeAsDrawn) {
    // The card art: a dark rim around a clear middle.
    ASSERT_TRUE(WriteCardArt());
    const uint32_t challenge[3] = {0, 40, 80};
    Open(challenge);
    ASSERT_TRUE(StepUntil([&] { return CellText(99) == L"3"; }));
    // Headers along the top and the left, blank corner.
    const struct {
        unsigned cell, type;
        const wchar_t* text;
    } cases[] = {
        {0, ACT_MATRIX_CELL_TYPE_PLAIN, L""},      {1, ACT_MATRIX_CELL_TYPE_HEADER, L"A"},
        {9, ACT_MATRIX_CELL_TYPE_HEADER, L"I"},    {10, ACT_MATRIX_CELL_TYPE_HEADER, L"1"},
        {90, ACT_MATRIX_CELL_TYPE_HEADER, L"9"},   {11, ACT_MATRIX_CELL_TYPE_CHALLENGE, L"1"},
        {55, ACT_MATRIX_CELL_TYPE_CHALLENGE, L"2"}, {99, ACT_MATRIX_CELL_TYPE_CHALLENGE, L"3"},
        {12, ACT_MATRIX_CELL_TYPE_PLAIN, L""},     {98, ACT_MATRIX_CELL_TYPE_PLAIN, L""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.type, CellType(k.cell)) << k.cell;
        EXPECT_EQ(std::wstring(k.text), CellText(k.cell)) << k.cell;
    }
    // Cells are a tenth of the 256-unit card, row 0 at the top.
    FrameRectF card = RectOf(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_CARD));
    EXPECT_NEAR(256, card.x1 - card.x0, 0.5f);
    FrameRectF c11 = RectOf(Cell(11));
    EXPECT_NEAR(card.x0 + 25.6f, c11.x0, 0.5f);
    EXPECT_NEAR(card.y1 - 25.6f, c11.y1, 0.5f);

    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "matrix_card.bmp"));
    // Sample near a cell's lower left corner, inside the rim, away from the
    // centred mark.
    auto at = [&](unsigned cell) {
        FrameRectF r = RectOf(Cell(cell));
        return PixelAt(screen, r.x0 + 4, r.y0 + 4);
    };
    EXPECT_TRUE(Greenish(at(55))) << std::hex << at(55);
    EXPECT_TRUE(Bluish(at(1))) << std::hex << at(1);
    EXPECT_FALSE(Greenish(at(12)) || Bluish(at(12))) << std::hex << at(12);
    FrameRectF r12 = RectOf(Cell(12));
    EXPECT_TRUE(TestColourNear(0xFF303030u, PixelAt(screen, r12.x0 + 0.5f, (r12.y0 + r12.y1) / 2), 40));
}

TEST_F(QvUiActMatrixCard, AnswerTypedAndFromThePadGoesToTheOwner) {
    const uint32_t challenge[3] = {1, 2, 3};
    Open(challenge);
    EXPECT_FALSE(SubmitEnabled());
    Type(L"12");
    Step();
    EXPECT_EQ(L"12", Field());
    EXPECT_TRUE(SubmitEnabled());
    Click(PadKey(7));
    Step();
    EXPECT_EQ(L"127", Field());
    // The clear key empties the field and submit follows it.
    Click(PadKey(ACT_MATRIX_PAD_CHILD_CLEAR));
    Step();
    EXPECT_EQ(L"", Field());
    EXPECT_FALSE(SubmitEnabled());
    Click(PadKey(4));
    Click(PadKey(0));
    Step();
    EXPECT_TRUE(SubmitEnabled());
    Trace();
    Click(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_SUBMIT));
    Step();
    ASSERT_EQ(1u, m_answers.size());
    EXPECT_EQ(L"40", m_answers[0]);
    EXPECT_EQ(L"", Field());
    EXPECT_FALSE(SubmitEnabled());
    // After 31 characters the pad adds nothing.
    std::wstring full(31, L'5');
    CtlEditSetText(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_ANSWER), full.c_str());
    Click(PadKey(1));
    Step();
    EXPECT_EQ(full, Field());
    Trace();
    Click(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_CANCEL));
    Step();
    EXPECT_EQ("card:6:0:0", Trace());
}

TEST_F(QvUiActMatrixCard, PadReshufflesAtEveryLayoutClearKeepsItsPlace) {
    const uint32_t challenge[3] = {1, 2, 3};
    Open(challenge);
    const unsigned pad = FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_PAD);
    const FrameRectF first = RectOf(pad);
    std::vector<std::vector<float>> layouts;
    std::vector<std::pair<float, float>> clears;
    for (int round = 0; round < 4; ++round) {
        // A new size lays the pad out again; places are taken from its top
        // left corner.
        FramePointF at = {300, 100};
        FrameSizeF size = {first.x1 - first.x0 + round, first.y1 - first.y0 + round};
        FrameSetPlacement(pad, &at, &size);
        Step();
        const FrameRectF r = RectOf(pad);
        std::vector<float> places;
        for (unsigned digit = 0; digit < 10; ++digit) {
            FrameRectF key = RectOf(PadKey(digit));
            places.push_back(key.x0 - r.x0);
            places.push_back(r.y1 - key.y1);
            EXPECT_NEAR(32, key.x1 - key.x0, 0.01f);
        }
        layouts.push_back(places);
        FrameRectF clear = RectOf(PadKey(ACT_MATRIX_PAD_CHILD_CLEAR));
        clears.push_back({clear.x0 - r.x0, r.y1 - clear.y1});
    }
    for (const auto& clear : clears) {
        EXPECT_FLOAT_EQ(clears[0].first, clear.first);
        EXPECT_FLOAT_EQ(clears[0].second, clear.second);
    }
    // Ten keys on ten distinct places each time; four equal shuffles in a
    // row would be a one-in-a-billion chance.
    for (const auto& places : layouts) {
        std::vector<std::pair<float, float>> seen;
        for (unsigned d = 0; d < 10; ++d)
            seen.push_back({places[2 * d], places[2 * d + 1]});
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen.end(), std::unique(seen.begin(), seen.end()));
    }
    EXPECT_FALSE(layouts[0] == layouts[1] && layouts[1] == layouts[2] && layouts[2] == layouts[3]);
}

// A cell number of 81 or more from the server marks nothing: an error box
// shows, and closing it ends the card as a cancellation.
TEST_F(QvUiActMatrixCard, ChallengeOutsideTheCardEndsLikeARejectedCard) {
    const uint32_t challenge[3] = {0, 81, 5};
    Open(challenge);
    for (unsigned cell = 11; cell < 100; ++cell) {
        if (cell % 10) {
            ASSERT_EQ((unsigned)ACT_MATRIX_CELL_TYPE_PLAIN, CellType(cell)) << cell;
        }
    }
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_ANSWER)));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_card, ACT_MATRIX_CARD_CHILD_PAD)));
    const unsigned box = FrameGetChild(m_card, CHILD_ERROR);
    ASSERT_TRUE(box);
    Trace();
    Key(SCAN_ENTER);
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(box); }, 20));
    EXPECT_EQ("card:6:0:0", Trace());
    EXPECT_TRUE(m_answers.empty());
}

}  // namespace
