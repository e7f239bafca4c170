// Skill list context: which groups of the skill lists are open, per
// character (the controlled character and each hero), per list purpose
// (the "pref type") and per sort method, so that every list that shows the
// same character with the same grouping opens the same groups.  A list
// grouped by attribute in the deck builder opens exactly the attribute
// groups in which the character has points until the player toggles one.
//
// One static object, built before the program's main routine and
// destroyed at exit; a login empties it (SkillListContextReset).  Agents
// arrive in UI messages from server data: an agent that is neither the
// controlled character nor a hero below GM_SKILL_LIST_CTX_HEROES is
// ignored with a log line.
#pragma once
#include <stdint.h>

enum : unsigned {
    GM_SKILL_LIST_CTX_USERS = 39,            // user 0 the controlled character, 1-38 heroes 0-37
    GM_SKILL_LIST_CTX_HEROES = 38,
    GM_CTL_SKILL_LIST_PREF_TYPES = 5,        // 5: none
    GM_CTL_SKILL_LIST_PREF_TYPE_NONE = 5,
    GM_CTL_SKILL_LIST_PREF_TYPE_CAPTURE = 0,
    GM_CTL_SKILL_LIST_PREF_TYPE_DECK = 1,
    GM_CTL_SKILL_LIST_PREF_TYPE_TOME = 2,
    GM_CTL_SKILL_LIST_PREF_TYPE_LEARN = 3,
    GM_CTL_SKILL_LIST_PREF_TYPE_UNLOCK = 4,
    GM_SKILL_LIST_CTX_ATTRIBUTES = 51,       // attribute group codes 0-50; 51 none
    // A group state changed: param1 const GmSkillListGroupStateMsg*.
    GM_SKILL_LIST_UI_GROUP_STATE = 0x100001B3,
};

struct GmSkillListGroupStateMsg {
    uint32_t agent;
    uint32_t prefType;
    uint32_t sortMethod;
    uint32_t groupCode;
    uint32_t state;          // 1 open, 0 closed
};

// 1 (open) when the agent is 0 or the pref type is none; else the stored
// state or the default (closed for the deck builder's attribute groups,
// codes 0-50 of sort method 0; open otherwise).
bool SkillListContextGetGroupState(uint32_t agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode);
// Inverts the state and broadcasts GM_SKILL_LIST_UI_GROUP_STATE.
void SkillListContextToggleGroupState(uint32_t agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode);
// Stores the state for a user (< GM_SKILL_LIST_CTX_USERS) and broadcasts
// when it changed; a state equal to the default without a record changes
// nothing.
void SkillListContextSetGroupState(unsigned user, unsigned prefType, unsigned sortMethod, uint32_t groupCode,
                                   bool state, uint32_t agent);
// Follows whether the agent has points in the attribute (< 51): the
// deck builder's attribute group opens when points appear and closes when
// they go.
void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute);
// Every attribute of the agent, 50 down to 0.
void SkillListContextRefreshAgent(uint32_t agent);
// The controlled character and every active hero.
void SkillListContextRefresh();
// A hero-added UI record {party, {agent, player id}*}: refreshes the agent
// when the player is the local one.
void SkillListContextRefreshPlayerAgent(const void* record);
// Frees every record; the users stay.
void SkillListContextReset();
