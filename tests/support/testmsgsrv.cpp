// The tests' message-server core (testmsgsrv.h).  The server thread owns the
// connections; the test talks to it through the locked queues below.  The
// client's bytes are handed to the message layer one at a time, so the
// wire size of each message is the count of bytes fed since the previous
// one ended.
#include "support/testmsgsrv.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <map>
#include <mutex>

#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "support/tcppeer.h"
#include "support/testloginsrv.h"

namespace {

// Owners of the servers' channels, one per protocol.
char s_serverOwner[8];

struct ServerChannel {
    bool registered = false;
    std::vector<unsigned> clientMsgBytes;   // unpacked size of each client message, by id
};
std::map<unsigned, ServerChannel> s_channels;
std::mutex s_channelLock;

int CoreDispatch(const void* msg, void* user);

// The server's channel of a protocol: the client's tables the other way round.
const ServerChannel& RegisterServerChannel(unsigned protocol) {
    std::lock_guard<std::mutex> guard(s_channelLock);
    ServerChannel& channel = s_channels[protocol];
    if (channel.registered)
        return channel;
    unsigned maxRecv = 0;
    MsgChannel* client = MsgChannelAcquire(protocol, nullptr, &maxRecv);
    if (!client)
        return channel;
    std::vector<MsgSendDef> send;
    std::vector<MsgRecvDef> recv;
    for (unsigned id = 0; id < client->m_recvMsgs.Count(); ++id) {
        const MsgRecvDef& row = client->m_recvMsgs[id];
        if (row.count)
            send.push_back({row.cmds, row.count});
    }
    for (unsigned id = 0; id < client->m_sendMsgs.Count(); ++id) {
        const MsgSendDef& row = client->m_sendMsgs[id];
        if (!row.count)
            continue;
        recv.push_back({row.cmds, row.count, CoreDispatch});
        if (channel.clientMsgBytes.size() <= id)
            channel.clientMsgBytes.resize(id + 1);
        channel.clientMsgBytes[id] = MsgDefValidate(row.cmds, row.count, MSG_MAX_SEND_FIELD_BYTES);
    }
    MsgChannelRelease(client);
    MsgChannelRegister(protocol, &s_serverOwner[protocol], send.data(), (unsigned)send.size(), recv.data(),
                       (unsigned)recv.size());
    channel.registered = true;
    return channel;
}

}  // namespace

struct TestMsgServerCore::Impl {
    Config config;
    Handler handler;
    const ServerChannel* channel = nullptr;
    TestListener listener;
    HANDLE thread = nullptr;
    volatile bool stop = false;

    struct Conn {
        SOCKET s = INVALID_SOCKET;
        MsgConn* mc = nullptr;
        bool refused = false;
        std::vector<uint8_t> connectRecord;
        std::vector<uint8_t> pending;   // output of this step, sent as one
        unsigned fedBytes = 0;          // since the last message ended
    };
    std::vector<Conn*> conns;           // server thread only

    // One queued output: a record, raw plain bytes, or a cut record.
    struct Item {
        enum Kind { RECORD, RAW, CUT, CLOSE } kind;
        std::vector<uint8_t> bytes;
        unsigned cutBytes;
    };

    mutable std::mutex lock;
    // Taken before lock, never after it (TestMsgServerCore::Batch).
    std::recursive_mutex batch;
    std::vector<TestLoginMsg> messages;
    std::vector<Item> outbox;
    uint32_t refusal = 0;
    bool closeOnAccept = false;
    unsigned accepted = 0;
    unsigned encrypted = 0;
    unsigned peerClosed = 0;
    std::vector<uint8_t> connectRecord;

    static void Output(void* param, const void* data, unsigned bytes) {
        Conn* conn = (Conn*)param;
        const uint8_t* p = (const uint8_t*)data;
        conn->pending.insert(conn->pending.end(), p, p + bytes);
    }

    static int Ready(void* user, unsigned) {
        Impl* impl = (Impl*)user;
        std::lock_guard<std::mutex> guard(impl->lock);
        ++impl->encrypted;
        return 1;
    }

    void SendPending(Conn* conn) {
        const char* p = (const char*)conn->pending.data();
        size_t left = conn->pending.size();
        while (left && conn->s != INVALID_SOCKET) {
            int n = send(conn->s, p, (int)left, 0);
            if (n <= 0)
                break;
            p += n;
            left -= (size_t)n;
        }
        conn->pending.clear();
    }

    Conn* Newest() { return conns.empty() ? nullptr : conns.back(); }

    void CloseConn(Conn* conn) {
        if (conn->mc)
            MsgConnFree(conn->mc, 0, 0);
        conn->mc = nullptr;
        if (conn->s != INVALID_SOCKET)
            closesocket(conn->s);
        conn->s = INVALID_SOCKET;
    }

    void Accept() {
        channel = &RegisterServerChannel(config.protocol);
        SOCKET s = accept(listener.s, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        uint32_t refuse;
        bool closeNow;
        {
            std::lock_guard<std::mutex> guard(lock);
            ++accepted;
            refuse = refusal;
            closeNow = closeOnAccept;
            connectRecord.clear();
        }
        Conn* conn = new Conn;
        conn->s = s;
        conns.push_back(conn);
        if (closeNow) {
            CloseConn(conn);
            return;
        }
        if (refuse) {
            conn->refused = true;
            return;
        }
        unsigned blockBytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&blockBytes);
        MsgConnOptions options = {&s_serverOwner[config.protocol], sizeof(kTestServerSecret), kTestServerSecret,
                                  Output, conn};
        conn->mc = MsgConnCreateEx(nullptr, config.protocol, Ready, blockBytes, block, config.seedBytes,
                                   config.seed, &options);
        if (!conn->mc)
            CloseConn(conn);
    }

    void Receive(Conn* conn) {
        char buffer[4096];
        int n = recv(conn->s, buffer, (int)sizeof(buffer), 0);
        if (n <= 0) {
            CloseConn(conn);
            std::lock_guard<std::mutex> guard(lock);
            ++peerClosed;
            return;
        }
        unsigned skip = 0;
        if (conn->connectRecord.size() < config.connectRecordBytes) {
            skip = config.connectRecordBytes - (unsigned)conn->connectRecord.size();
            if (skip > (unsigned)n)
                skip = (unsigned)n;
            conn->connectRecord.insert(conn->connectRecord.end(), buffer, buffer + skip);
            std::lock_guard<std::mutex> guard(lock);
            connectRecord = conn->connectRecord;
        }
        if (skip == (unsigned)n)
            return;
        if (conn->refused) {
            // After the client's hello: the refusal packet, then the end.
            uint8_t packet[6] = {MSGCONN_PACKET_REFUSAL, 6};
            uint32_t code;
            {
                std::lock_guard<std::mutex> guard(lock);
                code = refusal;
            }
            memcpy(packet + 2, &code, 4);
            send(conn->s, (const char*)packet, 6, 0);
            conn->refused = false;
            return;
        }
        for (int i = (int)skip; i < n && conn->mc; ++i) {
            const bool handshake = conn->mc->mode != MSGCONN_MODE_ENCRYPTED;
            ++conn->fedBytes;
            if (!MsgConnReceive(conn->mc, buffer + i, 1, this)) {
                CloseConn(conn);
                break;
            }
            if (handshake)
                conn->fedBytes = 0;     // messages count from the end of the key exchange
        }
        SendPending(conn);
    }

    void RunCommands() {
        std::vector<Item> items;
        {
            std::lock_guard<std::mutex> guard(lock);
            items.swap(outbox);
        }
        Conn* conn = Newest();
        if (!conn)
            return;
        bool close = false;
        for (Item& item : items) {
            if (close || !conn->mc)
                break;
            switch (item.kind) {
            case Item::RECORD:
                MsgConnSendPacked(conn->mc, (unsigned)item.bytes.size(), item.bytes.data());
                break;
            case Item::RAW: {
                MsgConnFlush(conn->mc);
                std::vector<uint8_t> wire(item.bytes.size());
                MsgCipherCrypt(&conn->mc->sendCipher, wire.data(), item.bytes.data(), (unsigned)wire.size());
                conn->pending.insert(conn->pending.end(), wire.begin(), wire.end());
                break;
            }
            case Item::CUT: {
                MsgConnFlush(conn->mc);
                size_t start = conn->pending.size();
                MsgConnSendPacked(conn->mc, (unsigned)item.bytes.size(), item.bytes.data());
                MsgConnFlush(conn->mc);
                if (conn->pending.size() > start + item.cutBytes)
                    conn->pending.resize(start + item.cutBytes);
                close = true;
                break;
            }
            case Item::CLOSE:
                close = true;
                break;
            }
        }
        if (conn->mc)
            MsgConnFlush(conn->mc);
        SendPending(conn);
        if (close)
            CloseConn(conn);
    }

    void Loop() {
        while (!stop) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener.s, &set);
            for (Conn* conn : conns)
                if (conn->s != INVALID_SOCKET)
                    FD_SET(conn->s, &set);
            timeval tv = {0, 2000};
            int ready = select(0, &set, nullptr, nullptr, &tv);
            if (ready > 0) {
                if (FD_ISSET(listener.s, &set))
                    Accept();
                for (size_t i = 0; i < conns.size(); ++i) {
                    Conn* conn = conns[i];
                    if (conn->s != INVALID_SOCKET && FD_ISSET(conn->s, &set))
                        Receive(conn);
                }
            }
            RunCommands();
        }
        for (Conn* conn : conns) {
            CloseConn(conn);
            delete conn;
        }
        conns.clear();
    }

    static DWORD WINAPI ThreadProc(void* param) {
        ((Impl*)param)->Loop();
        return 0;
    }

    void Dispatch(const void* msg) {
        TestLoginMsg m;
        memcpy(&m.id, msg, 4);
        unsigned bytes = 4;
        if (channel && m.id < channel->clientMsgBytes.size())
            bytes = channel->clientMsgBytes[m.id];
        m.data.assign((const uint8_t*)msg, (const uint8_t*)msg + bytes);
        if (Conn* conn = Newest()) {
            m.wireBytes = conn->fedBytes;
            conn->fedBytes = 0;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(m);
        }
        if (handler) {
            std::lock_guard<std::recursive_mutex> whole(batch);
            handler(m);
            RunCommands();
        }
    }
};

namespace {
int CoreDispatch(const void* msg, void* user) {
    ((TestMsgServerCore::Impl*)user)->Dispatch(msg);
    return 1;
}
}  // namespace

TestMsgServerCore::TestMsgServerCore(const Config& config, Handler handler) : m_impl(new Impl) {
    m_impl->config = config;
    m_impl->handler = handler;
    if (config.host || config.port)
        m_impl->listener.Rebind(config.host ? config.host : 0x7F000001, config.port);
    m_impl->thread = CreateThread(nullptr, 0, Impl::ThreadProc, m_impl, 0, nullptr);
}

TestMsgServerCore::~TestMsgServerCore() {
    m_impl->stop = true;
    if (m_impl->thread) {
        WaitForSingleObject(m_impl->thread, INFINITE);
        CloseHandle(m_impl->thread);
    }
    delete m_impl;
}

unsigned TestMsgServerCore::Port() const {
    return m_impl->listener.port;
}

void TestMsgServerCore::SetRefusal(uint32_t code) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->refusal = code;
}

void TestMsgServerCore::SetCloseOnAccept(bool close) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeOnAccept = close;
}

void TestMsgServerCore::Send(const std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->outbox.push_back({Impl::Item::RECORD, record, 0});
}

std::unique_lock<std::recursive_mutex> TestMsgServerCore::Batch() {
    return std::unique_lock<std::recursive_mutex>(m_impl->batch);
}

void TestMsgServerCore::SendRaw(const std::vector<uint8_t>& plain) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->outbox.push_back({Impl::Item::RAW, plain, 0});
}

void TestMsgServerCore::SendCutAndClose(const std::vector<uint8_t>& record, unsigned wireBytes) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->outbox.push_back({Impl::Item::CUT, record, wireBytes});
}

void TestMsgServerCore::CloseConnection() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->outbox.push_back({Impl::Item::CLOSE, {}, 0});
}

std::vector<TestLoginMsg> TestMsgServerCore::Messages() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->messages;
}

unsigned TestMsgServerCore::Count(unsigned msgId) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    unsigned n = 0;
    for (const TestLoginMsg& m : m_impl->messages)
        n += m.id == msgId;
    return n;
}

TestLoginMsg TestMsgServerCore::Last(unsigned msgId) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    for (auto it = m_impl->messages.rbegin(); it != m_impl->messages.rend(); ++it)
        if (it->id == msgId)
            return *it;
    TestLoginMsg none;
    none.id = 0xFFFFFFFF;
    return none;
}

unsigned TestMsgServerCore::Accepted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->accepted;
}

unsigned TestMsgServerCore::Encrypted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->encrypted;
}

unsigned TestMsgServerCore::PeerClosed() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->peerClosed;
}

std::vector<uint8_t> TestMsgServerCore::ConnectRecord() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->connectRecord;
}

void TestMsgServerCore::ClearMessages() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->messages.clear();
}

// ---- Records ---------------------------------------------------------------------

uint32_t TestLoginMsg::U32(unsigned offset) const {
    uint32_t v = 0;
    if (offset + 4 <= data.size())
        memcpy(&v, data.data() + offset, 4);
    return v;
}

std::wstring TestLoginMsg::Text(unsigned offset) const {
    std::wstring text;
    for (unsigned i = offset; i + 1 < data.size(); i += 2) {
        wchar_t c = (wchar_t)(data[i] | data[i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}

const uint8_t* TestLoginMsg::At(unsigned offset) const {
    return offset < data.size() ? data.data() + offset : nullptr;
}
