// The skill capture, skill place and skill tome dialogs in the real game
// view, opened by the client modules' messages as the test game server
// sends them: a capture offer (0xD5 after the boss and skill lists), a
// skill to place (0x82), a tome used (item message 344).  What the dialogs
// answer is read back from the server: the refusal 97 exactly once on
// every way of closing, the capture 98 with the skill, the placed skill's
// hot key or -1 (67), the tome's use (116).  Skills are picked from the
// skill table by their properties.  The picture "skill_dialogs.bmp" shows
// a capture offer and a skill to place side by side.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/bitarray.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmdlgskillcapture.h"
#include "qv/ui/game/gmdlgskillplace.h"
#include "qv/ui/game/gmskilltome.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    SKD_TEAM = 1,
    SKD_PLAYER = 3,
    SKD_AGENT = 40,
    SKD_BOSS1 = 41,
    SKD_BOSS1_PLAYER = 4,
    SKD_BOSS2 = 42,
    SKD_BOSS2_PLAYER = 5,
    SKD_PRIMARY = 1,
    SKD_SECONDARY = 2,
    SKD_OTHER_PROFESSION = 3,
    SKD_INV = 7,
    SKD_BAG = 100,
    SKD_TOME = 300,
    SKD_NONE = 0xFFFFFFFFu,
};

// The first skill record past `after` that satisfies pred (SKILLS when none).
uint32_t FindSkill(const std::function<bool(const ConstSkill&)>& pred, uint32_t after = 0) {
    for (uint32_t id = after + 1; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        if (s->id == id && pred(*s))
            return id;
    }
    return SKILLS;
}

// A plain skill of a profession, elite or not.
uint32_t ProfessionSkill(uint32_t profession, bool elite, uint32_t after = 0) {
    return FindSkill(
        [&](const ConstSkill& s) { return s.profession == profession && ((s.flags & SKILL_FLAG_ELITE) != 0) == elite; },
        after);
}

uint32_t SkdColour(unsigned seed) { return 0xFF000000u | (seed * 2654435761u >> 8 & 0xFFFFFF) | 0x404040u; }

class QvUiGmSkillDialogs : public GmViewScreenTest {
protected:
    QvUiGmSkillDialogs() { m_stringsPerFile = 60000; }

    void BeforeWorld() override {
        m_start = 1000;
        m_ground = 0;
        m_world.m_syncTextures = true;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"Someone";
        strings[2729] = L"%str1%";
        strings[24] = L"Cancel";
        strings[860] = L"Capture a Skill";
        strings[861] = L"Defeated:";
        strings[863] = L"Capture";
        strings[864] = L"Refuse";
        strings[865] = L"Choose a skill to capture.";
        strings[866] = L"You know every skill offered.";
        strings[867] = L"There is nothing to capture.";
        strings[868] = L"%str1%/%str2% skills";
        strings[869] = L"%str1% skills";
        strings[870] = L"New Skill";
        strings[871] = L"You have learned a skill.";
        strings[872] = L"Choose a slot for it.";
        strings[873] = L"Or place it later.";
        strings[874] = L"Equip";
        strings[875] = L"Later";
        strings[56175] = L"Try it";
        strings[56176] = L"You may try this skill.";
        strings[56177] = L"Choose a slot to try it in.";
        strings[58763] = L"Learn";
        strings[58764] = L"Choose the skill the tome teaches.";
        strings[58898] = L"Elite %str1% skills";
        strings[58899] = L"%str1% skills";
        for (uint32_t p = 1; p < 11; ++p)
            strings[ConstCharGetProfessionName(p)] = L"Profession " + std::to_wstring(p);
        // The skills' names at their texts' ids (where the string file
        // reaches them).
        for (uint32_t skill = 1; skill < SKILLS; ++skill) {
            const ConstSkill* record = ConstSkillGet(skill);
            if (record->id == skill && record->nameTextId < m_stringsPerFile && strings[record->nameTextId].empty())
                strings[record->nameTextId] = L"Skill " + std::to_wstring(skill);
        }
        SetStrings(0, strings);
        // The skill card's form (icon and name at the top, the description
        // under them) beside the place dialog's.
        const std::wstring card =
            L"[GmCtlSkList-Description-NoTag]\r\nDefSize=400,150\r\nImgIcon=4,4,56,56,LT\r\n"
            L"TxtName=68,4,320,20,LRT\r\nTxtDesc=68,30,320,110,LRTB\r\n"
            L"[GmCtlSkList-Description-Tag]\r\nDefSize=400,150\r\nImgIcon=4,4,56,56,LT\r\n"
            L"TxtName=68,4,320,20,LRT\r\nTxtTag=68,26,100,20,LT\r\nTxtDesc=68,50,320,90,LRTB\r\n";
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"skillplaceforms.txt"), std::wstring(TestUiSkillPlaceForms()) + card));
        ASSERT_TRUE(TestUiWriteDialogArt());
        // The icons' border atlas, opaque (it shows over the icons), in a
        // gradient: an icon drawn larger shows other texels at a point.
        ASSERT_TRUE(TestWriteArt(265492, 256, 256, [](unsigned x, unsigned y) {
            return 0xFF000080u | (x & 0xFF) << 16 | (y & 0xFF) << 8;
        }));
    }
    void BeforeGame() override { ItemCliSetRecvHook(GmViewTestWorld::SeenHook); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        EnterAgent(SKD_BOSS1, SKD_BOSS1_PLAYER, 200, 0, 2);
        DeliverRecord(PlayerRecord(SKD_BOSS1_PLAYER, SKD_BOSS1, L"Gorran the Vile"));
        EnterAgent(SKD_BOSS2, SKD_BOSS2_PLAYER, 300, 0, 2);
        DeliverRecord(PlayerRecord(SKD_BOSS2_PLAYER, SKD_BOSS2, L"Ilsa Thornheart"));
        Deliver({0xF3, SKD_TEAM});
        EnterAgent(SKD_AGENT, SKD_PLAYER, 0, 0, SKD_TEAM);
        Deliver({0x23, SKD_AGENT, 1});
        MissionCliGetContext()->playerId = SKD_PLAYER;      // the map's own player (restored by the fixture)
        Player(SKD_PRIMARY, SKD_SECONDARY);
        m_answersSeen = 0;
        Step();
    }
    void AfterGame() override {
        // The unlocked skills are the account's, kept by the process.
        AcctCliGetContext()->unlockedSkills.Clear();
    }
    void AfterWorld() override { ItemCliSetRecvHook(nullptr); }

    // The player record (0x59) with the character's professions.
    void Player(uint32_t primary, uint32_t secondary) {
        TestRecord player(0x59);
        player.U32(SKD_PLAYER).U32(SKD_AGENT).U32(CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, primary))
            .U32(secondary).U32(0).U32(0).Text(32, L"Kestrel Dawn");
        DeliverRecord(player);
    }
    void Item(const std::function<void()>& send) { DeliverSent(send); }
    // The skill art of the skills shown (solid colours of their own).
    void SkillArt(const std::vector<uint32_t>& skills) {
        for (uint32_t skill : skills)
            ASSERT_TRUE(TestWriteArt(UiSkillGetArtFileId(skill), 64, 64,
                                     [skill](unsigned, unsigned) { return SkdColour(skill); }));
    }
    // Message 0xDB: the controlled character's bar.
    void Bar(const std::vector<uint32_t>& skills) {
        uint32_t s[8] = {}, c[8] = {};
        for (size_t i = 0; i < skills.size() && i < 8; ++i)
            s[i] = skills[i];
        TestRecord bar(0xDB);
        bar.U32(SKD_AGENT).Var(8, 32, s, 4).Var(8, 32, c, 4).U32(1);
        DeliverRecord(bar);
    }
    // The account's unlocked skills, as a replacement of all of them.
    void Unlock(const std::vector<uint32_t>& skills) {
        TBitArray& bits = AcctCliGetContext()->unlockedSkills;
        bits.Clear();
        for (uint32_t skill : skills)
            BitArraySet(&bits, skill);
        FrameBroadcastMessage(ACCT_UI_SKILLS_REPLACED, 0, 0);
        Step();
    }
    // The skill dialogs' answers the server has received since the last call.
    std::vector<TestGameServer::SkillAnswer> Answers() {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        const std::vector<TestGameServer::SkillAnswer> all = m_server.SkillAnswers();
        std::vector<TestGameServer::SkillAnswer> out(all.begin() + std::min(all.size(), m_answersSeen), all.end());
        m_answersSeen = all.size();
        return out;
    }
    static std::string Show(const std::vector<TestGameServer::SkillAnswer>& answers) {
        std::string out;
        for (const auto& a : answers)
            out += (out.empty() ? "" : " ") + std::to_string(a.msgId) + ":" + std::to_string((int32_t)a.value) +
                   (a.msgId == TestGameServer::SKILL_TOME_USE ? "," + std::to_string(a.value2) : "");
        return out;
    }

    // A button pressed as its click message does it (the slot icons take
    // real clicks); a disabled button ignores it.
    void Press(unsigned button) {
        if (FrameIsEnabled(button))
            FrameSendMessage(button, CTL_BTN_MSG_CLICK, 0, 0);
    }
    unsigned Window(unsigned dialog) const { return DialogGetFrame(m_view, dialog); }
    void Size(unsigned window, float x, float y, float w, float h) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {w, h};
        FrameSetPlacementEx(window, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Step();
    }
    static uint32_t Copies(unsigned list, uint32_t skill) {
        uint32_t copies = 0;
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, skill, (uintptr_t)&copies);
        return copies;
    }
    static GmSkillListEntry Selected(unsigned list) {
        GmSkillListEntry entry = {0, 0};
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&entry);
        return entry;
    }
    void Select(unsigned list, uint32_t skill) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SELECT, skill, 0);
        Step();
        ASSERT_EQ(skill, Selected(list).skillId);
    }
    std::wstring Decoded(unsigned frameId, bool markup) { return markup ? MlTextOf(frameId) : TextOf(frameId); }

    size_t m_answersSeen = 0;
};

// ---- skill capture ----

class QvUiGmSkillCapture : public QvUiGmSkillDialogs {
protected:
    void SetUp() override {
        QvUiGmSkillDialogs::SetUp();
        if (HasFatalFailure())
            return;
        m_known = ProfessionSkill(SKD_PRIMARY, false);
        m_a = ProfessionSkill(SKD_PRIMARY, false, m_known);
        m_b = ProfessionSkill(SKD_SECONDARY, true);
        ASSERT_LT(m_b, (uint32_t)SKILLS);
        Deliver({0xDD, m_known, 1});
    }
    // An offer, the dialog it opened (placed and laid out).
    unsigned Offer(const std::vector<uint32_t>& bosses, const std::vector<uint32_t>& skills) {
        const unsigned seen = Seen();
        m_server.SendSkillCaptureOffer(bosses, skills);
        EXPECT_TRUE(m_session->RunUntil([&] { return Seen() > seen + (unsigned)(bosses.size() + 15) / 16 +
                                                             (unsigned)(skills.size() + 15) / 16; }));
        Step();
        const unsigned window = Window(DLG_SKILL_CAPTURE);
        if (window)
            Size(window, 40, 120, 440, 560);
        return window;
    }
    unsigned Child(unsigned child) const { return FrameGetChild(Window(DLG_SKILL_CAPTURE), child); }
    std::vector<std::wstring> Bosses() {
        std::vector<std::wstring> names;
        const unsigned list = Child(GM_SKILL_CAPTURE_CHILD_BOSSES);
        for (unsigned item = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); item;
             item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item))
            names.push_back(Decoded(item, true));
        return names;
    }

    uint32_t m_known = 0, m_a = 0, m_b = 0;
};

// The main road: the bosses listed by name in the offer's order, the known
// skill marked {skill, 3}, a skill id past the table left out, the summary
// 865; the capture button follows the selection and sends 98 alone.
TEST_F(QvUiGmSkillCapture, OfferListsBossesAndSkillsAndCaptureSendsTheChoice) {
    ASSERT_NE(0u, Offer({SKD_BOSS2, SKD_BOSS1}, {m_known, m_a, SKILLS + 7, m_b}));
    EXPECT_EQ((std::vector<std::wstring>{L"Ilsa Thornheart", L"Gorran the Vile"}), Bosses());
    const unsigned list = Child(GM_SKILL_CAPTURE_CHILD_LIST);
    EXPECT_EQ(1u, Copies(list, m_known));
    EXPECT_EQ(1u, Copies(list, m_a));
    EXPECT_EQ(1u, Copies(list, m_b));
    EXPECT_EQ(0u, Copies(list, SKILLS + 7));
    EXPECT_EQ(L"Choose a skill to capture.", Decoded(Child(GM_SKILL_CAPTURE_CHILD_SUMMARY), true));
    EXPECT_EQ(L"Defeated:", Decoded(Child(GM_SKILL_CAPTURE_CHILD_HEADING), true));
    EXPECT_EQ(L"Profession 1/Profession 2 skills", Decoded(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_CAPTION), false));

    const unsigned capture = Child(GM_SKILL_CAPTURE_CHILD_CAPTURE);
    Select(list, m_known);
    EXPECT_EQ(3u, Selected(list).flags);
    EXPECT_FALSE(FrameIsEnabled(capture));
    Select(list, m_b);
    EXPECT_EQ(0u, Selected(list).flags);
    EXPECT_TRUE(FrameIsEnabled(capture));
    Press(capture);
    Step();
    EXPECT_EQ(0u, Window(DLG_SKILL_CAPTURE));
    EXPECT_EQ("98:" + std::to_string(m_b), Show(Answers()));
}

// The layout: buttons along the bottom right, the summary, the heading
// and the bosses from the top (the bosses indented), the list between.
TEST_F(QvUiGmSkillCapture, LayoutStacksTextsBossesAndList) {
    ASSERT_NE(0u, Offer({SKD_BOSS1}, {m_a}));
    const FrameRectF capture = RectOf(Child(GM_SKILL_CAPTURE_CHILD_CAPTURE));
    const FrameRectF refuse = RectOf(Child(GM_SKILL_CAPTURE_CHILD_REFUSE));
    const FrameRectF summary = RectOf(Child(GM_SKILL_CAPTURE_CHILD_SUMMARY));
    const FrameRectF heading = RectOf(Child(GM_SKILL_CAPTURE_CHILD_HEADING));
    const FrameRectF bosses = RectOf(Child(GM_SKILL_CAPTURE_CHILD_BOSSES));
    const FrameRectF list = RectOf(Child(GM_SKILL_CAPTURE_CHILD_LIST));
    EXPECT_LE(capture.x1, refuse.x0 + 0.001f);                  // refusal rightmost
    EXPECT_GE(summary.y0, heading.y1 - 0.001f);                 // y grows upward
    EXPECT_GE(heading.y0, bosses.y1 - 0.001f);
    EXPECT_GT(bosses.x0, heading.x0);
    EXPECT_GE(bosses.y0, list.y1 - 0.001f);
    EXPECT_GE(list.y0, capture.y1 - 0.001f);
    EXPECT_GT(list.y1 - list.y0, 0.0f);
}

// Every way of closing but the capture and the server's own end sends
// the refusal, exactly once.
TEST_F(QvUiGmSkillCapture, EveryCloseRefusesExactlyOnce) {
    struct {
        const char* how;
        std::function<void(unsigned window)> close;
        std::string sent;
    } cases[] = {
        {"refusal button", [&](unsigned) { Press(Child(GM_SKILL_CAPTURE_CHILD_REFUSE)); }, "97:0"},
        {"close box", [&](unsigned window) { FrameClose(window); }, "97:0"},
        {"every window closed", [&](unsigned) { DialogCloseAll(m_view); }, "97:0"},
        {"offer ended by the server", [&](unsigned) { Deliver({0xD6}); }, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        const unsigned window = Offer({SKD_BOSS1}, {m_a});
        ASSERT_NE(0u, window);
        Answers();
        k.close(window);
        Step();
        EXPECT_FALSE(FrameIsValid(window));
        EXPECT_EQ(k.sent, Show(Answers()));
    }
}

// A new offer replaces the open dialog; the summary tells whether anything
// can be captured, and with nothing capturable the button stays off.
TEST_F(QvUiGmSkillCapture, SummaryAndButtonFollowWhatCanBeCaptured) {
    struct {
        std::vector<uint32_t> skills;
        const wchar_t* summary;
    } cases[] = {
        {{m_known}, L"You know every skill offered."},
        {{}, L"There is nothing to capture."},
        {{SKILLS, 0}, L"There is nothing to capture."},
    };
    for (const auto& k : cases) {
        ASSERT_NE(0u, Offer({SKD_BOSS1}, k.skills));
        EXPECT_EQ(k.summary, Decoded(Child(GM_SKILL_CAPTURE_CHILD_SUMMARY), true));
        const unsigned list = Child(GM_SKILL_CAPTURE_CHILD_LIST);
        for (uint32_t skill : k.skills)
            if (Copies(list, skill))
                Select(list, skill);
        EXPECT_FALSE(FrameIsEnabled(Child(GM_SKILL_CAPTURE_CHILD_CAPTURE)));
    }
    // Without a secondary profession the caption names the primary alone.
    Player(SKD_PRIMARY, 0);
    ASSERT_NE(0u, Offer({SKD_BOSS1}, {m_a}));
    EXPECT_EQ(L"Profession 1 skills",
              Decoded(FrameGetChild(Child(GM_SKILL_CAPTURE_CHILD_LIST), GM_CTL_SKILL_LIST_CHILD_CAPTION), false));
    // Each new offer replaced the one before without answering it.
    EXPECT_EQ("", Show(Answers()));
}

// A skill learned elsewhere while the dialog is open becomes a known one.
TEST_F(QvUiGmSkillCapture, SkillGainedMeanwhileTurnsKnown) {
    ASSERT_NE(0u, Offer({SKD_BOSS1}, {m_a, m_b}));
    const unsigned list = Child(GM_SKILL_CAPTURE_CHILD_LIST);
    Select(list, m_a);
    EXPECT_TRUE(FrameIsEnabled(Child(GM_SKILL_CAPTURE_CHILD_CAPTURE)));
    Deliver({0xDD, m_a, 1});
    Step();
    EXPECT_EQ(1u, Copies(list, m_a));
    Select(list, m_a);
    EXPECT_EQ(3u, Selected(list).flags);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_SKILL_CAPTURE_CHILD_CAPTURE)));
    Select(list, m_b);
    EXPECT_TRUE(FrameIsEnabled(Child(GM_SKILL_CAPTURE_CHILD_CAPTURE)));
}

// An offer without bosses cannot be shown: it is refused at once.
TEST_F(QvUiGmSkillCapture, OfferWithoutBossesIsRefusedAtOnce) {
    EXPECT_EQ(0u, Offer({}, {m_a}));
    EXPECT_EQ("97:0", Show(Answers()));
}

// ---- skill place ----

class QvUiGmSkillPlace : public QvUiGmSkillDialogs {
protected:
    void SetUp() override {
        QvUiGmSkillDialogs::SetUp();
        if (HasFatalFailure())
            return;
        m_skill = ProfessionSkill(SKD_PRIMARY, false);
        m_bar1 = ProfessionSkill(SKD_PRIMARY, false, m_skill);
        m_bar2 = ProfessionSkill(SKD_SECONDARY, false);
        SkillArt({m_skill, m_bar1, m_bar2});
        Bar({m_bar1, 0, m_bar2});
    }
    unsigned Open(bool owned) {
        const unsigned seen = Seen();
        m_server.SendOwnedSkills(owned ? std::vector<uint32_t>{m_skill} : std::vector<uint32_t>{});
        EXPECT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
        Deliver({0x82, SKD_AGENT, m_skill});
        Step();
        const unsigned window = Window(DLG_SKILL_PLACE);
        if (window)
            Size(window, 300, 150, 420, 400);
        return window;
    }
    unsigned Child(unsigned child) const { return FrameGetChild(Window(DLG_SKILL_PLACE), child); }
    unsigned Slot(unsigned hotKey) const { return Child(GM_SKILL_PLACE_CHILD_SLOT_FIRST + hotKey); }

    uint32_t m_skill = 0, m_bar1 = 0, m_bar2 = 0;
};

// Owned: the texts of an owned skill and the "later" line; a slot chosen
// by a click gets the mark and the new skill shows 2 units above it; the
// chosen slot clicked again changes nothing; Equip sends its hot key
// alone.
TEST_F(QvUiGmSkillPlace, EquipSendsTheChosenSlot) {
    const unsigned window = Open(true);
    ASSERT_NE(0u, window);
    EXPECT_EQ(L"You have learned a skill.", Decoded(Child(GM_SKILL_PLACE_CHILD_LEARNED), false));
    EXPECT_EQ(L"Or place it later.", Decoded(Child(GM_SKILL_PLACE_CHILD_LATER), false));
    const unsigned equip = Child(GM_SKILL_PLACE_CHILD_EQUIP);
    const unsigned fresh = Child(GM_SKILL_PLACE_CHILD_NEW_SKILL);
    EXPECT_FALSE(FrameIsEnabled(equip));
    EXPECT_FALSE(FrameIsShown(fresh));
    // Slot icons carry the skill tool tip exactly where the bar has a skill.
    EXPECT_TRUE(FrameHasTip(Slot(0)));
    EXPECT_FALSE(FrameHasTip(Slot(1)));
    EXPECT_TRUE(FrameHasTip(Slot(2)));

    Click(Slot(3));
    Step();
    EXPECT_TRUE(FrameIsEnabled(equip));
    EXPECT_TRUE(FrameIsShown(fresh));
    EXPECT_NE(0u, FrameGetChild(Slot(3), GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5));
    const FrameRectF slot = RectOf(Slot(3)), shown = RectOf(fresh);
    const float unit = (RectOf(window).x1 - RectOf(window).x0) / 420.0f;
    EXPECT_NEAR(slot.x0, shown.x0, 0.01f * unit);
    EXPECT_NEAR(slot.y1 + 2 * unit, shown.y0, 0.01f * unit);
    EXPECT_NEAR(slot.y1 - slot.y0, shown.y1 - shown.y0, 0.01f * unit);

    Click(Slot(3));
    Step();
    EXPECT_NE(0u, FrameGetChild(Slot(3), GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5));
    Click(Slot(5));
    Step();
    EXPECT_EQ(0u, FrameGetChild(Slot(3), GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5));
    EXPECT_NE(0u, FrameGetChild(Slot(5), GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5));
    Press(equip);
    Step();
    EXPECT_FALSE(FrameIsValid(window));
    EXPECT_EQ("67:5", Show(Answers()));
}

// Not owned: the other texts, the other form, no "later" line; closing in
// any way sends -1 once, and never a slot.
TEST_F(QvUiGmSkillPlace, NotOwnedFormAndEveryCloseSendsNone) {
    struct {
        const char* how;
        std::function<void(unsigned window)> close;
    } cases[] = {
        {"close box", [&](unsigned window) { FrameClose(window); }},
        {"cancel button", [&](unsigned) { Press(Child(GM_SKILL_PLACE_CHILD_CANCEL)); }},
        {"every window closed", [&](unsigned) { DialogCloseAll(m_view); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.how);
        const unsigned window = Open(false);
        ASSERT_NE(0u, window);
        EXPECT_EQ(0u, Child(GM_SKILL_PLACE_CHILD_LATER));
        EXPECT_EQ(L"You may try this skill.", Decoded(Child(GM_SKILL_PLACE_CHILD_LEARNED), false));
        // The form placed the slots in one row (the not-owned form has
        // them too).
        EXPECT_NEAR(RectOf(Slot(0)).y0, RectOf(Slot(7)).y0, 0.001f);
        EXPECT_LT(RectOf(Slot(0)).x1, RectOf(Slot(7)).x0);
        Click(Slot(1));
        Step();
        Answers();
        k.close(window);
        Step();
        EXPECT_FALSE(FrameIsValid(window));
        EXPECT_EQ("67:-1", Show(Answers()));
    }
}

// A skill id past the skill table shows no skill; the dialog still
// answers with the slot chosen.
TEST_F(QvUiGmSkillPlace, SkillPastTheTableShowsNoneAndStillAnswers) {
    Deliver({0x82, SKD_AGENT, SKILLS + 3});
    Step();
    const unsigned window = Window(DLG_SKILL_PLACE);
    ASSERT_NE(0u, window);
    Size(window, 300, 150, 420, 400);
    Click(Slot(7));
    Step();
    Press(Child(GM_SKILL_PLACE_CHILD_EQUIP));
    Step();
    EXPECT_FALSE(FrameIsValid(window));
    EXPECT_EQ("67:7", Show(Answers()));
}

// The bar changes while the dialog is open: the slot icons follow it.
TEST_F(QvUiGmSkillPlace, BarChangeUpdatesTheSlots) {
    ASSERT_NE(0u, Open(true));
    EXPECT_FALSE(FrameHasTip(Slot(1)));
    Bar({0, m_bar1});
    Step();
    EXPECT_FALSE(FrameHasTip(Slot(0)));
    EXPECT_TRUE(FrameHasTip(Slot(1)));
    EXPECT_FALSE(FrameHasTip(Slot(2)));
}

// ---- skill tome ----

class QvUiGmSkillTome : public QvUiGmSkillDialogs {
protected:
    void SetUp() override {
        QvUiGmSkillDialogs::SetUp();
        if (HasFatalFailure())
            return;
        m_plain1 = ProfessionSkill(SKD_SECONDARY, false);
        m_plain2 = ProfessionSkill(SKD_SECONDARY, false, m_plain1);
        m_known = ProfessionSkill(SKD_SECONDARY, false, m_plain2);
        m_elite = ProfessionSkill(SKD_SECONDARY, true);
        m_other = ProfessionSkill(SKD_OTHER_PROFESSION, false);
        ASSERT_LT(m_elite, (uint32_t)SKILLS);
        ASSERT_LT(m_known, (uint32_t)SKILLS);
        Deliver({0xDD, m_known, 1});
        Unlock({m_plain1, m_plain2, m_known, m_elite, m_other, SKILLS + 40});
        // The tome in a bag of the player's inventory.
        Item([&] { m_server.SendInventory(SKD_INV); });
        Item([&] { m_server.SendBag(SKD_INV, ITEM_BAG_TYPE_BASIC, 0, SKD_BAG, 10); });
        Item([&] { m_server.SendItemDetail(SKD_TOME, 0, 1, L""); });
        Item([&] { m_server.SendItemPlace(SKD_INV, SKD_TOME, SKD_BAG, 2); });
    }
    unsigned Open(uint32_t item, uint32_t profession, uint32_t elite) {
        Item([&] { m_server.SendSkillTome(item, profession, elite); });
        Step();
        const unsigned window = Window(DLG_SKILL_TOME);
        if (window)
            Size(window, 500, 100, 440, 560);
        return window;
    }
    unsigned Child(unsigned child) const { return FrameGetChild(Window(DLG_SKILL_TOME), child); }

    uint32_t m_plain1 = 0, m_plain2 = 0, m_known = 0, m_elite = 0, m_other = 0;
};

// The tome's profession and rarity choose the skills; a known one is
// listed but cannot be used; use sends the tome and the skill.
TEST_F(QvUiGmSkillTome, ListsTheProfessionsSkillsAndUsesTheTome) {
    const unsigned window = Open(SKD_TOME, SKD_SECONDARY, 0);
    ASSERT_NE(0u, window);
    const unsigned list = Child(GM_SKILL_TOME_CHILD_LIST);
    EXPECT_EQ(L"Profession 2 skills", Decoded(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_CAPTION), false));
    EXPECT_EQ(1u, Copies(list, m_plain1));
    EXPECT_EQ(1u, Copies(list, m_plain2));
    EXPECT_EQ(1u, Copies(list, m_known));
    EXPECT_EQ(0u, Copies(list, m_elite));
    EXPECT_EQ(0u, Copies(list, m_other));
    const unsigned use = Child(GM_SKILL_TOME_CHILD_USE);
    Select(list, m_known);
    EXPECT_EQ(3u, Selected(list).flags);
    EXPECT_FALSE(FrameIsEnabled(use));
    Select(list, m_plain2);
    EXPECT_TRUE(FrameIsEnabled(use));
    // A skill gained keeps the selection while the list is built again.
    Deliver({0xDD, m_plain1, 1});
    Step();
    EXPECT_EQ(m_plain2, Selected(list).skillId);
    Press(use);
    Step();
    EXPECT_FALSE(FrameIsValid(window));
    EXPECT_EQ("116:" + std::to_string(SKD_TOME) + "," + std::to_string(m_plain2), Show(Answers()));
}

TEST_F(QvUiGmSkillTome, EliteTomeListsEliteSkillsOnly) {
    ASSERT_NE(0u, Open(SKD_TOME, SKD_SECONDARY, 1));
    const unsigned list = Child(GM_SKILL_TOME_CHILD_LIST);
    EXPECT_EQ(L"Elite Profession 2 skills", Decoded(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_CAPTION), false));
    EXPECT_EQ(1u, Copies(list, m_elite));
    EXPECT_EQ(0u, Copies(list, m_plain1));
    // Unlocked skills change: the list follows.
    Unlock({m_plain1});
    EXPECT_EQ(0u, Copies(list, m_elite));
    bool empty = false;
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
    EXPECT_TRUE(empty);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_SKILL_TOME_CHILD_USE)));
    Press(Child(GM_SKILL_TOME_CHILD_CLOSE));
    Step();
    EXPECT_EQ(0u, Window(DLG_SKILL_TOME));
    EXPECT_EQ("", Show(Answers()));
}

// The dialog goes when the professions no longer hold the tome's, or when
// the tome leaves its slot; a change that keeps the profession keeps it.
TEST_F(QvUiGmSkillTome, ClosesWhenTheProfessionOrTheTomeGoes) {
    ASSERT_NE(0u, Open(SKD_TOME, SKD_SECONDARY, 0));
    Deliver({0xB8, SKD_AGENT, SKD_SECONDARY, SKD_OTHER_PROFESSION, 0});
    Step();
    EXPECT_NE(0u, Window(DLG_SKILL_TOME));
    Deliver({0xB8, SKD_BOSS1, SKD_PRIMARY, SKD_OTHER_PROFESSION, 0});   // another agent
    Step();
    EXPECT_NE(0u, Window(DLG_SKILL_TOME));
    Deliver({0xB8, SKD_AGENT, SKD_PRIMARY, SKD_OTHER_PROFESSION, 0});
    Step();
    EXPECT_EQ(0u, Window(DLG_SKILL_TOME));

    ASSERT_NE(0u, Open(SKD_TOME, SKD_SECONDARY, 0));
    Item([&] { m_server.SendItemRemove(SKD_INV, SKD_TOME); });
    Step();
    EXPECT_EQ(0u, Window(DLG_SKILL_TOME));
    EXPECT_EQ("", Show(Answers()));
}

// A tome record naming no item or no profession opens nothing.
TEST_F(QvUiGmSkillTome, TomeOfNoItemOrProfessionOpensNothing) {
    struct {
        uint32_t item, profession;
    } cases[] = {{0, SKD_SECONDARY}, {SKD_TOME, 11}, {SKD_TOME, 0xFFFFFFFFu}};
    for (const auto& k : cases) {
        EXPECT_EQ(0u, Open(k.item, k.profession, 0)) << k.item << " " << k.profession;
    }
}

// ---- the picture ----

TEST_F(QvUiGmSkillPlace, Screenshot) {
    const uint32_t capturable = ProfessionSkill(SKD_SECONDARY, true);
    SkillArt({capturable});
    Deliver({0xDD, m_bar1, 1});
    {
        const unsigned seen = Seen();
        m_server.SendSkillCaptureOffer({SKD_BOSS1, SKD_BOSS2}, {m_bar1, capturable});
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen + 2; }));
        Step();
    }
    const unsigned capture = Window(DLG_SKILL_CAPTURE);
    ASSERT_NE(0u, capture);
    Size(capture, 20, 100, 420, 560);
    const unsigned window = Open(true);
    ASSERT_NE(0u, window);
    Size(window, 470, 200, 420, 400);
    Click(Slot(4));
    Step();
    // The pointer over slot 2 (a skill of the bar): its icon is drawn a
    // tenth larger on each side, over what lay around it, and a point near
    // its edge shows another texel; the neighbouring slot stays as it was.
    MouseMove(5, 5);
    const FramePointF centre = CentreOf(Slot(2));
    const FrameRectF slot = RectOf(Slot(2)), other = RectOf(Slot(0));
    const float dx = (slot.x1 - slot.x0) * 0.08f;
    SettleTexts();
    for (int i = 0; i < 10; ++i)
        Step();
    const std::vector<uint32_t> first = Screen();
    MouseMove(centre.x, centre.y);
    Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_NE(PixelAt(first, slot.x0 + dx, centre.y), PixelAt(screen, slot.x0 + dx, centre.y));
    const float out = (slot.x1 - slot.x0) * 0.05f;
    for (const FramePointF& p : {FramePointF{slot.x0 - out, centre.y}, FramePointF{slot.x1 + out, centre.y},
                                 FramePointF{centre.x, slot.y1 + out}, FramePointF{centre.x, slot.y0 - out}})
        EXPECT_NE(PixelAt(first, p.x, p.y), PixelAt(screen, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(PixelAt(first, other.x0 + dx, centre.y), PixelAt(screen, other.x0 + dx, centre.y));
    EXPECT_TRUE(SaveScreen(screen, "skill_dialogs.bmp"));
}

}  // namespace
