// Reverb presets, reverb zones and occlusion.  Not built yet: no preset
// file loads (SoundLoadReverbPresets logs "not built" and fails), the
// environment reverb is never set, and occlusion leaves every sound
// unoccluded (the per-sound properties keep their defaults).
#include "engine/sound/sndint.h"

#include "base/rtl/log.h"

#include <string.h>

bool SoundLoadReverbPresets(const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "Sound reverb: presets not built");
    return false;
}

void SndReverbOff() {}

void SndReverbBlend() {}

void SndReverbFreePresets() {}

void SndReverbSoundDefaults(SndSoundReverbProps* props) {
    memset(props, 0, sizeof(*props));
}

void SndOcclusionBeginPass() {}

void SndOcclusionUpdate(const float*, int, SndSoundReverbProps*, float*, unsigned*) {}
