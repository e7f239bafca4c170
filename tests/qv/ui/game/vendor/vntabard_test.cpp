// The guild registration and tabard pages in the merchant window of the real
// game view, announced by the test game server (0xC4 {service, price}).
// Tabard: the designers take the guild's current tabard ({3, 8} packs to
// 0x38; pattern colour in word 1, emblem colour in word 2), the pattern
// arrows wrap (0, 0) to (8, 31) and back, randomising never keeps the
// emblem, a tabard the designers cannot show becomes the default design,
// accept is enabled only for a changed design and sends 63 with the seven
// words (decoded on the server) once, an error text takes its own child,
// zoom alternates poses 6 and 1.  Registration: in a guild text 1032 and
// cancel only, leaving turns the page into the form; accept needs gold and
// a valid name and tag and sends 61 once.  Writes "guild_tabard.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "base/rtl/random.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlslider.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constcolor.h"
#include "qv/const/constguild.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/vendor/vnguildregister.h"
#include "qv/ui/game/vendor/vnguildtabard.h"
#include "qv/ui/game/vendor/vnguildtabarddesign.h"
#include "qv/ui/uictlnamecreator.h"

namespace {

const uint32_t TABARD_PRICE = 5000;

class QvUiVendorTabard : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[34] = L"Random";
        strings[35] = L"Accept";
        strings[1025] = L"Guild name";
        strings[1026] = L"Guild tag";
        strings[1027] = L"Design your guild's tabard.";
        strings[1028] = L"Pattern";
        strings[1029] = L"Emblem";
        strings[1030] = L"Background";
        strings[1031] = L"Pattern";
        strings[1032] = L"You are a member of %str1% already.";
        strings[1037] = L"You must belong to a guild.";
    }
    void TearDown() override {
        GuildCliReset();
        VnPageScreenTest::TearDown();
    }
    // The player in guild 5 with this tabard (status 20 keeps it) and
    // guild state.
    void JoinGuild(const GuildTabard& tabard, unsigned state) {
        GuildRecordIn guild = {};
        guild.key[0] = 9;
        guild.name = L"Iron Fist";
        guild.tag = L"IF";
        guild.status = 20;
        guild.tabard = tabard;
        ASSERT_TRUE(GuildCliStoreGuild(5, guild, false));
        ASSERT_TRUE(GuildCliSetOwnGuild(5, guild.key, state));
        Step();
    }
    void OpenService(uint32_t service, uint32_t price) {
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xC4, service, price});
        Step();
        Step();
    }
    static VnTabardDesignState Design(unsigned designer) {
        VnTabardDesignState s = {};
        FrameSendMessage(designer, VN_TABARD_MSG_STATE, 0, (uintptr_t)&s);
        return s;
    }
    static VnGuildTabardState PageState(unsigned page) {
        VnGuildTabardState s = {};
        FrameSendMessage(page, VN_GUILD_TABARD_MSG_STATE, 0, (uintptr_t)&s);
        return s;
    }
    static GuildTabard Written(unsigned designer) {
        GuildTabard t = {};
        FrameSendMessage(designer, VN_TABARD_MSG_WRITE, 0, (uintptr_t)&t);
        return t;
    }
    bool SentCount(unsigned id, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(id) >= count;
        });
    }
};

GuildTabard Tabard(uint32_t bg, uint32_t pc, uint32_t ec, uint32_t g, uint32_t p, uint32_t e, uint32_t style) {
    return GuildTabard{{bg, pc, ec, g, p, e, style}};
}

}  // namespace

TEST_F(QvUiVendorTabard, DesignersPageAcceptAndZoom) {
    const uint32_t packed38 = ConstColorPackGuild(ConstGuildColorId{3, 8});
    EXPECT_EQ(0x38u, packed38);
    const GuildTabard current = Tabard(0x38, 0x5A, 0x7C, 0, 0, 150, 3);
    JoinGuild(current, 5);
    Gold(TABARD_PRICE);
    OpenService(CHAR_TRANSACTION_GUILD_TABARD, TABARD_PRICE);
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    ResizeWindow(420, 520);
    VnGuildTabardState s = PageState(page);
    EXPECT_EQ((unsigned)VN_GUILD_TABARD_MODE_FULL, s.mode);
    EXPECT_EQ(0, memcmp(current.words, s.design.words, sizeof(current.words))) << "the current tabard";
    const unsigned color = FrameGetChild(page, VN_GUILD_TABARD_CHILD_COLOR);
    const unsigned emblem = FrameGetChild(page, VN_GUILD_TABARD_CHILD_EMBLEM);
    const unsigned pattern = FrameGetChild(page, VN_GUILD_TABARD_CHILD_PATTERN);
    const unsigned accept = FrameGetChild(page, VN_GUILD_TABARD_CHILD_ACCEPT);
    ASSERT_TRUE(color && emblem && pattern && accept);
    EXPECT_FALSE(FrameIsEnabled(accept)) << "the design equals the current tabard";

    // The colour designer: word 0 background, word 2 emblem (colour 1),
    // word 1 pattern (colour 2); the emblem colour is edited first.
    VnTabardDesignState d = Design(color);
    EXPECT_EQ(3u, d.colors[VN_TABARD_COLOR_BACKGROUND][0]);
    EXPECT_EQ(8u, d.colors[VN_TABARD_COLOR_BACKGROUND][1]);
    EXPECT_EQ(7u, d.colors[VN_TABARD_COLOR_EMBLEM][0]);
    EXPECT_EQ(0xCu, d.colors[VN_TABARD_COLOR_EMBLEM][1]);
    EXPECT_EQ(5u, d.colors[VN_TABARD_COLOR_PATTERN][0]);
    EXPECT_EQ(1u, d.currColor);
    GuildTabard w = Written(color);
    EXPECT_EQ(0x38u, w.words[0]);
    EXPECT_EQ(0x5Au, w.words[1]);
    EXPECT_EQ(0x7Cu, w.words[2]);
    // Switching the edited colour changes nothing in the record.
    FrameSendMessage(FrameGetChild(color, VN_TABARD_COLOR_CHILD_PATTERN), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(2u, Design(color).currColor);
    EXPECT_EQ(0, memcmp(current.words, PageState(page).design.words, sizeof(current.words)));
    EXPECT_FALSE(FrameIsEnabled(accept));
    // The brightness moves the pattern colour only; the record follows.
    FrameNotify(FrameGetChild(color, VN_TABARD_COLOR_CHILD_BRIGHTNESS), CTL_SLIDER_NOTIFY_CHANGED, 2, 0);
    Step();
    EXPECT_EQ(0x52u, PageState(page).design.words[1]);
    EXPECT_EQ(0x7Cu, PageState(page).design.words[2]);
    EXPECT_TRUE(FrameIsEnabled(accept)) << "one word changed";

    // The pattern arrows wrap as one counter.
    FrameSendMessage(FrameGetChild(pattern, VN_TABARD_PATTERN_CHILD_LEFT), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(8u, Design(pattern).group);
    EXPECT_EQ(31u, Design(pattern).pattern);
    EXPECT_EQ(8u, PageState(page).design.words[3]);
    EXPECT_EQ(31u, PageState(page).design.words[4]);
    EXPECT_EQ(3u, PageState(page).design.words[6]) << "the style word is the guild's";
    FrameSendMessage(FrameGetChild(pattern, VN_TABARD_PATTERN_CHILD_RIGHT), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(0u, Design(pattern).group);
    EXPECT_EQ(0u, Design(pattern).pattern);
    FrameSendMessage(FrameGetChild(pattern, VN_TABARD_PATTERN_CHILD_LEFT_LARGE), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(8u, Design(pattern).group);
    FrameSendMessage(FrameGetChild(pattern, VN_TABARD_PATTERN_CHILD_RIGHT_LARGE), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(0u, Design(pattern).group);

    // The emblem strip scrolled emblem 150 to its left edge.
    EXPECT_EQ(150u, Design(emblem).emblem);
    {
        CtlViewScrollInfo info = {};
        EXPECT_TRUE(StepUntil([&] {
            CtlViewGetScrollInfo2(FrameGetChild(emblem, VN_TABARD_EMBLEM_CHILD_VIEW), &info);
            return info.pos > 0;
        }, 50)) << info.size << " " << info.min << " " << info.max << " " << info.pos;
        Step();
        Step();
        const unsigned view = FrameGetChild(emblem, VN_TABARD_EMBLEM_CHILD_VIEW);
        const unsigned tile = CtlFrameListGetItemFrameId(CtlViewGetPage(view), 150);
        ASSERT_NE(0u, tile);
        const FramePointF corner = {0, 0};
        FramePointF at = {};
        FrameMapPoint(&at, tile, &corner, FrameGetChild(view, CTL_VIEW_CHILD_CONTENT));
        EXPECT_NEAR(0.0f, at.x, 1.5f) << "the selected tile at the view's left edge";
    }
    // Randomising never keeps the selected emblem: with the generator
    // scripted so its next draw names the selection, the next one is taken.
    const unsigned count = ConstGuildGetValidEmblemCount();
    EXPECT_EQ(172u, count);
    RandSeed(77, 99);
    const unsigned first = RandUnsigned() % count;
    GuildTabard pick = current;
    pick.words[5] = first;
    FrameSendMessage(emblem, VN_TABARD_MSG_READ, (uintptr_t)&pick, 0);
    RandSeed(77, 99);
    FrameSendMessage(emblem, VN_TABARD_MSG_RANDOMIZE, 0, 0);
    EXPECT_EQ((first + 1) % count, Design(emblem).emblem);

    // A tabard the designers cannot show: the default design, logged.
    const GuildTabard bad = Tabard(0x100, 0x38, 0x38, 2, 2, 172, 0);
    EXPECT_FALSE(VnGuildTabardIsValid(&bad));
    FrameSendMessage(color, VN_TABARD_MSG_READ, (uintptr_t)&bad, 0);
    FrameSendMessage(emblem, VN_TABARD_MSG_READ, (uintptr_t)&bad, 0);
    FrameSendMessage(pattern, VN_TABARD_MSG_READ, (uintptr_t)&bad, 0);
    EXPECT_EQ(0x08u, Written(color).words[0]);
    EXPECT_EQ(0u, Design(emblem).emblem);
    EXPECT_EQ(0u, Design(pattern).group);

    // Zoom: pose 6, then 1.
    const unsigned zoom = FrameGetChild(page, VN_GUILD_TABARD_CHILD_ZOOM);
    EXPECT_TRUE(PageState(page).zoom);
    FrameSendMessage(zoom, CTL_BTN_MSG_CLICK, 0, 0);
    EXPECT_FALSE(PageState(page).zoom);
    FrameSendMessage(zoom, CTL_BTN_MSG_CLICK, 0, 0);
    EXPECT_TRUE(PageState(page).zoom);
    EXPECT_EQ(9u, VnArrowButtonImage(VN_ARROW_ZOOM, true));
    EXPECT_EQ(2u, VnArrowButtonImage(VN_ARROW_LEFT, false));

    // Random fills all three parts and shows them on the doll.
    RandSeed(5, 6);
    FrameSendMessage(FrameGetChild(page, VN_GUILD_TABARD_CHILD_RANDOM), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    const GuildTabard design = PageState(page).design;
    EXPECT_EQ(Written(color).words[0], design.words[0]);
    EXPECT_EQ(Design(emblem).emblem, design.words[5]);
    EXPECT_EQ(Design(pattern).pattern, design.words[4]);
    AgentDollState doll = {};
    FrameSendMessage(FrameGetChild(page, VN_GUILD_TABARD_CHILD_DOLL), AGENT_DOLL_MSG_STATE, 0, (uintptr_t)&doll);
    EXPECT_TRUE(doll.hasTabard);
    SettleTexts();
    SaveScreen(Screen(), "guild_tabard.bmp");

    // Accept: 63 with the price and the seven words, once.
    ASSERT_TRUE(FrameIsEnabled(accept));
    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(SentCount(0x3F, 1));
    const TestLoginMsg sent = m_server.Last(0x3F);
    EXPECT_EQ(TABARD_PRICE, sent.U32(4));
    for (unsigned i = 0; i < GUILD_TABARD_WORDS; ++i)
        EXPECT_EQ(design.words[i], sent.U32(8 + 4 * i)) << "word " << i;
    EXPECT_FALSE(FrameIsEnabled(accept)) << "pending";
    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(1u, m_server.Count(0x3F));

    // An error: its text under a child of its own, the help text stays.
    Deliver({0xC7, CHAR_TRANSACTION_GUILD_TABARD, 3});
    Step();
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_TABARD_CHILD_ERROR));
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_TABARD_CHILD_HELP));
    EXPECT_FALSE(PageState(page).pending);
    EXPECT_TRUE(FrameIsEnabled(accept));
    // Leaving the guild: the empty layout.
    GuildCliReset();
    Step();
    EXPECT_EQ((unsigned)VN_GUILD_TABARD_MODE_EMPTY, PageState(page).mode);
    EXPECT_EQ(0u, FrameGetChild(page, VN_GUILD_TABARD_CHILD_ACCEPT));
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_TABARD_CHILD_CANCEL));
}

TEST_F(QvUiVendorTabard, TabardNeedsGuildStateAndGoldAndRebuildsOnJoin) {
    OpenService(CHAR_TRANSACTION_GUILD_TABARD, TABARD_PRICE);
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    EXPECT_EQ((unsigned)VN_GUILD_TABARD_MODE_EMPTY, PageState(page).mode);
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_TABARD_CHILD_HELP));
    // Joining a guild without a tabard: the full layout with a random design.
    GuildRecordIn guild = {};
    guild.key[0] = 4;
    guild.name = L"Stone Hand";
    guild.tag = L"SH";
    guild.status = 10;
    ASSERT_TRUE(GuildCliStoreGuild(5, guild, false));
    ASSERT_TRUE(GuildCliSetOwnGuild(5, guild.key, 4));
    Step();
    EXPECT_EQ((unsigned)VN_GUILD_TABARD_MODE_FULL, PageState(page).mode);
    const unsigned accept = FrameGetChild(page, VN_GUILD_TABARD_CHILD_ACCEPT);
    ASSERT_NE(0u, accept);
    Gold(TABARD_PRICE);
    Step();
    EXPECT_FALSE(FrameIsEnabled(accept)) << "guild state 4 is below 5";
}

TEST_F(QvUiVendorTabard, RegistrationInGuildThenFormAndAccept) {
    const uint32_t price = 10000;
    JoinGuild(GuildTabard{}, 5);
    OpenService(CHAR_TRANSACTION_GUILD_REGISTER, price);
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    unsigned mode = 0;
    FrameSendMessage(page, VN_GUILD_REG_MSG_MODE, 0, (uintptr_t)&mode);
    EXPECT_EQ((unsigned)VN_GUILD_REG_MODE_IN_GUILD, mode);
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_REG_CHILD_IN_GUILD));
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_REG_CHILD_CANCEL));
    EXPECT_EQ(0u, FrameGetChild(page, VN_GUILD_REG_CHILD_ACCEPT));
    TArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(page, VN_GUILD_REG_CHILD_IN_GUILD), CTLTEXT_MSG_GET_STORED, 0,
                     (uintptr_t)&coded);
    ASSERT_TRUE(coded.Count());
    EXPECT_TRUE(HasText(coded.Ptr(), 1032));
    EXPECT_NE(std::wstring::npos, std::wstring(coded.Ptr()).find(L"Iron Fist"));

    // Leaving the guild: the form.
    GuildCliReset();
    Step();
    FrameSendMessage(page, VN_GUILD_REG_MSG_MODE, 0, (uintptr_t)&mode);
    EXPECT_EQ((unsigned)VN_GUILD_REG_MODE_REGISTERING, mode);
    ResizeWindow(420, 520);
    const unsigned accept = FrameGetChild(page, VN_GUILD_REG_CHILD_ACCEPT);
    const unsigned form = VnGuildRegisterForm(page);
    ASSERT_TRUE(accept && form);
    EXPECT_FALSE(FrameIsEnabled(accept)) << "no name yet";
    const unsigned nameEdit = FrameGetChild(FrameGetChild(form, VN_GUILD_REG_FORM_CHILD_NAME), UI_NAME_CREATOR_CHILD_EDIT);
    const unsigned tagEdit = FrameGetChild(FrameGetChild(form, VN_GUILD_REG_FORM_CHILD_TAG), UI_NAME_CREATOR_CHILD_EDIT);
    ASSERT_TRUE(nameEdit && tagEdit);
    Click(nameEdit);
    Step();
    Type(L"Silver Hawks");
    Click(tagEdit);
    Step();
    Type(L"SHK");
    Step();
    uint32_t valid = 0;
    FrameSendMessage(form, VN_GUILD_REG_FORM_MSG_IS_VALID, 0, (uintptr_t)&valid);
    EXPECT_EQ(1u, valid);
    Gold(price - 1);
    Step();
    EXPECT_FALSE(FrameIsEnabled(accept)) << "one gold short";
    Gold(price);
    Step();
    ASSERT_TRUE(FrameIsEnabled(accept));

    // Accept: 61 {price, name, tag}, once; disabled while pending.
    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(SentCount(0x3D, 1));
    const TestLoginMsg sent = m_server.Last(0x3D);
    EXPECT_EQ(price, sent.U32(4));
    EXPECT_EQ(std::wstring(L"Silver Hawks"), sent.Text(8));
    EXPECT_FALSE(FrameIsEnabled(accept));
    Gold(price + 5);
    Step();
    EXPECT_FALSE(FrameIsEnabled(accept)) << "gold does not re-enable a pending request";
    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(1u, m_server.Count(0x3D));
    // Error 14 names the rejected name.
    Deliver({0xC7, CHAR_TRANSACTION_GUILD_REGISTER, 14});
    Step();
    const std::wstring error = ErrorText(page, VN_GUILD_REG_CHILD_ERROR);
    EXPECT_NE(std::wstring::npos, error.find(L"Silver Hawks"));
    EXPECT_TRUE(FrameIsEnabled(accept));
    // Done: the window closes.
    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(SentCount(0x3D, 2));
    Deliver({0xCD, CHAR_TRANSACTION_GUILD_REGISTER});
    Step();
    Step();
    EXPECT_EQ(0u, Window());
}
