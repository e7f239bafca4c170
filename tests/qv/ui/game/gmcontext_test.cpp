// The game-UI context and the game-UI helpers: the context's reset values
// after creation and after a login, what it keeps between logins, its
// precondition failures; a text's display time, the item kind texts, the
// label colours of an agent status bar (sent to its name label), the world
// map's mission states and the two selection tests.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/bitarray.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constdata.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmcontext.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/frame/frametest.h"

namespace {

void GmCtxExpectResetValues(const GmContext* context) {
    for (uint32_t view : context->deckBuilderView)
        EXPECT_EQ(view, 0u);
    for (uint32_t slot : context->heroCommanderSlot)
        EXPECT_EQ(slot, 0u);
    EXPECT_EQ(context->heroCommanders.Count(), 0u);
    EXPECT_FLOAT_EQ(context->worldMapZoom, 1.0f);
    EXPECT_EQ(context->partyBattleType, 11u);
    for (const TArray<uint16_t>* name : {&context->battleNameWord15, &context->battleNameWord4}) {
        ASSERT_EQ(name->Count(), 1u);
        EXPECT_EQ((*name)[0], 0u);
    }
    EXPECT_EQ(context->partySearchTab, 0u);
}

}  // namespace

// Created and reset, the context holds its reset values; a login brings
// them back whatever the windows stored, keeping the commander list's
// storage; lookups by hero id are binary searches over the sorted list.
TEST(QvGmContext, ResetValuesAndLogin) {
    GmContextCreate();
    GmContext* context = GmContextGet();
    ASSERT_NE(context, nullptr);
    GmCtxExpectResetValues(context);
    EXPECT_GE(context->heroCommanders.Alloc(), 7u);

    context->deckBuilderView[7] = 3;
    context->heroCommanderSlot[6] = 4711;
    for (uint32_t hero : {5u, 9u, 4711u, 8000u})
        context->heroCommanders.Add(GmHeroCommander{0xFFFFFFFFu, hero % 7, hero});
    EXPECT_EQ(GmContextFindHeroCommander(4711)->slotIndex, 4711u % 7);
    EXPECT_EQ(GmContextFindHeroCommander(5)->heroId, 5u);
    EXPECT_EQ(GmContextFindHeroCommander(8000)->heroId, 8000u);
    EXPECT_EQ(GmContextFindHeroCommander(6), nullptr);
    EXPECT_EQ(GmContextFindHeroCommander(9000), nullptr);
    context->worldMapZoom = 3.5f;
    context->partyBattleType = 2;
    context->battleNameWord15.Truncate(0);
    for (uint16_t ch : {(uint16_t)'A', (uint16_t)'b', (uint16_t)0})
        context->battleNameWord15.Add(ch);
    context->partySearchTab = 2;
    const unsigned storage = context->heroCommanders.Alloc();

    GmContextReset();
    EXPECT_EQ(GmContextGet(), context);
    GmCtxExpectResetValues(context);
    EXPECT_EQ(context->heroCommanders.Alloc(), storage);

    {
        AssertCapture capture;
        GmContextCreate();
        EXPECT_TRUE(capture.saw("!s_context"));
        EXPECT_EQ(GmContextGet(), context);
    }
    GmContextDestroy();
    AssertCapture capture;
    EXPECT_EQ(GmContextGet(), nullptr);
    GmContextReset();
    // The lookup's, the tournament, guild window and observer contexts'
    // and the reset's own.
    EXPECT_EQ(capture.count(), 5u);
    EXPECT_TRUE(capture.saw("s_context"));
    GmContextDestroy();   // nothing left: no effect
}

TEST(QvGmApi, TextDisplaySeconds) {
    EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L""), 1.0f);
    EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L"0123456789012345678901234567890123456789"), 4.0f);
    AssertCapture capture;
    EXPECT_FLOAT_EQ(GmTextDisplaySeconds(nullptr), 1.0f);
    EXPECT_TRUE(capture.saw("text"));
}

TEST(QvGmApi, ItemTypeTexts) {
    const uint32_t A = GM_ITEM_FLAG_A, B = GM_ITEM_FLAG_B;
    struct {
        unsigned type;
        uint32_t flags;
        unsigned text;
    } cases[] = {
        {27, B, 8640},        {27, 0, 100298},       {27, A, 8628},         {27, A | B, 8628},
        {0, 0, 8629},         {19, A, 53717},        {13, B, 8629},         {12, A, 100298},
        {12, A | B, 39659},   {22, B, 39660},        {24, A, 100298},       {36, B, 39540},
        {32, A, 21694},       {3, A | B, 100298},    {99, B, 100298},       {2, 0x4000000, 39906},
        {99, 0x4000000 | A, 39906},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmItemGetTypeTextId(c.type, c.flags), c.text) << c.type << " 0x" << std::hex << c.flags;
}

namespace {

std::vector<uint32_t> s_gmCtxColors;

int GmCtxLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_PLAYER_LABEL_MSG_SET_COLOR && param1) {
        EXPECT_EQ(param2, 0u);
        s_gmCtxColors.push_back(*reinterpret_cast<const uint32_t*>(param1));
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvGmApiLabel : public FrameTest {};

// The client modules' contexts live in a client context.
class QvGmApiClient : public ::testing::Test {
protected:
    EventTestContext m_context;
};

}  // namespace

// The first test that holds gives the colour; the target colour needs the
// bar's style 0x8000 and the mouse-over bit plays no part.  A bar without
// its label child is left alone.
TEST_F(QvGmApiLabel, StatusBarLabelColours) {
    struct {
        uint32_t flags;
        bool targetStyle;
        uint32_t color;
    } cases[] = {
        {0x2 | 0x10, true, 0xFF808080}, {0x1 | 0x8 | 0x10, true, 0xFFA0A0A0}, {0x8 | 0x10, true, 0xFFC0C0C0},
        {0x10, true, 0xFFFFEB46},       {0x10, false, 0xFFFFFFFF},           {0x4, true, 0xFFFFFFFF},
        {0, false, 0xFFFFFFFF},         {0x2 | 0x4, false, 0xFF808080},
    };
    for (const auto& c : cases) {
        const unsigned bar = FrameCreate(m_root, c.targetStyle ? (unsigned)GM_AGENT_STATUS_STYLE_TARGET_COLOR : 0u, 5,
                                         FrameDefProc, nullptr, nullptr);
        ASSERT_NE(bar, 0u);
        FrameCreate(bar, 0, GM_AGENT_STATUS_CHILD_LABEL, GmCtxLabelProc, nullptr, nullptr);
        s_gmCtxColors.clear();
        GmAgentStatusUpdateLabelColor(bar, c.flags);
        EXPECT_EQ(s_gmCtxColors, std::vector<uint32_t>{c.color}) << "flags 0x" << std::hex << c.flags;
        FrameDestroy(bar);
    }
    const unsigned bare = FrameCreate(m_root, 0, 5, FrameDefProc, nullptr, nullptr);
    FrameCreate(bare, 0, 1, GmCtxLabelProc, nullptr, nullptr);
    s_gmCtxColors.clear();
    GmAgentStatusUpdateLabelColor(bare, 0x10);
    EXPECT_TRUE(s_gmCtxColors.empty());
    FrameDestroy(bare);
}

// Mission 38 needs all three account bits in word 3 of one of the two
// sets (a set of 3 words does not count); a mission of worlds 4 and 5 with
// item flag 0x100 is locked until its item bit is set or the mission is
// known, unless its item word is 1440; other missions show their word 3.
TEST_F(QvGmApiClient, MissionDisplayStates) {
    CharClientContext* character = CharCliGetContext();
    ASSERT_NE(character, nullptr);
    for (TBitArray& set : character->progressBits)
        set.Truncate(0);
    character->mapTagBits.Truncate(0);
    EXPECT_EQ(GmMissionGetDisplayState(38), 10u);
    BitArraySetBits(&character->progressBits[2], 96, 32, 0x700000);
    EXPECT_EQ(GmMissionGetDisplayState(38), 5u);
    BitArraySetBits(&character->progressBits[2], 96, 32, 0x300000);
    BitArraySetBits(&character->progressBits[0], 96, 32, 0x100000 | 0x200000 | 0x400000 | 0x1);
    EXPECT_EQ(GmMissionGetDisplayState(38), 5u);
    character->progressBits[0].Truncate(0);
    EXPECT_EQ(GmMissionGetDisplayState(38), 10u);

    // The item rule on records of its own: worlds 4 and 5 with flag 0x100.
    const ConstMission& base = g_constMission[1];
    EXPECT_EQ(GmMissionGetDisplayState(1), base.type);
    ConstMission record = base;
    record.type = 7;
    record.flags = 0x100;
    record.data14 = 77;
    struct {
        unsigned world;
        uint32_t flags, itemWord;
        unsigned state;
    } cases[] = {{4, 0x100, 77, 10}, {5, 0x100, 77, 10}, {3, 0x100, 77, 7}, {4, 0, 77, 7}, {4, 0x100, 1440, 7}};
    for (const auto& c : cases) {
        record.world = c.world;
        record.flags = c.flags;
        record.data14 = c.itemWord;
        EXPECT_EQ(GmMissionGetDisplayStateOf(100, &record), c.state) << c.world << " " << c.flags << " " << c.itemWord;
    }
    record.world = 4;
    record.flags = 0x100;
    record.data14 = 77;
    BitArraySet(&character->mapTagBits, 77);   // the item is there
    EXPECT_EQ(GmMissionGetDisplayStateOf(100, &record), 7u);
    character->mapTagBits.Truncate(0);
    BitArraySet(&character->progressBits[1], 100);   // the mission is known
    EXPECT_EQ(GmMissionGetDisplayStateOf(100, &record), 7u);
    character->progressBits[1].Truncate(0);
    EXPECT_EQ(GmMissionGetDisplayStateOf(100, &record), 10u);
}

// Observers may select anyone; a player himself, and nobody without a
// local player; an agent 0 never, and no agent without a controlled
// character unless observing.
TEST_F(QvGmApiClient, SelectionTests) {
    MissionClientContext* mission = MissionCliGetContext();
    const uint32_t flags = mission->playerFlags, player = mission->playerId;
    mission->playerFlags = PLAYER_FLAG_OBSERVER;
    mission->playerId = 0;
    EXPECT_TRUE(GmMaySendPlayerSelect(12));
    EXPECT_TRUE(GmMaySendAgentSelect(77));
    EXPECT_FALSE(GmMaySendAgentSelect(0));
    mission->playerFlags = 0;
    EXPECT_FALSE(GmMaySendPlayerSelect(12));
    mission->playerId = 12;
    EXPECT_TRUE(GmMaySendPlayerSelect(12));
    EXPECT_FALSE(GmMaySendPlayerSelect(13));   // the local player's agent is not known
    if (!CharCliGetControlledAgent()) {
        EXPECT_FALSE(GmMaySendAgentSelect(77));
    }
    mission->playerFlags = flags;
    mission->playerId = player;
}
