// A file server for tests, written from the protocol's wire tables and
// independent of the client's parser.  Each instance listens on one
// loopback address 127.0.0.<host> (host 2, 3, ...) on one or more ports,
// runs on a thread of its own and keeps its time by the platform clock
// (ExeTimeGetMs), so a test that drives a FakeTime also drives the server's
// delays.
//
// Unscripted, a server checks the 21-byte opening record, sends its server
// info at once, answers requests with the files it holds (a header, then
// data packets while less than the client's window is unacknowledged), and
// answers a cancel with a cancel reply naming the file in transfer.  Tests
// script delays, stalls, closes and raw packets, and read back every packet
// the client sent.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct TestFilePacket {
    unsigned seq = 0;
    unsigned type = 0xFFFFFFFF;         // none
    unsigned length = 0;                // header included
    std::vector<uint8_t> body;          // what follows the header
    uint32_t U32(unsigned offset) const;   // of the body
};

class TestFileServer {
public:
    enum : unsigned { NEVER = 0xFFFFFFFF };

    // Listens on 127.0.0.<host> on each of ports (0: a port the system
    // chooses).  With refuse the ports are bound but never listen, so every
    // connect is refused.
    explicit TestFileServer(unsigned host, std::vector<unsigned> ports = {0}, bool refuse = false);
    ~TestFileServer();
    TestFileServer(const TestFileServer&) = delete;
    TestFileServer& operator=(const TestFileServer&) = delete;

    unsigned Port(unsigned index = 0) const;
    // "127.0.0.<host>:<port>" (the first port), or the address alone.
    std::wstring Name(bool withPort = true) const;

    // The server-info packet's values.
    void SetInfo(uint32_t valueA, uint32_t depFileId, uint32_t programFileId,
                 uint32_t programOverride = 0);
    // Server info goes out this many clock ms after a connection is accepted
    // (NEVER: not at all).
    void SetInfoDelay(unsigned ms);
    // Packets answering the client go out only this many clock ms after the
    // client's latest packet.
    void SetReplyDelay(unsigned ms);
    // outputBytes 0: the data's size.
    void AddFile(uint32_t fileId, const std::vector<uint8_t>& data, uint32_t outputBytes = 0,
                 uint32_t crc = 0);
    // A file as the client expects it: compressed, with the CRC of its
    // data followed by its id.
    void Serve(uint32_t fileId, const std::vector<uint8_t>& data);
    // File data bytes per data packet (default 1456: packets of 1460 bytes).
    void SetPayloadBytes(unsigned bytes);
    // While set, no file data goes out.
    void SetStall(bool stall);
    // Closes a connection once this many data bytes of a file went out (0:
    // never).
    void SetCloseAfterData(unsigned bytes);
    // Every nth file header sent (0: none) is faulty: the odd faults carry a
    // wrong CRC, the even ones a wrong output size; the data is the file's.
    void SetFaultEvery(unsigned n);
    // File headers sent with a fault so far.
    unsigned Faults() const;
    // Closes new connections at once after accepting them.
    void SetCloseOnAccept(bool close);

    // On the newest connection: a packet whose header carries the newest
    // client sequence seen (or seq), and the body's length + 4 (or length).
    void SendPacket(unsigned type, const std::vector<uint8_t>& body, int seq = -1, int length = -1);
    void SendRaw(const std::vector<uint8_t>& bytes);
    void CloseConnection();

    unsigned Accepted() const;
    unsigned OpenConnections() const;
    // Connections whose first 21 bytes were not the opening record.
    unsigned BadOpenings() const;
    // Server-info packets sent.
    unsigned InfoSent() const;
    // Every packet the client sent, in order.
    std::vector<TestFilePacket> Packets() const;
    unsigned Count(unsigned type) const;
    TestFilePacket Last(unsigned type) const;
    void ClearPackets();

    struct Impl;

private:
    Impl* m_impl;
};

// Two ports free on 127.0.0.2, for servers that all listen on the same pair.
void TestFilePortPair(unsigned* first, unsigned* second);
