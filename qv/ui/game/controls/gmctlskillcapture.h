// The skill capture burst: a three-second flash over a skill icon, child 2
// of the skill icon control (its message 70), which the skill bar sends
// when a slot receives a newly captured skill.  It takes no mouse input and
// destroys itself when it is over.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

static const float GM_CTL_SKILL_CAPTURE_SECONDS = 3.0f;

int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The burst's progress 0..1 and its opacity byte after `seconds`: fading
// in over the first 0.3 s, opaque up to 2.7 s, fading out to 3 s.
float GmCtlSkillCaptureProgress(float seconds);
uint32_t GmCtlSkillCaptureAlpha(float seconds);
