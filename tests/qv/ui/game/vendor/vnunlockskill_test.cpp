// The skill unlock page in the merchant window of the real game view, the
// character and account clients fed by the test game server.  A profession
// button lists with 66 {0x10000000 | profession << 16}; the answer (0xE2)
// lists unlocked skills flagged 5 and locked ones 0; an ordinary skill
// costs 1000 points (kind 2), an elite one 3000 (kind 3); Unlock sends 66
// {0x10000000 + skill} and the account's 0x100000C1 re-marks the skill.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/char/cli/charcliquery.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/vendor/vnlearnskill.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/game/vendor/vnunlockskill.h"
#include "qv/ui/uiaccountfeaturehelpers.h"

namespace {

// Finds usable skills in the constant table and drives the unlock page with them, from server
// message to control state. The fixture delivers messages, clicks child frames and reads the
// controls back through frame messages. Requests leave through a flush queue and replies arrive
// later, so the tests poll with RunUntil before they compare. The page tests deliver the account
// state first and open the merchant page afterwards.
uint32_t FindUnlockSkill(bool elite, uint32_t after = 0) {
    for (uint32_t id = after + 1; id < SKILLS; ++id) {
        const ConstSkill* s = ConstSkillGet(id);
        // The id comparison skips slots whose record does not carry its own index. Excluding
        // linked skills and those with a valid related skill leaves ids that go into the request
        // unchanged.
        if (s->id == id && ((s->flags & SKILL_FLAG_ELITE) != 0) == elite &&
            !(s->flags & VN_LEARN_SKILL_FLAG_LINKED) && s->relatedSkill >= SKILLS)
            return id;
    }
    // SKILLS means none was found. Passing it back as the start also yields SKILLS, because the
    // loop never runs.
    return SKILLS;
}

class QvUiVendorUnlockSkill : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[1066] = L"Free: %str1%";
        strings[1070] = L"Unlock points: %num1%";
        strings[1077] = L"Unlock Skills";
        strings[1078] = L"Unlock";
        strings[1079] = L"Choose a profession and a skill to unlock.";
        strings[1081] = L"%num1% unlock points";
    }
    void UnlockPoints(uint32_t points) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        // The header takes word 0, so stat n sits at word 1 + n; the other stats go out as 0.
        words[0] = 0xEA;
        words[1 + VN_UNLOCK_STAT_POINTS] = points;
        Deliver(words);
    }
    void Synced() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    bool Requested(unsigned count) {
        return m_session->RunUntil([&] {
            // Flushing on each poll pushes out a queued request instead of waiting for the queue's
            // own timing. The count is cumulative, so a later request needs a higher number.
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(66) >= count;
        });
    }
    static GmSkillListEntry Selected(unsigned list) {
        GmSkillListEntry entry = {0, 0};
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&entry);
        return entry;
    }
    void Select(unsigned list, uint32_t skill) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SELECT, skill, 0);
        // The page gets a frame to react before the price and button are read.
        Step();
    }
    static std::wstring StoredText(unsigned text) {
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        // An empty array becomes an empty string without its pointer being read.
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
};

}  // namespace

// Buttons' professions and the unlock request words.
TEST(QvUiVendorUnlockSkillTables, ProfessionsAndRequests) {
    // The order is index + 1 except at the end, where index 8 gives 10 and index 9 gives 9.
    const unsigned professions[10] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(professions[i], VnUnlockSkillButtonProfession(i));
    // Index 10 is one past the last button and gives the out-of-range profession value.
    EXPECT_EQ((unsigned)CHAR_PROFESSIONS, VnUnlockSkillButtonProfession(10));
    const uint32_t plain = FindUnlockSkill(false);
    ASSERT_LT(plain, (uint32_t)SKILLS);
    EXPECT_EQ(0x10000000u + plain, VnUnlockSkillRequest(plain));
    if (ConstSkillGet(1234)->relatedSkill >= SKILLS || !(ConstSkillGet(1234)->flags & VN_LEARN_SKILL_FLAG_LINKED)) {
        // 1234 is 0x4D2, added to the 0x10000000 base.
        EXPECT_EQ(0x100004D2u, VnUnlockSkillRequest(1234));
    }
    const uint32_t linked = [] {
        for (uint32_t id = 1; id < SKILLS; ++id) {
            const ConstSkill* s = ConstSkillGet(id);
            if ((s->flags & VN_LEARN_SKILL_FLAG_LINKED) && s->relatedSkill && s->relatedSkill < SKILLS)
                return id;
        }
        return (uint32_t)SKILLS;
    }();
    if (linked < SKILLS) {
        // A linked skill is requested under its related skill's id, not its own.
        EXPECT_EQ(0x10000000u + ConstSkillGet(linked)->relatedSkill, VnUnlockSkillRequest(linked));
    }
}

// The main road: profession 3 listed, an unlocked skill (5), an ordinary
// and an elite locked one; prices 1000 and 3000 by kind; with 2000 points
// the ordinary unlocks (66 {0x10000000 + skill}), the elite does not; the
// answer plays the sound and 0x100000C1 marks the skill unlocked.
TEST_F(QvUiVendorUnlockSkill, MainRoadUnlockASkill) {
    const uint32_t owned = FindUnlockSkill(false);
    const uint32_t plain = FindUnlockSkill(false, owned);
    const uint32_t elite = FindUnlockSkill(true);
    // This covers the first search too: had it failed, the second would have returned SKILLS as
    // well.
    ASSERT_LT(plain, (uint32_t)SKILLS);
    ASSERT_LT(elite, (uint32_t)SKILLS);
    UnlockPoints(2000);
    Deliver({0xC5, VNP_MERCHANT});
    Deliver({0xC4, CHAR_TRANSACTION_UNLOCK_SKILL, 0});
    Step();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(FrameHasClass(page, VnUnlockSkillProc));
    // Without this round trip, a zero count could just mean that a request is still on its way.
    Synced();
    EXPECT_EQ(0u, m_server.Count(66));

    Click(FrameGetChild(page, VN_USKILL_CHILD_PROF_FIRST + 2));
    ASSERT_TRUE(Requested(1));
    // Button index 2 is profession 3, and 3 << 16 is 0x30000.
    EXPECT_EQ(0x10030000u, m_server.Last(66).U32(4));
    const unsigned seen = Seen();
    // SKILLS + 3 lies past the end of the table, so the page also has to cope with an id that has
    // no skill record.
    m_server.SendUnlockSkillList({owned}, {plain, elite, SKILLS + 3});
    ASSERT_TRUE(m_session->RunUntil([&] { return Seen() >= seen + 3; }));
    Step();

    const unsigned list = FrameGetChild(page, VN_USKILL_CHILD_LIST);
    const unsigned unlock = FrameGetChild(page, VN_USKILL_CHILD_UNLOCK), price = FrameGetChild(page, VN_USKILL_CHILD_PRICE);
    Select(list, owned);
    EXPECT_EQ((uint32_t)VN_USKILL_ENTRY_UNLOCKED, Selected(list).flags);
    EXPECT_FALSE(FrameIsShown(price));
    EXPECT_FALSE(FrameIsEnabled(unlock));
    Select(list, elite);
    ASSERT_EQ(elite, Selected(list).skillId);
    EXPECT_TRUE(FrameIsShown(price));
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1081, (unsigned)TEXT_PARAM_NUM1, 3000u, 0u)),
              StoredText(FrameGetChild(price, VN_REWARD_POINTS_CHILD_TEXT)));
    // 3000 exceeds the 2000 points held, so the price shows but the button stays disabled.
    EXPECT_FALSE(FrameIsEnabled(unlock));
    Select(list, plain);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1081, (unsigned)TEXT_PARAM_NUM1, 1000u, 0u)),
              StoredText(FrameGetChild(price, VN_REWARD_POINTS_CHILD_TEXT)));
    ASSERT_TRUE(FrameIsEnabled(unlock));

    m_server.On(66, [](TestGameServer& server, const TestLoginMsg& msg) {
        // The low 16 bits tell an unlock from a profession listing: 0x10030000 leaves 0 there and
        // gets no answer, while a skill request leaves its id.
        if ((msg.U32(4) & 0xFF000000u) == 0x10000000u && (msg.U32(4) & 0xFFFF))
            server.SendTransactionDone(CHAR_TRANSACTION_UNLOCK_SKILL);
    });
    Click(unlock);
    ASSERT_TRUE(Requested(2));
    EXPECT_EQ(0x10000000u + plain, m_server.Last(66).U32(4));
    ASSERT_TRUE(m_session->RunUntil([&] { return !Sounds().empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{SoundName(VN_USKILL_SOUND_DONE)}, Sounds());

    TestRecord unlocked(29);
    unlocked.U32(plain).U32(0);
    m_server.Send(unlocked);
    ASSERT_TRUE(m_session->RunUntil([&] {
        Step();
        // The record arrives at some later step, so every poll selects the skill again and reads
        // its entry afresh.
        Select(list, plain);
        return Selected(list).flags == VN_USKILL_ENTRY_UNLOCKED;
    }));
    EXPECT_FALSE(FrameIsEnabled(unlock));
    EXPECT_FALSE(FrameIsShown(price));
}

// The skill list keeps 250 of height: the summary (shown while the account
// holds free unlocks) disappears when the window gets shorter and comes
// back when it grows.
TEST_F(QvUiVendorUnlockSkill, ShortWindowHidesSummary) {
    TestRecord r(16);
    r.U32(4).U32(1).U32(0);
    m_server.Send(r);
    // The free unlock has to be known to the client before the page opens.
    ASSERT_TRUE(m_session->RunUntil([&] { return UiAccountFeatureCount(2) == 1; }));
    Deliver({0xC5, VNP_MERCHANT});
    Deliver({0xC4, CHAR_TRANSACTION_UNLOCK_SKILL, 0});
    Step();
    const unsigned page = Page(0);
    ASSERT_TRUE(page);
    const unsigned summary = FrameGetChild(page, VN_USKILL_CHILD_SUMMARY);
    const unsigned list = FrameGetChild(page, VN_USKILL_CHILD_LIST);
    ResizeWindow(420, 720);
    EXPECT_TRUE(FrameIsShown(summary));
    EXPECT_GE(HeightOf(list), 250.0f);
    bool hidden = false;
    // At each height from 720 down to 300, either the summary is hidden or the list still has its
    // 250.
    for (float h = 720; h >= 300; h -= 10) {
        ResizeWindow(420, h);
        if (FrameIsShown(summary))
            EXPECT_GE(HeightOf(list), 250.0f) << h;
        else
            hidden = true;
    }
    // Proves that the loop reached the hidden case, as the height check alone would pass if the
    // summary never went away.
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(FrameIsShown(summary));
    ResizeWindow(420, 720);
    EXPECT_TRUE(FrameIsShown(summary));
}
