// Client shell: start-up, shut-down and the handlers of the client's event
// context.
#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/random.h"
#include "base/rtl/rtltime.h"
#include "engine/event/event.h"
#include "qv/download/dnarchive.h"
#include "qv/main/program.h"

namespace {

// Frame-rate cap of the client while its window is in the background.
const unsigned MAIN_CLI_BACKGROUND_FPS = 60;

void MainCliOnQuit(const EventHdr& hdr, const void*) {
    ASSERT(hdr.bytes == 0);
    EventQuit();
}

void MainCliOnTick(const EventHdr& hdr, const void*) {
    ASSERT(hdr.bytes == sizeof(unsigned));
    EventSetFrameRateLimit(MAIN_CLI_BACKGROUND_FPS);
}

void MainCliOnDeviceError(const EventHdr& hdr, const void*) {
    ASSERT(hdr.bytes == 0);
    EventContextPostQuit();
}

// Seeds the context's random generator from the clock.
void MainCliSeedRandom() {
    uint64_t t = TimeGetFileTime();
    unsigned hi = (unsigned)(t >> 32);
    unsigned lo = (unsigned)t;
    unsigned a = (unsigned)(t >> 10) ^ ~lo;
    unsigned b = ~hi ^ lo;
    RandSeed(HashMix(&a, sizeof(a)), HashMix(&b, sizeof(b)));
}

// Event 4: the client's context has started.
void MainCliOnStart(const EventHdr&, const void*) {
    EventSetHandler(EVENT_QUIT, MainCliOnQuit, 0);
    EventSetHandler(EVENT_TICK, MainCliOnTick, 0);
    EventSetHandler(EVENT_DEVICE_ERROR, MainCliOnDeviceError, 0);
    EventSetFrameRateLimit(MAIN_CLI_BACKGROUND_FPS);
    MainCliSeedRandom();
}

// Whether start-up took a user of the client data archive.
bool s_archiveOpened;

}  // namespace

void ProgramStartup() {
    // The client data archive opens on the main thread before the event
    // context exists; without it the client cannot run.
    s_archiveOpened = true;
    if (!DnArchiveOpen(true)) {
        EventQuit();
        return;
    }
    EventContextCreate(MainCliOnStart, 0, nullptr, nullptr);
}

void ProgramShutdown() {
    if (s_archiveOpened) {
        s_archiveOpened = false;
        DnArchiveRelease();
    }
}
