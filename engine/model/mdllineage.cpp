// Skeleton lineage combination (interim: the walk is being built).
#include "engine/model/mdllineage.h"
#include "base/rtl/log.h"

void MdlCombineLineage(const wchar_t*, const wchar_t*, HRiff, uint32_t, uint32_t, uint32_t,
                       TArray<MdlLineageRecord*>*, unsigned*, TArray<uint8_t>*) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlCombineLineage: not built");
}
bool MdlOpenLineageExpanded(const wchar_t*, const wchar_t*, MdlLineageRecord*) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlOpenLineageExpanded: not built");
    return false;
}
bool MdlOpenLineageStored(const wchar_t*, const wchar_t*, HFile*, HRiff*, const void**) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlOpenLineageStored: not built");
    return false;
}
bool MdlCheckPartialSkeleton(const uint8_t*, const uint8_t*, MdlLineageRecord*) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlCheckPartialSkeleton: not built");
    return false;
}
unsigned MdlCombineSequences(const TArray<MdlLineageRecord*>&, TArray<MdlSequenceEntry>*) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlCombineSequences: not built");
    return 0;
}
unsigned MdlWriteCombinedSequences(const TArray<MdlSequenceEntry>&, TArray<uint8_t>*) { return 0; }
unsigned MdlWriteCombinedEvents(const TArray<MdlSequenceEntry>&, TArray<uint8_t>*) { return 0; }
void MdlResolveSoundEvents(const wchar_t*, unsigned, const uint8_t*, unsigned, const MdlStoredSoundEvent*, unsigned,
                           const uint8_t*, unsigned, TArray<uint8_t>*) {
    LogMsg(LOG_SEVERITY_WARNING, "MdlResolveSoundEvents: not built");
}
void MdlReleaseLineage(TArray<MdlLineageRecord*>*) {}
