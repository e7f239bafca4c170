// Character client: player queries.
#include "qv/char/cli/charcliplayer.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/str.h"
#include "qv/char/cli/charcliint.h"
#include "qv/mission/cli/missioncli.h"

namespace {

bool CharPlayerIdGuard(uint32_t playerId) {
    if (playerId & CHAR_CLASS_BASE_MASK) {
        AssertFail("!(playerId & CHAR_CLASS_BASE_MASK)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The entry of a guarded id, growing the table to it first.
PlayerEntry* CharPlayerGrown(uint32_t playerId, const char* caller) {
    if (!CharPlayerIdGuard(playerId))
        return nullptr;
    return CharCliPlayerGrow(CharCliGetContext(), playerId, caller);
}

// The entry of a guarded id inside the table, else null.
const PlayerEntry* CharPlayerFound(uint32_t playerId) {
    if (!CharPlayerIdGuard(playerId))
        return nullptr;
    const CharClientContext* context = CharCliGetContext();
    return playerId < context->players.size() ? &context->players[playerId] : nullptr;
}

}  // namespace

uint32_t CharCliAgentGetControlled() {
    const uint32_t playerId = MissionCliGetPlayerId();
    if (!playerId)
        return 0;
    const PlayerEntry* entry = CharPlayerGrown(playerId, "CharCliAgentGetControlled");
    return entry ? entry->agentId : 0;
}

uint32_t CharCliGetPlayerAgentId(uint32_t playerId) {
    const PlayerEntry* entry = CharPlayerGrown(playerId, "CharCliGetPlayerAgentId");
    return entry ? entry->agentId : 0;
}

const uint32_t* CharCliGetPlayerData(uint32_t playerId) {
    const PlayerEntry* entry = CharPlayerGrown(playerId, "CharCliGetPlayerData");
    return entry ? entry->record : nullptr;
}

const wchar_t* CharCliGetPlayerName(unsigned playerId) {
    if (!CharPlayerIdGuard(playerId))
        return nullptr;
    const CharClientContext* context = CharCliGetContext();
    if (playerId && playerId == MissionCliGetPlayerId() && !context->playerControlledName.IsAbsent())
        return context->playerControlledName.Get();
    const PlayerEntry* entry = CharPlayerFound(playerId);
    return entry ? entry->displayName.Get() : nullptr;
}

const wchar_t* CharCliGetPlayerAltName(uint32_t playerId) {
    const PlayerEntry* entry = CharPlayerFound(playerId);
    return entry ? entry->name.Get() : nullptr;
}

const wchar_t* CharCliGetPlayerAltName2(uint32_t playerId) {
    return CharCliGetPlayerAltName(playerId);
}

const PlayerEntry* CharCliGetPlayerEntry(uint32_t playerId) {
    const CharClientContext* context = CharCliGetContext();
    if (!(playerId < context->players.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    const uint32_t linked = context->players[playerId].linkedPlayerId;
    if (!(linked < context->players.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    return &context->players[linked];
}

uint32_t CharCliGetPlayerTitleId(uint32_t playerId) {
    const PlayerEntry* entry = CharPlayerFound(playerId);
    return entry ? entry->titleValue : 0;
}

uint32_t CharCliFindPlayerByName(const wchar_t* name) {
    const CharClientContext* context = CharCliGetContext();
    if (!name || context->players.size() <= 1)
        return 0;
    for (uint32_t id = 1; id < context->players.size(); ++id) {
        const wchar_t* plain = context->players[id].name.Get();
        if (plain && StrCmp(plain, name) == 0)
            return id;
    }
    return 0;
}

unsigned CharCliIsControlledFlag11() {
    const CharClientContext* context = CharCliGetContext();
    const uint32_t id = context->playerControlledId;
    if (!id || id >= context->players.size())
        return 0;
    return (context->players[id].record[4] >> 11) & 1;
}
