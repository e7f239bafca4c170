// The development account: what the login server and the portal answer
// for it, on a developer's machine (bench/DevLoginSrv.exe, tools/run.sh)
// and in the whole starts of the tests.
//
// Two servers on 127.0.0.1, each on a port the system chooses:
//
// - the portal server (TestPortalServer), which the portal stand-in's
//   development mode asks: it checks the typed account and password and
//   answers with its verdict: the status (0 accepted), the game accounts
//   and a fresh game token;
// - the login server (TestLoginServer, scripted by TestDevAccountServe):
//   the welcome with the territory, then for a login message (56) that
//   carries a token the portal issued, the account's data (17), its
//   characters (7), preferences (22), login kind (20) and the result (27);
//   a login with any other token ends with an error in 27.  When the
//   client's message 35 names another CRC than that of the account's
//   message-of-the-day file, the file goes to it in pieces (23).
//
// The password is never kept: a salted SHA-256 digest of it is (the salt
// random per run); what is typed is digested the same way and compared.
//
// The portal protocol (little-endian, one exchange per connection):
//   request:  u32 TEST_PORTAL_MAGIC, u32 n, n UTF-16 units of the account,
//             u32 m, m UTF-16 units of the password (n, m <= 256)
//   answer:   u32 status, u32 count, count x {u32 n, n UTF-16 units},
//             16 bytes of game token
#pragma once
#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/testdevdata.h"

class TestLoginServer;

enum : uint32_t {
    TEST_PORTAL_MAGIC = 0x4C505651,             // "QVPL"
    TEST_PORTAL_TEXT_MAX = 256,
    TEST_PORTAL_STATUS_REFUSED = 173,           // wrong account or password
    TEST_DEV_LOGIN_ERROR_BAD_TOKEN = 12,        // result of a login without a valid token
};

// The README's default of the development password (setting QV_DEV_PASSWORD).
extern const wchar_t kTestDevAccountName[];
extern const wchar_t kTestDevDefaultPassword[];
// The development realm's message of the day (a profile text).
extern const wchar_t kTestDevMessageOfTheDay[];

// A character of the account as the login server lists it, and what the
// development game server sends of it when it is played (0: the server's
// defaults).
struct TestDevCharacter {
    TestDevCharacter(const wchar_t* characterName) : name(characterName) {}
    TestDevCharacter(const wchar_t* characterName, std::vector<uint8_t> packed, uint32_t status = 0)
        : name(characterName), summary(std::move(packed)), playStatus(status) {}
    std::wstring name;
    std::vector<uint8_t> summary;   // the packed summary (at most 64 bytes)
    uint32_t playStatus = 0;        // 0 may be played, 107 must get a new name first
    uint32_t appearance = 0;        // its appearance word (that of the summary)
    uint32_t level = 0;             // its level (that of the summary)
    uint32_t health = 0, energy = 0;    // its maximum health and energy
};

// The development account's characters: two dressed figures of version-6
// summaries.
std::vector<TestDevCharacter> TestDevDefaultCharacters();

// The id the login server gives the account's character of list position
// index (the client names the played character's id to the game server).
void TestDevCharacterId(unsigned index, uint8_t id[16]);

// The account's characters as both development servers see them, as a
// realm's login and game servers share the account's store: the login
// server stores its list here whenever it changes (its start, a rename, a
// delete, a character that joins), and the game server takes the name of
// the character that arrives from it (by the index of its id).  In one
// process both servers hold the same roster; the development programs each
// hold one on the same file, rewritten whole (a temporary renamed over
// it) on every store and read again on every look-up.  A file that is
// missing or damaged holds no names (a damaged one is logged): the game
// server keeps its own list.
struct TestDevRosterEntry {
    unsigned index = 0;     // the index of the character's id (TestDevCharacterId)
    std::wstring name;
};

class TestDevRoster {
public:
    // file: the roster's file (empty: kept in memory only).
    explicit TestDevRoster(std::wstring file = std::wstring()) : m_file(std::move(file)) {}
    void Store(const std::vector<TestDevRosterEntry>& entries);
    // The name of the character whose id has index: false when the roster
    // (or its file) names none.
    bool Name(unsigned index, std::wstring* name);

private:
    std::mutex m_lock;
    std::wstring m_file;
    std::vector<TestDevRosterEntry> m_entries;
};

// The roster's file: a header line, then a line "index<TAB>name" for each
// character, UTF-8.  Read checks every line (an index below 65536, a name
// of 1 to 19 characters without control characters): false, with a line
// on stderr, for a damaged file, and false for a missing one.
bool TestDevRosterWrite(const std::wstring& file, const std::vector<TestDevRosterEntry>& entries);
bool TestDevRosterRead(const std::wstring& file, std::vector<TestDevRosterEntry>* entries);

// The development account's features: one character slot more than its
// characters fill (character creation has a free slot) and one paid rename.
std::vector<std::pair<uint16_t, uint16_t>> TestDevAccountFeatures();

struct TestDevAccount {
    std::wstring account = kTestDevAccountName;
    std::vector<std::wstring> gameAccounts = {L"DevGameAccount"};
    std::vector<TestDevCharacter> characters = TestDevDefaultCharacters();
    // Account features {id, value} (1: extra character slots, 89: renames
    // bought), the two flag sets and the renames already used.
    std::vector<std::pair<uint16_t, uint16_t>> features;
    uint64_t flagsA = 0, flagsB = 0;
    uint32_t renamesUsed = 0;
    uint32_t offerValue = 0;        // the answer to the account offer request
    // Errors the server answers instead of success, by the client's request
    // message: 7 delete, 10 play, 42 rename, 55 paid rename, 53 offer.
    std::map<unsigned, uint32_t> errors;
    uint32_t territory = 0;         // the welcome's territory and the home territory
    // The game server that playing a character leads to (its port, 0:
    // none, the request for a game server stays unanswered; its loopback
    // address) and the mission it names.
    uint16_t gamePort = 0;
    uint32_t gameHost = 0x7F000001;     // its loopback address (host order)
    uint32_t gameMission = TEST_DEV_MISSION;
    std::wstring messageOfTheDay = kTestDevMessageOfTheDay;   // empty: none is sent
    // Where the login server stores its list of characters (none: nowhere),
    // which the game server reads.
    std::shared_ptr<TestDevRoster> roster;
    uint8_t salt[16] = {};
    uint8_t digest[32] = {};
};

// Stores the salted digest of password (a new random salt); the caller
// wipes its own copy.
void TestDevAccountSetPassword(TestDevAccount* account, const wchar_t* password);
bool TestDevAccountCheck(const TestDevAccount& account, const wchar_t* name, const wchar_t* password);

class TestPortalServer {
public:
    explicit TestPortalServer(const TestDevAccount& account);
    ~TestPortalServer();
    TestPortalServer(const TestPortalServer&) = delete;
    TestPortalServer& operator=(const TestPortalServer&) = delete;

    unsigned Port() const { return m_port; }
    std::wstring Address() const;           // "127.0.0.1:port", the -portal switch
    // Whether the token was issued by an accepted login (and not used yet);
    // a match uses it up.
    bool TakeToken(const uint8_t token[16]);
    unsigned Refused() const;               // logins refused so far
    unsigned Accepted() const;

    struct Impl;

private:
    Impl* m_impl;
    unsigned m_port;
};

// Scripts the login server for the account: its welcome and the answers to
// a login whose token the portal issued (account data with the flags and
// features, the characters, preferences, login kind, result); then the
// character requests: delete (7: the character leaves the list), play (10:
// the selection and the game server's address), the request for a game
// server (41, and 37 with a guild hall: 9 with the game server's address
// and the mission, when the account names a game server; a creation's
// request, game type 11, gets join value TEST_DEV_JOIN_CREATE), rename (42)
// and paid rename
// (55: refused with 39 when the new name is taken, the old one unknown or
// no paid rename is left), and the account offer (53: its value).
void TestDevAccountServe(TestLoginServer* login, TestPortalServer* portal, const TestDevAccount& account);
// The account's features changed: message 24 with the flag sets and the
// features (the client posts event 26).
void TestDevAccountSendFeatures(TestLoginServer* login, const TestDevAccount& account);

enum : uint32_t {
    TEST_DEV_ERROR_NAME_TAKEN = 39,         // rename to a name the account or realm has
    // The join value of a creation's game server (the request's game type).
    TEST_DEV_JOIN_CREATE = 11,
};
