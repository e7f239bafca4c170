// The communication client.  Lines for the chat output arrive from every
// client module and window through CommCliPostCodedText, which resolves
// player ids to names and broadcasts them (the chat log and the chat window
// listen).  Lines the player types leave through CommSendChat as game
// message 107; each is also kept in a ring of 16 heap copies so that game
// message 265 can ask for one to be forwarded to the login server.  The
// ring lives for the whole process and is reset on a map change.
#include "qv/comm/commcli.h"

#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charcliplayer.h"

namespace {

// Parameter types 13 to 15 carry player ids.
const unsigned PLAYER_PARAM_FIRST = 13, PLAYER_PARAM_LAST = 15;

struct CommHistory {
    wchar_t* texts[COMM_HISTORY_TEXTS];
    unsigned writePos;
    ~CommHistory() {
        for (wchar_t*& text : texts) {
            delete[] text;
            text = nullptr;
        }
    }
};
CommHistory s_history;

void FreeTexts() {
    for (wchar_t*& text : s_history.texts) {
        delete[] text;
        text = nullptr;
    }
}

// ---- game messages ----
MsgFieldCmd s_send107[] = {COMM_MSG_CHAT, 0, 0};
const MsgFieldCmd kRecv265[] = {COMM_MSG_RESEND, MSG_DEF_INT(4)};
const MsgSendDef kSendDefs[] = {{s_send107, 3}};
const MsgRecvDef kRecvDefs[] = {{kRecv265, 2, CommCliRecvResend}};

// The two field words of message 107 are filled in before the table is
// registered.
struct CommMsgRegistration {
    CommMsgRegistration() {
        s_send107[1] = MSG_DEF_INT(4);
        s_send107[2] = MSG_DEF_STRING(COMM_CHAT_CHARS);
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, kSendDefs, 1, kRecvDefs, 1);
    }
};
CommMsgRegistration s_msgRegistration __attribute__((init_priority(210)));

struct CommChatRecord {
    uint32_t id;
    uint32_t target;
    wchar_t text[COMM_CHAT_CHARS];
};

}  // namespace

void CommCliPostCodedText(unsigned commType, const wchar_t* codedText) {
    if (commType >= COMM_TYPES) {
        AssertFail("commType < COMM_TYPES", __FILE__, __LINE__);
        return;
    }
    if (!TextValidateCoded(codedText)) {
        AssertFail("TextValidateCoded(codedText)", __FILE__, __LINE__);
        return;
    }
    CommChatOutput output = {commType,
                             TextFilterCoded(codedText, PLAYER_PARAM_FIRST, PLAYER_PARAM_LAST, CharCliGetPlayerName)};
    FrameBroadcastMessage(COMM_MSG_CHAT_OUTPUT, reinterpret_cast<uintptr_t>(&output), 0);
}

void CommSendChat(const wchar_t* text, unsigned targetAgentId) {
    if (!text)
        text = L"";
    const size_t chars = wcslen(text);
    wchar_t* copy = new wchar_t[chars + 1];
    memcpy(copy, text, (chars + 1) * sizeof(wchar_t));
    delete[] s_history.texts[s_history.writePos];
    s_history.texts[s_history.writePos] = copy;
    s_history.writePos = (s_history.writePos + 1) % COMM_HISTORY_TEXTS;

    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "CommSendChat: no game connection");
        return;
    }
    CommChatRecord record = {};
    record.id = COMM_MSG_CHAT;
    record.target = targetAgentId;
    wcsncpy(record.text, text, COMM_CHAT_CHARS - 1);
    record.text[COMM_CHAT_CHARS - 1] = 0;
    MsgConnSendPacked(conn, sizeof(record), &record);
}

void CommCliClearHistory() {
    FreeTexts();
}

void CommCliResetHistory() {
    FreeTexts();
    s_history.writePos = 0;
}

const wchar_t* CommCliGetHistoryText(unsigned n) {
    return n < COMM_HISTORY_TEXTS ? s_history.texts[n] : nullptr;
}

void CommCliResendHistoryText(unsigned n) {
    if (const wchar_t* text = CommCliGetHistoryText(n))
        GcSendAuthText(text);
}

int CommCliRecvResend(const void* msg, void*) {
    const uint32_t* words = static_cast<const uint32_t*>(msg);
    CommCliResendHistoryText(words[1]);
    return 1;
}

unsigned CommGetResultTextId(unsigned code) {
    static const struct {
        unsigned code, textId;
    } kTexts[] = {
        {2, 1646},  {23, 501},   {28, 715},   {31, 1275},  {36, 499},  {37, 500},
        {44, 1268}, {52, 1922},  {53, 1920},  {54, 1921},  {55, 1918}, {65, 1924},
        {91, 502},  {117, 1919}, {118, 1646}, {123, 1294}, {231, 83574},
    };
    for (const auto& entry : kTexts)
        if (entry.code == code)
            return entry.textId;
    return 0;
}
