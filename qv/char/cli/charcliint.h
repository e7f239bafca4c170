// The character client's context (property slot 11) and its records, shared
// by the files of the character client.  Everything runs on the thread that
// steps the client's event context; nothing takes a lock, and every function
// fetches the context anew from the current property context.
#pragma once
#include <stdint.h>

#include <map>
#include <new>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "engine/sound/sound.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliobj.h"

enum : uint32_t {
    CHAR_CLASS_BASE_MASK = 0xF0000000,
    CHAR_CLASS_MONSTER_BASE = 0x20000000,
    CHAR_CLASS_PLAYER_BASE = 0x30000000,

    CHAR_CLIENT_FLAG_SYNTH = 0x2,
    CHAR_STATS = 15,
    CHAR_STATS_VIS = 8,
    CHAR_PROGRESS_BIT_SETS = 5,

    // Ids the server names index tables that grow to the id + 1; an id at or
    // past its table's limit is refused with a log line, allocating nothing.
    CHAR_PLAYER_ID_LIMIT = 0x10000,
    CHAR_MARKER_ID_LIMIT = 0x10000,
    CHAR_MONSTER_CLASS_LIMIT = 0x10000,
    CHAR_TITLE_LIMIT = 0x1000,

    CHAR_MISSION_NONE = 877,
};

// A heap block holding a zero-terminated UTF-16 text, sized exactly on every
// store.  Copies duplicate the block, so no two owners share one; a text is
// absent when null.
class CharText {
public:
    CharText() = default;
    CharText(const CharText& other) { Set(other.m_text); }
    CharText(CharText&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    CharText& operator=(const CharText& other) {
        if (this != &other)
            Set(other.m_text);
        return *this;
    }
    CharText& operator=(CharText&& other) noexcept {
        if (this != &other) {
            Free();
            m_text = other.m_text;
            other.m_text = nullptr;
        }
        return *this;
    }
    ~CharText() { Free(); }

    // Stores a copy of text (null frees the block).
    void Set(const wchar_t* text);
    // Stores count characters of text and a terminator.
    void SetCount(const wchar_t* text, unsigned count);
    void Free();
    const wchar_t* Get() const { return m_text; }
    // The text, or the empty string when absent.
    const wchar_t* GetOrEmpty() const { return m_text ? m_text : L""; }
    bool IsAbsent() const { return !m_text; }

private:
    wchar_t* m_text = nullptr;
};

// {f32 x, f32 y, u32 plane, u32 value}; x and y +infinity: no position.
struct CharPosition {
    float x;
    float y;
    uint32_t plane;
    uint32_t value;
};
void CharPositionSetNone(CharPosition* position);

struct AcctNameData {
    const wchar_t* name;          // points into nameStorage
    uint32_t values[6];           // in message order
    uint32_t zero;
    CharText nameStorage;
};

// The three value pools of an agent (pool 0, 1, 2) and its status.
struct AgentPools {
    CharPool pools[3];
    uint32_t statusFlags;         // CHAR_STATUS_DEAD = 0x10
};

struct NpcDisplay {
    uint32_t agent;               // key
    uint32_t partyId;
    uint32_t classId;
};

struct ChallengeRecord {
    uint32_t challengeId = 0;     // key
    uint32_t flags = 0;           // bit 0: the second text set is carried
    CharText name;
    CharText description;
    CharText objective;
    uint32_t value = 0;
    CharPosition position = {};
    uint32_t missionId = CHAR_MISSION_NONE;
    CharText rewardText;
    CharText rewardText2;
};

// Storage of the tables indexed by ids a server sends (the agents' up to
// AGENT_ID_LIMIT): the heap's try-form, so that a block it cannot give is
// a std::bad_alloc that the growing code catches (CharTableGrow), never
// the heap's out-of-memory report.
template <class T>
struct CharTryAlloc {
    typedef T value_type;
    CharTryAlloc() = default;
    template <class U>
    CharTryAlloc(const CharTryAlloc<U>&) {}
    T* allocate(size_t n) {
        void* block = n <= (size_t)MAX_ALLOC / sizeof(T) ? MemTryAlloc(n * sizeof(T), 0) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { MemFree(block); }
    template <class U>
    bool operator==(const CharTryAlloc<U>&) const { return true; }
    template <class U>
    bool operator!=(const CharTryAlloc<U>&) const { return false; }
};

struct AgentEntry {
    uint32_t value0 = 0;
    uint32_t groupA[5] = {};
    uint32_t groupB[5] = {};
    uint32_t value11 = 0;
    uint32_t appearance = 0;
    CharText name;
};

struct MapMarker {
    uint32_t markerId = 0;        // its index when used, 0 when empty
    uint32_t location[4] = {};
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint32_t unused = 0;
    CharText text;
};

struct MonsterClass {
    uint32_t record[8] = {};      // word 2 appearance, word 4 class flags, word 7 value
    CharText name;
    std::vector<uint32_t> compositeIds;
};

struct PlayerEntry {
    uint32_t agentId = 0;         // 0: not in the map
    uint32_t record[8] = {};      // word 2 appearance, 3 packed appearance, 4 flags, 6 value
    CharText displayName;         // coded text 2729 with the plain name as its parameter
    CharText name;
    uint32_t linkedPlayerId = 0;
    uint32_t titleValue = 0;
    uint32_t value13 = 0;
    uint32_t value14 = 0;
    std::vector<uint32_t> values;
    uint32_t value18 = 0;
};

struct TitleEntry {
    uint32_t titleId = 0;
    uint32_t value = 0;           // 0: empty track
    uint32_t words[6] = {};
    CharText name;
    CharText description;
};

struct TitleTier {
    uint32_t flags = 0;           // bit 0: the rank is shown in tenths
    uint32_t rank = 0;
    CharText text;
};

struct CharValueText {
    uint32_t value = 0;
    CharText text;
};

struct CharKeyedText {
    uint32_t key = 0;
    CharText text;
    uint32_t value = 0;
};

struct CharKeyValue {
    uint32_t key;
    uint32_t value;
};

// Sub-records owned by the character client's modules, kept here as data
// with their clear; their modules give them their operations.

// Attribute state of one agent (sorted by agent); charcliattrib.cpp gives
// it its operations.
struct AttribEntry {
    uint32_t attribId;
    int32_t baseValue;            // the bought level, never below 0
    int32_t value;                // the level with bonuses
    int32_t refund;               // points returned by lowering one level
    int32_t raiseCost;            // points to raise one level; -1: may not be raised
};
struct AttribMod {
    uint32_t sequence;
    uint32_t attrib;
    int32_t deltaBase;            // +1 or -1
    int32_t deltaPoints;          // minus the raise cost, or plus the refund
};
struct AttribState {
    uint32_t agent = 0;
    AttribEntry attrib[51] = {};
    std::vector<AttribMod> mods;                  // oldest first
    std::vector<uint32_t> freeSequences;          // reused last first
    uint32_t nextSequence = 0;
    std::vector<uint32_t> attribList;             // ascending
    int32_t attribPointsAvail = 0;
    uint32_t attribPointsTotal = 0;
};
struct CharAttribStates {
    std::vector<AttribState> records;
    void Clear() { std::vector<AttribState>().swap(records); }
};

// Effects (charclibuff.h): what each agent maintains (sources) and what is
// on it (targets), each sorted by buffId; the records sorted by agent.
struct BuffSource {
    uint32_t skill;
    uint32_t value;
    uint32_t buffId;
    uint32_t otherAgent;
};
struct BuffTarget {
    uint32_t skill;
    uint32_t value;
    uint32_t buffId;
    uint32_t sourceAgent;         // 0 for a timed effect
    float duration;               // seconds; 0 when untimed
    uint32_t startTime;           // TimeGetMs; 0 when untimed
};
struct BuffState {
    uint32_t agent;
    std::vector<BuffSource> sources;
    std::vector<BuffTarget> targets;
};
struct CharBuffStates {
    std::vector<BuffState> records;
    void Clear() { std::vector<BuffState>().swap(records); }
};

// Heroes (charclibuff.h): the active ones sorted by agent, their data
// sorted by hero.
enum : unsigned { CHAR_HERO_NAME_CHARS = 20 };
struct ActiveHero {
    uint32_t hero;
    uint32_t agent;
    uint32_t inventoryId;
    uint32_t aiMode;
    CharPosition commandPoint;    // x and y +infinity: no point
    uint32_t pairValue;
};
// A hero's pool record holds, after its id and level, the primary and the
// secondary profession: the first two of its five values, as the hero
// message carries them (two bytes after the level).
enum : unsigned { HERO_VALUE_PRIMARY = 0, HERO_VALUE_SECONDARY = 1 };
struct HeroData {
    uint32_t hero;
    uint32_t agent;               // 0 while not active
    uint32_t level;
    uint32_t values[5];           // HERO_VALUE_PRIMARY, HERO_VALUE_SECONDARY, ...
    uint32_t flags;               // bit 0: disabled
    uint32_t appearance;          // packed appearance word; 0: the hero's own look
    uint32_t equip[5];            // equipment slots 2 to 6
    uint32_t colors[5];
    wchar_t name[CHAR_HERO_NAME_CHARS];
};
struct CharHeroPool {
    std::vector<ActiveHero> active;
    std::vector<HeroData> data;
    void Clear() {
        std::vector<ActiveHero>().swap(active);
        std::vector<HeroData>().swap(data);
    }
};

// Morale of each agent: heap nodes in a hash table by agent, freed only when
// the table is cleared.
struct CharMoraleNode : THashTableNode<CharMoraleNode, THashKeyVal<uint32_t>> {
    uint32_t value = 0;
};
struct CharMoraleTable {
    THashTable<CharMoraleNode, THashKeyVal<uint32_t>> table;
    CharMoraleTable() = default;
    CharMoraleTable(const CharMoraleTable&) = delete;
    CharMoraleTable& operator=(const CharMoraleTable&) = delete;
    ~CharMoraleTable() { Clear(); }
    void Clear();
};

// Observed teams (charcliobserver.cpp): while the player watches a match,
// the teams ranked by how many of their characters are near the observed
// agent or marker, again every 5 seconds on the server clock.  The element
// of the sync world's timer queue that runs the ranking (tie word 0).
struct ObservedTeam {
    float score;
    uint32_t teamToken;
};
class ObservedTeams : public CAgentTimer {
public:
    void OnTimerDue(uint32_t time) override;
    // Forgets what is observed; a ranking still queued finds nothing
    // scheduled and leaves the queue.
    void Reset();

    std::vector<ObservedTeam> teams;   // by team token, but while ranked
    uint32_t flags = 0;                // bit 0: a recompute is scheduled
    uint32_t dueTime = 0;              // agent-engine time of that recompute
    uint32_t observedAgent = 0;
    uint32_t observedMarker = 0;       // index into markers; 0: none
};

// Pets of the current map (sorted by agent); charclipet.cpp gives them
// their operations.
struct PetRecord {
    uint32_t agent = 0;
    uint32_t owner = 0;
    CharText name;
    uint32_t value3 = 0;
    uint32_t value4 = 0;
    uint32_t aiMode = 0;
    uint32_t pairValue = 0;
};
struct CharPetTable {
    std::vector<PetRecord> pets;
    void Clear() { std::vector<PetRecord>().swap(pets); }
};

struct CharProfession {
    uint32_t agent;               // key
    uint32_t primary;
    uint32_t secondary;
    uint32_t secondaryBits;
    uint32_t value;               // bit 0: the second chapter mask applies
};

// Score columns by column number, three words per time slice;
// charcliscore.cpp gives them their operations.
struct CharScoreTable {
    std::vector<std::vector<uint32_t>> columns;
    uint32_t m_timeSliceCount = 0;
};

// Skill bars (sorted by agent) and owned skills; charcliskill.cpp gives
// them their operations.
enum : uint32_t {
    CHAR_SKILL_HOTKEYS = 8,
    CHAR_SKILL_NO_HOTKEY = 8,
};
struct CharHotKey {
    uint32_t adrenaline;          // held by the skill
    uint32_t adrenalineShown;     // last published
    uint32_t rechargeEnd;         // TimeGetMs at the end; 0 ready, 0xFFFFFFFF held
    uint32_t skillId;             // 0: empty
    uint32_t skillCopy;           // which copy of the skill, 0 for the first
};
struct CharPendingUse {
    uint32_t key;                 // skillId << 16 | skillCopy
    uint32_t refCount;
};
struct HotKeyState {
    uint32_t agent = 0;
    CharHotKey hotKey[CHAR_SKILL_HOTKEYS] = {};
    uint32_t hotKeyFlags = 0;
    std::vector<CharPendingUse> pendingUses;      // sorted by key
    uint32_t activeHotKey = CHAR_SKILL_NO_HOTKEY;
};
struct CharSkillBars {
    std::vector<HotKeyState> records;
    void Clear() { std::vector<HotKeyState>().swap(records); }
};

struct CharSkillCount {
    uint32_t skill;
    uint32_t copies;
};
struct CharSkillCopies {
    TArray<uint8_t> skillDataBlock{64};
    TBitArray ownedSkills{64};
    // Only skills owned more than once; a set bit without an entry is one copy.
    std::vector<CharSkillCount> m_inventoryCountSortArray;
    void Clear() {
        skillDataBlock.Clear();
        ownedSkills.Clear();
        std::vector<CharSkillCount>().swap(m_inventoryCountSortArray);
    }
};

struct CharRecord8 {
    uint32_t words[8];
};

struct CharStat {
    uint32_t statValue;
    uint32_t statPublished;
};

struct CharClientContext {
    AcctNameData* acctNameData = nullptr;
    TArray<wchar_t> accumPlayerText{128};
    TArray<wchar_t> accumAgentText{128};
    TArray<uint32_t> accumIntList[2] = {TArray<uint32_t>(64), TArray<uint32_t>(64)};
    TArray<uint8_t> accumMapInitData{1};
    uint32_t accumMapInitDims[2] = {};
    uint32_t accumMapInitOffset = 0;
    TArray<CharRecord8> accumRecords{8};
    TArray<uint32_t> accumScoreData{64};
    TArray<AgentPools> agentPoolArray{4};
    TArray<NpcDisplay> npcDisplayArray{21};
    CharPosition partyFlag = {};
    CharAttribStates attribState;
    TList<CharClientBase> charList{LINK_OFFSET(CharClientBase, m_link)};
    std::vector<CharValueText> valueTextList;
    CharBuffStates buffState;
    TBitArray mapTagBits{64};
    uint32_t challengeCurrent = 0;
    std::vector<ChallengeRecord> challengeSortArray;
    uint32_t clientFlags = 0;
    TArray<uint32_t> requestedFileIds{64};
    uint32_t pendingActionArgs[5] = {};
    std::vector<CharKeyedText> keyedTextArray;
    TArray<uint32_t> listedAgents{64};
    CharHeroPool heroPool;
    TArray<uint32_t> mapBits{64};
    uint32_t mapDims[2] = {};
    TArray<CharKeyValue> keyValueArray{32};
    TBitArray progressBits[CHAR_PROGRESS_BIT_SETS] = {TBitArray(64), TBitArray(64), TBitArray(64), TBitArray(64),
                                                      TBitArray(64)};
    CharMoraleTable moraleTable;
    uint32_t pendingSourceAgent = 0;
    ObservedTeams observer;
    uint32_t pendingStat = 0;
    uint32_t playerControlledId = 0;
    CharClientBase* playerControlledChar = nullptr;
    uint32_t playerControlledValue = 0;
    uint32_t playerUiState = 0;
    CharText playerControlledName;
    CharPosition lastSentPosition = {};
    uint32_t charCreateValue = 0;
    uint32_t playerTeamToken = 0;
    CharPetTable petTable;
    TArray<CharProfession> professionArray{12};
    CharScoreTable scoreTable;
    TArray<uint32_t> skillAdrenalineUpdateArray{64};
    CharSkillBars skillBarState;
    CharSkillCopies skillCopies;
    TArray<HSound> playedSounds{64};
    CharStat stat[CHAR_STATS] = {};
    uint32_t factionValue[4] = {};
    uint32_t statVisibility = 0;
    std::vector<AgentEntry, CharTryAlloc<AgentEntry>> agentTable;
    std::vector<MapMarker> markers;
    std::vector<MonsterClass> monsterClasses;
    std::vector<PlayerEntry> players;
    std::vector<TitleEntry> titles;
    std::vector<TitleTier> titleTiers;
    TBitArray mapTagBitsB{64};
    uint32_t effectValueA = 0;
    uint32_t effectValueB = 0;
};

// The current property context's character context (never null while the
// property context lives).
CharClientContext* CharCliGetContext();

uintptr_t CharCliContextCreate();
void CharCliContextDestroy(uintptr_t value);

// Tables by id: make index valid (zero-filled new entries), or log the
// refusal of an id at or past the table's limit and return null.
AgentEntry* CharCliAgentEntryGrow(CharClientContext* context, uint32_t agentId, const char* caller);
AgentPools* CharCliAgentPoolsGrow(CharClientContext* context, uint32_t agentId, const char* caller);
PlayerEntry* CharCliPlayerGrow(CharClientContext* context, uint32_t playerId, const char* caller);
MapMarker* CharCliMarkerGrow(CharClientContext* context, uint32_t markerId, const char* caller);
MonsterClass* CharCliMonsterClassGrow(CharClientContext* context, uint32_t index, const char* caller);
TitleEntry* CharCliTitleGrow(CharClientContext* context, uint32_t index, const char* caller);
