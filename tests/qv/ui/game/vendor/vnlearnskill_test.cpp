// The skill trainer page in the merchant window of the real game view, the
// character and item clients fed by the test game server.  The main road:
// the trainer's 0xCC pairs listed (offer flag 4, owned 3, an id past the
// skill table left out), a skill selected and Accept pressed sends 66 with
// 0x0A000000 | skill; the server's skill-gained message plays the sound
// and marks the skill owned.  Accept follows the gold and the skill
// points, the cost text warns; a dead character sends nothing and leaves
// the page free; errors show their text; a profession change closes the
// window.  The cost and the PvP listing rule are tables of cases.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include <functional>

#include "qv/char/chardata.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/vendor/vnlearnskill.h"

namespace {

// A skill record that satisfies pred, SKILLS when none does.
uint32_t FindSkill(const std::function<bool(const ConstSkill&)>& pred, uint32_t after = 0) {
    for (uint32_t id = after + 1; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        if (s->id == id && pred(*s))
            return id;
    }
    return SKILLS;
}

bool PlainSkill(const ConstSkill& s) {
    return !(s.flags & (VN_LEARN_SKILL_FLAG_REPEATABLE | VN_LEARN_SKILL_FLAG_LINKED)) && s.relatedSkill >= SKILLS;
}

class QvUiVendorLearnSkill : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[9] = L", ";
        strings[1038] = L"Learn Skills";
        strings[1039] = L"Learn";
        strings[1047] = L"Cost: %str1%";
        strings[2507] = L"%num1% Skill Point";
    }
    // Unspent (13) and gained (14) skill points.
    void SkillPoints(uint32_t unspent, uint32_t gained) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        words[0] = 0xEA;
        words[1 + VN_LEARN_STAT_SKILL_POINTS] = unspent;
        words[1 + VN_LEARN_STAT_SKILL_POINTS_TOTAL] = gained;
        Deliver(words);
        ASSERT_EQ(unspent, CharCliGetStat(VN_LEARN_STAT_SKILL_POINTS));
    }
    void Gain(uint32_t skill) { Deliver({0xDD, skill, 1}); }
    // The trainer named and its offers: {skill, offer flag}.
    void OpenTrainer(const std::vector<std::pair<uint32_t, uint32_t>>& offers) {
        Deliver({0xC5, VNP_MERCHANT});
        std::vector<uint32_t> words;
        for (const auto& o : offers)
            words.push_back(o.first | (o.second ? 0x80000000u : 0));
        if (!words.empty())
            m_server.SendListPiece(words);
        Deliver({0xCC, CHAR_TRANSACTION_LEARN_SKILL});
        Step();
    }
    unsigned List(unsigned page) const { return FrameGetChild(page, VN_LEARN_CHILD_LIST); }
    unsigned Accept(unsigned page) const { return FrameGetChild(page, VN_LEARN_CHILD_ACCEPT); }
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
    void Select(unsigned page, uint32_t skill) {
        FrameSendMessage(List(page), GM_CTL_SKILL_LIST_MSG_SELECT, skill, 0);
        Step();
    }
    std::wstring CostCoded(unsigned page) {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(page, VN_LEARN_CHILD_COST), &coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    static size_t Warnings(const std::wstring& coded) {
        size_t n = 0;
        for (size_t at = coded.find(L"@Warning"); at != std::wstring::npos; at = coded.find(L"@Warning", at + 1))
            ++n;
        return n;
    }
    bool SentLearn(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(66) >= count;
        });
    }
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
};

}  // namespace

// The price of the next skill: the step table at gained - unspent, the
// difference taken unsigned (a server that reports more unspent than
// gained points asks the table's last step).
TEST(QvUiVendorLearnSkillTables, CostAndPvpListing) {
    struct {
        uint32_t unspent, gained, cost;
    } costs[] = {{1, 1, 50}, {2, 5, 80}, {0, 20, 1000}, {0, 19, 900}, {5, 2, 1000}, {0, 0xFFFFFFFFu, 1000}};
    for (const auto& c : costs)
        EXPECT_EQ(c.cost, VnLearnSkillCost(c.unspent, c.gained)) << c.unspent << " of " << c.gained;

    // Off a PvP map every skill is itself; on one a skill with a linked
    // version lacking the linked flag shows that version.
    const uint32_t plain = FindSkill(PlainSkill);
    ASSERT_LT(plain, (uint32_t)SKILLS);
    EXPECT_EQ(plain, VnLearnShownSkill(plain, false));
    EXPECT_EQ(plain, VnLearnShownSkill(plain, true));
    const uint32_t based = FindSkill([](const ConstSkill& s) {
        return !(s.flags & VN_LEARN_SKILL_FLAG_LINKED) && s.relatedSkill && s.relatedSkill < SKILLS;
    });
    if (based < SKILLS) {
        EXPECT_EQ(based, VnLearnShownSkill(based, false));
        EXPECT_EQ(ConstSkillGet(based)->relatedSkill, VnLearnShownSkill(based, true));
    }
    const uint32_t linked = FindSkill([](const ConstSkill& s) {
        return (s.flags & VN_LEARN_SKILL_FLAG_LINKED) && s.relatedSkill && s.relatedSkill < SKILLS;
    });
    if (linked < SKILLS) {
        EXPECT_EQ(linked, VnLearnShownSkill(linked, true));
    }
    // Ids the server names past the table stay as they are, unread.
    EXPECT_EQ((uint32_t)SKILLS, VnLearnShownSkill(SKILLS, true));
    EXPECT_EQ(0xFFFFFFFFu, VnLearnShownSkill(0xFFFFFFFFu, true));
}

// The main road.  Two skills offered (the first with the offer flag, the
// second owned) and one past the skill table (logged, left out); 1 unspent
// of 1 gained point costs 50 gold, which the character carries.  Selecting
// the first skill enables Accept; Accept sends 66 with 0x0A000000 | skill
// and disables itself; the skill gained plays 144759 and marks the skill
// owned, so Accept stays off.
TEST_F(QvUiVendorLearnSkill, MainRoadLearnAnOfferedSkill) {
    const uint32_t offered = FindSkill(PlainSkill);
    const uint32_t owned = FindSkill(PlainSkill, offered);
    ASSERT_LT(owned, (uint32_t)SKILLS);
    Gold(50);
    SkillPoints(1, 1);
    Gain(owned);
    TestLogLines log;
    OpenTrainer({{offered, 1}, {owned, 0}, {SKILLS + 7, 0}});
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnLearnSkillProc));
    EXPECT_TRUE(log.Saw(L"skill 3440 is no skill"));
    const unsigned list = List(page);
    EXPECT_EQ(1u, Copies(list, offered));
    EXPECT_EQ(1u, Copies(list, owned));
    EXPECT_EQ(0u, Copies(list, SKILLS + 7));

    Select(page, owned);
    EXPECT_EQ(owned, Selected(list).skillId);
    EXPECT_EQ((uint32_t)VN_LEARN_ENTRY_OWNED, Selected(list).flags);
    EXPECT_FALSE(FrameIsEnabled(Accept(page)));
    Select(page, offered);
    ASSERT_EQ(offered, Selected(list).skillId);
    EXPECT_EQ((uint32_t)VN_LEARN_ENTRY_OFFERED, Selected(list).flags);
    EXPECT_TRUE(FrameIsEnabled(Accept(page)));
    EXPECT_EQ(0u, Warnings(CostCoded(page)));

    Click(Accept(page));
    ASSERT_TRUE(SentLearn(1));
    EXPECT_EQ((uint32_t)VN_LEARN_REQUEST | offered, m_server.Last(66).U32(4));
    EXPECT_FALSE(FrameIsEnabled(Accept(page)));

    Gain(offered);
    Step();
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_LEARN_SOUND_DONE)}, Sounds());
    EXPECT_EQ(1u, Copies(list, offered));
    Select(page, offered);
    EXPECT_EQ((uint32_t)VN_LEARN_ENTRY_OWNED, Selected(list).flags);
    EXPECT_FALSE(FrameIsEnabled(Accept(page)));
}

// Accept and the cost text by gold and skill points (cost 80: 2 unspent of
// 5 gained): exactly the cost enables Accept; one gold less warns on the
// gold part; no unspent point warns on the point part even with gold
// enough.  Stats and gold arriving update the page.
TEST_F(QvUiVendorLearnSkill, AcceptFollowsGoldAndSkillPoints) {
    const uint32_t skill = FindSkill(PlainSkill);
    Gold(80);
    SkillPoints(2, 5);
    OpenTrainer({{skill, 0}});
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    Select(page, skill);
    struct {
        uint32_t gold, unspent, gained;
        bool enabled;
        size_t warnings;
    } cases[] = {{80, 2, 5, true, 0}, {79, 2, 5, false, 1}, {1000, 0, 3, false, 1}, {0, 0, 3, false, 2},
                 {80, 2, 5, true, 0}};
    for (const auto& c : cases) {
        // Stats first: a stat leaving 0 is not broadcast, the gold is.
        SkillPoints(c.unspent, c.gained);
        Gold(c.gold);
        Step();
        EXPECT_EQ(c.enabled, FrameIsEnabled(Accept(page))) << c.gold << " gold, " << c.unspent << " points";
        EXPECT_EQ(c.warnings, Warnings(CostCoded(page))) << c.gold << " gold, " << c.unspent << " points";
    }
}

// A dead character sends nothing: the page stays free (Accept enabled) and
// learns once the character lives again.  An error of the service shows
// its text and frees the page; another service's error changes nothing.
// A profession change of the controlled character closes the window.
TEST_F(QvUiVendorLearnSkill, DeadCharacterErrorsAndProfessionChange) {
    const uint32_t skill = FindSkill(PlainSkill);
    Gold(1000);
    SkillPoints(1, 1);
    OpenTrainer({{skill, 1}});
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    Select(page, skill);
    ASSERT_TRUE(FrameIsEnabled(Accept(page)));

    Deliver({0xF1, VNP_AGENT, 0x10});
    Click(Accept(page));
    Synced();
    EXPECT_EQ(0u, m_server.Count(66));
    EXPECT_TRUE(FrameIsEnabled(Accept(page)));

    Deliver({0xF1, VNP_AGENT, 0});
    Click(Accept(page));
    ASSERT_TRUE(SentLearn(1));
    EXPECT_FALSE(FrameIsEnabled(Accept(page)));
    Deliver({0xC7, CHAR_TRANSACTION_BUY, 3});
    Step();
    EXPECT_TRUE(ErrorText(page, VN_LEARN_CHILD_ERROR).empty());
    EXPECT_FALSE(FrameIsEnabled(Accept(page)));
    Deliver({0xC7, CHAR_TRANSACTION_LEARN_SKILL, 3});
    Step();
    EXPECT_TRUE(HasText(ErrorText(page, VN_LEARN_CHILD_ERROR), 1083));
    EXPECT_TRUE(FrameIsEnabled(Accept(page)));
    // Also without a request in flight; a second error replaces the first.
    Deliver({0xC7, CHAR_TRANSACTION_LEARN_SKILL, 2});
    Step();
    EXPECT_TRUE(HasText(ErrorText(page, VN_LEARN_CHILD_ERROR), 1084));
    EXPECT_TRUE(Sounds().empty());

    // Another agent's professions leave the window; the character's close it.
    Deliver({0xB8, VNP_MERCHANT, 2, 0, 0});
    Step();
    EXPECT_NE(0u, Window());
    Deliver({0xB8, VNP_AGENT, 1, 2, 0});
    Step();
    EXPECT_EQ(0u, Window());
}
