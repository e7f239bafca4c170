// Game messages of the party client.
#include "qv/party/cli/partyclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int PartyCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void PartyCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend160[] = {160};
static const MsgFieldCmd kSend161[] = {161};
static const MsgFieldCmd kSend162[] = {162};
static const MsgFieldCmd kSend163[] = {163, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend164[] = {164, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend165[] = {165, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend166[] = {166, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend167[] = {167, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend168[] = {168, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend169[] = {169, MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend170[] = {170};
static const MsgFieldCmd kSend171[] = {171};
static const MsgFieldCmd kSend172[] = {172, MSG_DEF_INT(1), MSG_DEF_STRING(64)};
static const MsgFieldCmd kSend173[] = {173, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend174[] = {174, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend175[] = {175};
static const MsgFieldCmd kSend176[] = {176, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend177[] = {177, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend178[] = {178, MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(2)};
static const MsgFieldCmd kSend179[] = {179};
static const MsgFieldCmd kSend180[] = {180, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend181[] = {181, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend182[] = {182, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend183[] = {183, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend184[] = {184, MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend185[] = {
    185, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend186[] = {186, MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv440[] = {440, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv441[] = {
    441, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv442[] = {442};
static const MsgFieldCmd kRecv443[] = {
    443, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv444[] = {444};
static const MsgFieldCmd kRecv445[] = {445, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv446[] = {446, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv447[] = {447};
static const MsgFieldCmd kRecv448[] = {448};
static const MsgFieldCmd kRecv449[] = {449, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv450[] = {450, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv451[] = {451, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv452[] = {452, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv453[] = {
    453, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_STRING(20), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv454[] = {454, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv455[] = {455, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv456[] = {
    456, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv457[] = {457, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv458[] = {458, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv459[] = {459, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv460[] = {460, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv461[] = {461, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv462[] = {462, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv463[] = {463, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv464[] = {464, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv465[] = {465, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv466[] = {466, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv467[] = {467, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv468[] = {468, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv469[] = {469, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv470[] = {470, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv471[] = {471, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv472[] = {472, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv473[] = {473, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv474[] = {474, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv475[] = {475};
static const MsgFieldCmd kRecv476[] = {476, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv477[] = {
    477, MSG_DEF_COUNT(16, 1), MSG_DEF_VARBLOB, MSG_DEF_STRUCT(16), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv478[] = {478};
static const MsgFieldCmd kRecv479[] = {479, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv480[] = {480, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv481[] = {481, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv482[] = {482, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv483[] = {
    483, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_STRING(20), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv484[] = {484, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv485[] = {485, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv486[] = {486, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv488[] = {488, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv489[] = {489, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv490[] = {490, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv491[] = {491, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv492[] = {492, MSG_DEF_INT(1)};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef PartyCliSendDefs[PARTY_CLI_SEND_MSGS] = {
    {DEF(kSend160)},
    {DEF(kSend161)},
    {DEF(kSend162)},
    {DEF(kSend163)},
    {DEF(kSend164)},
    {DEF(kSend165)},
    {DEF(kSend166)},
    {DEF(kSend167)},
    {DEF(kSend168)},
    {DEF(kSend169)},
    {DEF(kSend170)},
    {DEF(kSend171)},
    {DEF(kSend172)},
    {DEF(kSend173)},
    {DEF(kSend174)},
    {DEF(kSend175)},
    {DEF(kSend176)},
    {DEF(kSend177)},
    {DEF(kSend178)},
    {DEF(kSend179)},
    {DEF(kSend180)},
    {DEF(kSend181)},
    {DEF(kSend182)},
    {DEF(kSend183)},
    {DEF(kSend184)},
    {DEF(kSend185)},
    {DEF(kSend186)},
};

const MsgRecvDef PartyCliRecvHandlers[PARTY_CLI_RECV_MSGS] = {
    {DEF(kRecv440), PartyCliRecvMsg},
    {DEF(kRecv441), PartyCliRecvMsg},
    {DEF(kRecv442), PartyCliRecvMsg},
    {DEF(kRecv443), PartyCliRecvMsg},
    {DEF(kRecv444), PartyCliRecvMsg},
    {DEF(kRecv445), PartyCliRecvMsg},
    {DEF(kRecv446), PartyCliRecvMsg},
    {DEF(kRecv447), PartyCliRecvMsg},
    {DEF(kRecv448), PartyCliRecvMsg},
    {DEF(kRecv449), PartyCliRecvMsg},
    {DEF(kRecv450), PartyCliRecvMsg},
    {DEF(kRecv451), PartyCliRecvMsg},
    {DEF(kRecv452), PartyCliRecvMsg},
    {DEF(kRecv453), PartyCliRecvMsg},
    {DEF(kRecv454), PartyCliRecvMsg},
    {DEF(kRecv455), PartyCliRecvMsg},
    {DEF(kRecv456), PartyCliRecvMsg},
    {DEF(kRecv457), PartyCliRecvMsg},
    {DEF(kRecv458), PartyCliRecvMsg},
    {DEF(kRecv459), PartyCliRecvMsg},
    {DEF(kRecv460), PartyCliRecvMsg},
    {DEF(kRecv461), PartyCliRecvMsg},
    {DEF(kRecv462), PartyCliRecvMsg},
    {DEF(kRecv463), PartyCliRecvMsg},
    {DEF(kRecv464), PartyCliRecvMsg},
    {DEF(kRecv465), PartyCliRecvMsg},
    {DEF(kRecv466), PartyCliRecvMsg},
    {DEF(kRecv467), PartyCliRecvMsg},
    {DEF(kRecv468), PartyCliRecvMsg},
    {DEF(kRecv469), PartyCliRecvMsg},
    {DEF(kRecv470), PartyCliRecvMsg},
    {DEF(kRecv471), PartyCliRecvMsg},
    {DEF(kRecv472), PartyCliRecvMsg},
    {DEF(kRecv473), PartyCliRecvMsg},
    {DEF(kRecv474), PartyCliRecvMsg},
    {DEF(kRecv475), PartyCliRecvMsg},
    {DEF(kRecv476), PartyCliRecvMsg},
    {DEF(kRecv477), PartyCliRecvMsg},
    {DEF(kRecv478), PartyCliRecvMsg},
    {DEF(kRecv479), PartyCliRecvMsg},
    {DEF(kRecv480), PartyCliRecvMsg},
    {DEF(kRecv481), PartyCliRecvMsg},
    {DEF(kRecv482), PartyCliRecvMsg},
    {DEF(kRecv483), PartyCliRecvMsg},
    {DEF(kRecv484), PartyCliRecvMsg},
    {DEF(kRecv485), PartyCliRecvMsg},
    {DEF(kRecv486), PartyCliRecvMsg},
    {DEF(kRecv488), PartyCliRecvMsg},
    {DEF(kRecv489), PartyCliRecvMsg},
    {DEF(kRecv490), PartyCliRecvMsg},
    {DEF(kRecv491), PartyCliRecvMsg},
    {DEF(kRecv492), PartyCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct PartyCliMsgRegistration {
    PartyCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, PartyCliSendDefs, PARTY_CLI_SEND_MSGS, PartyCliRecvHandlers,
                           PARTY_CLI_RECV_MSGS);
    }
};
static PartyCliMsgRegistration s_msgRegistration __attribute__((init_priority(210)));
