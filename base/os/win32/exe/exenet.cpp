// Socket wrappers of the executable layer.
#include "base/os/win32/exe/exenet.h"

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeapi.h"

// The wrappers call the socket slots of the operation table.
int SocketConnect(unsigned* socketId, const NetAddr* addr, SocketNotifyProc notify, unsigned param,
                  const void* data, unsigned bytes, unsigned sendBufferSize,
                  unsigned recvBufferSize) {
    // The operation table must be set up before its slot is read. The wrappers below do not do
    // this themselves, so they rely on an earlier set-up.
    ExeApiInitialize();
    return ExeGetApi().socketConnect(socketId, addr, notify, param, data, bytes, sendBufferSize,
                                     recvBufferSize);
}

void SocketCancelConnect(SocketNotifyProc notify, unsigned socketId) {
    ExeGetApi().socketCancelConnect(notify, socketId);
}

int SocketSend(W9xSocket* socket, const void* data, unsigned bytes) {
    return ExeGetApi().socketSend(socket, data, bytes);
}

void SocketShutdown(W9xSocket* socket, bool postClose) { ExeGetApi().socketShutdown(socket, postClose); }
void SocketDestroy(W9xSocket* socket) { ExeGetApi().socketDestroy(socket); }
// The value is passed on without inversion: true asks for coalescing, that is TCP_NODELAY off, so
// a caller who wants small sends to leave at once passes false.
void SocketSetNoDelay(W9xSocket* socket, bool value) { ExeGetApi().socketSetNagle(socket, value); }
