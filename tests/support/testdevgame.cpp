// The development realm's game server (testdevgame.h): the tests' game
// server scripted for the development character, and the game files of the
// development data set.
#include "support/testdevgame.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/rtl/rtltime.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constmission.h"
#include "support/testcharsummary.h"
#include "support/testdevstage.h"

namespace {

// Game messages of the road (the client's ids).
enum : uint32_t {
    DEV_MSG_GOODBYE = 9,            // client: it leaves the game
    DEV_MSG_READY = 153,            // client: the map information arrived
    DEV_MSG_FILES_PRESENT = 143,    // client: the manifest's files are stored
    DEV_MSG_TIME_STEP = 0x1F,       // {milliseconds since the last step}
    DEV_MSG_TIME_SET = 0x20,
    DEV_MSG_AGENT_ENTER = 0x21,
    DEV_MSG_SERVER_VALUE = 0x23,
    DEV_MSG_ATTRIB_STATE = 0x38,
    DEV_MSG_TELEPORT = 0x2D,
    DEV_MSG_PLAYER_ADD = 0x59,
    DEV_MSG_SKILL_BAR = 0xDB,
    DEV_MSG_MAP_OPENED = 0x9A,      // {mission, 0}: a map the character may travel to
    DEV_MSG_AGENT_VALUE = 0xA0,     // {type, agent, value}
    DEV_MSG_AGENT_FLOAT = 0xA3,     // {type, agent, float}
    DEV_MSG_STATS = 0xEA,           // the character's fifteen statistics
    DEV_VALUE_LEVEL = 36,           // the agent's level
    DEV_VALUE_ENERGY_MAX = 41,
    DEV_VALUE_HEALTH_MAX = 42,
    DEV_FLOAT_ENERGY = 33,          // fill, a fraction of the maximum
    DEV_FLOAT_HEALTH = 34,
    DEV_STATS = 15,
    DEV_STAT_LEVEL = 9,
    DEV_DEFAULT_HEALTH = 100,       // a character the server has no numbers of
    DEV_DEFAULT_ENERGY = 20,
    DEV_CONNECT_CHARACTER_ID = 40,  // offset of the character id in the connect record
    DEV_APPEARANCE_PROFESSION = 0xF00000,   // the profession's bits of an appearance word
    DEV_MSG_TEAM_TOKEN = 0xF3,
    DEV_MSG_MANIFEST_PHASE = 414,
    DEV_MSG_MANIFEST = 412,
    DEV_MSG_MANIFEST_DONE = 413,
    DEV_MSG_MAP_INFO = 415,
    DEV_MSG_WORLD_READY = 404,
    DEV_MSG_MAP_ENTRY = 426,
    DEV_MSG_PARTY_BEGIN = 472,      // a party's description: begins, a member, ends
    DEV_MSG_PARTY_MEMBER = 465,
    DEV_MSG_PARTY_END = 473,
    DEV_MSG_PARTY_OWN = 440,        // the party is the character's, led by it
    DEV_PARTY = 1,
    DEV_AGENT_DEF_CHAR = 1,
    DEV_CLASS_PLAYER_BASE = 0x30000000,
    DEV_AGENT_FLAG_PATHING = 0x1,
    DEV_TEAM = 0x6F776E74,
    DEV_START_TIME = 1000,
    DEV_ATTRIB_POINTS = 200,
    DEV_MSG_ACTION_ON_AGENT = 0x3A,     // client: interact with an agent
    DEV_MSG_CHAT = 107,                 // client: {target agent, text with its channel's designator}
    DEV_STEP_MS = 250,                  // between the server's time steps
    DEV_BAG_TYPE_BASIC = 1,
    DEV_BAG_TYPE_EQUIP = 2,
    DEV_EQUIP_SLOTS = 9,
    DEV_ITEM_TYPE_WEAPON = 2,
    DEV_MSG_EQUIP_ALL = 0x6E,           // an agent's nine equipment slots
    DEV_ITEM_TYPE_POLEARM = 36,         // slot 0, the main hand
    DEV_ITEM_TYPE_SHIELD = 24,          // slot 1, the off hand
    DEV_ITEM_TYPE_BODY_ARMOUR = 7,      // slot 2
    DEV_ITEM_FLAG_COMPOSITE = 0x4,
    DEV_ITEM_FILE_REQUEST = 0x80000000u,    // on an item's file id: fetch the file
    DEV_ITEM_STACKS = 0x80000,          // a good bought by the stack
    DEV_SERVICE_BUY = 1,
    DEV_SERVICE_SELL = 11,
    // Trade messages of the client: the echo of an invitation, the item
    // added, the gold offered, the acceptance.
    DEV_TRADE_ECHO = 0,
    DEV_TRADE_ADD = 2,
    DEV_TRADE_GOLD = 3,
    DEV_TRADE_ACCEPT = 7,               // the Accept button's request
    DEV_TRADE_RUNNING = 3,              // result: the exchange runs
    // Character creation: the connect record's join value (after the
    // version, build and program words), the creation character's agent
    // value that names it, the creation prepared and its answer, the
    // profession request and its answer, the creation request and its
    // answers (created, refused).
    DEV_CONNECT_JOIN_VALUE = 12,
    DEV_VALUE_CREATION_AGENT = 64,
    DEV_MSG_CREATE_PREPARED = 400,
    DEV_MSG_CREATE_PREPARED_ACK = 145,
    DEV_MSG_CREATE_PROFESSION = 0x67,   // client: {chapter, profession}
    DEV_MSG_PROFESSIONS = 0xB8,         // {agent, primary, secondary, value}
    DEV_MSG_CREATE = 146,               // client: {name, appearance word, 0}
    DEV_MSG_CREATED = 398,
    DEV_MSG_CREATE_REFUSED = 401,
    DEV_CREATE_NAME_OFFSET = 4,
    DEV_CREATE_APPEARANCE_OFFSET = 44,
    DEV_CREATE_LEVEL = 1,
    // A travel request from a map (or the creation) and the server's
    // answer, the transfer to a game server: {its address (24 bytes), join
    // value, territory, mission, rejoinable, second value}.
    DEV_MSG_TRAVEL_MAP = 185,           // client: {map, territory, district, language, value}
    DEV_MSG_SERVER_TRANSFER = 427,
    DEV_JOIN_MAP = 1,
};

const float DEV_MERCHANT_FACTOR = 1.5f;

uint32_t DevBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

TestRecord DevWords(const std::vector<uint32_t>& words) {
    TestRecord r(words[0]);
    for (size_t i = 1; i < words.size(); ++i)
        r.U32(words[i]);
    return r;
}

// A resting character agent of a player at (x, y), facing +x.
TestRecord DevEnter(uint32_t agent, uint32_t playerId, float x, float y) {
    auto w = DevBits;
    return DevWords({DEV_MSG_AGENT_ENTER, agent, DEV_CLASS_PLAYER_BASE + playerId, DEV_AGENT_DEF_CHAR,
                     DEV_AGENT_FLAG_PATHING, w(x), w(y), 0, w(1), w(0), 1, w(250), w(1), w(20), DEV_TEAM, w(0), 0,
                     0, DEV_START_TIME, 0, w(0), w(0), w(0), w(0), 0, 0, w(0), w(0), 0});
}

TestRecord DevPlayer(uint32_t playerId, uint32_t agent, uint32_t appearance, const std::wstring& name) {
    TestRecord r(DEV_MSG_PLAYER_ADD);
    r.U32(playerId).U32(agent).U32(appearance).U32(0).U32(0).U32(0).Text(32, name.c_str());
    return r;
}

// The account's character that the connect record names (its character id
// after the account key), with the name the roster gives it and the
// server's defaults filled in; without one, the world's name and
// appearance.
TestDevCharacter DevArrival(const TestDevGameWorld& w, const std::vector<uint8_t>& connectRecord) {
    TestDevCharacter arrival(w.name.c_str());
    arrival.appearance = w.appearance;
    if (connectRecord.size() >= DEV_CONNECT_CHARACTER_ID + 16)
        for (unsigned i = 0; i < w.characters.size(); ++i) {
            uint8_t id[16];
            TestDevCharacterId(i, id);
            if (!memcmp(id, connectRecord.data() + DEV_CONNECT_CHARACTER_ID, 16)) {
                arrival = w.characters[i];
                std::wstring renamed;
                if (w.roster && w.roster->Name(i, &renamed))
                    arrival.name = renamed;
                // The development profession's figure in the character's look.
                if (arrival.appearance)
                    arrival.appearance = (arrival.appearance & ~DEV_APPEARANCE_PROFESSION) |
                                         (TestCharAppearance(TEST_DEV_PROFESSION, 0, 0, 0, 0, 0, 0, 0) &
                                          DEV_APPEARANCE_PROFESSION);
                else
                    arrival.appearance = w.appearance;
                break;
            }
        }
    if (!arrival.health)
        arrival.health = DEV_DEFAULT_HEALTH;
    if (!arrival.energy)
        arrival.energy = DEV_DEFAULT_ENERGY;
    return arrival;
}

// The arriving character's level, energy and health: its agent's values
// and its statistics.
void DevSendCharacterValues(TestGameServer& s, const TestDevCharacter& c) {
    s.Send(DevWords({DEV_MSG_AGENT_VALUE, DEV_VALUE_LEVEL, TEST_DEV_AGENT, c.level}));
    s.Send(DevWords({DEV_MSG_AGENT_VALUE, DEV_VALUE_ENERGY_MAX, TEST_DEV_AGENT, c.energy}));
    s.Send(DevWords({DEV_MSG_AGENT_VALUE, DEV_VALUE_HEALTH_MAX, TEST_DEV_AGENT, c.health}));
    s.Send(DevWords({DEV_MSG_AGENT_FLOAT, DEV_FLOAT_ENERGY, TEST_DEV_AGENT, DevBits(1.0f)}));
    s.Send(DevWords({DEV_MSG_AGENT_FLOAT, DEV_FLOAT_HEALTH, TEST_DEV_AGENT, DevBits(1.0f)}));
    std::vector<uint32_t> stats(1 + DEV_STATS, 0);
    stats[0] = DEV_MSG_STATS;
    stats[1 + DEV_STAT_LEVEL] = c.level;
    s.Send(DevWords(stats));
}

// The map fields of 415 and 426: player, mission, map kind (outpost),
// district, region, observer.
TestRecord& DevMapInfo(TestRecord& r) {
    return r.U32(TEST_DEV_PLAYER_ID).U32(TEST_DEV_MISSION).U32(0).U32(TEST_DEV_DISTRICT).U32(0).U32(0);
}

// A manifest phase of one file id: the count, the id.
std::vector<uint8_t> DevManifest(uint32_t id) {
    return {1, 0, (uint8_t)id, (uint8_t)(id >> 8), (uint8_t)(id >> 16), (uint8_t)(id >> 24)};
}

}  // namespace

// ---- the server ----

struct TestDevGameServer::Impl {
    TestDevGameWorld world;
    // The characters made by creation join world.characters (the list the
    // arrivals are read from).
    std::mutex charactersLock;
    std::atomic<unsigned> created{0};
    // The trade of the moment: what the player offered.
    std::mutex tradeLock;
    uint32_t tradeGold = 0;
    std::vector<uint32_t> tradeItems;
    std::atomic<unsigned> entered{0};
    std::atomic<unsigned> worlds{0};
    std::atomic<unsigned> clocks{0};     // map entries whose clock was set
    std::atomic<bool> stop{false};
    std::thread watcher;
};

void TestDevGameDress(TestGameServer& s, uint32_t agent, uint32_t inventory) {
    // The linked models' file ids ask the client to fetch them (bit 31);
    // the hauberk's files come with its placing, as a composite item's do.
    s.SendItemModel(TEST_DEV_EQUIP_GLAIVE, TEST_DEV_FIGURE_GLAIVE | DEV_ITEM_FILE_REQUEST, DEV_ITEM_TYPE_POLEARM, 0,
                    TextEncodeId(TEST_DEV_TEXT_GLAIVE));
    s.SendItemModel(TEST_DEV_EQUIP_SHIELD, TEST_DEV_FIGURE_SHIELD | DEV_ITEM_FILE_REQUEST, DEV_ITEM_TYPE_SHIELD, 0,
                    TextEncodeId(TEST_DEV_TEXT_SHIELD));
    s.SendItemModel(TEST_DEV_EQUIP_HAUBERK, TestDevFigureHauberkId(), DEV_ITEM_TYPE_BODY_ARMOUR,
                    DEV_ITEM_FLAG_COMPOSITE, TextEncodeId(TEST_DEV_TEXT_HAUBERK));
    const uint32_t worn[DEV_EQUIP_SLOTS] = {TEST_DEV_EQUIP_GLAIVE, TEST_DEV_EQUIP_SHIELD, TEST_DEV_EQUIP_HAUBERK};
    for (unsigned slot = 0; slot < DEV_EQUIP_SLOTS && inventory; ++slot)
        if (worn[slot])
            s.SendItemPlace(inventory, worn[slot], TEST_DEV_EQUIP_BAG, slot);
    std::vector<uint32_t> equip = {DEV_MSG_EQUIP_ALL, agent};
    equip.insert(equip.end(), worn, worn + DEV_EQUIP_SLOTS);
    s.Send(DevWords(equip));
}

std::vector<uint32_t> TestDevGameOpenedMaps() {
    return {TEST_DEV_MISSION - 3, TEST_DEV_MISSION + 1, TEST_DEV_MISSION + 5};
}

namespace {

// The character's inventory, bags and gold, and the merchant's goods.
void DevInventory(TestGameServer& s, TestDevGameServer::Impl* impl) {
    s.SendInventory(TEST_DEV_INVENTORY);
    s.SendItemDetail(TEST_DEV_BAG_ITEM, 0, 1, L"", 0, 0, 5);
    s.SendBag(TEST_DEV_INVENTORY, DEV_BAG_TYPE_BASIC, 0, TEST_DEV_BAG, TEST_DEV_BAG_SIZE, TEST_DEV_BAG_ITEM);
    s.SendBag(TEST_DEV_INVENTORY, DEV_BAG_TYPE_EQUIP, 0, TEST_DEV_EQUIP_BAG, DEV_EQUIP_SLOTS);
    TestDevGameDress(s, TEST_DEV_AGENT, TEST_DEV_INVENTORY);
    if (impl->world.gold)
        s.SendGoldAdd(TEST_DEV_INVENTORY, impl->world.gold);
    if (impl->world.merchant) {
        s.SendItemDetail(TEST_DEV_GOOD_SWORD, DEV_ITEM_TYPE_WEAPON, 1, TextEncodeId(TEST_DEV_TEXT_SWORD), 0, 0,
                         TEST_DEV_GOOD_VALUE);
        s.SendItemDetail(TEST_DEV_GOOD_ARROWS, DEV_ITEM_TYPE_WEAPON, 1, TextEncodeId(TEST_DEV_TEXT_ARROWS),
                         DEV_ITEM_STACKS, 0, TEST_DEV_GOOD_VALUE);
    }
}

// Purchases and sales answered as a merchant does, the new items from slot
// 0 of the bag on.
void DevMerchant(TestGameServer& s) {
    s.ScriptMerchantSales(TEST_DEV_INVENTORY, TEST_DEV_BAG, 0, TEST_DEV_NEW_ITEMS,
                          {{TEST_DEV_GOOD_SWORD, DEV_ITEM_TYPE_WEAPON, TEST_DEV_GOOD_VALUE, 0,
                            TextEncodeId(TEST_DEV_TEXT_SWORD)},
                           {TEST_DEV_GOOD_ARROWS, DEV_ITEM_TYPE_WEAPON, TEST_DEV_GOOD_VALUE, DEV_ITEM_STACKS,
                            TextEncodeId(TEST_DEV_TEXT_ARROWS)}},
                          {}, {});
}

// The other player's side of a trade.
void DevTrader(TestGameServer& s, TestDevGameServer::Impl* impl) {
    // Every request is done; the player's offer is remembered for the
    // exchange.
    s.AnswerTradeRequests(0);
    s.On(DEV_TRADE_ADD, [impl](TestGameServer& server, const TestLoginMsg& msg) {
        {
            std::lock_guard<std::mutex> hold(impl->tradeLock);
            impl->tradeItems.push_back(msg.U32(4));
        }
        server.SendTradeResult(0);
    });
    s.On(DEV_TRADE_GOLD, [impl](TestGameServer& server, const TestLoginMsg& msg) {
        {
            std::lock_guard<std::mutex> hold(impl->tradeLock);
            impl->tradeGold = msg.U32(4);
        }
        server.SendTradeResult(0);
    });
    // The invitation echoed: she offers her item and gold and submits.
    s.On(DEV_TRADE_ECHO, [](TestGameServer& server, const TestLoginMsg&) {
        server.SendTradePartnerItem(TEST_DEV_PARTNER_ITEM, 1);
        server.SendTradeStatus(1);
        server.SendTradePartnerSubmitted(TEST_DEV_PARTNER_GOLD);
    });
    // The acceptance: the exchange runs and completes; the items and the
    // gold move.
    s.On(DEV_TRADE_ACCEPT, [impl](TestGameServer& server, const TestLoginMsg&) {
        server.SendTradeResult(0);
        server.SendTradeResult(DEV_TRADE_RUNNING);
        server.SendTradeComplete();
        std::lock_guard<std::mutex> hold(impl->tradeLock);
        for (uint32_t item : impl->tradeItems)
            server.SendItemRemove(TEST_DEV_INVENTORY, item);
        server.SendItemPlace(TEST_DEV_INVENTORY, TEST_DEV_PARTNER_ITEM, TEST_DEV_BAG, TEST_DEV_BAG_SIZE - 1);
        if (impl->tradeGold)
            server.SendGoldTake(TEST_DEV_INVENTORY, impl->tradeGold);
        server.SendGoldAdd(TEST_DEV_INVENTORY, TEST_DEV_PARTNER_GOLD);
        impl->tradeGold = 0;
        impl->tradeItems.clear();
    });
}

}  // namespace

TestDevGameServer::TestDevGameServer(const TestDevGameWorld& world, uint32_t host, unsigned port)
    : m_server(host, port), m_impl(new Impl) {
    m_host = host ? host : 0x7F000001;
    m_impl->world = world;
    if (!m_impl->world.appearance)
        m_impl->world.appearance = TestCharAppearance(TEST_DEV_PROFESSION, 1, 0, 2, 3, 4, 6, 2);
    if (m_impl->world.skills.empty())
        m_impl->world.skills = TestDevDataSkills();
    Impl* impl = m_impl;

    // Ready: the map's manifest, its one file.
    m_server.On(DEV_MSG_READY, [](TestGameServer& s, const TestLoginMsg&) {
        const std::vector<uint8_t> files = DevManifest(TEST_DEV_MAP_BASE);
        s.Send(TestRecord(DEV_MSG_MANIFEST_PHASE).U32(1));
        s.Send(TestRecord(DEV_MSG_MANIFEST).Var((unsigned)files.size(), 1024, files.data()));
        s.Send(TestRecord(DEV_MSG_MANIFEST_PHASE).U32(0));
        s.Send(TestRecord(DEV_MSG_MANIFEST_DONE).U32(0).U32(TEST_DEV_MISSION).U32(TEST_DEV_SERVER_VALUE));
    });
    // Files present: the entry into the map, which the client loads at
    // once, then the world around the character.
    m_server.On(DEV_MSG_FILES_PRESENT, [impl](TestGameServer& s, const TestLoginMsg&) {
        const TestDevGameWorld& w = impl->world;
        TestDevCharacter arrival(L"");
        {
            std::lock_guard<std::mutex> hold(impl->charactersLock);
            arrival = DevArrival(w, s.ConnectRecord());
        }
        const uint64_t serverTime = TimeGetFileTime();
        TestRecord entry(DEV_MSG_MAP_ENTRY);
        DevMapInfo(entry)
            .U32(TEST_DEV_MAP_FILE)
            .U32(DevBits(w.x))
            .U32(DevBits(w.y))
            .U32(0)
            .U32(64)
            .U32(0)
            .Text(20, arrival.name.c_str())
            .Blob(8, &serverTime);
        s.Send(entry);
        ++impl->entered;
        s.Send(TestRecord(DEV_MSG_WORLD_READY));
        s.Send(DevWords({DEV_MSG_TIME_SET, DEV_START_TIME}));
        ++impl->clocks;
        s.Send(DevWords({DEV_MSG_TEAM_TOKEN, DEV_TEAM}));
        s.Send(DevPlayer(TEST_DEV_PLAYER_ID, TEST_DEV_AGENT, arrival.appearance, arrival.name));
        s.Send(DevPlayer(TEST_DEV_OTHER_PLAYER_ID, TEST_DEV_OTHER_AGENT,
                         TestCharAppearance(2, 0, 0, 1, 1, 2, 8, 3), w.otherName));
        if (w.merchant)
            s.Send(DevPlayer(TEST_DEV_MERCHANT_PLAYER_ID, TEST_DEV_MERCHANT_AGENT,
                             TestCharAppearance(4, 1, 0, 2, 2, 1, 6, 2), L"Oswin Hale"));
        if (w.party) {
            s.Send(DevWords({DEV_MSG_PARTY_BEGIN, DEV_PARTY}));
            s.Send(DevWords({DEV_MSG_PARTY_MEMBER, DEV_PARTY, TEST_DEV_PLAYER_ID, 0}));
            s.Send(DevWords({DEV_MSG_PARTY_MEMBER, DEV_PARTY, TEST_DEV_OTHER_PLAYER_ID, 0}));
            s.Send(DevWords({DEV_MSG_PARTY_END, DEV_PARTY}));
            s.Send(DevWords({DEV_MSG_PARTY_OWN, DEV_PARTY, 1}));
        }
        s.Send(DevEnter(TEST_DEV_AGENT, TEST_DEV_PLAYER_ID, w.x, w.y));
        s.Send(DevEnter(TEST_DEV_OTHER_AGENT, TEST_DEV_OTHER_PLAYER_ID, w.otherX, w.otherY));
        if (w.merchant)
            s.Send(DevEnter(TEST_DEV_MERCHANT_AGENT, TEST_DEV_MERCHANT_PLAYER_ID, TEST_DEV_MERCHANT_X,
                            TEST_DEV_MERCHANT_Y));
        DevSendCharacterValues(s, arrival);
        DevInventory(s, impl);
        std::vector<uint32_t> values(w.skills.size(), 0);
        s.Send(TestRecord(DEV_MSG_SKILL_BAR)
                   .U32(TEST_DEV_AGENT)
                   .Var((unsigned)w.skills.size(), 32, w.skills.data(), 4)
                   .Var((unsigned)values.size(), 32, values.data(), 4)
                   .U32(1));            // the bar is made, not only refreshed
        // The character's attribute state (points to spend, points in all),
        // which the game view reads when it is made.
        s.Send(DevWords({DEV_MSG_ATTRIB_STATE, TEST_DEV_AGENT, 0, DEV_ATTRIB_POINTS}));
        // The maps the character has opened (one 0x9A each), whose
        // location tags the world map shows.
        for (uint32_t mission : TestDevGameOpenedMaps())
            s.Send(DevWords({DEV_MSG_MAP_OPENED, mission, 0}));
        // Control of the character (1), then the map view (2): the client
        // creates the game view, whose skill bar shows the controlled
        // character's skills.
        s.Send(DevWords({DEV_MSG_SERVER_VALUE, TEST_DEV_AGENT, 1}));
        s.Send(DevWords({DEV_MSG_SERVER_VALUE, TEST_DEV_AGENT, 2}));
        ++impl->worlds;
    });

    if (m_impl->world.merchant)
        DevMerchant(m_server);
    if (m_impl->world.trader)
        DevTrader(m_server, impl);
    // Interacting with the merchant opens its pages; with the other player
    // brings her invitation.
    m_server.On(DEV_MSG_ACTION_ON_AGENT, [impl](TestGameServer& s, const TestLoginMsg& msg) {
        const uint32_t agent = msg.U32(4);
        if (agent == TEST_DEV_MERCHANT_AGENT && impl->world.merchant) {
            s.SendMerchantAgent(TEST_DEV_MERCHANT_AGENT);
            s.SendListPiece({TEST_DEV_GOOD_SWORD, TEST_DEV_GOOD_ARROWS});
            s.SendServiceFactor(DEV_SERVICE_BUY, DEV_MERCHANT_FACTOR);
            s.SendServiceOpen(DEV_SERVICE_SELL, 0);
        } else if (agent == TEST_DEV_OTHER_AGENT && impl->world.trader) {
            {
                std::lock_guard<std::mutex> hold(impl->tradeLock);
                impl->tradeGold = 0;
                impl->tradeItems.clear();
            }
            s.SendItemDetail(TEST_DEV_PARTNER_ITEM, DEV_ITEM_TYPE_WEAPON, 1, TextEncodeId(TEST_DEV_TEXT_RING));
            s.SendTradeInvite(TEST_DEV_OTHER_PLAYER_ID);
        }
    });

    // Character creation (a connection whose join value is the creation's):
    // a profession chosen dresses the creation character in it; a name
    // that is empty or that a character of the account has is refused
    // (code TEST_DEV_ERROR_NAME_TAKEN), any other is created: 398 with its
    // id (the next of the account's list), its name, the map it starts on
    // and its summary (level 1 in the chosen look), and it plays as itself
    // from then on.
    m_server.On(DEV_MSG_CREATE_PROFESSION, [](TestGameServer& s, const TestLoginMsg& msg) {
        s.Send(DevWords({DEV_MSG_PROFESSIONS, TEST_DEV_CREATE_AGENT, msg.U32(8), 0, 0}));
    });
    m_server.On(DEV_MSG_CREATE, [impl](TestGameServer& s, const TestLoginMsg& msg) {
        const std::wstring name = msg.Text(DEV_CREATE_NAME_OFFSET);
        const uint32_t appearance = msg.U32(DEV_CREATE_APPEARANCE_OFFSET);
        std::lock_guard<std::mutex> hold(impl->charactersLock);
        std::vector<TestDevCharacter>& list = impl->world.characters;
        bool taken = name.empty();
        for (const TestDevCharacter& c : list)
            taken = taken || c.name == name;
        if (taken) {
            s.Send(DevWords({DEV_MSG_CREATE_REFUSED, TEST_DEV_ERROR_NAME_TAKEN}));
            return;
        }
        TestCharSummary summary;
        summary.appearance = appearance;
        summary.level = DEV_CREATE_LEVEL;
        summary.mapId = (uint16_t)TEST_DEV_MISSION;
        TestDevCharacter made(name.c_str(), TestCharSummaryPack(summary));
        made.appearance = appearance;
        made.level = DEV_CREATE_LEVEL;
        uint8_t id[16];
        TestDevCharacterId((unsigned)list.size(), id);
        list.push_back(made);
        s.Send(TestRecord(DEV_MSG_CREATED)
                   .Blob(16, id)
                   .Text(20, name.c_str())
                   .U32(TEST_DEV_MISSION)
                   .Var((unsigned)made.summary.size(), 1024, made.summary.data()));
        ++impl->created;
    });

    // A travel request is answered with a transfer to this same server for
    // the map asked for (the development realm has one game server); the
    // character created, played at once, travels so from the creation.
    const uint32_t self = m_host;
    m_server.On(DEV_MSG_TRAVEL_MAP, [self](TestGameServer& s, const TestLoginMsg& msg) {
        const uint32_t address[6] = {2u | (uint32_t)htons((u_short)s.Port()) << 16, (uint32_t)htonl(self), 0, 0, 0,
                                     0};
        const uint32_t mission = msg.U32(4) < MISSIONS ? msg.U32(4) : TEST_DEV_MISSION;
        s.Send(TestRecord(DEV_MSG_SERVER_TRANSFER)
                   .Blob(24, address)
                   .U32(DEV_JOIN_MAP)
                   .U32(0)
                   .U32(mission)
                   .U32(0)
                   .U32(0));
    });

    // A client that says goodbye is let go: its connection closes.
    m_server.On(DEV_MSG_GOODBYE, [](TestGameServer& s, const TestLoginMsg&) { s.CloseConnection(); });

    // A line said on a channel comes back to everyone near, the speaker
    // included, as the speaker's line: the designator that opens the text
    // names the channel.  Commands ("/") and whispers are not chat lines.
    m_server.On(DEV_MSG_CHAT, [](TestGameServer& s, const TestLoginMsg& msg) {
        const std::wstring text = msg.Text(8);
        static const struct {
            wchar_t designator;
            uint32_t channel;
        } kChannels[] = {{L'!', 3}, {L'%', 0}, {L'@', 9}, {L'#', 11}, {L'$', 12}};
        for (const auto& c : kChannels)
            if (text.size() > 1 && text[0] == c.designator)
                s.SendChatLine(TEST_DEV_PLAYER_ID, c.channel,
                               TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, text.c_str() + 1, 0u));
    });

    // The server speaks first once a connection is encrypted: the map
    // information.  Once a map's clock is set the server's time steps
    // follow, by which the client's agents move on its clock.
    TestGameServer* server = &m_server;
    m_impl->watcher = std::thread([impl, server] {
        unsigned seen = 0, clocks = 0;
        DWORD stepped = 0;
        while (!impl->stop) {
            const unsigned encrypted = server->Encrypted();
            if (encrypted > seen) {
                seen = encrypted;
                // A creation's connection is given its creation character
                // and told that the creation is prepared; any other the
                // map information.
                const std::vector<uint8_t> record = server->ConnectRecord();
                uint32_t join = 0;
                if (record.size() >= DEV_CONNECT_JOIN_VALUE + 4)
                    memcpy(&join, record.data() + DEV_CONNECT_JOIN_VALUE, 4);
                if (join == TEST_DEV_JOIN_CREATE) {
                    server->Send(
                        DevWords({DEV_MSG_AGENT_VALUE, DEV_VALUE_CREATION_AGENT, TEST_DEV_CREATE_AGENT, 0}));
                    server->Send(TestRecord(DEV_MSG_CREATE_PREPARED));
                } else {
                    TestRecord info(DEV_MSG_MAP_INFO);
                    server->Send(DevMapInfo(info));
                }
            }
            const DWORD now = GetTickCount();
            if (impl->clocks != clocks) {
                clocks = impl->clocks;
                stepped = now;
            } else if (clocks && now - stepped >= DEV_STEP_MS) {
                server->SendWords({DEV_MSG_TIME_STEP, now - stepped});
                stepped = now;
            }
            Sleep(10);
        }
    });
}

TestDevGameServer::~TestDevGameServer() {
    m_impl->stop = true;
    if (m_impl->watcher.joinable())
        m_impl->watcher.join();
    delete m_impl;
}

std::wstring TestDevGameServer::Address() const {
    return std::to_wstring(m_host >> 24) + L"." + std::to_wstring((m_host >> 16) & 0xFF) + L"." +
           std::to_wstring((m_host >> 8) & 0xFF) + L"." + std::to_wstring(m_host & 0xFF) + L":" +
           std::to_wstring(m_server.Port());
}

unsigned TestDevGameServer::Entered() const {
    return m_impl->entered;
}

unsigned TestDevGameServer::WorldsSent() const {
    return m_impl->worlds;
}

unsigned TestDevGameServer::Created() const {
    return m_impl->created;
}

void TestDevGameServer::MoveCharacter(float x, float y) {
    m_server.Send(DevWords({DEV_MSG_TELEPORT, TEST_DEV_AGENT, DevBits(x), DevBits(y), 0}));
}
