#include "qv/trade/cli/tradecli.h"

#include "base/rtl/log.h"

void TradeCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "TradeCliReset: not built");
}

bool TradeCliIsPartnerName(const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "TradeCliIsPartnerName: not built");
    return false;
}
