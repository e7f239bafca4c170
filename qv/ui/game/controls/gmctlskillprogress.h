// The skill progress control: a skill's icon with an action progress bar
// and three flashes over the icon, used by the party skill monitor and the
// skill activation warm-up bars.  The bar is laid out beside the icon when
// the control is wide, else under the icon, or above it while the control
// sits in the lower half of the screen.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON = 0x1000,    // no icon and no flashes

    GM_CTL_SKILL_PROGRESS_MSG_FLASH = 70,            // flash, the "done" skin
    GM_CTL_SKILL_PROGRESS_MSG_FLASH_FULL = 71,       // the same and a full bar
    GM_CTL_SKILL_PROGRESS_MSG_RESET = 72,            // stop, interrupted flashes
    GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL = 73,        // param2: uint32_t* out
    GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL = 74,        // param1: skill id
    GM_CTL_SKILL_PROGRESS_MSG_START = 75,            // param1: const float* seconds

    GM_CTL_SKILL_PROGRESS_CHILD_ICON = 0,
    GM_CTL_SKILL_PROGRESS_CHILD_FLASH_DONE = 1,
    GM_CTL_SKILL_PROGRESS_CHILD_FLASH_STOP = 2,
    GM_CTL_SKILL_PROGRESS_CHILD_FLASH_GLOW = 3,
    GM_CTL_SKILL_PROGRESS_CHILD_BAR = 4,

    GM_CTL_SKILL_PROGRESS_RATE = 1000,               // bar units per second
};

// Flash create record.
struct GmCtlSkillFlashCreate {
    uint32_t artFileId;
    uint32_t artWidth, artHeight;
    float margins[4];
    float fadeInSeconds;
    float opacity;
    float fadeOutSeconds;        // +infinity: stays
};

int GmCtlSkillProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmCtlSkillFlashProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The bar range of a start of `seconds`: ceil(seconds x 1000), 0 for a
// time that is not finite or not positive (an empty bar), at most
// 0xFFFFFFFF.
uint32_t GmCtlSkillProgressRange(float seconds);
// Whether a control of the size lays the bar beside the icon.
bool GmCtlSkillProgressIsWide(float width, float height);
