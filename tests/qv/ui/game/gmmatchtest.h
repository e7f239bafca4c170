// A competitive game map for the match display's tests: the mission
// client's current mission of a kind, its map a game map, and parties fed
// through the client's own team messages (435 and 434).
#pragma once
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionteam.h"
#include "support/testloginsrv.h"

struct GmMatchTestTeams {
    uint32_t m_savedMission = 0, m_savedMap = 0;
    bool m_entered = false;

    // The first mission of a kind (word 3) becomes the current one on a
    // game map.
    void Enter(uint32_t kind) {
        if (!m_entered) {
            m_savedMission = MissionCliGetContext()->missionId;
            m_savedMap = MissionCliGetContext()->mapKind;
            m_entered = true;
        }
        unsigned found = MISSIONS;
        for (unsigned m = 1; m < MISSIONS && found == MISSIONS; ++m)
            if (ConstMissionGet(m)->type == kind)
                found = m;
        ASSERT_NE((unsigned)MISSIONS, found) << "no mission of kind " << kind;
        MissionCliGetContext()->missionId = found;
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    }
    void Leave() {
        MsnTeamClear(MissionCliGetContext());
        if (m_entered) {
            MissionCliGetContext()->missionId = m_savedMission;
            MissionCliGetContext()->mapKind = m_savedMap;
        }
    }
    // A party with an account: its number (0 none), its colour id and a
    // second number of 1000 + 150 x number (0 for a party without one).
    void Party(uint32_t partyId, uint32_t number, uint32_t color) {
        TestRecord party(435);
        party.U32(partyId).U32(partyId).U32(TEAM_PARTY_FLAG_ACCOUNT).U32(color).U32(0).Text(
            TEAM_PARTY_NAME_CHARS, L"");
        EXPECT_EQ(1, MissionCliRecv435(party.bytes.data(), nullptr));
        TestRecord account(434);
        const std::wstring name = L"Team " + std::to_wstring(partyId);
        account.U32(partyId).U32(number).U32(number ? 1000 + 150 * number : 0).Text(TEAM_ACCOUNT_NAME_CHARS,
                                                                                        name.c_str());
        EXPECT_EQ(1, MissionCliRecv434(account.bytes.data(), nullptr));
    }
};
