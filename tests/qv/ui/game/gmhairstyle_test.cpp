// The stylist's rules: the parts of an appearance word and the word
// composed back from them, the wrap of a choice, the limits for a
// profession the tables do not know (no choice, no division by zero), the
// colour tile substitution, the cost kind and texts, and the random draw,
// which never touches height or sex.
#include <gtest/gtest.h>

#include "qv/char/chardata.h"
#include "qv/ui/game/gmhairstyle.h"
#include "support/testsupport.h"

namespace {

const uint32_t HAIR_WORD = 0x2143B125;

unsigned s_hairDraws;
unsigned HairDraw() {
    return s_hairDraws += 7;
}

}  // namespace

TEST(QvUiGmHairStyleRules, PartsOfAWordAndTheWordComposedBack) {
    const GmHairStyleParts parts = GmHairStyleReadParts(HAIR_WORD);
    EXPECT_EQ(7, parts.face);
    EXPECT_EQ(12, parts.hairColor);
    EXPECT_EQ(33, parts.hairStyle);
    EXPECT_EQ(9, parts.skinColor);
    EXPECT_EQ(10, parts.height);
    EXPECT_EQ(4u, GmHairStyleProfession(HAIR_WORD));
    EXPECT_EQ(1u, GmHairStyleSex(HAIR_WORD));

    // The same parts give the same word; height 3 is stored as 11.
    EXPECT_EQ(HAIR_WORD, GmHairStyleComposeAppearance(HAIR_WORD, 33, 12, 9, 7, 10, false));
    const uint32_t shorter = GmHairStyleComposeAppearance(HAIR_WORD, 33, 12, 9, 7, 3, false);
    EXPECT_EQ(11u, CharDataAppearanceGet(CHAR_SLOT_HEIGHT, shorter));
    EXPECT_EQ(3, GmHairStyleReadParts(shorter).height);
    // Out of range: the slot stays; the sex toggle inverts the sex only.
    EXPECT_EQ(HAIR_WORD, GmHairStyleComposeAppearance(HAIR_WORD, 64, 32, 32, 32, 16, false));
    const uint32_t other = GmHairStyleComposeAppearance(HAIR_WORD, 64, 32, 32, 32, 16, true);
    EXPECT_EQ(0u, GmHairStyleSex(other));
    EXPECT_EQ(HAIR_WORD & ~CharDataAppearancePack(CHAR_SLOT_SEX, 1), other);
}

TEST(QvUiGmHairStyleRules, ChoicesWrapAndUnknownProfessionsOfferNone) {
    struct {
        int v, highest, old, result;
    } cases[] = {{5, 9, 2, 5}, {10, 9, 2, 0}, {11, 9, 2, 9}, {40, 9, 2, 9}, {-1, 9, 2, 0}, {3, -1, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.result, GmHairStyleLimit(c.v, c.highest, c.old)) << c.v << " of " << c.highest;

    // Profession 0 and 15 (the server's word): no choice anywhere, no
    // assertion of the tables, the height alone stays free.
    AssertCapture capture;
    for (uint32_t profession : {0u, 11u, 15u}) {
        const uint32_t word = (HAIR_WORD & ~CharDataAppearancePack(CHAR_SLOT_PROFESSION, 0xFFFFFFFFu)) |
                              CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession);
        const GmHairStyleParts limits = GmHairStyleGetLimits(word, false);
        EXPECT_EQ(-1, limits.face) << profession;
        EXPECT_EQ(-1, limits.hairColor) << profession;
        EXPECT_EQ(-1, limits.hairStyle) << profession;
        EXPECT_EQ(-1, limits.skinColor) << profession;
        EXPECT_EQ(15, limits.height);
        const GmHairStyleParts chosen = GmHairStyleReadParts(word);
        const GmHairStyleParts drawn = GmHairStyleRandom(word, false, chosen, HairDraw);
        EXPECT_EQ(chosen.face, drawn.face);
        EXPECT_EQ(chosen.hairStyle, drawn.hairStyle);
    }
    EXPECT_EQ(0u, capture.count());
    const GmHairStyleParts known = GmHairStyleGetLimits(HAIR_WORD, false);
    EXPECT_GE(known.hairStyle, 0);
}

TEST(QvUiGmHairStyleRules, RandomNeverChangesHeightOrSex) {
    const GmHairStyleParts chosen = GmHairStyleReadParts(HAIR_WORD);
    for (int round = 0; round < 20; ++round) {
        const GmHairStyleParts drawn = GmHairStyleRandom(HAIR_WORD, round & 1, chosen, HairDraw);
        EXPECT_EQ(chosen.height, drawn.height);
        const GmHairStyleParts limits = GmHairStyleGetLimits(HAIR_WORD, round & 1);
        EXPECT_LE(drawn.hairStyle, limits.hairStyle < 0 ? chosen.hairStyle : 63);
        const uint32_t word = GmHairStyleComposeAppearance(HAIR_WORD, drawn.hairStyle, drawn.hairColor,
                                                           drawn.skinColor, drawn.face, drawn.height, false);
        EXPECT_EQ(GmHairStyleSex(HAIR_WORD), GmHairStyleSex(word));
        EXPECT_EQ(CharDataAppearanceGet(CHAR_SLOT_HEIGHT, HAIR_WORD), CharDataAppearanceGet(CHAR_SLOT_HEIGHT, word));
    }
}

TEST(QvUiGmHairStyleRules, ColourTilesAndCosts) {
    auto word = [](uint32_t profession, uint32_t sex, uint32_t style) {
        return CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) | CharDataAppearancePack(CHAR_SLOT_SEX, sex) |
               CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, style) | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 5);
    };
    struct {
        uint32_t profession, sex, style, shown;
    } tiles[] = {{4, 0, 19, 15}, {3, 0, 8, 3}, {3, 1, 4, 3}, {3, 1, 5, 5}, {1, 1, 20, 10}, {9, 0, 3, 2}, {9, 1, 3, 3}};
    for (const auto& t : tiles)
        EXPECT_EQ(word(t.profession, t.sex, t.shown), GmHairStyleAdjustForColorTile(word(t.profession, t.sex, t.style)))
            << t.profession << "/" << t.sex << "/" << t.style;

    struct {
        bool changed, sex;
        unsigned r101, r102, kind, cost, apply;
        bool flag;
    } costs[] = {
        {false, false, 1, 1, 101, GM_HAIR_TEXT_NONE, GM_HAIR_TEXT_CONFIRM, false},
        {true, false, 1, 1, 101, GM_HAIR_TEXT_COST, GM_HAIR_TEXT_CONFIRM, false},
        {true, true, 1, 1, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, false},
        {true, false, 0, 1, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, false},
        {true, false, 0, 0, 102, GM_HAIR_TEXT_COST, GM_HAIR_TEXT_NO_USES, false},
        {true, true, 5, 0, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_NO_USES, false},
        {true, true, 5, 0, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, true},
    };
    for (const auto& c : costs) {
        EXPECT_EQ(c.kind, GmHairStyleCostKind(c.sex, c.r101));
        EXPECT_EQ(c.cost, GmHairStyleCostText(c.changed, c.sex, c.r101, c.r102));
        EXPECT_EQ(c.apply, GmHairStyleApplyText(c.sex, c.r101, c.r102, c.flag));
    }
}

// ---- the window, under the real game view ----
// The controlled character of the rule tests has no figure of its own, so
// its appearance word is 0 (profession 0): no part offers a choice (the
// panels make no tiles, "Random" divides by nothing), the height alone
// can change.  The account's uses (entries 101 and 102) come from the test
// game server; Apply asks, and the confirmed change goes out as message 92
// with the composed word, with its sound.  The screenshot's character has
// a composite figure of the development figures: "stylist.bmp".

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "support/testdevstage.h"
#include "support/testmdlwriter.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

std::vector<std::wstring> s_hairSounds;
void HairSoundHook(const wchar_t* name, bool) {
    s_hairSounds.push_back(name ? name : L"");
}

class QvUiGmHairStyle : public GmViewScreenTest {
protected:
    QvUiGmHairStyle() { m_stringsPerFile = 90000; }

    void BeforeWorld() override {
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[23] = L"OK";
        strings[24] = L"Cancel";
        strings[25] = L"Yes";
        strings[26] = L"No";
        strings[34] = L"Random";
        strings[84433] = L"Stylist";
        strings[84434] = L"Style";
        strings[84435] = L"Colour";
        strings[84436] = L"Face";
        strings[84437] = L"Skin";
        strings[84438] = L"Height";
        strings[84439] = L"Other sex";
        strings[84440] = L"Show helm";
        strings[87540] = L"Uses left: %num1% and %num2%.";
        strings[87541] = L"This uses one style change.";
        strings[87542] = L"This uses one full change.";
        strings[87543] = L"Use a style change?";
        strings[87544] = L"Use a full change?";
        strings[87739] = L"No uses left.";
        strings[87740] = L"Apply";
        strings[87741] = L"You have no uses left.";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"hairforms.txt"),
                                  std::wstring(TestUiStyleWindowPlaces()) + TestUiStyleWindowForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        // The tile frames: a plain grey-blue edge and a selected gold one,
        // clear in the middle (the figure shows through; the plain frame is
        // also the inset drawn over the preview).
        ASSERT_TRUE(TestMdlPutArchive(GM_HAIR_ART_TILE, 0, TestUiTga(32, 32, [](unsigned x, unsigned y) {
            return (x < 2 || y < 2 || x >= 30 || y >= 30) ? 0xFF8090A0u : 0u;
        })));
        ASSERT_TRUE(TestMdlPutArchive(GM_HAIR_ART_TILE_SELECTED, 0, TestUiTga(32, 32, [](unsigned x, unsigned y) {
            return (x < 3 || y < 3 || x >= 29 || y >= 29) ? 0xFFF0D050u : 0u;
        })));
        s_hairSounds.clear();
        UiSetPlaySoundHook(HairSoundHook);
        if (m_appearance) {
            // The development figures: the character's appearance word
            // becomes a composite figure for the dolls.
            const TestUiFiles figures = TestDevFigureFiles();
            ASSERT_TRUE(TestDevFilesPutArchive(figures));
            const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
            ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
        }
    }
    void AfterWorld() override {
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
        if (m_appearance)
            CompositeParseData(nullptr, 0);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, 1});
        // The player record comes first: the agent's view builds its figure
        // from the record's appearance word when the agent enters.
        if (m_appearance) {
            MissionCliGetContext()->playerId = 3;   // the player's own agent: the controlled figure
            DeliverRecord(PlayerRecord(3, 40, L"Wanderer", m_appearance));
        }
        EnterAgent(40, 3, 0, 0, 1);
        Deliver({0x23, 40, 1});
        if (!m_appearance)
            DeliverRecord(PlayerRecord(3, 40, L"Wanderer"));
        if (m_appearance) {
            // The agent's view made the character's composite.
            ASSERT_TRUE(StepUntil([] {
                CompositeSummary summary = {};
                return CompositeGetSummary(nullptr, &summary) != 0;
            })) << "the character's figure";
        }
    }
    void Uses(uint32_t kind, uint32_t count) {
        m_server.SendWords({16, kind, count, 0});
        ASSERT_TRUE(m_session->RunUntil([&] { return AcctCliGetUnlockRemaining(kind) == count; }));
    }
    void Open() {
        m_window = DialogShow(m_view, DLG_HAIR_STYLE, true, nullptr);
        ASSERT_NE(0u, m_window);
        Step();
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_window, id); }
    GmHairStyleState State() const {
        GmHairStyleState state = {};
        FrameSendMessage(m_window, GM_HAIR_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    std::wstring Coded(unsigned frame) const {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(frame, &coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    void Height(int value) {
        FrameNotify(Child(GM_HAIR_CHILD_SLIDER), CTL_SLIDER_NOTIFY_RELEASED, (uintptr_t)value, 0);
        Step();
    }
    void ClickAt(unsigned frame) {
        ASSERT_NE(0u, frame);
        const FramePointF at = CentreOf(frame);
        MouseMove(at.x, at.y);
        Step();
        Click(frame);
        Step();
    }
    unsigned BoxText() const {
        const unsigned box = Child(GM_HAIR_CHILD_BOX);
        const std::wstring coded = box ? Coded(FrameGetChild(box, DLG_MSG_CHILD_TEXT)) : L"";
        for (unsigned id : {87543u, 87544u, 87741u})
            if (!coded.empty() && coded.find(TextEncodeId(id)) == 0)
                return id;
        return 0;
    }

    unsigned m_window = 0;
    uint32_t m_appearance = 0;   // the character's word; 0: no figure
};

// The same window for a character with a figure: a man of profession 1.
class QvUiGmHairStyleFigure : public QvUiGmHairStyle {
protected:
    QvUiGmHairStyleFigure() {
        m_appearance = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_FACE, 1) |
                       CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, 1) | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 2) |
                       CharDataAppearancePack(CHAR_SLOT_SKIN_COLOR, 3) | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 8);
    }
};

}  // namespace

// Opening shows the current word with "Apply" disabled and no cost line;
// the height moved to its own value changes nothing, another value enables
// "Apply" and shows cost 87541; the sex toggle shows 87542.
TEST_F(QvUiGmHairStyle, OpensUnchangedAndFollowsTheHeightAndTheSex) {
    Uses(GM_HAIR_KIND_STYLE, 2);
    Uses(GM_HAIR_KIND_SEX, 1);
    Open();
    const GmHairStyleState state = State();
    const GmHairStyleParts now = GmHairStyleReadParts(state.current);
    EXPECT_EQ(now.height, state.chosen.height);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)));
    EXPECT_FALSE(FrameIsShown(Child(GM_HAIR_CHILD_COST)));
    // A word without a known profession: no tiles anywhere.
    for (unsigned panel : {14u, 15u, 16u, 17u}) {
        unsigned tiles = 99;
        FrameSendMessage(Child(panel), GM_HAIR_PANEL_MSG_TILES, 0, (uintptr_t)&tiles);
        EXPECT_EQ(0u, tiles) << panel;
    }
    Height(now.height);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)));
    Height((now.height + 3) % 16);
    EXPECT_TRUE(FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)));
    EXPECT_TRUE(FrameIsShown(Child(GM_HAIR_CHILD_COST)));
    EXPECT_EQ(0u, Coded(Child(GM_HAIR_CHILD_COST)).find(TextEncodeId(GM_HAIR_TEXT_COST)));
    Height(now.height);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)));

    ClickAt(Child(GM_HAIR_CHILD_GENDER));
    EXPECT_TRUE(State().sexToggle);
    EXPECT_TRUE(FrameIsEnabled(Child(GM_HAIR_CHILD_APPLY)));
    EXPECT_EQ(0u, Coded(Child(GM_HAIR_CHILD_COST)).find(TextEncodeId(GM_HAIR_TEXT_COST_SEX)));

    // "Random" with no choices: nothing moves, the height least of all.
    const GmHairStyleParts before = State().chosen;
    ClickAt(Child(GM_HAIR_CHILD_RANDOM));
    EXPECT_EQ(before.face, State().chosen.face);
    EXPECT_EQ(before.height, State().chosen.height);
    EXPECT_TRUE(State().sexToggle);
}

// A confirmed change goes out as message 92 with the composed word.
TEST_F(QvUiGmHairStyle, ConfirmedApplySendsTheWord) {
    Uses(GM_HAIR_KIND_STYLE, 1);
    Open();
    const GmHairStyleState state = State();
    const int height = (state.chosen.height + 5) % 16;
    Height(height);
    ClickAt(Child(GM_HAIR_CHILD_APPLY));
    ASSERT_EQ(87543u, BoxText());
    ClickAt(FrameGetChild(Child(GM_HAIR_CHILD_BOX), DLG_MSG_CHILD_BTN_6));
    EXPECT_FALSE(FrameIsValid(m_window));
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Has(92);
    }));
    const GmHairStyleParts c = state.chosen;
    EXPECT_EQ(GmHairStyleComposeAppearance(state.current, (unsigned)c.hairStyle, (unsigned)c.hairColor,
                                           (unsigned)c.skinColor, (unsigned)c.face, (unsigned)height, false),
              m_server.Last(92).U32(4));
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_HAIR_SOUND, path);
    ASSERT_EQ(1u, s_hairSounds.size());
    EXPECT_EQ(path, s_hairSounds[0]);
}

// Without uses of the kind, Apply only tells so; with the sex it asks 87544.
TEST_F(QvUiGmHairStyle, WithoutUsesApplyOnlyTellsSo) {
    Uses(GM_HAIR_KIND_SEX, 1);
    Open();
    Height((State().chosen.height + 1) % 16);
    EXPECT_EQ(0u, Coded(Child(GM_HAIR_CHILD_COST)).find(TextEncodeId(GM_HAIR_TEXT_COST_SEX)));
    ClickAt(Child(GM_HAIR_CHILD_APPLY));
    EXPECT_EQ(87544u, BoxText());
    FrameDestroy(Child(GM_HAIR_CHILD_BOX));
    Uses(GM_HAIR_KIND_SEX, 0);
    ClickAt(Child(GM_HAIR_CHILD_APPLY));
    EXPECT_EQ(87741u, BoxText());
    ClickAt(FrameGetChild(Child(GM_HAIR_CHILD_BOX), DLG_MSG_CHILD_BTN_5));
    EXPECT_TRUE(FrameIsValid(m_window));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_FALSE(m_server.Has(92));
}

// A character with a composite figure: the panels offer its choices as
// tiles, the selected one in its grown frame; every tile shows the figure
// (its hair and skin) through the clear middle of its frame, and the
// preview the whole figure, fitted: head, tunic and boots; "stylist.bmp".
TEST_F(QvUiGmHairStyleFigure, Screenshot) {
    Uses(GM_HAIR_KIND_STYLE, 3);
    Open();
    Height((State().chosen.height + 2) % 16);
    for (int i = 0; i < 80; ++i)
        Step(16);   // the tiles' and the preview's fades
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "stylist.bmp"));

    // The figures' colours: skin (red well above blue), the profession-1
    // tunic (red), the hair and boots (dark brown).
    auto count = [&](const FrameRectF& r, bool (*match)(uint32_t)) {
        unsigned n = 0;
        for (float y = r.y0 + 4; y < r.y1 - 4; y += 2)
            for (float x = r.x0 + 4; x < r.x1 - 4; x += 2)
                n += match(PixelAt(screen, x, y));
        return n;
    };
    auto warm = [](uint32_t p) {
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return r > b + 40;
    };
    auto brown = [](uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > b + 12 && g > b && r < 0x70 && r > 0x28;
    };
    for (unsigned panel : {14u, 15u, 16u, 17u}) {
        unsigned page = 0;
        FrameSendMessage(FrameGetChild(Child(panel), 0), CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
        ASSERT_NE(0u, page) << panel;
        // The first three tiles lie wholly in the view.
        for (unsigned index = 0; index < 3; ++index) {
            const unsigned tile = FrameGetChild(page, index);
            ASSERT_NE(0u, tile) << panel << "/" << index;
            const FrameRectF r = RectOf(tile);
            EXPECT_GT(count(r, warm), 40u) << "the figure in tile " << index << " of panel " << panel;
            EXPECT_GT(count(r, brown), 4u) << "the hair in tile " << index << " of panel " << panel;
        }
    }
    // The preview: the whole figure, from the hair down to the boots.
    const FrameRectF preview = RectOf(Child(GM_HAIR_CHILD_PREVIEW));
    EXPECT_GT(count(preview, warm), 300u) << "the preview's figure";
    FrameRectF lower = preview, upper = preview;
    const float middle = (preview.y0 + preview.y1) / 2;
    lower.y1 = middle;
    upper.y0 = middle;
    // The figure is fitted around its face: its boots lie below the middle.
    EXPECT_GT(count(lower, brown), 20u) << "the preview's boots";
    EXPECT_GT(count(upper, warm) + count(lower, warm), count(upper, warm)) << "the figure reaches below the middle";
}

// An option panel on its own (the test character's word offers no tiles):
// ten hair style tiles of profession 1 in a view narrower than the row.
// Message 88 scrolls the selected tile to the left edge of the view; every
// refresh fades the tiles in over a second of stepped time.
TEST_F(QvUiGmHairStyle, PanelScrollsTheSelectionIntoViewAndFadesIn) {
    const unsigned panel = Create("Panel", GmHairStyleOptionsProc, {100, 100, 420, 230}, 0, nullptr);
    ASSERT_NE(0u, panel);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_SLOT, CHAR_SLOT_HAIR_STYLE, 0);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_BASE, CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1), 0);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_HIGHEST, 9, 0);
    Step();
    Step();
    unsigned tiles = 0;
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_TILES, 0, (uintptr_t)&tiles);
    ASSERT_EQ(10u, tiles);
    const unsigned view = FrameGetChild(panel, 0);
    unsigned page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
    ASSERT_NE(0u, page);
    auto scroll = [&] {
        CtlViewScrollInfo info = {};
        FrameSendMessage(view, CTL_VIEW_MSG_HSCROLL_INFO, 0, (uintptr_t)&info);
        return info;
    };
    auto leftOf = [&](unsigned index) {
        const FramePointF corner = {0, 0};
        FramePointF at = {0, 0};
        FrameMapPoint(&at, FrameGetChild(page, index), &corner, FrameGetChild(view, CTL_VIEW_CHILD_CONTENT));
        return at.x;
    };
    EXPECT_GT(scroll().max, 0);
    EXPECT_EQ(0, scroll().pos);

    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_SELECT, 4, 0);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_REFRESH, 0, 0);
    Step();
    EXPECT_GT(scroll().pos, 0);
    EXPECT_NEAR(0.0f, leftOf(4), 1.0f);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_SELECT, 0, 0);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_REFRESH, 0, 0);
    Step();
    EXPECT_EQ(0, scroll().pos);

    // A tile's notification comes out of the frame list and the view, and
    // out of the panel with its index (the roster's test clicks its icons).
    Record(FrameGetParentId(panel));
    FrameNotify(FrameGetChild(page, 1), GM_HAIR_PANEL_NOTIFY_TILE, 1, 0);
    bool clicked = false;
    for (const Notification& n : m_notifications)
        clicked |= n.frameId == panel && n.notifyId == GM_HAIR_PANEL_NOTIFY_TILE && n.value1 == 1;
    EXPECT_TRUE(clicked);

    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_SELECT, 1, 0);
    FrameSendMessage(panel, GM_HAIR_PANEL_MSG_REFRESH, 0, 0);
    float opacity = -1;
    FrameSendMessage(panel, GM_HAIR_MSG_OPACITY, 0, (uintptr_t)&opacity);
    EXPECT_EQ(0.0f, opacity);
    // The fade rises with stepped time, never falls, and ends at 1.
    float last = opacity;
    bool between = false;
    for (int i = 0; i < 100 && opacity < 1.0f; ++i) {
        Step(16);
        FrameSendMessage(panel, GM_HAIR_MSG_OPACITY, 0, (uintptr_t)&opacity);
        EXPECT_GE(opacity, last);
        between |= opacity > 0.0f && opacity < 1.0f;
        last = opacity;
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(1.0f, opacity);
    Step(100);
    FrameSendMessage(panel, GM_HAIR_MSG_OPACITY, 0, (uintptr_t)&opacity);
    EXPECT_EQ(1.0f, opacity);

    // Each tile's frame art lies over its figure.
    // The frame's edge is looked for in the tile's first columns: where a
    // pixel's centre falls on the edge depends on the device's rounding.
    const std::vector<uint32_t> screen = Screen();
    auto frameEdge = [&](const FrameRectF& r) {
        for (float dx : {0.5f, 1.5f, 2.5f})
            if (PixelAt(screen, r.x0 + dx, (r.y0 + r.y1) / 2) == 0xFF8090A0u)
                return true;
        return false;
    };
    const FrameRectF tile = RectOf(FrameGetChild(page, 2));
    EXPECT_TRUE(frameEdge(tile)) << tile.x0 << "," << tile.y0;
    // The selected tile's frame is the grown one, not the plain frame.
    const FrameRectF selected = RectOf(FrameGetChild(page, 1));
    EXPECT_FALSE(frameEdge(selected));
    // ... drawn past the tile, on its top and right sides (the left one lies
    // beyond the view's edge where message 88 put the tile).
    auto grown = [&](float x, float y) { return PixelAt(screen, x, y) == 0xFFF0D050u; };
    EXPECT_TRUE(grown((selected.x0 + selected.x1) / 2, selected.y1 + 2.5f)) << "top side";
    EXPECT_TRUE(grown(selected.x1 + 2.5f, (selected.y0 + selected.y1) / 2)) << "right side";
    EXPECT_TRUE(grown((selected.x0 + selected.x1) / 2, selected.y0 - 2.5f)) << "bottom side";
    EXPECT_TRUE(SaveScreen(screen, "stylist_tiles.bmp"));
    FrameDestroy(panel);
}
