// The character context's records the server fills: agent pools and the
// player's statistics with their publication, effects, heroes and morale
// with what each change announces, and the explored map with its
// transfer, its run-length bands and its marked points.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimap.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charclipool.h"
#include "qv/comm/commcli.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Feeds the server handlers and checks both the stored records and what was announced to the user
// interface. The fixture registers a recorder frame for a fixed set of messages; its procedure
// copies the fields of each announcement into one list, and the tests pick entries from that list
// by message id. Tests clear the list between steps, so a count covers only what came after the
// last clearing. Announcements arrive inside the handler call, so no event step is needed before
// checking them.
struct CharRecHeard {
    unsigned id;
    std::vector<uintptr_t> words;
    std::wstring text;
};
// File-wide because the frame procedure is a plain function and has no fixture to write to.
std::vector<CharRecHeard> s_charRecHeard;

// Copies what each announced record holds during its broadcast.
int CharRecRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    // Only valid for messages whose parameter is a pointer. For a changed stat and a removed
    // target the parameter is the value itself, so those cases must not read through it.
    const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
    CharRecHeard heard = {hdr->msgId, {}, {}};
    switch (hdr->msgId) {
        case CHAR_UI_STAT_CHANGED:
        case CHAR_UI_BUFF_TARGET_REMOVE: heard.words = {param1}; break;
        // The first word is the agent and the second a pointer to the effect record, so the fields
        // are read through it here and not kept as a pointer.
        case CHAR_UI_BUFF_SOURCE_ADD: {
            const BuffSource* s = reinterpret_cast<const BuffSource*>(record[1]);
            heard.words = {record[0], s->skill, s->buffId, s->otherAgent};
            break;
        }
        case CHAR_UI_BUFF_TARGET_ADD: {
            const BuffTarget* t = reinterpret_cast<const BuffTarget*>(record[1]);
            heard.words = {record[0], t->skill, t->buffId, t->sourceAgent, t->startTime};
            break;
        }
        case CHAR_UI_BUFF_SOURCE_REMOVE:
        case CHAR_UI_MORALE: heard.words = {record[0], record[1]}; break;
        case CHAR_UI_BUFF_TARGET_EXTEND: heard.words = {record[0], record[1]}; break;
        case CHAR_UI_HERO_DEACTIVATE:
        case CHAR_UI_HERO_ACTIVATE: {
            const ActiveHero* h = reinterpret_cast<const ActiveHero*>(param1);
            heard.words = {h->hero, h->agent, h->inventoryId, h->aiMode};
            break;
        }
        case CHAR_UI_HERO_ADD: {
            const HeroData* h = reinterpret_cast<const HeroData*>(param1);
            heard.words = {h->hero, h->level, h->flags};
            heard.text = h->name;
            break;
        }
        // Carries no fields worth keeping; the entry is recorded so that the announcements can be
        // counted.
        case CHAR_UI_MAP_EXPLORED: break;
        case COMM_MSG_CHAT_OUTPUT: {
            const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
            heard.words = {out->commType};
            heard.text = out->codedText;
            break;
        }
        // Other messages are not recorded. To be heard, a message needs both a case here and its
        // id in the list that SetUp registers.
        default: return 0;
    }
    s_charRecHeard.push_back(heard);
    return 1;
}

class QvCharRec : public ::testing::Test {
protected:
    void SetUp() override {
        s_charRecHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CharRecRecorder, nullptr, L"CharRecRecorder");
        static const uint32_t kIds[] = {CHAR_UI_STAT_CHANGED,      CHAR_UI_BUFF_TARGET_REMOVE, CHAR_UI_BUFF_SOURCE_ADD,
                                        CHAR_UI_BUFF_TARGET_ADD,   CHAR_UI_BUFF_SOURCE_REMOVE, CHAR_UI_MORALE,
                                        CHAR_UI_BUFF_TARGET_EXTEND, CHAR_UI_HERO_DEACTIVATE,  CHAR_UI_HERO_ACTIVATE,
                                        CHAR_UI_HERO_ADD,          CHAR_UI_MAP_EXPLORED,       COMM_MSG_CHAT_OUTPUT};
        for (uint32_t id : kIds)
            FrameRegisterMessage(recorder, id);
        m_char = CharCliGetContext();
    }
    // Frames go before the event context: m_events is a member and is destroyed only after
    // TearDown has returned.
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_charRecHeard.clear();
    }
    // Returns copies in the order of arrival, so a result stays usable after the list is cleared.
    std::vector<CharRecHeard> Heard(unsigned id) const {
        std::vector<CharRecHeard> out;
        for (const CharRecHeard& h : s_charRecHeard)
            if (h.id == id)
                out.push_back(h);
        return out;
    }

    EventTestContext m_events;
    unsigned m_root = 0;
    CharClientContext* m_char = nullptr;
};

}  // namespace

// ---- pools -----------------------------------------------------------------

// New elements are full and resting; the dead bit empties pools 2, 0 and 1
// and their rates, and clearing it restores nothing; maxima set while dead
// do not carry the values.
TEST_F(QvCharRec, PoolsDeathAndMaxima) {
    AgentPools* pools = AgentPoolsGet(6, true);
    ASSERT_NE(nullptr, pools);
    // Asking for agent 6 grows the array to 7 elements; the ones in between, such as agent 3,
    // start full as well.
    EXPECT_EQ(7u, m_char->agentPoolArray.Count());
    EXPECT_EQ(1.0f, m_char->agentPoolArray[3].pools[1].value);
    EXPECT_EQ(1.0f, pools->pools[2].maximum);

    // Type 41 sets a maximum. Pool 0 gets the maximum 500, and pool 1, which was full at 1, now
    // holds 500.
    AgentPoolsApplyValue(pools, 41, 500);
    EXPECT_EQ(500.0f, pools->pools[0].maximum);
    EXPECT_EQ(500.0f, pools->pools[1].value);           // carried while alive
    AgentPoolsApplyFloat(pools, 43, 0.1f);
    // Type 43 gives the rate as a fraction of the maximum: 0.1 x 500 = 50.
    EXPECT_EQ(50.0f, pools->pools[0].rate);
    AgentPoolsSetStatus(pools, CHAR_STATUS_DEAD);
    for (const CharPool& pool : pools->pools) {
        EXPECT_EQ(0.0f, pool.value);
        EXPECT_EQ(0.0f, pool.rate);
    }
    // While the agent is dead only the maximum moves, to 600; the value must stay 0 or a dead
    // agent would show a filled pool.
    AgentPoolsApplyValue(pools, 41, 600);
    EXPECT_EQ(600.0f, pools->pools[0].maximum);
    EXPECT_EQ(0.0f, pools->pools[0].value);
    AgentPoolsSetStatus(pools, 0);
    EXPECT_EQ(0.0f, pools->pools[0].value);

    // Values that would break a pool are refused before it sees them.
    TestLogLines log;
    // The refused values are a maximum of zero, a fraction above 1, NaN and infinity. A NaN let in
    // would spread through later arithmetic and fail every comparison.
    AgentPoolsApplyValue(pools, 42, 0);
    AgentPoolsApplyFloat(pools, 33, 1.5f);
    AgentPoolsApplyFloat(pools, 44, NAN);
    AgentPoolsApplyFloat(pools, 16, INFINITY);
    AgentPoolsSetFractions(pools, NAN, 0);
    // Pool 2 still has the maximum 1 it was created with, and the rate 0 that death left.
    EXPECT_EQ(1.0f, pools->pools[2].maximum);
    EXPECT_EQ(0.0f, pools->pools[2].rate);
    EXPECT_TRUE(log.Saw(L"AgentPoolsApplyValue(type 42): maximum 0 refused"));
    EXPECT_TRUE(log.Saw(L"AgentPoolsApplyFloat(type 33): fraction 1.5"));
    EXPECT_TRUE(log.Saw(L"AgentPoolsApplyFloat(type 44): value not finite, refused"));
    EXPECT_TRUE(log.Saw(L"AgentPoolsSetFractions: fraction not finite, refused"));
    // An id at the limit gives null even when creation is asked for, so a bad id cannot make the
    // array grow without bound.
    EXPECT_EQ(nullptr, AgentPoolsGet(AGENT_ID_LIMIT, true));
}

// ---- statistics ------------------------------------------------------------

// Increments publish once after the pending actions (at once while no view
// queues any); a stat back at its published value publishes nothing;
// stat 9 posts its chat line with the tier of its value.
TEST_F(QvCharRec, StatisticsPublishOnce) {
    uint32_t values[15] = {};
    values[1] = 4;
    values[9] = 10;
    // The first full set is silent: stats 1 and 9 leave their published 0 for 4 and 10 without an
    // announcement. In the second set only stat 1 differs, 5 against the published 4, and only it
    // is announced.
    CharCliOnStats(values);
    EXPECT_TRUE(Heard(CHAR_UI_STAT_CHANGED).empty());       // published values were 0
    values[1] = 5;
    CharCliOnStats(values);
    ASSERT_EQ(1u, Heard(CHAR_UI_STAT_CHANGED).size());
    EXPECT_EQ(1u, Heard(CHAR_UI_STAT_CHANGED)[0].words[0]);
    s_charRecHeard.clear();

    // The change is added as an unsigned number, so 0xFFFFFFFF wraps and takes one away: 5 becomes
    // 4. Nothing is pending, so it is published within the call.
    CharCliOnStatDelta(1, 0xFFFFFFFFu);       // -1
    EXPECT_EQ(4u, m_char->stat[1].statPublished);
    EXPECT_EQ(0u, m_char->pendingStat);
    CharCliOnStatDelta(1, 1);                 // 5 again, against the published 4
    // Two announcements, one for 5 to 4 and one for 4 back to 5, since the first was published
    // before the second arrived.
    ASSERT_EQ(2u, Heard(CHAR_UI_STAT_CHANGED).size());
    s_charRecHeard.clear();

    // Held back behind pending actions, two increments publish once.
    m_char->pendingStat = 1;
    // Stat 3 adds up to 0 + 2 + 3 = 5, while stat 4 goes to 1 and back to 0. The non-zero pending
    // count holds both back until the callback compares each stat with its published value.
    CharCliOnStatDelta(3, 2);
    CharCliOnStatDelta(3, 3);
    CharCliOnStatDelta(4, 1);
    CharCliOnStatDelta(4, 0xFFFFFFFFu);
    EXPECT_TRUE(Heard(CHAR_UI_STAT_CHANGED).empty());
    CharCliStatPublishCallback();
    ASSERT_EQ(1u, Heard(CHAR_UI_STAT_CHANGED).size());      // stat 4 is back where it was
    EXPECT_EQ(3u, Heard(CHAR_UI_STAT_CHANGED)[0].words[0]);
    EXPECT_EQ(5u, m_char->stat[3].statPublished);

    // The rows build on each other from the value 10: 10 + 1 = 11, 11 + 5 = 16, and 0xFFFFFFF7 is
    // -9, so 16 - 9 = 7. In these rows the tier is the value rounded down to a multiple of five:
    // 10, 15, 5.
    const struct {
        uint32_t delta;
        unsigned value, tier;
    } chats[] = {{1, 11, 10}, {5, 16, 15}, {0xFFFFFFF7u, 7, 5}};
    for (const auto& c : chats) {
        s_charRecHeard.clear();
        CharCliOnStatDelta(9, c.delta);
        const auto lines = Heard(COMM_MSG_CHAT_OUTPUT);
        ASSERT_EQ(1u, lines.size()) << c.value;
        EXPECT_EQ((uintptr_t)COMM_TYPE_SYSTEM, lines[0].words[0]);
        // The coded text takes pairs of parameter and value closed by 0: the value first, then its
        // tier.
        const std::wstring expected =
            TextEncodeIdArgs(CHAR_STAT_CHAT_TEXT, (unsigned)TEXT_PARAM_NUM1, c.value, (unsigned)TEXT_PARAM_NUM1 + 1,
                             c.tier, 0u);
        EXPECT_EQ(expected, lines[0].text) << c.value;
    }

    TestLogLines log;
    // The stats run from 0 to 14, as the 15 values of a full set show, so 15 is the first number
    // refused.
    CharCliOnStatDelta(15, 1);
    EXPECT_TRUE(log.Saw(L"CharCliStatIncrement(stat 15, 1): no such stat, refused"));
}

// ---- effects ---------------------------------------------------------------

// Sources and targets of one buffId stay apart; timed effects restart on
// extension; missing records log the operation's own text.
TEST_F(QvCharRec, EffectsSourcesAndTargets) {
    // The two calls take their agents in opposite order, yet both records land on agent 5: one as
    // a source, one as a target, under the same id 77.
    CharCliOnBuffSourceAdd(9, 5, 100, 1, 77);       // agent 9 is the other agent
    CharCliOnBuffTargetAdd(5, 9, 100, 1, 77);
    ASSERT_EQ(1u, Heard(CHAR_UI_BUFF_SOURCE_ADD).size());
    EXPECT_EQ((std::vector<uintptr_t>{5, 100, 77, 9}), Heard(CHAR_UI_BUFF_SOURCE_ADD)[0].words);
    // The last word is the start time, which is 0 for an effect that is not timed.
    EXPECT_EQ((std::vector<uintptr_t>{5, 100, 77, 9, 0}), Heard(CHAR_UI_BUFF_TARGET_ADD)[0].words);

    CharCliOnBuffSourceRemove(5, 77);
    unsigned cursor = 0;
    // CharCliGetEffectEntry walks the sources and CharCliTestEffectEntry the targets. Removing
    // source 77 leaves the target with the same id in place.
    EXPECT_EQ(nullptr, CharCliGetEffectEntry(5, &cursor));
    cursor = 0;
    const BuffTarget* target = CharCliTestEffectEntry(5, &cursor);
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(77u, target->buffId);
    EXPECT_EQ(nullptr, CharCliTestEffectEntry(5, &cursor));

    CharCliOnBuffTargetAddTimed(5, 200, 2, 78, 10.0f);
    // Read after the add and before the clock moves, so the start time set by the extension has to
    // be later.
    const uint32_t added = TimeGetMs();
    m_events.Step(added + 3000);
    CharCliOnBuffTargetExtendTimed(5, 3, 78, 20.0f);
    // Starts at index 1 to pass over the untimed target 77 and reach 78.
    cursor = 1;
    target = CharCliTestEffectEntry(5, &cursor);
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(78u, target->buffId);
    // The extension replaces the duration, 20 and not 10 + 20, and counts it from now.
    EXPECT_EQ(20.0f, target->duration);
    EXPECT_EQ(TimeGetMs(), target->startTime);
    EXPECT_LT(added, target->startTime);
    EXPECT_EQ((std::vector<uintptr_t>{78, 3}), Heard(CHAR_UI_BUFF_TARGET_EXTEND)[0].words);

    TestLogLines log;
    CharCliOnBuffSourceAdd(9, 5, 100, 1, 80);
    // Another skill does not help: the id alone must be unique among an agent's sources. The
    // record of the first add stays and is looked for again below.
    CharCliOnBuffSourceAdd(9, 5, 101, 1, 80);
    CharCliOnBuffTargetAdd(5, 9, 100, 1, 77);
    // Target 77 was added without a duration, so there is nothing to extend.
    CharCliOnBuffTargetExtendTimed(5, 3, 77, 1.0f);
    // Agent 6 never had an effect. That is logged with another text than an id missing from an
    // agent that has some.
    CharCliOnBuffTargetExtendTimed(6, 3, 77, 1.0f);
    CharCliOnBuffTargetRemove(5, 99);
    CharCliOnBuffSourceRemove(6, 1);
    EXPECT_TRUE(log.Saw(L"BuffSourceAdd (agent 5, skill 101): BuffId exists on agent already"));
    EXPECT_TRUE(log.Saw(L"BuffTargetAdd (agent 5, skill 100, buffId 77): BuffId exists on agent already"));
    EXPECT_TRUE(log.Saw(L"BuffTargetExtendTimed (agent 5, buffId 77): effect is not timed, ignored"));
    EXPECT_TRUE(log.Saw(L"BuffTargetExtendTimed (agent 6, buffId 77): No BuffState exists for agent"));
    EXPECT_TRUE(log.Saw(L"BuffTargetRemove (agent 5, buffId 99): BuffId is not on agent"));
    EXPECT_TRUE(log.Saw(L"BuffSourceRemove (agent 6, buffId 1): No BuffState exists for agent"));

    CharCliOnBuffTargetRemove(5, 77);
    ASSERT_EQ(1u, Heard(CHAR_UI_BUFF_TARGET_REMOVE).size());
    EXPECT_EQ(77u, Heard(CHAR_UI_BUFF_TARGET_REMOVE)[0].words[0]);
    cursor = 0;
    EXPECT_NE(nullptr, CharCliGetEffectEntry(5, &cursor));   // the source of buffId 80 stays
    // Drops everything kept for the agent, including the source of id 80 that outlived the
    // removals.
    BuffStateRemoveAgent(5);
    cursor = 0;
    EXPECT_EQ(nullptr, CharCliGetEffectEntry(5, &cursor));
}

// ---- heroes and morale -------------------------------------------------------

TEST_F(QvCharRec, HeroesAndMorale) {
    const uint32_t values[5] = {1, 2, 3, 4, 5}, equip[5] = {6, 7, 8, 9, 10}, colors[5] = {};
    // Hero 3 gets 1 and 0 where hero 4 gets 0 and 0x123. It comes out disabled, and its name stays
    // empty although one is passed.
    HeroDataAdd(3, 10, values, 1, 0, equip, colors, L"Unnamed");
    HeroDataAdd(4, 12, values, 0, 0x123, equip, colors, L"A name longer than nineteen");
    ASSERT_EQ(2u, Heard(CHAR_UI_HERO_ADD).size());
    EXPECT_EQ(L"", Heard(CHAR_UI_HERO_ADD)[0].text);
    // The name is cut to 19 characters, which here includes the space at the end.
    EXPECT_EQ(L"A name longer than ", Heard(CHAR_UI_HERO_ADD)[1].text);
    EXPECT_EQ(1u, CharCliIsHeroDisabled(3));
    CharCliOnHeroEnable(3);
    EXPECT_EQ(0u, CharCliIsHeroDisabled(3));
    CharCliOnHeroValue(3, 44);
    // Replaces the 4 that the values array gave at this index.
    EXPECT_EQ(44u, CharCliFindHeroById(3)->values[3]);

    CharCliOnHeroActivate(3, 50, 7, 2);
    EXPECT_EQ(50u, CharCliFindHeroById(3)->agent);
    // One hero is active, while the pool counts both heroes added.
    EXPECT_EQ(1u, CharCliGetHeroCount());
    EXPECT_EQ(2u, CharCliGetHeroPoolCount());
    // Commands name the hero by its agent, so they work only between activation and deactivation.
    CharCliOnHeroMoveToPoint(50, MapPoint{1.5f, 2.5f, 1});
    EXPECT_EQ(1.5f, CharCliFindHeroByAgent(50)->commandPoint.x);
    CharCliOnHeroDeactivate(50);
    // The announced record is a copy, whole after the removal.
    ASSERT_EQ(1u, Heard(CHAR_UI_HERO_DEACTIVATE).size());
    EXPECT_EQ((std::vector<uintptr_t>{3, 50, 7, 2}), Heard(CHAR_UI_HERO_DEACTIVATE)[0].words);
    // Deactivation ends only the active record. The hero stays in the pool with agent 0 and can
    // still be found by its id.
    EXPECT_EQ(0u, CharCliFindHeroById(3)->agent);
    EXPECT_EQ(nullptr, CharCliFindHeroByAgent(50));

    // An appearance of 0 clears the equipment but keeps the name.
    HeroSetAppearance(4, 0);
    EXPECT_EQ(0u, CharCliFindHeroById(4)->equip[0]);
    EXPECT_EQ(std::wstring(L"A name longer than "), CharCliFindHeroById(4)->name);

    TestLogLines log;
    // Hero 9 was never added and agent 51 never activated, so each call that relies on them is
    // refused and logged. Hero 3 exists already, so its second add is refused too.
    CharCliOnHeroActivate(9, 51, 0, 0);
    CharCliOnHeroDeactivate(51);
    CharCliOnHeroDisable(9);
    HeroDataAdd(3, 11, values, 0, 0, equip, colors, nullptr);
    CharCliOnHeroMoveToPoint(51, MapPoint{1, 2, 0});
    EXPECT_TRUE(log.Saw(L"HeroActivate (hero 9, agent 51, inventoryId 0, aiMode 0): Hero data not added, ignored"));
    EXPECT_TRUE(log.Saw(L"HeroDeactivate (agent 51): Hero not activated"));
    EXPECT_TRUE(log.Saw(L"HeroDisable (hero 9): Hero not in hero pool"));
    EXPECT_TRUE(log.Saw(L"HeroDataAdd (hero 3, level 11): Hero already added"));
    EXPECT_TRUE(log.Saw(L"CommandMoveToPoint (agent 51, point 1.000000, 2.000000): Hero not activated"));

    // An agent without a record answers 0, the same as one whose morale is 0.
    EXPECT_EQ(0u, CharCliFindMorale(8));
    // The value arrives as an unsigned word; 0xFFFFFFF6 is -10 when read as signed. The second
    // value replaces it in the same entry, so the table still counts one.
    CharCliOnMoraleValue(8, 0xFFFFFFF6u);
    CharCliOnMoraleValue(8, 15);
    EXPECT_EQ(15u, CharCliFindMorale(8));
    EXPECT_EQ(1u, m_char->moraleTable.table.Count());
    EXPECT_EQ((std::vector<uintptr_t>{8, 15}), Heard(CHAR_UI_MORALE).back().words);
}

// ---- explored map --------------------------------------------------------------

// Runs of a band: the first exact, later ones + 1, 255 continues a run; a
// band that ends early leaves the rest, and its partial word, unexplored.
TEST_F(QvCharRec, ExploredMapDecodesBands) {
    // A band covers 16 rows. It begins with its length in bytes, low byte first, followed by runs
    // that alternate between unexplored and explored, unexplored first. In the first case the
    // length is 3 and the first run 0; then 0xFF carries on into the next byte, 255 + 0 + 1 = 256
    // explored cells, which are 4 rows of 64.
    const struct {
        const char* name;
        uint32_t x, y;
        // In "second band" the first band is one byte long and marks nothing. The second starts at
        // row 16, word 16: 40 cells unexplored, then 9 + 1 = 10 explored, bits 8 to 17 of word 17,
        // 0x0003FF00. In "cut data" the band claims 200 bytes but has 2, so its 41 explored cells
        // fill word 0 and the other 9 are dropped.
        std::vector<uint8_t> data;
        // One bit for each cell, the lowest bit being the leftmost column of the word.
        std::vector<uint32_t> words;        // expected, the rest 0
    } cases[] = {
        {"rows 0-3", 64, 32, {3, 0, 0x00, 0xFF, 0x00}, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},
        {"two runs", 32, 16, {2, 0, 31, 0}, {0x80000000u}},
        {"partial word", 32, 16, {3, 0, 32, 31, 3}, {0, 0xFFFFFFFFu}},
        {"second band", 32, 32, {1, 0, 0, 3, 0, 40, 9, 13},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0003FF00u}},
        {"cut data", 32, 16, {200, 0, 0, 40}, {~0u}},
        {"empty", 64, 16, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler takes whole words, so the bytes are rounded up; the length in the header
        // says how many of them count.
        std::vector<uint32_t> words((c.data.size() + 3) / 4);
        if (!c.data.empty())
            memcpy(words.data(), c.data.data(), c.data.size());
        const uint32_t dims[2] = {c.x, c.y};
        // A length of 0 completes the transfer at once, and the map is ready without a data call.
        CharCliOnMapInitHeader(dims, (uint32_t)c.data.size());
        if (!c.data.empty())
            CharCliOnMapInitData((uint32_t)words.size(), words.data());
        EXPECT_EQ(c.x, m_char->mapDims[0]);
        ASSERT_EQ(c.x * c.y / 32, m_char->mapBits.Count());
        for (unsigned i = 0; i < m_char->mapBits.Count(); ++i)
            EXPECT_EQ(i < c.words.size() ? c.words[i] : 0u, m_char->mapBits[i]) << i;
        EXPECT_EQ(0u, m_char->accumMapInitData.Count());
    }
}

// The transfer copies at most the bytes still missing and decodes when they
// are all there; broken transfers are refused with a log line.
TEST_F(QvCharRec, ExploredMapTransferAndPoints) {
    std::vector<uint32_t> block(64, 0);
    const uint32_t dims[2] = {64, 32};
    // Bytes 0-1 of 300: an empty first band (0 bytes), then zeros.
    CharCliOnMapInitHeader(dims, 300);
    // One block is 256 bytes, so 44 of the 300 are still missing and no map exists yet. The second
    // block offers 256 again, of which only those 44 may be taken.
    CharCliOnMapInitData(64, block.data());
    EXPECT_EQ(256u, m_char->accumMapInitOffset);
    EXPECT_EQ(0u, m_char->mapBits.Count());
    CharCliOnMapInitData(64, block.data());
    EXPECT_EQ(0u, m_char->accumMapInitOffset);
    EXPECT_EQ(64u, m_char->mapBits.Count());

    // (0, 0) marks columns 0-1 of rows 0-1; (63, 31) the corner cells.
    CharCliOnMapRangeUpdate(std::vector<uint32_t>{0, 0}.data());
    // A row of 64 cells takes two words, so row 1 starts at word 2 and row 2, which stays
    // unmarked, at word 4.
    EXPECT_EQ(0x3u, m_char->mapBits[0]);
    EXPECT_EQ(0x3u, m_char->mapBits[2]);
    EXPECT_EQ(0u, m_char->mapBits[4]);
    CharCliOnMapRangeUpdate(std::vector<uint32_t>{63, 31}.data());
    // Columns 62 and 63 are the top two bits of a row's second word: word 61 for row 30 and word
    // 63 for row 31.
    EXPECT_EQ(0xC0000000u, m_char->mapBits[61]);
    EXPECT_EQ(0xC0000000u, m_char->mapBits[63]);
    // On or past the edge: only cells inside.
    CharCliOnMapRangeUpdate(std::vector<uint32_t>{64, 40}.data());
    // One more than 0xFFFFFFFF wraps to 0, so the neighbours of such a point need a range check of
    // their own.
    CharCliOnMapRangeUpdate(std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}.data());
    EXPECT_EQ(0xC0000000u, m_char->mapBits[61]);
    // Four announcements so far, as many as there were point updates.
    EXPECT_EQ(4u, Heard(CHAR_UI_MAP_EXPLORED).size());

    TestLogLines log;
    CharCliOnMapInitData(1, block.data());
    // A width of 33 does not fill whole words. The huge size has 2^60 cells, a product that comes
    // out as 0 in 32-bit arithmetic and would look like an empty map.
    const uint32_t odd[2] = {33, 32}, huge[2] = {0x40000000u, 0x40000000u};
    CharCliOnMapInitHeader(odd, 4);
    CharCliOnMapInitHeader(huge, 4);
    CharCliOnMapInitHeader(dims, CHAR_MAP_MAX_DATA_BYTES + 1);
    EXPECT_TRUE(log.Saw(L"CharCliMapInitData(1 words): no map bytes missing, refused"));
    EXPECT_TRUE(log.Saw(L"CharCliMapInitHeader(33 x 32, 4 bytes): refused"));
    EXPECT_TRUE(log.Saw(L"CharCliMapInitHeader(1073741824 x 1073741824, 4 bytes): refused"));
    // A refused header must leave the present map alone, so the checks come before anything is
    // replaced.
    EXPECT_EQ(64u, m_char->mapBits.Count());        // the map stays

    // A reset keeps the map; before any map, points mark nothing.
    CharCliReset();
    EXPECT_EQ(64u, m_char->mapBits.Count());
}

// Needs a context of its own, because a map once received survives a reset. The point (1, 1) must
// be dropped and must not make the empty bit array grow.
TEST(QvCharRecNoMap, PointsBeforeAMapMarkNothing) {
    EventTestContext events;
    CharCliOnMapRangeUpdate(std::vector<uint32_t>{1, 1}.data());
    EXPECT_EQ(0u, CharCliGetContext()->mapBits.Count());
}
