/*
 * Plays the server end of a packet protocol over loopback TCP, on one background thread that the
 * constructor starts and the destructor joins. Loop works in rounds: Accept takes new connections,
 * Receive cuts their byte streams into packets for Handle, RunCommands carries out what the test
 * queued, and Pump sends what is due. Handle writes to no socket; it updates the connection's
 * queue, window and unacknowledged count or parks a reply, and Pump acts on these. Settings,
 * counters and recorded packets are shared with the test through Impl under its lock, and Write
 * runs after that lock is released.
 */
#include "support/testfilesrv.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <deque>
#include <map>
#include <mutex>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/file.h"

namespace {

// The wire, as the protocol tables give it.
enum : unsigned {
    OPENING_BYTES = 21,
    HEADER_BYTES = 4,
    SEQ_START = 0xF1,
    T_SERVER_INFO = 2,
    T_REQUEST = 3,
    T_FILE_HEADER = 5,
    T_FILE_DATA = 6,
    T_ACK = 7,
    T_CANCEL = 15,
    T_WINDOW = 16,
    SERVER_INFO_BYTES = 32,
    FILE_HEADER_BYTES = 20,
    START_WINDOW = 16384,
};

const uint8_t kOpening[OPENING_BYTES] = {1, 0, 0, 0, 0, 0xF1, 0x00, 0x10, 0x00, 1, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back((uint8_t)(x >> (8 * i)));
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Opens a TCP socket on 127.0.0.<host>; the host number goes into the low byte, so 2 gives
// 0x7F000002. Port 0 lets the system choose, which is why the real port is read back at the end.
// On failure the result is INVALID_SOCKET and *boundPort is 0.
SOCKET Bind(unsigned host, unsigned port, bool listening, unsigned* boundPort) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000000u | host);
    sa.sin_port = htons((u_short)port);
    if (bind(s, (sockaddr*)&sa, sizeof(sa)) || (listening && listen(s, 16))) {
        closesocket(s);
        *boundPort = 0;
        return INVALID_SOCKET;
    }
    int len = sizeof(sa);
    getsockname(s, (sockaddr*)&sa, &len);
    *boundPort = ntohs(sa.sin_port);
    return s;
}

}  // namespace

uint32_t TestFilePacket::U32(unsigned offset) const {
    // A word that would run past the body reads as 0, so Handle decodes short packets without
    // checks of its own. In a body of 6 bytes, offset 2 is read and offset 3 gives 0.
    return offset + 4 <= body.size() ? Get32(body.data() + offset) : 0;
}

// State of one server. The constructor fills host, the socket lists and ports before the thread
// starts, and they stay unchanged until it has ended. The fields from info down are shared with
// the test's calls and guarded by lock.
struct TestFileServer::Impl {
    unsigned host = 0;
    std::vector<SOCKET> listeners;
    std::vector<SOCKET> refused;        // bound, never listening
    std::vector<unsigned> ports;
    HANDLE thread = nullptr;
    volatile bool stop = false;

    struct File {
        std::vector<uint8_t> data;
        uint32_t outputBytes = 0;
        uint32_t crc = 0;
    };

    // One client connection, used by the server thread alone. It outlives its socket: after Close,
    // s is INVALID_SOCKET and the object stays in conns until Loop ends, which keeps the pointers
    // in outboxFor valid.
    struct Conn {
        SOCKET s = INVALID_SOCKET;
        unsigned acceptTime = 0;
        unsigned lastClientTime = 0;
        std::vector<uint8_t> in;        // received bytes not yet parsed
        unsigned openingBytes = 0;
        bool badOpening = false;
        bool infoSent = false;
        unsigned clientSeq = SEQ_START;
        unsigned window = START_WINDOW;
        // File data bytes sent less those acknowledged; packet headers don't count.
        unsigned unacked = 0;
        std::deque<uint32_t> queue;     // requested file ids
        uint32_t sending = 0;           // file in transfer (0: none)
        unsigned offset = 0;
        uint32_t lastSent = 0;
    };
    std::vector<Conn*> conns;           // server thread only

    mutable std::mutex lock;
    uint32_t info[4] = {0, 0, 0, 0};
    unsigned infoDelay = 0;
    unsigned replyDelay = 0;
    std::map<uint32_t, File> files;
    unsigned payload = 1456;
    bool stall = false;
    unsigned closeAfter = 0;
    bool closeOnAccept = false;
    unsigned faultEvery = 0;
    unsigned headersSent = 0;
    unsigned faults = 0;
    // Type NEVER marks body as finished bytes that go out without a header; a seq or length of -1
    // leaves that value to Packet.
    struct RawPacket { unsigned type; std::vector<uint8_t> body; int seq; int length; };
    std::vector<RawPacket> rawPackets;
    bool closeRequest = false;
    unsigned accepted = 0;
    unsigned open = 0;
    unsigned badOpenings = 0;
    unsigned infoSentCount = 0;
    std::vector<TestFilePacket> packets;

    Conn* Newest() {
        for (auto it = conns.rbegin(); it != conns.rend(); ++it)
            if ((*it)->s != INVALID_SOCKET)
                return *it;
        return nullptr;
    }

    void Close(Conn* c) {
        if (c->s != INVALID_SOCKET)
            closesocket(c->s);
        c->s = INVALID_SOCKET;
    }

    // send may take just a part of the bytes, so this repeats until all are out. A failed send
    // closes the connection, so c->s may be INVALID_SOCKET afterwards.
    void Write(Conn* c, const std::vector<uint8_t>& bytes) {
        const char* p = (const char*)bytes.data();
        size_t left = bytes.size();
        while (left && c->s != INVALID_SOCKET) {
            int n = send(c->s, p, (int)left, 0);
            if (n <= 0) {
                Close(c);
                return;
            }
            p += n;
            left -= (size_t)n;
        }
    }

    // The header is the sequence, the type and the length, low byte first. The length counts the
    // header: a body of 4 bytes gives 8, stored as 08 00. An explicit length is written as given
    // even when it doesn't fit the body. The sequence is fixed now, not when the packet leaves.
    std::vector<uint8_t> Packet(Conn* c, unsigned type, const std::vector<uint8_t>& body,
                                int seq = -1, int length = -1) {
        unsigned len = length >= 0 ? (unsigned)length : (unsigned)body.size() + HEADER_BYTES;
        std::vector<uint8_t> p = {(uint8_t)(seq >= 0 ? (unsigned)seq : c->clientSeq), (uint8_t)type,
                                  (uint8_t)len, (uint8_t)(len >> 8)};
        p.insert(p.end(), body.begin(), body.end());
        return p;
    }

    void Accept(SOCKET listener) {
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        BOOL noDelay = TRUE;             // small packets go out at once
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay, sizeof(noDelay));
        Conn* c = new Conn;
        c->s = s;
        c->acceptTime = c->lastClientTime = ExeTimeGetMs();
        conns.push_back(c);
        std::lock_guard<std::mutex> guard(lock);
        ++accepted;
        if (closeOnAccept)
            Close(c);
    }

    // One client packet (header included).
    void Handle(Conn* c, const uint8_t* p, unsigned length) {
        // Must be called without the lock held, since the mutex is taken below and isn't
        // recursive. The packet is recorded whatever its type, so types without a case can be read
        // back too.
        TestFilePacket packet;
        packet.seq = p[0];
        packet.type = p[1];
        packet.length = length;
        packet.body.assign(p + HEADER_BYTES, p + length);
        c->clientSeq = p[0];
        c->lastClientTime = ExeTimeGetMs();
        std::lock_guard<std::mutex> guard(lock);
        packets.push_back(packet);
        switch (packet.type) {
            case T_REQUEST:
                // Entries are 8 bytes with the file id in the first four. A partial entry at the
                // end is ignored: 20 bytes give entries at 0 and 8. Ids without a file get no
                // answer, and an id asked for twice is sent twice.
                for (unsigned i = 0; i + 8 <= packet.body.size(); i += 8)
                    if (files.count(packet.U32(i)))
                        c->queue.push_back(packet.U32(i));
                break;
            case T_ACK:
                // Clamped so that acknowledging more than is outstanding gives 0 instead of
                // wrapping: 1456 against 1000 leaves 0.
                c->unacked -= packet.U32(0) < c->unacked ? packet.U32(0) : c->unacked;
                break;
            case T_WINDOW:
                // A body too short for its second word sets the window to 0, which holds back all
                // file data.
                c->window = packet.U32(4);
                break;
            case T_CANCEL: {
                // Only the waiting files are dropped; the one in transfer goes on, and the reply
                // names it.
                uint32_t last = c->sending ? c->sending : c->lastSent;
                c->queue.clear();
                std::vector<uint8_t> body;
                Put32(body, last);
                outboxFor.push_back({c, Packet(c, T_CANCEL, body)});
                break;
            }
            default:
                break;
        }
    }
    std::vector<std::pair<Conn*, std::vector<uint8_t>>> outboxFor;   // under lock

    // Called when select has shown the socket readable, so recv doesn't block. TCP keeps no packet
    // borders, and a read may end inside a header or body; the incomplete rest stays in c->in for
    // the next call.
    void Receive(Conn* c) {
        char buffer[8192];
        int n = recv(c->s, buffer, (int)sizeof(buffer), 0);
        if (n <= 0) {
            Close(c);
            return;
        }
        c->in.insert(c->in.end(), buffer, buffer + n);
        size_t pos = 0;
        if (c->openingBytes < OPENING_BYTES) {
            while (c->openingBytes < OPENING_BYTES && pos < c->in.size()) {
                // Counts a connection once however many bytes differ. The opening bytes are
                // consumed either way, and the packets after them are parsed as usual.
                if (c->in[pos] != kOpening[c->openingBytes] && !c->badOpening) {
                    c->badOpening = true;
                    std::lock_guard<std::mutex> guard(lock);
                    ++badOpenings;
                }
                ++c->openingBytes;
                ++pos;
            }
        }
        while (c->in.size() - pos >= HEADER_BYTES) {
            unsigned length = c->in[pos + 2] | c->in[pos + 3] << 8;
            // A length below the header's would give Handle a negative body size, and 0 would keep
            // pos in place forever.
            if (length < HEADER_BYTES) {
                Close(c);               // not a client of ours
                return;
            }
            if (c->in.size() - pos < length)
                break;
            Handle(c, c->in.data() + pos, length);
            pos += length;
        }
        c->in.erase(c->in.begin(), c->in.begin() + (ptrdiff_t)pos);
    }

    // Timed and window-driven sending of one connection.
    void Pump(Conn* c) {
        // Packets are chosen under the lock and sent after its release, so a send that blocks
        // doesn't hold up the test's calls.
        unsigned now = ExeTimeGetMs();
        std::vector<std::vector<uint8_t>> out;
        bool closeNow = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The signed difference stays right when the clock wraps. NEVER needs its own test,
            // because as an int it is -1 and would count as already due.
            if (!c->infoSent && infoDelay != NEVER && (int)(now - c->acceptTime) >= (int)infoDelay) {
                std::vector<uint8_t> body;
                Put32(body, info[0]);
                Put32(body, info[1]);
                Put32(body, info[2]);
                Put32(body, 0);
                Put32(body, 0);
                Put32(body, 0);
                Put32(body, info[3]);
                out.push_back(Packet(c, T_SERVER_INFO, body));
                c->infoSent = true;
                ++infoSentCount;
            }
            // Each client packet, an acknowledgement included, restarts this wait, which holds
            // back file data as well as cancel replies.
            bool due = (int)(now - c->lastClientTime) >= (int)replyDelay;
            for (auto it = outboxFor.begin(); it != outboxFor.end();) {
                if (it->first == c && due) {
                    out.push_back(it->second);
                    it = outboxFor.erase(it);
                } else {
                    ++it;
                }
            }
            // Files wait for the server info, so with an infoDelay of NEVER none is sent. A stall
            // holds back file headers too.
            while (c->infoSent && due && !stall && !closeNow) {
                if (!c->sending) {
                    if (c->queue.empty())
                        break;
                    c->sending = c->queue.front();
                    c->queue.pop_front();
                    c->offset = 0;
                    const File& f = files[c->sending];
                    std::vector<uint8_t> body;
                    uint32_t outputBytes = f.outputBytes, crc = f.crc;
                    // With faultEvery 3 set from the start, headers 3, 6 and 9 are faulty: the
                    // first and third of these get a wrong CRC, the second a wrong size. A size of
                    // 100 becomes 151, and 0 becomes 1.
                    if (faultEvery && ++headersSent % faultEvery == 0) {
                        if (++faults & 1)
                            crc ^= 0x5A5A5A5A;
                        else
                            outputBytes += 1 + outputBytes / 2;
                    }
                    Put32(body, c->sending);
                    Put32(body, outputBytes);
                    Put32(body, (uint32_t)f.data.size());
                    Put32(body, crc);
                    out.push_back(Packet(c, T_FILE_HEADER, body));
                }
                // The packet's own size isn't considered, so the last one may pass the window.
                // With 16384 and packets of 1456 bytes, eleven make 16016, still below it, and a
                // twelfth brings the total to 17472.
                if (c->unacked >= c->window)
                    break;
                const File& f = files[c->sending];
                // An empty file gives n = 0: one data packet without a body goes out and the file
                // is done.
                unsigned n = (unsigned)f.data.size() - c->offset;
                if (n > payload)
                    n = payload;
                std::vector<uint8_t> body(f.data.begin() + c->offset,
                                          f.data.begin() + c->offset + n);
                out.push_back(Packet(c, T_FILE_DATA, body));
                c->offset += n;
                c->unacked += n;
                // Measured within the current file, not over the connection. The close itself
                // waits until after Write, so the data that reached the limit is still sent.
                if (closeAfter && c->offset >= closeAfter)
                    closeNow = true;
                if (c->offset >= f.data.size()) {
                    c->lastSent = c->sending;
                    c->sending = 0;
                }
            }
        }
        // One send for the pump's packets: under Wine every send is a
        // round trip to the system's server, which otherwise sets the rate.
        std::vector<uint8_t> all;
        for (auto& bytes : out)
            all.insert(all.end(), bytes.begin(), bytes.end());
        if (!all.empty())
            Write(c, all);
        if (closeNow)
            Close(c);
    }

    // Takes the queued commands under the lock and runs them outside it, packets before a close.
    // They go to the newest open connection; with none open they are dropped, not kept for a later
    // one.
    void RunCommands() {
        std::vector<std::vector<uint8_t>> records;
        bool close;
        Conn* c = Newest();
        {
            std::lock_guard<std::mutex> guard(lock);
            for (RawPacket& r : rawPackets)
                if (c)
                    records.push_back(r.type == NEVER ? r.body
                                                      : Packet(c, r.type, r.body, r.seq, r.length));
            rawPackets.clear();
            close = closeRequest;
            closeRequest = false;
            unsigned n = 0;
            for (Conn* k : conns)
                n += k->s != INVALID_SOCKET;
            open = n;
        }
        for (auto& r : records)
            if (c)
                Write(c, r);
        if (close && c)
            Close(c);
    }

    void Loop() {
        while (!stop) {
            fd_set set;
            FD_ZERO(&set);
            for (SOCKET l : listeners)
                FD_SET(l, &set);
            for (Conn* c : conns)
                if (c->s != INVALID_SOCKET)
                    FD_SET(c->s, &set);
            // Waits two milliseconds at most, so queued commands and timed packets go out even
            // when no client sends.
            timeval tv = {0, 2000};
            if (set.fd_count && select(0, &set, nullptr, nullptr, &tv) > 0) {
                for (SOCKET l : listeners)
                    if (FD_ISSET(l, &set))
                        Accept(l);
                for (size_t i = 0; i < conns.size(); ++i)
                    if (conns[i]->s != INVALID_SOCKET && FD_ISSET(conns[i]->s, &set))
                        Receive(conns[i]);
            } else if (!set.fd_count) {
                // Without sockets select fails at once, so this keeps the thread from spinning,
                // for example in a server that refuses connects.
                Sleep(2);
            }
            RunCommands();
            for (Conn* c : conns)
                if (c->s != INVALID_SOCKET)
                    Pump(c);
        }
        for (Conn* c : conns) {
            Close(c);
            delete c;
        }
        conns.clear();
    }

    static DWORD WINAPI ThreadProc(void* param) {
        ((Impl*)param)->Loop();
        return 0;
    }
};

// A port that couldn't be bound is stored as 0, so Port's index still matches the caller's list.
// Refusing sockets stay open to hold their ports. The thread starts last, when the lists it reads
// are complete.
TestFileServer::TestFileServer(unsigned host, std::vector<unsigned> ports, bool refuse)
    : m_impl(new Impl) {
    m_impl->host = host;
    for (unsigned port : ports) {
        unsigned bound = 0;
        SOCKET s = Bind(host, port, !refuse, &bound);
        m_impl->ports.push_back(bound);
        if (s != INVALID_SOCKET)
            (refuse ? m_impl->refused : m_impl->listeners).push_back(s);
    }
    m_impl->thread = CreateThread(nullptr, 0, Impl::ThreadProc, m_impl, 0, nullptr);
}

// The thread uses the listeners and Impl, so it must have ended before either goes; it sees stop
// at the start of its next round.
TestFileServer::~TestFileServer() {
    m_impl->stop = true;
    if (m_impl->thread) {
        WaitForSingleObject(m_impl->thread, INFINITE);
        CloseHandle(m_impl->thread);
    }
    for (SOCKET s : m_impl->listeners)
        closesocket(s);
    for (SOCKET s : m_impl->refused)
        closesocket(s);
    delete m_impl;
}

unsigned TestFileServer::Port(unsigned index) const {
    return index < m_impl->ports.size() ? m_impl->ports[index] : 0;
}

std::wstring TestFileServer::Name(bool withPort) const {
    std::wstring name = L"127.0.0." + std::to_wstring(m_impl->host);
    if (withPort)
        name += L":" + std::to_wstring(Port());
    return name;
}

void TestFileServer::SetInfo(uint32_t valueA, uint32_t depFileId, uint32_t programFileId,
                             uint32_t programOverride) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->info[0] = valueA;
    m_impl->info[1] = depFileId;
    m_impl->info[2] = programFileId;
    m_impl->info[3] = programOverride;
}

void TestFileServer::SetInfoDelay(unsigned ms) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->infoDelay = ms;
}

void TestFileServer::SetReplyDelay(unsigned ms) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->replyDelay = ms;
}

void TestFileServer::AddFile(uint32_t fileId, const std::vector<uint8_t>& data,
                             uint32_t outputBytes, uint32_t crc) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    Impl::File& f = m_impl->files[fileId];
    f.data = data;
    f.outputBytes = outputBytes ? outputBytes : (uint32_t)data.size();
    f.crc = crc;
}

// bytes goes in as the buffer's size, 64 above the input's, and comes back as the packed size. The
// CRC runs over the unpacked data and then the id's four bytes, low byte first: id 0x12345 adds 45
// 23 01 00.
void TestFileServer::Serve(uint32_t fileId, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size() + 64);
    unsigned bytes = (unsigned)packed.size();
    CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    packed.resize(bytes);
    const uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16),
                           (uint8_t)(fileId >> 24)};
    AddFile(fileId, packed, (uint32_t)data.size(), Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
}

void TestFileServer::SetPayloadBytes(unsigned bytes) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    // With 0, Pump would add empty packets without end, since neither offset nor unacked would
    // grow.
    m_impl->payload = bytes ? bytes : 1;
}

void TestFileServer::SetStall(bool stall) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->stall = stall;
}

void TestFileServer::SetCloseAfterData(unsigned bytes) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeAfter = bytes;
}

void TestFileServer::SetFaultEvery(unsigned n) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->faultEvery = n;
}

unsigned TestFileServer::Faults() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->faults;
}

void TestFileServer::SetCloseOnAccept(bool close) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeOnAccept = close;
}

void TestFileServer::SendPacket(unsigned type, const std::vector<uint8_t>& body, int seq,
                                int length) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->rawPackets.push_back({type, body, seq, length});
}

void TestFileServer::SendRaw(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->rawPackets.push_back({NEVER, bytes, -1, -1});
}

void TestFileServer::CloseConnection() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeRequest = true;
}

unsigned TestFileServer::Accepted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->accepted;
}

unsigned TestFileServer::OpenConnections() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->open;
}

unsigned TestFileServer::BadOpenings() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->badOpenings;
}

unsigned TestFileServer::InfoSent() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->infoSentCount;
}

std::vector<TestFilePacket> TestFileServer::Packets() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->packets;
}

unsigned TestFileServer::Count(unsigned type) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    unsigned n = 0;
    for (const TestFilePacket& p : m_impl->packets)
        n += p.type == type;
    return n;
}

TestFilePacket TestFileServer::Last(unsigned type) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    for (auto it = m_impl->packets.rbegin(); it != m_impl->packets.rend(); ++it)
        if (it->type == type)
            return *it;
    return TestFilePacket();
}

void TestFileServer::ClearPackets() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->packets.clear();
}

// Both sockets are open at the same time, so the system can't give one port twice. They are closed
// before returning so that servers can bind the ports.
void TestFilePortPair(unsigned* first, unsigned* second) {
    unsigned a = 0, b = 0;
    SOCKET sa = Bind(2, 0, false, &a);
    SOCKET sb = Bind(2, 0, false, &b);
    closesocket(sa);
    closesocket(sb);
    *first = a;
    *second = b;
}
