// Character objects.
#include "qv/char/cli/charcliobj.h"

#include "base/rtl/log.h"

void CharCliCreateCharObject(uint32_t agentId, uint32_t classId, uint32_t, AgentNotifyProc* outProc, void** outUser,
                             float*, uint32_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "CharCliCreateCharObject(%u, 0x%08X): not built", agentId, classId);
    if (outProc)
        *outProc = nullptr;
    if (outUser)
        *outUser = nullptr;
}
