// Music streams and music state.  Not built yet: there is never any music,
// so stopping, deleting, updating and re-applying volumes have nothing to
// act on, and the music add-on's start record is not kept.  The one call
// that would keep something logs "not built" once.
#include "engine/sound/sndint.h"

#include "base/rtl/log.h"

void SndMusicSetAddonState(unsigned, int) {
    static bool s_noted;
    if (!s_noted) {
        s_noted = true;
        LogMsg(LOG_SEVERITY_WARNING, "Sound music: add-on start record not built");
    }
}

void SndMusicStopAll() {}

void SndMusicDeleteAll() {}

void SndMusicUpdate() {}

void SndMusicUpdateTypeVolume(unsigned) {}
