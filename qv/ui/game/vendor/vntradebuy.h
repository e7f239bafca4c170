// The trader buy page of the merchant window (service
// CHAR_TRANSACTION_TRADE_BUY): the trader's goods at quoted prices.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Page frame procedure (create parameter: the service record).  Interim
// until the page is built: logs "not built" and makes no page.
int VnTradeBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
