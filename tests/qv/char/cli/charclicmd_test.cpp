// Character commands: their guards on the map kind and the controlled
// character, the return codes, the hero id check, the active challenge's
// position and the threshold of the controlled position.  Sends are seen
// through the log line of a send without a game connection.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/map/mapparams.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "support/testsupport.h"
#include "tests/engine/agent/agenttest.h"

namespace {

// Provides a character object for agent 5 that the tests make the controlled one by pointing the
// context at it. Until a test does so, no character is controlled.
class QvCharCliCmd : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        m_char = CharCliGetContext();
        // The mission context is not owned by the fixture, and tests change its map kind, so each
        // one starts again from 0.
        MissionCliGetContext()->mapKind = 0;
        m_objectStore.reset(new CharClientBase(5, 0));
    }
    void TearDown() override {
        // The context holds a plain pointer into m_objectStore, so it is cleared before the object
        // is freed.
        m_char->playerControlledChar = nullptr;
        m_objectStore.reset();
        AgentTest::TearDown();
    }
    // Whether the call sent the message (its offline log line).
    static bool CmdSent(const wchar_t* id, const std::function<void()>& call) {
        // The capture lives for one call only, so a line logged by an earlier send cannot count
        // for this one. The id must be spelled as in the log, such as "0x2F".
        TestLogLines log;
        call();
        return log.Saw((std::wstring(L"Character message ") + id + L" not sent").c_str());
    }

    CharClientContext* m_char = nullptr;
    std::unique_ptr<CharClientBase> m_objectStore;
};

}  // namespace

TEST_F(QvCharCliCmd, GuardsOfTheControlledCharacter) {
    // Numbers in the function names are decimal and the ids are hexadecimal: 47 is 0x2F, 90 is
    // 0x5A.
    struct {
        const wchar_t* id;
        std::function<void()> call;
        bool needsAlive;      // else a controlled character, dead or not, suffices
    } rows[] = {
        {L"0x2F", [] { CharCliSendMsg47(); }, true},
        {L"0x30", [] { CharCliSendMsg48(3); }, false},
        {L"0x3C", [] { CharCliSendGuildAdjust(1, 2, 3); }, true},
        {L"0x42", [] { CharCliSendIfAlive(1); }, true},
        {L"0x52", [] { CharCliSendTransactCommand(1); }, true},
        {L"0x5A", [] { CharCliSendMsg90(1); }, true},
    };
    // Each command runs with no character, with a dead one and with a living one. Only the rows
    // with needsAlive false may send in the second step.
    for (const auto& row : rows) {
        m_char->playerControlledChar = nullptr;
        EXPECT_FALSE(CmdSent(row.id, row.call)) << row.id;
        m_char->playerControlledChar = m_objectStore.get();
        m_objectStore->m_status = CHAR_STATUS_DEAD;
        EXPECT_EQ(!row.needsAlive, CmdSent(row.id, row.call)) << row.id;
        m_objectStore->m_status = 0;
        EXPECT_TRUE(CmdSent(row.id, row.call)) << row.id;
    }
    // Unguarded ones always go.
    EXPECT_TRUE(CmdSent(L"0x5F", [] { CharCliSendMsg95(4); }));
}

TEST_F(QvCharCliCmd, MapKindGuardsAndReturnCodes) {
    // The map kind is still 0 from SetUp. Under it the party flag is held back and heroes can be
    // added; under kind 1 it is the reverse, and adding a hero answers 1.
    const MapPoint point = {1, 2, 0};
    EXPECT_FALSE(CmdSent(L"0x1E", [&] { CharCliSendPartyFlag(point); }));
    EXPECT_EQ(0u, CharCliSendHeroAdd(3));
    // The return code is checked inside the call, so one run covers both the answer and the send.
    EXPECT_TRUE(CmdSent(L"0x22", [] { EXPECT_EQ(0u, CharCliSendHeroRemove(37)); }));
    MissionCliGetContext()->mapKind = 1;
    EXPECT_TRUE(CmdSent(L"0x1E", [&] { CharCliSendPartyFlag(point); }));
    EXPECT_TRUE(CmdSent(L"0x33", [] { EXPECT_EQ(0u, CharCliSendMsg51(9)); }));
    EXPECT_FALSE(CmdSent(L"0x21", [] { EXPECT_EQ(1u, CharCliSendHeroAdd(3)); }));
    MissionCliGetContext()->mapKind = 2;
    EXPECT_EQ(2u, CharCliSendMsg51(9));

    // Removing hero 38 removes every hero; 38 is no hero to add, 39 none to
    // remove; hero 0 is none.
    MissionCliGetContext()->mapKind = 0;
    EXPECT_TRUE(CmdSent(L"0x22", [] { EXPECT_EQ(0u, CharCliSendHeroRemove(38)); }));
    // Must stand before the three bad ids, which are meant to raise assertions. It gathers them so
    // that the two texts can be looked up afterwards.
    AssertCapture asserts;
    EXPECT_FALSE(CmdSent(L"0x22", [] { EXPECT_NE(0u, CharCliSendHeroRemove(39)); }));
    EXPECT_FALSE(CmdSent(L"0x21", [] { EXPECT_NE(0u, CharCliSendHeroAdd(38)); }));
    EXPECT_FALSE(CmdSent(L"0x21", [] { EXPECT_NE(0u, CharCliSendHeroAdd(0)); }));
    EXPECT_TRUE(asserts.saw("hero < HEROES"));
    EXPECT_TRUE(asserts.saw("hero != HERO_UNUSED"));

    // Cancelling needs a ranged weapon in hand.
    EXPECT_NE(0u, CharCliCancelAction());
    m_char->playerControlledChar = m_objectStore.get();
    // A weapon type alone is not enough: cancelling still fails until m_equip[0] is filled as
    // well.
    m_objectStore->m_weaponType = 6;
    EXPECT_NE(0u, CharCliCancelAction());
    m_objectStore->m_equip[0] = 44;
    EXPECT_TRUE(CmdSent(L"0x35", [] { EXPECT_EQ(0u, CharCliCancelAction()); }));
}

TEST_F(QvCharCliCmd, ActiveChallengeSendsWhetherItHasAPosition) {
    // Filled by hand in ascending id order, in place of the server messages that would normally
    // add the challenges.
    m_char->challengeSortArray.resize(2);
    m_char->challengeSortArray[0].challengeId = 7;
    CharPositionSetNone(&m_char->challengeSortArray[0].position);
    m_char->challengeSortArray[1].challengeId = 8;
    m_char->challengeSortArray[1].position = CharPosition{10, 20, 0, 0};
    EXPECT_TRUE(CmdSent(L"0x16", [] { CharCliSetActiveQuest(7); }));
    EXPECT_EQ(7u, m_char->challengeCurrent);
    EXPECT_TRUE(CmdSent(L"0x16", [] { CharCliSetActiveQuest(8); }));
    EXPECT_TRUE(CmdSent(L"0x14", [] { CharCliClearActiveQuest(); }));
    // Clearing leaves 0xFFFFFFFF as the current challenge, not 0.
    EXPECT_EQ(0xFFFFFFFFu, m_char->challengeCurrent);
    AssertCapture asserts;
    // Challenge 9 is not held, so this raises the one assertion counted below and sends nothing.
    // Abandoning 8 sends without adding another.
    EXPECT_FALSE(CmdSent(L"0x12", [] { CharCliSendQuestAbandon(9); }));
    EXPECT_TRUE(CmdSent(L"0x12", [] { CharCliSendQuestAbandon(8); }));
    EXPECT_EQ(1u, asserts.count());
}

TEST_F(QvCharCliCmd, ControlledPositionAfterAMoveOfOneUnit) {
    Traits traits;
    traits.x = 100;
    traits.y = 200;
    // The agent must have the same id as the character object, 5, since its position is what gets
    // compared and sent.
    ASSERT_NE(nullptr, Enter(5, traits));
    EXPECT_FALSE(CmdSent(L"0x4E", [] { CharCliSendControlledPosition(); }));   // none controlled
    m_char->playerControlledChar = m_objectStore.get();
    const AgentPoint at = AgentGetPosition(5);
    // The limit is inclusive: 0.9 units stay silent and exactly 1.0 is sent, on either axis and in
    // either direction. A change of plane is enough without any movement.
    struct {
        float dx, dy;
        uint32_t plane;
        bool sent;
    } rows[] = {{0.9f, 0, at.plane, false}, {0, -0.9f, at.plane, false}, {1.0f, 0, at.plane, true},
                {0, 1.0f, at.plane, true},  {0, 0, at.plane + 1, true}};
    for (const auto& row : rows) {
        // The offset is taken from the last sent position and the agent stays where it is. Every
        // row sets the position anew, because a send overwrites it.
        m_char->lastSentPosition = CharPosition{at.x - row.dx, at.y - row.dy, row.plane, 0};
        EXPECT_EQ(row.sent, CmdSent(L"0x4E", [] { CharCliSendControlledPosition(); })) << row.dx << " " << row.dy;
        if (row.sent) {
            // A send stores the new position, so x goes from 99 to 100 in the row with dx 1.0.
            // Without that the same move would be sent again on the next call.
            EXPECT_EQ(at.x, m_char->lastSentPosition.x);
        }
    }
    m_objectStore->m_status = CHAR_STATUS_DEAD;
    // Five units are well over the limit, so only the dead status can hold this send back.
    m_char->lastSentPosition.x = at.x - 5;
    EXPECT_FALSE(CmdSent(L"0x4E", [] { CharCliSendControlledPosition(); }));
}

// A transaction answers 0 only when it was sent; the given quantities go
// (as message 0x54) only when they may differ from the items' own (items
// the client does not hold cannot be compared).
TEST_F(QvCharCliCmd, TransactionsAnswerWhetherTheyWereSent) {
    // No items with these ids exist on the client, so the quantities given below cannot be matched
    // against any and have to be sent.
    const uint32_t ids[] = {900001, 900002};
    const uint32_t quantities[] = {1, 2};
    auto send = [&](const uint32_t* given) {
        return CharCliSendTransaction(1, 0, 2, ids, given, 5, 0, nullptr, nullptr);
    };
    // Without a character the answer is CHAR_CMD_NO_CHARACTER, and with a dead one CHAR_CMD_DEAD;
    // 0x51 is sent in neither case.
    EXPECT_FALSE(CmdSent(L"0x51", [&] { EXPECT_EQ((uint32_t)CHAR_CMD_NO_CHARACTER, send(nullptr)); }));
    m_char->playerControlledChar = m_objectStore.get();
    m_objectStore->m_status = CHAR_STATUS_DEAD;
    EXPECT_FALSE(CmdSent(L"0x51", [&] { EXPECT_EQ((uint32_t)CHAR_CMD_DEAD, send(nullptr)); }));
    m_objectStore->m_status = 0;
    EXPECT_TRUE(CmdSent(L"0x51", [&] { EXPECT_EQ(0u, send(nullptr)); }));
    EXPECT_TRUE(CmdSent(L"0x54", [&] { EXPECT_EQ(0u, send(quantities)); }));
}
