// Sound scripts.  Not built yet: no script code can be built from a script
// file (its cache entry becomes invalid, so the play fails) and no context
// can be made; the calls on a context do nothing.  Each logs "not built"
// once.
#include "engine/sound/sndint.h"

#include "base/rtl/log.h"

namespace {

void NotBuilt(bool* noted, const char* what) {
    if (*noted)
        return;
    *noted = true;
    LogMsg(LOG_SEVERITY_WARNING, "Sound script: %s not built", what);
}

}  // namespace

HSndScriptCode SndScriptCodeCreate(HRiff, const wchar_t*) {
    static bool s_noted;
    NotBuilt(&s_noted, "script code");
    return nullptr;
}

HSndScriptContext SndScriptCreateContext(HSndScriptCode, const float*, float, unsigned) {
    static bool s_noted;
    NotBuilt(&s_noted, "script context");
    return nullptr;
}

unsigned SndScriptRun(HSndScriptContext) {
    static bool s_noted;
    NotBuilt(&s_noted, "script run");
    return 0;
}

void SndScriptStop(HSndScriptContext, unsigned) {}

void SndScriptSetPosition(HSndScriptContext, const float*) {}

void SndScriptSetVolume(HSndScriptContext, float) {}

float SndScriptGetLevel(HSndScriptContext) {
    return 0.0f;
}

void SndScriptSetLocal(HSndScriptContext, unsigned, int) {}

bool SndScriptTakeReverbMarker(HSndScriptContext) {
    return false;
}

void SndScriptReset(HSndScriptContext) {}
