// Hero commanders: built with the party window; until then the queries log
// that they are not built and find nothing.
#include "qv/ui/game/gmherocommander.h"

#include "base/rtl/log.h"

const GmHeroCommander* GmHeroCommanderFind(uint32_t heroId) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmHeroCommanderFind (%u): not built", heroId);
    return nullptr;
}

uint32_t GmHeroCommanderGetSlot(unsigned slot) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmHeroCommanderGetSlot (%u): not built", slot);
    return 0;
}

const GmHeroCommander* GmHeroCommanderEnum(unsigned* cursor) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmHeroCommanderEnum (%u): not built",
                cursor ? *cursor : 0);
    return nullptr;
}

void GmHeroCommanderCreate(uint32_t heroId) {
    LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommanderCreate (%u): not built", heroId);
}

void GmHeroCommanderRemove(uint32_t heroId) {
    LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommanderRemove (%u): not built", heroId);
}

void GmHeroCommanderRebuild() {
    LogMsg(LOG_SEVERITY_WARNING, "GmHeroCommanderRebuild: not built");
}
