// Game messages of the cinematic client.
#include "qv/cinematic/cineclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int CineCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void CineCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend106[] = {106};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv256[] = {256};
static const MsgFieldCmd kRecv257[] = {257, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv258[] = {258, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv259[] = {259, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv260[] = {260, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_STRING(80)};
static const MsgFieldCmd kRecv261[] = {261};
static const MsgFieldCmd kRecv262[] = {262, MSG_DEF_COUNT(1024, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv263[] = {263};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef CineCliSendDefs[CINE_CLI_SEND_MSGS] = {
    {DEF(kSend106)},
};

const MsgRecvDef CineCliRecvHandlers[CINE_CLI_RECV_MSGS] = {
    {DEF(kRecv256), CineCliRecvMsg},
    {DEF(kRecv257), CineCliRecvMsg},
    {DEF(kRecv258), CineCliRecvMsg},
    {DEF(kRecv259), CineCliRecvMsg},
    {DEF(kRecv260), CineCliRecvMsg},
    {DEF(kRecv261), CineCliRecvMsg},
    {DEF(kRecv262), CineCliRecvMsg},
    {DEF(kRecv263), CineCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct CineCliMsgRegistration {
    CineCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, CineCliSendDefs, CINE_CLI_SEND_MSGS, CineCliRecvHandlers,
                           CINE_CLI_RECV_MSGS);
    }
};
static CineCliMsgRegistration s_msgRegistration __attribute__((init_priority(205)));
