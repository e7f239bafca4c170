// Socket slots of the worker back end.
#include "base/os/win32/exe/w9x/w9xint.h"

#include "base/os/win32/exe/errdump/ederror.h"

// The socket operations are not built yet: each slot fails the assertion
// "Not implemented" and returns its failure value.
int W9xSocketConnect(unsigned* socketId, const NetAddr*, SocketNotifyProc, unsigned, const void*,
                     unsigned, unsigned, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    if (socketId)
        *socketId = 0;
    return -1;
}

void W9xSocketCancelConnect(SocketNotifyProc, unsigned) { ASSERT_MSG(false, "Not implemented"); }

int W9xSocketSend(W9xSocket*, const void*, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

int W9xSocketSendNote(W9xSocket*, const void*, unsigned, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

void W9xSocketShutdown(W9xSocket*, bool) { ASSERT_MSG(false, "Not implemented"); }
void W9xSocketDestroy(W9xSocket*) { ASSERT_MSG(false, "Not implemented"); }

// This back end cannot change a socket's notify procedure.
void W9xSocketSetNotifyProc(W9xSocket*, SocketNotifyProc) {
    ASSERT_MSG(false, "SocketSetNotifyProc");
}

void W9xSocketSetNagle(W9xSocket*, bool) { ASSERT_MSG(false, "Not implemented"); }

// No socket thread exists before the first connection.
void W9xSockStop() {}
