// Socket slots of the worker back end: non-blocking TCP sockets whose
// notifications arrive as window messages on the hidden window
// "IoSelectWindow" of the thread "W9xSock".
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/w9x/w9xint.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"

namespace {

// A connect command is linked before its socket enters the table, so notes queue up behind it and
// ConnectCompletion only has to look at the head of the list.
enum : unsigned {
    COMMAND_CONNECT = 0,
    COMMAND_NOTE = 1,
};

// CONNECTED is set after the connected notification has returned and stays set after the close. A
// usable connection is therefore CONNECTED without DISCONNECTED, and the code tests both bits
// where that matters.
enum : unsigned {
    SOCKET_FLAG_CONNECTED = 0x1,
    SOCKET_FLAG_DISCONNECTED = 0x2,
    SOCKET_FLAG_SEND_FAILED = 0x4,   // a send failed: no more bytes are accepted
    SOCKET_FLAG_DESTROY_POSTED = 0x8,  // freed by "W9xSock" (set and read under s_lock)
};

// Window messages of "IoSelectWindow".
enum : UINT {
    // These two messages carry the id and not the object: a message that arrives after the socket
    // has left the table finds no row and does nothing.
    WM_SOCKET_CONNECT_COMPLETE = WM_USER,       // lParam = socket id
    WM_SOCKET_RUN_NOTES = WM_USER + 1,          // lParam = socket id
    // Carries the object itself, because its row is already out of the table when this is posted.
    WM_SOCKET_DESTROY = WM_USER + 2,            // lParam = socket object
    // One message number per socket for its network events, 0x8000 + n with n from 0 to 0x3FFF,
    // which gives 16384 different numbers before they repeat.
    WM_SOCKET_FIRST = 0x8000,
    WM_SOCKET_LAST = 0xBFFF,
};

// Work queued on a socket for "W9xSock". For a connect, valueA is the first byte of the initial
// data and valueB the error that kept the connect from starting (0: none). For a note, valueA is
// the caller's data pointer and valueB the byte count.
struct SocketCommand {
    TLink<SocketCommand> link;
    unsigned code;
    unsigned param;
    uintptr_t valueA;
    uintptr_t valueB;
};

// Critical section that is ready from construction on, so a static one needs no set-up call.
// Nothing leaves it at the end of a scope: every return path between Enter and Leave has to call
// Leave itself.
struct CritSect {
    CRITICAL_SECTION cs;
    CritSect() { InitializeCriticalSection(&cs); }
    ~CritSect() { DeleteCriticalSection(&cs); }
    void Enter() { EnterCriticalSection(&cs); }
    void Leave() { LeaveCriticalSection(&cs); }
};

}  // namespace

// One TCP connection, from the connect call until FreeSocket. Any thread may send; events, notes
// and notifications run on "W9xSock". The socket's own lock and s_lock are never held together,
// and the notify procedure is called with neither held, so it can call back into these functions.
// Keep it so, or two threads can deadlock.
class W9xSocket {
public:
    W9xSocket() : m_commands(LINK_OFFSET(SocketCommand, link)), m_sendBuffer(256) {
        InitializeCriticalSection(&m_lock);
    }
    ~W9xSocket() { DeleteCriticalSection(&m_lock); }

    bool IsConnected() const { return (m_flags & SOCKET_FLAG_CONNECTED) != 0; }
    bool IsDisconnected() const { return (m_flags & SOCKET_FLAG_DISCONNECTED) != 0; }
    bool IsDestroyPosted() const { return (m_flags & SOCKET_FLAG_DESTROY_POSTED) != 0; }
    // Sending threads and "W9xSock" set bits at the same time.
    void SetFlag(LONG bit) { InterlockedOr(&m_flags, bit); }
    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }

    // Guards the command list and the send buffer. The sends themselves also run under it, so the
    // bytes of two sending threads cannot mix and a write event cannot slip in between a partial
    // send and the buffering of its rest.
    CRITICAL_SECTION m_lock;
    TList<SocketCommand> m_commands;
    // Bytes accepted but not yet taken by the system, oldest first. While it holds anything, new
    // bytes have to go behind them.
    TArray<uint8_t> m_sendBuffer;
    unsigned m_msgId = 0;
    SocketNotifyProc m_notify = nullptr;
    unsigned m_id = 0;
    SOCKET m_handle = INVALID_SOCKET;
    volatile LONG m_flags = 0;      // changed only with interlocked operations
    // Bytes at the start of m_recvBuffer that the notify procedure has not consumed yet. Only
    // ReadEvent uses the two, on "W9xSock", so they need no lock.
    unsigned m_recvBytes = 0;
    uint8_t m_recvBuffer[SOCKET_RECV_BUFFER_BYTES];
    uintptr_t m_userWord = 0;
};

namespace {

// What the window procedure and the cancel call need to find a socket. Handle, message number and
// notify procedure are copies made at the connect, so a search does not have to touch the objects.
struct SocketRow {
    unsigned id;
    SOCKET handle;
    unsigned msgId;
    W9xSocket* object;
    SocketNotifyProc notify;
};

// Socket-layer state (under s_lock).
CritSect s_lock;
TArray<SocketRow> s_rows;
// Null before the thread has made its window and again once it stops; the posting functions test
// it under s_lock, so they do not post to a window that is being destroyed.
HWND s_window;
void* s_thread;
DWORD s_threadId;
// Manual reset, so that it releases every thread waiting for the window, however many connect at
// once. It lives until W9xSockStop.
HANDLE s_readyEvent;
unsigned s_lastSocketId;
unsigned s_socketCount;

void FreeCommand(SocketCommand* command) {
    command->~SocketCommand();
    FREE(command);
}

// The block is not zeroed, so each value is set here. Null when there is no memory.
SocketCommand* NewCommand(unsigned code, unsigned param, uintptr_t valueA, uintptr_t valueB) {
    void* block = ALLOC(sizeof(SocketCommand), 0);
    if (!block)
        return nullptr;
    SocketCommand* command = new (block) SocketCommand;
    command->code = code;
    command->param = param;
    command->valueA = valueA;
    command->valueB = valueB;
    return command;
}

// ---- the socket table (caller holds s_lock) -------------------------------------------

int FindRowById(unsigned id) {
    for (unsigned i = 0; i < s_rows.Count(); ++i)
        if (s_rows[i].id == id)
            return (int)i;
    return -1;
}

// Fills the gap with the last row instead of moving the rest: removing index 1 of A B C D leaves A
// D C. Row order means nothing, and an index kept from before the call may now name another
// socket.
void RemoveRowAt(unsigned index) {
    unsigned last = s_rows.Count() - 1;
    if (index != last)
        s_rows[index] = s_rows[last];
    s_rows.Truncate(last);
}

// Does nothing when the socket has no row, so it may be called again for one that was already
// removed.
void RemoveRow(W9xSocket* socket) {
    for (unsigned i = 0; i < s_rows.Count(); ++i) {
        if (s_rows[i].object == socket) {
            RemoveRowAt(i);
            return;
        }
    }
}

// The pointer is used after s_lock is left. That works because the callers run on "W9xSock", and
// while the window exists other threads leave the freeing of a socket to that same thread.
W9xSocket* FindSocketById(unsigned id) {
    s_lock.Enter();
    int index = FindRowById(id);
    W9xSocket* socket = index >= 0 ? s_rows[(unsigned)index].object : nullptr;
    s_lock.Leave();
    return socket;
}

// Posts the socket's own close event, so the close handling runs on "W9xSock".
void PostCloseEvent(W9xSocket* socket) {
    if (socket->m_handle == INVALID_SOCKET)
        return;
    s_lock.Enter();
    // Looks exactly like the system's own event, with message number, handle and FD_CLOSE, so the
    // window procedure needs no separate case. If the socket is closed before the message arrives,
    // its row is gone and the message is ignored.
    if (s_window)
        PostMessageW(s_window, socket->m_msgId, (WPARAM)socket->m_handle,
                     WSAMAKESELECTREPLY(FD_CLOSE, 0));
    s_lock.Leave();
}

void ShutdownBoth(W9xSocket* socket) {
    if (socket->m_handle != INVALID_SOCKET)
        shutdown(socket->m_handle, SD_BOTH);
}

// Sends bytes until all are gone or the system would block.  Partial sends
// are repeated: the write event is only posted again after a send that would
// block.  Returns the bytes sent, or -1 with *error set for a failed send.
int SendSome(SOCKET handle, const uint8_t* data, unsigned bytes, int* error) {
    unsigned total = 0;
    *error = 0;
    while (total < bytes) {
        int sent = send(handle, (const char*)data + total, (int)(bytes - total), 0);
        if (sent == SOCKET_ERROR) {
            int code = WSAGetLastError();
            if (code != WSAEWOULDBLOCK) {
                *error = code;
                return -1;
            }
            // Not an error: the bytes sent so far are returned and the caller keeps the rest for
            // the write event. With 5000 bytes of which the system takes 3000, the result is 3000.
            break;
        }
        if (sent <= 0)
            break;
        total += (unsigned)sent;
    }
    return (int)total;
}

// Sends what the send buffer holds; caller holds the socket's lock.  Returns
// the socket error of a failed send (0 on success or when it would block).
int FlushSendBuffer(W9xSocket* socket) {
    unsigned count = socket->m_sendBuffer.Count();
    if (!count)
        return 0;
    int error;
    int sent = SendSome(socket->m_handle, socket->m_sendBuffer.Ptr(), count, &error);
    if (sent < 0)
        return error;
    if ((unsigned)sent >= count) {
        socket->m_sendBuffer.Clear();
    } else if (sent > 0) {
        uint8_t* data = socket->m_sendBuffer.Ptr();
        // After a partial send the rest moves to the front: with 1000 bytes buffered and 300 sent,
        // 700 move down and the count becomes 700. The ranges overlap, hence memmove.
        memmove(data, data + sent, count - (unsigned)sent);
        socket->m_sendBuffer.Truncate(count - (unsigned)sent);
    }
    return 0;
}

// Frees everything of a socket: handle, commands, buffer, object.
void FreeSocket(W9xSocket* socket) {
    // The caller must have taken the socket out of the table first, since the handle value can be
    // given to a new socket as soon as it is closed. Commands still queued are dropped without a
    // notification.
    if (socket->m_handle != INVALID_SOCKET) {
        closesocket(socket->m_handle);
        socket->m_handle = INVALID_SOCKET;
    }
    while (SocketCommand* command = socket->m_commands.Head()) {
        socket->m_commands.Unlink(command);
        FreeCommand(command);
    }
    socket->m_sendBuffer.Clear();
    socket->~W9xSocket();
    FREE(socket);
}

// Takes the socket out of the table and frees it, unless its owner has
// already handed its destruction to "W9xSock".
void DestroySocket(W9xSocket* socket) {
    s_lock.Enter();
    RemoveRow(socket);
    // Read under the lock that W9xSocketDestroy holds while it sets the flag and posts. When the
    // flag is set, the posted message frees the object, and freeing it here as well would be a
    // double free.
    bool posted = socket->IsDestroyPosted();
    s_lock.Leave();
    if (!posted)
        FreeSocket(socket);
}

// ---- notifications (on "W9xSock") --------------------------------------------------

void RunNotes(W9xSocket* socket) {
    // Notes wait in the list until the socket is connected; a call that comes too early leaves
    // them there for a later one.
    if (!socket->IsConnected() || socket->IsDisconnected())
        return;
    for (;;) {
        // The lock is held only to take one command off the list, so the notify procedure may
        // queue further notes, which this loop then picks up as well.
        socket->Lock();
        SocketCommand* command = socket->m_commands.Head();
        if (command)
            socket->m_commands.Unlink(command);
        socket->Unlock();
        if (!command)
            return;
        if (command->code == COMMAND_NOTE) {
            SocketNoteInfo note = {};
            note.param = command->param;
            note.data = (const void*)command->valueA;
            note.bytes = (unsigned)command->valueB;
            // The note hands back the pointer the caller passed to the send, not a copy. A result
            // of 0 asks for the close; the loop still delivers the remaining notes.
            if (!socket->m_notify(socket, SOCKET_NOTIFY_NOTE, &note, &socket->m_userWord)) {
                ShutdownBoth(socket);
                PostCloseEvent(socket);
            }
        } else {
            ASSERT_MSG(false, "No valid case for switch variable 'command->code'");
        }
        FreeCommand(command);
    }
}

void CloseHandling(W9xSocket* socket);

// On "W9xSock": sends the buffered bytes; a send that fails closes the
// connection (the bytes are never reported as sent).
void FlushOrClose(W9xSocket* socket) {
    socket->Lock();
    int error = FlushSendBuffer(socket);
    if (error)
        socket->SetFlag(SOCKET_FLAG_SEND_FAILED);
    socket->Unlock();
    if (error) {
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: send failed (%d), closing socket %u", error,
               socket->m_id);
        // The close is handled right here. The event posted along with it then finds no row. The
        // owner may free the socket during CloseHandling, so it must stay the last use.
        ShutdownBoth(socket);
        PostCloseEvent(socket);
        CloseHandling(socket);
    }
}

// Reports the outcome of a connect exactly as long as its command is in the list. The connect
// event, a cancel, an early close and a failed start all end here; whichever comes first takes the
// command, and the later ones find none and return.
void ConnectCompletion(W9xSocket* socket) {
    if (socket->IsConnected() || socket->IsDestroyPosted())
        return;
    socket->Lock();
    SocketCommand* command = socket->m_commands.Head();
    if (command && command->code == COMMAND_CONNECT)
        socket->m_commands.Unlink(command);
    else
        command = nullptr;
    socket->Unlock();
    if (!command)
        return;

    SocketConnectInfo info = {};
    info.param = command->param;
    info.firstByte = (unsigned)command->valueA;
    int error = (int)command->valueB;    // set when the connect could not be started
    // A connect that never started has its error in the command, and its handle may be invalid, so
    // the system is asked only when that error is 0.
    if (!error) {
        int soError = 0;
        int length = sizeof(soError);
        if (getsockopt(socket->m_handle, SOL_SOCKET, SO_ERROR, (char*)&soError, &length))
            error = WSAGetLastError();
        else
            error = soError;
    }
    if (!error) {
        int length = sizeof(sockaddr_in);
        // SO_ERROR is also 0 while a connect is still pending. Having no peer then shows that it
        // is not connected, which is how the message of W9xSocketCancelConnect turns a pending
        // connect into a failed one. A connect that has already succeeded is reported as
        // connected.
        if (getpeername(socket->m_handle, (sockaddr*)&info.peer, &length)) {
            memset(&info.peer, 0, sizeof(info.peer));
            if (WSAGetLastError() == WSAENOTCONN)
                error = WSAENOTCONN;
        }
    }

    // On failure the procedure gets a null socket and knows the connect by info.param; the object
    // is destroyed right after.
    int result = socket->m_notify(error ? nullptr : socket,
                                  error ? SOCKET_NOTIFY_CONNECT_FAILED : SOCKET_NOTIFY_CONNECTED,
                                  &info, &socket->m_userWord);
    FreeCommand(command);
    if (error) {
        DestroySocket(socket);
        return;
    }

    // Set only after the notification: bytes the procedure sends from inside it are still
    // buffered, behind the initial data, and go out in order with the flush below.
    socket->SetFlag(SOCKET_FLAG_CONNECTED);
    if (!result) {
        ShutdownBoth(socket);
        PostCloseEvent(socket);
        CloseHandling(socket);
        return;
    }
    // Bytes buffered before the connection (the initial data and sends made
    // meanwhile) go out now; the write event sends what the system refuses.
    FlushOrClose(socket);
}

void CloseHandling(W9xSocket* socket) {
    // A close before the connection was reported is the end of the connect attempt, so it is
    // reported as that and not as a disconnect.
    if (!socket->IsConnected()) {
        ConnectCompletion(socket);
        return;
    }
    if (socket->IsDisconnected())
        return;
    // Must come before DISCONNECTED is set, since RunNotes does nothing afterwards: the owner gets
    // its outstanding notes before the disconnect.
    RunNotes(socket);
    // Without its row the socket gets no more events, so close events that are still in the
    // message queue cannot report the disconnect twice.
    s_lock.Enter();
    RemoveRow(socket);
    s_lock.Leave();
    socket->SetFlag(SOCKET_FLAG_DISCONNECTED);
    // The owner may destroy the socket from inside this notification (its
    // last reference goes with the close): nothing here or in any caller
    // touches the socket after it.
    socket->m_notify(socket, SOCKET_NOTIFY_DISCONNECTED, nullptr, &socket->m_userWord);
}

// Reads until the system has no more. The notify procedure sees all unconsumed bytes each time,
// old ones first, so it can leave an incomplete message in the buffer and wait for the rest.
void ReadEvent(W9xSocket* socket) {
    for (;;) {
        // A full buffer that the notify procedure did not consume ends the
        // connection like the peer's close.
        unsigned space = SOCKET_RECV_BUFFER_BYTES - socket->m_recvBytes;
        if (!space)
            break;
        int received = recv(socket->m_handle, (char*)socket->m_recvBuffer + socket->m_recvBytes,
                            (int)space, 0);
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return;
        if (received == SOCKET_ERROR || received == 0)
            break;    // peer closed, error, or a full buffer that nobody consumed

        socket->m_recvBytes += (unsigned)received;
        SocketDataInfo data = {};
        data.data = socket->m_recvBuffer;
        data.bytes = socket->m_recvBytes;
        int result = socket->m_notify(socket, SOCKET_NOTIFY_READ, &data, &socket->m_userWord);
        // With 100 bytes held and 60 consumed, 40 move to the front and the next recv writes
        // behind them. A consumed count above the bytes held just empties the buffer.
        if (data.consumed >= socket->m_recvBytes) {
            socket->m_recvBytes = 0;
        } else if (data.consumed) {
            socket->m_recvBytes -= data.consumed;
            memmove(socket->m_recvBuffer, socket->m_recvBuffer + data.consumed,
                    socket->m_recvBytes);
        }
        if (!result) {
            // The close notification follows even when the peer keeps its
            // side open.
            ShutdownBoth(socket);
            PostCloseEvent(socket);
            return;
        }
    }

    ShutdownBoth(socket);
    PostCloseEvent(socket);
    if (!socket->IsConnected())
        ConnectCompletion(socket);
    else
        CloseHandling(socket);
}

void WriteEvent(W9xSocket* socket) {
    if (!socket->IsConnected() || socket->IsDisconnected())
        return;
    FlushOrClose(socket);
}

// Runs on "W9xSock" for the posted requests and the network events alike, so the events of all
// sockets are handled one after the other.
LRESULT CALLBACK W9xSockWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SOCKET_DESTROY) {
        FreeSocket((W9xSocket*)lParam);
        return 0;
    }
    if (message == WM_SOCKET_CONNECT_COMPLETE) {
        if (W9xSocket* socket = FindSocketById((unsigned)lParam))
            ConnectCompletion(socket);
        return 0;
    }
    if (message == WM_SOCKET_RUN_NOTES) {
        if (W9xSocket* socket = FindSocketById((unsigned)lParam))
            RunNotes(socket);
        return 0;
    }
    if (message >= WM_SOCKET_FIRST && message <= WM_SOCKET_LAST) {
        W9xSocket* object = nullptr;
        s_lock.Enter();
        for (unsigned i = 0; i < s_rows.Count(); ++i) {
            // The message number alone is not enough, because numbers repeat after 16384 sockets;
            // the handle tells two sockets with the same number apart.
            if (s_rows[i].msgId == message && s_rows[i].handle == (SOCKET)wParam) {
                object = s_rows[i].object;
                break;
            }
        }
        s_lock.Leave();
        ASSERT_MSG(!object || !object->IsDisconnected(), "!object || !object->IsDisconnected()");
        // Another thread may have handed the socket over after s_lock was left. The object still
        // exists, as its destroy message can only be handled after this one.
        if (object && object->IsDestroyPosted())
            return 0;
        if (!object || object->IsDisconnected())
            return 0;
        switch (WSAGETSELECTEVENT(lParam)) {
            case FD_READ:
                ReadEvent(object);
                break;
            case FD_WRITE:
                WriteEvent(object);
                break;
            case FD_CONNECT:
                ConnectCompletion(object);
                break;
            case FD_CLOSE:
                CloseHandling(object);
                break;
            default:
                break;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

unsigned W9xSockThread(ExeThreadRec*) {
    ASSERT_MSG(!s_window, "!s_window");
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = W9xSockWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"IoSelectWindow";
    // The class stays registered when the thread ends, so a thread started after a stop finds it
    // already there.
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: RegisterClass() failed %#x",
               (unsigned)GetLastError());

    s_lock.Enter();
    HWND window = CreateWindowExW(0, L"IoSelectWindow", L"IoSelectWindow", 0, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
    if (!window)
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: CreateWindow() failed %#x",
               (unsigned)GetLastError());
    s_window = window;
    s_threadId = GetCurrentThreadId();
    // Set even when there is no window, or the threads waiting in EnsureSocketThread would hang;
    // they look at s_window to learn the result.
    SetEvent(s_readyEvent);
    s_lock.Leave();
    if (!window)
        return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Ends the loop before the message is dispatched, so the window is destroyed below, after
        // s_window has been cleared.
        if (msg.message == WM_CLOSE)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    s_lock.Enter();
    // W9xSockStop may have cleared it already, and a newer thread may have stored its own window,
    // which must stay.
    if (s_window == window)
        s_window = nullptr;
    s_lock.Leave();
    DestroyWindow(window);
    return 0;
}

// Starts "W9xSock" when needed and waits until its window exists; caller
// holds s_lock (left while waiting).  False when the window could not be made.
bool EnsureSocketThread() {
    if (!s_window && !s_thread) {
        ASSERT_MSG(!s_readyEvent, "!s_readyEvent");
        if (!s_readyEvent)
            s_readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!s_readyEvent) {
            LogMsg(LOG_SEVERITY_WARNING, "W9xSock: CreateEvent() failed %#x",
                   (unsigned)GetLastError());
            return false;
        }
        s_thread = ThreadCreate(W9xSockThread, nullptr, L"W9xSock");
        if (!s_thread) {
            CloseHandle(s_readyEvent);
            s_readyEvent = nullptr;
            return false;
        }
    }
    // Also reached by a caller that finds the thread started by another one but its window not
    // made yet. The lock has to be left, because the thread needs it to create the window. If that
    // failed, s_thread stays set and later calls return false at once.
    if (!s_window && s_thread) {
        HANDLE ready = s_readyEvent;
        s_lock.Leave();
        WaitForSingleObject(ready, INFINITE);
        s_lock.Enter();
    }
    return s_window != nullptr;
}

bool SetBufferSize(SOCKET handle, int option, unsigned bytes) {
    // Size 0 keeps the system's default and counts as success.
    if (!bytes)
        return true;
    int value = (int)bytes;
    if (!setsockopt(handle, SOL_SOCKET, option, (const char*)&value, sizeof(value)))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "W9xSock: setsockopt(%s) failed %#x",
           option == SO_SNDBUF ? "SO_SNDBUF" : "SO_RCVBUF", (unsigned)WSAGetLastError());
    return false;
}

// An address connect can use: family 2, a port and an address.
int CheckAddress(const NetAddr* addr) {
    if (!addr)
        return WSAEFAULT;
    if (addr->family != NET_ADDR_FAMILY_IPV4)
        return WSAEAFNOSUPPORT;
    if (!addr->port || !addr->address)
        return WSAEADDRNOTAVAIL;
    return 0;
}

}  // namespace

// Starts a connect. A result of 0 or WSAEWOULDBLOCK means it is under way. If *socketId is 0 on
// return, nothing was created and no notification follows; with an id, the outcome also comes
// through the notify procedure, even when an error is returned. That call can come before this
// function has returned or stored the id.
int W9xSocketConnect(unsigned* socketId, const NetAddr* addr, SocketNotifyProc notify,
                     unsigned param, const void* data, unsigned bytes, unsigned sendBufferSize,
                     unsigned recvBufferSize) {
    ASSERT_MSG(socketId, "socketId");
    ASSERT_MSG(notify, "notify");
    if (socketId)
        *socketId = 0;
    if (!notify)
        return WSAEINVAL;
    if (!data)
        bytes = 0;

    s_lock.Enter();
    if (!EnsureSocketThread()) {
        s_lock.Leave();
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: no socket window, connect refused");
        return WSAENETDOWN;
    }
    s_lock.Leave();

    // A malformed address never reaches connect: the connect fails through
    // the notify procedure like any other.
    int startError = CheckAddress(addr);
    if (startError) {
        wchar_t text[32] = L"(null)";
        if (addr)
            NetAddrToString(addr, text, 32, NET_ADDR_FORMAT_IP_PORT);
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: cannot connect to '%S' (family %u, error %d)", text,
               addr ? (unsigned)addr->family : 0u, startError);
    }

    SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET) {
        int error = WSAGetLastError();
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: socket() failed %#x", (unsigned)error);
        if (!startError)
            startError = error ? error : WSAENOTSOCK;
    } else {
        // Set before the connect, because the receive buffer size influences the window that TCP
        // negotiates when it connects.
        SetBufferSize(handle, SO_SNDBUF, sendBufferSize);
        SetBufferSize(handle, SO_RCVBUF, recvBufferSize);
    }

    void* block = ALLOC(sizeof(W9xSocket), 0);
    if (!block) {
        if (handle != INVALID_SOCKET)
            closesocket(handle);
        return WSAENOBUFS;
    }
    W9xSocket* socket = new (block) W9xSocket;
    socket->m_notify = notify;
    socket->m_handle = handle;
    unsigned firstByte = bytes ? ((const uint8_t*)data)[0] : 0;
    // The command and the initial data go in without the lock, as no other thread can find the
    // socket before its row is added.
    if (SocketCommand* command = NewCommand(COMMAND_CONNECT, param, firstByte, 0))
        socket->m_commands.LinkTail(command);
    if (bytes)
        socket->m_sendBuffer.Append((const uint8_t*)data, bytes);
    ASSERT_MSG(!socket->IsConnected() && !socket->IsDisconnected(),
               "!IsConnected() && !IsDisconnected()");

    s_lock.Enter();
    unsigned id = s_lastSocketId + 1;
    // Id 0 means "no socket", so the count goes from 0xFFFFFFFF on to 1.
    if (!id)
        id = 1;
    s_lastSocketId = id;
    socket->m_id = id;
    socket->m_msgId = WM_SOCKET_FIRST | (s_socketCount++ & 0x3FFF);
    SocketRow row = {id, handle, socket->m_msgId, socket, notify};
    // Has to come before WSAAsyncSelect and connect: their events can reach "W9xSock" at once and
    // are dropped when there is no row.
    s_rows.Add(row);
    HWND window = s_window;
    s_lock.Leave();

    int result = 0;
    if (!startError) {
        // Also makes the socket non-blocking, so a connect that has started normally returns
        // WSAEWOULDBLOCK, which is not treated as a failure below.
        if (WSAAsyncSelect(handle, window, socket->m_msgId,
                           FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)) {
            startError = WSAGetLastError();
            LogMsg(LOG_SEVERITY_WARNING, "W9xSock: WSAAsyncSelect() failed %#x",
                   (unsigned)startError);
        } else if (connect(handle, (const sockaddr*)addr, sizeof(sockaddr_in))) {
            result = WSAGetLastError();
            if (result != WSAEWOULDBLOCK) {
                startError = result;
                LogMsg(LOG_SEVERITY_WARNING, "W9xSock: connect() failed %#x", (unsigned)result);
            }
        }
    }
    if (startError) {
        // The connect cannot complete by itself: complete it as failed on
        // "W9xSock", so the notify procedure gets its code 0.
        socket->Lock();
        SocketCommand* command = socket->m_commands.Head();
        if (command && command->code == COMMAND_CONNECT)
            command->valueB = (uintptr_t)(unsigned)startError;
        socket->Unlock();
        PostMessageW(window, WM_SOCKET_CONNECT_COMPLETE, 0, (LPARAM)id);
        if (!result)
            result = startError;
    }
    if (socketId)
        *socketId = id;
    return result;
}

void W9xSocketCancelConnect(SocketNotifyProc notify, unsigned socketId) {
    s_lock.Enter();
    if (s_window) {
        for (unsigned i = 0; i < s_rows.Count(); ++i) {
            const SocketRow& row = s_rows[i];
            // Id 0 selects every socket with this notify procedure. Those already connected get
            // the message too, but ConnectCompletion ignores it for them.
            if (socketId ? row.id == socketId : row.notify == notify)
                PostMessageW(s_window, WM_SOCKET_CONNECT_COMPLETE, 0, (LPARAM)row.id);
        }
    }
    s_lock.Leave();
}

// Sends or buffers; false when the socket takes no more bytes (the close has
// been started).
static bool SendOrBuffer(W9xSocket* socket, const void* data, unsigned bytes) {
    // Null data counts as no bytes and succeeds as long as the socket still takes any.
    if (socket->IsDisconnected())
        return false;
    socket->Lock();
    if (socket->m_flags & SOCKET_FLAG_SEND_FAILED) {
        socket->Unlock();
        return false;
    }
    const uint8_t* bytesLeft = (const uint8_t*)data;
    unsigned countLeft = data ? bytes : 0;
    int error = 0;
    // Sending directly is allowed only with an empty buffer; otherwise the new bytes would
    // overtake the buffered ones. Before the connection everything is buffered.
    if (countLeft && socket->IsConnected() && !socket->m_sendBuffer.Count()) {
        int sent = SendSome(socket->m_handle, bytesLeft, countLeft, &error);
        if (sent > 0) {
            bytesLeft += sent;
            countLeft -= (unsigned)sent;
        }
    }
    if (error) {
        socket->SetFlag(SOCKET_FLAG_SEND_FAILED);
    } else if (countLeft && !socket->m_sendBuffer.Append(bytesLeft, countLeft)) {
        error = WSAENOBUFS;
        // Part of the data may already be out, so a lost rest would leave a gap in the stream. The
        // flag stops all later sends and the connection is closed.
        socket->SetFlag(SOCKET_FLAG_SEND_FAILED);
    }
    socket->Unlock();
    if (error) {
        // Bytes the connection lost: never report them as sent.
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: send failed (%d), closing socket %u", error,
               socket->m_id);
        // Only starts the close: this may be any thread, and the disconnect notification has to
        // come from "W9xSock". The lock is left by now, since PostCloseEvent takes s_lock.
        ShutdownBoth(socket);
        PostCloseEvent(socket);
        return false;
    }
    return true;
}

int W9xSocketSend(W9xSocket* socket, const void* data, unsigned bytes) {
    ASSERT_MSG(socket, "socket");
    if (!socket)
        return 0;
    return SendOrBuffer(socket, data, bytes) ? 1 : 0;
}

int W9xSocketSendNote(W9xSocket* socket, const void* data, unsigned bytes, unsigned param) {
    ASSERT_MSG(socket, "socket");
    if (!socket || !SendOrBuffer(socket, data, bytes))
        return 0;
    // The note says that the bytes were accepted, sent or buffered, not that the peer has them.
    // With null data nothing is sent, but the note is still queued.
    SocketCommand* command = NewCommand(COMMAND_NOTE, param, (uintptr_t)data, bytes);
    if (!command)
        return 0;
    socket->Lock();
    socket->m_commands.LinkTail(command);
    socket->Unlock();
    s_lock.Enter();
    if (s_window)
        PostMessageW(s_window, WM_SOCKET_RUN_NOTES, 0, (LPARAM)socket->m_id);
    s_lock.Leave();
    return 1;
}

// Without postClose the connection is only shut down, and the disconnect is reported when the
// system delivers its own close event.
void W9xSocketShutdown(W9xSocket* socket, bool postClose) {
    ASSERT_MSG(socket, "socket");
    if (!socket)
        return;
    ShutdownBoth(socket);
    if (postClose)
        PostCloseEvent(socket);
}

void W9xSocketDestroy(W9xSocket* socket) {
    if (!socket)
        return;
    ASSERT_MSG(socket->IsDisconnected() || !socket->IsConnected(),
               "IsDisconnected() || !IsConnected()");
    // "W9xSock" may be inside an event of this socket (a connect completing
    // while its owner gives up): from any other thread the socket leaves the
    // table now and "W9xSock" frees it after the event it is handling.
    s_lock.Enter();
    // On "W9xSock" itself, or when there is no window to post to, the socket is freed directly.
    bool handOver = s_window && s_threadId != GetCurrentThreadId();
    if (handOver) {
        RemoveRow(socket);
        socket->SetFlag(SOCKET_FLAG_DESTROY_POSTED);
        // Once this has succeeded the object belongs to "W9xSock" and may be freed at any moment,
        // so it is not touched again. If it fails, the flag is taken back, as DestroySocket would
        // otherwise leave the object to a message that never comes.
        if (!PostMessageW(s_window, WM_SOCKET_DESTROY, 0, (LPARAM)socket)) {
            InterlockedAnd(&socket->m_flags, ~(LONG)SOCKET_FLAG_DESTROY_POSTED);
            handOver = false;
        }
    }
    s_lock.Leave();
    if (!handOver)
        DestroySocket(socket);
}

// This back end cannot change a socket's notify procedure.
void W9xSocketSetNotifyProc(W9xSocket*, SocketNotifyProc) {
    ASSERT_MSG(false, "SocketSetNotifyProc");
}

void W9xSocketSetNagle(W9xSocket* socket, bool value) {
    ASSERT_MSG(socket, "socket");
    if (!socket || socket->m_handle == INVALID_SOCKET)
        return;
    // The option has the opposite sense: turning Nagle on means turning TCP_NODELAY off.
    BOOL noDelay = value ? FALSE : TRUE;
    if (setsockopt(socket->m_handle, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay,
                   sizeof(noDelay)))
        LogMsg(LOG_SEVERITY_WARNING, "W9xSock: setsockopt(TCP_NODELAY) failed %#x",
               (unsigned)WSAGetLastError());
}

void W9xSockStop() {
    s_lock.Enter();
    if (s_window) {
        // Posted messages are handled in order, so destroy requests posted earlier still run
        // before the loop ends.
        PostMessageW(s_window, WM_CLOSE, 0, 0);
        s_window = nullptr;
    }
    void* thread = s_thread;
    s_thread = nullptr;
    s_lock.Leave();
    // Joined without s_lock, which the thread takes on its way out; holding it here would
    // deadlock.
    ThreadJoin(thread);
    s_lock.Enter();
    if (s_readyEvent) {
        // Closed only after the thread has ended, since the thread sets it. With window, thread
        // and event all null again, a later connect can start a new thread.
        CloseHandle(s_readyEvent);
        s_readyEvent = nullptr;
    }
    s_lock.Leave();
}
