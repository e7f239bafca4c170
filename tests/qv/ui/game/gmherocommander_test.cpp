// Hero commander records over the real party and character clients: slots
// taken in join order and kept when another hero leaves (only positions
// shift, one renumber broadcast per moved hero); the slot and enumeration
// queries; a rebuild that keeps slots and reopens only the windows whose
// preference says visible; heroes of another player ignored; an eighth hero
// logged and left without a commander instead of written past the slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmherocommander.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

struct HcHeard {
    unsigned msg;
    uint32_t value;
};
std::vector<HcHeard> s_hcHeard;

int HcRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId == GM_HERO_COMMANDER_UI_OPEN || hdr->msgId == GM_HERO_COMMANDER_UI_RENUMBERED) {
        s_hcHeard.push_back({hdr->msgId, (uint32_t)param1});
        return 1;
    }
    return 0;
}

class QvUiGmHeroCommander : public CharCliServerTest {
protected:
    enum : uint32_t { kParty = 4, kPlayer = 3, kStranger = 8, kSelf = 5 };

    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        s_hcHeard.clear();
        m_ownPrefs = !PrefIsInitialized();
        if (m_ownPrefs)
            PrefInitialize();
        GmContextCreate();
        m_savedPlayer = MissionCliGetContext()->playerId;
        MissionCliGetContext()->playerId = kPlayer;
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, HcRecorder, nullptr, L"HcRecorder");
        FrameRegisterMessage(recorder, GM_HERO_COMMANDER_UI_OPEN);
        FrameRegisterMessage(recorder, GM_HERO_COMMANDER_UI_RENUMBERED);
        for (unsigned slot = 0; slot < GM_CONTEXT_HERO_COMMANDER_SLOTS; ++slot) {
            m_savedVisible[slot] = PrefGetWindowVisible(GmHeroCommanderPref(slot));
            PrefSetWindowVisible(GmHeroCommanderPref(slot), false);
        }
        ASSERT_TRUE(PartyCliBeginParty(kParty));
        PartyCliAddMember(kParty, kPlayer, 0);
        PartyCliAddMember(kParty, kStranger, 0);
        ASSERT_TRUE(PartyCliEndParty(kParty));
        ASSERT_TRUE(PartyCliSetOwnParty(kParty, 1));
    }
    void TearDown() override {
        for (unsigned slot = 0; slot < GM_CONTEXT_HERO_COMMANDER_SLOTS; ++slot)
            PrefSetWindowVisible(GmHeroCommanderPref(slot), m_savedVisible[slot]);
        PartyCliReset();
        MissionCliGetContext()->playerId = m_savedPlayer;
        GmContextDestroy();
        if (m_ownPrefs)
            PrefShutdown();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_hcHeard.clear();
        CharCliServerTest::TearDown();
    }
    // Hero h of a player stands in the own party with agent 100 + h; the
    // character client knows it (active on that agent).
    void Join(uint32_t hero, uint32_t owner = kPlayer) {
        const uint32_t values[5] = {};
        const uint32_t words[5] = {};
        HeroDataAdd(hero, 10, values, 0, 0, words, words, L"Hero");
        HeroActivate(hero, 100 + hero, 0, 0);
        ASSERT_TRUE(PartyCliAddHero(kParty, owner, 100 + hero, hero, 0));
    }
    void Leave(uint32_t hero) {
        TArray<PartyHero>& heroes = PartyCliLookup(kParty)->heroes;
        for (unsigned i = 0; i < heroes.Count(); ++i)
            if (heroes[i].valueC == hero) {
                heroes.RemoveAt(i);
                return;
            }
        ADD_FAILURE() << "hero " << hero << " not in the party";
    }
    // Slot and roster index of a hero (-1, -1 without a record).
    std::pair<uint32_t, uint32_t> Of(uint32_t hero) {
        const GmHeroCommander* c = GmHeroCommanderFind(hero);
        return c ? std::make_pair(c->slotIndex, c->rosterIndex) : std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu);
    }
    void ExpectSlotsMatchRecords() {
        const GmContext* context = GmContextGet();
        unsigned used = 0;
        for (unsigned s = 0; s < GM_CONTEXT_HERO_COMMANDER_SLOTS; ++s) {
            if (!context->heroCommanderSlot[s])
                continue;
            ++used;
            const GmHeroCommander* c = GmHeroCommanderFind(context->heroCommanderSlot[s]);
            ASSERT_NE(nullptr, c) << "slot " << s;
            EXPECT_EQ(s, c->slotIndex);
        }
        EXPECT_EQ(used, context->heroCommanders.Count());
    }

    unsigned m_root = 0;
    bool m_ownPrefs = false;
    uint32_t m_savedPlayer = 0;
    bool m_savedVisible[GM_CONTEXT_HERO_COMMANDER_SLOTS] = {};
};

}  // namespace

// Joins and leaves as a sequence: each step's slot and index of every hero.
TEST_F(QvUiGmHeroCommander, SlotsKeptWhileIndexesShift) {
    // Hero ids of the hero table (below HEROES: the character client refuses others).
    enum : uint32_t { A = 30, B = 20, C = 10, D = 35, NONE = 0xFFFFFFFFu };
    struct Step {
        char what;      // '+' join, '-' leave
        uint32_t hero;
        std::pair<uint32_t, uint32_t> a, b, c, d;
        std::vector<uint32_t> renumbered;   // agents of 0x10000184
    };
    const std::pair<uint32_t, uint32_t> none{NONE, NONE};
    const Step steps[] = {
        {'+', A, {0, 0}, none, none, none, {}},
        {'+', B, {0, 0}, {1, 1}, none, none, {}},
        {'+', C, {0, 0}, {1, 1}, {2, 2}, none, {}},
        {'-', B, {0, 0}, none, {2, 1}, none, {100 + C}},
        {'+', D, {0, 0}, none, {2, 1}, {1, 2}, {}},
        {'-', A, none, none, {2, 0}, {1, 1}, {100 + C, 100 + D}},
        {'-', A, none, none, {2, 0}, {1, 1}, {}},      // no record: nothing
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.what << step.hero);
        s_hcHeard.clear();
        if (step.what == '+') {
            Join(step.hero);
            GmHeroCommanderCreate(step.hero);
        } else {
            if (GmHeroCommanderFind(step.hero))
                Leave(step.hero);
            GmHeroCommanderRemove(step.hero);
        }
        EXPECT_EQ(step.a, Of(A));
        EXPECT_EQ(step.b, Of(B));
        EXPECT_EQ(step.c, Of(C));
        EXPECT_EQ(step.d, Of(D));
        std::vector<uint32_t> agents;
        for (const HcHeard& h : s_hcHeard) {
            EXPECT_EQ(GM_HERO_COMMANDER_UI_RENUMBERED, h.msg);
            agents.push_back(h.value);
        }
        std::sort(agents.begin(), agents.end());
        EXPECT_EQ(step.renumbered, agents);
        ExpectSlotsMatchRecords();
    }
    // The records stay sorted by hero id for the lookups.
    const TArray<GmHeroCommander>& list = GmContextGet()->heroCommanders;
    for (unsigned i = 1; i < list.Count(); ++i)
        EXPECT_LT(list[i - 1].heroId, list[i].heroId);
}

// Slot queries: a free slot and slot 7 give none; the enumeration walks the
// slots in order and leaves the index just past each hero's slot.
TEST_F(QvUiGmHeroCommander, SlotQueriesAndEnumeration) {
    for (uint32_t hero : {11u, 12u, 13u, 14u})
        Join(hero);
    for (uint32_t hero : {11u, 12u, 13u, 14u})
        GmHeroCommanderCreate(hero);
    Leave(12);
    GmHeroCommanderRemove(12);
    Leave(13);
    GmHeroCommanderRemove(13);
    ASSERT_NE(nullptr, GmHeroCommanderGetSlot(0));
    EXPECT_EQ(11u, GmHeroCommanderGetSlot(0)->heroId);
    EXPECT_EQ(nullptr, GmHeroCommanderGetSlot(1));
    EXPECT_EQ(14u, GmHeroCommanderGetSlot(3)->heroId);
    EXPECT_EQ(nullptr, GmHeroCommanderGetSlot(7));
    EXPECT_EQ(nullptr, GmHeroCommanderGetSlot(0xFFFFFFFFu));

    unsigned cursor = 0;
    const GmHeroCommander* first = GmHeroCommanderEnum(&cursor);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(11u, first->heroId);
    EXPECT_EQ(1u, cursor);
    const GmHeroCommander* second = GmHeroCommanderEnum(&cursor);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(14u, second->heroId);
    EXPECT_EQ(4u, cursor);
    EXPECT_EQ(nullptr, GmHeroCommanderEnum(&cursor));
    EXPECT_EQ(4u, cursor);
}

// A rebuild follows the party's hero list: another player's hero gets no
// record, a staying hero keeps its slot, a vanished one frees it; only the
// heroes whose slot's window preference is visible are reopened (51-53 for
// slots 0-2, 94-97 for 3-6).
TEST_F(QvUiGmHeroCommander, RebuildKeepsSlotsAndReopensVisibleWindows) {
    EXPECT_EQ((std::vector<unsigned>{51, 52, 53, 94, 95, 96, 97}),
              (std::vector<unsigned>{GmHeroCommanderPref(0), GmHeroCommanderPref(1), GmHeroCommanderPref(2),
                                     GmHeroCommanderPref(3), GmHeroCommanderPref(4), GmHeroCommanderPref(5),
                                     GmHeroCommanderPref(6)}));
    Join(1);
    Join(2);
    Join(3, kStranger);
    Join(4);
    Join(5);
    PrefSetWindowVisible(52, true);
    PrefSetWindowVisible(94, true);
    GmHeroCommanderRebuild();
    EXPECT_EQ(std::make_pair(0u, 0u), Of(1));
    EXPECT_EQ(std::make_pair(1u, 1u), Of(2));
    EXPECT_EQ(0xFFFFFFFFu, Of(3).first);
    EXPECT_EQ(std::make_pair(2u, 2u), Of(4));
    EXPECT_EQ(std::make_pair(3u, 3u), Of(5));
    ASSERT_EQ(2u, s_hcHeard.size());
    EXPECT_EQ(GM_HERO_COMMANDER_UI_OPEN, s_hcHeard[0].msg);
    EXPECT_EQ(2u, s_hcHeard[0].value);
    EXPECT_EQ(5u, s_hcHeard[1].value);

    // Unchanged: the same slots, the same reopenings.
    s_hcHeard.clear();
    GmHeroCommanderRebuild();
    EXPECT_EQ(std::make_pair(1u, 1u), Of(2));
    EXPECT_EQ(2u, s_hcHeard.size());

    // Hero 2 vanished from the list, hero 6 came: slot 1 is taken again.
    Leave(2);
    Join(6);
    GmHeroCommanderRebuild();
    EXPECT_EQ(0xFFFFFFFFu, Of(2).first);
    EXPECT_EQ(std::make_pair(2u, 1u), Of(4));
    EXPECT_EQ(std::make_pair(3u, 2u), Of(5));
    EXPECT_EQ(std::make_pair(1u, 3u), Of(6));
    ExpectSlotsMatchRecords();

    // A hero that is not among the player's heroes gets no record.
    TestLogLines log;
    GmHeroCommanderCreate(3);
    EXPECT_EQ(0xFFFFFFFFu, Of(3).first);
    EXPECT_TRUE(log.Saw(L"hero 3 is no hero of the player"));
}

// An eighth hero of the player: logged, no record, nothing written past the
// seven slots, both by a rebuild and by a join.
TEST_F(QvUiGmHeroCommander, EighthHeroIgnored) {
    for (uint32_t hero = 1; hero <= 8; ++hero)
        Join(hero);
    {
        TestLogLines log;
        AssertCapture asserts;
        GmHeroCommanderRebuild();
        EXPECT_EQ(0u, asserts.count());
        EXPECT_TRUE(log.Saw(L"hero 8 is past the seven commander slots"));
    }
    EXPECT_EQ(7u, GmContextGet()->heroCommanders.Count());
    EXPECT_EQ(0xFFFFFFFFu, Of(8).first);
    for (uint32_t hero = 1; hero <= 7; ++hero)
        EXPECT_EQ(std::make_pair(hero - 1, hero - 1), Of(hero));
    {
        TestLogLines log;
        AssertCapture asserts;
        GmHeroCommanderCreate(8);
        EXPECT_EQ(0u, asserts.count());
        EXPECT_TRUE(log.Saw(L"no free commander slot for hero 8"));
    }
    EXPECT_EQ(7u, GmContextGet()->heroCommanders.Count());
    ExpectSlotsMatchRecords();
}
