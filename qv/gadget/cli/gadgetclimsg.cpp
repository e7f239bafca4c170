// Game messages of the gadget client.
#include "qv/gadget/cli/gadgetclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int GadgetCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void GadgetCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv266[] = {
    266, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(32)
};
static const MsgFieldCmd kRecv267[] = {267, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv268[] = {268, MSG_DEF_INT(4), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv269[] = {
    269, MSG_DEF_INT(1), MSG_DEF_STRING(122), MSG_DEF_INT(4), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv270[] = {270, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv271[] = {271, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv272[] = {272, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv273[] = {273, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv274[] = {274, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv275[] = {275, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv276[] = {276, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv277[] = {277, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv278[] = {278, MSG_DEF_INT(4), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv279[] = {279, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv280[] = {280, MSG_DEF_INT(4), MSG_DEF_INT(4)};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgRecvDef GadgetCliRecvHandlers[GADGET_CLI_RECV_MSGS] = {
    {DEF(kRecv266), GadgetCliRecvMsg},
    {DEF(kRecv267), GadgetCliRecvMsg},
    {DEF(kRecv268), GadgetCliRecvMsg},
    {DEF(kRecv269), GadgetCliRecvMsg},
    {DEF(kRecv270), GadgetCliRecvMsg},
    {DEF(kRecv271), GadgetCliRecvMsg},
    {DEF(kRecv272), GadgetCliRecvMsg},
    {DEF(kRecv273), GadgetCliRecvMsg},
    {DEF(kRecv274), GadgetCliRecvMsg},
    {DEF(kRecv275), GadgetCliRecvMsg},
    {DEF(kRecv276), GadgetCliRecvMsg},
    {DEF(kRecv277), GadgetCliRecvMsg},
    {DEF(kRecv278), GadgetCliRecvMsg},
    {DEF(kRecv279), GadgetCliRecvMsg},
    {DEF(kRecv280), GadgetCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct GadgetCliMsgRegistration {
    GadgetCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, nullptr, 0, GadgetCliRecvHandlers,
                           GADGET_CLI_RECV_MSGS);
    }
};
static GadgetCliMsgRegistration s_msgRegistration __attribute__((init_priority(206)));
