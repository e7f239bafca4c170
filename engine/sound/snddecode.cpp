// Decode thread, decode tasks and level meter.  Not built yet: the decode
// side does not start (so a sound start logs "Sound decode thread failed to
// init" and sound stays off), no task can be made, and there is nothing to
// complete or fade.  Each call that would need it logs "not built" once and
// fails.
#include "engine/sound/sndint.h"

#include "base/rtl/log.h"

namespace {

void NotBuilt(bool* noted, const char* what) {
    if (*noted)
        return;
    *noted = true;
    LogMsg(LOG_SEVERITY_WARNING, "Sound decode: %s not built", what);
}

}  // namespace

bool SndDecodeStart() {
    static bool s_noted;
    NotBuilt(&s_noted, "decode thread");
    return false;
}

void SndDecodeStop() {
    // Nothing was started.
}

HDecodeTask SndDecodeCreateTask(HFile, const void*, unsigned, unsigned, CSndLevelMeter*) {
    static bool s_noted;
    NotBuilt(&s_noted, "decode task");
    return nullptr;
}

void SndDecodeCreateFade(SndDevSound, unsigned, int) {
    static bool s_noted;
    NotBuilt(&s_noted, "fade-out task");
}

bool SndDecodePoll(HDecodeTask* task, SndDevSound* sound, unsigned* bytes, WAVEFORMATEX*) {
    static bool s_noted;
    NotBuilt(&s_noted, "task poll");
    // No task exists: as for a task that is gone, the handle is cleared.
    ASSERT_MSG(task, "handle");
    if (sound)
        *sound = nullptr;
    if (bytes)
        *bytes = 0;
    if (task) {
        HandleCloseSafe(*task);
        *task = nullptr;
    }
    return true;
}

void SndDecodeSetCompletion(HDecodeTask, void (*fn)(void*), void* user) {
    // No task exists: the completion runs at once, as for a finished task.
    if (fn)
        fn(user);
}

void SndDecodeUpdate() {
    // No task can finish.
}

unsigned SndDecodeGetRunningCount() {
    return 0;
}

CSndLevelMeter* SndLevelMeterCreate() {
    static bool s_noted;
    NotBuilt(&s_noted, "level meter");
    return nullptr;
}

void SndLevelMeterRelease(CSndLevelMeter*) {}

void SndLevelMeterResetRead(CSndLevelMeter*) {}

float SndLevelMeterAdvance(CSndLevelMeter*, unsigned) {
    return 0.0f;
}
