// Program entry: raises the timer resolution, runs the client's start-up,
// waits for the shutdown signal and runs the client's shut-down.
#include "base/os/win32/exe/exe.h"

#include <windows.h>
#include <mmsystem.h>

int program_main() {
    // The finest period the multimedia timer offers, at least 1 ms.
    UINT period = 0;
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
        UINT wanted = caps.wPeriodMin ? caps.wPeriodMin : 1;
        if (wanted > caps.wPeriodMax)
            wanted = caps.wPeriodMax;
        if (timeBeginPeriod(wanted) == TIMERR_NOERROR)
            period = wanted;
    }

    ProgramStartup();
    ExeMainWait();
    ProgramShutdown();

    if (period)
        timeEndPeriod(period);
    return 0;
}
