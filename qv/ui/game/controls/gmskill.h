// Skill texts and slot use: the free functions every window that shows or
// uses skills shares.
//
// A skill's description is composed as a coded string from string ids: an
// optional type prefix (the skill's type, elite and range qualifiers, or
// for attack skills the weapons and combo it belongs to), the body text
// with its three attribute-scaled numbers (light green when they grow
// with rank, a range of two numbers over a span of ranks), and the
// attribute or title the skill depends on.  Every text returned lives in
// the text system's frame buffers and is copied by callers that keep it.
//
// The module also tells whether a skill may be used in the current map
// (mission bars, elite areas, sealed decks) and uses a slot of the
// player's own skill bar on the first fitting target: the manual target,
// the character itself, then the automatic target.
//
// Skill ids arrive from server records (bars, effects, lists): an id of
// SKILLS or more is no skill here, logged, never an assertion.
#pragma once
#include <stdint.h>
#include <wchar.h>

enum : unsigned {
    GM_SKILL_PREF_FLAG_CONCISE = 50,     // concise descriptions
    GM_SKILL_RANK_TOP = 15,              // the rank of a value pair's second value
    GM_SKILL_RANK_GENERAL = 12,          // the top of a general description's range
    GM_SKILL_TEXT_NO_PREFIX = 1,         // GmSkillGetTypeTextId: no prefix
    GM_SKILL_TEXT_UNKNOWN = 3,           // a combination without a prefix text
};

// The whole description with the scaled values for the ranks low..high.
const wchar_t* GmSkillFormatDescription(unsigned skill, unsigned rankLow, unsigned rankHigh, bool concise);
// Ranks 0..12 (0..15 for a title skill); concise by preference flag 50.
const wchar_t* GmSkillGetDescription(unsigned skill);
// The same ranks with the caller's choice of concise or full.
const wchar_t* GmSkillGetDescriptionMode(unsigned skill, bool concise);
// At one rank; concise by preference flag 50.
const wchar_t* GmSkillGetDescriptionAtRank(unsigned skill, unsigned rank);
// The rank at which the agent uses the skill: its attribute's rank, or
// for a title skill the controlled character's title tier (0 for heroes).
unsigned GmSkillGetRank(unsigned skill, uint32_t agent);
// The prefix string id, GM_SKILL_TEXT_NO_PREFIX when there is none.
unsigned GmSkillGetTypeTextId(unsigned skill, bool ignoreQualifiers);
// The prefix text, qualifiers ignored.
const wchar_t* GmSkillGetTypeText(unsigned skill);
// The name of the skill's attribute, the empty text without one.
const wchar_t* GmSkillGetAttributeText(unsigned skill);
float GmSkillGetActivationTime(unsigned skill);
// Seconds (not negative) in quarters: "2½", "¼", "3"; 0 is the empty text.
const wchar_t* GmSkillFormatQuarters(float value);

bool SkillIsUsableHere(unsigned skill);
// Uses a slot (< 8) of the controlled character's own bar.
void GmSkillUseSlot(uint32_t agent, unsigned hotKey);

// Fields of the skill record that the interface reads and that the record
// keeps in its general data words.
struct ConstSkill;
uint32_t GmSkillGetAttackCompat(const ConstSkill* record);   // the weapon-mask word
unsigned GmSkillGetComboState(const ConstSkill* record);
unsigned GmSkillGetTargetKind(const ConstSkill* record);     // 0: needs no target
// The record of a skill id from outside, or null (logged) for an id of
// SKILLS or more.
const ConstSkill* GmSkillGetRecord(unsigned skill, const char* caller);
