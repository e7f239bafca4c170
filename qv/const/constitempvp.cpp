// PvP item and unlock tables.  The records are generated (constitemdata.cpp).
#include "qv/const/constitempvp.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

// Two lookups over constant tables. A bad index is reported and replaced by 0, so the result
// points to a record in either case; it belongs to the table and must not be freed.
const ConstItemPvp* ConstItemPvpGet(unsigned index) {
    if (!(index < ITEM_PVP_ITEM_COUNT)) {
        AssertFail("index < ITEM_PVP_ITEM_COUNT", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constItemPvp[index];
}

const ConstItemPvpUnlock* ConstItemPvpGetUnlock(unsigned unlockIndex) {
    if (!(unlockIndex < ITEM_PVP_UNLOCK_COUNT)) {
        AssertFail("unlockIndex < ITEM_PVP_UNLOCK_COUNT", __FILE__, __LINE__);
        unlockIndex = 0;
    }
    return &g_constItemPvpUnlock[unlockIndex];
}
