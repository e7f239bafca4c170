// Start menu: comes with the start-menu bar; until then no item is enabled
// and the query logs that it is not built.
#include "qv/ui/game/gmstartmenu.h"

#include "base/rtl/log.h"

bool GmStartMenuIsItemEnabled(unsigned item) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmStartMenuIsItemEnabled (%u): not built", item);
    return false;
}
