// Sequences, blending and deformers.
#include "engine/model/mdlseq.h"

#include "base/rtl/log.h"
#include "engine/model/intern.h"

void ModelPlaySequence(HModel, uint32_t, uint32_t) {}
void ModelPlaySequenceIndex(HModel, uint32_t, uint32_t) {}
void ModelPlaySequenceTimed(HModel, uint32_t, float, float, float, float, float) {}
void ModelPlaySequenceBlend(HModel, uint32_t, float, uint32_t) {}
void ModelSetSequenceTime(HModel, uint32_t, float) {}
void ModelStopSequence(HModel, uint32_t) {}
void ModelGetSequenceRange(HModel, uint32_t, uint32_t* count, uint32_t* firstIndex) {
    *count = 0;
    *firstIndex = 0;
}
void ModelQuerySequence(HModel, uint32_t, ModelSequenceInfo* data) {
    *data = {};
}
const ModelSequenceEvent* ModelGetSequenceEvents(HModel, uint32_t, uint32_t* count) {
    *count = 0;
    return nullptr;
}
void ModelGetSequenceIds(HModel, TArray<uint32_t>*) {}
void ModelSetFallbackSequences(uint32_t, const uint32_t (*)[2]) {}
const MdlSequence* ModelSeqFind(const CModel*, uint32_t) {
    return nullptr;
}
void ModelSeqPlay(CModel*, const MdlSequence*, uint32_t) {}
bool ModelSeqSlotStep(ModelSeqSlot*, int32_t, ModelSeqWindows* windows) {
    windows->count = 0;
    return false;
}
float ModelSeqAdvance(CModel*, int32_t) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ModelSeqAdvance: not built");
    return 0;
}
float ModelSeqRamp(const CModel*) {
    return 1;
}
