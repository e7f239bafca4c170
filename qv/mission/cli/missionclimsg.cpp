// Game messages of the mission client.
#include "qv/mission/cli/missionclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int MissionCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void MissionCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend143[] = {143};
static const MsgFieldCmd kSend144[] = {144};
static const MsgFieldCmd kSend145[] = {145};
static const MsgFieldCmd kSend146[] = {146, MSG_DEF_STRING(20), MSG_DEF_BLOB(8)};
static const MsgFieldCmd kSend147[] = {147};
static const MsgFieldCmd kSend148[] = {148, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend149[] = {149, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend151[] = {151};
static const MsgFieldCmd kSend152[] = {152, MSG_DEF_BLOB(16)};
static const MsgFieldCmd kSend153[] = {153, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend154[] = {154, MSG_DEF_COUNT(112, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend155[] = {155, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend156[] = {156, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend157[] = {157, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend158[] = {158, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv372[] = {372, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv373[] = {373};
static const MsgFieldCmd kRecv374[] = {374};
static const MsgFieldCmd kRecv375[] = {
    375, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv376[] = {376, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv377[] = {377, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv378[] = {
    378, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv379[] = {
    379, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(64)
};
static const MsgFieldCmd kRecv380[] = {380, MSG_DEF_INT(4), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv381[] = {
    381, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(64)
};
static const MsgFieldCmd kRecv382[] = {
    382, MSG_DEF_INT(2), MSG_DEF_STRING(64), MSG_DEF_STRING(6), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv383[] = {383, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv384[] = {384, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv385[] = {385};
static const MsgFieldCmd kRecv386[] = {
    386, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv387[] = {387, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv389[] = {389};
static const MsgFieldCmd kRecv390[] = {390, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv391[] = {
    391, MSG_DEF_STRING(122), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv392[] = {392, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv393[] = {393, MSG_DEF_STRING(122), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv394[] = {394, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv395[] = {395, MSG_DEF_STRING(128), MSG_DEF_STRING(256)};
static const MsgFieldCmd kRecv396[] = {396, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv397[] = {397, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv398[] = {
    398, MSG_DEF_BLOB(16), MSG_DEF_STRING(20), MSG_DEF_INT(2), MSG_DEF_COUNT(1024, 0),
    MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv399[] = {399};
static const MsgFieldCmd kRecv400[] = {400};
static const MsgFieldCmd kRecv401[] = {401, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv402[] = {402, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv403[] = {403, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv404[] = {404};
static const MsgFieldCmd kRecv405[] = {405, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv406[] = {406, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv407[] = {407, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv408[] = {
    408, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(8), MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv409[] = {409, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv410[] = {410, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv411[] = {
    411, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_BLOB(8)
};
static const MsgFieldCmd kRecv412[] = {412, MSG_DEF_COUNT(1024, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv413[] = {413, MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv414[] = {414, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv415[] = {
    415, MSG_DEF_DWORD(5), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv416[] = {416, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv417[] = {417, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv418[] = {418, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv419[] = {
    419, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_STRUCT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_STRING(48)
};
static const MsgFieldCmd kRecv420[] = {420};
static const MsgFieldCmd kRecv421[] = {421, MSG_DEF_STRUCT(16), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv422[] = {
    422, MSG_DEF_INT(1), MSG_DEF_STRING(122), MSG_DEF_STRING(122), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv423[] = {423, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv424[] = {
    424, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv425[] = {
    425, MSG_DEF_INT(1), MSG_DEF_STRING(122), MSG_DEF_STRING(122)
};
static const MsgFieldCmd kRecv426[] = {
    426, MSG_DEF_DWORD(5), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_STRING(20), MSG_DEF_BLOB(8)
};
static const MsgFieldCmd kRecv427[] = {
    427, MSG_DEF_BLOB(24), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv428[] = {
    428, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_STRING(122), MSG_DEF_INT(4),
    MSG_DEF_STRING(122), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv429[] = {429, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv430[] = {430, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv431[] = {431, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv432[] = {432, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv433[] = {433, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv434[] = {
    434, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv435[] = {
    435, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv436[] = {
    436, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(32), MSG_DEF_STRING(6)
};
static const MsgFieldCmd kRecv437[] = {437, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv438[] = {438, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv439[] = {439, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef MissionCliSendDefs[MISSION_CLI_SEND_MSGS] = {
    {DEF(kSend143)},
    {DEF(kSend144)},
    {DEF(kSend145)},
    {DEF(kSend146)},
    {DEF(kSend147)},
    {DEF(kSend148)},
    {DEF(kSend149)},
    {DEF(kSend151)},
    {DEF(kSend152)},
    {DEF(kSend153)},
    {DEF(kSend154)},
    {DEF(kSend155)},
    {DEF(kSend156)},
    {DEF(kSend157)},
    {DEF(kSend158)},
};

const MsgRecvDef MissionCliRecvHandlers[MISSION_CLI_RECV_MSGS] = {
    {DEF(kRecv372), MissionCliRecvMsg},
    {DEF(kRecv373), MissionCliRecvMsg},
    {DEF(kRecv374), MissionCliRecvMsg},
    {DEF(kRecv375), MissionCliRecvMsg},
    {DEF(kRecv376), MissionCliRecvMsg},
    {DEF(kRecv377), MissionCliRecvMsg},
    {DEF(kRecv378), MissionCliRecvMsg},
    {DEF(kRecv379), MissionCliRecvMsg},
    {DEF(kRecv380), MissionCliRecvMsg},
    {DEF(kRecv381), MissionCliRecvMsg},
    {DEF(kRecv382), MissionCliRecvMsg},
    {DEF(kRecv383), MissionCliRecvMsg},
    {DEF(kRecv384), MissionCliRecvMsg},
    {DEF(kRecv385), MissionCliRecvMsg},
    {DEF(kRecv386), MissionCliRecvMsg},
    {DEF(kRecv387), MissionCliRecvMsg},
    {DEF(kRecv389), MissionCliRecvMsg},
    {DEF(kRecv390), MissionCliRecvMsg},
    {DEF(kRecv391), MissionCliRecvMsg},
    {DEF(kRecv392), MissionCliRecvMsg},
    {DEF(kRecv393), MissionCliRecvMsg},
    {DEF(kRecv394), MissionCliRecvMsg},
    {DEF(kRecv395), MissionCliRecvMsg},
    {DEF(kRecv396), MissionCliRecvMsg},
    {DEF(kRecv397), MissionCliRecvMsg},
    {DEF(kRecv398), MissionCliRecvMsg},
    {DEF(kRecv399), MissionCliRecvMsg},
    {DEF(kRecv400), MissionCliRecvMsg},
    {DEF(kRecv401), MissionCliRecvMsg},
    {DEF(kRecv402), MissionCliRecvMsg},
    {DEF(kRecv403), MissionCliRecvMsg},
    {DEF(kRecv404), MissionCliRecvMsg},
    {DEF(kRecv405), MissionCliRecvMsg},
    {DEF(kRecv406), MissionCliRecvMsg},
    {DEF(kRecv407), MissionCliRecvMsg},
    {DEF(kRecv408), MissionCliRecvMsg},
    {DEF(kRecv409), MissionCliRecvMsg},
    {DEF(kRecv410), MissionCliRecvMsg},
    {DEF(kRecv411), MissionCliRecvMsg},
    {DEF(kRecv412), MissionCliRecvMsg},
    {DEF(kRecv413), MissionCliRecvMsg},
    {DEF(kRecv414), MissionCliRecvMsg},
    {DEF(kRecv415), MissionCliRecvMsg},
    {DEF(kRecv416), MissionCliRecvMsg},
    {DEF(kRecv417), MissionCliRecvMsg},
    {DEF(kRecv418), MissionCliRecvMsg},
    {DEF(kRecv419), MissionCliRecvMsg},
    {DEF(kRecv420), MissionCliRecvMsg},
    {DEF(kRecv421), MissionCliRecvMsg},
    {DEF(kRecv422), MissionCliRecvMsg},
    {DEF(kRecv423), MissionCliRecvMsg},
    {DEF(kRecv424), MissionCliRecvMsg},
    {DEF(kRecv425), MissionCliRecvMsg},
    {DEF(kRecv426), MissionCliRecvMsg},
    {DEF(kRecv427), MissionCliRecvMsg},
    {DEF(kRecv428), MissionCliRecvMsg},
    {DEF(kRecv429), MissionCliRecvMsg},
    {DEF(kRecv430), MissionCliRecvMsg},
    {DEF(kRecv431), MissionCliRecvMsg},
    {DEF(kRecv432), MissionCliRecvMsg},
    {DEF(kRecv433), MissionCliRecvMsg},
    {DEF(kRecv434), MissionCliRecvMsg},
    {DEF(kRecv435), MissionCliRecvMsg},
    {DEF(kRecv436), MissionCliRecvMsg},
    {DEF(kRecv437), MissionCliRecvMsg},
    {DEF(kRecv438), MissionCliRecvMsg},
    {DEF(kRecv439), MissionCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct MissionCliMsgRegistration {
    MissionCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, MissionCliSendDefs, MISSION_CLI_SEND_MSGS, MissionCliRecvHandlers,
                           MISSION_CLI_RECV_MSGS);
    }
};
static MissionCliMsgRegistration s_msgRegistration __attribute__((init_priority(209)));
