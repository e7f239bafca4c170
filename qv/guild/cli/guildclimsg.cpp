// Game messages of the guild client.
#include "qv/guild/cli/guildclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int GuildCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void GuildCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend187[] = {187, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend188[] = {188, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend189[] = {189, MSG_DEF_INT(4), MSG_DEF_STRING(32), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend190[] = {190, MSG_DEF_INT(4), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend191[] = {191, MSG_DEF_INT(4), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend192[] = {192, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend193[] = {193, MSG_DEF_INT(4), MSG_DEF_INT(2)};
static const MsgFieldCmd kSend194[] = {194, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend195[] = {195, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend196[] = {196, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend197[] = {197, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend198[] = {198, MSG_DEF_INT(4), MSG_DEF_STRING(256)};
static const MsgFieldCmd kSend199[] = {199, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(32)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv281[] = {
    281, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv282[] = {282, MSG_DEF_BLOB(16)};
static const MsgFieldCmd kRecv283[] = {283, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv284[] = {284};
static const MsgFieldCmd kRecv285[] = {
    285, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_STRING(32),
    MSG_DEF_STRING(6), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv286[] = {286, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv287[] = {287};
static const MsgFieldCmd kRecv288[] = {288, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv289[] = {289, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv290[] = {290, MSG_DEF_INT(4), MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv291[] = {
    291, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv292[] = {
    292, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv293[] = {293, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv294[] = {
    294, MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_STRING(20),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv295[] = {295, MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv296[] = {296, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv297[] = {297, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv298[] = {
    298, MSG_DEF_STRING(20), MSG_DEF_STRING(20), MSG_DEF_STRING(20), MSG_DEF_STRING(64),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv299[] = {299, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv300[] = {300, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv301[] = {301, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv302[] = {302, MSG_DEF_INT(4), MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv303[] = {303, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv304[] = {304, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv305[] = {305, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv306[] = {306, MSG_DEF_STRING(256), MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv307[] = {307, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv308[] = {308};
static const MsgFieldCmd kRecv309[] = {309, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv310[] = {310, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv311[] = {311};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef GuildCliSendDefs[GUILD_CLI_SEND_MSGS] = {
    {DEF(kSend187)},
    {DEF(kSend188)},
    {DEF(kSend189)},
    {DEF(kSend190)},
    {DEF(kSend191)},
    {DEF(kSend192)},
    {DEF(kSend193)},
    {DEF(kSend194)},
    {DEF(kSend195)},
    {DEF(kSend196)},
    {DEF(kSend197)},
    {DEF(kSend198)},
    {DEF(kSend199)},
};

const MsgRecvDef GuildCliRecvHandlers[GUILD_CLI_RECV_MSGS] = {
    {DEF(kRecv281), GuildCliRecvMsg},
    {DEF(kRecv282), GuildCliRecvMsg},
    {DEF(kRecv283), GuildCliRecvMsg},
    {DEF(kRecv284), GuildCliRecvMsg},
    {DEF(kRecv285), GuildCliRecvMsg},
    {DEF(kRecv286), GuildCliRecvMsg},
    {DEF(kRecv287), GuildCliRecvMsg},
    {DEF(kRecv288), GuildCliRecvMsg},
    {DEF(kRecv289), GuildCliRecvMsg},
    {DEF(kRecv290), GuildCliRecvMsg},
    {DEF(kRecv291), GuildCliRecvMsg},
    {DEF(kRecv292), GuildCliRecvMsg},
    {DEF(kRecv293), GuildCliRecvMsg},
    {DEF(kRecv294), GuildCliRecvMsg},
    {DEF(kRecv295), GuildCliRecvMsg},
    {DEF(kRecv296), GuildCliRecvMsg},
    {DEF(kRecv297), GuildCliRecvMsg},
    {DEF(kRecv298), GuildCliRecvMsg},
    {DEF(kRecv299), GuildCliRecvMsg},
    {DEF(kRecv300), GuildCliRecvMsg},
    {DEF(kRecv301), GuildCliRecvMsg},
    {DEF(kRecv302), GuildCliRecvMsg},
    {DEF(kRecv303), GuildCliRecvMsg},
    {DEF(kRecv304), GuildCliRecvMsg},
    {DEF(kRecv305), GuildCliRecvMsg},
    {DEF(kRecv306), GuildCliRecvMsg},
    {DEF(kRecv307), GuildCliRecvMsg},
    {DEF(kRecv308), GuildCliRecvMsg},
    {DEF(kRecv309), GuildCliRecvMsg},
    {DEF(kRecv310), GuildCliRecvMsg},
    {DEF(kRecv311), GuildCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct GuildCliMsgRegistration {
    GuildCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, GuildCliSendDefs, GUILD_CLI_SEND_MSGS, GuildCliRecvHandlers,
                           GUILD_CLI_RECV_MSGS);
    }
};
static GuildCliMsgRegistration s_msgRegistration __attribute__((init_priority(207)));
