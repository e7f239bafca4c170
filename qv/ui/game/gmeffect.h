// Effects monitor and effect icons.  The monitor shows, as a grid of
// icons, what currently affects one agent: its skill effects (one icon per
// skill, counting every instance), three special icons (mission progress,
// the pending value, morale) or, in upkeep mode, the effects the agent
// maintains on others.  The game view creates two for the controlled
// character ("Effects", child 75, and "SkillUpkeep", child 103); the
// commander windows create more for their agents.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Container styles.
    GM_EFFECT_STYLE_FIXED_SIZE = 0x1000,   // the size query returns the proposal
    GM_EFFECT_STYLE_UPKEEP = 0x2000,
    GM_EFFECT_STYLE_SMALL = 0x4000,        // small icons (a smaller pop)

    // Container messages.
    GM_EFFECT_MSG_SET_AGENT = 70,          // param1: agent id (0 = none)
    GM_EFFECT_MSG_SET_SIZE_LIMIT = 71,     // param1: const float* icon size limit

    // Icon messages (from the container).
    GM_EFFECT_ICON_MSG_ACTIVATE = 70,      // pop in
    GM_EFFECT_ICON_MSG_PLACEMENT = 71,     // param1: placement bits
    GM_EFFECT_ICON_MSG_FIRST_INSTANCE = 72,// param1: const BuffTarget*

    // Placement bits.
    GM_EFFECT_PLACE_RIGHT = 0x1,
    GM_EFFECT_PLACE_LOWER = 0x2,
    GM_EFFECT_PLACE_TALL = 0x4,

    // Child codes.
    GM_EFFECT_CHILD_MISSION = 1,
    GM_EFFECT_CHILD_PENDING = 2,
    GM_EFFECT_CHILD_MORALE = 3,
    GM_EFFECT_CHILD_SKILL_FIRST = 4,             // + skill id
    GM_EFFECT_CHILD_SKILL_TERM = 0x1000004,
    GM_EFFECT_CHILD_UPKEEP_FIRST = 0x1000004,    // + buff id
    GM_EFFECT_CHILD_UPKEEP_TERM = 0x2000004,

    // The game view's heads-up children.
    GM_EFFECT_HUD_CHILD_EFFECTS = 75,
    GM_EFFECT_HUD_CHILD_UPKEEP = 103,
    GM_EFFECT_HUD_STYLES_EFFECTS = 0x1000,
    GM_EFFECT_HUD_STYLES_UPKEEP = 0x3000,

    GM_EFFECT_SKILL_MISSION = 1912,        // the mission-progress effect
    GM_EFFECT_GROUP_UNSORTED = 14,
    GM_EFFECT_PREF_NO_TIPS = 51,           // preference flag: no effect tool tips
    GM_EFFECT_UI_PREF_FLAG = 0x1000013F,   // {flag, value}

    // Icon children.
    GM_EFFECT_ICON_CHILD_FLOATER = 0,      // special and upkeep icons
    GM_EFFECT_ICON_CHILD_SKILL_IMAGE = 0,  // skill-effect icon
    GM_EFFECT_ICON_CHILD_SKILL_FLOATER = 1,
    GM_EFFECT_ICON_CHILD_IMAGE = 1,        // special icons and upkeep icons
    GM_EFFECT_ICON_CHILD_BAR = 2,          // mission progress
    GM_EFFECT_ICON_CHILD_TEXT = 2,         // pending and morale
    GM_EFFECT_ICON_CHILD_COUNT = 3,        // mission progress

    GM_EFFECT_NOTIFY_ACTIVATE = 6,         // icon to container: sort me, pop me
    GM_EFFECT_NOTIFY_REMOVE = 7,           // icon to container: destroy me

    // Archive art of the special icons.
    GM_EFFECT_ART_MISSION = 293028,
    GM_EFFECT_ART_PENDING = 193167,
    GM_EFFECT_ART_MORALE_BOOST = 32745,
    GM_EFFECT_ART_MORALE_PENALTY = 32746,
};

const float GM_EFFECT_SIZE_LIMIT = 52.0f;

// Create record of every icon: the agent, the skill of a skill-effect icon,
// the maintained buff of an upkeep icon {skill, value, buff id, target}.
struct GmEffectIconCreate {
    uint32_t agent;
    uint32_t skillId;
    uint32_t buffSkill, buffValue, buffId, buffTarget;
};

// The container (a plain frame procedure).
int GmEffectMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The icons the container creates.
int GmEffectSkillIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmEffectUpkeepIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmEffectMissionIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmEffectPendingIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmEffectMoraleIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The sort group of a skill type (14 when it has none).
unsigned GmEffectSortGroup(unsigned skillType);
// The size the container answers for a proposal with n icons: the icon
// size s = max(1, min(w, h, limit)); per line and lines from the proposal
// (a line count below one counts 1).
void GmEffectSizeQuery(float w, float h, float limit, unsigned n, float* outW, float* outH);

// State of a skill-effect icon for tests: the level shown, the instance
// count, and the countdown.
struct GmEffectSkillIconState {
    unsigned level;
    unsigned instances;
    float total, elapsed, duration, nextBlink;
};
bool GmEffectGetSkillIconState(unsigned iconFrame, GmEffectSkillIconState* out);
// The text the morale icon shows ("-10%"), empty when none.
const wchar_t* GmEffectMoraleText(unsigned iconFrame);
