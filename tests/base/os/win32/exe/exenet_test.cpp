#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <string.h>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exenet.h"
#include "base/os/win32/exe/w9x/w9xint.h"
#include "base/rtl/log.h"
#include "base/services/netaddr.h"
#include "support/tcppeer.h"
#include "support/testsupport.h"

namespace {

// Reads every log line written while it lives.
struct LogWatch {
    LogQueue* queue = LogQueueOpen(0);
    ~LogWatch() { LogQueueClose(queue); }
    // Drains the queue into lines before searching, so a line picked up by one call can still be
    // found by a later call with another text. It does not wait: the line must already have been
    // written.
    bool Saw(const wchar_t* part) {
        int severity;
        while (const wchar_t* text = LogQueueRead(queue, &severity))
            lines.push_back(text);
        for (const std::wstring& line : lines)
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    std::vector<std::wstring> lines;
};

// ---- the test's own peer on 127.0.0.1 -------------------------------------------

struct Listener : TestListener {
    NetAddr addr = {};
    // Copies the IPv4 socket address over the start of NetAddr, which relies on both having the
    // same layout there. Address and port stay in network byte order, which is why tests compare
    // the address with htonl(INADDR_LOOPBACK).
    Listener() { memcpy(&addr, &(TestListener::addr), sizeof(sockaddr_in)); }
};

// ---- the notify procedure ----------------------------------------------------------

struct Event {
    // One notification, copied out because the info record belongs to the caller of Notify. Fields
    // that do not apply to the code stay zero or empty; param serves both connect and note
    // notifications.
    unsigned code;
    W9xSocket* socket;
    unsigned param;
    unsigned firstByte;
    NetAddr peer;
    std::string data;
    unsigned noteBytes;
    DWORD thread;
};

// Shared by the test thread and the socket thread. The lock covers events and received; the
// behaviour settings are plain fields, so a test gives them their values before the step that
// triggers the notification they affect.
struct NetRecorder {
    std::mutex lock;
    std::vector<Event> events;
    std::string received;
    W9xSocket* socket = nullptr;
    // Behaviour of the procedure.
    int connectResult = 1;
    std::string sendOnConnect;
    unsigned consumeAtLeast = 0;        // consume nothing until this many bytes are held
    bool consumeNothing = false;
    int readResult = 1;
    HANDLE blockOnConnect = nullptr;    // the procedure waits for it (holds "W9xSock")
    HANDLE enteredBlock = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~NetRecorder() { CloseHandle(enteredBlock); }

    // Takes the lock itself, so WaitUntil can poll it while Notify appends. A caller must not
    // already hold the lock, since std::mutex is not recursive.
    unsigned Count(unsigned code) {
        std::lock_guard<std::mutex> guard(lock);
        unsigned n = 0;
        for (const Event& e : events)
            n += e.code == code;
        return n;
    }
    // Returns a copy, because a reference into events could dangle once Notify appends another
    // one. With no match the result is a zeroed Event, so wait on Count first.
    Event First(unsigned code) {
        std::lock_guard<std::mutex> guard(lock);
        for (const Event& e : events)
            if (e.code == code)
                return e;
        return Event{};
    }
    std::string Received() {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
};

// Notify gets its recorder from here, as the connect call passes just an unsigned param. It is
// dereferenced without a null check, so it must be set for as long as the socket thread can call
// Notify.
NetRecorder* s_rec;

// Runs on the socket thread. The event is appended last, after the socket is stored and any
// sendOnConnect data is sent, so a test that sees the CONNECTED count rise can use rec.socket. The
// lock is not held during the blocking wait, which leaves the recorder readable meanwhile.
int Notify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    NetRecorder* rec = s_rec;
    Event e = {};
    e.code = code;
    e.socket = socket;
    e.thread = GetCurrentThreadId();
    int result = 1;
    if (code == SOCKET_NOTIFY_CONNECT_FAILED || code == SOCKET_NOTIFY_CONNECTED) {
        SocketConnectInfo* ci = (SocketConnectInfo*)info;
        e.param = ci->param;
        e.firstByte = ci->firstByte;
        e.peer = ci->peer;
        // Checks the per-socket user word: it is zero at the connect report, is set to 0x1234
        // there, and must come back with that value in the later notifications of the same socket.
        EXPECT_EQ(*userWord, 0u);
        if (code == SOCKET_NOTIFY_CONNECTED) {
            *userWord = 0x1234;
            rec->socket = socket;
            if (!rec->sendOnConnect.empty()) {
                EXPECT_EQ(SocketSend(socket, rec->sendOnConnect.data(),
                                     (unsigned)rec->sendOnConnect.size()), 1);
            }
            result = rec->connectResult;
            if (rec->blockOnConnect) {
                SetEvent(rec->enteredBlock);
                WaitForSingleObject(rec->blockOnConnect, 10000);
            }
        }
    } else {
        EXPECT_EQ(*userWord, 0x1234u);
    }
    if (code == SOCKET_NOTIFY_READ) {
        SocketDataInfo* di = (SocketDataInfo*)info;
        e.data.assign((const char*)di->data, di->bytes);
        // Leaving consumed untouched keeps the bytes in the socket's buffer. With consumeAtLeast
        // 10, a notification of 5 bytes takes nothing, and the one that holds all 10 takes them
        // together.
        if (!rec->consumeNothing && di->bytes >= rec->consumeAtLeast) {
            // This guard must end with the block, because the same mutex is locked again below to
            // append the event.
            std::lock_guard<std::mutex> guard(rec->lock);
            rec->received.append((const char*)di->data, di->bytes);
            di->consumed = di->bytes;
        }
        result = rec->readResult;
    }
    if (code == SOCKET_NOTIFY_NOTE) {
        SocketNoteInfo* ni = (SocketNoteInfo*)info;
        e.param = ni->param;
        e.noteBytes = ni->bytes;
    }
    std::lock_guard<std::mutex> guard(rec->lock);
    rec->events.push_back(e);
    return result;
}

class ExeSocket : public ::testing::Test {
protected:
    void SetUp() override { s_rec = &rec; }
    void TearDown() override {
        // Every connected socket is closed and destroyed by its test; the
        // socket thread frees it after the event it is handling.  Stopping
        // the thread (it handles what was posted before it ends) frees them
        // before the test ends: the heap check after each test must not run
        // beside that free, since Wine's validation of a heap with its
        // freed blocks filled reports "free block overwritten" for blocks
        // another thread is freeing meanwhile.  The next test starts the
        // thread again.
        W9xSockStop();
        // Cleared only after the thread has stopped, since a notification still being handled
        // would read it.
        s_rec = nullptr;
    }
    // Connects to the listener and accepts; returns the peer side.
    SOCKET ConnectAndAccept(const char* initial = nullptr, unsigned param = 77) {
        unsigned id = 0;
        // Both 0 and WSAEWOULDBLOCK count as a started connect. The outcome comes later through
        // Notify, so a returned peer does not yet mean that rec.socket is set; callers wait for
        // CONNECTED first.
        int result = SocketConnect(&id, &listener.addr, Notify, param, initial,
                                   initial ? (unsigned)strlen(initial) : 0, 65535, 65535);
        EXPECT_TRUE(result == 0 || result == WSAEWOULDBLOCK) << result;
        EXPECT_NE(id, 0u);
        socketId = id;
        SOCKET peer = listener.Accept();
        EXPECT_NE(peer, INVALID_SOCKET);
        return peer;
    }
    // Closes the peer's end, waits for the resulting close notification and then destroys our end.
    // It expects exactly one DISCONNECTED in the recorder, so a test with two connections has to
    // clear events in between or close by hand.
    void CloseAndDestroy(SOCKET peer) {
        if (peer != INVALID_SOCKET)
            closesocket(peer);
        ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
        SocketDestroy(rec.socket);
        rec.socket = nullptr;
    }
    NetRecorder rec;
    Listener listener;
    unsigned socketId = 0;
};

}  // namespace

// Fixes the byte order across three sources: the initial data "AB", then "XY" sent from inside the
// connect notification, then the sends of the test thread.
TEST_F(ExeSocket, InitialDataGoesFirstThenSendsInCallOrder) {
    rec.sendOnConnect = "XY";     // sent from the connect notification, before the flag is set
    SOCKET peer = ConnectAndAccept("AB", 0xABCDEF01);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    Event connected = rec.First(SOCKET_NOTIFY_CONNECTED);
    EXPECT_EQ(connected.param, 0xABCDEF01u);
    EXPECT_EQ(connected.firstByte, (unsigned)'A');
    EXPECT_EQ(connected.peer.family, NET_ADDR_FAMILY_IPV4);
    EXPECT_EQ(connected.peer.address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(connected.peer.port, listener.addr.port);
    EXPECT_NE(connected.thread, GetCurrentThreadId());
    SocketSetNoDelay(rec.socket, false);

    EXPECT_EQ(SocketSend(rec.socket, "CD", 2), 1);
    std::string big(200000, 'z');    // more than the system takes at once
    // Nothing reads the peer's end until TestReadPeer below, so the part the system does not take
    // has to wait, and "END" has to queue behind it instead of overtaking it.
    EXPECT_EQ(SocketSend(rec.socket, big.data(), (unsigned)big.size()), 1);
    EXPECT_EQ(SocketSend(rec.socket, "END", 3), 1);
    // 6 bytes of "ABXYCD", 200000 of filler and 3 of "END" make 200009.
    std::string got = TestReadPeer(peer, 6 + big.size() + 3);
    std::string expected = "ABXYCD" + big + "END";
    EXPECT_EQ(got.size(), expected.size());
    // Compared as a bool so that a mismatch does not print two strings of 200009 characters; the
    // size check above gives the useful number.
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(rec.Count(SOCKET_NOTIFY_CONNECT_FAILED), 0u);
    CloseAndDestroy(peer);
}

TEST_F(ExeSocket, ReceivedBytesStayUntilConsumed) {
    rec.consumeAtLeast = 10;
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    send(peer, "01234", 5, 0);
    // The first notification must be seen before more is sent. TCP keeps no message boundaries, so
    // the two sends could otherwise arrive as one block and the partial case would not be tested.
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_READ) >= 1; }));
    send(peer, "56789", 5, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Received() == "0123456789"; }));
    EXPECT_EQ(rec.First(SOCKET_NOTIFY_READ).data, "01234");    // not consumed, kept
    // Everything is taken from now on; set before the bytes are sent, or
    // their notification could come first and keep them unread.
    rec.consumeAtLeast = 0;
    send(peer, "ab", 2, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Received() == "0123456789ab"; }));

    // The peer's close ends in exactly one close notification.
    CloseAndDestroy(peer);
    // Leaves time for a wrong second close notification to show up before the count is checked
    // again.
    Sleep(20);
    EXPECT_EQ(rec.Count(SOCKET_NOTIFY_DISCONNECTED), 1u);
}

// Sends 100 bytes more than the receive buffer holds while Notify consumes nothing. The peer is
// closed only after the wait, so the DISCONNECTED must come from our side giving up on the full
// buffer.
TEST_F(ExeSocket, FullBufferThatIsNeverConsumedClosesTheConnection) {
    rec.consumeNothing = true;
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    std::string block(SOCKET_RECV_BUFFER_BYTES + 100, 'q');
    send(peer, block.data(), (int)block.size(), 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
    SocketDestroy(rec.socket);
    closesocket(peer);
}

// Notify consumes "bye" before it returns 0, so the data still counts as received although that
// result ends the connection. CloseAndDestroy is not used because closing the peer would hide who
// closed first.
TEST_F(ExeSocket, ReadResultZeroClosesWhileThePeerStaysOpen) {
    rec.readResult = 0;
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    send(peer, "bye", 3, 0);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
    EXPECT_EQ(rec.Received(), "bye");
    EXPECT_EQ(rec.Count(SOCKET_NOTIFY_READ), 1u);
    SocketDestroy(rec.socket);
    closesocket(peer);
}

TEST_F(ExeSocket, ConnectResultZeroClosesAtOnce) {
    rec.connectResult = 0;
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
    // The socket pointer stays usable after the close notification, until SocketDestroy; a send on
    // it just returns 0.
    EXPECT_EQ(SocketSend(rec.socket, "x", 1), 0);
    EXPECT_EQ(TestReadPeer(peer, 1), "");    // the peer sees the close
    SocketDestroy(rec.socket);
    closesocket(peer);
}

TEST_F(ExeSocket, FailedSendClosesAndIsNeverReportedAsSent) {
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    LogWatch log;
    SocketShutdown(rec.socket, false);          // no close posted: the send meets a dead socket
    EXPECT_EQ(SocketSend(rec.socket, "lost", 4), 0);
    EXPECT_TRUE(log.Saw(L"send failed"));
    // The peer is still open here, so this notification results from the local shutdown and failed
    // send, not from a close at the other end.
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
    EXPECT_EQ(SocketSend(rec.socket, "more", 4), 0);
    SocketDestroy(rec.socket);
    closesocket(peer);
}

TEST_F(ExeSocket, NotesRunOnTheSocketThreadBeforeTheClose) {
    SOCKET peer = ConnectAndAccept();
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    // A note is a send that also produces a notification. It carries the caller's param, 42, and
    // the byte count, 4, and must run on the same thread as the connect report.
    EXPECT_EQ(W9xSocketSendNote(rec.socket, "note", 4, 42), 1);
    EXPECT_EQ(TestReadPeer(peer, 4), "note");
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_NOTE) == 1; }));
    Event note = rec.First(SOCKET_NOTIFY_NOTE);
    EXPECT_EQ(note.param, 42u);
    EXPECT_EQ(note.noteBytes, 4u);
    EXPECT_EQ(note.thread, rec.First(SOCKET_NOTIFY_CONNECTED).thread);
    SocketShutdown(rec.socket, true);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 1; }));
    SocketDestroy(rec.socket);
    closesocket(peer);
}

TEST_F(ExeSocket, RefusedAndMalformedConnectsReportCodeZero) {
    // A port nobody listens on.
    NetAddr closed = listener.addr;
    NetAddrSetPort(TestRefusedPort(), &closed);
    LogWatch log;
    // Each malformed address changes one field of the refused one, so a failure points at that
    // field.
    NetAddr zeroPort = closed;
    zeroPort.port = 0;
    NetAddr badFamily = closed;
    badFamily.family = 23;
    NetAddr zeroAddress = closed;
    zeroAddress.address = 0;
    const NetAddr* cases[] = {&closed, &zeroPort, &badFamily, &zeroAddress};
    unsigned param = 1;
    for (const NetAddr* addr : cases) {
        unsigned id = 0;
        // The params run from 1 to 4 so that the reports can be told apart later. Even a malformed
        // address yields a nonzero id and is reported through Notify, with the first byte of the
        // initial data although nothing was sent.
        SocketConnect(&id, addr, Notify, param++, "z", 1, 0, 0);
        EXPECT_NE(id, 0u);
    }
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECT_FAILED) == 4; }));
    // Held to the end of the test while events is walked directly; calling rec.Count or rec.First
    // below would deadlock.
    std::lock_guard<std::mutex> guard(rec.lock);
    unsigned seen = 0;
    for (const Event& e : rec.events) {
        EXPECT_EQ(e.code, SOCKET_NOTIFY_CONNECT_FAILED);
        EXPECT_EQ(e.socket, nullptr);
        EXPECT_EQ(e.firstByte, (unsigned)'z');
        seen |= 1u << e.param;
    }
    // Bits 1 to 4 are set, 2 + 4 + 8 + 16 = 30 = 0x1E, so with four events each param was reported
    // once.
    EXPECT_EQ(seen, 0x1Eu);
    EXPECT_TRUE(log.Saw(L"cannot connect"));
}

TEST_F(ExeSocket, CancelOfAnEstablishedConnectReportsItConnectedOnce) {
    // Hold "W9xSock" inside another socket's notification so the second
    // connection is established but not yet reported when it is cancelled.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    rec.blockOnConnect = release;
    SOCKET blockerPeer = ConnectAndAccept(nullptr, 1);
    // Waits on the event and not on Count, because Notify appends the CONNECTED event only after
    // it is released.
    ASSERT_EQ(WaitForSingleObject(rec.enteredBlock, 5000), WAIT_OBJECT_0);
    W9xSocket* blocker = nullptr;
    {
        std::lock_guard<std::mutex> guard(rec.lock);
        // Kept now because the second connect report overwrites rec.socket.
        blocker = rec.socket;
    }
    rec.blockOnConnect = nullptr;
    // The listener can accept this one although the socket thread is held, as the system completes
    // the TCP handshake by itself.
    SOCKET peer = ConnectAndAccept(nullptr, 2);
    unsigned second = socketId;
    SocketCancelConnect(Notify, second);
    SocketCancelConnect(Notify, 0);      // every socket of the procedure: none pending
    SetEvent(release);
    // The cancel came too late to undo the connection, so both sockets are reported as connected.
    // The short sleep then gives a duplicate or a failure report the chance to appear.
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 2; }));
    Sleep(20);
    EXPECT_EQ(rec.Count(SOCKET_NOTIFY_CONNECTED), 2u);
    EXPECT_EQ(rec.Count(SOCKET_NOTIFY_CONNECT_FAILED), 0u);
    W9xSocket* secondSocket = rec.socket;
    EXPECT_NE(secondSocket, blocker);

    closesocket(peer);
    closesocket(blockerPeer);
    // Two closes are expected, so CloseAndDestroy, which waits for a count of exactly 1, does not
    // fit here.
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_DISCONNECTED) == 2; }));
    SocketDestroy(blocker);
    SocketDestroy(secondSocket);
    CloseHandle(release);
}

TEST_F(ExeSocket, SocketThreadStopsAndStartsAgain) {
    W9xSockStop();
    SOCKET peer = ConnectAndAccept("hi");
    EXPECT_EQ(TestReadPeer(peer, 2), "hi");
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    unsigned first = socketId;
    CloseAndDestroy(peer);
    // Without this the first connection's events would satisfy the waits for a count of 1 below
    // before the second connection had done anything.
    rec.events.clear();
    SOCKET peer2 = ConnectAndAccept();
    EXPECT_NE(socketId, first);
    ASSERT_TRUE(WaitUntil([&] { return rec.Count(SOCKET_NOTIFY_CONNECTED) == 1; }));
    CloseAndDestroy(peer2);
}

// ---- host-name lookups -------------------------------------------------------------

namespace {

// Filled in by LookupDone through a raw pointer, so it must outlive its lookup. The fields are
// written under s_lookupLock; a test reads them once WaitLookup has seen done.
struct LookupResult {
    bool done = false;
    unsigned calls = 0;
    std::wstring name;
    std::vector<NetAddr> addrs;
    DWORD thread = 0;
};

std::mutex s_lookupLock;
HANDLE s_lookupBlock;

void LookupDone(void* param, const wchar_t* name, unsigned count, const NetAddr* addrs) {
    // Waits before taking s_lookupLock, so the test thread can still take that lock while a
    // completion is held. The 10 second limit keeps a failed test from hanging.
    if (s_lookupBlock)
        WaitForSingleObject(s_lookupBlock, 10000);
    std::lock_guard<std::mutex> guard(s_lookupLock);
    LookupResult* r = (LookupResult*)param;
    r->calls++;
    r->name = name;
    // A count of 0 gives an empty range, which is how failed and cancelled lookups end up with no
    // addresses.
    r->addrs.assign(addrs, addrs + count);
    r->thread = GetCurrentThreadId();
    r->done = true;
}

bool WaitLookup(LookupResult& r) {
    return WaitUntil([&] {
        std::lock_guard<std::mutex> guard(s_lookupLock);
        return r.done;
    });
}

class ExeLookup : public ::testing::Test {
protected:
    void TearDown() override {
        // The thread would otherwise outlive the test program's run.
        ExeLookupShutdown(5000);
    }
};

}  // namespace

TEST_F(ExeLookup, LocalhostResolvesWithThePortOfTheRequest) {
    // The counter is cumulative, so the test compares against this starting value instead of an
    // absolute number.
    unsigned started = ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED);
    LookupResult a, b;
    unsigned idA = 0, idB = 0;
    EXPECT_TRUE(NetLookupStart(&idA, LookupDone, L"localhost:0", 6112, &a));
    // A port in the name overrides the default and may be hexadecimal: 0x50 is 80. Port 0, as in
    // the request above, falls back to the default 6112.
    EXPECT_TRUE(NetLookupStart(&idB, LookupDone, L"localhost:0x50", 6112, &b));
    EXPECT_TRUE(idA & 1);
    EXPECT_TRUE(idB & 1);
    EXPECT_NE(idA, idB);
    ASSERT_TRUE(WaitLookup(a));
    ASSERT_TRUE(WaitLookup(b));
    EXPECT_EQ(a.name, L"localhost:0");
    ASSERT_GE(a.addrs.size(), 1u);
    EXPECT_EQ(a.addrs[0].family, NET_ADDR_FAMILY_IPV4);
    EXPECT_EQ(a.addrs[0].address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(NetAddrGetPort(&a.addrs[0]), 6112u);
    ASSERT_GE(b.addrs.size(), 1u);
    EXPECT_EQ(NetAddrGetPort(&b.addrs[0]), 80u);
    EXPECT_NE(a.thread, GetCurrentThreadId());
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_LOOKUPS_STARTED), started + 2);
    // Polled, because having received both completions does not prove that the running count has
    // already dropped.
    EXPECT_TRUE(WaitUntil([] { return ExeGetIoPerfCounter(IOPERF_LOOKUPS_RUNNING) == 0; }));
}

// Covers names rejected at the start as well as one that fails to resolve. Both kinds hand out a
// nonzero id and complete through the procedure; the return value tells them apart.
TEST_F(ExeLookup, FailuresCallTheProcedureOnceWithNoAddresses) {
    LogWatch log;
    std::wstring longName(200, L'a');
    struct Case {
        std::wstring name;
        bool started;
        const wchar_t* logPart;
    } cases[] = {
        {L"nonexistent.invalid", true, nullptr},
        {longName, false, L"too long"},
        {L"localhost:70000", false, L"port out of range"},
        {L":80", false, L"no host name"},
    };
    for (const Case& c : cases) {
        LookupResult r;
        unsigned id = 0;
        EXPECT_EQ(NetLookupStart(&id, LookupDone, c.name.c_str(), 6112, &r), c.started);
        EXPECT_NE(id, 0u);
        ASSERT_TRUE(WaitLookup(r));
        // Gives a second, wrong completion time to arrive while r is still alive, so that calls
        // would show 2.
        Sleep(5);
        EXPECT_EQ(r.calls, 1u);
        EXPECT_EQ(r.addrs.size(), 0u);
        if (c.logPart) {
            EXPECT_TRUE(log.Saw(c.logPart)) << c.logPart;
        }
    }
    // The default port itself must fit too.
    LookupResult r;
    unsigned id = 0;
    // 65536 is one above the largest 16-bit port, 65535.
    EXPECT_FALSE(NetLookupStart(&id, LookupDone, L"localhost", 65536, &r));
    ASSERT_TRUE(WaitLookup(r));
    EXPECT_EQ(r.addrs.size(), 0u);
}

TEST_F(ExeLookup, CancelAndShutdownCompleteWithNoAddresses) {
    // Hold "ExeLookup" inside a first completion; the lookups started meanwhile
    // are still pending when they are cancelled.
    HANDLE block = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_lookupBlock = block;
    LookupResult first, cancelled, other;
    unsigned id = 0, idCancelled = 0, idOther = 0;
    // With no host name there is nothing to resolve, so its completion comes first and waits on
    // the block, keeping the two lookups below pending.
    NetLookupStart(&id, LookupDone, L":1", 1, &first);    // fails at once
    NetLookupStart(&idCancelled, LookupDone, L"localhost", 1, &cancelled);
    NetLookupStart(&idOther, LookupDone, L"localhost", 2, &other);
    // Cancelling still completes the lookup, with no addresses, and must leave the other one with
    // the same procedure alone.
    NetLookupCancel(LookupDone, idCancelled);
    s_lookupBlock = nullptr;
    SetEvent(block);
    ASSERT_TRUE(WaitLookup(cancelled));
    ASSERT_TRUE(WaitLookup(other));
    EXPECT_EQ(cancelled.addrs.size(), 0u);
    EXPECT_GE(other.addrs.size(), 1u);
    CloseHandle(block);

    // Shutdown completes what is pending and the next lookup starts again.
    ExeLookupShutdown(5000);
    LookupResult again;
    EXPECT_TRUE(NetLookupStart(&id, LookupDone, L"localhost", 3, &again));
    ASSERT_TRUE(WaitLookup(again));
    EXPECT_GE(again.addrs.size(), 1u);
}
