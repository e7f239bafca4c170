// Floating labels (see gmlabel.h).  The label frame comes with the social
// windows of the game view; until then no label is made.
#include "qv/ui/game/gmlabel.h"

#include "base/rtl/log.h"

unsigned GmLabelCreate(unsigned parentId, unsigned childId, const GmLabelParams*) {
    LogMsg(LOG_SEVERITY_WARNING, "GmLabelCreate (parent %u, child %u): not built", parentId, childId);
    return 0;
}

void GmLabelShowMissionState(unsigned frame) {
    LogMsg(LOG_SEVERITY_NOTE, "GmLabelShowMissionState (frame %u): not built", frame);
}

void GmLabelClearAll() {
    LogMsg(LOG_SEVERITY_NOTE, "GmLabelClearAll: not built");
}
