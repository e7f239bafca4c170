// Stand-in for the portal login library in tests: exports the twelve entry
// points the client binds, records every call as a line of text, and sends
// the notifications a test scripts through PortalStandinNotify.
//
// Development mode: initialised with a server (the client's -portal
// switch), the stand-in is a portal of its own for the development login
// server (tests/support/testdevaccount.h): a login sends the typed account
// and password to that server, on 127.0.0.1 only, and the notifications
// come from its verdict (the status, the game accounts, the game token
// that the login message must carry).  The password is copied once, for
// the request, and wiped as soon as it is sent.
#include <winsock2.h>
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#include <string>
#include <vector>

namespace {

// Notification procedure and records as the client expects them.
struct Notification {
    uint16_t status;
    uint16_t values[3];
    union {
        uint32_t value;
        uint8_t gameToken[16];
        struct {
            const wchar_t* const* names;
            uint32_t count;
        } accounts;
    };
};
struct GameAccountList {
    uint32_t reserved[2];
    const wchar_t* const* names;
    uint32_t count;
};
typedef void (*NotifyProc)(unsigned code, void* param, const Notification* notification);

CRITICAL_SECTION s_lock;
std::wstring* s_calls;
NotifyProc s_notify;
void* s_notifyParam;
uint8_t s_userId[16] = {0x75, 0x73, 0x65, 0x72, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const wchar_t* s_accountNames[] = {L"GameAccountOne", L"GameAccountTwo"};

// Development mode: the server and the last verdict.
const uint32_t DEV_MAGIC = 0x4C505651;
const unsigned DEV_TEXT_MAX = 256;
bool s_dev;
sockaddr_in s_devServer;
std::vector<std::wstring>* s_devAccounts;
std::vector<const wchar_t*>* s_devAccountNames;
uint8_t s_devToken[16];

const wchar_t* Text(const wchar_t* text) {
    return text ? text : L"(null)";
}

void Record(const wchar_t* format, ...) {
    wchar_t line[512];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, 511, format, args);
    va_end(args);
    line[511] = 0;
    EnterCriticalSection(&s_lock);
    if (!s_calls)
        s_calls = new std::wstring;
    s_calls->append(line);
    s_calls->push_back(L'\n');
    LeaveCriticalSection(&s_lock);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&s_lock);
        s_devAccounts = new std::vector<std::wstring>;
        s_devAccountNames = new std::vector<const wchar_t*>;
    } else if (reason == DLL_PROCESS_DETACH) {
        delete s_calls;
        s_calls = nullptr;
        delete s_devAccounts;
        delete s_devAccountNames;
        s_devAccounts = nullptr;
        s_devAccountNames = nullptr;
        DeleteCriticalSection(&s_lock);
    }
    return TRUE;
}

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

// The game-account list a test scripted with PortalStandinSetGameAccounts.
struct ScriptedAccounts {
    bool set = false;
    std::vector<std::wstring> names;
    std::vector<const wchar_t*> pointers;
};
ScriptedAccounts s_scriptedAccounts;

bool ScriptedGameAccountList(GameAccountList* list) {
    EnterCriticalSection(&s_lock);
    const bool set = s_scriptedAccounts.set;
    if (set && list) {
        list->reserved[0] = 0;
        list->reserved[1] = 0;
        list->names = s_scriptedAccounts.pointers.empty() ? nullptr : s_scriptedAccounts.pointers.data();
        list->count = (uint32_t)s_scriptedAccounts.pointers.size();
    }
    LeaveCriticalSection(&s_lock);
    return set;
}

}  // namespace

// Test control: the list PortalGetGameAccountList reports from now on:
// count names (copied; a null entry stays null), or with count 0 an empty
// list; names null and count 0 give the stand-in's own two names again.
STANDIN_EXPORT void PortalStandinSetGameAccounts(const wchar_t* const* names, unsigned count) {
    EnterCriticalSection(&s_lock);
    ScriptedAccounts& scripted = s_scriptedAccounts;
    scripted.set = names || count;
    scripted.names.assign(count, std::wstring());
    scripted.pointers.assign(count, nullptr);
    for (unsigned i = 0; names && i < count; ++i) {
        if (names[i]) {
            scripted.names[i] = names[i];
            scripted.pointers[i] = scripted.names[i].c_str();
        }
    }
    LeaveCriticalSection(&s_lock);
}

namespace {

// With the setting QV_PORTAL_STANDIN_ANSWER=1 in the process's environment
// (a whole client started by a test, which cannot script the stand-in), the
// stand-in answers as a portal that accepts every login: the login, one
// game account, then its game token, each from a thread of its own.
bool AnswersByItself() {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"QV_PORTAL_STANDIN_ANSWER", value, 8) && value[0] == L'1';
}

struct Answer {
    NotifyProc proc;
    void* param;
    unsigned code;
    Notification notification;
};

DWORD WINAPI AnswerThread(void* data) {
    Answer* answer = (Answer*)data;
    Sleep(50);
    answer->proc(answer->code, answer->param, &answer->notification);
    delete answer;
    return 0;
}

void AnswerLater(unsigned code) {
    Answer* answer = new Answer();
    EnterCriticalSection(&s_lock);
    answer->proc = s_notify;
    answer->param = s_notifyParam;
    LeaveCriticalSection(&s_lock);
    if (!answer->proc) {
        delete answer;
        return;
    }
    answer->code = code;
    if (code == 2) {
        for (unsigned i = 0; i < 16; ++i)
            answer->notification.gameToken[i] = (uint8_t)(0x40 + i);
    } else if (code == 4) {
        answer->notification.accounts.names = s_accountNames;
        answer->notification.accounts.count = 1;
    }
    HANDLE thread = CreateThread(nullptr, 0, AnswerThread, answer, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete answer;
}

// ---- development mode ----

struct DevRequest {
    NotifyProc proc;
    void* param;
    std::vector<uint8_t> bytes;         // the request, password included
};

void Put(std::vector<uint8_t>* out, const void* data, size_t bytes) {
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}

bool ReadAll(SOCKET s, void* data, size_t bytes) {
    uint8_t* at = (uint8_t*)data;
    while (bytes) {
        const int got = recv(s, (char*)at, (int)bytes, 0);
        if (got <= 0)
            return false;
        at += got;
        bytes -= (size_t)got;
    }
    return true;
}

void Notify(NotifyProc proc, void* param, unsigned code, Notification* n) {
    if (proc)
        proc(code, param, n);
}

// The exchange with the development server; status 0 on acceptance, or the
// server's status, or 1 when the server cannot be asked.
DWORD WINAPI DevLoginThread(void* data) {
    DevRequest* request = (DevRequest*)data;
    uint16_t status = 1;
    std::vector<std::wstring> accounts;
    uint8_t token[16] = {};
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    DWORD timeout = 10000;
    if (s != INVALID_SOCKET) {
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
        if (!connect(s, (const sockaddr*)&s_devServer, sizeof(s_devServer)) &&
            send(s, (const char*)request->bytes.data(), (int)request->bytes.size(), 0) ==
                (int)request->bytes.size()) {
            SecureZeroMemory(request->bytes.data(), request->bytes.size());
            uint32_t verdict = 0, count = 0;
            bool ok = ReadAll(s, &verdict, 4) && ReadAll(s, &count, 4) && count <= 16;
            for (uint32_t i = 0; ok && i < count; ++i) {
                uint32_t chars = 0;
                ok = ReadAll(s, &chars, 4) && chars <= DEV_TEXT_MAX;
                std::wstring name(chars, L'\0');
                ok = ok && (!chars || ReadAll(s, &name[0], chars * 2));
                accounts.push_back(name);
            }
            ok = ok && ReadAll(s, token, 16);
            if (ok)
                status = (uint16_t)(verdict ? verdict : 0);
        }
        closesocket(s);
    }
    SecureZeroMemory(request->bytes.data(), request->bytes.size());
    EnterCriticalSection(&s_lock);
    if (!status) {
        *s_devAccounts = accounts;
        s_devAccountNames->clear();
        for (const std::wstring& name : *s_devAccounts)
            s_devAccountNames->push_back(name.c_str());
        memcpy(s_devToken, token, 16);
    }
    LeaveCriticalSection(&s_lock);
    Notification n = {};
    n.status = status;
    Notify(request->proc, request->param, 0, &n);
    delete request;
    return 0;
}

void DevLogin(const wchar_t* account, const wchar_t* password) {
    DevRequest* request = new DevRequest();
    EnterCriticalSection(&s_lock);
    request->proc = s_notify;
    request->param = s_notifyParam;
    LeaveCriticalSection(&s_lock);
    const uint32_t accountChars = account ? (uint32_t)wcsnlen(account, DEV_TEXT_MAX) : 0;
    const uint32_t passwordChars = password ? (uint32_t)wcsnlen(password, DEV_TEXT_MAX) : 0;
    request->bytes.reserve(12 + 2 * (accountChars + passwordChars));
    Put(&request->bytes, &DEV_MAGIC, 4);
    Put(&request->bytes, &accountChars, 4);
    Put(&request->bytes, account, accountChars * 2);
    Put(&request->bytes, &passwordChars, 4);
    Put(&request->bytes, password, passwordChars * 2);
    HANDLE thread = CreateThread(nullptr, 0, DevLoginThread, request, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    SecureZeroMemory(request->bytes.data(), request->bytes.size());
    Notification n = {};
    n.status = 1;
    Notify(request->proc, request->param, 0, &n);
    delete request;
}

struct DevAnswer {
    NotifyProc proc;
    void* param;
    unsigned code;
};

DWORD WINAPI DevAnswerThread(void* data) {
    DevAnswer* answer = (DevAnswer*)data;
    Notification n = {};
    EnterCriticalSection(&s_lock);
    if (answer->code == 4) {
        n.accounts.names = s_devAccountNames->data();
        n.accounts.count = (uint32_t)s_devAccountNames->size();
    } else {
        memcpy(n.gameToken, s_devToken, 16);
    }
    LeaveCriticalSection(&s_lock);
    Notify(answer->proc, answer->param, answer->code, &n);
    delete answer;
    return 0;
}

// The game accounts (4) or the token (2) of the verdict, from a thread of
// the library as the real one answers.
void DevAnswerLater(unsigned code) {
    DevAnswer* answer = new DevAnswer();
    EnterCriticalSection(&s_lock);
    answer->proc = s_notify;
    answer->param = s_notifyParam;
    LeaveCriticalSection(&s_lock);
    answer->code = code;
    HANDLE thread = CreateThread(nullptr, 0, DevAnswerThread, answer, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete answer;
}

}  // namespace

STANDIN_EXPORT int PortalInitialize(unsigned port) {
    Record(L"PortalInitialize(%u)", port);
    return 1;
}

STANDIN_EXPORT int PortalInitializeWithParams(unsigned programId, unsigned reserved, const void* server,
                                              unsigned port, const wchar_t* productCode) {
    // The server is a socket address: family, port, address (network order).
    const uint8_t* addr = (const uint8_t*)server;
    if (addr) {
        Record(L"PortalInitializeWithParams(%u,%u,%u.%u.%u.%u:%u,%u,%ls)", programId, reserved, addr[4],
               addr[5], addr[6], addr[7], (unsigned)(addr[2] << 8 | addr[3]), port, Text(productCode));
        // Development mode, on the loopback address only.
        if (addr[4] == 127 && addr[5] == 0 && addr[6] == 0 && addr[7] == 1) {
            WSADATA wsa;
            WSAStartup(MAKEWORD(2, 2), &wsa);
            memset(&s_devServer, 0, sizeof(s_devServer));
            s_devServer.sin_family = AF_INET;
            memcpy(&s_devServer.sin_port, addr + 2, 2);
            memcpy(&s_devServer.sin_addr, addr + 4, 4);
            s_dev = true;
        }
        // Any other server: no development mode (nothing is sent anywhere).
    } else
        Record(L"PortalInitializeWithParams(%u,%u,(null),%u,%ls)", programId, reserved, port, Text(productCode));
    return 1;
}

STANDIN_EXPORT void PortalStartCleanup() {
    Record(L"PortalStartCleanup()");
}

STANDIN_EXPORT void PortalDestroy() {
    Record(L"PortalDestroy()");
}

STANDIN_EXPORT void PortalRegisterNotify(NotifyProc proc, void* param) {
    Record(L"PortalRegisterNotify(%ls)", proc ? L"proc" : L"(null)");
    EnterCriticalSection(&s_lock);
    s_notify = proc;
    s_notifyParam = param;
    LeaveCriticalSection(&s_lock);
}

STANDIN_EXPORT void PortalLogin(const wchar_t* accountName, const wchar_t* password, const wchar_t* languageCode) {
    // The password is not recorded, only whether one came.
    Record(L"PortalLogin(%ls,%ls,%ls)", Text(accountName), password && password[0] ? L"***" : L"",
           Text(languageCode));
    if (s_dev)
        DevLogin(accountName, password);
    else if (AnswersByItself())
        AnswerLater(0);
}

STANDIN_EXPORT void PortalLoginSecondaryAuth(const wchar_t* code, unsigned remember) {
    Record(L"PortalLoginSecondaryAuth(%ls,%u)", Text(code), remember);
}

STANDIN_EXPORT const uint8_t* PortalGetUserId() {
    Record(L"PortalGetUserId()");
    return s_userId;
}

STANDIN_EXPORT void PortalListGameAccounts(const wchar_t* productCode) {
    Record(L"PortalListGameAccounts(%ls)", Text(productCode));
    if (s_dev)
        DevAnswerLater(4);
    else if (AnswersByItself())
        AnswerLater(4);
}

STANDIN_EXPORT void PortalRequestGameToken(const wchar_t* productCode, const wchar_t* gameAccount) {
    Record(L"PortalRequestGameToken(%ls,%ls)", Text(productCode), Text(gameAccount));
    if (s_dev)
        DevAnswerLater(2);
    else if (AnswersByItself())
        AnswerLater(2);
}

STANDIN_EXPORT void PortalCancelLogin() {
    Record(L"PortalCancelLogin()");
}

STANDIN_EXPORT void PortalGetGameAccountList(GameAccountList* list) {
    Record(L"PortalGetGameAccountList()");
    if (ScriptedGameAccountList(list))
        return;
    if (list) {
        list->reserved[0] = 0;
        list->reserved[1] = 0;
        list->names = s_accountNames;
        list->count = 2;
        if (s_dev) {
            EnterCriticalSection(&s_lock);
            list->names = s_devAccountNames->data();
            list->count = (uint32_t)s_devAccountNames->size();
            LeaveCriticalSection(&s_lock);
        }
    }
}

// ---- Test controls (not part of the real library) ----------------------------

// Copies the recorded calls (one per line) into buffer and clears them;
// returns the characters the whole record needs.
STANDIN_EXPORT unsigned PortalStandinTakeCalls(wchar_t* buffer, unsigned chars) {
    EnterCriticalSection(&s_lock);
    std::wstring calls = s_calls ? *s_calls : std::wstring();
    if (s_calls)
        s_calls->clear();
    LeaveCriticalSection(&s_lock);
    if (buffer && chars) {
        size_t n = calls.size() < chars - 1 ? calls.size() : chars - 1;
        wmemcpy(buffer, calls.data(), n);
        buffer[n] = 0;
    }
    return (unsigned)calls.size();
}

// Sends a notification through the registered procedure, on the calling
// thread or (onThread) on a thread of the library, as the real one may.
// count > 0 for code 4 lists that many of the stand-in's game accounts.
// False when no procedure is registered.
struct ScriptedNotify {
    NotifyProc proc;
    void* param;
    unsigned code;
    Notification notification;
};

static DWORD WINAPI NotifyThread(void* data) {
    ScriptedNotify* n = (ScriptedNotify*)data;
    n->proc(n->code, n->param, &n->notification);
    return 0;
}

STANDIN_EXPORT bool PortalStandinNotify(unsigned code, unsigned status, unsigned value, bool onThread) {
    ScriptedNotify n = {};
    EnterCriticalSection(&s_lock);
    n.proc = s_notify;
    n.param = s_notifyParam;
    LeaveCriticalSection(&s_lock);
    if (!n.proc)
        return false;
    n.code = code;
    n.notification.status = (uint16_t)status;
    n.notification.values[0] = 1;
    n.notification.values[1] = 2;
    n.notification.values[2] = 3;
    if (code == 2) {
        for (unsigned i = 0; i < 16; ++i)
            n.notification.gameToken[i] = (uint8_t)(value + i);
    } else if (code == 4) {
        n.notification.accounts.names = s_accountNames;
        n.notification.accounts.count = value < 2 ? value : 2;
    } else {
        n.notification.value = value;
    }
    if (!onThread) {
        NotifyThread(&n);
        return true;
    }
    HANDLE thread = CreateThread(nullptr, 0, NotifyThread, &n, 0, nullptr);
    if (!thread)
        return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}
