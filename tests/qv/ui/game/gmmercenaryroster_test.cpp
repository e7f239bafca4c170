// The mercenary roster under the real game view, with the client's game
// connection to the test game server, which sends the account values that
// count the slots and the hero pool records, and decodes the hire and
// dismissal (message 0x5D {hero, chatter + 1 or 0}).  The slot count is
// the three values added and capped at 8 (the hero id never reaches slot
// 8); the chatter texts cycle both ways; "Random" hires the current
// character with the chatter chosen; "Apply" asks for the name, which the
// dialog compares after normalising what was typed, and then dismisses; a
// character that already is a mercenary cannot be hired again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/const/constchar.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/game/gmmercenaryroster.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uigame.h"
#include "engine/frame/frameform.h"
#include "qv/ui/uictl.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    MERC_START = 1000,
    MERC_TEAM = 1,
    MERC_PLAYER = 3,
    MERC_AGENT = 40,
    MERC_MSG_POOL = 0x5D,
    MERC_APPEARANCE = 0x2143B125,
};

class QvUiGmMercenaryRoster : public GmViewScreenTest {
protected:
    QvUiGmMercenaryRoster() { m_stringsPerFile = 100000; }

    void BeforeWorld() override {
        m_start = MERC_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[8] = L"%str1%";
        strings[24] = L"Cancel";
        strings[448] = L"Dismiss";
        strings[93646] = L"Type %str1% to dismiss this mercenary.";
        strings[93650] = L"Random";
        strings[93651] = L"Apply";
        strings[93655] = L"Mercenaries";
        strings[93733] = L"This character already is a mercenary.";
        strings[93734] = L"Hire this character.";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"mercforms.txt"),
                                  std::wstring(TestUiStyleWindowPlaces()) + TestUiStyleWindowForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
    }
    void AfterWorld() override { FormResetAll(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, MERC_TEAM});
        EnterAgent(MERC_AGENT, MERC_PLAYER, 0, 0, MERC_TEAM);
        Deliver({0x23, MERC_AGENT, 1});
        DeliverRecord(PlayerRecord(MERC_PLAYER, MERC_AGENT, L"Wanderer"));
        MissionCliGetContext()->playerId = MERC_PLAYER;
    }

    // An account value (message 16 {id, count, used}).
    void AccountValue(uint32_t id, uint32_t count) {
        m_server.SendWords({16, id, count, 0});
        ASSERT_TRUE(m_session->RunUntil([&] { return AcctCliGetUnlockSlot(id) == count; }));
    }
    // A hero pool record (0x74): a mercenary with an appearance and a name,
    // or an empty slot (appearance 0).
    void Hero(uint32_t hero, uint32_t appearance, const wchar_t* name) {
        TestRecord record(0x74);
        record.U32(hero).U32(1);
        for (int i = 0; i < 5; ++i)
            record.U32(0);
        record.U32(0).U32(appearance);
        const uint32_t equip[10] = {0x00050012, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (uint32_t word : equip)
            record.U32(word);
        record.Text(32, name);
        DeliverRecord(record);
    }
    void Open() {
        m_window = DialogShow(m_view, DLG_MERCENARY_ROSTER, true, nullptr);
        ASSERT_NE(0u, m_window);
        Step();
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_window, id); }
    GmMercenaryRosterState State() const {
        GmMercenaryRosterState state = {};
        FrameSendMessage(m_window, GM_MERC_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    unsigned Icons() const {
        const unsigned row = FrameGetChild(Child(GM_MERC_CHILD_PICKER), 0);
        unsigned count = 0;
        for (unsigned c = row ? FrameGetRelation(row, FRAME_REL_CHILD_FIRST, 0) : 0; c;
             c = FrameGetRelation(row, FRAME_REL_CHILD_NEXT, c))
            ++count;
        return count;
    }
    std::wstring Coded(unsigned id) const {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(Child(id), &coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    static bool IsText(const std::wstring& coded, unsigned id) {
        return coded.find(TextEncodeId(id)) == 0;
    }
    void SelectSlot(unsigned slot) {
        FrameNotify(Child(GM_MERC_CHILD_PICKER), GM_MERC_NOTIFY_SLOT, slot, 0);
        Step();
    }
    bool Sent(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(MERC_MSG_POOL) >= count;
        });
    }
    void Fill(unsigned edit, const wchar_t* text) {
        CtlEditSetText(edit, L"");
        FrameSetFocus(edit);
        Type(text);
        Step();
    }

    unsigned m_window = 0;
};

}  // namespace

TEST_F(QvUiGmMercenaryRoster, ChatterTextsCycleBothWays) {
    struct {
        int chatter;
        unsigned text;
    } cases[] = {{0, 93735}, {1, 93751}, {12, 93895}, {13, 93911}, {14, 93735}, {-1, 93911}, {-14, 93735}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, GmMercenaryRosterChatterText(c.chatter)) << c.chatter;

    AccountValue(119, 1);
    Open();
    EXPECT_TRUE(IsText(Coded(GM_MERC_CHILD_COST), 93735));
    const unsigned spinner = Child(GM_MERC_CHILD_SPINNER);
    FrameNotify(spinner, 6, 0, 0);  // down at 0
    Step();
    EXPECT_EQ(13u, State().chatter);
    EXPECT_TRUE(IsText(Coded(GM_MERC_CHILD_COST), 93911));
    FrameNotify(spinner, 7, 0, 0);  // up wraps to 0
    FrameNotify(spinner, 7, 0, 0);
    Step();
    EXPECT_EQ(1u, State().chatter);
    EXPECT_TRUE(IsText(Coded(GM_MERC_CHILD_COST), 93751));
}

// The slots are the account values 119-121 added, at most 8; without any
// the picker makes no icon and slot 0 is still selected.
TEST_F(QvUiGmMercenaryRoster, SlotCountIsTheAccountValuesCappedAtEight) {
    Open();
    EXPECT_EQ(0u, State().slotCount);
    EXPECT_EQ(0, State().selected);
    EXPECT_EQ(0u, Icons());
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MERC_CHILD_RANDOM)));
    DialogShow(m_view, DLG_MERCENARY_ROSTER, false, nullptr);

    AccountValue(119, 1);
    AccountValue(120, 2);
    Open();
    EXPECT_EQ(3u, State().slotCount);
    EXPECT_EQ(3u, Icons());
    DialogShow(m_view, DLG_MERCENARY_ROSTER, false, nullptr);

    AccountValue(121, 60000);
    TestLogLines log;
    AssertCapture capture;
    EXPECT_EQ(8u, GmMercenaryRosterSlotCount());
    EXPECT_TRUE(log.Saw(L"more than 8 mercenary slots"));
    Open();
    EXPECT_EQ(8u, Icons());
    for (unsigned slot = 0; slot < 8; ++slot)
        SelectSlot(slot);
    SelectSlot(9);                              // past the slots: ignored
    EXPECT_EQ(7, State().selected);
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ(28u, ConstCharGetMercenaryHeroId(0));
    EXPECT_EQ(35u, ConstCharGetMercenaryHeroId(7));
    EXPECT_EQ(38u, ConstCharGetMercenaryHeroId(8));     // only a caller's fault reaches this
    EXPECT_TRUE(capture.saw("id < 8"));
}

// "Random" hires the current character into the empty slot with the
// chatter chosen: 0x5D {hero 28 + slot, chatter + 1}.
TEST_F(QvUiGmMercenaryRoster, RandomHiresTheCharacterWithTheChatter) {
    AccountValue(119, 2);
    Hero(28, 0, L"");
    Hero(29, 0, L"");
    Open();
    SelectSlot(1);
    EXPECT_TRUE(IsText(Coded(GM_MERC_CHILD_INFO), GM_MERC_TEXT_HIRE));
    EXPECT_TRUE(FrameIsEnabled(Child(GM_MERC_CHILD_RANDOM)));
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MERC_CHILD_APPLY)));
    FrameNotify(Child(GM_MERC_CHILD_SPINNER), 7, 0, 0);
    FrameNotify(Child(GM_MERC_CHILD_SPINNER), 7, 0, 0);
    Step();
    Click(Child(GM_MERC_CHILD_RANDOM));
    Step();
    ASSERT_TRUE(Sent(1));
    const TestLoginMsg sent = m_server.Last(MERC_MSG_POOL);
    EXPECT_EQ(29u, sent.U32(4));
    EXPECT_EQ(3u, sent.U32(8));
}

// "Apply" asks for the mercenary's name; the confirm button works for the
// name typed in any case and spacing, and the accepted dialog dismisses
// the mercenary: 0x5D {hero, 0}.
TEST_F(QvUiGmMercenaryRoster, ApplyAsksTheNameThenDismisses) {
    AccountValue(119, 2);
    Hero(28, 0, L"");
    Hero(29, MERC_APPEARANCE, L"Ab Cd");
    Open();
    SelectSlot(1);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MERC_CHILD_RANDOM)));
    EXPECT_FALSE(FrameIsShown(Child(GM_MERC_CHILD_SPINNER)));
    ASSERT_TRUE(FrameIsEnabled(Child(GM_MERC_CHILD_APPLY)));
    Click(Child(GM_MERC_CHILD_APPLY));
    Step();
    const unsigned dialog = Child(GM_MERC_CHILD_DIALOG);
    ASSERT_NE(0u, dialog);
    const unsigned edit = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT);
    const unsigned accept = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT);
    EXPECT_FALSE(FrameIsEnabled(accept));
    struct {
        const wchar_t* typed;
        bool enabled;
    } cases[] = {{L"ab cx", false}, {L"AB CD", true}, {L"abcd", false}, {L"  ab   cd ", true}};
    for (const auto& c : cases) {
        Fill(edit, c.typed);
        EXPECT_EQ(c.enabled, FrameIsEnabled(accept)) << c.typed;
    }
    Click(accept);
    Step();
    EXPECT_FALSE(FrameIsValid(dialog));
    ASSERT_TRUE(Sent(1));
    const TestLoginMsg sent = m_server.Last(MERC_MSG_POOL);
    EXPECT_EQ(29u, sent.U32(4));
    EXPECT_EQ(0u, sent.U32(8));
}

// A name with a capital inside a word is never matched: what was typed is
// normalised to lower case there.
TEST_F(QvUiGmMercenaryRoster, NameWithAnInnerCapitalIsNeverMatched) {
    const wchar_t* name = L"McKay";
    const unsigned dialog = Create("Name", GmNameDialogProc, {300, 300, 700, 500}, 0, (void*)name);
    ASSERT_NE(0u, dialog);
    Step();
    const unsigned edit = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT);
    const unsigned accept = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT);
    for (const wchar_t* typed : {L"McKay", L"mckay", L"MCKAY", L"Mckay"}) {
        Fill(edit, typed);
        EXPECT_FALSE(FrameIsEnabled(accept)) << typed;
    }
    FrameDestroy(dialog);
}

// A character that already is a mercenary in another slot cannot hire
// itself into an empty one.
TEST_F(QvUiGmMercenaryRoster, CharacterThatIsAMercenaryCannotHireAgain) {
    AccountValue(119, 2);
    Hero(28, MERC_APPEARANCE, L"Wanderer");
    Hero(29, 0, L"");
    Open();
    SelectSlot(1);
    EXPECT_TRUE(IsText(Coded(GM_MERC_CHILD_INFO), GM_MERC_TEXT_ALREADY));
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MERC_CHILD_RANDOM)));
    EXPECT_FALSE(FrameIsShown(Child(GM_MERC_CHILD_COST)));
    EXPECT_FALSE(FrameIsEnabled(Child(GM_MERC_CHILD_APPLY)));
}

// The icons stand in one row of the picker's frame list, each a doll
// itself showing its slot's mercenary; a click on an icon selects its slot.
TEST_F(QvUiGmMercenaryRoster, IconsStandInOneRowAndAClickSelects) {
    AccountValue(119, 3);
    Hero(28, 0, L"");
    Hero(29, MERC_APPEARANCE, L"Ab Cd");
    Hero(30, 0, L"");
    Open();
    const unsigned row = FrameGetChild(Child(GM_MERC_CHILD_PICKER), 0);
    ASSERT_EQ(3u, Icons());
    const FrameRectF first = RectOf(FrameGetChild(row, 0)), second = RectOf(FrameGetChild(row, 1));
    EXPECT_NEAR(84.0f, first.x1 - first.x0, 0.5f);
    EXPECT_NEAR(88.0f, second.x0 - first.x0, 0.5f);
    EXPECT_NEAR(first.y0, second.y0, 0.5f);
    GmDollCamera doll = {};
    ASSERT_TRUE(GmDollGetCamera(FrameGetChild(row, 1), &doll));
    const FramePointF at = CentreOf(FrameGetChild(row, 2));
    MouseMove(at.x, at.y);
    Step();
    Click(at.x, at.y);
    Step();
    EXPECT_EQ(2, State().selected);
}

// An empty slot shows the current character dressed in its equipped items
// (the weapons left out); a mercenary's slot shows its own equipment.
TEST_F(QvUiGmMercenaryRoster, EmptySlotPreviewWearsTheCharacterItemsButNoWeapons) {
    enum : uint32_t { INV = 7, EQUIP_BAG = 200, WEAPON = 120, ARMOUR = 121 };
    ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
    auto item = [&](const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    };
    item([&] { m_server.SendInventory(INV); });
    item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_EQUIP, 0, EQUIP_BAG, 9); });
    item([&] { m_server.SendItemColors(WEAPON, 0, 1, 2); });
    item([&] { m_server.SendItemColors(ARMOUR, 0, 1, 2); });
    item([&] { m_server.SendItemPlace(INV, WEAPON, EQUIP_BAG, 0); });
    item([&] { m_server.SendItemPlace(INV, ARMOUR, EQUIP_BAG, 3); });
    unsigned shown = 0;
    ASSERT_EQ((unsigned)ARMOUR, ItemCliGetEquippedItem(INV, 3, &shown));
    ASSERT_NE(0u, shown);

    AccountValue(119, 2);
    Hero(28, 0, L"");
    Hero(29, MERC_APPEARANCE, L"Ab Cd");
    Open();
    GmDollCamera doll = {};
    ASSERT_TRUE(GmDollGetCamera(Child(GM_MERC_CHILD_PREVIEW), &doll));
    EXPECT_EQ((uint32_t)ARMOUR, doll.equipItems[3]);
    EXPECT_EQ(0u, doll.equipItems[0]);
    SelectSlot(1);
    ASSERT_TRUE(GmDollGetCamera(Child(GM_MERC_CHILD_PREVIEW), &doll));
    EXPECT_EQ(0u, doll.equipItems[3]);
    ItemCliSetRecvHook(nullptr);
}
