// Login-server service: connections, keep-alive, stored records and the
// login protocol's message tables.
#include "net/gamelib/gcauth.h"

#include <string.h>
#include <new>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/os/win32/ostimeconv.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"

namespace {

// ---- State ----------------------------------------------------------------------

struct AuthConn {
    // Ties the keep-alive timer to its connection: the timer's parameter is this number, so
    // KeepAliveTimer can tell a timer of an earlier connection from one of s_current.
    unsigned connId;
    TLink<AuthConn> link;
    W9xSocket* socket;
    MsgConn* msgConn;
    // Number from the welcome message. GcAuthGetServerChallenge gives it out for s_current, and 0
    // while there is no current connection.
    uint32_t challenge;
    // GC_AUTH_FLAG_ bits. PENDING runs from AuthConnected to the welcome, ESTABLISHED starts with
    // message 17, and SYSINFO_SENT keeps message 15 to one per connection.
    unsigned flags;
    // Gathers the pieces of message 23 until the empty piece that ends the transfer. It belongs to
    // the connection, so a half-received file goes away with it.
    TArray<uint8_t> transfer{256};
};

// Connections are linked from the end of AuthConnected until Destroy. The link lies inside
// AuthConn, so a connection must be unlinked before its memory is freed.
TList<AuthConn> s_authConns(LINK_OFFSET(AuthConn, link));
// Number of connections whose PENDING flag is set. AuthConnected raises it together with the flag
// and ClearPending lowers it; GcAuthGetStatus reads it to report NET_PENDING.
unsigned s_pendingCount;
// The connection that Send and the keep-alive use. RecvWelcome sets it when no other is current;
// ForgetIfCurrent and GcAuthReconnect clear it. It does not own the connection, which
// GC_SERVICE_DESTROY frees.
AuthConn* s_current;
// Checksum of the stored data file, sent in message 35 to the server after the welcome. It is 0
// when there is no file, and RecvTransfer replaces it when a new file is taken.
uint32_t s_fileCrc;
// Open from GcAuthInit until the first connection becomes current, where RecvWelcome computes the
// checksum and closes it. Later connections find null here and send the checksum already in
// s_fileCrc.
HFile s_dataFile;
uint8_t s_machineId[GC_MACHINE_ID_BYTES];
bool s_machineIdLoaded;
// Filled by GcAuthStoreAddress alone. An address read from the archive is handed to the caller
// without being kept here, so s_addrLoaded means "stored during this run".
NetAddr s_cachedAddr;
bool s_addrLoaded;
// Stays -1 until a data file transfer has ended, then 0.
int s_dataFileMark = -1;
unsigned s_statusValue;
bool s_haveStatus;

const float KEEP_ALIVE_SECONDS = 120.00001f;

#pragma pack(push, 1)
// Stored machine id. useCount is the number of ids made so far, and nameHash is the hash of the
// computer name the newest id was made for; GcMachineIdGet uses both to decide whether the id
// still holds.
struct MachineRecord {
    uint8_t id[GC_MACHINE_ID_BYTES];
    uint32_t useCount;
    uint32_t nameHash;
};
// Last server address with the time it was stored, cut to 32 bits. The time lets
// GcAuthGetCachedAddress ignore an old entry.
struct AddressRecord {
    NetAddr addr;
    uint32_t seconds;
};
#pragma pack(pop)
// ReadRecord accepts a record only when its size matches exactly, so a changed layout would make
// existing records count as missing.
static_assert(sizeof(MachineRecord) == GC_AUTH_MACHINE_RECORD_BYTES, "machine id record");
static_assert(sizeof(AddressRecord) == GC_AUTH_ADDRESS_RECORD_BYTES, "address record");

// ---- Archive records ---------------------------------------------------------------

// The bytes of record (file, stream) when it exists and has exactly bytes
// bytes.  A missing archive or record is "no record".
bool ReadRecord(unsigned fileId, unsigned stream, void* dest, unsigned bytes) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdStreamToPath(fileId, stream, path);
    HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    bool ok = false;
    unsigned size = 0;
    if (const void* data = FileReadLock(file, &size)) {
        // dest is written only when the size fits. Callers may pass an uninitialised record and
        // must not read it after a false result.
        if (size == bytes) {
            memcpy(dest, data, bytes);
            ok = true;
        }
        FileReadRelease(file, data);
    }
    HandleClose(file);
    return ok;
}

bool WriteRecord(unsigned fileId, unsigned stream, const void* data, unsigned bytes) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdStreamToPath(fileId, stream, path);
    HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, data, bytes);
    HandleClose(file);
    return true;
}

// ---- Connections ---------------------------------------------------------------------

MsgConn* CurrentConn() {
    return s_current ? s_current->msgConn : nullptr;
}

void KeepAliveTimer(const EventHdr& hdr, const void* data);

// The procedure and connId together name the timer, so they must be the same pair that KeepAlive
// passed to EventSetTimer.
void StopKeepAlive(AuthConn* conn) {
    EventKillTimer(KeepAliveTimer, conn->connId);
}

// Sends message 0 and sets the timer for the next round. RecvWelcome starts the chain, and it ends
// when StopKeepAlive kills the timer or s_current no longer matches the timer's parameter.
void KeepAlive() {
    if (!s_current)
        return;
    // The set low bit keeps the time from ever being 0: 1000 ms is sent as 1001, and a clock at 0
    // as 1.
    MsgSlot slots[] = {0, (MsgSlot)(ExeTimeGetMs() | 1)};
    if (s_current->msgConn)
        MsgConnSend(s_current->msgConn, slots, 2);
    EventSetTimer(KEEP_ALIVE_SECONDS, KeepAliveTimer, s_current->connId);
}

void KeepAliveTimer(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventTimerRecord) || !data)
        return;
    const EventTimerRecord* timer = (const EventTimerRecord*)data;
    // A timer left over from another connection has a different connId. Ignoring it keeps a second
    // keep-alive chain from running beside the current one.
    if (s_current && s_current->connId == timer->param)
        KeepAlive();
}

// The welcome, Drop and Destroy all come through here, possibly for the same connection. Testing
// the flag first makes the count fall once per connection, however many of them run.
void ClearPending(AuthConn* conn) {
    if (conn->flags & GC_AUTH_FLAG_PENDING) {
        conn->flags &= ~GC_AUTH_FLAG_PENDING;
        if (s_pendingCount)
            --s_pendingCount;
    }
}

// The timer has to be stopped before s_current is cleared or the connection is freed, since it is
// identified by the connection's number.
void ForgetIfCurrent(AuthConn* conn) {
    if (s_current == conn) {
        StopKeepAlive(conn);
        s_current = nullptr;
    }
}

// Tells the client context whether the account still counts as logged in. The callback is
// optional; without it the state sent is 0.
void PostConnState() {
    const GcServices* services = GcGetServices();
    uint32_t loggedIn = services->isLoggedIn && services->isLoggedIn() ? 1 : 0;
    GcPostResult(GC_CODE_CONN_STATE, 0, &loggedIn, sizeof(loggedIn));
}

// Takes the connection out of use but does not free it: memory and msgConn stay until Destroy. It
// can run twice, first after a failed receive and again on close, because each step tests its flag
// or s_current first.
void Drop(AuthConn* conn) {
    ClearPending(conn);
    ForgetIfCurrent(conn);
    // The loss is logged and posted only for a connection that had reached ESTABLISHED. Clearing
    // the flag first means a second Drop stays silent, and so does a close after GcAuthSendLogout,
    // which clears it too.
    if (conn->flags & GC_AUTH_FLAG_ESTABLISHED) {
        conn->flags &= ~GC_AUTH_FLAG_ESTABLISHED;
        LogMsg(0, "Login server connection lost");
        PostConnState();
    }
}

// Frees everything the connection owns. Unlike Drop it posts no connection state. The keep-alive
// is stopped and the list link removed before the memory goes, so that neither can reach a freed
// connection.
void Destroy(AuthConn* conn) {
    ClearPending(conn);
    conn->flags &= ~GC_AUTH_FLAG_ESTABLISHED;
    ForgetIfCurrent(conn);
    if (conn->msgConn)
        MsgConnFree(conn->msgConn, 0, 0);
    conn->msgConn = nullptr;
    conn->link.Unlink();
    // The object was built with placement new in a block from ALLOC, so the destructor is called
    // by hand and the block goes back through FREE.
    conn->~AuthConn();
    FREE(conn);
}

// Builds the connection for a freshly connected socket. Null means refused, and then nothing has
// been linked or counted. GcAuthService stores the result as the socket's user value.
AuthConn* AuthConnected(W9xSocket* socket, unsigned bytes, const void* data) {
    // Once a connection has been welcomed, further ones are refused. Connections that arrive
    // before the first welcome are all accepted, and the first to be welcomed becomes current.
    if (s_current)
        return nullptr;
    if (!data || bytes != sizeof(GcConnectedRecord)) {
        LogMsg(LOG_SEVERITY_WARNING, "Login connection refused: bad connect notice");
        return nullptr;
    }
    const GcConnectedRecord* record = (const GcConnectedRecord*)data;
    void* block = ALLOC(sizeof(AuthConn), MEM_FLAG_ZERO);
    if (!block)
        return nullptr;
    AuthConn* conn = new (block) AuthConn;
    conn->connId = record->connId;
    conn->socket = socket;
    unsigned keyBytes = 0;
    const void* keyBlock = MsgGetKeyExchangeBlock(&keyBytes);
    // The seed comes from the connect notice, and GcAuthOnReady is the procedure that sends the
    // first messages.
    conn->msgConn = MsgConnCreate(socket, MSG_PROTOCOL_LOGIN, GcAuthOnReady, keyBytes, keyBlock,
                                  GC_CONN_SEED_BYTES, record->seed);
    if (!conn->msgConn) {
        // The connection is not yet in the list nor in s_pendingCount, so undoing the constructor
        // and the allocation is enough. Destroy would be wrong here.
        conn->~AuthConn();
        FREE(conn);
        return nullptr;
    }
    conn->flags = GC_AUTH_FLAG_PENDING;
    ++s_pendingCount;
    s_authConns.LinkTail(conn);
    // The address that just worked is kept so that GcAuthReconnect can pass it on next time.
    GcAuthStoreAddress(&record->addr);
    return conn;
}

// ---- Unpacked server messages ------------------------------------------------------

#pragma pack(push, 1)
struct RWord { uint32_t id, v1; };
// Message 1. Handlers cast the unpacked message straight to these records, so the fields must
// follow the matching R table entry in order and size.
struct RWelcome { uint32_t id, challenge, status, v3, v4; };
struct RAnswer { uint32_t id, transId, error; };
struct RText { uint32_t id, transId; wchar_t text[2048]; };
struct RCharacter {
    uint32_t id, transId;
    uint8_t charId[16];
    uint32_t value;
    wchar_t name[GC_CHAR_NAME_CHARS];
    uint32_t bytes;
    uint8_t data[GC_CHAR_SUMMARY_BYTES];
};
// Message 8. It carries both the address and the error, so it ends its transaction by itself,
// without a message 3.
struct RAddress { uint32_t id, transId, value; uint32_t addr[6]; uint32_t error; };
struct RGameServer { uint32_t id, transId, v2, v3; uint32_t addr[6]; uint32_t v5; };
struct RFriend { uint32_t id, transId, value; uint8_t friendId[16]; wchar_t name[GC_CHAR_NAME_CHARS]; };
struct RNotice44 { uint32_t id, value; uint8_t friendId[16]; wchar_t name1[GC_CHAR_NAME_CHARS], name2[GC_CHAR_NAME_CHARS]; };
struct RNotice45 { uint32_t id, value; wchar_t name[GC_CHAR_NAME_CHARS]; wchar_t text[GC_AUTH_TEXT_CHARS]; };
// Shared by messages 16 and 18, whose field lists are the same. date is a packed date that
// MakeInfo turns into a file time.
struct RInfo {
    uint32_t id, value, date;
    uint8_t infoId[16];
    wchar_t name[GC_CHAR_NAME_CHARS], name2[GC_CHAR_NAME_CHARS];
    wchar_t text[GC_AUTH_TEXT_CHARS];
};
// Message 17. features has a fixed size whatever featureBytes says, so byte10 and paidRenames keep
// their place when the list is short.
struct RAccount {
    uint32_t id, transId, territory, value3;
    uint32_t flagsA[2], flagsB[2];
    uint8_t key[16], charId[16];
    uint32_t accountType;
    uint32_t featureBytes;
    uint8_t features[GC_FEATURE_LIST_BYTES];
    uint32_t byte10;
    uint32_t paidRenames;
};
// Used for messages 20, 28 and 38, which have the same shape: a transaction number and one value.
struct RPair { uint32_t id, transId, v2; };
struct RBlock { uint32_t id, transId, bytes; uint8_t data[GC_AUTH_DATA_BYTES]; };
// Message 23. bytes 0 marks the end of the transfer.
struct RTransfer { uint32_t id, bytes; uint8_t data[4096]; };
struct RFlags { uint32_t id, transId; uint32_t flagsA[2], flagsB[2]; uint32_t featureBytes; uint8_t features[GC_FEATURE_LIST_BYTES]; };
struct RDistrict { uint32_t id, transId, items; uint32_t pairs[11][2]; };
struct RFour { uint32_t id, transId, v2, v3, v4; };
struct RCatalogueEnd { uint32_t id, transId, v2, v3; };
struct RFigures { uint32_t id, transId; uint32_t fields[8]; };
struct RPurchase { uint32_t id, transId, count1; uint32_t a1[16]; uint32_t count2; uint32_t a2[16]; };
struct RFriendNotice { uint32_t id, v1, v2, v3, v4; wchar_t name[GC_CHAR_NAME_CHARS]; };
struct RLogin34 { uint32_t id, transId; uint8_t data[12]; };
struct RItem { uint32_t id, transId, value; float vectors[3][4]; wchar_t text[16]; };
struct ROffer { uint32_t id, transId, value, figure; wchar_t text4[4]; wchar_t text20[20]; wchar_t text16[16]; };
#pragma pack(pop)

// The transaction transId when it waits for its reply (state 3) and has the
// type number (any type for GC_ANY_TYPE).
const unsigned GC_ANY_TYPE = 0xFFFFFFFF;
GcTransaction* Pending(unsigned transId, unsigned typeNumber) {
    GcTransaction* t = GcTransactionFind(transId);
    // The state test makes late and repeated replies harmless: once a reply has moved the
    // transaction to GC_TRANS_ANSWERED, further messages with its number find nothing here.
    if (!t || t->m_state != GC_TRANS_SENT)
        return nullptr;
    if (typeNumber != GC_ANY_TYPE && (t->m_type & GC_TRANS_NUMBER_MASK) != typeNumber)
        return nullptr;
    return t;
}

GcLoginTrans* PendingLogin(unsigned transId) {
    GcTransaction* t = Pending(transId, GC_TYPE_LOGIN);
    // The static_cast rests on these checks. The type number alone is not taken as proof of the
    // class: the protocol must be the login server's and a GC_TRANS_TYPE bit must be set as well.
    return t && t->protocol == GC_PROTOCOL_AUTH && (t->m_type & GC_TRANS_TYPE)
               ? static_cast<GcLoginTrans*>(t)
               : nullptr;
}

// Any state: the type alone names the transaction.
GcTransaction* FindOfType(unsigned transId, unsigned typeNumber) {
    // Used for messages 9 and 26, which are accepted even when the transaction is not in the sent
    // state. The number and the protocol are what make the callers' static_cast valid.
    GcTransaction* t = GcTransactionFind(transId);
    if (!t || (t->m_type & GC_TRANS_NUMBER_MASK) != typeNumber || t->protocol != GC_PROTOCOL_AUTH)
        return nullptr;
    return t;
}

template <unsigned N>
void AuthCopyText(wchar_t (&dest)[N], const wchar_t* source) {
    // The array size comes from the destination, so a name or text is cut to the field it goes
    // into.
    StrCopy(dest, source, N);
}

// Messages 0 and 2 have a row in the table but no effect here. As in the other handlers, 1 means
// the message was acceptable and 0 that it was refused.
int RecvIgnore(const void*, void*) {
    return 1;
}

// The server's first answer. The first connection to get here becomes current, starts its
// keep-alive, reports the data file checksum and stops being pending. The status value is stored
// and posted in any case, also for a connection that does not become current.
int RecvWelcome(const void* msg, void* user) {
    const RWelcome* m = (const RWelcome*)msg;
    AuthConn* conn = (AuthConn*)user;
    if (!conn)
        return 0;
    conn->challenge = m->challenge;
    if (!s_current) {
        s_current = conn;
        KeepAlive();
        if (s_dataFile) {
            unsigned bytes = 0;
            // Reset first, so that a file that cannot be locked is reported as 0 and not with an
            // older checksum.
            s_fileCrc = 0;
            if (const void* data = FileReadLock(s_dataFile, &bytes)) {
                s_fileCrc = Crc32(0, data, bytes);
                FileReadRelease(s_dataFile, data);
            }
            // The handle is given up before any transfer can arrive; RecvTransfer writes or
            // deletes this same file.
            HandleClose(s_dataFile);
            s_dataFile = nullptr;
        }
        MsgSlot slots[] = {35, s_fileCrc};
        MsgConnSend(conn->msgConn, slots, 2);
        ClearPending(conn);
    }
    s_statusValue = m->status;
    s_haveStatus = true;
    uint32_t status = m->status;
    GcPostResult(GC_CODE_AUTH_STATUS, 0, &status, sizeof(status));
    return 1;
}

// Plain end of a transaction with an error code. Numbers that no longer wait for a reply are
// skipped without complaint.
int AuthRecvAnswer(const void* msg, void*) {
    const RAnswer* m = (const RAnswer*)msg;
    if (Pending(m->transId, GC_ANY_TYPE))
        GcTransactionAnswer(m->transId, m->error);
    return 1;
}

int RecvText(const void* msg, void*) {
    const RText* m = (const RText*)msg;
    if (GcTransaction* t = Pending(m->transId, GC_ANY_TYPE))
        t->RecvText(m->text);
    return 1;
}

// Characters are listed while the login is still waiting. Entries for a finished or cancelled
// login are ignored, which is no error; a full table refuses the message.
int RecvCharacter(const void* msg, void*) {
    const RCharacter* m = (const RCharacter*)msg;
    if (!PendingLogin(m->transId))
        return 1;
    if (!GcApiCharacterUpdate(m->name, m->charId, m->value, m->bytes, m->data)) {
        LogMsg(LOG_SEVERITY_WARNING, "Login server sent more than %u characters", (unsigned)GC_CHAR_TABLE_MAX);
        return 0;
    }
    return 1;
}

int RecvAddress(const void* msg, void*) {
    const RAddress* m = (const RAddress*)msg;
    if (GcTransaction* t = Pending(m->transId, GC_ANY_TYPE)) {
        // The address is handed over while the transaction still counts as waiting; the state and
        // error set below then close it to further replies.
        t->RecvAddress(m->addr, m->value);
        t->m_state = GC_TRANS_ANSWERED;
        t->m_error = m->error;
    }
    return 1;
}

// Message 9 has no error field, so m_error is left as it was and the transaction simply becomes
// answered.
int RecvGameServer(const void* msg, void*) {
    const RGameServer* m = (const RGameServer*)msg;
    if (GcTransaction* t = FindOfType(m->transId, GC_TYPE_GAME_SERVER)) {
        GcGameServerTrans* g = static_cast<GcGameServerTrans*>(t);
        g->m_result.a = m->v2;
        g->m_result.b = m->v3;
        memcpy(g->m_result.address, m->addr, sizeof(m->addr));
        g->m_result.value = m->v5;
        g->m_state = GC_TRANS_ANSWERED;
    }
    return 1;
}

// Posts the friend straight to the client context and leaves the transaction waiting, so one
// request can bring several friends before its final answer. error and charName stay zero.
int RecvFriend(const void* msg, void*) {
    const RFriend* m = (const RFriend*)msg;
    if (!Pending(m->transId, GC_ANY_TYPE))
        return 1;
    GcFriendResult record = {};
    record.value = m->value;
    memcpy(record.friendId, m->friendId, sizeof(record.friendId));
    AuthCopyText(record.friendName, m->name);
    GcPostResult(GC_CODE_FRIEND, 0, &record, sizeof(record));
    return 1;
}

int RecvNotice44(const void* msg, void*) {
    const RNotice44* m = (const RNotice44*)msg;
    GcAuthNotice44 record = {};
    memcpy(record.id, m->friendId, sizeof(record.id));
    AuthCopyText(record.name1, m->name1);
    AuthCopyText(record.name2, m->name2);
    record.value = m->value;
    GcPostResult(GC_CODE_AUTH_NOTICE_44, 0, &record, sizeof(record));
    return 1;
}

int RecvNotice45(const void* msg, void*) {
    const RNotice45* m = (const RNotice45*)msg;
    struct {
        uint32_t value;
        wchar_t name[GC_CHAR_NAME_CHARS];
        wchar_t text[GC_AUTH_TEXT_CHARS];
    } record = {};
    record.value = m->value;
    AuthCopyText(record.name, m->name);
    unsigned chars = StrCopyCount(record.text, m->text, GC_AUTH_TEXT_CHARS);
    // Only the used part of the text is posted, with its terminator. The text starts at byte 44 (4
    // for the value, 40 for the name), so "abc" gives 44 + 4 * 2 = 52 bytes.
    unsigned bytes = (unsigned)(offsetof(decltype(record), text) + (chars + 1) * sizeof(wchar_t));
    GcPostResult(GC_CODE_AUTH_NOTICE_45, 0, &record, bytes);
    return 1;
}

// Converts the message and adds it to the account-information list. False means the list is full;
// the callers then refuse the message.
bool MakeInfo(const RInfo* m, GcAccountInfo* info) {
    memset(info, 0, sizeof(*info));
    memcpy(info->id, m->infoId, sizeof(info->id));
    info->value = m->value;
    AuthCopyText(info->name, m->name);
    AuthCopyText(info->name2, m->name2);
    info->fileTime = OsPackedDateToFileTime(m->date);
    AuthCopyText(info->text, m->text);
    if (GcApiAccountInfoAdd(info))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Login server sent more than %u account entries",
           (unsigned)GC_ACCOUNT_INFO_MAX);
    return false;
}

int RecvInfo(const void* msg, void*) {
    GcAccountInfo info;
    return MakeInfo((const RInfo*)msg, &info) ? 1 : 0;
}

// Same content as message 16, but for an entry added later: the client context is also told its id
// so that it can look the entry up.
int RecvInfoAdded(const void* msg, void*) {
    GcAccountInfo info;
    if (!MakeInfo((const RInfo*)msg, &info))
        return 0;
    GcPostResult(GC_CODE_ACCOUNT_INFO_ADDED, 0, info.id, sizeof(info.id));
    return 1;
}

int RecvInfoEnd(const void* msg, void*) {
    const RWord* m = (const RWord*)msg;
    // The value decides the meaning. Non-zero becomes a game notice; zero ends the list, and the
    // number of entries is posted unless the list is empty.
    if (m->v1) {
        GcGameNotice notice = {};
        notice.value1 = m->v1;
        GcPostResult(GC_CODE_GAME_NOTICE, 0, &notice, sizeof(notice));
    } else if (unsigned count = GcApiAccountInfoCount()) {
        uint32_t n = count;
        GcPostResult(GC_CODE_ACCOUNT_INFO_COUNT, 0, &n, sizeof(n));
    }
    return 1;
}

// Message 17 serves three kinds of request. A waiting login takes all of it, a waiting character
// selection takes only the character id, and for other numbers the account code gets the two flag
// pairs. None of the branches marks a transaction answered here.
int RecvAccount(const void* msg, void* user) {
    const RAccount* m = (const RAccount*)msg;
    AuthConn* conn = (AuthConn*)user;
    if (GcLoginTrans* t = PendingLogin(m->transId)) {
        GcLoginResult& r = t->m_result;
        r.homeTerritory = m->territory;
        r.value17 = m->value3;
        memcpy(r.flagsA, m->flagsA, sizeof(r.flagsA));
        memcpy(r.flagsB, m->flagsB, sizeof(r.flagsB));
        memcpy(r.accountKey, m->key, sizeof(r.accountKey));
        memcpy(r.charId, m->charId, sizeof(r.charId));
        r.accountType = m->accountType;
        // A length beyond the buffer is treated as an empty list, not as a shortened one, which
        // also bounds the copy below.
        t->m_featureBytes = m->featureBytes <= sizeof(t->m_features) ? m->featureBytes : 0;
        memcpy(t->m_features, m->features, t->m_featureBytes);
        r.byte17 = m->byte10;
        r.paidRenames = m->paidRenames;
    } else if (GcTransaction* s = Pending(m->transId, GC_TYPE_CHAR_SELECT)) {
        memcpy(static_cast<GcCharSelectTrans*>(s)->m_result.charId, m->charId, GC_ID_BYTES);
    } else {
        GcAccountRecvFlags(m->transId, m->flagsA, m->flagsB);
    }
    if (conn) {
        // System information goes out once per connection, although message 17 can come several
        // times, for a login and later for character selections.
        if (!(conn->flags & GC_AUTH_FLAG_SYSINFO_SENT)) {
            OsSystemInfo info;
            OsGetSystemInfo(&info);
            uint8_t machineId[GC_MACHINE_ID_BYTES];
            GcMachineIdGet(machineId);
            MsgSlot slots[] = {15, sizeof(info), (MsgSlot)&info, (MsgSlot)machineId};
            if (conn->msgConn)
                MsgConnSend(conn->msgConn, slots, 4);
            conn->flags |= GC_AUTH_FLAG_SYSINFO_SENT;
        }
        // From here GcAuthIsEstablished is true if this is the current connection, and losing it
        // will be posted by Drop.
        conn->flags |= GC_AUTH_FLAG_ESTABLISHED;
    }
    return 1;
}

// The kind goes to three places: the login result, the client API's own copy, and an event of its
// own that arrives before the login result.
int RecvLoginKind(const void* msg, void*) {
    const RPair* m = (const RPair*)msg;
    if (GcLoginTrans* t = PendingLogin(m->transId)) {
        t->m_result.loginKind = m->v2;
        GcApiSetLoginKind(m->v2);
        uint32_t kind = m->v2;
        GcPostResult(GC_CODE_LOGIN_KIND, 0, &kind, sizeof(kind));
    }
    return 1;
}

int RecvAuthBlock(const void* msg, void*) {
    const RBlock* m = (const RBlock*)msg;
    if (PendingLogin(m->transId))
        GcAccountSetAuthBlock(m->bytes, m->data);
    return 1;
}

// Collects a compressed data file piece by piece. When the empty piece arrives, the whole is
// unpacked, checked and stored in the archive.
int RecvTransfer(const void* msg, void* user) {
    const RTransfer* m = (const RTransfer*)msg;
    AuthConn* conn = (AuthConn*)user;
    if (!conn)
        return 0;
    if (m->bytes) {
        // The limit applies to the sum of all pieces, so many small ones cannot grow the buffer
        // past it.
        if (conn->transfer.Count() + m->bytes > GC_AUTH_TRANSFER_MAX_BYTES) {
            LogMsg(LOG_SEVERITY_WARNING, "Login server data file transfer larger than %u bytes",
                   (unsigned)GC_AUTH_TRANSFER_MAX_BYTES);
            return 0;
        }
        conn->transfer.Append(m->data, m->bytes);
        return 1;
    }

    // The buffer starts with two u32 values, the unpacked size and its checksum; compressed data
    // follows from byte 8. Fewer than 8 bytes are skipped without a log line.
    const uint8_t* data = conn->transfer.Ptr();
    unsigned bytes = conn->transfer.Count();
    if (bytes >= 8) {
        uint32_t size, crc;
        memcpy(&size, data, 4);
        memcpy(&crc, data + 4, 4);
        // The size comes from the message, so it is checked before it is used for an allocation.
        if (size <= GC_AUTH_DATA_FILE_MAX_BYTES) {
            // At least one byte is asked for, so that an announced size of 0 still gives a valid
            // pointer and can pass the checks below.
            uint8_t* output = (uint8_t*)ALLOC(size ? size : 1, 0);
            bool ok = output && CmpDecompress(output, size, data + 8, bytes - 8, nullptr, 0);
            // Nothing in the archive changes unless the unpacked bytes match the announced
            // checksum.
            if (ok && Crc32(0, output, size) == crc) {
                wchar_t path[ARCHIVE_PATH_CHARS];
                ArchiveFileIdToPath(GC_AUTH_DATA_FILE_ID, path);
                // Size 0 is the server's way to remove the stored file.
                if (size) {
                    WriteRecord(GC_AUTH_DATA_FILE_ID, 0, output, size);
                } else {
                    FileDelete(path, nullptr);
                }
                // Kept for message 35 of the next connection, which does not read the file again.
                s_fileCrc = crc;
            } else {
                LogMsg(LOG_SEVERITY_WARNING, "Login server data file refused");
            }
            if (output)
                FREE(output);
        } else {
            LogMsg(LOG_SEVERITY_WARNING, "Login server data file of %u bytes refused", size);
        }
    }
    // The next transfer must start with an empty buffer, otherwise its header would be looked for
    // in old data. The event below goes out however the transfer ended.
    conn->transfer.Clear();
    s_dataFileMark = 0;
    GcPostResult(GC_CODE_DATA_FILE, 0, nullptr, 0);
    return 1;
}

int RecvFlags(const void* msg, void*) {
    const RFlags* m = (const RFlags*)msg;
    GcAccountOnFlagsMessage(m->flagsA, m->flagsB, m->featureBytes, m->features);
    return 1;
}

int RecvDistrict(const void* msg, void*) {
    const RDistrict* m = (const RDistrict*)msg;
    GcTransaction* t = FindOfType(m->transId, GC_TYPE_DISTRICT);
    if (!t)
        return 1;
    GcDistrictTrans* d = static_cast<GcDistrictTrans*>(t);
    unsigned items = m->items <= 11 ? m->items : 11;
    for (unsigned i = 0; i < items; ++i) {
        unsigned index = m->pairs[i][0];
        unsigned count = m->pairs[i][1];
        // An index outside the table still counts towards the total. With the pairs (2, 5) and
        // (12, 3), counts[2] becomes 5 and the total 8.
        if (index < 11)
            d->m_result.counts[index] = count;
        d->m_result.total += count;
    }
    d->m_state = GC_TRANS_ANSWERED;
    return 1;
}

// Message 27 ends a transaction and, for a login, adds two last values. The login data of messages
// 7, 17, 20, 22 and 34 has to come before it, because PendingLogin no longer finds the transaction
// afterwards.
int RecvResult27(const void* msg, void*) {
    const RFour* m = (const RFour*)msg;
    GcTransaction* t = Pending(m->transId, GC_ANY_TYPE);
    if (!t)
        return 1;
    // This lookup has to come before the state change below, since it finds only transactions that
    // are still waiting.
    if (GcLoginTrans* login = PendingLogin(m->transId)) {
        login->m_result.value27[0] = m->v2;
        login->m_result.value27[1] = m->v3;
    }
    t->m_state = GC_TRANS_ANSWERED;
    t->m_error = m->v4;
    return 1;
}

int RecvStoreValue(const void* msg, void*) {
    const RPair* m = (const RPair*)msg;
    GcStoreRecvValue(m->transId, m->v2);
    return 1;
}

int RecvCatalogueEnd(const void* msg, void*) {
    const RCatalogueEnd* m = (const RCatalogueEnd*)msg;
    GcStoreRecvCatalogueEnd(m->transId, m->v2, m->v3);
    return 1;
}

int RecvFigures(const void* msg, void*) {
    const RFigures* m = (const RFigures*)msg;
    GcStoreRecvFigures(m->transId, m->fields);
    return 1;
}

int RecvPurchase(const void* msg, void*) {
    const RPurchase* m = (const RPurchase*)msg;
    // The two arrays belong together entry by entry, so unequal counts refuse the message.
    if (m->count1 != m->count2) {
        LogMsg(LOG_SEVERITY_WARNING, "Login server purchase reply with %u and %u entries", m->count1,
               m->count2);
        return 0;
    }
    return GcStoreRecvPurchase(m->transId, m->count1, m->a1, m->count2, m->a2) ? 1 : 0;
}

void PostFriendNotice(unsigned code, const RFriendNotice* m) {
    GcFriendNotice record = {};
    AuthCopyText(record.name, m->name);
    record.values[0] = m->v1;
    record.values[1] = m->v3;
    record.values[2] = m->v4;
    // The message's second value goes last: fields 1, 3, 4, 2 fill values[0] to values[3].
    record.values[3] = m->v2;
    GcPostResult(code, 0, &record, sizeof(record));
}

int RecvFriendNoticeA(const void* msg, void*) {
    PostFriendNotice(GC_CODE_FRIEND_NOTICE_A, (const RFriendNotice*)msg);
    return 1;
}

int RecvFriendNoticeB(const void* msg, void*) {
    PostFriendNotice(GC_CODE_FRIEND_NOTICE_B, (const RFriendNotice*)msg);
    return 1;
}

// have34 tells the client context whether data34 was sent at all, since the bytes alone cannot
// show it.
int RecvLogin34(const void* msg, void*) {
    const RLogin34* m = (const RLogin34*)msg;
    if (GcLoginTrans* t = PendingLogin(m->transId)) {
        t->m_result.have34 = 1;
        memcpy(t->m_result.data34, m->data, sizeof(m->data));
    }
    return 1;
}

int RecvItem(const void* msg, void*) {
    const RItem* m = (const RItem*)msg;
    GcStoreRecvItem(m->transId, m->value, m->vectors, m->text);
    return 1;
}

int RecvOffer(const void* msg, void*) {
    const ROffer* m = (const ROffer*)msg;
    GcStoreRecvOffer(m->transId, m->value, m->figure, m->text4, m->text20, m->text16);
    return 1;
}

int RecvAccountValue(const void* msg, void*) {
    const RPair* m = (const RPair*)msg;
    GcAccountRecvValue(m->transId, m->v2);
    return 1;
}

// ---- Message tables ------------------------------------------------------------------

#define ROW(name) {name, (unsigned)(sizeof(name) / sizeof(name[0]))}
// The length is taken from the array and includes the message number in front, so R19 counts as 2.
// proc gets the unpacked message and the user pointer, which the handlers here treat as an
// AuthConn.
#define RROW(name, proc) {name, (unsigned)(sizeof(name) / sizeof(name[0])), proc}

const MsgFieldCmd U = 0x404;        // u32
const MsgFieldCmd ID16 = 0x1005;    // 16 bytes
const MsgFieldCmd DIG = 0x1409;     // 20-byte digest
// For the text codes the part above the low byte is the length in characters: 0x14 is 20, 0x40 is
// 64 and 0x100 is 256. The FieldText sizes in the send functions have to agree with it.
const MsgFieldCmd T20 = 0x1417;
const MsgFieldCmd T64 = 0x4017;
const MsgFieldCmd T256 = 0x10017;
// Data of variable length. Its count is the entry just before it, so a sender passes two slots,
// the count and then the pointer.
const MsgFieldCmd VAR = 0x6;

// An S array lists the message number and then one entry per field. A send function must pass its
// slots in the same order and number; S43 has six entries and GcAuthSendPurchase sends six slots.
const MsgFieldCmd S0[] = {0, U};
const MsgFieldCmd S1[] = {1, 0x2017, 0x2017};
const MsgFieldCmd S2[] = {2, U, ID16};
const MsgFieldCmd S3[] = {3, U, T64, DIG};
const MsgFieldCmd S4[] = {4, U, U, DIG, T64, T20, T20};
const MsgFieldCmd S5[] = {5, U, U, DIG, DIG, T64};
const MsgFieldCmd S6[] = {6, U, U};
const MsgFieldCmd S7[] = {7, U, T20};
const MsgFieldCmd S8[] = {8, U, T20};
const MsgFieldCmd S9[] = {9, U, T20, 0x400b, VAR};
const MsgFieldCmd S10[] = {10, U, T20};
const MsgFieldCmd S11[] = {11, U, U, U, U};
const MsgFieldCmd S12[] = {12, U, U, ID16};
const MsgFieldCmd S13[] = {13, U};
const MsgFieldCmd S14[] = {14, U};
const MsgFieldCmd S15[] = {15, 0x5c0b, VAR, ID16};
const MsgFieldCmd S16[] = {16, U};
const MsgFieldCmd S17[] = {17, T256};
const MsgFieldCmd S18[] = {18, U, U, DIG, T64, 0x6817, T20, T20};
const MsgFieldCmd S20[] = {20, U, U, T64, T64, T256};
const MsgFieldCmd S22[] = {22, U};
const MsgFieldCmd S23[] = {23, U};
const MsgFieldCmd S24[] = {24, U, T64};
const MsgFieldCmd S25[] = {25, U, U, DIG, DIG};
const MsgFieldCmd S26[] = {26, U, U, T20, T20};
const MsgFieldCmd S27[] = {27, U, ID16, T20};
const MsgFieldCmd S29[] = {29, U, U};
const MsgFieldCmd S31[] = {31, U, U, U, U, U, U, T64, 0x1017, T256, 0x2017, 0x1c17, 0x1c17, 0x2017,
                           0x2017, 0x1c17, 0x417, 0x2017, 0x417, 0x1c17, 0xc17, T20, T64};
const MsgFieldCmd S32[] = {32, U, 0x2000b, VAR};
const MsgFieldCmd S33[] = {33, U, U};
const MsgFieldCmd S34[] = {34, U};
const MsgFieldCmd S35[] = {35, U};
const MsgFieldCmd S36[] = {36, U, T64, 0x1017};
const MsgFieldCmd S37[] = {37, U, U, U, U, U, ID16};
const MsgFieldCmd S38[] = {38, 0x104};
const MsgFieldCmd S39[] = {39, U};
const MsgFieldCmd S40[] = {40, U, 0x1c17, 0x1c17, 0x2017, 0x2017, 0xc17, 0x1c17, 0x1c17};
const MsgFieldCmd S41[] = {41, U, U, U, U, U, U};
const MsgFieldCmd S42[] = {42, U, T20, T20};
const MsgFieldCmd S43[] = {43, U, 0x802b, VAR, 0x802b, VAR};
const MsgFieldCmd S44[] = {44, U, U, U, U, U, U, 0x2017, T64, T64, 0x1c17, 0x417, 0x417, 0xc17, 0x817,
                           0x2017, 0x1c17, T64, T64, 0xa17, 0x617, 0x802b, VAR, 0x802b, VAR};
const MsgFieldCmd S45[] = {45, U};
const MsgFieldCmd S46[] = {46};
const MsgFieldCmd S48[] = {48, U};
const MsgFieldCmd S49[] = {49, U};
const MsgFieldCmd S50[] = {50, U, 0xa17};
const MsgFieldCmd S51[] = {51, U, U, U, U, 0x1217};
const MsgFieldCmd S52[] = {52, U, U, U};
const MsgFieldCmd S53[] = {53, U};
const MsgFieldCmd S54[] = {54, U, U, U, U, U, U, 0x10005, 0x2017, T64, T64, 0x1c17, 0x417, 0x417, 0xc17,
                           0x817, 0x2017, 0x1c17, T64, T64, 0xa17, 0x802b, VAR, 0x802b, VAR};
const MsgFieldCmd S55[] = {55, U, T20, T20};
const MsgFieldCmd S56[] = {56, U, ID16, ID16, T20, T20};

// The message number is the first entry of the row's array, not the row's position. Numbers 19,
// 21, 28, 30 and 47 have no row, so the two differ from there on.
const MsgSendDef s_authSendDefs[] = {
    ROW(S0),  ROW(S1),  ROW(S2),  ROW(S3),  ROW(S4),  ROW(S5),  ROW(S6),  ROW(S7),  ROW(S8),
    ROW(S9),  ROW(S10), ROW(S11), ROW(S12), ROW(S13), ROW(S14), ROW(S15), ROW(S16), ROW(S17),
    ROW(S18), ROW(S20), ROW(S22), ROW(S23), ROW(S24), ROW(S25), ROW(S26), ROW(S27), ROW(S29),
    ROW(S31), ROW(S32), ROW(S33), ROW(S34), ROW(S35), ROW(S36), ROW(S37), ROW(S38), ROW(S39),
    ROW(S40), ROW(S41), ROW(S42), ROW(S43), ROW(S44), ROW(S45), ROW(S46), ROW(S48), ROW(S49),
    ROW(S50), ROW(S51), ROW(S52), ROW(S53), ROW(S54), ROW(S55), ROW(S56),
};

const MsgFieldCmd R0[] = {0, U};
const MsgFieldCmd R1[] = {1, U, U, U, U};
const MsgFieldCmd R2[] = {2, U, U};
const MsgFieldCmd R3[] = {3, U, U};
const MsgFieldCmd R4[] = {4, U, 0x80017};
const MsgFieldCmd R7[] = {7, U, ID16, U, T20, 0x400b, VAR};
const MsgFieldCmd R8[] = {8, U, U, 0x1805, U};
const MsgFieldCmd R9[] = {9, U, U, U, 0x1805, U};
const MsgFieldCmd R10[] = {10, U, U, ID16, T20};
const MsgFieldCmd R11[] = {11, U, ID16, T20, T20};
const MsgFieldCmd R12[] = {12, U, T20, T256};
const MsgFieldCmd R13[] = {13, U, U, T256, T256};
const MsgFieldCmd R16[] = {16, U, U, ID16, T20, T20, T256};
const MsgFieldCmd R17[] = {17, U, U, U, 0x805, 0x805, ID16, ID16, U, 0xc80b, VAR, 0x104, U};
const MsgFieldCmd R18[] = {18, U, U, ID16, T20, T20, T256};
const MsgFieldCmd R19[] = {19, U};
const MsgFieldCmd R20[] = {20, U, U};
const MsgFieldCmd R22[] = {22, U, 0x8000b, VAR};
const MsgFieldCmd R23[] = {23, 0x10000b, VAR};
const MsgFieldCmd R24[] = {24, U, 0x805, 0x805, 0xc80b, VAR};
const MsgFieldCmd R26[] = {26, U, 0xb0c, 0x104, 0x104};
const MsgFieldCmd R27[] = {27, U, U, U, U};
const MsgFieldCmd R28[] = {28, U, U};
const MsgFieldCmd R29[] = {29, U, U, U};
const MsgFieldCmd R30[] = {30, U, U, U, U, U, U, U, U, U};
const MsgFieldCmd R31[] = {31, U, 0x102b, VAR, 0x102b, VAR};
const MsgFieldCmd R32[] = {32, U, 0x204, 0x104, 0x104, T20};
const MsgFieldCmd R33[] = {33, U, 0x204, 0x104, 0x104, T20};
const MsgFieldCmd R34[] = {34, U, 0xc05};
const MsgFieldCmd R35[] = {35, U, U, ID16, ID16, ID16, 0x1017};
const MsgFieldCmd R36[] = {36, U, U, U, 0x417, T20, 0x1017};
const MsgFieldCmd R38[] = {38, U, U};

// Each handler casts the message to a fixed record, so a row must pair a field list with the
// handler that reads exactly that layout.
const MsgRecvDef s_authRecvDefs[] = {
    RROW(R0, RecvIgnore),          RROW(R1, RecvWelcome),        RROW(R2, RecvIgnore),
    RROW(R3, AuthRecvAnswer),          RROW(R4, RecvText),           RROW(R7, RecvCharacter),
    RROW(R8, RecvAddress),         RROW(R9, RecvGameServer),     RROW(R10, RecvFriend),
    RROW(R11, RecvNotice44),       RROW(R12, RecvNotice45),      RROW(R13, GcRecvGameNotice),
    RROW(R16, RecvInfo),           RROW(R17, RecvAccount),       RROW(R18, RecvInfoAdded),
    RROW(R19, RecvInfoEnd),        RROW(R20, RecvLoginKind),     RROW(R22, RecvAuthBlock),
    RROW(R23, RecvTransfer),       RROW(R24, RecvFlags),         RROW(R26, RecvDistrict),
    RROW(R27, RecvResult27),       RROW(R28, RecvStoreValue),    RROW(R29, RecvCatalogueEnd),
    RROW(R30, RecvFigures),        RROW(R31, RecvPurchase),      RROW(R32, RecvFriendNoticeA),
    RROW(R33, RecvFriendNoticeB),  RROW(R34, RecvLogin34),       RROW(R35, RecvItem),
    RROW(R36, RecvOffer),          RROW(R38, RecvAccountValue),
};

// Unpacked sizes the handlers read.
static_assert(sizeof(RText) == 8 + 4096, "message 4");
// Guards the casts in the handlers: a changed length constant would shift every later field
// without an error. Here the sum is 136 bytes.
static_assert(sizeof(RCharacter) == 4 + 4 + 16 + 4 + 40 + 4 + 64, "message 7");
static_assert(sizeof(RAccount) == 16 + 16 + 32 + 4 + 4 + 200 + 8, "message 17");
static_assert(sizeof(RDistrict) == 12 + 88, "message 26");
static_assert(sizeof(RItem) == 12 + 48 + 32, "message 35");
static_assert(sizeof(ROffer) == 16 + 8 + 40 + 32, "message 36");

// ---- Sending -------------------------------------------------------------------------

void Send(const MsgSlot* slots, unsigned count) {
    // Without a current connection the message is dropped and the caller is not told.
    if (MsgConn* conn = CurrentConn())
        MsgConnSend(conn, slots, count);
}

// A text cut to its field.
template <unsigned N>
struct FieldText {
    // A null text is sent as an empty one, so callers may pass optional names as they are.
    explicit FieldText(const wchar_t* source) { StrCopy(text, source ? source : L"", N); }
    // The slot is a pointer into this object, so the FieldText must be a named local that lives
    // until Send has returned.
    MsgSlot Slot() const { return (MsgSlot)text; }
    wchar_t text[N];
};

const uint8_t s_zeroId[GC_ID_BYTES] = {};

MsgSlot Blob(const void* data) {
    return (MsgSlot)(data ? data : s_zeroId);
}

// Counted u32 array of at most 128 entries.
unsigned ProductCount(unsigned count) {
    // An excessive count is asserted and then cut to the limit, so the message sent still fits its
    // field list.
    if (count > GC_PRODUCT_IDS) {
        AssertFail("count <= GC_PRODUCT_IDS", __FILE__, __LINE__);
        return GC_PRODUCT_IDS;
    }
    return count;
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------

void GcAuthInit() {
    // The tables have to be registered under the login protocol before a connection with that
    // protocol is created.
    MsgChannelRegister(MSG_PROTOCOL_LOGIN, nullptr, s_authSendDefs, (unsigned)(sizeof(s_authSendDefs) / sizeof(s_authSendDefs[0])),
                       s_authRecvDefs, (unsigned)(sizeof(s_authRecvDefs) / sizeof(s_authRecvDefs[0])));
    // A second call keeps the handle that is already open. If the file cannot be opened the handle
    // stays null and the checksum sent is 0.
    if (!s_dataFile) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GC_AUTH_DATA_FILE_ID, path);
        s_dataFile = FileOpen(path, FILE_OPEN_READ, nullptr);
    }
    s_fileCrc = 0;
}

void GcAuthShutdown() {
    MsgChannelUnregister(MSG_PROTOCOL_LOGIN, nullptr);
    // Still open only when no connection has become current since GcAuthInit; otherwise
    // RecvWelcome has closed it.
    if (s_dataFile) {
        HandleClose(s_dataFile);
        s_dataFile = nullptr;
    }
}

// Entry point for the events of a login server socket. *user carries the AuthConn between calls:
// CONNECTED fills it, DATA and CLOSED use it, DESTROY frees it. value is the byte count of data
// for CONNECTED and DATA.
int GcAuthService(unsigned code, W9xSocket* socket, unsigned value, const void* data, uintptr_t* user) {
    AuthConn* conn = user ? (AuthConn*)*user : nullptr;
    switch (code) {
    case GC_SERVICE_CONNECT_FAILED: {
        NetAddr zero = {};
        // Overwrites the remembered address with zeros, so that the next attempt does not start
        // from one that may have just failed.
        GcAuthStoreAddress(&zero);
        return 0;
    }
    case GC_SERVICE_CONNECTED: {
        AuthConn* created = AuthConnected(socket, value, data);
        if (!created)
            return 0;
        if (user)
            *user = (uintptr_t)created;
        return 1;
    }
    case GC_SERVICE_DATA:
        if (!conn || !conn->msgConn)
            return 0;
        // conn travels along as the user pointer, which is how the handlers know the connection a
        // message came from.
        if (MsgConnReceive(conn->msgConn, data, value, conn))
            return 1;
        // The connection is taken out of use at once, but its memory stays valid until
        // GC_SERVICE_DESTROY.
        Drop(conn);
        return 0;
    case GC_SERVICE_CLOSED:
        if (conn)
            Drop(conn);
        return 0;
    case GC_SERVICE_DESTROY:
        if (conn) {
            Destroy(conn);
            // Cleared so that a later call with the same user word sees no connection instead of
            // freed memory.
            if (user)
                *user = 0;
        }
        return 0;
    default:
        AssertFail("No valid case for switch variable 'code'", __FILE__, __LINE__);
        return 0;
    }
}

// Sends the greeting once the connection is ready: message 1 with user and computer name, message
// 2 with build and machine id, and message 22 if a language was set. It writes to the connection
// directly, because Send needs s_current and that is set only by the welcome.
int GcAuthOnReady(void* user, unsigned failed) {
    AuthConn* conn = (AuthConn*)user;
    if (failed || !conn || !conn->msgConn)
        return 0;
    MsgConn* mc = conn->msgConn;
#pragma pack(push, 1)
    struct {
        uint32_t id;
        wchar_t user[32];
        wchar_t computer[32];
    } hello = {};
#pragma pack(pop)
    static_assert(sizeof(hello) == 132, "hello record");
    hello.id = 1;
    OsGetUserName(32, hello.user);
    OsGetComputerName(32, hello.computer);
    // The texts go out as fixed fields of 32 characters, so the last one is forced to be the
    // terminator whatever the system calls returned.
    hello.user[31] = 0;
    hello.computer[31] = 0;
    MsgConnSendPacked(mc, sizeof(hello), &hello);

    uint8_t machineId[GC_MACHINE_ID_BYTES];
    GcMachineIdGet(machineId);
    MsgSlot build[] = {2, AppGetBuild(), (MsgSlot)machineId};
    MsgConnSend(mc, build, 3);
    unsigned language = GcApiGetLanguage();
    // An unset language is 0xFFFFFFFF and fails this test, so message 22 is then left out.
    if (language < GC_LANGUAGES) {
        MsgSlot slots[] = {22, language};
        MsgConnSend(mc, slots, 2);
    }
    // The greeting is pushed out now; only after that does the connection change over to the
    // client's shared flush queue.
    MsgConnFlush(mc);
    MsgConnSetNoDelay(mc, false);
    MsgConnSetFlushQueue(mc, GcApiGetFlushQueue());
    return 1;
}

// Returns 0 with the connection number when a connection is current, NET_PENDING while one waits
// for its welcome, and otherwise the server connection's own status. connId may be null and is set
// to 0 when nothing is current.
int GcAuthGetStatus(unsigned* connId) {
    if (s_current) {
        if (connId)
            *connId = s_current->connId;
        return 0;
    }
    if (connId)
        *connId = 0;
    if (s_pendingCount)
        return NET_PENDING;
    return GcAuthServerStatus();
}

// Being connected is not enough: the flag comes with message 17 and goes with logout or loss of
// the connection.
bool GcAuthIsEstablished() {
    return s_current && (s_current->flags & GC_AUTH_FLAG_ESTABLISHED);
}

void GcAuthReconnect() {
    NetAddr cached;
    GcAuthGetCachedAddress(&cached);
    // The old connection is let go only if a new attempt could be started. It must stop being
    // current, because AuthConnected refuses any connection while s_current is set. Its memory is
    // freed later through its own GC_SERVICE_DESTROY.
    if (GcAuthServerConnect(GC_AUTH_SET_LOOKUP, &cached) && s_current) {
        StopKeepAlive(s_current);
        s_current = nullptr;
    }
}

void GcAuthGetCachedAddress(NetAddr* addr) {
    ASSERT(addr);
    if (!addr)
        return;
    // An address stored during this run is returned without an age check; the limit applies to the
    // archive record only.
    if (s_addrLoaded) {
        *addr = s_cachedAddr;
        return;
    }
    // All zero bytes is the answer for "no address known", and stays so if the record is missing
    // or too old.
    memset(addr, 0, sizeof(*addr));
    AddressRecord record;
    if (!ReadRecord(GC_AUTH_ARCHIVE_FILE_ID, GC_AUTH_STREAM_ADDRESS, &record, sizeof(record)))
        return;
    uint64_t now = TimeGetSeconds();
    // Testing the order first avoids an unsigned wrap: with a clock set back, now - seconds would
    // be a huge number. Such a record is ignored.
    if (now >= record.seconds && now - record.seconds < GC_AUTH_ADDRESS_SECONDS)
        *addr = record.addr;
}

void GcAuthStoreAddress(const NetAddr* addr) {
    ASSERT(addr);
    if (!addr)
        return;
    // An address that has not changed is not written again, which spares the archive a write on
    // every connect. The stored time stays as it was, too.
    if (s_addrLoaded && !memcmp(&s_cachedAddr, addr, sizeof(*addr)))
        return;
    AddressRecord record;
    record.addr = *addr;
    record.seconds = (uint32_t)TimeGetSeconds();
    WriteRecord(GC_AUTH_ARCHIVE_FILE_ID, GC_AUTH_STREAM_ADDRESS, &record, sizeof(record));
    s_cachedAddr = *addr;
    s_addrLoaded = true;
}

// Loads the id on first use and then answers from memory, so both messages that carry it send the
// same id during a run.
void GcMachineIdGet(uint8_t id[GC_MACHINE_ID_BYTES]) {
    ASSERT(id);
    if (!id)
        return;
    if (!s_machineIdLoaded) {
        wchar_t computer[256];
        computer[0] = 0;
        OsGetComputerName(256, computer);
        uint32_t hash = StrHashI(computer, 256);
        MachineRecord record;
        bool have = ReadRecord(GC_AUTH_ARCHIVE_FILE_ID, GC_AUTH_STREAM_MACHINE_ID, &record, sizeof(record));
        // A new computer name leads to a new id, but only until three have been made. The first is
        // stored with useCount 1, two name changes bring it to 2 and 3, and from then on 3 > 2
        // keeps the id whatever the name is.
        if (have && (record.nameHash == hash || record.useCount > 2)) {
            memcpy(s_machineId, record.id, sizeof(s_machineId));
        } else {
            uint32_t useCount = have ? record.useCount : 0;
            MachineRecord fresh;
            if (OsCreateGuid(fresh.id)) {
                fresh.useCount = useCount + 1;
                fresh.nameHash = hash;
                WriteRecord(GC_AUTH_ARCHIVE_FILE_ID, GC_AUTH_STREAM_MACHINE_ID, &fresh, sizeof(fresh));
                memcpy(s_machineId, fresh.id, sizeof(s_machineId));
            } else {
                // No id could be made. Zeros serve for this run, and since nothing is written the
                // next run tries again.
                memset(s_machineId, 0, sizeof(s_machineId));
            }
        }
        s_machineIdLoaded = true;
    }
    memcpy(id, s_machineId, GC_MACHINE_ID_BYTES);
}

uint32_t GcAuthGetServerChallenge() {
    return s_current ? s_current->challenge : 0;
}

MsgConn* GcAuthGetConn() {
    return CurrentConn();
}

// False until the first welcome. The value outlives its connection, so it can be older than the
// present connection state.
bool GcAuthGetStatusValue(unsigned* value) {
    if (!s_haveStatus)
        return false;
    if (value)
        *value = s_statusValue;
    return true;
}

int GcAuthGetDataFileMark() {
    return s_dataFileMark;
}

uint32_t GcAuthGetFileCrc() {
    return s_fileCrc;
}

void GcAuthCloseAll() {
    GcServerConnClose(GC_PROTOCOL_AUTH);
}

// Forgets the values held in memory, so that the next use reads the archive again. Connections,
// the data file handle and its checksum are not touched.
void GcAuthResetForTests() {
    s_machineIdLoaded = false;
    s_addrLoaded = false;
    memset(&s_cachedAddr, 0, sizeof(s_cachedAddr));
    s_dataFileMark = -1;
    s_haveStatus = false;
    s_statusValue = 0;
}

// ---- Send functions --------------------------------------------------------------------

void GcAuthSendLogout(unsigned value) {
    if (!s_current)
        return;
    MsgSlot slots[] = {13, value};
    Send(slots, 2);
    // With the flag gone, the close that follows a logout is not reported by Drop as a lost
    // connection.
    s_current->flags &= ~GC_AUTH_FLAG_ESTABLISHED;
}

void GcAuthSendCreateAccount(unsigned transId, const wchar_t* name, const uint8_t digest[GC_DIGEST_BYTES]) {
    FieldText<64> text(name);
    // Lowered after the copy, so the caller's string is not changed.
    StrLowerInPlace(text.text, 64);
    MsgSlot slots[] = {3, transId, text.Slot(), Blob(digest)};
    Send(slots, 4);
}

void GcAuthSendChangeEmail(unsigned transId, uint32_t nonce, const uint8_t proof[GC_DIGEST_BYTES],
                           const uint8_t newDigest[GC_DIGEST_BYTES], const wchar_t* newName) {
    FieldText<64> text(newName);
    MsgSlot slots[] = {5, transId, nonce, Blob(proof), Blob(newDigest), text.Slot()};
    Send(slots, 6);
}

void GcAuthSendCharacterRequest(unsigned transId, const wchar_t* name) {
    FieldText<20> text(name);
    MsgSlot slots[] = {7, transId, text.Slot()};
    Send(slots, 3);
}

void GcAuthSendCreateCharacter(unsigned transId, const wchar_t* name, unsigned bytes, const void* data) {
    // Too long a summary is not cut, since a shortened one would be different data; nothing is
    // sent at all.
    if (bytes > GC_CHAR_SUMMARY_BYTES) {
        AssertFail("bytes <= GC_CHAR_SUMMARY_BYTES", __FILE__, __LINE__);
        return;
    }
    FieldText<20> text(name);
    MsgSlot slots[] = {9, transId, text.Slot(), bytes, Blob(data)};
    Send(slots, 5);
}

void GcAuthSendSelectCharacter(unsigned transId, const wchar_t* name) {
    FieldText<20> text(name);
    MsgSlot slots[] = {10, transId, text.Slot()};
    Send(slots, 3);
}

// The parameters are in message order, with the third value before the second. Callers must keep
// to that: (5, 1, 3, 2) sends transaction 5 with 1, 3, 2.
void GcAuthSendDistrict(unsigned transId, unsigned first, unsigned third, unsigned second) {
    MsgSlot slots[] = {11, transId, first, third, second};
    Send(slots, 5);
}

void GcAuthSendFriendChange(unsigned transId, unsigned value, const uint8_t friendId[GC_ID_BYTES]) {
    MsgSlot slots[] = {12, transId, value, Blob(friendId)};
    Send(slots, 4);
}

void GcAuthSendFriendStatus(unsigned status) {
    MsgSlot slots[] = {14, status};
    Send(slots, 2);
}

void GcAuthSendText(const wchar_t* text) {
    FieldText<256> field(text);
    MsgSlot slots[] = {17, field.Slot()};
    Send(slots, 2);
}

void GcAuthSendLanguage(unsigned language) {
    MsgSlot slots[] = {22, language};
    Send(slots, 2);
}

void GcAuthSendAccountRequest23(unsigned transId) {
    MsgSlot slots[] = {23, transId};
    Send(slots, 2);
}

void GcAuthSendAccountRequest24(unsigned transId, const wchar_t* text) {
    FieldText<64> field(text);
    StrLowerInPlace(field.text, 64);
    MsgSlot slots[] = {24, transId, field.Slot()};
    Send(slots, 3);
}

void GcAuthSendChangePassword(unsigned transId, uint32_t nonce, const uint8_t proof[GC_DIGEST_BYTES],
                              const uint8_t newDigest[GC_DIGEST_BYTES]) {
    MsgSlot slots[] = {25, transId, nonce, Blob(proof), Blob(newDigest)};
    Send(slots, 5);
}

void GcAuthSendFriendAdd(unsigned transId, unsigned value, const wchar_t* charName, const wchar_t* friendName) {
    FieldText<20> a(charName), b(friendName);
    MsgSlot slots[] = {26, transId, value, a.Slot(), b.Slot()};
    Send(slots, 5);
}

void GcAuthSendFriendRename(unsigned transId, const uint8_t friendId[GC_ID_BYTES], const wchar_t* name) {
    FieldText<20> text(name);
    MsgSlot slots[] = {27, transId, Blob(friendId), text.Slot()};
    Send(slots, 4);
}

void GcAuthSendShop29(unsigned transId, unsigned value) {
    MsgSlot slots[] = {29, transId, value};
    Send(slots, 3);
}

// values and texts fill message 31 in the order of S31. The position in texts decides the field
// length, so texts[2] may have 256 characters but texts[9] only 4. Single null texts are allowed,
// a null array is not.
void GcAuthSendShop31(unsigned transId, const uint32_t values[5], const wchar_t* const texts[16]) {
    ASSERT(values && texts);
    if (!values || !texts)
        return;
    FieldText<64> t0(texts[0]);
    FieldText<16> t1(texts[1]);
    FieldText<256> t2(texts[2]);
    FieldText<32> t3(texts[3]);
    FieldText<28> t4(texts[4]), t5(texts[5]);
    FieldText<32> t6(texts[6]), t7(texts[7]);
    FieldText<28> t8(texts[8]);
    FieldText<4> t9(texts[9]);
    FieldText<32> t10(texts[10]);
    FieldText<4> t11(texts[11]);
    FieldText<28> t12(texts[12]);
    FieldText<12> t13(texts[13]);
    FieldText<20> t14(texts[14]);
    FieldText<64> t15(texts[15]);
    MsgSlot slots[] = {31,         transId,    values[0],  values[1],  values[2],  values[3],
                       values[4],  t0.Slot(),  t1.Slot(),  t2.Slot(),  t3.Slot(),  t4.Slot(),
                       t5.Slot(),  t6.Slot(),  t7.Slot(),  t8.Slot(),  t9.Slot(),  t10.Slot(),
                       t11.Slot(), t12.Slot(), t13.Slot(), t14.Slot(), t15.Slot()};
    Send(slots, (unsigned)(sizeof(slots) / sizeof(slots[0])));
}

void GcAuthSendAuthDataPiece(unsigned transId, unsigned bytes, const void* data) {
    if (bytes > GC_AUTH_DATA_PIECE_BYTES) {
        AssertFail("bytes <= GC_AUTH_DATA_PIECE_BYTES", __FILE__, __LINE__);
        return;
    }
    MsgSlot slots[] = {32, transId, bytes, Blob(data)};
    Send(slots, 4);
}

void GcAuthSendAuthDataSize(unsigned transId, unsigned totalBytes) {
    MsgSlot slots[] = {33, transId, totalBytes};
    Send(slots, 3);
}

void GcAuthSendShop36(unsigned transId, const wchar_t* text64, const wchar_t* text16) {
    FieldText<64> a(text64);
    FieldText<16> b(text16);
    MsgSlot slots[] = {36, transId, a.Slot(), b.Slot()};
    Send(slots, 4);
}

// Game-server request that ends with a 16-byte id. GcAuthSendGameServer41 is the form that ends
// with a number instead.
void GcAuthSendGameServer37(unsigned transId, const uint32_t values[4], const uint8_t id[GC_ID_BYTES]) {
    ASSERT(values);
    if (!values)
        return;
    MsgSlot slots[] = {37, transId, values[0], values[1], values[2], values[3], Blob(id)};
    Send(slots, 7);
}

void GcAuthSendLoginValue(uint8_t value) {
    MsgSlot slots[] = {38, value};
    Send(slots, 2);
}

void GcAuthSendCatalogue39(unsigned transId) {
    MsgSlot slots[] = {39, transId};
    Send(slots, 2);
}

void GcAuthSendGameServer41(unsigned transId, const uint32_t values[4], unsigned extra) {
    ASSERT(values);
    if (!values)
        return;
    MsgSlot slots[] = {41, transId, values[0], values[1], values[2], values[3], extra};
    Send(slots, 7);
}

void GcAuthSendRename(unsigned transId, const wchar_t* oldName, const wchar_t* newName) {
    FieldText<20> a(oldName), b(newName);
    MsgSlot slots[] = {42, transId, a.Slot(), b.Slot()};
    Send(slots, 4);
}

// Sends two arrays of equal length in one message. The count is limited once and used for both, so
// they cannot differ in length.
void GcAuthSendPurchase(unsigned transId, unsigned count, const uint32_t* productIds, const uint32_t* second) {
    count = ProductCount(count);
    MsgSlot slots[] = {43, transId, count, Blob(productIds), count, Blob(second)};
    if (count && (!productIds || !second)) {
        AssertFail("productIds && second", __FILE__, __LINE__);
        return;
    }
    Send(slots, 6);
}

void GcAuthSendShop45(unsigned transId) {
    MsgSlot slots[] = {45, transId};
    Send(slots, 2);
}

void GcAuthSendCatalogue48(unsigned transId) {
    MsgSlot slots[] = {48, transId};
    Send(slots, 2);
}

void GcAuthSendMatrixAnswer(unsigned transId, const wchar_t* answer) {
    FieldText<10> text(answer);
    MsgSlot slots[] = {50, transId, text.Slot()};
    Send(slots, 3);
}

void GcAuthSendShop51(unsigned transId, unsigned a, unsigned b, unsigned c, const wchar_t* text) {
    FieldText<18> field(text);
    MsgSlot slots[] = {51, transId, a, b, c, field.Slot()};
    Send(slots, 6);
}

void GcAuthSendShop52(unsigned transId, unsigned a, unsigned b) {
    MsgSlot slots[] = {52, transId, a, b};
    Send(slots, 4);
}

void GcAuthSendAccountRequest53(unsigned transId) {
    MsgSlot slots[] = {53, transId};
    Send(slots, 2);
}

// Like message 43 with payment data in front. The 25 slots must match S54 in order: number,
// transaction, five values, the fixed block, thirteen texts, then the two counted arrays.
void GcAuthSendPayment(unsigned transId, const uint32_t values[5], const uint8_t block[GC_PAYMENT_BLOCK_BYTES],
                       const wchar_t* const texts[13], unsigned count, const uint32_t* productIds,
                       const uint32_t* second) {
    ASSERT(values && block && texts);
    if (!values || !block || !texts)
        return;
    count = ProductCount(count);
    if (count && (!productIds || !second)) {
        AssertFail("productIds && second", __FILE__, __LINE__);
        return;
    }
    FieldText<32> t0(texts[0]);
    FieldText<64> t1(texts[1]), t2(texts[2]);
    FieldText<28> t3(texts[3]);
    FieldText<4> t4(texts[4]), t5(texts[5]);
    FieldText<12> t6(texts[6]);
    FieldText<8> t7(texts[7]);
    FieldText<32> t8(texts[8]);
    FieldText<28> t9(texts[9]);
    FieldText<64> t10(texts[10]), t11(texts[11]);
    FieldText<10> t12(texts[12]);
    MsgSlot slots[] = {54,         transId,    values[0],  values[1],  values[2],  values[3], values[4],
                       (MsgSlot)block, t0.Slot(), t1.Slot(), t2.Slot(), t3.Slot(), t4.Slot(), t5.Slot(),
                       t6.Slot(),  t7.Slot(),  t8.Slot(),  t9.Slot(),  t10.Slot(), t11.Slot(), t12.Slot(),
                       count,      Blob(productIds), count, Blob(second)};
    Send(slots, (unsigned)(sizeof(slots) / sizeof(slots[0])));
}

void GcAuthSendPaidRename(unsigned transId, const wchar_t* oldName, const wchar_t* newName) {
    FieldText<20> a(oldName), b(newName);
    MsgSlot slots[] = {55, transId, a.Slot(), b.Slot()};
    Send(slots, 4);
}

// Logs in with the user id and token that the caller supplies. Replies are matched by transId,
// which PendingLogin needs to find the login that is waiting.
void GcAuthSendLogin(unsigned transId, const uint8_t userId[GC_ID_BYTES], const uint8_t token[GC_ID_BYTES],
                     const wchar_t* charName, const wchar_t* secondName) {
    FieldText<20> a(charName), b(secondName);
    MsgSlot slots[] = {56, transId, Blob(userId), Blob(token), a.Slot(), b.Slot()};
    Send(slots, 6);
}
