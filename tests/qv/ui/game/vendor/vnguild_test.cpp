// The guild service page in the merchant window of the real game view,
// announced by the test game server (0xC9 {5, offered, owned}): mask bits
// 1, 3 and 12 list services 1, 3 and 12 (12 with icon 13) and bits 15-31
// are ignored; an owned service shows the owned mark and keeps Buy
// disabled with its tip; too little gold disables it with the tip naming
// the missing amount; Buy sends 59 {service, price}, decoded on the server; the
// done answer marks the service owned and posts text 1834 to chat type 10,
// an error answer shows its text and frees the page.  Writes
// "vendor_guild.bmp".  Then the faction and account name pages.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include <algorithm>

#include "engine/frame/frametip.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charclipool.h"
#include "qv/comm/commcli.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/game/vendor/vnacctnameset.h"
#include "qv/ui/game/vendor/vnguildaddservice.h"
#include "qv/ui/game/vendor/vnguildadjustfaction.h"

namespace {

// Chat lines seen by VngChatProbe, as chat type and coded text. The list outlives a test, so a
// test that reads it clears it first.
std::vector<std::pair<unsigned, std::wstring>> s_vngChat;

int VngChatProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The frame signs up for chat output while it is being created, so it must exist before the
    // action whose post is to be recorded.
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, COMM_MSG_CHAT_OUTPUT);
    if (hdr->msgId == COMM_MSG_CHAT_OUTPUT)
        if (const CommChatOutput* out = (const CommChatOutput*)param1)
            s_vngChat.push_back({out->commType, out->codedText ? out->codedText : L""});
    // Chat output is passed on like the other messages; the probe only listens.
    return FrameDefProc(hdr, param1, param2);
}

// Also the base of the faction and account name fixtures below, which reuse its string table and
// the chat probe.
class QvUiVendorGuild : public VnPageScreenTest {
protected:
    QvUiVendorGuild() { m_stringsPerFile = 80000; }   // the names of services 12-14 lie past 79000
    // The page's texts and every service's name and description.
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[981] = L"Owned";
        strings[982] = L"Buy";
        strings[983] = L"%str1% costs %str2% more than you carry.";
        strings[984] = L"Your guild has %str1% already.";
        strings[985] = L"Services for your guild";
        strings[1834] = L"Your guild bought a service.";
        // Entry 0 names service 1, so these 14 names serve services 1 to 14. A larger
        // GUILD_SERVICES needs more names here, or the loop below reads past the array.
        static const wchar_t* const names[] = {L"Guild Hall",  L"Banner",      L"Cape Trim",  L"Emblem",
                                               L"Storage",     L"Merchant",    L"Trader",     L"Armorer",
                                               L"Weaponsmith", L"Emissary",    L"Scribe",     L"Crafter",
                                               L"Chronicler",  L"Guild Vault"};
        for (unsigned service = 1; service < GUILD_SERVICES; ++service) {
            const unsigned name = VnGuildServiceNameText(service);
            // The description is stored right after the name: service 1 has its name at 986 and
            // its description at 987. So name + 1 is the highest index written and the one to
            // check against the table's size.
            ASSERT_LT(name + 1, strings.size());
            strings[name] = names[service - 1];
            strings[name + 1] = L"A service of the guild hall.";
        }
    }
    // Both masks use bit n for service n. Offering 1, 3, 12 and 20 gives 0x10100A, and owning 3
    // gives 0x8. The merchant has to be named by 0xC5 before the services are announced.
    void Open(uint32_t offered, uint32_t owned) {
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xC9, CHAR_TRANSACTION_GUILD_ADD_SERVICE, offered, owned});
        Step();
        Step();
    }
    // Returns the item codes in list order. The walk asks for the item after the last code, not
    // for a position, so gaps such as 1, 3, 12 do not matter.
    std::vector<unsigned> Listed(unsigned page) {
        std::vector<unsigned> codes;
        const unsigned list = VnGuildServiceList(page);
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            // Cleared before the call so that the loop ends when no further item is found, even if
            // the call then leaves its outputs alone.
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return codes;
    }
    // The list's item code is the service number itself, so no search is needed.
    unsigned Entry(unsigned page, unsigned service) {
        return CtlFrameListGetItemFrameId(VnGuildServiceList(page), service);
    }
};

}  // namespace

TEST_F(QvUiVendorGuild, ServicesOwnedGoldBuyAndDone) {
    // The probe frame comes first, so that the post made by the done answer near the end is
    // caught.
    Create("chat", VngChatProbe, {0, 0, 1, 1});
    s_vngChat.clear();
    const uint32_t price1 = VnGuildServicePrice(1);
    ASSERT_GT(price1, 0u);
    // Ten gold short of the price. A price of 10 or less gives 0 instead, as the unsigned
    // subtraction would wrap to a huge amount; with the price above 0, the gold is too little
    // either way.
    Gold(price1 > 10 ? price1 - 10 : 0);
    Open((1u << 1) | (1u << 3) | (1u << 12) | (1u << 20), 1u << 3);
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    EXPECT_EQ((std::vector<unsigned>{1, 3, 12}), Listed(page)) << "bits 15-31 name no service";
    EXPECT_EQ(13, VnGuildServiceIcon(12));
    EXPECT_EQ(986u, VnGuildServiceNameText(1));
    EXPECT_EQ(79113u, VnGuildServiceDescriptionText(12));
    const unsigned buy = FrameGetChild(page, VN_GUILD_SVC_CHILD_BUY);
    ASSERT_NE(0u, buy);
    EXPECT_FALSE(FrameIsEnabled(buy)) << "nothing selected";

    // The owned service: owned mark instead of the price, Buy disabled.
    const unsigned owned = Entry(page, 3);
    ASSERT_NE(0u, owned);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(owned, VN_GUILD_ENTRY_CHILD_OWNED)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(owned, VN_GUILD_ENTRY_CHILD_PRICE)));
    // Selected by service number, not by row: service 3 stands second in the list.
    CtlFrameListSelectItem(VnGuildServiceList(page), 3);
    Step();
    EXPECT_FALSE(FrameIsEnabled(buy));
    EXPECT_TRUE(FrameHasTip(buy)) << "text 984 says it is owned";

    // Too little gold: disabled, the tip names what is missing.
    CtlFrameListSelectItem(VnGuildServiceList(page), 1);
    Step();
    EXPECT_FALSE(FrameIsEnabled(buy));
    EXPECT_TRUE(FrameHasTip(buy)) << "text 983 names the missing gold";
    // Only the gold changes here and the selection stays, so the page has to update Buy from the
    // gold change itself.
    Gold(price1);
    Step();
    EXPECT_TRUE(FrameIsEnabled(buy)) << "gold equal to the price";
    EXPECT_FALSE(FrameHasTip(buy));

    // Buy: 59 {service, price}; pending until the answer.
    FrameSendMessage(buy, CTL_BTN_MSG_CLICK, 0, 0);
    // The queue is flushed in each round so that the request leaves the client at once; the wait
    // ends when the server has decoded it.
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x3B) == 1;
    }));
    // The message id fills the first four bytes, so the fields start at offset 4: first the price,
    // then the service.
    const TestLoginMsg sent = m_server.Last(0x3B);
    EXPECT_EQ(price1, sent.U32(4));
    EXPECT_EQ(1u, sent.U32(8));
    EXPECT_FALSE(FrameIsEnabled(buy)) << "pending";
    // Sent straight to the button, which is disabled by now. The wait for a count of two further
    // down relies on this click sending no request.
    FrameSendMessage(buy, CTL_BTN_MSG_CLICK, 0, 0);

    // An error answer: its text, nothing pending.
    Deliver({0xC7, CHAR_TRANSACTION_GUILD_ADD_SERVICE, 3});
    Step();
    EXPECT_NE(0u, FrameGetChild(page, VN_GUILD_SVC_CHILD_ERROR));
    // The error ends the pending state, while the selection and the gold are as before, so Buy is
    // free again even with the error box still open.
    EXPECT_TRUE(FrameIsEnabled(buy));
    // The player dismisses the error box with its button.
    const unsigned box = FrameGetChild(FrameGetChild(page, VN_GUILD_SVC_CHILD_ERROR), 0);
    // The error child wraps the message box as its child 0. Its dismiss button may be either of
    // two children, so the second is taken when the first is missing.
    const unsigned ok = FrameGetChild(box, DLG_MSG_CHILD_BTN_5) ? FrameGetChild(box, DLG_MSG_CHILD_BTN_5)
                                                                 : FrameGetChild(box, DLG_MSG_CHILD_BTN_2);
    ASSERT_NE(0u, ok);
    Click(ok);
    Step();
    EXPECT_EQ(0u, FrameGetChild(page, VN_GUILD_SVC_CHILD_ERROR));

    // Again, then done: owned, text 1834 on chat type 10.
    FrameSendMessage(buy, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x3B) == 2;
    }));
    Deliver({0xCD, CHAR_TRANSACTION_GUILD_ADD_SERVICE});
    Step();
    // The entry is looked up again after the answer, so the check holds even if the list has made
    // its entries anew.
    const unsigned bought = Entry(page, 1);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(bought, VN_GUILD_ENTRY_CHILD_OWNED)));
    bool posted = false;
    // Other chat lines may have been recorded too, so one line with both the right type and the
    // right text is enough.
    for (const auto& line : s_vngChat)
        posted |= line.first == VN_GUILD_SVC_CHAT && HasText(line.second, VN_GUILD_SVC_TEXT_DONE);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(FrameIsEnabled(buy)) << "owned now";
    // Saved last, so the picture shows services 1 and 3 as owned and 12 still for sale.
    SaveScreen(Screen(), "vendor_guild.bmp");
}

// ---- the guild faction page ----

namespace {

class QvUiVendorFaction : public QvUiVendorGuild {
protected:
    // Makes the player a member of a guild of faction 0 and gives the character a tagged name. The
    // fixture's own steps need the running session, so they are skipped when the base setup
    // failed.
    void SetUp() override {
        QvUiVendorGuild::SetUp();
        if (HasFatalFailure())
            return;
        GuildRecordIn guild = {};
        guild.key[0] = 9;
        guild.name = L"Iron Fist";
        guild.tag = L"IF";
        guild.status = 20;
        guild.faction = 0;
        guild.factionPoints = 123;
        // The guild is stored under 5 first and then named as the player's own with the same
        // number and key; the two calls have to agree.
        ASSERT_TRUE(GuildCliStoreGuild(5, guild, false));
        ASSERT_TRUE(GuildCliSetOwnGuild(5, guild.key, 1));
        // The mission's own player carries the character's name.
        // The server names the mission's own player (message 415).
        if (MissionCliGetPlayerId() != VNP_PLAYER) {
            // Mission, map and district are sent back as the client has them, so that only the
            // player id changes.
            m_server.SendWords({415, VNP_PLAYER, MissionCliGetMissionId(), MissionCliGetMap(),
                                (uint32_t)MissionCliGetDistrictNumber(), MissionCliGetDistrictRegion(), 0});
            ASSERT_TRUE(m_session->RunUntil([&] { return MissionCliGetPlayerId() == VNP_PLAYER; }));
        }
        // The character's own name as the server gives it, with a tag the
        // page cuts off.
        CharCliOnControlledName(L"Buyer [IF]");
        // A precondition of the tests: the name looked up through the mission's player must carry
        // the tag, or typing "Buyer" would not show that the page cuts it off.
        const wchar_t* name = CharCliGetPlayerName(MissionCliGetPlayerId());
        ASSERT_TRUE(name && !wcscmp(name, L"Buyer [IF]"));
    }
    // The name and the guild are client state set outside the base fixture, so they are cleared
    // here before the base takes the rest down.
    void TearDown() override {
        CharCliOnControlledName(L"");
        GuildCliReset();
        QvUiVendorGuild::TearDown();
    }
    // Writes the published stats directly, entry 1 for faction 0 and entry 3 for faction 1. No
    // server message is involved, so the change is broadcast by hand, once both values are in
    // place, for an open page to notice it.
    void Points(uint32_t faction0, uint32_t faction1) {
        CharCliGetContext()->stat[1].statPublished = faction0;
        CharCliGetContext()->stat[3].statPublished = faction1;
        FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, 1, 0);
        Step();
    }
    void OpenFaction(uint32_t faction) {
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xCA, CHAR_TRANSACTION_GUILD_ADJUST_FACTION, faction});
        Step();
        SettleTexts();
        Step();
    }
    // Faction pages open in the window of row 55.
    unsigned FactionPage() const {
        // Yields 0 when the window or its page control is missing, which the callers' assertions
        // catch.
        const unsigned window = DialogGetFrame(m_view, DLG_VENDOR_NPC_INTERACT);
        const unsigned pages = window ? FrameGetChild(window, VN_FRAME_CHILD_PAGES) : 0;
        unsigned page = 0;
        if (pages)
            FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, 0, (uintptr_t)&page);
        return page;
    }
    void TypeName(unsigned page, const wchar_t* text) {
        const unsigned edit =
            FrameGetChild(FrameGetChild(page, VN_FACTION_CHILD_CONFIRM), VN_FACTION_CONFIRM_CHILD_EDIT);
        ASSERT_NE(0u, edit);
        Click(edit);
        Step();
        // Empties the edit from its end. Without this, typing "Buye" and then "Buyer" would leave
        // "BuyeBuyer". The 24 backspaces clear at most 24 characters, so a longer text would need
        // more.
        Key(SCAN_END);
        for (unsigned i = 0; i < 24; ++i)
            Key(SCAN_BACKSPACE);
        Type(text);
        Step();
    }
};

}  // namespace

TEST_F(QvUiVendorFaction, RetypeTheNameExactlyToDonate) {
    // 5000 is the exact limit: the confirm box shows at 5000 and is hidden at 4999 below.
    Points(5000, 10);
    OpenFaction(0);
    const unsigned page = FactionPage();
    ASSERT_NE(0u, page);
    const unsigned box = FrameGetChild(page, VN_FACTION_CHILD_CONFIRM);
    const unsigned donate = FrameGetChild(page, VN_FACTION_CHILD_DONATE);
    ASSERT_TRUE(box && donate);
    EXPECT_TRUE(FrameIsShown(box)) << "5000 points of the guild's faction";
    EXPECT_EQ(1011u, VnGuildFactionDescription(0));
    EXPECT_FALSE(FrameIsEnabled(donate));
    TypeName(page, L"Buye");
    EXPECT_FALSE(FrameIsEnabled(donate)) << "a part of the name does not match";
    TypeName(page, L"Buyer");
    EXPECT_TRUE(FrameIsEnabled(donate));
    FrameSendMessage(donate, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x3C) == 1;
    }));
    const TestLoginMsg sent = m_server.Last(0x3C);
    EXPECT_EQ(0u, sent.U32(4));
    EXPECT_EQ(0u, sent.U32(8));
    EXPECT_EQ(5000u, sent.U32(12));
    EXPECT_FALSE(FrameIsEnabled(donate)) << "issued";
    Deliver({0xCD, CHAR_TRANSACTION_GUILD_ADJUST_FACTION});
    Step();
    // Neither new points nor a new name came with the answer: 5000 points and the typed "Buyer"
    // still stand, so Donate opens again.
    EXPECT_TRUE(FrameIsEnabled(donate)) << "answered: free again";

    Points(4999, 10);
    EXPECT_FALSE(FrameIsShown(box)) << "4999 points are not enough";
    EXPECT_EQ(1016u, VnGuildFactionDescription(0));
    // Both amounts are below 5000 now, so the larger one picks the text: 4999 against 10 for
    // faction 0 gives 1016, and 4999 against 10 for faction 1 gives 1013.
    Points(10, 4999);
    EXPECT_EQ(1013u, VnGuildFactionDescription(0)) << "leans to the other faction";
}

// The 9000 points are well above the limit, so what keeps the page empty is the faction number,
// not a lack of points.
TEST_F(QvUiVendorFaction, AnUnknownFactionOffersNothing) {
    Points(9000, 0);
    OpenFaction(7);
    const unsigned page = FactionPage();
    ASSERT_NE(0u, page);
    EXPECT_EQ(0u, FrameGetChild(page, VN_FACTION_CHILD_CONFIRM));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(page, VN_FACTION_CHILD_DONATE)));
    EXPECT_EQ(0u, VnGuildFactionDescription(7));
}

// ---- the account name page ----
// The played character's name is listed without its tag; "Anna" is not
// the current "Ann" (whole names compared), so Accept opens the dialog,
// whose OK waits for the name typed exactly; 85 {0, "Anna"} is decoded on
// the server; done posts text 58769 and closes the window.  The current
// name's entry shows text 63278 and keeps Accept disabled.

namespace {

class QvUiVendorAcctName : public QvUiVendorGuild {
protected:
    void SetUp() override {
        QvUiVendorGuild::SetUp();
        if (HasFatalFailure())
            return;
        if (MissionCliGetPlayerId() != VNP_PLAYER) {
            m_server.SendWords({415, VNP_PLAYER, MissionCliGetMissionId(), MissionCliGetMap(),
                                (uint32_t)MissionCliGetDistrictNumber(), MissionCliGetDistrictRegion(), 0});
            // The name record delivered next belongs to this player, so the client must know the
            // mission's own player first.
            ASSERT_TRUE(m_session->RunUntil([&] { return MissionCliGetPlayerId() == VNP_PLAYER; }));
        }
        // The played character's name carries a tag the page cuts off.
        DeliverRecord(PlayerRecord(VNP_PLAYER, VNP_AGENT, L"Anna [IF]"));
    }
    void OpenAcct(const wchar_t* current) {
        // The current account name is stored before the page opens, so that the entries can be
        // compared with it from the start.
        CharCliOnAcctNameDataCreate(current, 0, 0, 0, 0, 0, 0);
        Deliver({0xC5, VNP_MERCHANT});
        Deliver({0xC4, CHAR_MERCHANT_NAME_CHANGE, 0});
        Step();
        Step();
    }
    // Reads the names as the entries show them, in list order, with the same walk by item code as
    // Listed.
    std::vector<std::wstring> Names(unsigned page) {
        std::vector<std::wstring> names;
        const unsigned list = VnAcctNameList(page);
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            names.push_back(TextOf(FrameGetChild(frame, VN_ACCT_ENTRY_CHILD_NAME)));
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return names;
    }
    // The dialog gives its edit the keyboard focus.
    void TypeInto(unsigned edit, const wchar_t* text) {
        FrameSetFocus(edit);
        Step();
        // Clears the edit as TypeName does; otherwise "Ann" followed by "Anna" would read
        // "AnnAnna".
        Key(SCAN_END);
        for (unsigned i = 0; i < 24; ++i)
            Key(SCAN_BACKSPACE);
        Type(text);
        Step();
    }
};

}  // namespace

TEST_F(QvUiVendorAcctName, PlayedNameRetypedAndSent) {
    Create("chat", VngChatProbe, {0, 0, 1, 1});
    s_vngChat.clear();
    OpenAcct(L"Ann");
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    GcCharSummary summary;
    unsigned summaries = 0;
    // Counts the account's character summaries. The played character's entry has this count as its
    // item code: with two summaries, coded 0 and 1, it is 2, and with none it is 0.
    while (GcGetCharSummaryAt(summaries, &summary))
        ++summaries;
    const auto names = Names(page);
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), L"Anna")) << "the played name without its tag";
    const unsigned accept = FrameGetChild(page, VN_ACCT_CHILD_ACCEPT);
    CtlFrameListSelectItem(VnAcctNameList(page), summaries);
    Step();
    EXPECT_TRUE(FrameIsEnabled(accept)) << "\"Anna\" is not the current \"Ann\"";

    FrameSendMessage(accept, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    const unsigned dialog = FrameGetChild(page, VN_ACCT_CHILD_CONFIRM);
    ASSERT_NE(0u, dialog);
    EXPECT_FALSE(FrameIsEnabled(accept)) << "confirming";
    const unsigned ok = FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_OK);
    const unsigned edit = FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_EDIT);
    ASSERT_TRUE(ok && edit);
    {
        const FrameRectF e = RectOf(edit), c = RectOf(FrameGetChild(dialog, VN_ACCT_CONFIRM_CHILD_CANCEL));
        // The edit must lie wholly above or wholly below the Cancel button. Both cases are
        // accepted, so the check does not depend on which way y runs.
        EXPECT_TRUE(e.y0 >= c.y1 || e.y1 <= c.y0) << "the edit stands clear of the buttons";
    }
    // "Ann" is both a prefix of the wanted name and the current account name; neither may enable
    // OK.
    TypeInto(edit, L"Ann");
    EXPECT_FALSE(FrameIsEnabled(ok)) << "a part of the name";
    TypeInto(edit, L"Anna");
    EXPECT_TRUE(FrameIsEnabled(ok));
    FrameSendMessage(ok, CTL_BTN_MSG_CLICK, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return FrameGetChild(page, VN_ACCT_CHILD_CONFIRM) == 0; }));
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x55) == 1;
    }));
    // A zero field stands at offset 4 and the name follows at offset 8, without its tag.
    const TestLoginMsg sent = m_server.Last(0x55);
    EXPECT_EQ(0u, sent.U32(4));
    EXPECT_EQ(L"Anna", sent.Text(8));
    Deliver({0xCD, CHAR_MERCHANT_NAME_CHANGE});
    Step();
    bool posted = false;
    for (const auto& line : s_vngChat)
        posted |= line.first == 10 && HasText(line.second, VN_ACCT_TEXT_DONE);
    EXPECT_TRUE(posted);
    // The closing may take several steps, and a hidden window counts as closed just like a
    // destroyed one.
    EXPECT_TRUE(StepUntil([&] { return Window() == 0 || !FrameIsShown(Window()); })) << "done closes the window";
}

// The character is "Anna [IF]" and the account name "Anna", so the two match only once the tag is
// cut off.
TEST_F(QvUiVendorAcctName, TheCurrentNameKeepsAcceptDisabled) {
    OpenAcct(L"Anna");
    const unsigned page = Page(0);
    ASSERT_NE(0u, page);
    GcCharSummary summary;
    unsigned summaries = 0;
    while (GcGetCharSummaryAt(summaries, &summary))
        ++summaries;
    const unsigned entry = CtlFrameListGetItemFrameId(VnAcctNameList(page), summaries);
    ASSERT_NE(0u, entry);
    EXPECT_NE(0u, FrameGetChild(entry, VN_ACCT_ENTRY_CHILD_CURRENT)) << "text 63278";
    // The entry is selected on purpose: Accept then stays disabled because of the name, not
    // because nothing is chosen.
    CtlFrameListSelectItem(VnAcctNameList(page), summaries);
    Step();
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, VN_ACCT_CHILD_ACCEPT)));
}
