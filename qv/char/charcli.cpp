// Character client: the controlled character and the messages sent for it.
#include "qv/char/charcli.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"

namespace {

// Remembers which agent the player controls and sends that character's preference data to the game
// server, but only while the id is nonzero and a game connection exists.
uint32_t s_playerControlledChar;

}  // namespace

uint32_t CharCliGetControlledAgent() {
    return s_playerControlledChar;
}

void CharCliSetControlledAgent(uint32_t agentId) {
    s_playerControlledChar = agentId;
}

void CharCliSendPrefData(unsigned bytes, const void* data) {
    // Size and pointer go together: 0 with null passes, while 0 with data or 16 with null stops
    // here.
    if (!(bytes || !data) || (bytes && !data)) {
        AssertFail("bytes || !data", __FILE__, __LINE__);
        return;
    }
    if (!s_playerControlledChar)
        return;
    // Exactly 256 bytes still goes out; 257 is refused whole, not cut.
    if (bytes > CHAR_PREF_DATA_MAX_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCli: character preferences of %u bytes not sent (at most %u)", bytes,
               (unsigned)CHAR_PREF_DATA_MAX_BYTES);
        return;
    }
    MsgConn* conn = AgentGetGameConn();
    if (!conn)
        return;
    MsgSlot slots[] = {CHAR_MSG_SEND_PREF_DATA, bytes, (MsgSlot)data};
    MsgConnSend(conn, slots, 3);
}

const CharCliContext* CharCliGetContext() {
    LogMsg(LOG_SEVERITY_WARNING, "CharCliGetContext: not built");
    return nullptr;
}

void CharCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "CharCliReset: not built");
}
