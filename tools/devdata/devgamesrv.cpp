// DevGameSrv.exe INFO FILESERVER [ROSTER]: the development realm's game
// server of a development start.  Runs the tests' game server scripted for the
// development character (tests/support/testdevgame.h).  The client reaches
// its game servers on its file server's port, so the server listens on a
// loopback address of its own (127.0.0.2) at the port of FILESERVER
// ("host:port", the local file server's address).  Once it listens it
// writes INFO, one line: its address ("127.0.0.2:port"), which
// tools/run.sh hands to the development login server (DevLoginSrv.exe),
// whose answer to Play sends the client here.  Then it serves until it is
// ended.  With ROSTER (the file the login server keeps the account's
// characters in, TestDevRoster) the character that arrives has the name
// the file gives it; without the file, or with a damaged one, the
// development characters' own.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

#include <memory>

#include "net/gamelib/gcgame.h"
#include "support/testdevgame.h"

// The test support's child runs name their application folder through
// this; the server runs no child.
void TestSetAppFolder(const wchar_t*) {}

namespace {
const uint32_t DEV_GAME_HOST = 0x7F000002;  // 127.0.0.2
}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: DevGameSrv.exe INFO FILESERVER [ROSTER]\n");
        return 2;
    }
    const wchar_t* colon = wcsrchr(argv[2], L':');
    const unsigned long port = colon ? wcstoul(colon + 1, nullptr, 10) : 0;
    if (!port || port > 0xFFFF) {
        fprintf(stderr, "%ls names no port\n", argv[2]);
        return 2;
    }
    // The game protocol's tables of every client module, which the server
    // speaks the other way round.
    GcGameInit();
    // The other player is in the character's party: clicking it selects it.
    // A merchant stands beside the arrival point, and the other player
    // invites to trade when the character interacts with her (a double
    // click, or the interact key on her).
    TestDevGameWorld world;
    world.party = true;
    world.merchant = true;
    world.trader = true;
    if (argc == 4)
        world.roster = std::make_shared<TestDevRoster>(argv[3]);
    TestDevGameServer game(world, DEV_GAME_HOST, (unsigned)port);
    if (!game.Port()) {
        fprintf(stderr, "cannot listen on 127.0.0.2:%lu\n", port);
        return 1;
    }
    FILE* info = _wfopen(argv[1], L"w");
    if (!info) {
        fprintf(stderr, "%ls cannot be written\n", argv[1]);
        return 1;
    }
    fprintf(info, "%ls\n", game.Address().c_str());
    fclose(info);
    printf("DevGameSrv: game server %ls, mission %u, map file 0x%x\n", game.Address().c_str(),
           (unsigned)TEST_DEV_MISSION, (unsigned)TEST_DEV_MAP_FILE);
    fflush(stdout);
    for (unsigned entered = 0, worlds = 0;;) {
        Sleep(500);
        if (game.Entered() != entered || game.WorldsSent() != worlds) {
            entered = game.Entered();
            worlds = game.WorldsSent();
            printf("DevGameSrv: %u map entries, %u worlds sent\n", entered, worlds);
            fflush(stdout);
        }
    }
}
