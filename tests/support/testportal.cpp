// Test support: the portal stand-in.
#include "support/testportal.h"

#include <winsock2.h>
#include <windows.h>
#include <wchar.h>

#include "base/crypt/cptapi.h"
#include "net/gamelib/gcportal.h"

namespace {

const wchar_t LIBRARY[] = L"RoRevodOrivoz.dll";

HMODULE Loaded() {
    return GetModuleHandleW(LIBRARY);
}

}  // namespace

bool TestPortalTrustStandIn(const std::wstring& folder) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring source(program);
    source = source.substr(0, source.rfind(L'\\') + 1) + LIBRARY;
    const std::wstring copy = folder + L"\\" + LIBRARY;
    if (!CopyFileW(source.c_str(), copy.c_str(), FALSE))
        return false;
    HANDLE file = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD got = 0;
    const bool read = ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, nullptr) && got == bytes.size();
    CloseHandle(file);
    if (!read)
        return false;
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptHash(CRYPT_ALG_SHA256, digest, (unsigned)bytes.size(), bytes.data());
    std::wstring hex;
    for (uint8_t b : digest) {
        wchar_t two[3];
        swprintf(two, 3, L"%02X", b);
        hex += two;
    }
    GcPortalSetLibraryFolder(folder.c_str());
    GcPortalSetLibraryHash(hex.c_str());
    return true;
}

void TestPortalForget() {
    GcPortalSetLibraryFolder(nullptr);
    GcPortalSetLibraryHash(nullptr);
}

std::wstring TestPortalTakeCalls() {
    typedef unsigned (*TakeCallsFunc)(wchar_t* buffer, unsigned chars);
    HMODULE library = Loaded();
    TakeCallsFunc take = library ? (TakeCallsFunc)(void*)GetProcAddress(library, "PortalStandinTakeCalls") : nullptr;
    if (!take)
        return L"";
    std::vector<wchar_t> buffer(16384);
    take(buffer.data(), (unsigned)buffer.size());
    return buffer.data();
}

void TestPortalSetGameAccounts(const std::vector<const wchar_t*>& names) {
    typedef void (*SetFunc)(const wchar_t* const* names, unsigned count);
    HMODULE library = Loaded();
    SetFunc set = library ? (SetFunc)(void*)GetProcAddress(library, "PortalStandinSetGameAccounts") : nullptr;
    if (!set)
        return;
    static const wchar_t* const none[1] = {nullptr};
    set(names.empty() ? none : names.data(), (unsigned)names.size());
}

void TestPortalResetGameAccounts() {
    typedef void (*SetFunc)(const wchar_t* const* names, unsigned count);
    HMODULE library = Loaded();
    SetFunc set = library ? (SetFunc)(void*)GetProcAddress(library, "PortalStandinSetGameAccounts") : nullptr;
    if (set)
        set(nullptr, 0);
}

TestSilentServer::TestSilentServer() : m_socket((uintptr_t)INVALID_SOCKET) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(addr);
    if (s == INVALID_SOCKET || bind(s, (sockaddr*)&addr, sizeof(addr)) || listen(s, 4) ||
        getsockname(s, (sockaddr*)&addr, &len)) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return;
    }
    m_socket = (uintptr_t)s;
    m_address = L"127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port));
}

TestSilentServer::~TestSilentServer() {
    if ((SOCKET)m_socket != INVALID_SOCKET)
        closesocket((SOCKET)m_socket);
    WSACleanup();
}

std::wstring TestRefusedAddress() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr*)&addr, sizeof(addr));
    int len = sizeof(addr);
    getsockname(s, (sockaddr*)&addr, &len);
    closesocket(s);
    WSACleanup();
    return L"127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port));
}
