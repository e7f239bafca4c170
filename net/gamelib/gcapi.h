// The client API: start and stop, login through the portal login library,
// logout, the account's character list and character requests, friends,
// districts, the game-server request and connection, and the cached
// account and login data.  Requests are transactions (gctrans.h); their
// results reach the client context as event-35 codes.  The account half
// (account requests, preference block, flags, features, shop) is
// gcaccount.h.
//
// Everything here runs on the client context's thread; portal notifications
// that arrive on another thread are handed over to it first.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "net/gamelib/gcauth.h"
#include "net/gamelib/gctrans.h"

struct NetAddr;
struct PortalNotification;

enum : unsigned {
    GC_LANGUAGES = 11,                   // 0 "en" ... 10 "ru"
    GC_CHAR_TABLE_MAX = 256,             // character entries a server may fill
    GC_ACCOUNT_INFO_MAX = 256,           // account-information entries
    GC_FRIEND_STATUSES = 4,
    GC_GAME_ACCOUNTS_MAX = 256,          // game accounts taken from the portal list
    GC_TERRITORY_CURRENT = 0xFFFFFFFD,   // -3: the current territory
    GC_CHAR_STATUS_REQUESTED = 3600,     // status word after request 0x8000000c

    // Login errors of code 14 beyond the portal's and the server's.
    GC_LOGIN_ERROR_PORTAL_42 = 242,
    GC_LOGIN_ERROR_UNKNOWN_NOTIFY = 243,
    GC_LOGIN_ERROR_NO_ACCOUNT = 244,
    GC_LOGIN_ERROR_SEVERAL_ACCOUNTS = 245,
    GC_LOGIN_ERROR_NO_LIBRARY = 248,
    GC_LOGIN_ERROR_NO_ACCOUNT_STATUS = 249,

    // Codes posted to the client context.
    GC_CODE_LOGIN = 14,                  // GcLoginResult
    GC_CODE_DISTRICT = 27,               // GcDistrictResult
    GC_CODE_GAME_SERVER = 29,            // GcGameServerResult
    GC_CODE_GAME_CONNECT = 30,           // GcGameConnectResult
    GC_CODE_CHAR_REQUEST = 33,           // GcCharRequestResult
    GC_CODE_CHAR_SELECT = 35,            // GcCharSelectResult
    GC_CODE_CHAR_CREATE = 36,            // GcCharCreateResult
    GC_CODE_CHAR_RENAME = 37,            // GcCharRenameResult
    GC_CODE_FRIEND_RENAME = 39,          // GcFriendRenameResult
    GC_CODE_CHAR_RENAME_PAID = 203,      // GcCharRenameResult
    GC_CODE_PORTAL_STEP = 205,           // u32 value of the further login step

    GC_GAME_CONNECT_MAGIC = 0x000C0500,  // first word of the game connect record
};

// ---- Records ------------------------------------------------------------------

// Character entry.
struct GcCharSummary {
    uint32_t status;
    uint32_t summaryBytes;
    uint8_t id[GC_ID_BYTES];
    wchar_t name[GC_CHAR_NAME_CHARS];
    uint8_t summary[GC_CHAR_SUMMARY_BYTES];
    uint32_t value;
};
static_assert(sizeof(GcCharSummary) == 132, "character entry layout");

// Account-information entry (server messages 16 and 18).
struct GcAccountInfo {
    uint8_t id[GC_ID_BYTES];
    uint32_t value;
    wchar_t name[GC_CHAR_NAME_CHARS];
    wchar_t name2[GC_CHAR_NAME_CHARS];
    uint64_t fileTime;
    wchar_t text[GC_AUTH_TEXT_CHARS];
};
static_assert(sizeof(GcAccountInfo) == 624, "account-information entry layout");

// Login result (code 14).
struct GcLoginResult {
    uint32_t error;
    wchar_t accountName[GC_ACCOUNT_NAME_CHARS];
    wchar_t charName[GC_CHAR_NAME_CHARS];
    wchar_t secondName[GC_CHAR_NAME_CHARS];
    uint32_t reserved1[6];
    uint32_t homeTerritory;
    uint16_t portalStatus;
    uint16_t portalValues[3];
    uint32_t loginKind;
    uint32_t value17;                    // second value of server message 17
    uint32_t accountType;
    uint8_t accountKey[GC_ID_BYTES];
    uint8_t charId[GC_ID_BYTES];
    uint32_t reserved2;
    uint32_t flagsA[2];
    uint32_t flagsB[2];
    uint32_t byte17;
    uint32_t paidRenames;
    uint32_t value27[2];
    uint32_t have34;
    uint8_t data34[12];
};
static_assert(sizeof(GcLoginResult) == 344, "login result layout");
static_assert(offsetof(GcLoginResult, homeTerritory) == 236, "login result layout");
static_assert(offsetof(GcLoginResult, loginKind) == 248, "login result layout");
static_assert(offsetof(GcLoginResult, accountKey) == 260, "login result layout");
static_assert(offsetof(GcLoginResult, flagsA) == 296, "login result layout");
static_assert(offsetof(GcLoginResult, value27) == 320, "login result layout");
static_assert(offsetof(GcLoginResult, data34) == 332, "login result layout");

struct GcCharRequestResult {             // code 33
    uint32_t error;
    wchar_t name[GC_CHAR_NAME_CHARS];
};
static_assert(sizeof(GcCharRequestResult) == 44, "code 33 layout");

struct GcCharSelectResult {              // code 35
    uint32_t error;
    wchar_t name[GC_CHAR_NAME_CHARS];
    uint8_t charId[GC_ID_BYTES];
    uint32_t address[GC_ADDRESS_WORDS];
    uint32_t value;
};
static_assert(sizeof(GcCharSelectResult) == 88, "code 35 layout");

struct GcCharCreateResult {              // code 36
    uint32_t error;
    uint32_t summaryBytes;
    wchar_t name[GC_CHAR_NAME_CHARS];
    uint8_t summary[GC_CHAR_SUMMARY_BYTES];
};
static_assert(sizeof(GcCharCreateResult) == 112, "code 36 layout");

struct GcCharRenameResult {              // codes 37 and 203
    uint32_t error;
    wchar_t newName[GC_CHAR_NAME_CHARS];
    wchar_t oldName[GC_CHAR_NAME_CHARS];
};
static_assert(sizeof(GcCharRenameResult) == 84, "code 37 layout");

struct GcFriendResult {                  // code 38
    uint32_t error;
    uint32_t value;
    uint8_t friendId[GC_ID_BYTES];
    wchar_t charName[GC_CHAR_NAME_CHARS];
    wchar_t friendName[GC_CHAR_NAME_CHARS];
};
static_assert(sizeof(GcFriendResult) == 104, "code 38 layout");

struct GcFriendRenameResult {            // code 39
    uint32_t error;
    uint8_t friendId[GC_ID_BYTES];
    wchar_t name[GC_CHAR_NAME_CHARS];
};
static_assert(sizeof(GcFriendRenameResult) == 60, "code 39 layout");

struct GcFriendNotice {                  // codes 40 and 41
    wchar_t name[GC_CHAR_NAME_CHARS];
    uint32_t values[4];                  // fields 1, 3, 4, 2
};
static_assert(sizeof(GcFriendNotice) == 56, "code 40 layout");

struct GcAuthNotice44 {                  // code 44
    uint8_t id[GC_ID_BYTES];
    wchar_t name1[GC_CHAR_NAME_CHARS];
    wchar_t name2[GC_CHAR_NAME_CHARS];
    uint32_t value;
};
static_assert(sizeof(GcAuthNotice44) == 100, "code 44 layout");

struct GcDistrictResult {                // code 27
    uint32_t error;
    uint32_t a, b, c;
    uint32_t total;
    uint32_t counts[11];
};
static_assert(sizeof(GcDistrictResult) == 64, "code 27 layout");

struct GcGameServerResult {              // code 29
    uint32_t error;
    uint32_t a, b, c;
    uint32_t territory;
    uint32_t extra;
    uint8_t charId[GC_ID_BYTES];
    uint8_t secondId[GC_ID_BYTES];
    uint32_t address[GC_ADDRESS_WORDS];
    uint32_t value;                      // last field of message 9
};
static_assert(sizeof(GcGameServerResult) == 84, "code 29 layout");

struct GcGameConnectResult {             // code 30
    uint32_t error;
    uint32_t a, b;
    uint32_t address[GC_ADDRESS_WORDS];
    uint32_t c, d, e;
};
static_assert(sizeof(GcGameConnectResult) == 48, "code 30 layout");

// ---- Start and stop -------------------------------------------------------------

bool GcStartup(unsigned serverPort);
void GcShutdown();
void GcSetSendFlushDelay(unsigned ms);

// ---- Login ------------------------------------------------------------------------

// Logs in through the portal library: with account name and password a
// portal login, without them a new game token for the chosen game account.
// charName null or empty: the current character name, and no character
// was asked for.
void GcLogin(const wchar_t* accountName, const wchar_t* password, const wchar_t* charName,
             const wchar_t* secondName);
// The portal library's notification procedure (on the client context's
// thread).
void GcPortalNotify(unsigned code, void* reserved, const PortalNotification* notification);
// Chooses the portal game account and asks for its game token.
void GcSetAccountName(const wchar_t* name);
void GcPortalGetUserId(uint32_t out[2]);
// Hands the code of a further login step (and whether the library should
// remember this computer) to the portal library; the login goes on and ends
// with client event 14.
void GcPortalCall2(const wchar_t* code, unsigned remember);
// The portal library's game-account list of the portal account.  names is
// null (and count 0) when the library is not loaded or has no list; an
// entry may be null.
struct GcGameAccountList {
    const wchar_t* const* names;
    unsigned count;
};
GcGameAccountList GcPortalGetGameAccountList();
// Cancels pending requests of a type number (1: the login, also at the portal).
void GcCancelRequests(unsigned typeNumber);
void GcDisconnect();
void GcApiReset();

// ---- Characters ---------------------------------------------------------------

bool GcGetCharSummaryAt(unsigned index, GcCharSummary* out);
void GcGetCharSummary(const wchar_t* name, GcCharSummary* out);
void GcCharacterRequest0C(const wchar_t* name);
void GcCharacterRequest11(const wchar_t* name);
void GcCreateCharacter(const wchar_t* name, const uint8_t id[GC_ID_BYTES], unsigned summaryBytes,
                       const void* summary);
void GcRenameCharacter(const wchar_t* oldName, const wchar_t* newName);
void GcRenameCharacterPaid(const wchar_t* oldName, const wchar_t* newName);
void GcCountPaidRename();
unsigned GcGetRenamesUsed();

// ---- Friends -------------------------------------------------------------------------

void GcFriendAdd(const wchar_t* charName, const wchar_t* friendName, unsigned value);
void GcFriendChange(const uint8_t friendId[GC_ID_BYTES], const wchar_t* name, unsigned value);
void GcFriendRename(const uint8_t friendId[GC_ID_BYTES], const wchar_t* name);
void GcFriendSendStatus(unsigned status);

// ---- Play -------------------------------------------------------------------------------

void GcChangeDistrict(unsigned a, unsigned b, unsigned c);
void GcRequestGameServer(unsigned a, unsigned b, unsigned c, unsigned territory, const wchar_t* charName,
                         const uint8_t charId[GC_ID_BYTES], const uint8_t secondId[GC_ID_BYTES],
                         unsigned extra);
void GcRequestGameServer2();
void GcWaitGameServerCtor(unsigned a, unsigned b, const NetAddr* address, unsigned c, unsigned d,
                          unsigned e);
void GcSetTerritoryValue(unsigned value);
unsigned GcGetTerritory();
unsigned GcGetHomeTerritory();
// Tests stand in for the login that sets the home territory.
void GcSetHomeTerritoryForTests(unsigned territory);

// ---- Login state and cached data --------------------------------------------------

bool GcIsLoggedIn();
int GcIsAuthConnected();
int GcGetAuthStatus(unsigned* value);
void GcGetAccountName(wchar_t* buffer, unsigned chars);
unsigned GcGetAccountType();
void GcSetGuid(uint8_t guid[GC_MACHINE_ID_BYTES]);
bool GcGetAccountInfoList(const uint8_t id[GC_ID_BYTES], GcAccountInfo* info);
int GcGetChatFilterLevel();
int GcSendAuthText(const wchar_t* text);
void GcSendLoginValue(uint8_t value);
void GcSetLanguage(unsigned language);
void GcSetLoginOption(unsigned value);
// The newest game-server latency sample and the average of the leading
// non-zero samples (0 when none).
void GcGetLatency(unsigned* current, unsigned* average);
void GcSetServerTimeScale(float load);
void GcGetServerLoad(float* load);

// ---- Within the client API -----------------------------------------------------------
// Used by the login-server service and the game connection.

// The login kind (server message 20) and whether a login kind came.
unsigned GcApiGetLoginKind();
void GcApiSetLoginKind(unsigned kind);
// The client's send-flush queue (null before start-up).
struct MsgFlushQueue;
MsgFlushQueue* GcApiGetFlushQueue();
// Stores the account name (e-mail change).
void GcApiSetAccountName(const wchar_t* name);
// The UI language, or 0xFFFFFFFF when none was set.
unsigned GcApiGetLanguage();
// Adds or updates the character entry of name; false when the table is full.
bool GcApiCharacterUpdate(const wchar_t* name, const uint8_t id[GC_ID_BYTES], unsigned value,
                          unsigned summaryBytes, const void* summary);
// Appends an account-information entry; false when the list is full.
bool GcApiAccountInfoAdd(const GcAccountInfo* info);
unsigned GcApiAccountInfoCount();
// Latency history of the game connection (values above 5000 ms are left out).
void GcApiLatencyClear();
void GcApiLatencyAdd(unsigned sampleMs);

// Transactions whose replies the login-server service fills.
class GcLoginTrans : public GcTransaction {
public:
    void Complete() override;
    bool Connect() override;
    void Send() override;

    GcLoginResult m_result;
    uint8_t m_userId[GC_ID_BYTES];
    uint8_t m_token[GC_ID_BYTES];
    wchar_t m_charName[GC_CHAR_NAME_CHARS];
    wchar_t m_secondName[GC_CHAR_NAME_CHARS];
    bool m_noCharacter;
    unsigned m_featureBytes;
    uint8_t m_features[GC_FEATURE_LIST_BYTES];
};

class GcCharSelectTrans : public GcTransaction {
public:
    void Complete() override;
    void Send() override;
    void RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value) override;

    GcCharSelectResult m_result;
};

class GcDistrictTrans : public GcTransaction {
public:
    void Complete() override;
    void Send() override;

    GcDistrictResult m_result;
};

class GcGameServerTrans : public GcTransaction {
public:
    void Complete() override;
    void Send() override;
    void RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value) override;

    GcGameServerResult m_result;
    unsigned m_territory;                // as requested
    bool m_withId;
};

enum : unsigned {
    GC_TYPE_LOGIN = 1,
    GC_TYPE_CHAR_REQUEST = 0x0c,
    GC_TYPE_DISTRICT = 0x0e,
    GC_TYPE_GAME_SERVER = 0x0f,
    GC_TYPE_GAME_CONNECT = 0x10,
    GC_TYPE_CHAR_SELECT = 0x11,
    GC_TYPE_CHAR_CREATE = 0x12,
    GC_TYPE_CHAR_RENAME = 0x13,
    GC_TYPE_FRIEND = 0x16,
    GC_TYPE_FRIEND_RENAME = 0x18,
    GC_TYPE_ACCOUNT_CREATE = 0,
};
