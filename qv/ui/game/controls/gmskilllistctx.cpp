// Skill list context.  Each user (the controlled character, heroes 0-37)
// keeps a hash table of group-state records keyed by {pref type, sort
// method, group code} and a bit per attribute telling whether the
// character had points in it when last seen.  Records appear on the first
// toggle or the first deviation from the default and go only on reset.
#include "qv/ui/game/controls/gmskilllistctx.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"

namespace {

// Keeps the open or closed state of skill list groups and broadcasts each change. A read looks for
// a stored record and falls back to a computed default, so reading never creates one. Player
// toggles and attribute updates write to the same table, but an attribute update first passes a
// per-user bit, so only a change between no points and some points reaches the group state. Agents
// are turned into user indices on every call, and the table itself stores no agent ids. Key checks
// come before any table access, since the inner helpers index the user array without a test.
enum : unsigned { SKILL_LIST_CTX_NO_USER = GM_SKILL_LIST_CTX_USERS };

struct SkillListCtxKeyData {
    uint32_t prefType;
    uint32_t sortMethod;
    uint32_t groupCode;
};
// Hash reads the key as raw bytes. Padding between the words would carry undefined bytes into the
// hash, and two equal keys could then land in different places.
static_assert(sizeof(SkillListCtxKeyData) == 12, "group-state key: three words");

class SkillListCtxKey {
public:
    typedef SkillListCtxKeyData Lookup;
    // Must compare the same three words that Hash covers; a field added to one and not the other
    // breaks lookups.
    bool Equals(const Lookup& key) const {
        return m_key.prefType == key.prefType && m_key.sortMethod == key.sortMethod &&
               m_key.groupCode == key.groupCode;
    }
    static unsigned Hash(const Lookup& key) { return HashMix(&key, sizeof(key)); }
    unsigned KeyHash() const { return Hash(m_key); }

    SkillListCtxKeyData m_key = {};
};

struct SkillListCtxRecord : THashTableNode<SkillListCtxRecord, SkillListCtxKey> {
    SkillListCtxKeyData payload = {};
    // True means open. A record made by SkillListCtxFindOrCreate has this replaced by the default
    // of its key.
    bool state = true;
};

struct SkillListCtxUser {
    THashTable<SkillListCtxRecord, SkillListCtxKey> records;
    TBitArray attributes;

    ~SkillListCtxUser() { Clear(); }
    void Clear() {
        // Head is read again on each pass because the delete has just taken the previous record
        // out of the table.
        while (SkillListCtxRecord* record = records.Head())
            delete record;                          // unlinks itself
        records.Destroy();
        // The bits must go together with the records. If an old bit stayed set, the next refresh
        // would see no change for that attribute and leave its deck group at the closed default
        // although the character has points.
        attributes.Clear();
    }
};

struct SkillListContext {
    SkillListCtxUser users[GM_SKILL_LIST_CTX_USERS];
};

SkillListContext s_skillListContext;

// False only when all three conditions hold: deck, attribute sort and code 12 gives closed, while
// code 51 or the capture list gives open.
bool SkillListCtxDefault(unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    return !(prefType == GM_CTL_SKILL_LIST_PREF_TYPE_DECK && sortMethod == SKILL_LIST_SORT_ATTRIBUTE &&
             groupCode < GM_SKILL_LIST_CTX_ATTRIBUTES);
}

// GM_CTL_SKILL_LIST_PREF_TYPE_NONE (5) fails this check too, so a caller that accepts "none" has
// to handle it first. Callers still return on false after the assertion.
bool SkillListCtxCheckKey(unsigned prefType, unsigned sortMethod) {
    if (prefType >= GM_CTL_SKILL_LIST_PREF_TYPES) {
        AssertFail("m_prefType < GM_CTL_SKILL_LIST_PREF_TYPES", __FILE__, __LINE__);
        return false;
    }
    if (sortMethod >= SKILL_LIST_SORT_METHODS) {
        AssertFail("m_sortMethod < SKILL_LIST_SORT_METHODS", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The user of an agent: 0 for the controlled character, hero + 1 for an
// active hero below 38, else SKILL_LIST_CTX_NO_USER.
unsigned SkillListCtxUserOf(uint32_t agent) {
    // Tested first, because the controlled agent can also be 0 and the two would then match as
    // user 0.
    if (!agent)
        return SKILL_LIST_CTX_NO_USER;
    if (agent == CharCliGetControlledAgent())
        return 0;
    // Hero 0 becomes user 1 and hero 37 becomes user 38, the last index of the array; hero 38 has
    // no user.
    if (const ActiveHero* hero = CharCliFindHeroByAgent(agent))
        if (hero->hero < GM_SKILL_LIST_CTX_HEROES)
            return hero->hero + 1;
    return SKILL_LIST_CTX_NO_USER;
}

// Agents come from UI messages that carry server data: an agent without a
// user is logged and ignored.
unsigned SkillListCtxUserChecked(uint32_t agent, const char* caller) {
    const unsigned user = SkillListCtxUserOf(agent);
    if (user == SKILL_LIST_CTX_NO_USER)
        LogMsg(LOG_SEVERITY_WARNING, "%s: agent %u is neither the controlled character nor a hero; ignored",
               caller, agent);
    return user;
}

// The user must be below GM_SKILL_LIST_CTX_USERS: SKILL_LIST_CTX_NO_USER is 39, one past the end
// of the array.
SkillListCtxRecord* SkillListCtxFind(unsigned user, const SkillListCtxKeyData& key) {
    return s_skillListContext.users[user].records.Find(key);
}

SkillListCtxRecord* SkillListCtxFindOrCreate(unsigned user, const SkillListCtxKeyData& key) {
    if (SkillListCtxRecord* record = SkillListCtxFind(user, key))
        return record;
    SkillListCtxRecord* record = new SkillListCtxRecord();
    // The key is set before Add, since the record is found again by this key. It must not change
    // while the record is in the table.
    record->m_key = key;
    record->payload = key;
    // Starting from the default means that a first toggle inverts exactly what a read returned
    // before the record existed.
    record->state = SkillListCtxDefault(key.prefType, key.sortMethod, key.groupCode);
    s_skillListContext.users[user].records.Add(record);
    return record;
}

// The message lives on this function's stack, so a receiver must copy what it wants to keep.
void SkillListCtxBroadcast(uint32_t agent, const SkillListCtxKeyData& key, bool state) {
    GmSkillListGroupStateMsg msg = {agent, key.prefType, key.sortMethod, key.groupCode, state ? 1u : 0u};
    FrameBroadcastMessage(GM_SKILL_LIST_UI_GROUP_STATE, (uintptr_t)&msg, 0);
}

void SkillListCtxRefreshUser(uint32_t agent) {
    // The server reports a character's attributes on its own time: until
    // it has, there is nothing to follow.
    if (!AttribHasState(agent)) {
        // Leaving here gives one log line; otherwise each of the 51 updates below would write its
        // own.
        LogMsg(LOG_SEVERITY_WARNING, "SkillListContextRefresh: agent %u has no attribute state yet; skipped", agent);
        return;
    }
    // The test comes before the decrement, so the body sees 50 down to 0 and the unsigned counter
    // never wraps inside it.
    for (unsigned attribute = GM_SKILL_LIST_CTX_ATTRIBUTES; attribute-- > 0;)
        SkillListContextUpdateAttribute(agent, attribute);
}

}  // namespace

bool SkillListContextGetGroupState(uint32_t agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    // Has to precede the key check, which would assert on the pref type "none".
    if (!agent || prefType == GM_CTL_SKILL_LIST_PREF_TYPE_NONE)
        return true;
    if (!SkillListCtxCheckKey(prefType, sortMethod))
        return true;
    const SkillListCtxKeyData key = {prefType, sortMethod, groupCode};
    const unsigned user = SkillListCtxUserOf(agent);
    // A read for an agent without a user gets the default silently, whereas a toggle for the same
    // agent is logged and dropped.
    if (user == SKILL_LIST_CTX_NO_USER)
        return SkillListCtxDefault(prefType, sortMethod, groupCode);
    const SkillListCtxRecord* record = SkillListCtxFind(user, key);
    return record ? record->state : SkillListCtxDefault(prefType, sortMethod, groupCode);
}

void SkillListContextToggleGroupState(uint32_t agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode) {
    if (!SkillListCtxCheckKey(prefType, sortMethod))
        return;
    const unsigned user = SkillListCtxUserChecked(agent, "SkillListContextToggleGroupState");
    if (user == SKILL_LIST_CTX_NO_USER)
        return;
    const SkillListCtxKeyData key = {prefType, sortMethod, groupCode};
    // For a deck attribute group without a record, the new record starts closed, is flipped to
    // open and is broadcast as 1. A second toggle closes it again but keeps the record.
    SkillListCtxRecord* record = SkillListCtxFindOrCreate(user, key);
    record->state = !record->state;
    SkillListCtxBroadcast(agent, key, record->state);
}

void SkillListContextSetGroupState(unsigned user, unsigned prefType, unsigned sortMethod, uint32_t groupCode,
                                   bool state, uint32_t agent) {
    if (user >= GM_SKILL_LIST_CTX_USERS) {
        AssertFail("skillListUser < SkillListContext::SKILL_LIST_USERS", __FILE__, __LINE__);
        return;
    }
    if (!SkillListCtxCheckKey(prefType, sortMethod))
        return;
    const SkillListCtxKeyData key = {prefType, sortMethod, groupCode};
    SkillListCtxRecord* record = SkillListCtxFind(user, key);
    if (!record) {
        if (state == SkillListCtxDefault(prefType, sortMethod, groupCode))
            return;
        // The new record holds the default, which differs from the wanted state at this point, so
        // the comparison below lets the change and its broadcast through.
        record = SkillListCtxFindOrCreate(user, key);
    }
    if (record->state == state)
        return;
    record->state = state;
    // The agent serves only to fill the message; it is not checked against the user index.
    SkillListCtxBroadcast(agent, key, state);
}

void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute) {
    if (!agent) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillListContextUpdateAttribute: no agent (currentAgentId)");
        return;
    }
    if (attribute >= GM_SKILL_LIST_CTX_ATTRIBUTES) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillListContextUpdateAttribute: attribute %u of agent %u out of range",
               attribute, agent);
        return;
    }
    // Heroes of index 38 and more and agents without a user are no
    // skill-list users: their attributes are not followed.
    const unsigned user = SkillListCtxUserOf(agent);
    if (user == SKILL_LIST_CTX_NO_USER)
        return;
    if (!AttribHasState(agent)) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillListContextUpdateAttribute: agent %u has no attribute state yet; skipped",
               agent);
        return;
    }
    const AttribEntry* entry = CharCliGetAttribute(agent, attribute);
    // A missing entry counts as no points, the same as a value of 0.
    const bool hasPoints = entry && entry->value != 0;
    TBitArray* bits = &s_skillListContext.users[user].attributes;
    // Going from 0 to 3 points sets the bit and opens the group; going from 3 to 9 stops here, so
    // a group the player closed meanwhile stays closed; going back to 0 closes it.
    if (BitArrayTest(bits, attribute) == hasPoints)
        return;
    if (hasPoints)
        BitArraySet(bits, attribute);
    else
        BitArrayClear(bits, attribute);
    SkillListContextSetGroupState(user, GM_CTL_SKILL_LIST_PREF_TYPE_DECK, SKILL_LIST_SORT_ATTRIBUTE, attribute,
                                  hasPoints, agent);
}

void SkillListContextRefreshAgent(uint32_t agent) {
    if (SkillListCtxUserChecked(agent, "SkillListContextRefreshAgent") == SKILL_LIST_CTX_NO_USER)
        return;
    SkillListCtxRefreshUser(agent);
}

void SkillListContextRefresh() {
    if (const uint32_t controlled = CharCliGetControlledAgent())
        SkillListContextRefreshAgent(controlled);
    // Enumeration ends at the first null hero. Heroes without an agent or a user are skipped
    // before the call, so they cause no log line.
    for (unsigned i = 0; const ActiveHero* hero = CharCliEnumHeroes(i); ++i)
        if (hero->agent && SkillListCtxUserOf(hero->agent) != SKILL_LIST_CTX_NO_USER)
            SkillListCtxRefreshUser(hero->agent);
}

void SkillListContextRefreshPlayerAgent(const void* record) {
    // The record is read as pointer-sized words: the second word points to the pair of agent and
    // player id.
    const uintptr_t* words = static_cast<const uintptr_t*>(record);
    const uint32_t* hero = words ? reinterpret_cast<const uint32_t*>(words[1]) : nullptr;
    if (!hero) {
        LogMsg(LOG_SEVERITY_WARNING, "SkillListContextRefreshPlayerAgent: no hero record");
        return;
    }
    if (hero[1] == MissionCliGetPlayerId())
        SkillListContextRefreshAgent(hero[0]);
}

// Nothing is broadcast here, even for groups that fall back to a different default.
void SkillListContextReset() {
    for (SkillListCtxUser& user : s_skillListContext.users)
        user.Clear();
}
