// The server layer against test file servers on 127.0.0.2, .3, ...: every
// one of the 12 host names is overridden (empty: resolves to nothing), the
// port pair is two free ports on which the servers listen, the clock is a
// FakeTime whose moves run the layer's timer, and the request layer is a
// recorder of the three calls.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/faketime.h"
#include "base/rtl/prop.h"
#include "net/filecli/fcsrv.h"
#include "support/testfilesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

// Packet types of the wire.
enum : unsigned {
    T_IGNORED = 1,
    T_SERVER_INFO = 2,
    T_REQUEST = 3,
    T_FILE_HEADER = 5,
    T_FILE_DATA = 6,
    T_ACK = 7,
    T_KEEPALIVE = 8,
    T_IGNORED_CURRENT = 9,
    T_CANCEL = 15,
    T_WINDOW = 16,
};

struct FcCall {
    enum Kind { INFO, FILE, CANCEL };
    explicit FcCall(Kind k) : kind(k) {}
    Kind kind;
    unsigned a = 0, b = 0, c = 0, d = 0;    // the call's numbers in order
    std::vector<uint8_t> data;
};

// What the request layer heard.  receiveFile accepts every file unless its
// id is in rejected.
class FcRecorder {
public:
    static FcRecorder& Get() {
        static FcRecorder r;
        return r;
    }
    std::vector<FcCall> Calls() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_calls;
    }
    unsigned Count(FcCall::Kind kind) {
        std::lock_guard<std::mutex> g(m_lock);
        unsigned n = 0;
        for (auto& c : m_calls)
            n += c.kind == kind;
        return n;
    }
    FcCall Last(FcCall::Kind kind) {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
            if (it->kind == kind)
                return *it;
        return FcCall(kind);
    }
    // Server info with a program file id ("became current") and with zeros.
    unsigned Current() { return CountInfo(true); }
    unsigned Dropped() { return CountInfo(false); }
    void Reset() {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.clear();
        m_rejected.clear();
        m_hold = false;
    }
    void Reject(unsigned fileId) {
        std::lock_guard<std::mutex> g(m_lock);
        m_rejected.push_back(fileId);
    }
    // While held, receiveFile waits (at most 10 s) before it records the
    // file, as a busy request layer would; Waiting() counts the files that
    // wait so.
    void Hold(bool hold) {
        std::lock_guard<std::mutex> g(m_lock);
        m_hold = hold;
        m_wake.notify_all();
    }
    unsigned Waiting() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_waiting;
    }
    static const FcSrvCallbacks* Callbacks(PropContext* context) {
        static FcSrvCallbacks calls;
        calls = {SetServerInfo, ReceiveFile, CancelReply, context};
        return &calls;
    }

private:
    unsigned CountInfo(bool current) {
        std::lock_guard<std::mutex> g(m_lock);
        unsigned n = 0;
        for (auto& c : m_calls)
            n += c.kind == FcCall::INFO && (c.a != 0) == current;
        return n;
    }
    void Add(FcCall call) {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(call);
    }
    static void SetServerInfo(unsigned program, unsigned dep, unsigned valueA) {
        FcCall c(FcCall::INFO);
        c.a = program;
        c.b = dep;
        c.c = valueA;
        Get().Add(c);
    }
    static bool ReceiveFile(unsigned fileId, unsigned crc, unsigned outputBytes,
                            unsigned compressedBytes, void* data) {
        FcCall c(FcCall::FILE);
        c.a = fileId;
        c.b = crc;
        c.c = outputBytes;
        c.d = compressedBytes;
        c.data.assign((const uint8_t*)data, (const uint8_t*)data + compressedBytes);
        MemFree(data);
        bool accepted;
        {
            std::unique_lock<std::mutex> g(Get().m_lock);
            ++Get().m_waiting;
            Get().m_wake.wait_for(g, std::chrono::seconds(10), [] { return !Get().m_hold; });
            --Get().m_waiting;
            accepted = true;
            for (unsigned id : Get().m_rejected)
                if (id == fileId)
                    accepted = false;
        }
        Get().Add(c);
        return accepted;
    }
    static void CancelReply(unsigned fileId) {
        FcCall c(FcCall::CANCEL);
        c.a = fileId;
        Get().Add(c);
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_hold = false;
    unsigned m_waiting = 0;
    std::vector<FcCall> m_calls;
    std::vector<unsigned> m_rejected;
};

class FcSrvFixture : public testing::Test {
protected:
    void SetUp() override {
        FcRecorder::Get().Reset();
        TestFilePortPair(&m_port1, &m_port2);
        FcSrvSetPorts(m_port1, m_port2);
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, L"");
        m_context = PropContextCreate(PROP_CREATE_NO_SLOTS);
    }
    void TearDown() override {
        Stop();
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
        PropContextDestroy(m_context);
    }

    std::vector<unsigned> Ports() const { return {m_port1, m_port2}; }
    // The server answers under host name dnsIndex (on the configured port).
    void Use(unsigned dnsIndex, const TestFileServer& server) {
        FcSrvSetHostName(dnsIndex, server.Name(false).c_str());
    }
    void Start() {
        FcSrvStart(0, FcRecorder::Get().Callbacks(m_context));
        m_started = true;
    }
    void Stop() {
        if (m_started)
            FcSrvStop();
        m_started = false;
    }
    FcRecorder& Rec() { return FcRecorder::Get(); }
    // Until the layer has made n servers current in all.
    bool WaitCurrent(unsigned n = 1) {
        return WaitUntil([&] {
            return Rec().Current() >= n && FcSrvGetState() == FCSRV_STATE_CONNECTED;
        });
    }
    void Request(uint32_t fileId, uint32_t delta = 0) {
        FcSrvRequest pair = {fileId, delta};
        FcSrvSendRequest(1, &pair);
    }
    // Moves the clock by stepMs (up to three times) until n servers have
    // been made current.  A close that reaches the layer only after a move
    // counts as a drop at the moved time and delays the next attempt.
    bool RunUntilCurrent(unsigned n, unsigned stepMs) {
        for (int i = 0; i < 3; ++i) {
            if (!FakeTime::Run(stepMs))
                return false;
            if (WaitUntil([&] { return Rec().Current() >= n; }, 500))
                return WaitCurrent(n);
        }
        return false;
    }
    bool WaitDropped(unsigned n = 1) {
        return WaitUntil([&] { return Rec().Dropped() >= n; });
    }
    // The next packet of this type the server receives (after count seen).
    bool WaitPackets(const TestFileServer& server, unsigned type, unsigned count) {
        return WaitUntil([&] { return server.Count(type) >= count; });
    }

    TestDefaultArchive m_archive;           // archive file 1 holds the client port
    FakeTime m_time{50000};
    PropContext* m_context = nullptr;
    unsigned m_port1 = 0, m_port2 = 0;
    bool m_started = false;
};

inline std::vector<uint8_t> Bytes(unsigned count, unsigned seed = 1) {
    std::vector<uint8_t> v(count);
    for (unsigned i = 0; i < count; ++i)
        v[i] = (uint8_t)(i * 31 + seed * 7 + (i >> 8));
    return v;
}

inline std::vector<uint8_t> WordBytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> v;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            v.push_back((uint8_t)(w >> (8 * i)));
    return v;
}
