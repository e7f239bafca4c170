// Game-UI helpers shared by the game windows.
//
// Everything here is a pure reading of the client modules (character,
// mission, party and agent views) or of constant tables; nothing keeps
// state.  The two selection tests decide whether the game view reports a
// selection to the game server: an observer may select anyone, a player
// only himself and, while his own agent is fully known (agent-view flag
// 0x10), the members, henchmen and heroes of his party.
#include "qv/ui/game/gmapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"

namespace {

const uint32_t GMAPI_AGENT_VIEW_FLAG_DEAD = 0x10;    // the character's status word: dead
const unsigned GMAPI_MISSION_ACCOUNT_BITS = 38;   // the mission with its own rule
const uint32_t GMAPI_ACCOUNT_BITS = 0x100000 | 0x200000 | 0x400000;
const unsigned GMAPI_STATE_LOCKED = 10;
const unsigned GMAPI_STATE_ACCOUNT_BITS = 5;
const uint32_t GMAPI_MISSION_FLAG_ITEM = 0x100;
const uint32_t GMAPI_MISSION_NO_ITEM = 1440;

// Item kinds: {type, text with flag A, text with flag B} (0 = the flag has
// no text of its own for the kind).
const struct {
    unsigned type;
    unsigned withA;
    unsigned withB;
} s_gmApiItemKinds[] = {
    {2, 8624, 8636},    {5, 8625, 8637},    {12, 0, 39659},     {15, 8626, 8638},
    {22, 0, 39660},     {24, 0, 39661},     {26, 8627, 8639},   {27, 8628, 8640},
    {32, 21694, 21697}, {35, 39535, 39539}, {36, 39536, 39540},
};

// A bit set counts for the account bits only with more than 3 words.
bool GmApiAccountBitsIn(const void* set) {
    const TArray<unsigned>* words = static_cast<const TArray<unsigned>*>(set);
    return words && words->Count() > 3 && ((*words)[3] & GMAPI_ACCOUNT_BITS) == GMAPI_ACCOUNT_BITS;
}

// The selection of another party member goes to the server only while the
// local character is dead (the server then shows that member's view); a
// living character's selection stays the client's own.
bool GmApiIsDead(uint32_t agent) {
    return agent && (AgentViewGetFlags(agent) & GMAPI_AGENT_VIEW_FLAG_DEAD) != 0;
}

}  // namespace

float GmTextDisplaySeconds(const wchar_t* text) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return 1.0f;
    }
    return 1.0f + 0.075f * (float)StrLen(text);
}

unsigned GmMissionGetDisplayState(unsigned mission) {
    return GmMissionGetDisplayStateOf(mission, ConstMissionGet(mission));
}

unsigned GmMissionGetDisplayStateOf(unsigned mission, const ConstMission* record) {
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return 0;
    }
    if (mission == GMAPI_MISSION_ACCOUNT_BITS) {
        // The first bit set of each of the character's two location-tag
        // pairs: progress bit sets 0 and 2.
        const bool all = GmApiAccountBitsIn(CharCliGetProgressBits(0)) || GmApiAccountBitsIn(CharCliGetProgressBits(2));
        return all ? GMAPI_STATE_ACCOUNT_BITS : GMAPI_STATE_LOCKED;
    }
    if ((record->world == 4 || record->world == 5) && (record->flags & GMAPI_MISSION_FLAG_ITEM) &&
        CharCliGetBitState2(mission) == 0 && record->data14 != GMAPI_MISSION_NO_ITEM &&
        !BitArrayTest(static_cast<const TArray<unsigned>*>(CharCliGetMapTagList()), record->data14))
        return GMAPI_STATE_LOCKED;
    return record->type;
}

unsigned GmItemGetTypeTextId(unsigned itemType, uint32_t flags) {
    if (flags & GM_ITEM_FLAG_TYPE_OVERRIDE)
        return 39906;
    const bool a = (flags & GM_ITEM_FLAG_A) != 0, b = (flags & GM_ITEM_FLAG_B) != 0;
    switch (itemType) {
        case 0: case 4: case 7: case 13: case 16: case 19:
            return a ? 53717 : 8629;
        default:
            break;
    }
    for (const auto& kind : s_gmApiItemKinds) {
        if (kind.type != itemType)
            continue;
        if (a && kind.withA)
            return kind.withA;
        return b ? kind.withB : GM_TEXT_NONE;
    }
    return GM_TEXT_NONE;
}

uint32_t GmAgentStatusLabelColor(uint32_t flags, unsigned frameStyles) {
    if (flags & GM_AGENT_STATUS_FLAG_OFF)
        return 0xFF808080;
    if (flags & GM_AGENT_STATUS_FLAG_KNOWN)
        return 0xFFA0A0A0;
    if (flags & GM_AGENT_STATUS_FLAG_NO_VIEW)
        return 0xFFC0C0C0;
    if ((flags & GM_AGENT_STATUS_FLAG_TARGET) && (frameStyles & GM_AGENT_STATUS_STYLE_TARGET_COLOR))
        return 0xFFFFEB46;
    return 0xFFFFFFFF;
}

void GmAgentStatusUpdateLabelColor(unsigned barFrame, uint32_t flags) {
    const unsigned label = FrameGetChild(barFrame, GM_AGENT_STATUS_CHILD_LABEL);
    if (!label)
        return;
    uint32_t color = GmAgentStatusLabelColor(flags, FrameTestStyles(barFrame, GM_AGENT_STATUS_STYLE_TARGET_COLOR));
    FrameSendMessage(label, GM_PLAYER_LABEL_MSG_SET_COLOR, (uintptr_t)&color, 0);
}

bool GmMaySendPlayerSelect(uint32_t player) {
    if (MissionCliIsObserver())
        return true;
    const uint32_t local = MissionCliGetPlayerId();
    if (!local)
        return false;
    if (player == local)
        return true;
    if (!GmApiIsDead(CharCliGetPlayerAgentId(local)))
        return false;
    return PartyCliFindPartyMember(PartyCliGetOwnPartyId(), player, nullptr) != 0;
}

bool GmMaySendAgentSelect(uint32_t agent) {
    if (!agent)
        return false;
    if (MissionCliIsObserver())
        return true;
    if (const uint32_t player = AgentViewGetPlayerId(agent))
        return GmMaySendPlayerSelect(player);
    const uint32_t controlled = CharCliGetControlledAgent();
    if (!controlled)
        return false;
    if (agent == controlled)
        return true;
    if (!GmApiIsDead(controlled))
        return false;
    const uint32_t party = PartyCliGetOwnPartyId();
    return PartyCliFindInPartyList2(party, agent, nullptr) != 0 || PartyCliFindInPartyList3(party, agent, nullptr) != 0;
}
