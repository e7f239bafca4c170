// Player and agent messages: who is in the current map.  The game server
// names the account, the players by PlayerId, the monster classes, every
// agent's appearance and name, the monsters that belong to a party of the
// game map and the agents it lists one by one, and the equipment each
// character shows.  The handlers fill the tables of the character context
// (tables by id grow to the id named, up to their limits in charcliint.h),
// tell the agent views what changed and broadcast the changes to the
// windows.
//
// Server data never reaches an assertion here: a record that is missing, a
// slot past the nine, a player id with class bits or a target past the
// players table is refused with a warning naming the handler, and the
// message changes nothing.
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charclion.h"

#include <new>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/model/mdlpreload.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/const/constcostume.h"
#include "qv/const/constfx.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"

namespace {

const char kCharAgentMsgSource[] = "qv\\char\\cli\\charcliagentmsg";
const unsigned kCharAgentMsgPlayerNameText = 2729;

// Attachment kind of each equipment slot.
const unsigned kCharAgentMsgSlotKinds[CHAR_EQUIP_SLOTS] = {0, 1, 2, 5, 3, 6, 4, 7, 8};

// A PlayerId from the server that carries class bits names no player.
bool CharAgentMsgPlayerIdOk(uint32_t playerId, const char* caller) {
    if (!(playerId & CHAR_CLASS_BASE_MASK))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(player 0x%08X): class bits in a player id; dropped", caller, playerId);
    return false;
}

PlayerEntry* CharAgentMsgPlayer(uint32_t playerId, const char* caller) {
    if (!CharAgentMsgPlayerIdOk(playerId, caller))
        return nullptr;
    return CharCliPlayerGrow(CharCliGetContext(), playerId, caller);
}

// The display name of a player: text 2729 with the plain name as its
// literal parameter.
void CharAgentMsgSetNames(PlayerEntry* entry, const wchar_t* name) {
    entry->name.Set(name);
    entry->displayName.Set(TextEncodeIdArgs(kCharAgentMsgPlayerNameText, (unsigned)TEXT_PARAM_STR1, name, 0u));
}

CharClientBase* CharAgentMsgObject(uint32_t agent) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!agent || !AgentGetDefInfo(agent, &def, &user) || def != QV_AGENTDEF_CHAR)
        return nullptr;
    return (CharClientBase*)user;
}

// ---- tail records of players -----------------------------------------------

void CharAgentMsgGroupAdd(PlayerEntry* entry, uint32_t playerId) {
    entry->values.push_back(playerId);
}

void CharAgentMsgGroupRemove(PlayerEntry* entry, uint32_t playerId) {
    std::vector<uint32_t>& values = entry->values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] != playerId)
            continue;
        values[i] = values.back();
        values.pop_back();
        return;
    }
}

void CharAgentMsgGroupSet(PlayerEntry* entry, uint32_t playerId, uint32_t value) {
    entry->value13 = playerId;
    entry->value14 = value;
    // A copy: a window answering the broadcast may change the list.
    const std::vector<uint32_t> members = entry->values;
    for (uint32_t member : members)
        FrameBroadcastMessage(CHAR_UI_PLAYER_GROUP, member, 0);
}

// ---- party monsters -----------------------------------------------------------

unsigned CharAgentMsgNpcLowerBound(const TArray<NpcDisplay>& array, uint32_t agent) {
    unsigned lo = 0, hi = array.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (array.Ptr()[mid].agent < agent)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Tells the party client the agent joins (add) or leaves every party the
// mission client lists for the game-map party id; only on a game map.
void CharAgentMsgTellParties(uint32_t partyId, uint32_t agent, bool add) {
    if (MissionCliGetMap() != MISSION_MAP_GAME)
        return;
    for (unsigned n = 0; n < CHAR_GAME_PARTY_SCAN_LIMIT; ++n) {
        const uint32_t party = MissionCliGetGameParty(partyId, n);
        if (!party)
            return;
        if (add)
            PartyCliAddTeamAgent(party, agent);
        else
            PartyCliRemoveTeamAgent(party, agent);
    }
}

unsigned CharAgentMsgSortedLowerBound(const TArray<uint32_t>& array, uint32_t value) {
    unsigned lo = 0, hi = array.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (array.Ptr()[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// ---- equipment -----------------------------------------------------------------

// The item type of an equipped item; an item the item client does not hold
// (the server may name it before or after the item itself) has no type.
bool CharAgentMsgIsBundle(uint32_t item) {
    return item && ItemCliValidate(item) && ItemCliGetData(item).type == CHAR_ITEM_TYPE_BUNDLE;
}

// The aura of a costume item for its attachment kind; CHAR_AURA_NONE for an
// item that is not held or belongs to no costume set.
unsigned CharAgentMsgCostumeAura(unsigned kind, uint32_t item) {
    if (!item || !ItemCliValidate(item))
        return CHAR_AURA_NONE;
    const uint32_t key = ItemCliGetData(item).fileId;
    const unsigned set = kind == CHAR_ATTACH_KIND_BODY_COSTUME ? ConstCostumeBodyFind(key, 0)
                                                                : ConstCostumeHatFind(key, 0);
    if (!set)
        return CHAR_AURA_NONE;
    const unsigned aura = kind == CHAR_ATTACH_KIND_BODY_COSTUME ? ConstCostumeBodyGet(set) : ConstCostumeHatGet(set);
    return aura < CONST_AURAS ? aura : (unsigned)CHAR_AURA_NONE;
}

void CharAgentMsgPreloadAura(unsigned aura) {
    const ConstAura* entry = ConstAuraGet(aura);
    if (!entry || !entry->fileId || entry->fileId > ARCHIVE_FILE_ID_MAX)
        return;
    wchar_t path[4] = {};
    ArchiveFileIdToPath(entry->fileId, path);
    if (path[0])
        ModelPreload(path);
}

void CharAgentMsgEquip(const char* caller, uint32_t agent, unsigned firstSlot, unsigned count,
                       const uint32_t* values) {
    CharClientBase* object = CharAgentMsgObject(agent);
    if (!object) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(agent %u): no character object; dropped", caller, agent);
        return;
    }
    // The view calls that equip and unequip need the character view; a view
    // created later reads the slots from the object.
    for (unsigned i = 0; i < count; ++i) {
        const unsigned slot = firstSlot + i;
        const uint32_t value = values[i];
        const uint32_t old0 = object->m_equip[0];
        const uint32_t old = object->m_equip[slot];
        CharObjSetEquip(object, slot, value);
        if (slot == 0 && value != old0) {
            if (CharAgentMsgIsBundle(value)) {
                CharUiAgentItem record = {agent, value};
                FrameBroadcastMessage(CHAR_UI_BUNDLE_TAKEN, (uintptr_t)&record, slot);
            } else if (CharAgentMsgIsBundle(old0)) {
                uint32_t id = agent;
                FrameBroadcastMessage(CHAR_UI_BUNDLE_DROPPED, (uintptr_t)&id, 0);
            }
        }
        const unsigned kind = kCharAgentMsgSlotKinds[slot];
        if (kind == CHAR_ATTACH_KIND_BODY_COSTUME || kind == CHAR_ATTACH_KIND_HAT_COSTUME) {
            if (old) {
                const unsigned aura = CharAgentMsgCostumeAura(kind, old);
                if (aura != CHAR_AURA_NONE)
                    AgentViewCharQueueEffect0(agent, aura, 0);
            }
            if (value) {
                const unsigned aura = CharAgentMsgCostumeAura(kind, value);
                if (aura != CHAR_AURA_NONE) {
                    CharAgentMsgPreloadAura(aura);
                    AgentViewCharQueueEffect0(agent, aura, 1);
                }
            }
        }
        if (!ManagerFindCharAgent(agent))
            continue;
        if (value)
            AgentViewCharQueueAction9(agent, kind, value);
        else
            AgentViewCharQueueAction27(agent, kind);
    }
}

}  // namespace

unsigned CharCliEquipSlotKind(unsigned slot) {
    return slot < CHAR_EQUIP_SLOTS ? kCharAgentMsgSlotKinds[slot] : 0;
}

// ---- account name record ------------------------------------------------------

void CharCliOnAcctNameDataCreate(const wchar_t* text, uint32_t value, uint32_t value2, uint32_t value3,
                                 uint32_t value4, uint32_t value5, uint32_t value6) {
    CharClientContext* context = CharCliGetContext();
    AcctNameData* record = context->acctNameData;
    if (record) {
        // A second record from the server takes the place of the first.
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAcctNameDataCreate: a record exists; replaced");
    } else {
        void* block = MemAlloc(sizeof(AcctNameData), MEM_FLAG_ZERO, kCharAgentMsgSource, __LINE__);
        record = new (block) AcctNameData();
        context->acctNameData = record;
    }
    record->nameStorage.Set(text ? text : L"");
    record->name = record->nameStorage.Get();
    const uint32_t values[6] = {value, value2, value3, value4, value5, value6};
    memcpy(record->values, values, sizeof(values));
    record->zero = 0;
    FrameBroadcastMessage(CHAR_UI_ACCT_NAME_CREATED, (uintptr_t)record, 0);
}

void CharCliOnAcctNameDataName(const wchar_t* text) {
    AcctNameData* record = CharCliGetContext()->acctNameData;
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAcctNameDataName: no account name record; dropped");
        return;
    }
    record->nameStorage.Set(text ? text : L"");
    record->name = record->nameStorage.Get();
    FrameBroadcastMessage(CHAR_UI_ACCT_NAME_RENAMED, (uintptr_t)record, 0);
}

void CharCliOnAcctNameDataValues(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5,
                                 uint32_t value6) {
    AcctNameData* record = CharCliGetContext()->acctNameData;
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAcctNameDataValues: no account name record; dropped");
        return;
    }
    const uint32_t values[6] = {value, value2, value3, value4, value5, value6};
    memcpy(record->values, values, sizeof(values));
    FrameBroadcastMessage(CHAR_UI_ACCT_NAME_VALUES, (uintptr_t)record, 0);
}

// ---- monster classes ----------------------------------------------------------

void CharCliOnMonsterClass(uint32_t index, const uint32_t* record, const wchar_t* name) {
    MonsterClass* entry = CharCliMonsterClassGrow(CharCliGetContext(), index, "CharCliOnMonsterClass");
    if (!entry)
        return;
    memcpy(entry->record, record, sizeof(entry->record));
    entry->name.Set(name);
    entry->compositeIds.clear();
}

void CharCliOnMonsterClassComposite(uint32_t agent, uint32_t count, const uint32_t* compositeIds) {
    MonsterClass* entry = CharCliMonsterClassGrow(CharCliGetContext(), agent, "CharCliOnMonsterClassComposite");
    if (!entry)
        return;
    // Storage of exactly the ids received.
    std::vector<uint32_t>(compositeIds, compositeIds + count).swap(entry->compositeIds);
}

// ---- players -------------------------------------------------------------------

void CharCliOnPlayerName(uint32_t value, const wchar_t* text) {
    PlayerEntry* entry = CharAgentMsgPlayer(value, "CharCliOnPlayerName");
    if (!entry)
        return;
    entry->agentId = 0;
    memset(entry->record, 0, sizeof(entry->record));
    CharAgentMsgSetNames(entry, text);
}

void CharCliOnPlayerAdd(uint32_t playerId, uint32_t agent, const uint32_t* record, const wchar_t* name) {
    PlayerEntry* entry = CharAgentMsgPlayer(playerId, "CharCliOnPlayerAdd");
    if (!entry)
        return;
    entry->agentId = agent;
    memcpy(entry->record, record, sizeof(entry->record));
    entry->record[4] |= 0x8;
    CharAgentMsgSetNames(entry, name);
    if (agent)
        AgentViewSetProfessions(agent, entry->record[5], entry->record[6]);
}

void CharCliOnPlayerRemove(uint32_t value) {
    if (!CharAgentMsgPlayer(value, "CharCliOnPlayerRemove"))
        return;
    CharClientContext* context = CharCliGetContext();
    const uint32_t agent = context->players[value].agentId;
    if (agent)
        CharCliOnAgentRemove(agent);
    // The removal may have reached other tables only; the entry is found
    // again by index.
    PlayerEntry& entry = context->players[value];
    CharText displayName = std::move(entry.displayName);
    CharText name = std::move(entry.name);
    entry = PlayerEntry();
    entry.displayName = std::move(displayName);
    entry.name = std::move(name);
}

void CharCliOnPlayerGroupValue(uint32_t value, uint32_t value2) {
    PlayerEntry* entry = CharAgentMsgPlayer(value, "CharCliOnPlayerGroupValue");
    if (entry)
        CharAgentMsgGroupSet(entry, value, value2);
}

void CharCliOnPlayerLink(uint32_t value, uint32_t value2) {
    if (!CharAgentMsgPlayerIdOk(value, "CharCliOnPlayerLink"))
        return;
    CharClientContext* context = CharCliGetContext();
    // The target must already be known; an id past the table links to no
    // record and is refused before anything changes.
    const size_t known = value < context->players.size() ? context->players.size() : (size_t)value + 1;
    if (value2 >= known) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnPlayerLink(player %u, target %u): target past the %u players; dropped",
               value, value2, (unsigned)known);
        return;
    }
    if (!CharCliPlayerGrow(context, value, "CharCliOnPlayerLink"))
        return;
    const uint32_t old = context->players[value].linkedPlayerId;
    if (old == value2)
        return;
    if (old && old < context->players.size())
        CharAgentMsgGroupRemove(&context->players[old], value);
    context->players[value].linkedPlayerId = value2;
    CharAgentMsgGroupAdd(&context->players[value2], value);
    FrameBroadcastMessage(CHAR_UI_PLAYER_GROUP, value, 0);
}

// ---- agents --------------------------------------------------------------------

void CharCliOnAgentRemove(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    TArray<NpcDisplay>& npcs = context->npcDisplayArray;
    const unsigned at = CharAgentMsgNpcLowerBound(npcs, agent);
    if (at < npcs.Count() && npcs[at].agent == agent) {
        CharAgentMsgTellParties(npcs[at].partyId, agent, false);
        npcs.RemoveAt(at);
    }
    AgentViewClearSummary(agent);
    if (agent < context->agentTable.size())
        context->agentTable[agent] = AgentEntry();
    TArray<uint32_t>& listed = context->listedAgents;
    const unsigned pos = CharAgentMsgSortedLowerBound(listed, agent);
    if (pos < listed.Count() && listed[pos] == agent) {
        listed.RemoveAt(pos);
        uint32_t id = agent;
        FrameBroadcastMessage(CHAR_UI_LISTED_AGENT_REMOVED, (uintptr_t)&id, 0);
    }
}

void CharCliOnNpcDisplayAdd(uint32_t agent, uint32_t value, uint32_t value2) {
    if (agent >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnNpcDisplayAdd(agent %u): past the agent id limit; dropped", agent);
        return;
    }
    TArray<NpcDisplay>& npcs = CharCliGetContext()->npcDisplayArray;
    const unsigned at = CharAgentMsgNpcLowerBound(npcs, agent);
    if (at < npcs.Count() && npcs[at].agent == agent)
        return;
    NpcDisplay* grown = npcs.Grow(1);
    if (!grown)
        return;
    NpcDisplay* base = npcs.Ptr();
    memmove(base + at + 1, base + at, (npcs.Count() - 1 - at) * sizeof(NpcDisplay));
    base[at] = NpcDisplay{agent, value, value2};
    CharAgentMsgTellParties(value, agent, true);
}

void CharCliOnListedAgentAdd(uint32_t agent) {
    if (agent >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnListedAgentAdd(agent %u): past the agent id limit; dropped", agent);
        return;
    }
    TArray<uint32_t>& listed = CharCliGetContext()->listedAgents;
    const unsigned pos = CharAgentMsgSortedLowerBound(listed, agent);
    if (pos < listed.Count() && listed[pos] == agent)
        return;
    if (!listed.Grow(1))
        return;
    uint32_t* base = listed.Ptr();
    memmove(base + pos + 1, base + pos, (listed.Count() - 1 - pos) * sizeof(uint32_t));
    base[pos] = agent;
    uint32_t id = agent;
    FrameBroadcastMessage(CHAR_UI_LISTED_AGENT_ADDED, (uintptr_t)&id, 0);
}

void CharCliOnAgentAppearance(uint32_t agent, uint32_t value) {
    AgentEntry* entry = CharCliAgentEntryGrow(CharCliGetContext(), agent, "CharCliOnAgentAppearance");
    if (entry)
        entry->appearance = value;
}

void CharCliOnAgentName(uint32_t agent, const wchar_t* text) {
    CharClientContext* context = CharCliGetContext();
    const wchar_t* name = text ? text : L"";
    bool changed = agent >= context->agentTable.size();
    if (!changed) {
        const wchar_t* stored = context->agentTable[agent].name.Get();
        changed = !stored || !stored[0] || StrCmp(stored, name) != 0;
    }
    AgentEntry* entry = CharCliAgentEntryGrow(context, agent, "CharCliOnAgentName");
    if (!entry)
        return;
    entry->name.Set(name);
    if (!changed)
        return;
    const TArray<NpcDisplay>& npcs = context->npcDisplayArray;
    const unsigned at = CharAgentMsgNpcLowerBound(npcs, agent);
    if (at < npcs.Count() && npcs.Ptr()[at].agent == agent) {
        CharUiAgentName record = {agent, entry->name.Get()};
        FrameBroadcastMessage(CHAR_UI_NPC_RENAMED, (uintptr_t)&record, 0);
    }
}

void CharCliOnAgentProfessions(uint32_t agent, uint32_t value, uint32_t value2) {
    if (!agent) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnAgentProfessions(agent 0): no agent; dropped");
        return;
    }
    AgentViewSetProfessions(agent, value, value2);
}

// ---- equipment -----------------------------------------------------------------

void CharCliOnEquipPair(uint32_t agent, uint32_t value, uint32_t value2) {
    const uint32_t values[2] = {value, value2};
    CharAgentMsgEquip("CharCliOnEquipPair", agent, 0, 2, values);
}

void CharCliOnEquipAll(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4,
                       uint32_t value5, uint32_t value6, uint32_t value7, uint32_t value8, uint32_t value9) {
    const uint32_t values[CHAR_EQUIP_SLOTS] = {value, value2, value3, value4, value5, value6, value7, value8, value9};
    CharAgentMsgEquip("CharCliOnEquipAll", agent, 0, CHAR_EQUIP_SLOTS, values);
}

void CharCliOnEquipSlot(uint32_t agent, uint32_t value, uint32_t value2) {
    if (value >= CHAR_EQUIP_SLOTS) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnEquipSlot(agent %u, slot %u): no such slot; dropped", agent, value);
        return;
    }
    CharAgentMsgEquip("CharCliOnEquipSlot", agent, value, 1, &value2);
}
