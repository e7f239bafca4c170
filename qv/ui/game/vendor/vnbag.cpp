// Merchant window bags: interim until the merchant window is built.
#include "qv/ui/game/vendor/vnbag.h"

#include "base/rtl/log.h"

unsigned VnBagPrefFlag(unsigned bag) {
    LogMsg(LOG_SEVERITY_WARNING, "VnBagPrefFlag (bag %u): not built", bag);
    return VN_BAG_PREF_NONE;
}
