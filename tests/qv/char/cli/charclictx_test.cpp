// The character client's context: what a fresh one holds, what a map change
// keeps and empties, the sounds a reset stops, and the tables by id.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/sound/sound.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// An absent position is positive infinity in both coordinates with plane and value zero. A
// zero-filled position fails this check, so a reset that only clears memory to zero would not
// pass; negative infinity and NaN fail as well.
bool CharCtxPositionIsNone(const CharPosition& p) {
    return isinf(p.x) && p.x > 0 && isinf(p.y) && p.y > 0 && p.plane == 0 && p.value == 0;
}

// Fills every field a reset names and every field it keeps.
void CharCtxFill(CharClientContext* c) {
    // The context takes ownership of this block; after a reset the tests expect the pointer to be
    // null.
    c->acctNameData = new (MemAlloc(sizeof(AcctNameData), MEM_FLAG_ZERO, __FILE__, __LINE__)) AcctNameData;
    c->acctNameData->nameStorage.Set(L"account");
    // The name points into the storage's own text, so it has to be taken after Set and is valid no
    // longer than that storage.
    c->acctNameData->name = c->acctNameData->nameStorage.Get();
    c->accumPlayerText.Add(L'a');
    c->accumIntList[1].Add(4);
    c->accumMapInitDims[0] = 32;
    c->accumMapInitOffset = 9;
    c->agentPoolArray.GrowToIndex(3);
    c->npcDisplayArray.Add({5, 1, 0x20000001});
    c->partyFlag = {1, 2, 3, 4};
    c->valueTextList.push_back({});
    c->valueTextList.back().text.Set(L"value");
    c->challengeCurrent = 0xFFFFFFFF;
    c->challengeSortArray.push_back({});
    c->challengeSortArray.back().name.Set(L"quest");
    c->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
    c->requestedFileIds.Add(77);
    c->pendingActionArgs[4] = 1;
    c->listedAgents.Add(9);
    // The morale, hero and buff calls take no context argument, unlike the Grow calls below, so c
    // has to be the context that CharCliGetContext returns.
    MoraleSet(3, 10);
    const uint32_t none[5] = {};
    HeroDataAdd(4, 1, none, 0, 0, none, none, nullptr);
    BuffTargetAdd(3, 0, 1, 2, 3);
    c->pendingSourceAgent = 3;
    c->playerControlledId = 2;
    c->playerControlledName.Set(L"Hero Name");
    c->lastSentPosition = {5, 6, 0, 0};
    c->playerTeamToken = 0x74657374;
    c->stat[14] = {1, 2};
    c->factionValue[3] = 8;
    c->statVisibility = 0xFF;
    // Id and name match playerControlledId and playerControlledName above, so the controlled name
    // reads the same from either place.
    CharCliPlayerGrow(c, 2, "test")->name.Set(L"Hero Name");
    CharCliAgentEntryGrow(c, 7, "test")->name.Set(L"agent");
    CharCliMarkerGrow(c, 1, "test")->markerId = 1;
    CharCliMonsterClassGrow(c, 0, "test")->compositeIds.push_back(4);
    CharCliTitleGrow(c, 0, "test")->value = 1;
    c->effectValueA = c->effectValueB = 1;
    // Kept across a map change.
    BitArraySet(&c->mapTagBits, 40);
    // One word holds 32 bits, which agrees with the dimensions 32 by 1 set next.
    c->mapBits.Add(0xF0F0F0F0);
    c->mapDims[0] = 32;
    c->mapDims[1] = 1;
    for (TBitArray& bits : c->progressBits)
        BitArraySet(&bits, 3);
    c->scoreTable.columns.resize(1, std::vector<uint32_t>(3, 12));
    c->titleTiers.push_back({});
    c->titleTiers.back().text.Set(L"tier");
    BitArraySet(&c->mapTagBitsB, 2);
}

}  // namespace

// Runs one context through fresh, filled, reset and filled again. A field added to the context
// belongs in the fill and in one of the two groups of checks, emptied or kept.
TEST(QvCharCliContext, FreshContextAndAMapChange) {
    EventTestContext events;
    CharClientContext* c = CharCliGetContext();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->acctNameData, nullptr);
    EXPECT_EQ(c->playerControlledChar, nullptr);
    EXPECT_EQ(c->challengeCurrent, 0u);
    EXPECT_TRUE(CharCtxPositionIsNone(c->partyFlag));
    EXPECT_TRUE(CharCtxPositionIsNone(c->lastSentPosition));
    EXPECT_TRUE(c->players.empty());
    EXPECT_EQ(c->agentPoolArray.Count(), 0u);
    EXPECT_EQ(c->accumPlayerText.Chunk(), 128u);
    EXPECT_EQ(c->npcDisplayArray.Chunk(), 21u);
    EXPECT_EQ(CharCliGetControlledName(), nullptr);

    CharCtxFill(c);
    EXPECT_STREQ(CharCliGetControlledName(), L"Hero Name");
    CharCliReset();
    // The reset empties the context in place, so the pointer taken before it stays usable for all
    // checks below.
    EXPECT_EQ(c, CharCliGetContext());
    EXPECT_EQ(c->acctNameData, nullptr);
    // The counts are unsigned and cannot cancel out, so a zero sum means each one is zero. Before
    // the reset this sum was 1 + 1 = 2.
    EXPECT_EQ(c->accumPlayerText.Count() + c->accumIntList[1].Count(), 0u);
    EXPECT_EQ(c->accumMapInitDims[0] + c->accumMapInitOffset, 0u);
    EXPECT_EQ(c->agentPoolArray.Count() + c->npcDisplayArray.Count(), 0u);
    EXPECT_TRUE(CharCtxPositionIsNone(c->partyFlag));
    EXPECT_TRUE(c->valueTextList.empty());
    EXPECT_EQ(c->challengeCurrent, 0u);
    EXPECT_TRUE(c->challengeSortArray.empty());
    EXPECT_EQ(c->clientFlags, 0u);
    EXPECT_EQ(c->requestedFileIds.Count(), 0u);     // freed too, as the context's reset list says
    EXPECT_EQ(c->pendingActionArgs[4], 0u);
    EXPECT_EQ(c->listedAgents.Count(), 0u);
    EXPECT_EQ(0u, c->moraleTable.table.Count());
    // Looking up an agent with no entry gives 0; agent 3 had 10 before the reset.
    EXPECT_EQ(0u, MoraleGet(3));
    EXPECT_TRUE(c->heroPool.data.empty() && c->buffState.records.empty());
    EXPECT_EQ(c->pendingSourceAgent + c->playerControlledId + c->playerTeamToken, 0u);
    EXPECT_EQ(CharCliGetControlledName(), nullptr);
    EXPECT_TRUE(CharCtxPositionIsNone(c->lastSentPosition));
    EXPECT_EQ(c->stat[14].statPublished + c->factionValue[3] + c->statVisibility, 0u);
    // The tables must be empty, not just hold cleared entries, so entry pointers obtained from a
    // Grow call do not survive a reset.
    EXPECT_TRUE(c->players.empty() && c->agentTable.empty() && c->markers.empty() && c->monsterClasses.empty() &&
                c->titles.empty());
    EXPECT_EQ(c->effectValueA + c->effectValueB, 0u);
    // Kept: the explored map, progress and tag bits, scores, title tiers.
    EXPECT_TRUE(BitArrayTest(&c->mapTagBits, 40));
    EXPECT_TRUE(BitArrayTest(&c->mapTagBitsB, 2));
    ASSERT_EQ(c->mapBits.Count(), 1u);
    EXPECT_EQ(c->mapBits[0], 0xF0F0F0F0u);
    EXPECT_EQ(c->mapDims[0], 32u);
    for (TBitArray& bits : c->progressBits)
        EXPECT_TRUE(BitArrayTest(&bits, 3));
    ASSERT_EQ(c->scoreTable.columns.size(), 1u);
    EXPECT_EQ(c->scoreTable.columns[0].size(), 3u);
    ASSERT_EQ(c->titleTiers.size(), 1u);
    EXPECT_STREQ(c->titleTiers[0].text.Get(), L"tier");

    // A context destroyed full frees everything it owns (the heap checks of
    // the test run see no leak).
    CharCtxFill(c);
}

TEST(QvCharCliContext, AResetStopsTheSoundsItStarted) {
    EventTestContext events;
    CharClientContext* c = CharCliGetContext();
    // Counted relative to a baseline, so requests already open do not matter.
    const unsigned before = SoundGetRequestCount();
    const float at[3] = {1, 2, 3};
    // Adding the returned handle to playedSounds is what puts the sound under the reset's control.
    c->playedSounds.Add(SoundPlay3d(L"a.wav", 0, at, 1));
    c->playedSounds.Add(SoundPlay3d(L"b.wav", 0, at, 1));
    EXPECT_EQ(SoundGetRequestCount(), before + 2);
    CharCliReset();
    EXPECT_EQ(SoundGetRequestCount(), before);
    // The handles must go too, or a later reset would act on sounds already stopped.
    EXPECT_EQ(c->playedSounds.Count(), 0u);
}

TEST(QvCharCliContext, TablesByIdGrowZeroFilledAndRefusePastTheirLimits) {
    EventTestContext events;
    CharClientContext* c = CharCliGetContext();
    PlayerEntry* p = CharCliPlayerGrow(c, 5, "test");
    ASSERT_NE(p, nullptr);
    p->name.Set(L"five");
    p->values.push_back(3);
    // The id is the index, so growing to id 5 makes 5 + 1 = 6 entries, with 0 to 4 left blank.
    ASSERT_EQ(c->players.size(), 6u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_TRUE(c->players[i].agentId == 0 && c->players[i].name.IsAbsent() && c->players[i].values.empty());
    // Growing again copies owners into the new storage; each keeps its own block.
    CharCliPlayerGrow(c, 200, "test");
    // Read through the table again, because growing to 201 entries can move the storage and leave
    // p dangling.
    EXPECT_STREQ(c->players[5].name.Get(), L"five");
    EXPECT_EQ(c->players[5].values, std::vector<uint32_t>{3});

    // Copies never share a block.
    CharText a;
    a.Set(L"text");
    // Each copy frees its own block when destroyed; a shared block would be freed twice, also when
    // a growing table copies its entries.
    CharText b = a;
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_STREQ(b.Get(), L"text");

    // Has to exist before the refused calls so that it catches their log lines.
    TestLogLines log;
    // The limit itself is already refused: it is 65536, as the log line below shows, so no id
    // above 65535 gets an entry.
    EXPECT_EQ(CharCliPlayerGrow(c, CHAR_PLAYER_ID_LIMIT, "CharCliOnPlayerAdd"), nullptr);
    // For this id the needed size, id + 1, wraps to 0 in 32 bits, so the id must be checked before
    // any size is computed from it.
    EXPECT_EQ(CharCliAgentEntryGrow(c, 0xFFFFFFFF, "CharCliOnAgentName"), nullptr);
    EXPECT_EQ(CharCliAgentPoolsGrow(c, AGENT_ID_LIMIT, "CharCliOnAgentPools"), nullptr);
    EXPECT_EQ(CharCliMarkerGrow(c, 0x7FFFFFFF, "CharCliOnMarker"), nullptr);
    // Still the 201 entries from growing to id 200: a refusal leaves the table as it was.
    EXPECT_EQ(c->players.size(), 201u);
    EXPECT_EQ(c->agentTable.size(), 0u);
    EXPECT_EQ(c->agentPoolArray.Count(), 0u);
    // The text passed as the last argument of a Grow call becomes the prefix of its log line,
    // naming the handler that supplied the id.
    EXPECT_TRUE(log.Saw(L"CharCliOnPlayerAdd: player 65536 refused"));
    EXPECT_TRUE(log.Saw(L"CharCliOnAgentName: agent 4294967295 refused"));
    EXPECT_TRUE(log.Saw(L"CharCliOnMarker: marker 2147483647 refused"));
}
