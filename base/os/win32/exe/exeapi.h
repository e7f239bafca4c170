// The operation table of the executable layer.  Filled once at static
// initialization by the worker back end (ExeApiW9xFill); every wrapper of the
// layer calls through it.
#pragma once
#include <stddef.h>
#include <stdint.h>

class W9xFile;
class W9xSocket;
struct NetAddr;

// File completion procedure: (file, kind, record from its parameter field on,
// the file's user word).  Runs on the worker that ran the operation.
typedef int (*ExeFileNotifyProc)(W9xFile* file, unsigned kind, void* record, uintptr_t* userWord);
// Socket notify procedure: (socket or null, code, info record, user word).
typedef int (*SocketNotifyProc)(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord);

struct ExeApi {
    void (*shutdownSignal)();                                               // 0
    void (*mainWait)();                                                     // 1
    void (*initialize)();                                                   // 2
    void (*destroy)(unsigned timeoutMs);                                    // 3
    void (*sleep)(unsigned ms);                                             // 4
    void (*slot5)();                                                        // 5
    void* (*alloc)(size_t bytes);                                           // 6
    void (*free)(void* block);                                              // 7
    W9xFile* (*fileOpen)(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                         unsigned flags, uintptr_t userWord, uint64_t* size,
                         uint64_t* lastWriteTime);                          // 8
    W9xFile* (*fileOpenEx)(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                           unsigned access, unsigned share, unsigned disposition,
                           unsigned attributes, uintptr_t userWord, uint64_t* size,
                           uint64_t* lastWriteTime);                        // 9
    void (*fileClose)(W9xFile* file, uint64_t size);                        // 10
    unsigned (*fileRead)(W9xFile* file, uint64_t offset, void* buffer, unsigned bytes,
                         unsigned flags, unsigned param);                   // 11
    unsigned (*fileWrite)(W9xFile* file, uint64_t offset, const void* buffer, unsigned bytes,
                          unsigned flags, unsigned param);                  // 12
    unsigned (*fileFlush)(W9xFile* file, unsigned notify, uint64_t truncateSize,
                          unsigned param);                                  // 13
    unsigned (*slot14)();                                                   // 14
    bool (*ioWait)(W9xFile* file, unsigned opId, unsigned timeoutMs);       // 15
    unsigned (*fileMarker)(W9xFile* file, unsigned notify, unsigned param); // 16
    bool (*fileSetTime)(W9xFile* file, uint64_t lastWriteTime);             // 17
    int (*socketConnect)(unsigned* socketId, const NetAddr* addr, SocketNotifyProc notify,
                         unsigned param, const void* data, unsigned bytes,
                         unsigned sendBufferSize, unsigned recvBufferSize); // 18
    void (*socketCancelConnect)(SocketNotifyProc notify, unsigned socketId); // 19
    int (*socketSend)(W9xSocket* socket, const void* data, unsigned bytes); // 20
    int (*socketSendNote)(W9xSocket* socket, const void* data, unsigned bytes,
                          unsigned param);                                  // 21
    void (*socketShutdown)(W9xSocket* socket, bool postClose);              // 22
    void (*socketDestroy)(W9xSocket* socket);                               // 23
    void (*socketSetNotifyProc)(W9xSocket* socket, SocketNotifyProc notify); // 24
    void (*slot25)();                                                       // 25
    void (*socketSetNagle)(W9xSocket* socket, bool value);                  // 26
    unsigned (*slot27)();                                                   // 27
    void (*slot28)();                                                       // 28
    void (*slot29)();                                                       // 29
};
static_assert(sizeof(ExeApi) == 30 * sizeof(void*), "30 slots");

// The only back end: fills every slot (asserts that the table was empty).
void ExeApiW9xFill(ExeApi* api);

// The filled table, for the wrappers of the layer's other modules (exeio).
const ExeApi& ExeGetApi();
