// Game messages of the mission client.
#include "qv/mission/cli/missionclimsg.h"

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qv/mission/cli/missioncli.h"

static MsgDispatchProc s_recvHook;

MissionClientContext* MissionCliMsgBegin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return MissionCliGetContext();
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

// ---- handlers ------------------------------------------------------------------

int MissionCliRecv372(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 372: not built");
    return 1;
}

int MissionCliRecv384(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 384: not built");
    return 1;
}

int MissionCliRecv385(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 385: not built");
    return 1;
}

int MissionCliRecv386(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 386: not built");
    return 1;
}

int MissionCliRecv387(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 387: not built");
    return 1;
}

int MissionCliRecv397(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 397: not built");
    return 1;
}

int MissionCliRecv398(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 398: not built");
    return 1;
}

int MissionCliRecv399(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 399: not built");
    return 1;
}

int MissionCliRecv400(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 400: not built");
    return 1;
}

int MissionCliRecv401(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 401: not built");
    return 1;
}

int MissionCliRecv402(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 402: not built");
    return 1;
}

int MissionCliRecv403(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 403: not built");
    return 1;
}

int MissionCliRecv404(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 404: not built");
    return 1;
}

int MissionCliRecv405(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 405: not built");
    return 1;
}

int MissionCliRecv406(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 406: not built");
    return 1;
}

int MissionCliRecv407(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 407: not built");
    return 1;
}

int MissionCliRecv410(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 410: not built");
    return 1;
}

int MissionCliRecv411(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 411: not built");
    return 1;
}

int MissionCliRecv415(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 415: not built");
    return 1;
}

int MissionCliRecv416(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 416: not built");
    return 1;
}

int MissionCliRecv417(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 417: not built");
    return 1;
}

int MissionCliRecv418(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 418: not built");
    return 1;
}

int MissionCliRecv426(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 426: not built");
    return 1;
}

int MissionCliRecv427(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 427: not built");
    return 1;
}

int MissionCliRecv432(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 432: not built");
    return 1;
}

int MissionCliRecv433(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 433: not built");
    return 1;
}

int MissionCliRecv437(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 437: not built");
    return 1;
}

int MissionCliRecv438(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 438: not built");
    return 1;
}

int MissionCliRecv439(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 439: not built");
    return 1;
}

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
    {DEF(kRecv372), MissionCliRecv372},
    {DEF(kRecv373), MissionCliRecv373},
    {DEF(kRecv374), MissionCliRecv374},
    {DEF(kRecv375), MissionCliRecv375},
    {DEF(kRecv376), MissionCliRecv376},
    {DEF(kRecv377), MissionCliRecv377},
    {DEF(kRecv378), MissionCliRecv378},
    {DEF(kRecv379), MissionCliRecv379},
    {DEF(kRecv380), MissionCliRecv380},
    {DEF(kRecv381), MissionCliRecv381},
    {DEF(kRecv382), MissionCliRecv382},
    {DEF(kRecv383), MissionCliRecv383},
    {DEF(kRecv384), MissionCliRecv384},
    {DEF(kRecv385), MissionCliRecv385},
    {DEF(kRecv386), MissionCliRecv386},
    {DEF(kRecv387), MissionCliRecv387},
    {DEF(kRecv389), MissionCliRecv389},
    {DEF(kRecv390), MissionCliRecv390},
    {DEF(kRecv391), MissionCliRecv391},
    {DEF(kRecv392), MissionCliRecv392},
    {DEF(kRecv393), MissionCliRecv393},
    {DEF(kRecv394), MissionCliRecv394},
    {DEF(kRecv395), MissionCliRecv395},
    {DEF(kRecv396), MissionCliRecv396},
    {DEF(kRecv397), MissionCliRecv397},
    {DEF(kRecv398), MissionCliRecv398},
    {DEF(kRecv399), MissionCliRecv399},
    {DEF(kRecv400), MissionCliRecv400},
    {DEF(kRecv401), MissionCliRecv401},
    {DEF(kRecv402), MissionCliRecv402},
    {DEF(kRecv403), MissionCliRecv403},
    {DEF(kRecv404), MissionCliRecv404},
    {DEF(kRecv405), MissionCliRecv405},
    {DEF(kRecv406), MissionCliRecv406},
    {DEF(kRecv407), MissionCliRecv407},
    {DEF(kRecv408), MissionCliRecv408},
    {DEF(kRecv409), MissionCliRecv409},
    {DEF(kRecv410), MissionCliRecv410},
    {DEF(kRecv411), MissionCliRecv411},
    {DEF(kRecv412), MissionCliRecv412},
    {DEF(kRecv413), MissionCliRecv413},
    {DEF(kRecv414), MissionCliRecv414},
    {DEF(kRecv415), MissionCliRecv415},
    {DEF(kRecv416), MissionCliRecv416},
    {DEF(kRecv417), MissionCliRecv417},
    {DEF(kRecv418), MissionCliRecv418},
    {DEF(kRecv419), MissionCliRecv419},
    {DEF(kRecv420), MissionCliRecv420},
    {DEF(kRecv421), MissionCliRecv421},
    {DEF(kRecv422), MissionCliRecv422},
    {DEF(kRecv423), MissionCliRecv423},
    {DEF(kRecv424), MissionCliRecv424},
    {DEF(kRecv425), MissionCliRecv425},
    {DEF(kRecv426), MissionCliRecv426},
    {DEF(kRecv427), MissionCliRecv427},
    {DEF(kRecv428), MissionCliRecv428},
    {DEF(kRecv429), MissionCliRecv429},
    {DEF(kRecv430), MissionCliRecv430},
    {DEF(kRecv431), MissionCliRecv431},
    {DEF(kRecv432), MissionCliRecv432},
    {DEF(kRecv433), MissionCliRecv433},
    {DEF(kRecv434), MissionCliRecv434},
    {DEF(kRecv435), MissionCliRecv435},
    {DEF(kRecv436), MissionCliRecv436},
    {DEF(kRecv437), MissionCliRecv437},
    {DEF(kRecv438), MissionCliRecv438},
    {DEF(kRecv439), MissionCliRecv439},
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
