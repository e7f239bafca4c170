// The client API: start-up, the login road through the portal library, the
// character, friend and play requests and the cached login data.
#include "net/gamelib/gcapi.h"

#include <string.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gcportal.h"
#include "net/gamelib/gcrouter.h"
#include "net/msg/msgconn.h"

namespace {

// GC_CODE_PORTAL_HANDOFF travels inside an EVENT_POSTED record, and HandoffHandler ignores posted
// records that carry a different code.
enum : unsigned {
    // A portal notification from another thread, handed over to the client
    // context's thread (PortalHandoff).
    GC_CODE_PORTAL_HANDOFF = 0x7FFF0001,
    // The delay the flush queue starts with; GcSetSendFlushDelay can replace it while the API
    // runs.
    GC_SEND_FLUSH_MS = 16,
    // Fails the test against GC_LANGUAGES, so LanguageCode gives null until GcSetLanguage stores a
    // real index.
    GC_LANGUAGE_NONE = 0xFFFFFFFF,
    GC_PORTAL_ACCOUNT_CHARS = 64,
};

MsgFlushQueue* s_flushQueue;
// Set at the end of a successful GcStartup and cleared first in GcShutdown, so a shutdown without
// a start, or a second one, does nothing.
bool s_started;
DWORD s_clientThread;                       // the thread of the client context
wchar_t s_accountName[GC_ACCOUNT_NAME_CHARS];
// Doubles as half of the login state: GcIsLoggedIn is false while this name is empty, so clearing
// it also logs the client out in that sense.
wchar_t s_charName[GC_CHAR_NAME_CHARS];
wchar_t s_secondName[GC_CHAR_NAME_CHARS];
// Carries the character name from GcLogin to the token notification, because the login transaction
// is built only when the token arrives.
wchar_t s_requestedChar[GC_CHAR_NAME_CHARS];
bool s_noCharacter;
// The game account used in token requests. It outlives one login, so GcLogin without a password
// can ask for a new token for the same account.
wchar_t s_portalAccount[GC_PORTAL_ACCOUNT_CHARS];
uint8_t s_charId[GC_ID_BYTES];
uint8_t s_accountKey[GC_ID_BYTES];
unsigned s_homeTerritory;
unsigned s_territory;
unsigned s_language = GC_LANGUAGE_NONE;
unsigned s_loginKind;
unsigned s_accountType;
unsigned s_renamesUsed;
unsigned s_loginOption;
unsigned s_latency[GC_LATENCY_SAMPLES];     // newest first
float s_serverLoad;
// Character table searched by name from the front. Its first entry becomes the current character
// when a login names none.
TArray<GcCharSummary> s_chars;
TArray<GcAccountInfo> s_infos;

// A null source becomes an empty string, so the request functions can pass on optional names
// unchecked. N is the size of the destination array in characters.
template <unsigned N>
void ApiCopyText(wchar_t (&dest)[N], const wchar_t* source) {
    StrCopy(dest, source ? source : L"", N);
}

template <unsigned N>
void ApiCopyText(wchar_t (&dest)[N], const wchar_t (&source)[N]) {
    StrCopy(dest, source, N);
}

// Both buffers hold GC_ID_BYTES. A null source gives an all-zero id, so the destination never
// keeps an older one.
void CopyId(uint8_t* dest, const uint8_t* source) {
    if (source)
        memcpy(dest, source, GC_ID_BYTES);
    else
        memset(dest, 0, GC_ID_BYTES);
}

// Status 0 means the login server connection can be used; the other values are reasons why not.
// The connection id is not needed here.
bool AuthUp() {
    unsigned connId;
    return GcAuthGetStatus(&connId) == 0;
}

GcCharSummary* FindCharacter(const wchar_t* name) {
    for (GcCharSummary& entry : s_chars)
        if (!StrCmp(entry.name, name))
            return &entry;
    return nullptr;
}

// The entry of name, appended zeroed when absent; null when the table is full.
GcCharSummary* FindOrAddCharacter(const wchar_t* name) {
    if (GcCharSummary* entry = FindCharacter(name))
        return entry;
    // The limit is tested only after the search, so a full table still finds and updates the names
    // it already holds.
    if (s_chars.Count() >= GC_CHAR_TABLE_MAX)
        return nullptr;
    GcCharSummary blank = {};
    ApiCopyText(blank.name, name);
    unsigned index = s_chars.Add(blank);
    // An index at or past the count means that the append failed, so it must not be used to
    // address the table.
    if (index >= s_chars.Count())
        return nullptr;
    return &s_chars[index];
}

// ---- Login ------------------------------------------------------------------------

const wchar_t* const s_languageCodes[GC_LANGUAGES] = {
    L"en", L"ko", L"fr", L"de", L"it", L"es", L"zh-Hant", L"zh-Hans", L"ja", L"pl", L"ru",
};

// The order of s_languageCodes is the numbering of GcSetLanguage: index 2 gives "fr". An unset
// language gives null.
const wchar_t* LanguageCode() {
    return s_language < GC_LANGUAGES ? s_languageCodes[s_language] : nullptr;
}

void PostLoginResult(GcLoginResult* result) {
    GcPostResult(GC_CODE_LOGIN, 0, result, sizeof(*result));
}

// A login that ends before reaching the login server.
void PostLoginFailure(unsigned error, const PortalNotification* n, bool withName) {
    // Starts zeroed, so fields that a failed login never learned are posted as zero or empty.
    GcLoginResult result = {};
    result.error = error;
    if (n) {
        result.portalStatus = n->status;
        memcpy(result.portalValues, n->values, sizeof(result.portalValues));
    }
    if (withName)
        ApiCopyText(result.accountName, s_accountName);
    PostLoginResult(&result);
}

// The table starts at code 5, so code 11 reads names[6], the AUTHZ_REQUEST text. The null slot for
// code 6 and codes outside 5 to 16 give the unknown text.
const char* NotifyCodeName(unsigned code) {
    static const char* const names[] = {
        "PORTAL_NOTIFY_MIGRATE_ACCOUNT",          // 5
        nullptr,                                  // 6
        "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE",    // 7
        "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE", // 8
        "PORTAL_NOTIFY_AUTH_PORTAL_ID",           // 9
        "PORTAL_NOTIFY_REGISTER_PHONE",           // 10
        "PORTAL_NOTIFY_AUTHZ_REQUEST",            // 11
        "PORTAL_NOTIFY_GRANT_AUTHZ",              // 12
        "PORTAL_NOTIFY_DENY_AUTHZ",               // 13
        "PORTAL_NOTIFY_WHITELIST_IP",             // 14
        "PORTAL_NOTIFY_PRESENCE_WHISPER",         // 15
        "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK",    // 16
    };
    if (code >= 5 && code <= 16 && names[code - 5])
        return names[code - 5];
    return "PORTAL_NOTIFY_UNKNOWN_CODE";
}

// Joins what the login gathered on its way: the user id from the library, the token from this
// notification and the names GcLogin put aside. All fields must be set before GcTransactionInit
// hands the object to the transaction layer.
void StartLoginTransaction(const PortalNotification* n) {
    GcLoginTrans* t = new GcLoginTrans;
    if (!t)
        return;
    CopyId(t->m_userId, PortalLibGetUserId());
    memcpy(t->m_token, n->gameToken, sizeof(t->m_token));
    ApiCopyText(t->m_charName, s_requestedChar);
    ApiCopyText(t->m_secondName, s_secondName);
    t->m_noCharacter = s_noCharacter;
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_LOGIN, GC_PROTOCOL_AUTH);
}

// Handed-over notification: the record with its code and, for a game
// account list, the count and the first name.
struct PortalHandoff {
    // The record is posted as raw bytes, so it must stay plain data with no pointer that is needed
    // on the other side.
    uint32_t code;
    PortalNotification notification;
    uint32_t count;
    wchar_t name[GC_PORTAL_ACCOUNT_CHARS];
};

// May run on a thread of the portal library. On the client thread it calls GcPortalNotify
// directly; elsewhere it posts a copy, so the login state in this file is changed by the client
// thread alone on this road. The param is dropped when posting, which costs nothing because
// GcPortalNotify ignores it.
void PortalProc(unsigned code, void* param, const PortalNotification* notification) {
    if (!notification)
        return;
    EventContext* context = GcTransactionGetContext();
    if (!context)
        return;                             // the client API is not running
    if (GetCurrentThreadId() == s_clientThread) {
        GcPortalNotify(code, param, notification);
        return;
    }
    PortalHandoff handoff;
    memset(&handoff, 0, sizeof(handoff));
    handoff.code = code;
    handoff.notification = *notification;
    // The names belong to the library and may be gone when the event is handled, so the pointer is
    // cleared and the first name copied. One name is enough: GcPortalNotify reads a name only when
    // the count is exactly 1.
    if (code == PORTAL_NOTIFY_GAME_ACCOUNTS) {
        handoff.count = notification->accounts.count;
        handoff.notification.accounts.names = nullptr;
        if (handoff.count && notification->accounts.names && notification->accounts.names[0])
            ApiCopyText(handoff.name, notification->accounts.names[0]);
    }
    EventPost(context, 0, GC_CODE_PORTAL_HANDOFF, &handoff, sizeof(handoff));
}

void HandoffHandler(const EventHdr& hdr, const void* data) {
    // This check comes first because the later subtraction of the record size from hdr.bytes would
    // wrap around for a shorter event.
    if (hdr.bytes < sizeof(EventPostedRecord) || !data)
        return;
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    // Other posted events leave here with the stop flag untouched, so their own handlers still get
    // them.
    if (rec->code != GC_CODE_PORTAL_HANDOFF || rec->bytes != sizeof(PortalHandoff) ||
        hdr.bytes - sizeof(EventPostedRecord) < sizeof(PortalHandoff))
        return;
    // A local copy is needed because the event data is const and the names pointer has to be set
    // again.
    PortalHandoff handoff;
    memcpy(&handoff, rec + 1, sizeof(handoff));
    // Rebuilds a one-entry list around the copied name. The array lives on this stack frame, which
    // is enough because GcPortalNotify copies the name before it returns.
    const wchar_t* names[1] = {handoff.name};
    if (handoff.code == PORTAL_NOTIFY_GAME_ACCOUNTS)
        handoff.notification.accounts.names = names;
    GcPortalNotify(handoff.code, nullptr, &handoff.notification);
    if (hdr.stop)
        *hdr.stop = 1;
}

// ---- Simple transactions ----------------------------------------------------------

class CharRequestTrans : public GcTransaction {
public:
    void Send() override { GcAuthSendCharacterRequest(m_transId, m_result.name); }
    // The table changes only on success. If it is full the entry is skipped, but the result is
    // still posted, so the requester gets an answer either way.
    void Complete() override {
        if (!m_error) {
            if (GcCharSummary* entry = FindOrAddCharacter(m_result.name))
                entry->status = GC_CHAR_STATUS_REQUESTED;
        }
        PostResult(GC_CODE_CHAR_REQUEST, &m_result, sizeof(m_result));
    }
    GcCharRequestResult m_result;
};

// The entry is filled from the values that were sent, once the server has accepted them. m_id
// stands outside m_result because it is needed only for the table and is not posted.
class CharCreateTrans : public GcTransaction {
public:
    void Send() override {
        GcAuthSendCreateCharacter(m_transId, m_result.name, m_result.summaryBytes, m_result.summary);
    }
    void Complete() override {
        if (!m_error) {
            if (GcCharSummary* entry = FindOrAddCharacter(m_result.name)) {
                // Clears GC_CHAR_STATUS_REQUESTED if an earlier CharRequestTrans left it on this
                // name.
                entry->status = 0;
                memcpy(entry->id, m_id, sizeof(entry->id));
                entry->summaryBytes = m_result.summaryBytes;
                memcpy(entry->summary, m_result.summary, sizeof(entry->summary));
            }
        }
        PostResult(GC_CODE_CHAR_CREATE, &m_result, sizeof(m_result));
    }
    GcCharCreateResult m_result;
    uint8_t m_id[GC_ID_BYTES];
};

// m_paid picks both the message sent and the code of the posted result; the change to the table is
// the same for the two kinds.
class CharRenameTrans : public GcTransaction {
public:
    void Send() override {
        if (m_paid)
            GcAuthSendPaidRename(m_transId, m_result.oldName, m_result.newName);
        else
            GcAuthSendRename(m_transId, m_result.oldName, m_result.newName);
    }
    void Complete() override {
        if (!m_error) {
            // An old name missing from the table is added first and then renamed, so the new name
            // is present afterwards unless the table is full.
            if (GcCharSummary* entry = FindOrAddCharacter(m_result.oldName)) {
                ApiCopyText(entry->name, m_result.newName);
                entry->value = 0;
            }
        }
        PostResult(m_paid ? GC_CODE_CHAR_RENAME_PAID : GC_CODE_CHAR_RENAME, &m_result, sizeof(m_result));
    }
    GcCharRenameResult m_result;
    bool m_paid;
};

// Serves both adding and changing. An add is sent with the two names, a change with the friend's
// id; m_add must be set before the transaction starts.
class FriendTrans : public GcTransaction {
public:
    void Send() override {
        if (m_add)
            GcAuthSendFriendAdd(m_transId, m_result.value, m_result.charName, m_result.friendName);
        else
            GcAuthSendFriendChange(m_transId, m_result.value, m_result.friendId);
    }
    // Text from the server replaces the requested friend name in the result. Null or empty text
    // keeps the name the caller gave.
    void RecvText(const wchar_t* text) override {
        if (text && text[0])
            ApiCopyText(m_result.friendName, text);
    }
    void Complete() override { PostResult(GC_CODE_FRIEND, &m_result, sizeof(m_result)); }
    GcFriendResult m_result;
    bool m_add;
};

// Works like FriendTrans: the posted name is the one the server sent back, or the requested one if
// it sent none.
class FriendRenameTrans : public GcTransaction {
public:
    void Send() override { GcAuthSendFriendRename(m_transId, m_result.friendId, m_result.name); }
    void RecvText(const wchar_t* text) override {
        if (text && text[0])
            ApiCopyText(m_result.name, text);
    }
    void Complete() override { PostResult(GC_CODE_FRIEND_RENAME, &m_result, sizeof(m_result)); }
    GcFriendRenameResult m_result;
};

// There is no Send step: the identifying record is handed over together with the connect call. A
// false return from Connect means that it has not begun and has to be tried again.
class GameConnectTrans : public GcTransaction {
public:
    bool Connect() override {
        // One game connection at a time: wait for the last one to go.
        if (GcGameConnPending())
            return false;
#pragma pack(push, 4)
        // The member order and the 4-byte packing are the wire layout. The assert below stops the
        // build if a changed member alters the size.
        struct {
            uint32_t magic, build, programId, a, b, c;
            uint8_t accountKey[GC_ID_BYTES];
            uint8_t charId[GC_ID_BYTES];
            uint32_t d, e;
        } record;
#pragma pack(pop)
        static_assert(sizeof(record) == GC_GAME_CONNECT_RECORD_BYTES, "game connect record");
        record.magic = GC_GAME_CONNECT_MAGIC;
        record.build = AppGetBuild();
        record.programId = AppGetProgramId();
        record.a = m_result.a;
        record.b = m_result.b;
        record.c = m_result.c;
        // The account key comes from the last successful login, and the character id from that
        // login, a character select or GcRequestGameServer. One of these must have set them before
        // a game connection starts.
        memcpy(record.accountKey, s_accountKey, GC_ID_BYTES);
        memcpy(record.charId, s_charId, GC_ID_BYTES);
        record.d = m_result.d;
        record.e = m_result.e;
        NetAddr address;
        memcpy(&address, m_result.address, sizeof(address));
        GcGameConnect(m_transId, &address, sizeof(record), &record);
        return true;
    }
    void Complete() override { PostResult(GC_CODE_GAME_CONNECT, &m_result, sizeof(m_result)); }
    GcGameConnectResult m_result;
};

// Addresses are copied between NetAddr and arrays of GC_ADDRESS_WORDS words with memcpy, which is
// right only while both have the same size.
static_assert(sizeof(NetAddr) == GC_ADDRESS_WORDS * 4, "address record");

// Sends what waits in the send-flush queue once its delay has passed: every
// step of the client context looks.
void FlushTick(const EventHdr&, const void*) {
    // The queue is due when the time left is zero or below. The null check covers the time without
    // a queue.
    if (s_flushQueue && !(MsgFlushQueueTimeLeft(s_flushQueue) > 0))
        MsgFlushQueueFlush(s_flushQueue);
}

// ---- Services ---------------------------------------------------------------------

void InstallServices() {
    // Hands the connection entry points over as a table of functions. It starts zeroed, so an
    // entry that is not set here is null; GcShutdown takes the table back by passing null.
    GcServices services = {};
    services.authService = GcAuthService;
    services.gameService = GcGameService;
    services.authGetStatus = GcAuthGetStatus;
    services.gameGetStatus = GcGameGetStatus;
    services.gameClose = GcGameConnPoll;
    services.isLoggedIn = GcIsLoggedIn;
    services.authGetCachedAddress = GcAuthGetCachedAddress;
    GcSetServices(&services);
}

}  // namespace

// ---- Transactions the login service fills -------------------------------------------

bool GcLoginTrans::Connect() {
    // Asks for the connection anew and returns true at once, so a login does not wait its turn as
    // a game connection does.
    GcAuthReconnect();
    return true;
}

void GcLoginTrans::Send() {
    GcAuthSendLogin(m_transId, m_userId, m_token, m_charName, m_secondName);
    // Added only after the message is sent, so a login that ends before this step does not carry
    // the flag.
    m_type |= GC_TRANS_STATE_NOTICE;
}

// The names are filled in before the error test, so a failed login also reports which account and
// character it was for. Only success changes the cached state.
void GcLoginTrans::Complete() {
    GcLoginResult& r = m_result;
    ApiCopyText(r.accountName, s_accountName);
    ApiCopyText(r.charName, m_charName);
    ApiCopyText(r.secondName, m_secondName);
    if (!m_error) {
        // The current territory starts out as the home territory; GcSetTerritoryValue or a
        // completed game server request can move it later.
        s_homeTerritory = s_territory = r.homeTerritory;
        memcpy(s_accountKey, r.accountKey, GC_ID_BYTES);
        memcpy(s_charId, r.charId, GC_ID_BYTES);
        s_accountType = r.accountType;
        GcAccountSetFlags(r.flagsA, r.flagsB, r.accountType);
        s_renamesUsed = r.paidRenames;
        GcAccountSetFeatures(m_featureBytes, m_features);
        ApiCopyText(s_charName, r.charName);
        ApiCopyText(s_secondName, r.secondName);
        // With no name requested or kept, the first table entry becomes the current character, and
        // the result is updated so that the receiver sees the same name. Without this GcIsLoggedIn
        // would stay false after a good login.
        if (!s_charName[0] && s_chars.Count()) {
            ApiCopyText(s_charName, s_chars[0].name);
            ApiCopyText(r.charName, s_charName);
        }
        // Sent only for logins where the caller of GcLogin gave no character name, even if a name
        // was then filled in from the last one.
        if (m_noCharacter && AuthUp())
            GcAuthSendFriendStatus(1);
    } else if (m_error == GC_ERROR_CANCELLED) {
        // A cancelled login may leave a connection half way through, so the login connections are
        // closed. Other errors leave them as they are.
        GcAuthCloseAll();
    }
    PostResult(GC_CODE_LOGIN, &r, sizeof(r));
}

// The old character is dropped before the server answers. GcIsLoggedIn is therefore false from
// here until a login or GcRequestGameServer sets a name, and a failed select does not bring the
// old id back.
void GcCharSelectTrans::Send() {
    s_charName[0] = 0;
    memset(s_charId, 0, sizeof(s_charId));
    GcAuthSendSelectCharacter(m_transId, m_result.name);
    m_type |= GC_TRANS_STATE_NOTICE;
}

void GcCharSelectTrans::RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value) {
    memcpy(m_result.address, words, sizeof(m_result.address));
    m_result.value = value;
}

void GcCharSelectTrans::Complete() {
    if (!m_error)
        memcpy(s_charId, m_result.charId, GC_ID_BYTES);
    PostResult(GC_CODE_CHAR_SELECT, &m_result, sizeof(m_result));
}

void GcDistrictTrans::Send() {
    // The message takes c before b, unlike the order of GcChangeDistrict's parameters.
    GcAuthSendDistrict(m_transId, m_result.a, m_result.c, m_result.b);
}

void GcDistrictTrans::Complete() {
    PostResult(GC_CODE_DISTRICT, &m_result, sizeof(m_result));
}

// m_withId chooses between two messages with the same four leading values: one ends with the
// second id, the other with the extra value.
void GcGameServerTrans::Send() {
    const uint32_t values[4] = {m_result.a, m_result.b, m_result.c, m_result.territory};
    if (m_withId)
        GcAuthSendGameServer37(m_transId, values, m_result.secondId);
    else
        GcAuthSendGameServer41(m_transId, values, m_result.extra);
}

void GcGameServerTrans::RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value) {
    memcpy(m_result.address, words, sizeof(m_result.address));
    // Overwrites the requested territory in the result with the server's value; the requested one
    // survives in m_territory.
    m_result.territory = value;
}

void GcGameServerTrans::Complete() {
    // Stores the territory that was asked for, not the value RecvAddress put in the result. A
    // failed request leaves the current territory alone.
    if (!m_error)
        s_territory = m_territory;
    m_type |= GC_TRANS_STATE_NOTICE;
    PostResult(GC_CODE_GAME_SERVER, &m_result, sizeof(m_result));
}

// ---- Start and stop ---------------------------------------------------------------

bool GcStartup(unsigned serverPort) {
    GcTransactionStartup(nullptr);
    // Must run on the thread that will drive the client API, since PortalProc decides by this id
    // whether it may act directly.
    s_clientThread = GetCurrentThreadId();
    s_flushQueue = MsgFlushQueueCreate(GC_SEND_FLUSH_MS);
    bool elevation = false;
    const wchar_t* portal = ParamGetString(PARAM_STRING_PORTAL);
    bool loaded = GcPortalLoad(portal && portal[0] ? portal : nullptr, &elevation);
    // The start cannot go on when the library load asks for elevation. The queue and the
    // transaction layer are the only things set up so far, so they alone are undone; s_started
    // stays false.
    if (elevation) {
        MsgFlushQueueDestroy(s_flushQueue);
        s_flushQueue = nullptr;
        GcTransactionShutdown();
        return false;
    }
    // A library that fails to load does not stop the start. The rest of the API runs, and GcLogin
    // then posts GC_LOGIN_ERROR_NO_LIBRARY.
    if (!loaded)
        LogMsg(LOG_SEVERITY_WARNING, "Portal initialize failed = %u", 0u);
    // Full domain names are the default; the NOFQDN parameter is the way to leave the flag as it
    // was.
    if (!ParamGetFlag(PARAM_FLAG_NOFQDN))
        ParamSetFlag(PARAM_FLAG_FQDN, 1);
    InstallServices();
    GcGameSetFlushQueue(s_flushQueue);
    GcAuthInit();
    GcGameInit();
    GcConnInit(serverPort);
    GcRouterInit();
    EventSetHandler(EVENT_POSTED, HandoffHandler, 0);
    EventSetHandler(EVENT_TICK, FlushTick, 0);
    s_started = true;
    // The connection to the login servers is begun here, before anyone logs in, with the cached
    // address passed along as a candidate.
    NetAddr cached;
    GcAuthGetCachedAddress(&cached);
    GcAuthServerConnect(GC_AUTH_SET_LOOKUP, &cached);
    return true;
}

void GcShutdown() {
    if (!s_started)
        return;
    s_started = false;
    // Read once at the start, so that starting the library's cleanup and unloading it later depend
    // on the same answer.
    bool loaded = GcPortalIsLoaded();
    GcTransactionShutdown();
    // Transactions are ended first and the queue is flushed next, while the connections still
    // exist to take the waiting data.
    MsgFlushQueueFlush(s_flushQueue);
    GcRouterCloseAll();
    GcConnShutdown();
    // The library's cleanup starts before the wait for idle connections, and the unload comes
    // after it, so the cleanup has that time to proceed.
    if (loaded)
        PortalLibStartCleanup();
    GcRouterShutdown();
    GcConnWaitIdle();
    GcAuthShutdown();
    GcGameShutdown();
    if (loaded)
        GcPortalUnload();
    // The handlers go before the queue is destroyed because FlushTick uses it. The game side is
    // told to forget it for the same reason.
    EventRemoveHandler(EVENT_POSTED, HandoffHandler);
    EventRemoveHandler(EVENT_TICK, FlushTick);
    GcGameSetFlushQueue(nullptr);
    MsgFlushQueueDestroy(s_flushQueue);
    s_flushQueue = nullptr;
    GcSetServices(nullptr);
    // What the last login kept (its characters, its account's features and
    // flags) ends with the API: after a start again no account is known
    // until one logs in.
    s_chars.Clear();
    GcApiReset();
    GcAccountClearFlags();
}

void GcSetSendFlushDelay(unsigned ms) {
    if (!s_flushQueue)
        return;
    MsgFlushQueueSetDelay(s_flushQueue, ms);
    // A shorter delay can make data that is already waiting due at once, so it is flushed here
    // rather than at the next tick.
    if (!(MsgFlushQueueTimeLeft(s_flushQueue) > 0))
        MsgFlushQueueFlush(s_flushQueue);
}

MsgFlushQueue* GcApiGetFlushQueue() {
    return s_flushQueue;
}

// ---- Login --------------------------------------------------------------------------

void GcLogin(const wchar_t* accountName, const wchar_t* password, const wchar_t* charName,
             const wchar_t* secondName) {
    // A new login replaces the requests in progress but, unlike GcDisconnect, leaves the game ones
    // alone.
    GcTransactionCancel(GC_CANCEL_ALL_KEEP_GAME);
    if (!GcPortalIsLoaded()) {
        PostLoginFailure(GC_LOGIN_ERROR_NO_LIBRARY, nullptr, false);
        GcTransactionPump();
        return;
    }
    // With no name given, the login asks for the character used last. The flag remembers that the
    // caller named none, which GcLoginTrans::Complete tests later.
    s_noCharacter = !charName || !charName[0];
    ApiCopyText(s_requestedChar, s_noCharacter ? s_charName : charName);
    // With both name and password the whole portal road is walked: login, account list, token,
    // login transaction. If either is missing, it starts at the token for the account already in
    // s_portalAccount, and the stored account name stays.
    if (accountName && accountName[0] && password && password[0]) {
        ApiCopyText(s_accountName, accountName);
        ApiCopyText(s_charName, s_requestedChar);
        ApiCopyText(s_secondName, secondName);
        // Registered before the login call so that an early answer from the library already finds
        // the callback.
        PortalLibRegisterNotify(PortalProc, nullptr);
        PortalLibLogin(accountName, password, LanguageCode());
    } else {
        PortalLibRequestGameToken(ProductGetCode(), s_portalAccount);
    }
    GcTransactionPump();
}

// Each notification triggers the next step of the login: LOGIN asks for the account list,
// GAME_ACCOUNTS asks for the token and GAME_TOKEN starts the transaction to the login server. A
// failure at a step posts a login result and starts no further step.
void GcPortalNotify(unsigned code, void*, const PortalNotification* n) {
    ASSERT(n);
    if (!n)
        return;
    switch (code) {
    case PORTAL_NOTIFY_LOGIN:
        // Status 42 alone is turned into an error of its own; other failing statuses are posted as
        // the error unchanged.
        if (!n->status)
            PortalLibListGameAccounts(ProductGetCode());
        else
            PostLoginFailure(n->status == 42 ? (unsigned)GC_LOGIN_ERROR_PORTAL_42 : (unsigned)n->status, n, false);
        break;
    case PORTAL_NOTIFY_LOGIN_STEP:
        // Success here only reports the step's value, and the login goes on waiting for a later
        // notification. A nonzero status ends it.
        if (!n->status) {
            uint32_t value = n->value;
            GcPostResult(GC_CODE_PORTAL_STEP, 0, &value, sizeof(value));
        } else {
            PostLoginFailure(n->status, n, false);
        }
        break;
    case PORTAL_NOTIFY_GAME_TOKEN:
        if (!n->status) {
            StartLoginTransaction(n);
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "Portal login failure");
            PostLoginFailure(n->status, n, false);
        }
        break;
    case PORTAL_NOTIFY_GAME_ACCOUNTS: {
        unsigned count = n->accounts.count;
        // Exactly one usable name lets the login go on by itself. A count of 1 without a name
        // falls to the next branch and is treated like an empty list.
        if (count == 1 && n->accounts.names && n->accounts.names[0]) {
            ApiCopyText(s_portalAccount, n->accounts.names[0]);
            PortalLibRequestGameToken(ProductGetCode(), s_portalAccount);
        } else if (count <= 1) {
            LogMsg(LOG_SEVERITY_WARNING, "No Qv1 account associated with this portal account");
            // The error tells an empty list that came with a failing status from a plain empty
            // one, and the account name is included for display.
            PostLoginFailure(n->status ? GC_LOGIN_ERROR_NO_ACCOUNT_STATUS : GC_LOGIN_ERROR_NO_ACCOUNT, n, true);
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "Too many Qv1 accounts associated with this portal account (n=%u)",
                   count);
            // The login pauses here as a failure; GcSetAccountName can take it up again with the
            // account chosen from GcPortalGetGameAccountList.
            PostLoginFailure(GC_LOGIN_ERROR_SEVERAL_ACCOUNTS, n, false);
        }
        break;
    }
    // Needs its own case: the default branch would post a login failure for this code.
    case 6:
        break;
    default:
        LogMsg(LOG_SEVERITY_WARNING, "Unknown PortalNotify code = %s", NotifyCodeName(code));
        // A code without a case of its own ends as a login failure, so a new notification that has
        // nothing to do with login needs a case above.
        PostLoginFailure(GC_LOGIN_ERROR_UNKNOWN_NOTIFY, n, false);
        break;
    }
    GcTransactionPump();
}

// Enters the login road at the token step. The character names GcLogin stored are still in place
// and go into the transaction when the token arrives.
void GcSetAccountName(const wchar_t* name) {
    ApiCopyText(s_portalAccount, name);
    PortalLibRequestGameToken(ProductGetCode(), s_portalAccount);
}

// The two words are read from the reserved part of the account list. The list is zeroed first, so
// words the library leaves untouched come out as 0.
void GcPortalGetUserId(uint32_t out[2]) {
    ASSERT(out);
    if (!out)
        return;
    PortalGameAccountList list;
    memset(&list, 0, sizeof(list));
    PortalLibGetGameAccountList(&list);
    out[0] = list.reserved[0];
    out[1] = list.reserved[1];
}

void GcPortalCall2(const wchar_t* code, unsigned remember) {
    PortalLibLoginSecondaryAuth(code ? code : L"", remember);
}

// The returned names pointer is the library's own array, not a copy, so nothing here keeps it
// alive. A failed call or a missing array gives a null pointer with count 0.
GcGameAccountList GcPortalGetGameAccountList() {
    PortalGameAccountList list;
    memset(&list, 0, sizeof(list));
    GcGameAccountList result = {nullptr, 0};
    if (!PortalLibGetGameAccountList(&list) || !list.names)
        return result;
    result.names = list.names;
    result.count = list.count;
    // Only the count is reduced; the array itself is not changed. Callers can rely on at most
    // GC_GAME_ACCOUNTS_MAX entries.
    if (result.count > GC_GAME_ACCOUNTS_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Portal game-account list of %u entries cut to %u", result.count,
               (unsigned)GC_GAME_ACCOUNTS_MAX);
        result.count = GC_GAME_ACCOUNTS_MAX;
    }
    return result;
}

void GcCancelRequests(unsigned typeNumber) {
    // Until the token arrives a login exists only inside the portal library, so cancelling the
    // transactions alone would miss it.
    if (typeNumber == GC_TYPE_LOGIN)
        PortalLibCancelLogin();
    GcTransactionCancel(typeNumber);
    GcTransactionPump();
}

void GcDisconnect() {
    // Pending requests are cancelled and pumped before the logout goes out, so their results are
    // dealt with ahead of the state change.
    GcTransactionCancel(GC_CANCEL_ALL);
    GcTransactionPump();
    GcAuthSendLogout(0);
    GcApiReset();
    // Comes out as 0, because GcApiReset has just emptied the character name that GcIsLoggedIn
    // tests.
    uint32_t loggedIn = GcIsLoggedIn() ? 1 : 0;
    GcPostResult(GC_CODE_CONN_STATE, 0, &loggedIn, sizeof(loggedIn));
    s_chars.Clear();
    GcAccountClearFlags();
}

// Forgets the current character, the account infos and the account state. The character table and
// the account flags are left, so GcDisconnect and GcShutdown clear those themselves.
void GcApiReset() {
    s_charName[0] = 0;
    memset(s_charId, 0, sizeof(s_charId));
    s_infos.Clear();
    GcAccountReset();
}

// ---- Characters -----------------------------------------------------------------------

bool GcGetCharSummaryAt(unsigned index, GcCharSummary* out) {
    ASSERT(out);
    if (!out)
        return false;
    // An index past the end zeroes the output and returns false, so a caller can walk the table
    // from 0 until the first false.
    if (index >= s_chars.Count()) {
        memset(out, 0, sizeof(*out));
        return false;
    }
    *out = s_chars[index];
    return true;
}

void GcGetCharSummary(const wchar_t* name, GcCharSummary* out) {
    ASSERT(out);
    if (!out)
        return;
    memset(out, 0, sizeof(*out));
    // A null name means the current character. The output was zeroed above, so an unknown name
    // gives a blank summary rather than an old one.
    if (const GcCharSummary* entry = FindCharacter(name ? name : s_charName))
        *out = *entry;
}

// The table entry is not made here but in CharRequestTrans::Complete, after the server has agreed.
void GcCharacterRequest0C(const wchar_t* name) {
    CharRequestTrans* t = new CharRequestTrans;
    ApiCopyText(t->m_result.name, name);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_CHAR_REQUEST, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcCharacterRequest11(const wchar_t* name) {
    GcCharSelectTrans* t = new GcCharSelectTrans;
    ApiCopyText(t->m_result.name, name);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_CHAR_SELECT, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcCreateCharacter(const wchar_t* name, const uint8_t id[GC_ID_BYTES], unsigned summaryBytes,
                       const void* summary) {
    // Checked before anything is allocated, since the bytes are later copied into an array of
    // fixed size. A null summary is accepted only with a length of 0.
    if (summaryBytes > GC_CHAR_SUMMARY_BYTES) {
        AssertFail("charSummaryBytes <= sizeof(trans->m_event.inCharacterData)", __FILE__, __LINE__);
        return;
    }
    if (summaryBytes && !summary) {
        AssertFail("summary", __FILE__, __LINE__);
        return;
    }
    CharCreateTrans* t = new CharCreateTrans;
    ApiCopyText(t->m_result.name, name);
    CopyId(t->m_id, id);
    t->m_result.summaryBytes = summaryBytes;
    if (summaryBytes)
        memcpy(t->m_result.summary, summary, summaryBytes);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_CHAR_CREATE, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

// Both kinds of rename run under the same transaction type, so GcCancelRequests with that type
// takes either of them; only m_paid tells them apart.
static void Rename(const wchar_t* oldName, const wchar_t* newName, bool paid) {
    CharRenameTrans* t = new CharRenameTrans;
    ApiCopyText(t->m_result.oldName, oldName);
    ApiCopyText(t->m_result.newName, newName);
    t->m_paid = paid;
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_CHAR_RENAME, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcRenameCharacter(const wchar_t* oldName, const wchar_t* newName) {
    Rename(oldName, newName, false);
}

void GcRenameCharacterPaid(const wchar_t* oldName, const wchar_t* newName) {
    Rename(oldName, newName, true);
}

// The count starts from the number the last successful login reported. CharRenameTrans does not
// raise it, so that is left to whoever calls this.
void GcCountPaidRename() {
    ++s_renamesUsed;
}

unsigned GcGetRenamesUsed() {
    return s_renamesUsed;
}

// ---- Friends -------------------------------------------------------------------------

void GcFriendAdd(const wchar_t* charName, const wchar_t* friendName, unsigned value) {
    FriendTrans* t = new FriendTrans;
    t->m_add = true;
    t->m_result.value = value;
    ApiCopyText(t->m_result.charName, charName);
    ApiCopyText(t->m_result.friendName, friendName);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_FRIEND, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

// The name is not sent with a change; it only comes back in the result unless the server supplies
// another. The friend is identified by the id.
void GcFriendChange(const uint8_t friendId[GC_ID_BYTES], const wchar_t* name, unsigned value) {
    FriendTrans* t = new FriendTrans;
    t->m_add = false;
    t->m_result.value = value;
    CopyId(t->m_result.friendId, friendId);
    ApiCopyText(t->m_result.friendName, name);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_FRIEND, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcFriendRename(const uint8_t friendId[GC_ID_BYTES], const wchar_t* name) {
    FriendRenameTrans* t = new FriendRenameTrans;
    CopyId(t->m_result.friendId, friendId);
    ApiCopyText(t->m_result.name, name);
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TYPE_FRIEND_RENAME, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcFriendSendStatus(unsigned status) {
    // The range is checked before the connection, so a bad status is reported even while offline.
    // A valid status is dropped silently without a connection.
    if (status >= GC_FRIEND_STATUSES) {
        AssertFail("status < FRIEND_STATUSES", __FILE__, __LINE__);
        return;
    }
    if (AuthUp())
        GcAuthSendFriendStatus(status);
}

// ---- Play --------------------------------------------------------------------------------

void GcChangeDistrict(unsigned a, unsigned b, unsigned c) {
    GcDistrictTrans* t = new GcDistrictTrans;
    t->m_result.a = a;
    t->m_result.b = b;
    t->m_result.c = c;
    // GC_TRANS_PLAY puts this among the play requests. Unlike the game server requests below, it
    // does not cancel those already in progress.
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TRANS_PLAY | GC_TYPE_DISTRICT, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcRequestGameServer(unsigned a, unsigned b, unsigned c, unsigned territory, const wchar_t* charName,
                         const uint8_t charId[GC_ID_BYTES], const uint8_t secondId[GC_ID_BYTES],
                         unsigned extra) {
    // Resolved now rather than when sending, so a later change of territory does not affect this
    // request.
    if (territory == GC_TERRITORY_CURRENT)
        territory = s_territory;
    GcTransactionCancel(GC_CANCEL_PLAY);
    // Stored at once and not on completion, because a following GameConnectTrans puts s_charId
    // into its record. A null name or id clears the stored one.
    ApiCopyText(s_charName, charName);
    CopyId(s_charId, charId);
    GcGameServerTrans* t = new GcGameServerTrans;
    t->m_result.a = a;
    t->m_result.b = b;
    t->m_result.c = c;
    t->m_result.territory = territory;
    // Kept twice because the copy in m_result is overwritten by the server's answer, while
    // Complete needs the requested value.
    t->m_territory = territory;
    t->m_result.extra = extra;
    CopyId(t->m_result.charId, charId);
    CopyId(t->m_result.secondId, secondId);
    // True when the low five bits of a equal 2 and its top bit is clear: 2 and 0x22 qualify, 3 and
    // 0x80000002 do not.
    t->m_withId = (int)a >= 0 && (a & 0x1F) == 2;
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TRANS_PLAY | GC_TYPE_GAME_SERVER, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

// Requests a server without changing the stored character. The low five bits of 11 are not 2, so
// m_withId = false agrees with the rule in GcRequestGameServer.
void GcRequestGameServer2() {
    GcTransactionCancel(GC_CANCEL_PLAY);
    GcGameServerTrans* t = new GcGameServerTrans;
    t->m_result.a = 11;
    t->m_result.territory = t->m_territory = s_territory;
    t->m_withId = false;
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TRANS_PLAY | GC_TYPE_GAME_SERVER, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

void GcWaitGameServerCtor(unsigned a, unsigned b, const NetAddr* address, unsigned c, unsigned d, unsigned e) {
    // Cancels more than the server requests do: an earlier game connection is included, as the new
    // one has to take its place.
    GcTransactionCancel(GC_CANCEL_PLAY_AND_GAME);
    GameConnectTrans* t = new GameConnectTrans;
    t->m_result.a = a;
    t->m_result.b = b;
    if (address)
        memcpy(t->m_result.address, address, sizeof(t->m_result.address));
    t->m_result.c = c;
    t->m_result.d = d;
    t->m_result.e = e;
    GcTransactionInit(t, GC_TRANS_TYPE | GC_TRANS_PLAY | GC_TYPE_GAME_CONNECT, GC_PROTOCOL_GAME);
    GcTransactionPump();
}

void GcSetTerritoryValue(unsigned value) {
    // GC_TERRITORY_CURRENT is a marker for "keep the present one", so it must not be stored as a
    // territory itself.
    if (value != GC_TERRITORY_CURRENT)
        s_territory = value;
}

unsigned GcGetTerritory() {
    return s_territory;
}

unsigned GcGetHomeTerritory() {
    return s_homeTerritory;
}

void GcSetHomeTerritoryForTests(unsigned territory) {
    s_homeTerritory = territory;
}

// ---- Login state and cached data ---------------------------------------------------------

bool GcIsLoggedIn() {
    // Both parts are needed: a connection without a current character does not count as logged in,
    // nor does a remembered name without a connection.
    return s_charName[0] && GcAuthIsEstablished();
}

// Returns the status and not a truth value: 0 means connected, so a plain if on the result reads
// the wrong way round.
int GcIsAuthConnected() {
    unsigned connId;
    return GcAuthGetStatus(&connId);
}

// On success the value is the one GcAuthGetStatusValue gives; otherwise it is 0xFFFFFFFF. The
// value pointer may be null when only the status matters.
int GcGetAuthStatus(unsigned* value) {
    unsigned connId;
    int status = GcAuthGetStatus(&connId);
    if (!status) {
        unsigned welcome = 0;
        GcAuthGetStatusValue(&welcome);
        if (value)
            *value = welcome;
        return 0;
    }
    if (value)
        *value = 0xFFFFFFFF;
    return status;
}

void GcGetAccountName(wchar_t* buffer, unsigned chars) {
    ASSERT_MSG(buffer, "buffer");
    // A size of 0 is refused because it leaves no room even for the terminator.
    if (!buffer || !chars)
        return;
    StrCopy(buffer, s_accountName, chars);
}

unsigned GcGetAccountType() {
    return s_accountType;
}

// Despite its name it stores nothing in the API: it fills the caller's buffer, which must hold
// GC_MACHINE_ID_BYTES.
void GcSetGuid(uint8_t guid[GC_MACHINE_ID_BYTES]) {
    ASSERT_MSG(guid, "guid");
    if (!guid)
        return;
    GcMachineIdGet(guid);
}

bool GcGetAccountInfoList(const uint8_t id[GC_ID_BYTES], GcAccountInfo* info) {
    ASSERT_MSG(info, "info");
    if (!info || !id)
        return false;
    // The first entry with the id wins, and GcApiAccountInfoAdd does not look for duplicates.
    // Without a match info is left unchanged.
    for (const GcAccountInfo& entry : s_infos) {
        if (!memcmp(entry.id, id, GC_ID_BYTES)) {
            *info = entry;
            return true;
        }
    }
    return false;
}

int GcGetChatFilterLevel() {
    return GcAuthGetDataFileMark();
}

// The returned status tells the caller whether the text went out: it is sent only when the result
// is 0.
int GcSendAuthText(const wchar_t* text) {
    unsigned connId;
    int status = GcAuthGetStatus(&connId);
    if (!status)
        GcAuthSendText(text);
    return status;
}

void GcSendLoginValue(uint8_t value) {
    if (AuthUp())
        GcAuthSendLoginValue(value);
}

void GcSetLanguage(unsigned language) {
    // A bad or unchanged language is ignored, which also saves a needless message to the server.
    if (language >= GC_LANGUAGES || language == s_language)
        return;
    // Stored even without a connection, so that the next portal login can pass the language code.
    s_language = language;
    if (AuthUp())
        GcAuthSendLanguage(language);
}

void GcSetLoginOption(unsigned value) {
    s_loginOption = value;
}

void GcGetLatency(unsigned* current, unsigned* average) {
    // A zero marks an unused slot and ends the sum. Samples of 40 and 60 followed by 0 give sum
    // 100, n 2 and an average of 50.
    unsigned sum = 0, n = 0;
    while (n < GC_LATENCY_SAMPLES && s_latency[n])
        sum += s_latency[n++];
    if (current)
        *current = s_latency[0];
    // Without samples n is 0, so the test avoids a division by zero and reports 0.
    if (average)
        *average = n ? sum / n : 0;
}

void GcSetServerTimeScale(float load) {
    // The value is kept as given and is what GcGetServerLoad returns.
    s_serverLoad = load;
}

void GcGetServerLoad(float* load) {
    ASSERT(load);
    if (load)
        *load = s_serverLoad;
}

// ---- Within the client API -----------------------------------------------------------

unsigned GcApiGetLoginKind() {
    return s_loginKind;
}

void GcApiSetLoginKind(unsigned kind) {
    s_loginKind = kind;
}

void GcApiSetAccountName(const wchar_t* name) {
    ApiCopyText(s_accountName, name);
}

// May return GC_LANGUAGE_NONE, so callers must check the range before using it as an index.
unsigned GcApiGetLanguage() {
    return s_language;
}

// Updates the named entry or adds one, and returns false when the table has no room. The entry's
// status is left alone: a new entry has 0, an existing one keeps what the requests set.
bool GcApiCharacterUpdate(const wchar_t* name, const uint8_t id[GC_ID_BYTES], unsigned value,
                          unsigned summaryBytes, const void* summary) {
    GcCharSummary* entry = FindOrAddCharacter(name);
    if (!entry)
        return false;
    CopyId(entry->id, id);
    entry->value = value;
    // A longer summary is cut to the size of the array, so the copy below cannot run past it.
    entry->summaryBytes = summaryBytes <= GC_CHAR_SUMMARY_BYTES ? summaryBytes : GC_CHAR_SUMMARY_BYTES;
    // Cleared first so that a shorter summary does not leave the tail of the previous one behind.
    memset(entry->summary, 0, sizeof(entry->summary));
    if (summary)
        memcpy(entry->summary, summary, entry->summaryBytes);
    return true;
}

bool GcApiAccountInfoAdd(const GcAccountInfo* info) {
    if (!info || s_infos.Count() >= GC_ACCOUNT_INFO_MAX)
        return false;
    // As in FindOrAddCharacter, a returned index below the count shows that the append worked.
    return s_infos.Add(*info) < s_infos.Count();
}

unsigned GcApiAccountInfoCount() {
    return s_infos.Count();
}

void GcApiLatencyClear() {
    memset(s_latency, 0, sizeof(s_latency));
}

void GcApiLatencyAdd(unsigned sampleMs) {
    // Samples over the limit are dropped whole rather than capped, so one extreme value does not
    // distort the average.
    if (sampleMs > GC_LATENCY_MAX_MS)
        return;
    // Moves each sample one slot back and drops the oldest: 40, 60 becomes 25, 40, 60 after adding
    // 25. The ranges overlap, so memmove is required.
    memmove(s_latency + 1, s_latency, sizeof(s_latency) - sizeof(s_latency[0]));
    s_latency[0] = sampleMs;
}
