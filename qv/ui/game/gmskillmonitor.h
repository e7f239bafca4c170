// Skill monitor and warm-up bars: two heads-up elements that show skills
// in the act of being used.  The monitor (game view child 102) keeps one
// child per agent that used a skill, showing only the selected agent's
// bars; the warm-up element (child 104) shows the controlled character's
// activations of 1.5 s and more.  Both build their bars from the skill
// progress control.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // The game view's heads-up children.
    GM_SKILL_MONITOR_HUD_CHILD = 102,
    GM_SKILL_WARMUP_HUD_CHILD = 104,

    GM_SKILL_MONITOR_CHILD_FIRST = 0x1000000,   // + agent id (below 0xFFFFFF)
    GM_SKILL_MONITOR_CHILD_TERM = 0x1FFFFFF,
    GM_SKILL_MONITOR_FAST_FIRST = 0x1000000,    // bars of instant skills
    GM_SKILL_MONITOR_FAST_TERM = 0x1FFFFFF,
    GM_SKILL_MONITOR_WARMUP_FIRST = 0x2000000,  // bars of activations
    GM_SKILL_MONITOR_WARMUP_TERM = 0x2FFFFFF,

    // Global UI messages read here.
    GM_SKILL_MONITOR_UI_COMPLETED = 0x10000024,   // {agent, skill}
    GM_SKILL_MONITOR_UI_INSTANT = 0x10000025,     // {agent, skill}
    GM_SKILL_MONITOR_UI_INTERRUPTED = 0x10000026, // {agent, skill}
    GM_SKILL_MONITOR_UI_STARTED = 0x10000027,     // {agent, skill, float seconds, float}
    GM_SKILL_MONITOR_UI_VIEW_GONE = 0x10000008,   // {agent}
    GM_SKILL_MONITOR_UI_SELECTION = 0x10000020,   // the manual target at word 4
};

// Activations shorter than this show no warm-up bar.
const float GM_SKILL_WARMUP_MIN_SECONDS = 1.5f;
// A bar that hears neither completion nor interruption goes this long
// after its activation time, fading out over one second.
const float GM_SKILL_MONITOR_LINGER_SECONDS = 5.0f;

int GmSkillMonitorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmSkillWarmupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The monitor's child for an agent (0 when there is none).
unsigned GmSkillMonitorAgentChild(unsigned monitorFrame, uint32_t agent);
