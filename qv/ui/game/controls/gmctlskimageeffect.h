// The overlay children of the skill icon control: small frame procedures
// laid over the icon (adrenaline fill, duration bar, tint, key label,
// loading indicator, animation, idle glow, recharge clock, requirement
// marks and plain image overlays).  The icon control creates and destroys
// them, chooses their child ids and layers and sends them the messages
// below; each draws into the rectangle its content update gives it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Child messages.
enum : unsigned {
    SKILL_OVERLAY_MSG_SET_FILL = 70,            // child 1: const float* fraction
    SKILL_OVERLAY_MSG_SET_BLINK_TIMER = 71,     // child 1: const float* seconds
    SKILL_OVERLAY_MSG_SET_COLOR = 70,           // child 3: ARGB
    SKILL_OVERLAY_MSG_SET_DURATION = 71,        // child 3: const GmCtlSkillImageTime*
    SKILL_OVERLAY_MSG_SET_KEY = 70,             // child 6: key id (< 118)
    SKILL_OVERLAY_MSG_SET_RECHARGE = 70,        // child 12: const GmCtlSkillImageTime*
    SKILL_OVERLAY_MSG_GET_FAILED = 70,          // child 13: param2 = uint32_t* failure flag
    SKILL_OVERLAY_MSG_SET_REQUIREMENTS = 71,    // child 13: const SkillOverlayRequirements*, uint32_t* changed
};

enum : unsigned {
    SKILL_LINK_NONE = 6,
    SKILL_WEAPON_TYPE_NONE = 9,                 // SKILL_STIPULATIONS_WEAPON_TYPES
    SKILL_OVERLAY_KEY_NONE = 117,               // KEYS
    SKILL_OVERLAY_KEY_IMAGES = 22,
    SKILL_OVERLAY_ANIMATION_IMAGES = 16,
};

// Child 13's message 71.
struct SkillOverlayRequirements {
    uint32_t provided;      // provided combo link, 0-5, 6 none
    uint32_t required;      // required link, 0-4, 6 none
    uint32_t weaponType;    // 0-8, 9 none
    uint32_t failed;
};

int SkillOverlayCornerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayAdrenalineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayDurationProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayTintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlay5Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayKeyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayLoadingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlay8Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayAnimatedProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayCornerBProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayIdleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayClockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlayRequirementsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int SkillOverlay14Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The key label's image of a key id, -1 for none.
int SkillOverlayKeyImage(unsigned key);
// The adrenaline fill's blink: a timer of seconds, then stepped by dt; the
// shown fraction is 0 while blanked.
struct SkillOverlayBlink {
    float timer;            // +infinity: no blinking
    float nextBlink;
    bool blanked;
};
void SkillOverlayBlinkStart(SkillOverlayBlink* blink, float seconds);
// Returns true when the blanked state changed (or the timer ran out).
bool SkillOverlayBlinkStep(SkillOverlayBlink* blink, float dt);
// The duration bar's target value and rate for {remaining, total} on a bar
// of range r: false when the bar is to be emptied and stilled.
bool SkillOverlayDurationTarget(float remaining, float total, unsigned range, unsigned* value, float* rate);
