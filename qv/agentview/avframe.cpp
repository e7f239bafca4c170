// Interims of the steps of modules not built yet.
#include "qv/agentview/avframe.h"

#include "base/rtl/log.h"

// Gives a set of agent-view steps and API targets bodies that do no work beyond logging a warning,
// so their callers can run before the real modules exist. Most of them pass their own name to one
// shared helper; those whose message carries an index or a count write to the log directly. No
// state is kept between calls, so the order of calls makes no difference, and unnamed parameters
// are ignored.
static void AvFrameNotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}

void AvDecalLoadTextures() {
    AvFrameNotBuilt("AvDecalLoadTextures");
}

void AvDecalUpdate(float) {
    AvFrameNotBuilt("AvDecalUpdate");
}

void AvDecalShutdown() {
    AvFrameNotBuilt("AvDecalShutdown");
}

void AvFootprintInitialize() {
    AvFrameNotBuilt("AvFootprintInitialize");
}

// The model list is left exactly as it came in, so footprints add nothing to what the caller
// draws.
void AvFootprintCollect(TArray<HGrModel>*) {
    AvFrameNotBuilt("AvFootprintCollect");
}

void AvFootprintShutdown() {
    AvFrameNotBuilt("AvFootprintShutdown");
}

void AvFootprintAdd(const MapPoint&, const MathVec3&, const MathVec2&, float, unsigned) {
    // Logged through the once-only call, keyed by this file and line, so repeated footprints do
    // not repeat the warning as the helper would.
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AvFootprintAdd: not built");
}

void AvMusicInitialize() {
    AvFrameNotBuilt("AvMusicInitialize");
}

void AvMusicUpdate(float) {
    AvFrameNotBuilt("AvMusicUpdate");
}

void AvMusicShutdown() {
    AvFrameNotBuilt("AvMusicShutdown");
}

void MannequinDraw(const MathVec3&, float, TArray<HGrModel>*) {
    AvFrameNotBuilt("MannequinDraw");
}

void AvFootprintMarkTrail(float, float) {
    AvFrameNotBuilt("AvFootprintMarkTrail");
}

void AvMusicTrackCharacter(unsigned, const MathVec3&, uint32_t) {
    AvFrameNotBuilt("AvMusicTrackCharacter");
}

void AvMusicUntrackCharacter(unsigned) {
    AvFrameNotBuilt("AvMusicUntrackCharacter");
}

void AvMusicNoteCombat() {
    AvFrameNotBuilt("AvMusicNoteCombat");
}

// ---- what the agent-view API forwards to ----

void MannequinSetup(unsigned index, uint32_t, unsigned count, const uint32_t*, const uint32_t*, const uint32_t*) {
    // Just the index and the count are reported; the three arrays are not read.
    LogMsg(LOG_SEVERITY_WARNING, "MannequinSetup(%u, %u items): not built", index, count);
}

void MannequinRemove(unsigned index) {
    LogMsg(LOG_SEVERITY_WARNING, "MannequinRemove(%u): not built", index);
}

void MannequinSetPlacement(unsigned index, const float*, const float*) {
    LogMsg(LOG_SEVERITY_WARNING, "MannequinSetPlacement(%u): not built", index);
}

void FlagSet(unsigned flag, const MapPoint&) {
    LogMsg(LOG_SEVERITY_WARNING, "FlagSet(%u): not built", flag);
}

void FlagClear(unsigned flag) {
    LogMsg(LOG_SEVERITY_WARNING, "FlagClear(%u): not built", flag);
}

void AvMusicPlayCue(unsigned cue) {
    LogMsg(LOG_SEVERITY_WARNING, "AvMusicPlayCue(%u): not built", cue);
}
