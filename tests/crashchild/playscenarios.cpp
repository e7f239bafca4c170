// The event replay's fatal child (the test is EventPlay.UnusableFilesAreFatal
// in tests/engine/event/eventplay_test.cpp): a playback file that cannot be
// used ends the program with a crash report and its minidump.
#include <windows.h>

#include "base/os/win32/exe/exe.h"
#include "engine/event/event.h"
#include "support/testsupport.h"

// args: the playback file
CHILD_SCENARIO(EventPlaybackOpen) {
    if (argc < 1)
        return 2;
    ChildDismissCrashDialog();
    EventContextCreatePlayback([](const EventHdr&, const void*) {}, argv[0]);
    ExeMainWait();
    return 0;
}
