// The client API logged in to the development account's servers (see
// testcharlogin.h).
#include "support/testcharlogin.h"

#include <winsock2.h>
#include <windows.h>

#include <stdio.h>

#include <vector>

#include "base/crypt/cptapi.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/param.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcportal.h"

namespace {

const wchar_t kDevLoginPassword[] = L"dev-login-test";

std::wstring DevLoginStandIn() {
    wchar_t program[PATH_CHARS];
    PathGetProgramFile(program, PATH_CHARS);
    std::wstring folder(program);
    const size_t slash = folder.find_last_of(L"\\/");
    folder.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return folder + L"RoRevodOrivoz.dll";
}

std::wstring DevLoginHash(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::wstring();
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
    return hex;
}

}  // namespace

const wchar_t* TestDevLoginPassword() {
    return kDevLoginPassword;
}

TestDevLogin::TestDevLogin(const TestDevAccount& account) : m_account(account) {
    TestDevAccountSetPassword(&m_account, kDevLoginPassword);
    m_login.reset(new TestLoginServer);
    m_portal.reset(new TestPortalServer(m_account));
    TestDevAccountServe(m_login.get(), m_portal.get(), m_account);
}

TestDevLogin::~TestDevLogin() {
    if (m_started)
        GcShutdown();
    GcPortalSetLibraryFolder(nullptr);
    GcPortalSetLibraryHash(nullptr);
    ParamSetString(PARAM_STRING_PORTAL, L"");
    ParamSetFlag(PARAM_FLAG_FQDN, 0);   // the start turned it on
    GcSetAuthServer(L"");
    m_login.reset();
    m_portal.reset();
}

bool TestDevLogin::Start(const std::function<void()>& step, unsigned gamePort) {
    const std::wstring copy = m_dir.file(L"RoRevodOrivoz.dll");
    if (!CopyFileW(DevLoginStandIn().c_str(), copy.c_str(), FALSE))
        return false;
    GcPortalSetLibraryFolder(m_dir.path().c_str());
    GcPortalSetLibraryHash(DevLoginHash(copy).c_str());
    ParamSetString(PARAM_STRING_PORTAL, m_portal->Address().c_str());
    GcSetAuthServer(m_login->Address().c_str());
    GcAuthResetForTests();
    GcDisconnect();                     // no account data of an earlier test
    if (!GcStartup(gamePort))
        return false;
    m_started = true;
    const DWORD until = GetTickCount() + 20000;
    auto wait = [&](const std::function<bool()>& cond) {
        while (!cond()) {
            if ((LONG)(GetTickCount() - until) > 0)
                return false;
            step();
            Sleep(2);
        }
        return true;
    };
    return wait([] { return GcIsAuthConnected() == 0; });
}

bool TestDevLogin::Login(const std::function<void()>& step, unsigned gamePort) {
    if (!Start(step, gamePort))
        return false;
    GcLogin(m_account.account.c_str(), kDevLoginPassword, nullptr, nullptr);
    return Finish(step);
}

bool TestDevLogin::Finish(const std::function<void()>& step) {
    const DWORD until = GetTickCount() + 20000;
    auto wait = [&](const std::function<bool()>& cond) {
        while (!cond()) {
            if ((LONG)(GetTickCount() - until) > 0)
                return false;
            step();
            Sleep(2);
        }
        return true;
    };
    const unsigned count = (unsigned)m_account.characters.size();
    GcCharSummary entry;
    // Without characters there is no current character (not "logged in"):
    // the preference block of the login's answers stands for its end.
    unsigned settled = 0;
    if (!count)
        return wait([] { return GcGetAuthDataError() == 0; }) && wait([&] { return ++settled >= 20; });
    return wait([&] { return GcIsLoggedIn() && GcGetCharSummaryAt(count - 1, &entry); });
}

void TestDevLogin::SendFeatures(const TestDevAccount& account) {
    TestDevAccountSendFeatures(m_login.get(), account);
}
