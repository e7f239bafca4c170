// The item client's item table.  The table is filled by the item messages,
// which are not handled yet: no item is known, and a lookup says so once.
#include "qv/item/cli/itemcli.h"

#include "base/rtl/log.h"

bool ItemCliItemExists(unsigned) {
    return false;
}

ItemCliData ItemCliGetData(unsigned itemId) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ItemCliGetData: item table not built (item %u)", itemId);
    return ItemCliData();
}
