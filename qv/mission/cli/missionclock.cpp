// The mission clock, named values, feats and progress bars: not built yet; each message is logged and accepted.
#include "base/rtl/log.h"
#include "qv/mission/cli/missionclimsg.h"

int MissionCliRecv389(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 389: not built");
    return 1;
}

int MissionCliRecv390(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 390: not built");
    return 1;
}

int MissionCliRecv391(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 391: not built");
    return 1;
}

int MissionCliRecv392(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 392: not built");
    return 1;
}

int MissionCliRecv393(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 393: not built");
    return 1;
}

int MissionCliRecv394(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 394: not built");
    return 1;
}

int MissionCliRecv395(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 395: not built");
    return 1;
}

int MissionCliRecv396(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 396: not built");
    return 1;
}

int MissionCliRecv408(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 408: not built");
    return 1;
}

int MissionCliRecv409(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 409: not built");
    return 1;
}

int MissionCliRecv422(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 422: not built");
    return 1;
}

int MissionCliRecv423(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 423: not built");
    return 1;
}

int MissionCliRecv424(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 424: not built");
    return 1;
}

int MissionCliRecv425(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 425: not built");
    return 1;
}
