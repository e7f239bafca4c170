// File client, request layer.  Not built yet: the calls of the archive
// layer log "not built" and do nothing.
#include "net/filecli/fcapi.h"

#include "base/rtl/log.h"
#include "net/filecli/fcdep.h"

void FileCliReportCorrupt(unsigned fileId, unsigned baseId) {
    LogMsg(LOG_SEVERITY_WARNING, "FileCliReportCorrupt(%#x, %#x): not built", fileId, baseId);
}

unsigned FileCliDependencyFileDone(unsigned baseId, const void*, unsigned) {
    LogMsg(LOG_SEVERITY_WARNING, "FileCliDependencyFileDone(%#x): not built", baseId);
    return FCDEP_ERROR_SHORT;
}

void FileCliCheckCorrupt(unsigned fileId, unsigned baseId, unsigned code) {
    if (code)
        LogMsg(LOG_SEVERITY_WARNING, "FileCliCheckCorrupt(%#x, %#x, %u): not built", fileId, baseId, code);
}

void FileCliUpdate(bool) { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "FileCliUpdate: not built"); }

PropContext* FileCliGetPropContext() { return nullptr; }
