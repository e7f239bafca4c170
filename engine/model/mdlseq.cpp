// Sequences: not built yet.  A model plays nothing, and no sequence is
// found, each logged once.
#include "engine/model/mdlseq.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

void ModelPlaySequenceIndex(HModel, uint32_t seqIndex, uint32_t) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ModelPlaySequenceIndex: not built (sequence %u)", seqIndex);
}

void ModelGetSequenceRange(HModel, uint32_t id, uint32_t* count, uint32_t* firstIndex) {
    if (!count || !firstIndex) {
        AssertFail(!count ? "seqCount" : "seqStartIndex", __FILE__, __LINE__);
        return;
    }
    *count = 0;
    *firstIndex = 0;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ModelGetSequenceRange: not built (sequence 0x%x)", id);
}
