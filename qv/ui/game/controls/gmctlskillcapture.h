// The skill capture burst: a three-second flash over a skill icon, child 2
// of the skill icon control (its message 70).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
