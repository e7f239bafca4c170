// File client benchmark: a test file server on 127.0.0.2 serves N files of
// archbench's mix (default 10,000; the count is the first argument),
// block-compressed, and the whole file client fetches them into a new
// archive, once in transfer mode 0 and once in mode 1, its client context
// stepped once a 16 ms frame.  Three references in the same run: the
// archive's own write rate on the same files (what the client must store);
// the wire alone (the smallest reader of the protocol taking the same files
// from the same server on a blocking socket and dropping them: what the
// server and the system's sockets deliver); and the same reader through
// the platform's socket layer (read events as window messages, each read
// taking up to the layer's receive buffer: the client's ceiling, since its
// bytes come that way).  Prints files/s, MB/s of file data, packed MB/s on
// the wire and the ratios to the references, and for the client when the
// first and the last file had arrived (the first after the server choice
// and the dependency table) and how long storing went on after the last: a
// store that ends with the last arrival means the wire, not the archive
// side, set the pace.  Not a test.
#include <winsock2.h>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/exenet.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "bench/benchfiles.h"
#include "engine/event/eventint.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "support/testfilesrv.h"

namespace {

const unsigned DEP_FILE = 0x1003;
const unsigned FIRST_BASE = 0x100000;     // file i: base FIRST_BASE + 2i, file id one above

uint32_t ServerCrc(const std::vector<uint8_t>& data, unsigned fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4);
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size());
    unsigned bytes = (unsigned)data.size();
    CmpCompress(out.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
    out.resize(bytes);
    return out;
}

// An event context of this thread, stepped by the benchmark (the file
// client signals the context that asked).
class StepContext {
public:
    StepContext() {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        m_context = EventContextFromProp(m_prop);
        PropContextSet(m_prop);
        EventQueueSetLive(&m_context->m_posted, true);
        m_context->m_lastStepMs = m_context->m_createMs = m_nowMs;
        EventStartRecord start = {0x01D0000000000000ull, m_nowMs, 0};
        EventContextDispatch(m_context, EVENT_START, sizeof(start), &start, false, true);
    }
    ~StepContext() {
        if (m_prop) {
            PropContextSet(m_prop);
            PropContextDestroy(m_prop);
        }
        PropContextSet(nullptr);
    }
    enum : unsigned { FRAME_MS = 16 };
    void Step() {
        if (m_prop && !EventContextStep(m_context, m_nowMs += FRAME_MS))
            m_prop = nullptr;
    }

private:
    PropContext* m_prop;
    EventContext* m_context;
    unsigned m_nowMs = 1000;
};

// The references of this run, MB/s of file data and packed MB/s on the wire.
double s_writeRate, s_wireRate, s_layerRate;

void Report(const char* phase, unsigned files, uint64_t bytes, uint64_t packedBytes, double seconds) {
    double rate = bytes / 1048576.0 / seconds, packedRate = packedBytes / 1048576.0 / seconds;
    printf("%-16s %6u files %7.2f s %7.0f files/s %7.1f MB/s", phase, files, seconds, files / seconds, rate);
    if (packedBytes)
        printf(" %7.1f MB/s packed", packedRate);
    else
        printf(" %19s", "");
    if (s_writeRate > 0 && bytes)
        printf("  %.2fx write", rate / s_writeRate);
    if (s_wireRate > 0 && packedBytes)
        printf("  %.2fx wire", packedRate / s_wireRate);
    if (s_layerRate > 0 && packedBytes)
        printf("  %.2fx socket layer", packedRate / s_layerRate);
    printf("\n");
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH], path[MAX_PATH], full[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    swprintf(path, MAX_PATH, L"%sFcBench-%u-%ls.dat", folder, (unsigned)GetCurrentProcessId(), name);
    GetFullPathNameW(path, MAX_PATH, full, nullptr);
    DeleteFileW(full);
    return full;
}

// The storage layer closes an archive once its queued operations are done.
void CloseAndWait(HArchive archive, const std::wstring& path) {
    HandleClose(archive);
    for (;;) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return;
        }
        Sleep(1);
    }
}

// The ceiling: the same files written straight into a new archive.
bool WriteCeiling(unsigned count) {
    std::wstring path = TempPath(L"write");
    double start = Now();
    HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive)
        return false;
    uint64_t bytes = 0;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<uint8_t> data = MakeFile(i, 0);
        HFile file = FileOpenInArchive(archive, FIRST_BASE + 2 * i + 1, 0, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return false;
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
        bytes += data.size();
    }
    CloseAndWait(archive, path);
    double seconds = Now() - start;
    Report("archive write", count, bytes, 0, seconds);
    s_writeRate = bytes / 1048576.0 / seconds;
    DeleteFileW(path.c_str());
    return true;
}

// Files of the fetched archive that are missing or differ from the mix.
unsigned Verify(const std::wstring& path, unsigned count) {
    HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ, nullptr, nullptr);
    if (!archive)
        return count;
    unsigned wrong = 0;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<uint8_t> data = MakeFile(i, 0);
        HFile file = FileOpenInArchive(archive, FIRST_BASE + 2 * i + 1, 0, FILE_OPEN_READ, nullptr);
        unsigned size = 0;
        const uint8_t* bytes = file ? (const uint8_t*)FileReadLock(file, &size) : nullptr;
        if (!bytes || size != data.size() || memcmp(bytes, data.data(), size) != 0)
            ++wrong;
        if (bytes)
            FileReadRelease(file, bytes);
        if (file)
            HandleClose(file);
    }
    CloseAndWait(archive, path);
    return wrong;
}

// The wire alone: the smallest reader of the protocol on one blocking
// socket takes every file from the same server (the same requests, 32 files
// outstanding in batches of 16, an acknowledgement per full 32 KB window)
// and drops the data.  What the server and the system's sockets can deliver
// when the reader costs nothing: the file client's ceiling on the wire.
struct WireReader {
    SOCKET s = INVALID_SOCKET;
    std::vector<uint8_t> in;
    size_t pos = 0;
    uint8_t seq = 0xF1;

    bool Fill(size_t need) {
        if (pos) {
            in.erase(in.begin(), in.begin() + (ptrdiff_t)pos);
            pos = 0;
        }
        while (in.size() < need) {
            uint8_t buffer[65536];
            int n = recv(s, (char*)buffer, (int)sizeof(buffer), 0);
            if (n <= 0)
                return false;
            in.insert(in.end(), buffer, buffer + n);
        }
        return true;
    }
    void Send(unsigned type, const std::vector<uint32_t>& words) {
        unsigned length = 4 + 4 * (unsigned)words.size();
        std::vector<uint8_t> p = {seq, (uint8_t)type, (uint8_t)length, (uint8_t)(length >> 8)};
        for (uint32_t w : words)
            for (int k = 0; k < 4; ++k)
                p.push_back((uint8_t)(w >> (8 * k)));
        send(s, (const char*)p.data(), (int)p.size(), 0);
    }
};

bool WireRate(const TestFileServer& server, unsigned count, uint64_t bytes, uint64_t packedBytes) {
    const unsigned WINDOW = 32768, OUTSTANDING = 32, BATCH = 16;
    WireReader r;
    r.s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL noDelay = TRUE;
    setsockopt(r.s, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay, sizeof(noDelay));
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000002);
    sa.sin_port = htons((u_short)server.Port(0));
    double start = Now();
    if (connect(r.s, (sockaddr*)&sa, sizeof(sa))) {
        closesocket(r.s);
        return false;
    }
    const uint8_t opening[21] = {1, 0, 0, 0, 0, 0xF1, 0x00, 0x10, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    send(r.s, (const char*)opening, sizeof(opening), 0);
    r.Send(16, {4, WINDOW});
    unsigned next = 0, done = 0, outstanding = 0, unacked = 0, fileLeft = 0;
    bool ok = true;
    while (ok && done < count) {
        if (outstanding <= OUTSTANDING - BATCH && next < count) {
            std::vector<uint32_t> pairs;
            while (outstanding < OUTSTANDING && next < count && pairs.size() < 2 * BATCH) {
                pairs.push_back(FIRST_BASE + 2 * next++ + 1);
                pairs.push_back(0);
                ++outstanding;
            }
            if (unacked) {
                r.Send(7, {unacked});
                unacked = 0;
            }
            r.Send(3, pairs);
        }
        if (!(ok = r.Fill(4)))
            break;
        unsigned length = r.in[r.pos + 2] | r.in[r.pos + 3] << 8;
        if (!(ok = length >= 4 && r.Fill(length)))
            break;
        unsigned type = r.in[r.pos + 1];
        if (type == 5) {
            memcpy(&fileLeft, &r.in[r.pos + 12], 4);
        } else if (type == 6) {
            fileLeft -= length - 4;
            unacked += length - 4;
            if (!fileLeft) {
                ++done;
                --outstanding;
            }
            if (unacked >= WINDOW) {
                r.Send(7, {unacked});
                unacked = 0;
            }
        }
        r.pos += length;
    }
    closesocket(r.s);
    if (!ok)
        return false;
    double seconds = Now() - start;
    Report("wire alone", count, bytes, packedBytes, seconds);
    s_wireRate = packedBytes / 1048576.0 / seconds;
    return true;
}

// The wire through the socket layer: the same smallest reader, but its
// bytes come as the file client's do, through the platform's socket layer
// (a non-blocking socket whose read events arrive as window messages on
// "W9xSock", read up to SOCKET_RECV_BUFFER_BYTES at a time).  What the
// client could reach if requests, receipt and storing cost nothing: its
// ceiling on this system.
struct LayerReader {
    W9xSocket* volatile socket = nullptr;   // cleared on "W9xSock" at the close
    unsigned count = 0, next = 0, done = 0, outstanding = 0, unacked = 0, fileLeft = 0;
    bool failed = false;
    HANDLE finished = nullptr;

    void Send(unsigned type, const std::vector<uint32_t>& words) {
        unsigned length = 4 + 4 * (unsigned)words.size();
        std::vector<uint8_t> p = {0xF1, (uint8_t)type, (uint8_t)length, (uint8_t)(length >> 8)};
        for (uint32_t w : words)
            for (int k = 0; k < 4; ++k)
                p.push_back((uint8_t)(w >> (8 * k)));
        SocketSend(socket, p.data(), (unsigned)p.size());
    }
    // The same batches as the wire reader: 32 files outstanding, requests
    // of up to 16 once at most 16 are, the acknowledgement first.
    void Request() {
        if (outstanding > 16 || next >= count)
            return;
        std::vector<uint32_t> pairs;
        while (outstanding < 32 && next < count && pairs.size() < 32) {
            pairs.push_back(FIRST_BASE + 2 * next++ + 1);
            pairs.push_back(0);
            ++outstanding;
        }
        if (unacked) {
            Send(7, {unacked});
            unacked = 0;
        }
        Send(3, pairs);
    }
    void Finish(bool ok) {
        failed = !ok;
        SetEvent(finished);
    }
    static int Notify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord);
};

LayerReader* s_layerReader;

int LayerReader::Notify(W9xSocket* socket, unsigned code, void* info, uintptr_t* userWord) {
    LayerReader* r = s_layerReader;
    if (!r) {
        // Given up on: the connection goes.
        if (code == SOCKET_NOTIFY_DISCONNECTED)
            SocketDestroy(socket);
        return 0;
    }
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED:
            r->Finish(false);
            return 0;
        case SOCKET_NOTIFY_CONNECTED:
            *userWord = 1;
            r->socket = socket;
            SocketSetNoDelay(socket, false);
            r->Send(16, {4, 32768});
            r->Request();
            return 1;
        case SOCKET_NOTIFY_DISCONNECTED:
            SocketDestroy(socket);
            r->socket = nullptr;
            if (r->done < r->count)
                r->Finish(false);
            return 0;
        case SOCKET_NOTIFY_READ: {
            SocketDataInfo* data = (SocketDataInfo*)info;
            unsigned used = 0;
            while (data->bytes - used >= 4 && r->done < r->count) {
                const uint8_t* p = data->data + used;
                unsigned length = p[2] | p[3] << 8;
                if (length < 4 || length > 1460) {
                    r->Finish(false);
                    return 0;
                }
                if (data->bytes - used < length)
                    break;
                if (p[1] == 5) {
                    memcpy(&r->fileLeft, p + 12, 4);
                } else if (p[1] == 6) {
                    r->fileLeft -= length - 4;
                    r->unacked += length - 4;
                    if (!r->fileLeft) {
                        ++r->done;
                        --r->outstanding;
                        r->Request();
                    }
                    if (r->unacked >= 32768) {
                        r->Send(7, {r->unacked});
                        r->unacked = 0;
                    }
                }
                used += length;
            }
            data->consumed = used;
            if (r->done == r->count) {
                r->Finish(true);
                return 0;
            }
            return 1;
        }
        default:
            return 1;
    }
}

bool LayerRate(const TestFileServer& server, unsigned count, uint64_t bytes, uint64_t packedBytes) {
    LayerReader r;
    r.count = count;
    r.finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_layerReader = &r;
    NetAddr addr;
    NetAddrParse(&addr, server.Name(true).c_str(), 0);
    const uint8_t opening[21] = {1, 0, 0, 0, 0, 0xF1, 0x00, 0x10, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double start = Now();
    unsigned id = 0;
    SocketConnect(&id, &addr, LayerReader::Notify, 0, opening, sizeof(opening), 65535, 65535);
    bool ended = WaitForSingleObject(r.finished, 300000) == WAIT_OBJECT_0;
    double seconds = Now() - start;
    // The connection is shut down by the reader's last answer; its close
    // notification frees the socket.
    while (ended && r.socket)
        Sleep(1);
    CloseHandle(r.finished);
    s_layerReader = nullptr;
    if (!ended || r.failed)
        return false;
    Report("socket layer", count, bytes, packedBytes, seconds);
    s_layerRate = packedBytes / 1048576.0 / seconds;
    return true;
}

// One fetch of every file into a new archive in the given mode.
bool Fetch(unsigned count, uint64_t bytes, uint64_t packedBytes, unsigned mode) {
    std::wstring path = TempPath(mode ? L"fetch1" : L"fetch0");
    HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive)
        return false;
    std::vector<uint32_t> bases(count);
    for (unsigned i = 0; i < count; ++i)
        bases[i] = FIRST_BASE + 2 * i;
    bool done = false;
    double start = Now(), allIn = 0, firstIn = 0;
    {
        StepContext client;
        FileCliStart(archive, 0);
        // Transfer mode 1 is the interactive one (the mode word's top bit;
        // its low bits are the archive's work level).
        FileCliSetMode(mode ? 0x80000000u : 0);
        uint32_t task = FileCliRequest(bases.data(), count, 2);
        // The counters run on from an earlier fetch.
        FileCliProgress first;
        FileCliGetProgress(&first);
        // Gives up after a minute without progress.
        unsigned lastIndex = 0;
        double lastMove = Now();
        while (Now() - lastMove < 60) {
            FileCliPoll();
            client.Step();
            FileCliProgress progress;
            FileCliGetProgress(&progress);
            // Every file of the task and the dependency table on hand.
            unsigned made = progress.totalFileCount - first.totalFileCount;
            // The first of the task's files on hand: the server chosen and
            // the dependency table loaded.
            if (!firstIn && made > 1 && progress.downloadIndex - first.downloadIndex > 1)
                firstIn = Now();
            if (!allIn && made > count && progress.downloadIndex - first.downloadIndex >= made)
                allIn = Now();
            if (FileCliGetStatus(task) == FILECLI_STATE_DONE) {
                done = true;
                if (!allIn)
                    allIn = Now();
                break;
            }
            if (progress.downloadIndex != lastIndex) {
                lastIndex = progress.downloadIndex;
                lastMove = Now();
            }
            // A frame of the client, as the event clock advances it.
            Sleep(StepContext::FRAME_MS);
        }
        FileCliRelease(task);
        FileCliStop();
    }
    CloseAndWait(archive, path);
    double seconds = Now() - start;
    unsigned wrong = done ? Verify(path, count) : 0;
    DeleteFileW(path.c_str());
    if (!done || wrong) {
        printf("mode %u: the fetch did not finish, or %u files differ\n", mode, wrong);
        return false;
    }
    char phase[32];
    snprintf(phase, sizeof(phase), "client, mode %u", mode);
    Report(phase, count, bytes, packedBytes, seconds);
    if (allIn)
        printf("%-16s first file in after %.2f s, last after %.2f s, stored %.2f s later\n", "",
               firstIn ? firstIn - start : allIn - start, allIn - start, seconds - (allIn - start));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned count = argc > 1 ? (unsigned)strtoul(argv[1], nullptr, 10) : 10000;
    if (count == 0 || count > 100000) {
        printf("usage: FcBench [files, 1-100000]\n");
        return 2;
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    // The client reads its settings from the default archive.
    std::wstring defaultPath = TempPath(L"default");
    HArchive defaultArchive = ArchiveOpen(defaultPath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!defaultArchive) {
        printf("cannot create an archive\n");
        return 1;
    }
    FileSetDefaultArchive(defaultArchive);

    if (!WriteCeiling(count))
        return 1;

    // The server: every file packed once, and a table naming each without
    // dependencies (header 0, then file id, base id, 0 per file).
    unsigned port1 = 0, port2 = 0;
    TestFilePortPair(&port1, &port2);
    FcSrvSetPorts(port1, port2);
    TestFileServer server(2, {port1, port2});
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, i ? L"" : server.Name(false).c_str());
    std::vector<uint8_t> table(4, 0);
    uint64_t bytes = 0, packedBytes = 0;
    for (unsigned i = 0; i < count; ++i) {
        unsigned fileId = FIRST_BASE + 2 * i + 1;
        std::vector<uint8_t> data = MakeFile(i, 0);
        std::vector<uint8_t> packed = Packed(data);
        server.AddFile(fileId, packed, (uint32_t)data.size(), ServerCrc(data, fileId));
        bytes += data.size();
        packedBytes += packed.size();
        for (uint32_t w : {fileId, fileId - 1, 0u})
            for (int k = 0; k < 4; ++k)
                table.push_back((uint8_t)(w >> (8 * k)));
    }
    server.AddFile(DEP_FILE, Packed(table), (uint32_t)table.size(), ServerCrc(table, DEP_FILE));
    server.SetInfo(7, DEP_FILE, 0x5001);
    printf("served: %.1f MB packed of %.1f MB\n", packedBytes / 1048576.0, bytes / 1048576.0);

    bool ok = WireRate(server, count, bytes, packedBytes) && LayerRate(server, count, bytes, packedBytes) &&
              Fetch(count, bytes, packedBytes, 0) &&
              Fetch(count, bytes, packedBytes, 1);

    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, nullptr);
    HandleClose(defaultArchive);
    DeleteFileW(defaultPath.c_str());
    WSACleanup();
    return ok ? 0 : 1;
}
