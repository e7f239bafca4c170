// The skill unlock page of the merchant window (service
// CHAR_TRANSACTION_UNLOCK_SKILL).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Page frame procedure (create parameter: the service record).  Interim
// until the page is built: logs "not built" and makes no page.
int VnUnlockSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
