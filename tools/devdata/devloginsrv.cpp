// DevLoginSrv.exe INFO [GAME [ROSTER]]: the development login server of a
// development start.
// Runs the tests' login server (TestLoginServer) for the development account
// (tests/support/testdevaccount.h) and the portal server that the portal
// stand-in's development mode asks, both on 127.0.0.1 on ports the system
// chooses.  Once they listen it writes INFO, two lines: the login server
// ("127.0.0.1:port", the client's -authsrv switch) and the portal server
// (its -portal switch).  Then it serves until it is ended.
//
// With GAME ("127.0.0.N:port", DevGameSrv.exe's address) playing a
// character sends the client to that game server; only a loopback address
// (127.0.0.N) is taken.  With ROSTER (a file) the server keeps the
// account's list of characters there, as the development game server
// reads it (TestDevRoster): written at its start and on every change, so
// a character renamed at character select arrives in the game under its
// new name.
//
// The account is kTestDevAccountName, with a free character slot and a paid
// rename (TestDevAccountFeatures); its password is the setting
// QV_DEV_PASSWORD (the README's default when unset), kept only as a salted
// digest: the setting's text is wiped once digested.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

#include <memory>
#include <vector>

#include "net/gamelib/gcauth.h"
#include "support/testdevaccount.h"
#include "support/testloginsrv.h"

// The test support's child runs name their application folder through
// this; the server runs no child.
void TestSetAppFolder(const wchar_t*) {}

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    if (argc < 2 || argc > 4) {
        fprintf(stderr, "usage: DevLoginSrv.exe INFO [GAME [ROSTER]]\n");
        return 2;
    }
    TestDevAccount account;
    account.features = TestDevAccountFeatures();
    if (argc >= 3) {
        unsigned host = 0, port = 0;
        wchar_t rest = 0;
        if (swscanf(argv[2], L"127.0.0.%u:%u%lc", &host, &port, &rest) != 2 || !host || host > 254 || !port ||
            port > 65535) {
            fprintf(stderr, "the game server must be given as 127.0.0.N:port, not %ls\n", argv[2]);
            return 2;
        }
        account.gamePort = (uint16_t)port;
        account.gameHost = 0x7F000000u | host;
    }
    if (argc == 4)
        account.roster = std::make_shared<TestDevRoster>(argv[3]);
    {
        std::vector<wchar_t> password(257, 0);
        const DWORD chars = GetEnvironmentVariableW(L"QV_DEV_PASSWORD", password.data(), 257);
        if (chars >= 257) {
            fprintf(stderr, "QV_DEV_PASSWORD is longer than 256 characters\n");
            return 2;
        }
        TestDevAccountSetPassword(&account, chars ? password.data() : kTestDevDefaultPassword);
        SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
        SetEnvironmentVariableW(L"QV_DEV_PASSWORD", nullptr);
    }
    // The login protocol's tables, which the server speaks the other way round.
    GcAuthInit();
    TestLoginServer login;
    TestPortalServer portal(account);
    if (!login.Port() || !portal.Port()) {
        fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    TestDevAccountServe(&login, &portal, account);
    FILE* info = _wfopen(argv[1], L"w");
    if (!info) {
        fprintf(stderr, "%ls cannot be written\n", argv[1]);
        return 1;
    }
    fprintf(info, "%ls\n%ls\n", login.Address().c_str(), portal.Address().c_str());
    fclose(info);
    printf("DevLoginSrv: account %ls, login server %ls, portal %ls\n", account.account.c_str(),
           login.Address().c_str(), portal.Address().c_str());
    fflush(stdout);
    for (;;)
        Sleep(60000);
}
