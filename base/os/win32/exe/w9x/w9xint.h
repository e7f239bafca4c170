// Entries of the worker back end behind the file and socket slots of the
// operation table.
#pragma once
#include "base/os/win32/exe/exeapi.h"

// w9xfile
W9xFile* W9xFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                     unsigned flags, uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime);
W9xFile* W9xFileOpenEx(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                       unsigned access, unsigned share, unsigned disposition, unsigned attributes,
                       uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime);
void W9xFileClose(W9xFile* file, uint64_t size);
// The file as the target of its queued operations.
class W9xQueueTarget;
W9xQueueTarget* W9xFileQueueTarget(W9xFile* file);
unsigned W9xFileRead(W9xFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                     unsigned param);
unsigned W9xFileWrite(W9xFile* file, uint64_t offset, const void* buffer, unsigned bytes,
                      unsigned flags, unsigned param);
unsigned W9xFileFlush(W9xFile* file, unsigned notify, uint64_t truncateSize, unsigned param);
unsigned W9xFileMarker(W9xFile* file, unsigned notify, unsigned param);
bool W9xFileSetTime(W9xFile* file, uint64_t lastWriteTime);

// w9xsocket
int W9xSocketConnect(unsigned* socketId, const NetAddr* addr, SocketNotifyProc notify,
                     unsigned param, const void* data, unsigned bytes, unsigned sendBufferSize,
                     unsigned recvBufferSize);
void W9xSocketCancelConnect(SocketNotifyProc notify, unsigned socketId);
int W9xSocketSend(W9xSocket* socket, const void* data, unsigned bytes);
int W9xSocketSendNote(W9xSocket* socket, const void* data, unsigned bytes, unsigned param);
void W9xSocketShutdown(W9xSocket* socket, bool postClose);
void W9xSocketDestroy(W9xSocket* socket);
void W9xSocketSetNotifyProc(W9xSocket* socket, SocketNotifyProc notify);
void W9xSocketSetNagle(W9xSocket* socket, bool value);
// Stops the socket thread "W9xSock" when it runs (process exit).
void W9xSockStop();
