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
//       their agents (0x21), the character's level (0xA0 type 36 on its
//       agent, and stat 9 of its statistics, 0xEA), its maximum energy and
//       health (0xA0 types 41 and 42) and their fill (0xA3 types 33 and
//       34: full), its skill bar (0xDB), its
//       attribute state (0x38), the maps it has opened (0x9A:
//       TestDevGameOpenedMaps, whose tags the world map shows), the
//       inventory (327, 357, 322: a bag in carried slot 0 and the
//       equipment bag), the character's equipment (below), its gold (323)
//       and control of the character with the map view (0x23, 3); from
//       the time on, a time step (0x1F) every quarter second, on whose
//       clock the client's agents move
//   a line said on a channel (107, its designator first: "!", "%", "@",
//       "#" or "$") comes back as the character's chat line on that
//       channel (0x5D, 0x61); commands and whispers do not
//   the character's equipment, by one rule for every arrival: the three
//       pieces of the figure files (testdevstage.h), one for each way an
//       item dresses a figure: the scale hauberk, a composite item that
//       takes the torso's place (item type 7, worn in slot 2); the ash
//       glaive, a two-handed weapon linked at the weapon hand (type 36,
//       the main hand, slot 0), chosen because its type keeps its own
//       stance beside a shield (an off-hand shield gives any other main
//       type the shield's stance); and the round shield, an off-hand item
//       linked at the forearm (type 24, slot 1).  Each is defined (357,
//       its model file to be fetched, or its composite id), placed in the
//       equipment bag at its slot (321) and then worn by the character's
//       agent (0x6E, its nine slots), so the inventory's equipment slots
//       hold them and the figure is dressed; the glaive's stance (11)
//       chooses the figure's idle in the game view, and a window's model
//       of the character takes the idle of the held item it applies (the
//       shield's, then the glaive's)
//   a creation's connection (the login server's join value
//       TEST_DEV_JOIN_CREATE) instead: the creation character (0xA0 type
//       64 on its agent) and 400 creation prepared; a profession chosen
//       (0x67) comes back as the creation character's (0xB8); the
//       creation (146) is answered with the new character (398: its id,
//       name, start map and summary), or refused (401) for an empty name
//       or one the account has; the new character then plays as itself
//   a travel request (185) gets a transfer to this same server for the
//       map asked for (427), as the character created travels to its map
//   the client's goodbye (9), when it leaves the game: the connection
//       closes, as a server lets a player go
//   with party set, before the agents: a party of the two players, the
//       character's own (472, 465 twice, 473, 440), so selecting the other
//       player is reported to the server
//   with merchant set: a merchant (a third figure, in a purple tunic) beside
//       the arrival point, its goods defined (357); interacting with it
//       (0x3A naming its agent) names it (0xC5), lists the goods (0x84),
//       opens the buy page (0xCB, factor 1.5) and the sell page (0xC4, kind
//       11); purchases and sales (81, 84) are answered as a merchant does
//       (0xCD, the items placed in the bag, the gold taken or added)
//   with trader set: interacting with the other player (0x3A naming her
//       agent) brings her invitation to trade (trade message 0); once the
//       client echoes it she offers an item and submits (4, 2, 3); every
//       request of the player is done (1 {0}); the player's acceptance is
//       followed by the exchange (1 {3}), its end (9), her item placed in
//       the bag, the player's offered items taken out and the gold moved
//       (the player's offer taken, hers added)
//
// The development map, its mission and the skill icons are files of the
// development data set (testdevdata.h).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "support/testdevaccount.h"
#include "support/testdevdata.h"
#include "support/testgamesrv.h"

enum : uint32_t {
    TEST_DEV_PLAYER_ID = 1,
    TEST_DEV_AGENT = 10,
    TEST_DEV_OTHER_PLAYER_ID = 2,
    TEST_DEV_OTHER_AGENT = 20,
    TEST_DEV_MERCHANT_PLAYER_ID = 3,
    TEST_DEV_MERCHANT_AGENT = 30,
    TEST_DEV_CREATE_AGENT = 40,         // the creation character
    // The character's inventory, its bag of carried slot 0 (and the bag
    // item it is made of) and its equipment bag.
    TEST_DEV_INVENTORY = 1,
    TEST_DEV_BAG = 100,
    TEST_DEV_BAG_ITEM = 300,
    TEST_DEV_BAG_SIZE = 20,
    TEST_DEV_EQUIP_BAG = 101,
    // The character's equipment (worn in slots 0, 1 and 2) and the texts
    // of their names.
    TEST_DEV_EQUIP_GLAIVE = 310,
    TEST_DEV_EQUIP_SHIELD = 311,
    TEST_DEV_EQUIP_HAUBERK = 312,
    TEST_DEV_TEXT_GLAIVE = 5001,
    TEST_DEV_TEXT_SHIELD = 5002,
    TEST_DEV_TEXT_HAUBERK = 5003,
    // The merchant's goods (value 10 each: 30 gold apiece at factor 1.5),
    // the items a purchase hands over (from slot 0 of the bag on), the
    // partner's item of a trade and the gold she gives with it.
    TEST_DEV_GOOD_SWORD = 500,
    TEST_DEV_GOOD_ARROWS = 501,
    TEST_DEV_GOOD_VALUE = 10,
    TEST_DEV_NEW_ITEMS = 900,
    TEST_DEV_PARTNER_ITEM = 700,
    TEST_DEV_PARTNER_GOLD = 250,
    // Names of the goods and the partner's item (texts of the development
    // data set).
    TEST_DEV_TEXT_SWORD = 5000,
    TEST_DEV_TEXT_ARROWS = 5004,
    TEST_DEV_TEXT_RING = 5006,
};

// Where the merchant stands: ahead of the character like the other player,
// on the other side.
constexpr float TEST_DEV_MERCHANT_X = 300.0f, TEST_DEV_MERCHANT_Y = -200.0f;

// The named figures and the character's skill bar.
struct TestDevGameWorld {
    std::wstring name = L"Aria Vell";           // the account's first character
    uint32_t appearance = 0;                    // 0: Aria Vell's appearance word
    // The account's characters (testdevaccount.h), by list position: the
    // one whose id the client's connect record names is the character that
    // arrives, with its name, level, health and energy, and its look (sex,
    // face, hair, height, skin) on the figure of the development
    // profession, whose skills and equipment the map's data has.  A record
    // naming none of them (or an empty list) brings name and appearance.
    std::vector<TestDevCharacter> characters = TestDevDefaultCharacters();
    // The login server's list (testdevaccount.h; none: only characters): the
    // arriving character's name is the one the roster gives its id.
    std::shared_ptr<TestDevRoster> roster;
    float x = TEST_DEV_SPAWN_X, y = TEST_DEV_SPAWN_Y;    // where the character stands
    std::wstring otherName = L"Tamsin Greave";  // the other named agent
    float otherX = TEST_DEV_OTHER_X, otherY = TEST_DEV_OTHER_Y;
    std::vector<uint32_t> skills;               // empty: TestDevDataSkills()
    bool party = false;                         // both players in the character's party
    bool merchant = false;                      // a merchant beside the arrival point
    bool trader = false;                        // the other player invites to trade
    uint32_t gold = 1000;                       // carried, with merchant or trader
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

// The character's equipment as the server sends it (above): the three
// pieces defined, placed in the equipment bag of inventory (none when 0)
// and worn by agent.
void TestDevGameDress(TestGameServer& server, uint32_t agent, uint32_t inventory);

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
    // Characters made by creation (398 sent).
    unsigned Created() const;
    // The server puts the character somewhere else (0x2D).
    void MoveCharacter(float x, float y);

    struct Impl;

private:
    TestGameServer m_server;
    Impl* m_impl;
    uint32_t m_host;
};
