// Account client.
//
// The account features arrive with the game server's account messages,
// which this module does not keep yet: the getters log "not built" and
// answer that nothing is left.
#include "qv/account/cli/acctcli.h"

#include "base/rtl/log.h"

unsigned AcctCliGetUnlockRemaining(unsigned feature) {
    LogMsg(LOG_SEVERITY_WARNING, "AcctCliGetUnlockRemaining(%u): not built", feature);
    return 0;
}

void AcctCliForwardReset() {
    LogMsg(LOG_SEVERITY_WARNING, "AcctCliForwardReset: not built");
}

void AcctCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "AcctCliReset: not built");
}
