// Game messages of the trade client.
#include "qv/trade/cli/tradeclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int TradeCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void TradeCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend0[] = {0, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend1[] = {1};
static const MsgFieldCmd kSend2[] = {2, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend3[] = {3, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend4[] = {4};
static const MsgFieldCmd kSend5[] = {5, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend6[] = {6};
static const MsgFieldCmd kSend7[] = {7};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv0[] = {0, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv1[] = {1, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv2[] = {2, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv3[] = {3, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv4[] = {4, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv5[] = {5, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv6[] = {6};
static const MsgFieldCmd kRecv7[] = {7};
static const MsgFieldCmd kRecv8[] = {8};
static const MsgFieldCmd kRecv9[] = {9};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef TradeCliSendDefs[TRADE_CLI_SEND_MSGS] = {
    {DEF(kSend0)},
    {DEF(kSend1)},
    {DEF(kSend2)},
    {DEF(kSend3)},
    {DEF(kSend4)},
    {DEF(kSend5)},
    {DEF(kSend6)},
    {DEF(kSend7)},
};

const MsgRecvDef TradeCliRecvHandlers[TRADE_CLI_RECV_MSGS] = {
    {DEF(kRecv0), TradeCliRecvMsg},
    {DEF(kRecv1), TradeCliRecvMsg},
    {DEF(kRecv2), TradeCliRecvMsg},
    {DEF(kRecv3), TradeCliRecvMsg},
    {DEF(kRecv4), TradeCliRecvMsg},
    {DEF(kRecv5), TradeCliRecvMsg},
    {DEF(kRecv6), TradeCliRecvMsg},
    {DEF(kRecv7), TradeCliRecvMsg},
    {DEF(kRecv8), TradeCliRecvMsg},
    {DEF(kRecv9), TradeCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct TradeCliMsgRegistration {
    TradeCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, TradeCliSendDefs, TRADE_CLI_SEND_MSGS, TradeCliRecvHandlers,
                           TRADE_CLI_RECV_MSGS);
    }
};
static TradeCliMsgRegistration s_msgRegistration __attribute__((init_priority(211)));
