// Character client: queries of agents, the controlled character, the
// context's values, lists and titles.
#include "qv/char/cli/charcliquery.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constfx.h"
#include "qv/const/constskill.h"
#include "qv/party/cli/partycli.h"

namespace {

// Bytes of a skill record that key the skill listing.
const unsigned CHAR_SKILL_CHAPTER_BYTE = 8;       // first byte of the third word
const unsigned CHAR_SKILL_KEY2_BYTE = 40;         // first byte of the eleventh word
const unsigned CHAR_SKILL_LISTING_BYTE = 51;      // the fifty-second byte
static_assert(offsetof(ConstSkill, data2) == CHAR_SKILL_CHAPTER_BYTE, "chapter byte");
static_assert(offsetof(ConstSkill, profession) == CHAR_SKILL_KEY2_BYTE, "second key byte");
static_assert(offsetof(ConstSkill, dataBytes) + 3 == CHAR_SKILL_LISTING_BYTE, "listing byte");

// The character object of an agent, or null when the engine does not know
// the agent or it is not a character.
CharClientBase* CharObject(uint32_t agent) {
    uint32_t def = 0;
    void* user = nullptr;
    if (!AgentGetDefInfo(agent, &def, &user) || def != QV_AGENTDEF_CHAR)
        return nullptr;
    return (CharClientBase*)user;
}

uint32_t CharClassOf(const CharClientBase* object) {
    return object->m_classOverride ? object->m_classOverride : object->m_classId;
}

// The class record of a class id; null for a class outside both ranges or a
// record the server has not reported (logged: only a broken or early
// server makes either).
const uint32_t* CharClassRecord(const CharClientContext* context, uint32_t classId) {
    const uint32_t base = classId & CHAR_CLASS_BASE_MASK;
    const uint32_t index = classId & ~CHAR_CLASS_BASE_MASK;
    if (base == CHAR_CLASS_MONSTER_BASE) {
        if (index < context->monsterClasses.size())
            return context->monsterClasses[index].record;
    } else if (base == CHAR_CLASS_PLAYER_BASE) {
        if (index < context->players.size())
            return context->players[index].record;
    }
    LogMsg(LOG_SEVERITY_WARNING, "CharCli: no record for class 0x%08X", classId);
    return nullptr;
}

uint32_t CharClassFlags(const CharClientContext* context, uint32_t classId) {
    const uint32_t* record = CharClassRecord(context, classId);
    return record ? record[4] : 0;
}

bool CharIsPlayerClass(uint32_t classId) {
    return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE;
}

unsigned CharAllegiance(const CharClientContext* context, uint32_t agent, const CharClientBase* object) {
    const uint32_t token = AgentGetTeamToken(agent);
    if (token == context->playerTeamToken) {
        if (CharIsPlayerClass(object->m_classId))
            return CHAR_ALLEGIANCE_FRIEND;
        const uint32_t flags = CharClassFlags(context, object->m_classId);
        if (flags & 0x30)
            return CHAR_ALLEGIANCE_FRIEND;
        if (flags & 0x200)
            return CHAR_ALLEGIANCE_NEUTRAL;
        if (flags & 0x100)
            return CHAR_ALLEGIANCE_FRIENDLY_NPC_100;
        return CHAR_ALLEGIANCE_FRIENDLY_NPC;
    }
    if (token == CHAR_TEAM_ANIMAL)
        return CHAR_ALLEGIANCE_ANIMAL;
    if (ConstIsNoneCode(token))
        return CHAR_ALLEGIANCE_NEUTRAL;
    return CHAR_ALLEGIANCE_FOE;
}

const AgentEntry* CharAgentEntry(const CharClientContext* context, uint32_t agent) {
    return agent < context->agentTable.size() ? &context->agentTable[agent] : nullptr;
}

}  // namespace

// ---- agents -----------------------------------------------------------------
uint32_t CharCliGetAgentClassId(uint32_t agent) {
    const CharClientBase* object = CharObject(agent);
    return object ? CharClassOf(object) : 0;
}

const uint32_t* CharCliGetCharByClassId(uint32_t classId) {
    return CharClassRecord(CharCliGetContext(), classId);
}

const uint32_t* CharCliGetPlayerCharRecord(uint32_t agent) {
    const CharClientBase* object = CharObject(agent);
    return object ? CharClassRecord(CharCliGetContext(), CharClassOf(object)) : nullptr;
}

const uint32_t* CharCliGetPlayerCharInfo(uint32_t agent) {
    const CharClientBase* object = CharObject(agent);
    return object ? CharClassRecord(CharCliGetContext(), object->m_classId) : nullptr;
}

bool CharCliIsFriendlyAllegiance(unsigned allegiance) {
    return allegiance == 1 || allegiance == 2 || allegiance == 4 || allegiance == 5 || allegiance == 6;
}

unsigned CharCliPrepareAgentView(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    CharCliAgentEntryGrow(context, agent, "CharCliPrepareAgentView");
    const CharClientBase* object = CharObject(agent);
    if (!object) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliPrepareAgentView: agent %u is not a character", agent);
        return CHAR_ALLEGIANCE_NONE;
    }
    return CharAllegiance(context, agent, object);
}

const wchar_t* CharCliGetAgentName(uint32_t agent) {
    const CharClientContext* context = CharCliGetContext();
    if (agent && agent == CharCliAgentGetControlled() && !context->playerControlledName.IsAbsent())
        return context->playerControlledName.Get();
    const AgentEntry* entry = CharAgentEntry(context, agent);
    if (entry && !entry->name.IsAbsent())
        return entry->name.Get();
    if (const wchar_t* heroName = CharCliGetHeroAgentName(agent))
        return heroName;
    const CharClientBase* object = CharObject(agent);
    if (!object)
        return TextEncodeId(CHAR_TEXT_UNKNOWN);
    const uint32_t classId = object->m_classId;
    const uint32_t index = classId & ~CHAR_CLASS_BASE_MASK;
    if ((classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE && index < context->monsterClasses.size())
        return context->monsterClasses[index].name.Get();
    if (CharIsPlayerClass(classId) && index < context->players.size())
        return context->players[index].displayName.Get();
    return TextEncodeId(CHAR_TEXT_UNKNOWN);
}

uint32_t CharCliGetPlayerAppearance(uint32_t agent) {
    const CharClientContext* context = CharCliGetContext();
    const CharClientBase* object = CharObject(agent);
    if (!object)
        return 0;
    const uint32_t classId = CharClassOf(object);
    if (!CharIsPlayerClass(classId)) {
        const AgentEntry* entry = CharAgentEntry(context, agent);
        if (entry && (entry->appearance >> 24))
            return entry->appearance;
    }
    const uint32_t* record = CharClassRecord(context, classId);
    return record ? record[2] : 0;
}

uint32_t CharCliGetPlayerCharValue(uint32_t agent) {
    const CharClientContext* context = CharCliGetContext();
    const AgentEntry* entry = CharAgentEntry(context, agent);
    if (entry && entry->value11)
        return entry->value11;
    const CharClientBase* object = CharObject(agent);
    if (!object)
        return 0;
    const uint32_t classId = CharClassOf(object);
    const uint32_t* record = CharClassRecord(context, classId);
    if (!record)
        return 0;
    return CharIsPlayerClass(classId) ? record[6] : record[7];
}

uint32_t CharCliGetAgentValue0(uint32_t index) {
    const CharClientContext* context = CharCliGetContext();
    if (!(index < context->agentTable.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return 0;
    }
    return context->agentTable[index].value0;
}

static uint32_t CharAgentGroupValue(uint32_t index, unsigned id, bool groupB) {
    const CharClientContext* context = CharCliGetContext();
    if (!(id < 5)) {
        AssertFail("id < 5", __FILE__, __LINE__);
        return 0;
    }
    if (!(index < context->agentTable.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return 0;
    }
    const AgentEntry& entry = context->agentTable[index];
    return groupB ? entry.groupB[id] : entry.groupA[id];
}

uint32_t CharCliGetAgentEntryValueA(uint32_t index, unsigned id) {
    return CharAgentGroupValue(index, id, false);
}

uint32_t CharCliGetAgentEntryValueB(uint32_t index, unsigned id) {
    return CharAgentGroupValue(index, id, true);
}

uint32_t CharCliGetAgentActionValue(uint32_t agent) {
    const CharClientBase* object = CharObject(agent);
    return object && object->m_weaponType == 6 ? object->m_equip[0] : 0;
}

uint32_t CharCliGetCharProperty(uint32_t agent, unsigned prop) {
    static const unsigned kSlots[CHAR_EQUIP_SLOTS] = {0, 1, 2, 4, 6, 3, 5, 7, 8};
    if (!(prop < CHAR_EQUIP_SLOTS)) {
        AssertFail("No valid case for switch variable 'prop'", __FILE__, __LINE__);
        return 0;
    }
    const CharClientBase* object = CharObject(agent);
    return object ? object->m_equip[kSlots[prop]] : 0;
}

bool CharCliIsAgentListed(uint32_t agent) {
    const CharClientContext* context = CharCliGetContext();
    for (const NpcDisplay& display : context->npcDisplayArray)
        if (display.agent == agent)
            return true;
    return false;
}

bool CharCliCharacterEnumCompositeData(uint32_t agent, unsigned* cursor, uint32_t* outId) {
    const CharClientContext* context = CharCliGetContext();
    const CharClientBase* object = CharObject(agent);
    if (!object)
        return false;
    const uint32_t classId = CharClassOf(object);
    const uint32_t index = classId & ~CHAR_CLASS_BASE_MASK;
    if ((classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE || index >= context->monsterClasses.size())
        return false;
    const std::vector<uint32_t>& ids = context->monsterClasses[index].compositeIds;
    for (unsigned i = *cursor; i < ids.size(); ++i) {
        if (object->m_hiddenParts & (1u << (i % 32)))
            continue;
        *outId = ids[i];
        *cursor = i + 1;
        return true;
    }
    *cursor = (unsigned)ids.size();
    return false;
}

unsigned CharCliCheckSkillTarget(unsigned targetType, uint32_t targetAgent) {
    if (!targetAgent) {
        AssertFail("targetAgent", __FILE__, __LINE__);
        return 0;
    }
    if (targetType == 17 || targetType >= CHAR_SKILL_TARGET_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliCheckSkillTarget(%u, %u): no such target type", targetType,
               targetAgent);
        return 0;
    }
    CharClientBase* target = CharObject(targetAgent);
    if (!target)
        return 0;
    const uint32_t controlledAgent = CharCliAgentGetControlled();
    if (!controlledAgent)
        return 0;
    uint32_t def = 0;
    void* user = nullptr;
    if (!AgentGetDefInfo(controlledAgent, &def, &user))
        return 0;
    if (def != QV_AGENTDEF_CHAR) {
        AssertFail("agentDef == QV_AGENTDEF_CHAR", __FILE__, __LINE__);
        return 0;
    }
    const CharClientBase* self = (const CharClientBase*)user;
    CharClientContext* context = CharCliGetContext();
    CharCliAgentEntryGrow(context, targetAgent, "CharCliCheckSkillTarget");
    const unsigned allegiance = CharAllegiance(context, targetAgent, target);
    const uint32_t flags = CharClassFlags(context, target->m_classId);
    const bool alive = !(target->m_status & CHAR_STATUS_DEAD);
    const bool friendly = CharCliIsFriendlyAllegiance(allegiance);
    const bool isSelf = target == self;
    const bool player = CharIsPlayerClass(target->m_classId);
    switch (targetType) {
        case 0: return alive && isSelf;
        case 1: return alive;
        case 2: return alive && !isSelf;
        case 3: return friendly && alive;
        case 4: return friendly && alive && !isSelf;
        case 5: case 16: return !friendly && alive;
        case 6: {
            // A dead member of the own party: a player by its PlayerId, any
            // other character by its agent among the party's members.
            if (alive || isSelf)
                return 0;
            const uint32_t party = PartyCliGetOwnPartyId();
            if (!party)
                return 0;
            if (player)
                return PartyCliFindPartyMember(party, target->m_classId & ~CHAR_CLASS_BASE_MASK, nullptr);
            return PartyCliFindMemberByAgent(party, targetAgent) ? 1 : 0;
        }
        case 7: {
            // A dead pet of the controlled character.
            CharPetInfo pet;
            return !alive && CharCliLookupAgentRecord(targetAgent, &pet) && pet.owner == self->m_agent;
        }
        case 8: case 10: return 0;
        case 9: return alive && (flags & 0x200);
        // A living target never qualifies (the rule is for the dead).
        case 11: return !alive && !(target->m_status & 0x4) && (flags & 0x8);
        case 12: return alive && player;
        case 13: return alive && player && !isSelf;
        case 14: return friendly && alive && (flags & 0x100);
        case 15: return friendly && !alive && !isSelf;
        case 18: return friendly && alive && (flags & 0x4000);
        case 19: return alive && (flags & 0x4000);
        default: return 0;
    }
}

// ---- controlled character and context values -------------------------------
const AcctNameData* CharCliGetAcctNameData() {
    return CharCliGetContext()->acctNameData;
}

void CharCliGetControlledFaceDirection(float out[2]) {
    const CharClientBase* object = CharCliGetContext()->playerControlledChar;
    out[0] = object ? object->m_faceDirection[0] : 0;
    out[1] = object ? object->m_faceDirection[1] : 0;
}

uint32_t CharCliGetPlayerUiState() {
    return CharCliGetContext()->playerUiState;
}

unsigned CharCliIsRecentlyActive() {
    const CharClientBase* object = CharCliGetContext()->playerControlledChar;
    return object && object->m_engageTime && AgentGetTime() - object->m_engageTime < 2500;
}

unsigned CharCliIsControlledLocked() {
    const CharClientBase* object = CharCliGetContext()->playerControlledChar;
    return object ? (object->m_flags & CHAR_OBJ_FLAG_LOCKED) : 0;
}

uint32_t CharCliGetControlledValue() {
    return CharCliGetContext()->playerControlledValue;
}

uint32_t CharCliGetCharCreateValue() {
    return CharCliGetContext()->charCreateValue;
}

void CharCliGetPartyFlag(CharPosition* out) {
    *out = CharCliGetContext()->partyFlag;
}

uint32_t CharCliGetStat(unsigned stat) {
    if (!(stat < CHAR_STATS)) {
        AssertFail("stat < arrsize(context->stat)", __FILE__, __LINE__);
        return 0;
    }
    return CharCliGetContext()->stat[stat].statPublished;
}

unsigned CharCliGetProgressState() {
    const CharClientContext* context = CharCliGetContext();
    const uint32_t a = context->stat[1].statPublished, b = context->stat[3].statPublished;
    return a == b ? 4 : (b > a ? 1 : 0);
}

uint32_t CharCliGetFactionValueA() { return CharCliGetContext()->factionValue[0]; }
uint32_t CharCliGetFactionValueB() { return CharCliGetContext()->factionValue[3]; }
uint32_t CharCliGetFactionValueC() { return CharCliGetContext()->factionValue[1]; }
uint32_t CharCliGetFactionValueD() { return CharCliGetContext()->factionValue[2]; }

unsigned CharCliGetStatVisibility(unsigned vis) {
    if (!(vis < CHAR_STATS_VIS)) {
        AssertFail("vis < CHAR_STATS_VIS", __FILE__, __LINE__);
        return 0;
    }
    return (CharCliGetContext()->statVisibility >> vis) & 1;
}

uint32_t CharCliGetContextWord() { return CharCliGetContext()->statVisibility; }
uint32_t CharCliGetEffectsValueA() { return CharCliGetContext()->effectValueB; }
uint32_t CharCliGetEffectsValueB() { return CharCliGetContext()->effectValueA; }

// ---- lists and tables ----------------------------------------------------------
unsigned CharCliEnumValueTexts(unsigned* cursor, CharValueTextOut* out) {
    const CharClientContext* context = CharCliGetContext();
    if (*cursor >= context->valueTextList.size()) {
        memset(out, 0, sizeof(*out));
        return 0;
    }
    const CharValueText& pair = context->valueTextList[(*cursor)++];
    out->text = pair.text.Get();
    out->value = pair.value;
    return 1;
}

uint32_t CharCliEnumChallenges(unsigned* cursor) {
    const CharClientContext* context = CharCliGetContext();
    if (*cursor >= context->challengeSortArray.size())
        return 0xFFFFFFFF;
    return context->challengeSortArray[(*cursor)++].challengeId;
}

static const ChallengeRecord* CharChallengeFind(const CharClientContext* context, uint32_t id) {
    for (const ChallengeRecord& record : context->challengeSortArray)
        if (record.challengeId == id)
            return &record;
    return nullptr;
}

void CharCliGetChallenge(uint32_t challengeId, CharChallengeOut* out) {
    const ChallengeRecord* record = CharChallengeFind(CharCliGetContext(), challengeId);
    if (!record) {
        AssertFail("ptr", __FILE__, __LINE__);
        *out = {L"", L"", 0};
        return;
    }
    out->name = record->name.GetOrEmpty();
    out->description = record->description.GetOrEmpty();
    out->flags = record->flags;
}

unsigned CharCliGetChallengeInfo(uint32_t challengeId, CharChallengeInfoOut* out) {
    const ChallengeRecord* record = CharChallengeFind(CharCliGetContext(), challengeId);
    if (!record) {
        AssertFail("ptr", __FILE__, __LINE__);
        return 0;
    }
    if (!(record->flags & 1))
        return 0;
    out->rewardText = record->rewardText.GetOrEmpty();
    out->rewardText2 = record->rewardText2.GetOrEmpty();
    out->objective = record->objective.GetOrEmpty();
    out->value = record->value;
    return 1;
}

unsigned CharCliGetCurrentChallenge(uint32_t* outId, CharPosition* outPosition, uint32_t* outMission) {
    const CharClientContext* context = CharCliGetContext();
    const ChallengeRecord* record = CharChallengeFind(context, context->challengeCurrent);
    if (context->challengeCurrent && context->challengeCurrent != 0xFFFFFFFF && record) {
        if (outId)
            *outId = record->challengeId;
        if (outPosition)
            *outPosition = record->position;
        if (outMission)
            *outMission = record->missionId;
        return 1;
    }
    if (outId)
        *outId = 0;
    if (outPosition)
        CharPositionSetNone(outPosition);
    if (outMission)
        *outMission = CHAR_MISSION_NONE;
    return 0;
}

uint32_t CharCliEnumKeyedTexts(unsigned* cursor) {
    const CharClientContext* context = CharCliGetContext();
    if (*cursor >= context->keyedTextArray.size())
        return 0xFFFFFFFF;
    return context->keyedTextArray[(*cursor)++].key;
}

void CharCliGetKeyedText(uint32_t key, CharValueTextOut* out) {
    for (const CharKeyedText& entry : CharCliGetContext()->keyedTextArray) {
        if (entry.key == key) {
            out->text = entry.text.GetOrEmpty();
            out->value = entry.value;
            return;
        }
    }
    AssertFail("ptr", __FILE__, __LINE__);
    *out = {L"", 0};
}

uint32_t CharCliEnumIntList(unsigned* cursor) {
    const CharClientContext* context = CharCliGetContext();
    if (*cursor >= context->listedAgents.Count())
        return 0;
    return context->listedAgents[(*cursor)++];
}

const uint32_t* CharCliGetMapDims() { return CharCliGetContext()->mapDims; }
const void* CharCliGetMapBits() { return &CharCliGetContext()->mapBits; }

static void CharMarkerCopy(const MapMarker& marker, CharMarkerOut* out) {
    out->markerId = marker.markerId;
    memcpy(out->location, marker.location, sizeof(out->location));
    out->value1 = marker.value1;
    out->value2 = marker.value2;
    out->value3 = marker.value3;
    out->text = marker.text.Get();
}

unsigned CharCliEnumMarkers(unsigned* cursor, CharMarkerOut* out) {
    const CharClientContext* context = CharCliGetContext();
    while (*cursor < context->markers.size()) {
        const MapMarker& marker = context->markers[(*cursor)++];
        if (marker.markerId) {
            CharMarkerCopy(marker, out);
            return 1;
        }
    }
    return 0;
}

unsigned CharCliGetMarker(uint32_t markerId, CharMarkerOut* out) {
    memset(out, 0, sizeof(*out));
    const CharClientContext* context = CharCliGetContext();
    if (markerId >= context->markers.size() || !context->markers[markerId].markerId)
        return 0;
    const MapMarker& marker = context->markers[markerId];
    if (!(marker.markerId == markerId)) {
        AssertFail("marker.markerId == markerId", __FILE__, __LINE__);
        return 0;
    }
    CharMarkerCopy(marker, out);
    return 1;
}

uint32_t CharCliFindKeyValue(uint32_t key) {
    for (const CharKeyValue& pair : CharCliGetContext()->keyValueArray)
        if (pair.key == key)
            return pair.value;
    return 0;
}

unsigned CharCliGetBitState(unsigned bit) {
    const CharClientContext* context = CharCliGetContext();
    return 2 * BitArrayTest(&context->progressBits[2], bit) + BitArrayTest(&context->progressBits[3], bit);
}

unsigned CharCliGetBitState2(unsigned bit) {
    const CharClientContext* context = CharCliGetContext();
    return 2 * BitArrayTest(&context->progressBits[0], bit) + BitArrayTest(&context->progressBits[1], bit);
}

const void* CharCliGetProgressBits(unsigned set) {
    if (!(set < CHAR_PROGRESS_BIT_SETS)) {
        AssertFail("set < CHAR_PROGRESS_BIT_SETS", __FILE__, __LINE__);
        return nullptr;
    }
    return &CharCliGetContext()->progressBits[set];
}

const TArray<unsigned>* CharCliGetMapHelperList() { return &CharCliGetContext()->progressBits[4]; }

const void* CharCliGetMapTagList() { return &CharCliGetContext()->mapTagBits; }
const void* CharCliGetMapTagListB() { return &CharCliGetContext()->mapTagBitsB; }

int CharCliEnumTitles(unsigned* cursor) {
    const CharClientContext* context = CharCliGetContext();
    while (*cursor < context->titles.size()) {
        const unsigned index = (*cursor)++;
        if (context->titles[index].value)
            return (int)index;
    }
    return -1;
}

static const TitleEntry* CharTitleAt(unsigned index) {
    const CharClientContext* context = CharCliGetContext();
    if (!(index < context->titles.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    return &context->titles[index];
}

const wchar_t* CharCliGetTitleName(unsigned index) {
    const TitleEntry* entry = CharTitleAt(index);
    return entry ? entry->name.Get() : nullptr;
}

const wchar_t* CharCliGetTitleDescription(unsigned index) {
    const TitleEntry* entry = CharTitleAt(index);
    return entry ? entry->description.Get() : nullptr;
}

const TitleEntry* CharCliGetTitleEntry(unsigned index) {
    return CharTitleAt(index);
}

uint32_t CharCliGetTitleValue(unsigned index) {
    const CharClientContext* context = CharCliGetContext();
    return index < context->titles.size() ? context->titles[index].value : 0;
}

const TitleTier* CharCliGetTitleTierEntry(unsigned index) {
    const CharClientContext* context = CharCliGetContext();
    if (!(index < context->titleTiers.size())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    return &context->titleTiers[index];
}

const wchar_t* CharCliFormatTitleRank(uint32_t flags, uint32_t rank) {
    if (flags & 1)
        return TextEncodeIdArgs(CHAR_TEXT_TITLE_RANK_TENTHS, TEXT_PARAM_NUM1, rank / 10, TEXT_PARAM_NUM1 + 1,
                                rank % 10, 0);
    return TextEncodeIdArgs(CHAR_TEXT_TITLE_RANK, TEXT_PARAM_NUM1, rank, 0);
}

const wchar_t* CharCliGetTitleText(unsigned index, unsigned flag, bool withRank) {
    const TitleTier* tier = CharCliGetTitleTierEntry(index);
    if (!tier)
        return TextEncodeId(CHAR_TEXT_UNKNOWN);
    // The tier's text is the server's: one that is not a coded string
    // names no tier.
    const wchar_t* tierText = tier->text.GetOrEmpty();
    if (tierText[0] && !TextValidateCoded(tierText)) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliGetTitleText: tier %u's text is not a coded string", index);
        if (!withRank)
            return TextEncodeId(CHAR_TEXT_UNKNOWN);
        tierText = L"";
    }
    if (!withRank)
        return tier->text.Get();
    const wchar_t* text = TextEncodeId(flag ? 10 : 11);
    return TextAppendIdArgs(text, CHAR_TEXT_TITLE_WITH_RANK, TEXT_PARAM_CODED1, tierText,
                            TEXT_PARAM_CODED1 + 1, CharCliFormatTitleRank(tier->flags, tier->rank), 0);
}

const uint32_t* CharCliGetMonsterDisplay(uint32_t agent) {
    const CharClientContext* context = CharCliGetContext();
    const NpcDisplay* display = nullptr;
    for (const NpcDisplay& entry : context->npcDisplayArray)
        if (entry.agent == agent)
            display = &entry;
    if (!display) {
        AssertFail("display", __FILE__, __LINE__);
        return nullptr;
    }
    if ((display->classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) {
        AssertFail("baseClass == CHAR_CLASS_MONSTER_BASE", __FILE__, __LINE__);
        return nullptr;
    }
    return CharClassRecord(context, display->classId);
}

unsigned CharCliEnumSkillsMatching(unsigned key, unsigned key2, unsigned* cursor, uint32_t* outSkill) {
    for (unsigned skill = *cursor + 1; skill < SKILLS; ++skill) {
        const uint8_t* bytes = (const uint8_t*)ConstSkillGet(skill);
        if (bytes[CHAR_SKILL_LISTING_BYTE] == 1 && bytes[CHAR_SKILL_CHAPTER_BYTE] == key &&
            bytes[CHAR_SKILL_KEY2_BYTE] == key2) {
            *cursor = skill;
            *outSkill = skill;
            return 1;
        }
    }
    *cursor = SKILLS - 1;
    return 0;
}
