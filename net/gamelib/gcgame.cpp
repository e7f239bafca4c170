// The game-server connection and the messages of its own.
#include "net/gamelib/gcgame.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/event/event.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"

namespace {

enum : unsigned {
    MSG_SEND_GOODBYE = 9,
    MSG_SEND_FRAME_TIME = 11,

    MSG_RECV_ANSWER = 10,
    MSG_RECV_STATUS = 11,
    MSG_RECV_FRAME_QUERY = 12,
    MSG_RECV_LATENCY = 13,
    MSG_RECV_NOTICE = 14,

    FIELD_U32 = 0x404,
    FIELD_TEXT = 0x10017,           // 256 characters on the wire
};

unsigned s_transId;
unsigned s_status;
MsgConn* s_conn;
unsigned s_connId;
bool s_connected;
bool s_goodbyePending;
bool s_closeTimerArmed;
MsgFlushQueue* s_gameFlushQueue;

// ---- message definitions ----------------------------------------------------------

const MsgFieldCmd s_sendGoodbye[] = {MSG_SEND_GOODBYE};
const MsgFieldCmd s_sendFrameTime[] = {MSG_SEND_FRAME_TIME, FIELD_U32};

const MsgFieldCmd s_recvAnswer[] = {MSG_RECV_ANSWER, FIELD_U32, FIELD_U32};
const MsgFieldCmd s_recvStatus[] = {MSG_RECV_STATUS, FIELD_U32};
const MsgFieldCmd s_recvFrameQuery[] = {MSG_RECV_FRAME_QUERY};
const MsgFieldCmd s_recvLatency[] = {MSG_RECV_LATENCY, FIELD_U32};
const MsgFieldCmd s_recvNotice[] = {MSG_RECV_NOTICE, FIELD_U32, FIELD_U32, FIELD_TEXT, FIELD_TEXT};

#define COUNT(a) (unsigned)(sizeof(a) / sizeof((a)[0]))

struct MsgAnswer {
    uint32_t id;
    uint32_t transId;
    uint32_t error;
};
struct MsgWord {
    uint32_t id;
    uint32_t value;
};
struct MsgNotice {
    uint32_t id;
    uint32_t value1;
    uint32_t value2;
    wchar_t text1[256];
    wchar_t text2[256];
};

int RecvAnswer(const void* msg, void*) {
    const MsgAnswer* m = (const MsgAnswer*)msg;
    GcTransactionAnswer(m->transId, m->error);
    return 1;
}

void SetStatus(unsigned status) {
    if (!s_status)
        s_status = status;
}

int RecvStatus(const void* msg, void*) {
    SetStatus(((const MsgWord*)msg)->value);
    return 1;
}

int RecvFrameQuery(const void*, void*) {
    // The frame time follows the frame rate of the renderer once it reports
    // one; until then the default frame time is the answer.
    MsgWord answer = {MSG_SEND_FRAME_TIME, GC_GAME_FRAME_MS_DEFAULT};
    if (s_conn)
        MsgConnSendPacked(s_conn, sizeof(answer), &answer);
    return 1;
}

int RecvLatency(const void* msg, void*) {
    unsigned sample = ((const MsgWord*)msg)->value;
    GcApiLatencyAdd(sample);
    GcPostResult(GC_CODE_LATENCY, 0, &sample, sizeof(sample));
    return 1;
}

const MsgSendDef s_sendDefs[] = {
    {s_sendGoodbye, COUNT(s_sendGoodbye)},
    {s_sendFrameTime, COUNT(s_sendFrameTime)},
};
const MsgRecvDef s_recvDefs[] = {
    {s_recvAnswer, COUNT(s_recvAnswer), RecvAnswer},
    {s_recvStatus, COUNT(s_recvStatus), RecvStatus},
    {s_recvFrameQuery, COUNT(s_recvFrameQuery), RecvFrameQuery},
    {s_recvLatency, COUNT(s_recvLatency), RecvLatency},
    {s_recvNotice, COUNT(s_recvNotice), GcRecvGameNotice},
};

// ---- connection -----------------------------------------------------------------

int OnReady(void*, unsigned result) {
    if (!GcTransactionAnswer(s_transId, result))
        return 0;
    if (!s_conn)
        return 0;
    MsgConnSetNoDelay(s_conn, false);
    MsgConnSetFlushQueue(s_conn, s_gameFlushQueue);
    s_connected = true;
    s_goodbyePending = true;
    AgentSetGameConn(s_conn);
    return 1;
}

void OnCloseTimer(const EventHdr&, const void*) {
    s_closeTimerArmed = false;
    LogMsgW(LOG_SEVERITY_NOTE, L"Game connection: not closed by the server %u s after the goodbye, closed here",
            (unsigned)GC_GAME_CLOSE_SECONDS);
    GcServerConnClose(GC_PROTOCOL_GAME);
}

}  // namespace

void GcGameInit() {
    MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, s_sendDefs, COUNT(s_sendDefs), s_recvDefs,
                       COUNT(s_recvDefs));
}

void GcGameShutdown() {
    MsgChannelUnregister(MSG_PROTOCOL_GAME, nullptr);
    // The connection layer has stopped before this: a connection attempt
    // it cancelled unanswered must not hold back the next start's.
    s_transId = 0;
}

void GcGameSetFlushQueue(MsgFlushQueue* queue) {
    s_gameFlushQueue = queue;
}

void GcGameConnect(unsigned transId, const NetAddr* address, unsigned bytes, const void* record) {
    if (s_transId) {
        AssertFail("!s_transId", __FILE__, __LINE__);
        return;
    }
    s_transId = transId;
    s_status = GC_GAME_STATUS_OK;
    GcApiLatencyClear();
    GcGameServerConnect(GC_PROTOCOL_GAME, address, record, bytes);
}

bool GcGameConnPending() {
    return s_transId != 0;
}

unsigned GcGameGetStatus() {
    return s_status;
}

MsgConn* GcGetGameConn() {
    return s_conn;
}

void GcGameConnPoll() {
    SetStatus(GC_GAME_STATUS_CLIENT_CLOSED);
    if (s_goodbyePending && s_conn) {
        s_goodbyePending = false;
        MsgWord goodbye = {MSG_SEND_GOODBYE, 0};
        MsgConnSendPacked(s_conn, sizeof(goodbye.id), &goodbye);
        MsgConnFlush(s_conn);
    }
    if (!s_conn) {
        GcServerConnClose(GC_PROTOCOL_GAME);
    } else if (!s_closeTimerArmed) {
        s_closeTimerArmed = true;
        EventSetTimer((float)GC_GAME_CLOSE_SECONDS, OnCloseTimer, 0);
    }
}

int GcGameService(unsigned code, W9xSocket* socket, unsigned value, const void* data,
                  uintptr_t* user) {
    // The entry that owns the message connection carries ENTRY_OWNER; a
    // refused entry that goes later must not tear down the live one.
    const uintptr_t ENTRY_OWNER = 1;
    const bool other = s_conn && (!user || *user != ENTRY_OWNER);
    switch (code) {
    case GC_SERVICE_CONNECT_FAILED:
        SetStatus(GC_GAME_STATUS_CONNECT_FAILED);
        s_transId = 0;
        return 0;
    case GC_SERVICE_CONNECTED: {
        if (s_status)
            return 0;
        if (s_conn || !data || value != sizeof(GcConnectedRecord)) {
            LogMsgW(2, L"Game connection refused: bad connect notice");
            return 0;
        }
        const GcConnectedRecord* record = (const GcConnectedRecord*)data;
        unsigned blockBytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&blockBytes);
        s_conn = MsgConnCreate(socket, MSG_PROTOCOL_GAME, OnReady, blockBytes, block,
                               GC_CONN_SEED_BYTES, record->seed);
        if (!s_conn)
            return 0;
        s_connId = record->connId;
        if (user)
            *user = ENTRY_OWNER;
        return 1;
    }
    case GC_SERVICE_CLOSED: {
        if (other)
            return 0;
        SetStatus(GC_GAME_STATUS_LOST);
        if (s_connected) {
            uint32_t status = s_status;
            GcPostResult(GC_CODE_GAME_CLOSED, 0, &status, sizeof(status));
        }
        return 0;
    }
    case GC_SERVICE_DESTROY:
        if (other)
            return 0;
        if (s_conn) {
            MsgConnFree(s_conn, 0, 0);
            s_conn = nullptr;
        }
        s_connId = 0;
        s_transId = 0;
        s_connected = false;
        s_goodbyePending = false;
        if (s_closeTimerArmed) {
            EventKillTimer(OnCloseTimer, 0);
            s_closeTimerArmed = false;
        }
        AgentSetGameConn(nullptr);
        return 0;
    case GC_SERVICE_DATA:
        if (!s_conn || other)
            return 0;
        return MsgConnReceive(s_conn, data, value, s_conn);
    default:
        AssertFail("No valid case for switch variable 'code'", __FILE__, __LINE__);
        return 0;
    }
}

// Two-text notice (also message 13 of the login protocol).
int GcRecvGameNotice(const void* msg, void*) {
    const MsgNotice* m = (const MsgNotice*)msg;
    GcGameNotice notice = {};
    notice.value1 = m->value1;
    notice.value2 = m->value2;
    static_assert(sizeof(m->text1) <= sizeof(notice.text1), "notice text");
    memcpy(notice.text1, m->text1, sizeof(m->text1));
    memcpy(notice.text2, m->text2, sizeof(m->text2));
    notice.text1[GC_GAME_NOTICE_CHARS - 1] = 0;
    notice.text2[GC_GAME_NOTICE_CHARS - 1] = 0;
    GcPostResult(GC_CODE_GAME_NOTICE, 0, &notice, sizeof(notice));
    return 1;
}
