// Mixer kit sound device.  Not built yet: the getter hands out the null
// device, whose Initialize fails, so a start that asks for this device runs
// without sound.
#include "engine/sound/snddev.h"

#include "base/rtl/log.h"

ISoundDevice* FmodDevGet() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Sound: mixer kit device not built");
    return NullDevGet();
}
