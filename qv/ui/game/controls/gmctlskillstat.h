// The skill stat control: one cost or timing of a skill (energy,
// adrenaline, activation, recharge, upkeep, sacrifice) as a number with
// its icon on the right, and a tool tip naming the stat.  Skill cards,
// skill list entries and the skill tool tip create one per stat they show.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "engine/frame/frame.h"

// Stat kinds (the create record's kind).
enum : unsigned {
    GM_CTL_SKILL_STAT_NONE_A = 0,
    GM_CTL_SKILL_STAT_ADRENALINE = 1,
    GM_CTL_SKILL_STAT_FIVE = 2,
    GM_CTL_SKILL_STAT_ENERGY = 3,
    GM_CTL_SKILL_STAT_SACRIFICE = 4,
    GM_CTL_SKILL_STAT_ACTIVATION = 5,
    GM_CTL_SKILL_STAT_RECHARGE = 6,
    GM_CTL_SKILL_STAT_UPKEEP = 7,
    GM_CTL_SKILL_STAT_NONE_B = 8,
    GM_CTL_SKILL_STAT_SECOND_COST = 9,
    GM_CTL_SKILL_STAT_TYPES = 10,

    GM_CTL_SKILL_STAT_CHILD_ICON = 0,
    GM_CTL_SKILL_STAT_CHILD_TEXT = 1,
    GM_CTL_SKILL_STAT_ART = 9131,            // 128 x 32, eleven 16 x 16 icons
    GM_CTL_SKILL_STAT_ENERGY_UPKEEP = 0x20000,
    GM_CTL_SKILL_STAT_NO_RECHARGE = 0x7FFFFFFF,
    GM_CTL_SKILL_STAT_ADRENALINE_STRIKE = 25,
};

// Create record.
struct GmCtlSkillStatCreate {
    uint32_t skillId;
    uint32_t kind;          // below GM_CTL_SKILL_STAT_TYPES
};

int GmCtlSkillStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The stat's coded text, its icon's image index and its tool tip's text.
const wchar_t* GmCtlSkillStatGetText(unsigned skill, unsigned kind);
unsigned GmCtlSkillStatGetImage(unsigned kind);
const wchar_t* GmCtlSkillStatGetTipText(unsigned skill, unsigned kind);
// The energy a skill costs (its energy step).
uint32_t GmCtlSkillStatGetEnergy(unsigned skill);
