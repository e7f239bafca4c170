// The client API started against the test login server (and, when asked,
// the stand-in portal library): the client context is the test's own,
// stepped by RunUntil; every event-35 code the client API posts is recorded.
#pragma once
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/crypt/cptapi.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcportal.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

struct PostedCode {
    unsigned code;
    std::vector<uint8_t> data;
    uint32_t Word(unsigned index = 0) const {
        uint32_t v = 0;
        if ((index + 1) * 4 <= data.size())
            memcpy(&v, data.data() + index * 4, 4);
        return v;
    }
};

class QvLoginFixture : public ::testing::Test {
protected:
    static std::vector<PostedCode>& Posted() {
        static std::vector<PostedCode> posted;
        return posted;
    }
    static void Recorder(const EventHdr& hdr, const void* data) {
        const EventPostedRecord* rec = (const EventPostedRecord*)data;
        if (!rec || hdr.bytes < sizeof(*rec) || rec->bytes > hdr.bytes - sizeof(*rec))
            return;
        if (rec->code >= GC_CODE_CONNECT_FAILED && rec->code <= GC_CODE_LOOKUP_DONE)
            return;
        const uint8_t* payload = (const uint8_t*)(rec + 1);
        Posted().push_back({rec->code, std::vector<uint8_t>(payload, payload + rec->bytes)});
    }

    void SetUp() override {
        Posted().clear();
        m_log = LogQueueOpen(0);
        GcAuthResetForTests();
        GcDisconnect();                 // no account data of an earlier test
        EventSetHandler(EVENT_POSTED, Recorder, 1);
        m_server.reset(new TestLoginServer);
        GcSetAuthServer(m_server->Address().c_str());
        GcPortalSetLibraryFolder(m_portalDir.path().c_str());
    }
    void TearDown() override {
        GcShutdown();
        if (m_keep)
            FreeLibrary(m_keep);
        EventRemoveHandler(EVENT_POSTED, Recorder);
        GcPortalSetLibraryFolder(nullptr);
        GcPortalSetLibraryHash(nullptr);
        ParamSetFlag(PARAM_FLAG_FQDN, 0);       // start-up turned it on
        m_server.reset();
        LogQueueClose(m_log);
    }

    static std::wstring StandInPath() {
        wchar_t program[PATH_CHARS];
        PathGetProgramFile(program, PATH_CHARS);
        *PathFindFilename(program) = 0;
        return std::wstring(program) + L"RoRevodOrivoz.dll";
    }

    // Copies the stand-in portal library into the library folder and trusts
    // it by its SHA-256.
    void InstallPortal() {
        std::wstring copy = m_portalDir.file(L"RoRevodOrivoz.dll");
        ASSERT_TRUE(CopyFileW(StandInPath().c_str(), copy.c_str(), FALSE));
        HANDLE file = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
        DWORD got = 0;
        ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, nullptr);
        CloseHandle(file);
        uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
        CryptHash(CRYPT_ALG_SHA256, digest, (unsigned)bytes.size(), bytes.data());
        std::wstring hex;
        for (uint8_t b : digest) {
            wchar_t two[3];
            swprintf(two, 3, L"%02X", b);
            hex += two;
        }
        GcPortalSetLibraryHash(hex.c_str());
        m_withPortal = true;
    }

    // Starts the client API; the login server is reached at once.
    void Start() {
        ASSERT_TRUE(GcStartup(m_serverPort));
        if (m_withPortal) {
            ASSERT_TRUE(GcPortalIsLoaded());
            m_keep = LoadLibraryW(m_portalDir.file(L"RoRevodOrivoz.dll").c_str());
            ASSERT_TRUE(m_keep);
            TakeCalls();
        }
    }

    // Started and welcomed by the server.
    void StartWelcomed(uint32_t status = 0) {
        m_server->ScriptWelcome(0x1234567, status);
        Start();
        if (!RunUntil([] { return GcIsAuthConnected() == 0; })) {
            // What the server saw and the log, to tell where it stopped.
            LogSaw(L"");
            std::string lines;
            for (const std::wstring& line : m_lines)
                lines += std::string(line.begin(), line.end()) + "\n";
            ADD_FAILURE() << "not welcomed: accepted " << m_server->Accepted() << ", encrypted "
                          << m_server->Encrypted() << ", messages " << m_server->Messages().size()
                          << ", status " << GcIsAuthConnected() << "\n" << lines;
        }
    }

    template <class Cond>
    bool RunUntil(Cond cond, unsigned timeoutMs = 10000) {
        for (unsigned waited = 0;; waited += 2) {
            m_now += 20;
            m_context.Step(m_now);
            if (cond())
                return true;
            if (waited >= timeoutMs)
                return false;
            Sleep(2);
        }
    }

    std::wstring TakeCalls() {
        typedef unsigned (*TakeCallsFunc)(wchar_t* buffer, unsigned chars);
        TakeCallsFunc take = (TakeCallsFunc)(void*)GetProcAddress(m_keep, "PortalStandinTakeCalls");
        wchar_t buffer[4096];
        buffer[0] = 0;
        if (take)
            take(buffer, 4096);
        return buffer;
    }
    bool Notify(unsigned code, unsigned status, unsigned value, bool onThread = false) {
        typedef bool (*NotifyFunc)(unsigned code, unsigned status, unsigned value, bool onThread);
        NotifyFunc notify = (NotifyFunc)(void*)GetProcAddress(m_keep, "PortalStandinNotify");
        return notify && notify(code, status, value, onThread);
    }

    // Codes posted so far with this code.
    std::vector<PostedCode> CodesOf(unsigned code) const {
        std::vector<PostedCode> out;
        for (const PostedCode& p : Posted())
            if (p.code == code)
                out.push_back(p);
        return out;
    }
    bool HasCode(unsigned code) const { return !CodesOf(code).empty(); }

    bool LogSaw(const std::wstring& text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    TestDefaultArchive m_archive;       // before the context: no property context current
    EventTestContext m_context;
    TempDir m_portalDir;
    std::unique_ptr<TestLoginServer> m_server;
    HMODULE m_keep = nullptr;
    bool m_withPortal = false;
    unsigned m_now = 1000;
    unsigned m_serverPort = 6112;       // the game servers' port (the test game server's, for one)
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};
