// The guild service purchase page of the merchant window (service
// CHAR_TRANSACTION_GUILD_ADD_SERVICE).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Page frame procedure (create parameter: the service record).  Interim
// until the page is built: logs "not built" and makes no page.
int VnGuildAddServiceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
