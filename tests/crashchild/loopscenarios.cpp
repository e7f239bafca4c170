// The event loop's crashing child (the test is
// EventLoop.CrashInAStepReportsTheGameContext in
// tests/engine/event/eventloop_test.cpp): a fault inside a frame step ends
// the program with a crash report, its game context section and a minidump.
#include <windows.h>
#include <stdint.h>

#include "base/os/win32/exe/exe.h"
#include "engine/event/event.h"
#include "support/testsupport.h"

CHILD_SCENARIO(EventLoopCrashInStep) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    EventContextCreate([](const EventHdr&, const void*) {
        EventContextSetMapId(7);
        EventSetHandler(EVENT_FRAME, [](const EventHdr&, const void*) {
            volatile uintptr_t address = 0x10;
            *(volatile int*)address = 1;
        }, 0);
    }, 0, nullptr, nullptr);
    ExeMainWait();
    return 0;
}
