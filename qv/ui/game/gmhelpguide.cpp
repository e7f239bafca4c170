// Help guide: comes with the help window; until then its calls log that it
// is not built.
#include "qv/ui/game/gmhelpguide.h"

#include "base/rtl/log.h"

void HelpGuideCreate() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "HelpGuideCreate: not built"); }
void HelpGuideDestroy() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "HelpGuideDestroy: not built"); }
void HelpGuideClear() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "HelpGuideClear: not built"); }
void HelpGuideShowMission(unsigned missionId, unsigned mapKind) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "HelpGuideShowMission (%u, %u): not built", missionId,
                mapKind);
}
void HelpGuideShowSkill(unsigned skillId) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "HelpGuideShowSkill (%u): not built", skillId);
}
