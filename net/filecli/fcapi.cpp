// File client, request layer.  So far only the loading of a dependency
// table that the archive layer wrote is built; the other calls of the
// archive layer log "not built" and do nothing.
#include "net/filecli/fcapi.h"

#include "base/rtl/log.h"
#include "net/filecli/fcarchive.h"
#include "net/filecli/fcdep.h"

namespace {

// Steps of the run's dependency load.
bool s_depParsed;
bool s_depLoaded;

} // namespace

void FileCliReportCorrupt(unsigned fileId, unsigned baseId) {
    LogMsg(LOG_SEVERITY_WARNING, "FileCliReportCorrupt(%#x, %#x): not built", fileId, baseId);
}

unsigned FileCliDependencyFileDone(unsigned baseId, const void* data, unsigned bytes) {
    if (baseId != FILECLI_BASE_DEPS) {
        // Only the current table is loaded; an older one is kept as it is.
        LogMsg(LOG_SEVERITY_NOTE, "FileCli: dependency table %#x written, not loaded", baseId);
        return FCDEP_OK;
    }
    unsigned code = FcDepLoad(bytes, (const uint32_t*)data);
    if (code == FCDEP_OK) {
        s_depParsed = true;
        FcArchiveCleanup();
        s_depLoaded = true;
    }
    return code;
}

void FileCliCheckCorrupt(unsigned fileId, unsigned baseId, unsigned code) {
    if (code)
        LogMsg(LOG_SEVERITY_WARNING, "FileCliCheckCorrupt(%#x, %#x, %u): not built", fileId, baseId, code);
}

void FileCliUpdate(bool) { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "FileCliUpdate: not built"); }

PropContext* FileCliGetPropContext() { return nullptr; }
