// The development realm's game server: what the tests' game server
// (testgamesrv.h) answers for the development account's character, on a
// developer's machine (bench/DevGameSrv.exe, tools/run.sh) and in the whole
// starts of the tests.
//
// The login server (testdevaccount.h) sends the client here when it plays a
// character.  Once the client's connection is encrypted the server speaks:
//
//   415 map information (player, the development mission, an outpost of
//       district 1)                           client: 153 ready
//   414/412/414/413 the map's manifest: the development map's base id
//                                             client: 143 files present
//   426 the map entry: the development map's file id, the character's
//       spot, the character's name and the server's time (the client
//       loads the map as it reads it), then 404 ready and the world: the
//       time (0x20), the team token (0xF3), the two players (0x59) and
//       their agents (0x21), the character's skill bar (0xDB), its
//       attribute state (0x38), the maps it has opened (0x9A:
//       TestDevGameOpenedMaps, whose tags the world map shows), the
//       inventory (327, 357, 322, 321: two bags, items in the first) and control
//       of the character with the map view (0x23, 3)
//   with party set, before the agents: a party of the two players, the
//       character's own (472, 465 twice, 473, 440), so selecting the other
//       player is reported to the server
//
// The development map, its mission and the skill icons are files of the
// development data set (testdevdata.h).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "support/testdevdata.h"
#include "support/testgamesrv.h"

enum : uint32_t {
    TEST_DEV_PLAYER_ID = 1,
    TEST_DEV_AGENT = 10,
    TEST_DEV_OTHER_PLAYER_ID = 2,
    TEST_DEV_OTHER_AGENT = 20,
    TEST_DEV_INVENTORY = 30,            // the character's inventory
    TEST_DEV_BAG_ID = 31,               // bags of bag slots 0 and 1: ids 31, 32
    TEST_DEV_BAG_ITEM = 200,            // their bag items: 200, 201
    TEST_DEV_FIRST_ITEM = 210,          // items in bag 0, at slots 0, 3, 6, ...
    TEST_DEV_BAG_ITEMS = 4,
};

// The named figures and the character's skill bar.
struct TestDevGameWorld {
    std::wstring name = L"Aria Vell";           // the account's first character
    uint32_t appearance = 0;                    // 0: Aria Vell's appearance word
    float x = TEST_DEV_SPAWN_X, y = TEST_DEV_SPAWN_Y;    // where the character stands
    std::wstring otherName = L"Tamsin Greave";  // the other named agent
    float otherX = TEST_DEV_OTHER_X, otherY = TEST_DEV_OTHER_Y;
    std::vector<uint32_t> skills;               // empty: TestDevDataSkills()
    bool party = false;                         // both players in the character's party
};

// The maps the character has opened: missions of the development
// mission's world near it on the world map (19, 23 and 27: map types 19, 1
// and 5).  Only missions whose type the location tags draw with art of
// their own: the development mission's type (0) and its lower neighbour's
// (21) have none, and an opened map of such a type shows the tags'
// fallback square, which no real realm's data leads to; a guild hall
// (type 4) shows only to its guild.  The character's arrow marks the
// development mission itself.
std::vector<uint32_t> TestDevGameOpenedMaps();

class TestDevGameServer {
public:
    // host and port as TestGameServer's: the client connects to its game
    // servers on the port of its file server, so a whole client's game
    // server shares that port on another loopback address.
    explicit TestDevGameServer(const TestDevGameWorld& world = TestDevGameWorld(), uint32_t host = 0,
                               unsigned port = 0);
    ~TestDevGameServer();
    TestDevGameServer(const TestDevGameServer&) = delete;
    TestDevGameServer& operator=(const TestDevGameServer&) = delete;

    TestGameServer& Server() { return m_server; }
    unsigned Port() const { return m_server.Port(); }
    // "127.0.0.N:port".
    std::wstring Address() const;
    // Connections that were given the map entry (426), and the world after
    // it.
    unsigned Entered() const;
    unsigned WorldsSent() const;
    // The server puts the character somewhere else (0x2D).
    void MoveCharacter(float x, float y);

    struct Impl;

private:
    TestGameServer m_server;
    Impl* m_impl;
    uint32_t m_host;
};
