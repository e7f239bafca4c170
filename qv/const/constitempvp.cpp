// PvP item and unlock tables.  Their content comes with the item tables;
// until then every lookup fails, logged once.
#include "qv/const/constitempvp.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

const ConstItemPvp* ConstItemPvpGet(unsigned index) {
    if (index >= ITEM_PVP_ITEM_COUNT) {
        AssertFail("index < ITEM_PVP_ITEM_COUNT", __FILE__, __LINE__);
        return nullptr;
    }
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ConstItemPvpGet: PvP item table not built");
    return nullptr;
}

const ConstItemPvpUnlock* ConstItemPvpGetUnlock(unsigned unlockIndex) {
    if (unlockIndex >= ITEM_PVP_UNLOCK_COUNT) {
        AssertFail("unlockIndex < ITEM_PVP_UNLOCK_COUNT", __FILE__, __LINE__);
        return nullptr;
    }
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ConstItemPvpGetUnlock: PvP unlock table not built");
    return nullptr;
}
