// The one core of the tests' message servers (the login server of
// testloginsrv.h and the game server of testgamesrv.h): a thread that
// listens on 127.0.0.1 (a port the system chooses), reads the client's
// connect record, runs the server role of the message layer (the key
// exchange and stream cipher) with the client's own tables of the protocol
// turned round (read, at the first connection, from the channel the client
// modules registered), and records every message the client sends with its
// wire size.  What goes out is queued by the test or by the owner's rules
// and written on the server thread: every record, raw byte run or cut queued
// before a step leaves in one send, so it reaches the client in one read.
#pragma once
#include <stdint.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A message in its unpacked form: the 32-bit id, then the fields.
struct TestLoginMsg {
    unsigned id = 0;
    std::vector<uint8_t> data;          // the whole unpacked record, id included
    unsigned wireBytes = 0;             // bytes it took on the wire (id included)
    uint32_t U32(unsigned offset) const;
    std::wstring Text(unsigned offset) const;
    const uint8_t* At(unsigned offset) const;
};

class TestMsgServerCore {
public:
    struct Config {
        unsigned protocol;
        unsigned connectRecordBytes;    // the client's record before its hello
        unsigned seedBytes;             // of the server's key material (0: random)
        const uint8_t* seed;
        // Where it listens: 0 for both is 127.0.0.1 on a port the system
        // chooses; else this loopback address (host order) and port.
        uint32_t host = 0;
        unsigned port = 0;
    };
    // Runs on the server thread for every message of the client, after it
    // is recorded; what it queues leaves when it returns.
    typedef std::function<void(const TestLoginMsg& msg)> Handler;

    TestMsgServerCore(const Config& config, Handler handler);
    ~TestMsgServerCore();
    TestMsgServerCore(const TestMsgServerCore&) = delete;
    TestMsgServerCore& operator=(const TestMsgServerCore&) = delete;

    unsigned Port() const;

    void SetRefusal(uint32_t code);
    void SetCloseOnAccept(bool close);

    // Queued on the newest connection, in order.
    void Send(const std::vector<uint8_t>& record);
    // While the returned lock is held, what the holder queues leaves with
    // no other thread's records among it.  The handler runs under it, so a
    // rule's answer is one batch; a test's helper that sends a list of
    // records takes it, so the list never interleaves with a rule's answer
    // to a request the client sent meanwhile.
    std::unique_lock<std::recursive_mutex> Batch();
    // Bytes enciphered as the server's next ones (what no definition of
    // the protocol can encode).
    void SendRaw(const std::vector<uint8_t>& plain);
    // Only the first wireBytes of the record's wire form, then the close.
    void SendCutAndClose(const std::vector<uint8_t>& record, unsigned wireBytes);
    void CloseConnection();

    std::vector<TestLoginMsg> Messages() const;
    unsigned Count(unsigned msgId) const;
    TestLoginMsg Last(unsigned msgId) const;
    unsigned Accepted() const;
    unsigned Encrypted() const;
    // Connections whose client closed its end.
    unsigned PeerClosed() const;
    // The newest connection's connect record (as far as read).
    std::vector<uint8_t> ConnectRecord() const;
    void ClearMessages();

    struct Impl;

private:
    Impl* m_impl;
};
