#include "support/testloginsrv.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "support/tcppeer.h"
#include "support/testsupport.h"

const uint8_t kTestServerSecret[64] = {
    0x20, 0x57, 0xd5, 0x40, 0x75, 0x34, 0x9d, 0xd9, 0x6c, 0xc7, 0x83, 0xff,
    0xb0, 0x08, 0x37, 0x0e, 0x4c, 0x72, 0xb7, 0xb9, 0x9d, 0xde, 0x8c, 0x54,
    0x36, 0x99, 0xdb, 0x40, 0xb2, 0xe4, 0x9f, 0x96, 0xdf, 0x54, 0x19, 0x2f,
    0x60, 0xdc, 0xdc, 0x8f, 0x9b, 0xa4, 0x2e, 0x22, 0xb9, 0x2b, 0x47, 0x25,
    0xbb, 0x39, 0x8f, 0xfa, 0x05, 0x2d, 0x42, 0x01, 0x6e, 0xf9, 0x07, 0xa3,
    0x73, 0xa3, 0xbf, 0x07,
};

namespace {

const char s_owner = 0;
const unsigned kConnectRecordBytes = 16;
const uint8_t kServerSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10};

// Unpacked size of each message the client sends (by id).
std::vector<unsigned> s_clientMsgBytes;
bool s_registered;

int ServerDispatch(const void* msg, void* user);

// The server's channel: the client's tables the other way round.
void RegisterServerChannel() {
    if (s_registered)
        return;
    unsigned maxRecv = 0;
    MsgChannel* client = MsgChannelAcquire(MSG_PROTOCOL_LOGIN, nullptr, &maxRecv);
    if (!client)
        return;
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
        recv.push_back({row.cmds, row.count, ServerDispatch});
        if (s_clientMsgBytes.size() <= id)
            s_clientMsgBytes.resize(id + 1);
        s_clientMsgBytes[id] = MsgDefValidate(row.cmds, row.count, MSG_MAX_SEND_FIELD_BYTES);
    }
    MsgChannelRelease(client);
    MsgChannelRegister(MSG_PROTOCOL_LOGIN, &s_owner, send.data(), (unsigned)send.size(), recv.data(),
                       (unsigned)recv.size());
    s_registered = true;
}

}  // namespace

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

TestRecord& TestRecord::U32(uint32_t value) {
    return Blob(4, &value);
}

TestRecord& TestRecord::U64(uint64_t value) {
    return Blob(8, &value);
}

TestRecord& TestRecord::Text(unsigned chars, const wchar_t* text) {
    std::vector<wchar_t> field(chars, 0);
    for (unsigned i = 0; text && text[i] && i + 1 < chars; ++i)
        field[i] = text[i];
    return Blob(chars * 2, field.data());
}

TestRecord& TestRecord::Blob(unsigned n, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    for (unsigned i = 0; i < n; ++i)
        bytes.push_back(p ? p[i] : 0);
    return *this;
}

TestRecord& TestRecord::Var(unsigned count, unsigned maxBytes, const void* data, unsigned elementBytes) {
    U32(count);
    std::vector<uint8_t> room(maxBytes, 0);
    unsigned n = count * elementBytes;
    if (data && n)
        memcpy(room.data(), data, n < maxBytes ? n : maxBytes);
    return Blob(maxBytes, room.data());
}

// ---- Server --------------------------------------------------------------------------

struct TestLoginServer::Impl {
    TestLoginServer* owner = nullptr;
    TestListener listener;
    HANDLE thread = nullptr;
    volatile bool stop = false;

    struct Conn {
        SOCKET s = INVALID_SOCKET;
        MsgConn* mc = nullptr;
        bool encrypted = false;
        bool refused = false;
        unsigned connectBytes = 0;      // of the 16-byte connect record read so far
        unsigned sendLimit = ~0u;       // wire bytes still let through
    };
    std::vector<Conn*> conns;           // server thread only

    mutable std::mutex lock;
    std::map<unsigned, Rule> rules;
    std::vector<TestLoginMsg> messages;
    std::vector<std::vector<uint8_t>> outbox;
    bool closeRequest = false;
    std::vector<uint8_t> cutRecord;     // SendCutAndClose
    unsigned cutBytes = 0;
    bool cutRequest = false;
    uint32_t refusal = 0;
    bool closeOnAccept = false;
    unsigned accepted = 0;
    unsigned encrypted = 0;

    static void Output(void* param, const void* data, unsigned bytes) {
        Conn* conn = (Conn*)param;
        const char* p = (const char*)data;
        if (bytes > conn->sendLimit)
            bytes = conn->sendLimit;
        if (conn->sendLimit != ~0u)
            conn->sendLimit -= bytes;
        while (bytes) {
            int n = send(conn->s, p, (int)bytes, 0);
            if (n <= 0)
                return;
            p += n;
            bytes -= (unsigned)n;
        }
    }

    static int Ready(void* user, unsigned) {
        Impl* impl = (Impl*)user;
        std::lock_guard<std::mutex> guard(impl->lock);
        ++impl->encrypted;
        return 1;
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
        RegisterServerChannel();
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
        MsgConnOptions options = {&s_owner, sizeof(kTestServerSecret), kTestServerSecret, Output, conn};
        conn->mc = MsgConnCreateEx(nullptr, MSG_PROTOCOL_LOGIN, Ready, blockBytes, block, sizeof(kServerSeed),
                                   kServerSeed, &options);
        if (!conn->mc)
            CloseConn(conn);
    }

    void Receive(Conn* conn) {
        char buffer[4096];
        int n = recv(conn->s, buffer, (int)sizeof(buffer), 0);
        if (n <= 0) {
            CloseConn(conn);
            return;
        }
        // The connect record {0x000C0400, build, program id, 4} comes first.
        unsigned skip = 0;
        if (conn->connectBytes < kConnectRecordBytes) {
            skip = kConnectRecordBytes - conn->connectBytes;
            if (skip > (unsigned)n)
                skip = (unsigned)n;
            conn->connectBytes += skip;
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
        if (!conn->mc)
            return;
        if (!MsgConnReceive(conn->mc, buffer + skip, (unsigned)n - skip, this))
            CloseConn(conn);
    }

    void RunCommands() {
        std::vector<std::vector<uint8_t>> records;
        std::vector<uint8_t> cut;
        unsigned cutLimit = 0;
        bool close, cutNow;
        {
            std::lock_guard<std::mutex> guard(lock);
            records.swap(outbox);
            close = closeRequest;
            closeRequest = false;
            cutNow = cutRequest;
            cutRequest = false;
            cut.swap(cutRecord);
            cutLimit = cutBytes;
        }
        Conn* conn = Newest();
        for (auto& record : records) {
            if (conn && conn->mc)
                MsgConnSendPacked(conn->mc, (unsigned)record.size(), record.data());
        }
        if (conn && conn->mc)
            MsgConnFlush(conn->mc);
        if (cutNow && conn && conn->mc) {
            conn->sendLimit = cutLimit;
            MsgConnSendPacked(conn->mc, (unsigned)cut.size(), cut.data());
            MsgConnFlush(conn->mc);
            close = true;
        }
        if (close && conn)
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
        unsigned bytes = m.id < s_clientMsgBytes.size() ? s_clientMsgBytes[m.id] : 4;
        m.data.assign((const uint8_t*)msg, (const uint8_t*)msg + bytes);
        Rule rule;
        {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(m);
            auto it = rules.find(m.id);
            if (it != rules.end())
                rule = it->second;
        }
        if (rule) {
            rule(*owner, m);
            RunCommands();
        }
    }
};

namespace {
int ServerDispatch(const void* msg, void* user) {
    ((TestLoginServer::Impl*)user)->Dispatch(msg);
    return 1;
}
}  // namespace

TestLoginServer::TestLoginServer() : m_impl(new Impl), m_port(0) {
    m_impl->owner = this;
    m_port = m_impl->listener.port;
    m_impl->thread = CreateThread(nullptr, 0, Impl::ThreadProc, m_impl, 0, nullptr);
}

TestLoginServer::~TestLoginServer() {
    m_impl->stop = true;
    if (m_impl->thread) {
        WaitForSingleObject(m_impl->thread, INFINITE);
        CloseHandle(m_impl->thread);
    }
    delete m_impl;
}

std::wstring TestLoginServer::Address() const {
    return L"127.0.0.1:" + std::to_wstring(m_port);
}

void TestLoginServer::On(unsigned msgId, Rule rule) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->rules[msgId] = rule;
}

void TestLoginServer::ScriptWelcome(uint32_t challenge, uint32_t status) {
    On(2, [challenge, status](TestLoginServer& server, const TestLoginMsg&) {
        server.SendWords({1, challenge, status, 0, 0});
    });
}

void TestLoginServer::SetRefusal(uint32_t code) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->refusal = code;
}

void TestLoginServer::SetCloseOnAccept(bool close) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeOnAccept = close;
}

void TestLoginServer::Send(const std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->outbox.push_back(record);
}

void TestLoginServer::SendWords(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> record(words.size() * 4);
    memcpy(record.data(), words.data(), record.size());
    Send(record);
}

void TestLoginServer::CloseConnection() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->closeRequest = true;
}

void TestLoginServer::SendCutAndClose(const TestRecord& record, unsigned wireBytes) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->cutRecord = record.bytes;
    m_impl->cutBytes = wireBytes;
    m_impl->cutRequest = true;
}

std::vector<TestLoginMsg> TestLoginServer::Messages() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->messages;
}

unsigned TestLoginServer::Count(unsigned msgId) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    unsigned n = 0;
    for (const TestLoginMsg& m : m_impl->messages)
        n += m.id == msgId;
    return n;
}

TestLoginMsg TestLoginServer::Last(unsigned msgId) const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    for (auto it = m_impl->messages.rbegin(); it != m_impl->messages.rend(); ++it)
        if (it->id == msgId)
            return *it;
    TestLoginMsg none;
    none.id = 0xFFFFFFFF;
    return none;
}

unsigned TestLoginServer::Accepted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->accepted;
}

unsigned TestLoginServer::Encrypted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->encrypted;
}

void TestLoginServer::ClearMessages() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->messages.clear();
}

// ---- Default archive -------------------------------------------------------------------

struct TestDefaultArchive::Capture {
    AssertCapture capture;
};

TestDefaultArchive::TestDefaultArchive() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"QvLoginArc" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount());
    CreateDirectoryW(m_folder.c_str(), nullptr);
    std::wstring path = m_folder + L"\\Qv.dat";
    unsigned error = 0;
    HArchive archive = nullptr;
    {
        // Without an archive format the storage layer refuses with a log line.
        AssertCapture quiet;
        archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    }
    if (archive) {
        FileSetDefaultArchive(archive);
        m_archive = archive;
    } else {
        m_capture = new Capture;
    }
}

TestDefaultArchive::~TestDefaultArchive() {
    if (m_archive)
        HandleClose(m_archive);
    if (m_capture) {
        for (const AssertCapture::Entry& entry : m_capture->capture.entries()) {
            EXPECT_EQ(entry.expression, "archivePtr") << entry.path << ":" << entry.line;
        }
        delete m_capture;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((m_folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((m_folder + L"\\" + data.cFileName).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(m_folder.c_str());
}
