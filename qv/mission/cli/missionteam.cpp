// Teams and scores of a game map: not built yet; each message is logged and accepted.
#include "base/rtl/log.h"
#include "qv/mission/cli/missionclimsg.h"

int MissionCliRecv428(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 428: not built");
    return 1;
}

int MissionCliRecv429(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 429: not built");
    return 1;
}

int MissionCliRecv430(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 430: not built");
    return 1;
}

int MissionCliRecv431(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 431: not built");
    return 1;
}

int MissionCliRecv434(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 434: not built");
    return 1;
}

int MissionCliRecv435(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 435: not built");
    return 1;
}

int MissionCliRecv436(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 436: not built");
    return 1;
}
