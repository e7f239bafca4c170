// Party client senders of the travel orders.  The records are the unpacked
// forms of the party client's send definitions: the id word, then each
// field as a 32-bit word (the wire keeps its low bytes) or its bytes.
#include "qv/party/cli/partycli.h"

#include <string.h>

#include "base/rtl/log.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"

namespace {

MsgConn* GameConn(unsigned msgId) {
    MsgConn* conn = GcGetGameConn();
    if (!conn)
        LogMsg(LOG_SEVERITY_WARNING, "PartyCli: game message %u not sent: no game connection", msgId);
    return conn;
}

}  // namespace

bool PartyCliSendMsg184(const uint8_t guildId[16], unsigned value) {
    MsgConn* conn = GameConn(PARTY_MSG_TRAVEL_GUILD_HALL);
    if (!conn)
        return false;
    struct {
        uint32_t id;
        uint8_t guildId[16];
        uint32_t value;
    } record;
    static_assert(sizeof(record) == 24, "unpacked message 184");
    record.id = PARTY_MSG_TRAVEL_GUILD_HALL;
    memcpy(record.guildId, guildId, sizeof(record.guildId));
    record.value = value;
    MsgConnSendPacked(conn, sizeof(record), &record);
    return true;
}

bool PartyCliSendMsg185(unsigned mapId, unsigned territory, unsigned district, unsigned language, unsigned value) {
    MsgConn* conn = GameConn(PARTY_MSG_TRAVEL_MAP);
    if (!conn)
        return false;
    const uint32_t record[6] = {PARTY_MSG_TRAVEL_MAP, mapId, territory, district, language, value};
    MsgConnSendPacked(conn, sizeof(record), record);
    return true;
}

bool PartyCliSendMsg186(unsigned value) {
    MsgConn* conn = GameConn(PARTY_MSG_TRAVEL_NO_PLACE);
    if (!conn)
        return false;
    const uint32_t record[2] = {PARTY_MSG_TRAVEL_NO_PLACE, value};
    MsgConnSendPacked(conn, sizeof(record), record);
    return true;
}
