// Game messages of the account client.
#include "qv/account/cli/acctclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int AcctCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void AcctCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv16[] = {16, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv17[] = {17, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv18[] = {18, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv19[] = {19, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv20[] = {20, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv21[] = {21, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv22[] = {22, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv23[] = {23, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv24[] = {
    24, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv25[] = {25, MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv26[] = {
    26, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv27[] = {27, MSG_DEF_INT(2), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv28[] = {28};
static const MsgFieldCmd kRecv29[] = {29, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv30[] = {30, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgRecvDef AcctCliRecvHandlers[ACCT_CLI_RECV_MSGS] = {
    {DEF(kRecv16), AcctCliRecvMsg},
    {DEF(kRecv17), AcctCliRecvMsg},
    {DEF(kRecv18), AcctCliRecvMsg},
    {DEF(kRecv19), AcctCliRecvMsg},
    {DEF(kRecv20), AcctCliRecvMsg},
    {DEF(kRecv21), AcctCliRecvMsg},
    {DEF(kRecv22), AcctCliRecvMsg},
    {DEF(kRecv23), AcctCliRecvMsg},
    {DEF(kRecv24), AcctCliRecvMsg},
    {DEF(kRecv25), AcctCliRecvMsg},
    {DEF(kRecv26), AcctCliRecvMsg},
    {DEF(kRecv27), AcctCliRecvMsg},
    {DEF(kRecv28), AcctCliRecvMsg},
    {DEF(kRecv29), AcctCliRecvMsg},
    {DEF(kRecv30), AcctCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct AcctCliMsgRegistration {
    AcctCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, nullptr, 0, AcctCliRecvHandlers,
                           ACCT_CLI_RECV_MSGS);
    }
};
static AcctCliMsgRegistration s_msgRegistration __attribute__((init_priority(203)));
