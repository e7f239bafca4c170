#include "qv/trade/cli/tradecli.h"

#include "base/rtl/log.h"

void TradeCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "TradeCliReset: not built");
}
