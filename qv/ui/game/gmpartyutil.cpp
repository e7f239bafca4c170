// Small functions shared by the party window's files and party search.
// They read the party, mission and character clients and keep nothing.
#include "qv/ui/game/gmpartyutil.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "base/rtl/array.h"
#include "net/gamelib/gcapi.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"

namespace {

// Answers questions about parties, the current map and party search, looking the facts up afresh
// on each call. Lookups that find nothing return a neutral value such as null, 0, an end marker or
// a fallback text, which callers have to expect. Several functions lean on a shared table or on
// each other: the full party size builds on the size without henchmen, the order search walks the
// order lookup, and registering and recognising party messages use one list.
enum : unsigned {
    PT_UTIL_TEXT_PARTY_NUMBERED = 2655,     // (number 1, text 10: the name)
    PT_UTIL_TEXT_CATEGORY_PARTIAL = 57885,  // (text 10, number 1: b, number 2: a)
    PT_UTIL_TEXT_CATEGORY = 57884,          // (text 10, number 1: a)
    PT_UTIL_BATTLE_TYPE_A = 4,
    PT_UTIL_BATTLE_TYPE_B = 15,
    PT_UTIL_TERRITORY_2 = 2,
    PT_UTIL_CATEGORY_TITLE_MSG = 73,
    // Status bar styles of a roster row.
    PT_UTIL_ROW_STATUS = 0x468000,
    PT_UTIL_ROW_STATUS_COMPACT = 0x469000,
    PT_UTIL_ROSTER_COMPACT = 0x1000,
    PT_UTIL_ROSTER_STYLE_A = 0x2000,
    PT_UTIL_ROSTER_STYLE_B = 0x4000,
    PT_UTIL_ROW_STATUS_A = 0x100000,
    PT_UTIL_ROW_STATUS_B = 0x200000,
};

// Holds each of 0 to 4 once. The end marker 5 must not appear here, or PtFindSearchOrder would
// stop early.
const unsigned PT_UTIL_SEARCH_ORDER[] = {1, 2, 0, 4, 3};
// Indexed by category number, not by position in the search order: category 0 gives 57782,
// category 4 gives 57833.
const unsigned PT_UTIL_SEARCH_TEXTS[PT_SEARCH_CATEGORIES] = {57782, 57784, 57785, 57786, 57833};
// Used both to register a frame and to test a message, so an id added here takes effect in both
// places.
const unsigned PT_UTIL_PARTY_MESSAGES[] = {PT_MSG_HENCHMAN_ADDED, PT_MSG_HENCHMAN_REMOVED, PT_MSG_HENCHMEN_CLEARED,
                                           PT_MSG_HERO_ADDED,     PT_MSG_HERO_REMOVED,     PT_MSG_PLAYER_ADDED,
                                           PT_MSG_PLAYER_REMOVED, PT_MSG_EXTRA_COUNT};

// The current mission's record, null without a mission.
const ConstMission* PtUtilMission() {
    const uint32_t mission = MissionCliGetMissionId();
    // An id of MISSIONS or above counts as no mission and never reaches the table lookup.
    return mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
}

}  // namespace

const wchar_t* PtGetLeaderName(unsigned partyId) {
    const PartyClient::Party* party = PartyCliLookup(partyId);
    if (!party || !party->members.Count()) {
        // The party's members come from the server: an empty party is
        // logged, not asserted.
        LogMsg(LOG_SEVERITY_WARNING, "Party: party %u has no leader", partyId);
        return nullptr;
    }
    // The first entry of the member list is taken as the leader.
    return CharCliGetPlayerName(party->members.Ptr()[0].playerId);
}

// Two players, three heroes and an extra count of 1 make 6. An unknown party has size 0, the same
// as an empty one.
unsigned PtGetPartySizeNoHenchmen(unsigned partyId) {
    const PartyClient::Party* party = PartyCliLookup(partyId);
    return party ? party->members.Count() + party->heroes.Count() + party->extraCount : 0;
}

// Adds the henchmen to the size above: 6 and two henchmen make 8.
unsigned PtGetPartySize(unsigned partyId) {
    const PartyClient::Party* party = PartyCliLookup(partyId);
    return party ? PtGetPartySizeNoHenchmen(partyId) + party->henchmen.Count() : 0;
}

unsigned PtGetMissionPartyLimit() {
    const ConstMission* mission = PtUtilMission();
    // Without a mission the limit is 0, so callers should not take 0 for a real limit.
    return mission ? mission->partyMax : 0;
}

unsigned PtGetSearchOrder(unsigned index) {
    return index < sizeof(PT_UTIL_SEARCH_ORDER) / sizeof(PT_UTIL_SEARCH_ORDER[0]) ? PT_UTIL_SEARCH_ORDER[index]
                                                                                    : (unsigned)PT_SEARCH_ORDER_END;
}

// The loop has no bound of its own: it ends because PtGetSearchOrder returns the end marker past
// the table. Value 0 is found at index 2. The marker is tested first, so asking for 5 gives -1.
int PtFindSearchOrder(unsigned value) {
    for (unsigned index = 0;; ++index) {
        const unsigned order = PtGetSearchOrder(index);
        if (order == PT_SEARCH_ORDER_END)
            return -1;
        if (order == value)
            return (int)index;
    }
}

unsigned PtGetSearchCategoryText(unsigned category) {
    // The range test keeps an unknown category from reading past the table; it gets PT_TEXT_NONE.
    return category < PT_SEARCH_CATEGORIES ? PT_UTIL_SEARCH_TEXTS[category] : (unsigned)PT_TEXT_NONE;
}

// The map type alone is not enough: types 4 and 15 count only while the current map is an outpost.
bool PtIsBattleOutpost() {
    const uint32_t type = MissionCliGetCurrentMapWord3();
    return (type == PT_UTIL_BATTLE_TYPE_A || type == PT_UTIL_BATTLE_TYPE_B) &&
           MissionCliGetMap() == MISSION_MAP_OUTPOST;
}

bool PtIsPartyMessage(unsigned msgId) {
    for (unsigned id : PT_UTIL_PARTY_MESSAGES)
        if (id == msgId)
            return true;
    return false;
}

void PtRegisterPartyMessages(unsigned frame) {
    for (unsigned id : PT_UTIL_PARTY_MESSAGES)
        FrameRegisterMessage(frame, id);
}

uint32_t PtEncodeHeroId(unsigned playerId, unsigned heroAgentId) {
    // Ids come from the server: one that does not fit is refused.
    if (playerId >= PT_HERO_ID_PART_LIMIT || heroAgentId >= PT_HERO_ID_PART_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: hero %u of player %u makes no selection id", heroAgentId, playerId);
        return PT_HERO_ID_NONE;
    }
    // Both parts fit in 16 bits after the check, so they cannot overlap. Player 5 with hero agent
    // 18 gives 0x00050012.
    return (uint32_t)(playerId << 16) | heroAgentId;
}

// Reverses the packing: 0x00050012 gives player 5 and agent 18. PT_HERO_ID_NONE gives 0 for both,
// so test for it before decoding.
void PtDecodeHeroId(uint32_t id, unsigned* playerId, unsigned* heroAgentId) {
    if (playerId)
        *playerId = id >> 16;
    if (heroAgentId)
        *heroAgentId = id & 0xFFFF;
}

bool PtMapAllowsParties() {
    return !(MissionCliGetCurrentMapFlags() & PT_MAP_FLAG_NO_PARTIES);
}

bool PtMapHasStartButton() {
    const uint32_t type = MissionCliGetCurrentMapWord3();
    // Each bit of the mask stands for one map type: type 4 has its bit set, type 2 does not.
    // Masking with 31 keeps the shift within the width of the word. The map flag overrules a type
    // that would allow the button.
    return ((PT_MAP_TYPE_START_MASK >> (type & 31)) & 1) && !(MissionCliGetCurrentMapFlags() & PT_MAP_FLAG_NO_START);
}

bool PtIsTerritory2() {
    return GcGetTerritory() == PT_UTIL_TERRITORY_2;
}

// A player already in a party the own party has invited.
static bool PtIsInvitedPlayer(unsigned playerId) {
    TArray<uint32_t> invited;
    // The invites are collected as party ids, so each invited party has to be searched for the
    // player.
    PartyCliCollectOutgoingInvites(&invited);
    for (uint32_t party : invited)
        if (PartyCliFindPartyMember(party, playerId, nullptr))
            return true;
    return false;
}

bool PtCanInviteAgent(unsigned agentId, unsigned* playerId) {
    const unsigned player = AgentViewGetPlayerId(agentId);
    // Written before any test, so the caller gets the id even when the answer is no; 0 means the
    // agent is not a player.
    if (playerId)
        *playerId = player;
    // Party id 0 stands for the own party. A player must be neither in it nor in a party it has
    // already invited.
    if (player)
        return !PartyCliFindPartyMember(0, player, nullptr) && !PtIsInvitedPlayer(player);
    // Agents without a player id follow their own rule, based on the agent's flag and the own
    // party's second list.
    return AgentViewIsCharFlag4(agentId) && !PartyCliFindInPartyList2(0, agentId, nullptr);
}

const wchar_t* PtGetPartyNameText(unsigned partyId) {
    const wchar_t* name = MissionCliGetGamePartyName(partyId);
    if (!name || !*name)
        return nullptr;
    // Number 0 means the party has none, and the name goes back unchanged.
    if (const uint32_t number = MissionCliGetGamePartyInfo(partyId))
        return TextEncodeIdArgs(PT_UTIL_TEXT_PARTY_NUMBERED, TEXT_PARAM_NUM1, number, TEXT_PARAM_CODED1, name,
                                0);
    return name;
}

unsigned PtGetRowStatusStyles(unsigned rosterFrame) {
    // The compact bit picks one of two base values, then the two style bits are added
    // independently. A compact roster with style A gives 0x469000 | 0x100000 = 0x569000.
    unsigned styles =
        FrameTestStyles(rosterFrame, PT_UTIL_ROSTER_COMPACT) ? PT_UTIL_ROW_STATUS_COMPACT : PT_UTIL_ROW_STATUS;
    if (FrameTestStyles(rosterFrame, PT_UTIL_ROSTER_STYLE_A))
        styles |= PT_UTIL_ROW_STATUS_A;
    if (FrameTestStyles(rosterFrame, PT_UTIL_ROSTER_STYLE_B))
        styles |= PT_UTIL_ROW_STATUS_B;
    return styles;
}

void PtSearchCategorySetTitle(const PtSearchCategoryBlock* block) {
    if (!block)
        return;
    const unsigned title = FrameGetChild(block->frame, 0);
    if (!title)
        return;
    const wchar_t* category = TextEncodeId(PtGetSearchCategoryText(block->category));
    const wchar_t* text =
        block->countB < block->countA
            ? TextEncodeIdArgs(PT_UTIL_TEXT_CATEGORY_PARTIAL, TEXT_PARAM_CODED1, category, TEXT_PARAM_NUM1,
                               block->countB, TEXT_PARAM_NUM1 + 1, block->countA, 0)
            : TextEncodeIdArgs(PT_UTIL_TEXT_CATEGORY, TEXT_PARAM_CODED1, category, TEXT_PARAM_NUM1,
                               block->countA, 0);
    FrameSendMessage(title, PT_UTIL_CATEGORY_TITLE_MSG, (uintptr_t)text, 0);
}
