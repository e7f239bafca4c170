// The match display of the game view.
#include "qv/ui/game/gmmatch.h"

#include "base/rtl/log.h"

bool GmMatchCreate(unsigned frame) {
    (void)frame;
    LogMsg(LOG_SEVERITY_NOTE, "GmMatch: the match display is not built");
    return false;
}
