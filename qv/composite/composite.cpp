// Composite characters: their life in the client's context.  No composite
// exists yet (they come with the world agents); releasing them all empties
// the texture cache.
#include "qv/composite/compint.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

void CompositeReleaseAll() {
    CompositeCacheClear();
}

int CompositeGetSummary(const void* composite, CompositeSummary* out) {
    if (!out) {
        AssertFail("summary", __FILE__, __LINE__);
        return 0;
    }
    // Player composites are not built yet: there is never one to describe.
    (void)composite;
    memset(out, 0, sizeof(*out));
    return 0;
}

bool CompositeSetSlotItem(HComposite composite, unsigned slot, unsigned itemId, unsigned dye) {
    if (slot >= COMPOSITE_SLOTS) {
        AssertFail("slot < arrsize(m_slotItemId)", __FILE__, __LINE__);
        return false;
    }
    LogMsg(LOG_SEVERITY_NOTE, "CompositeSetSlotItem: composites not built (composite %p, slot %u, item %u, dye %u)",
           (void*)composite, slot, itemId, dye);
    return false;
}
