// The player's own friend status.  The list of friends itself is kept by
// the rest of the friend module.
#include "qv/friend/friendapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "net/gamelib/gcapi.h"

namespace {
unsigned s_status;
}

void FriendSetPlayerStatus(unsigned status) {
    if (status >= FRIEND_STATUSES) {
        AssertFail("status < FRIEND_STATUSES", __FILE__, __LINE__);
        return;
    }
    s_status = status;
    GcFriendSendStatus(status);
}

unsigned FriendGetStatusValue() {
    return s_status;
}

void FriendTableReset() {
    LogMsg(LOG_SEVERITY_WARNING, "FriendTableReset: not built");
}
