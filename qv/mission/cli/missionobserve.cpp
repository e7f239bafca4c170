// Observable games and automated tournaments: not built yet; each message is logged and accepted.
#include "base/rtl/log.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"

int MissionCliRecv373(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 373: not built");
    return 1;
}

int MissionCliRecv374(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 374: not built");
    return 1;
}

int MissionCliRecv375(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 375: not built");
    return 1;
}

int MissionCliRecv376(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 376: not built");
    return 1;
}

int MissionCliRecv377(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 377: not built");
    return 1;
}

int MissionCliRecv378(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 378: not built");
    return 1;
}

int MissionCliRecv379(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 379: not built");
    return 1;
}

int MissionCliRecv380(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 380: not built");
    return 1;
}

int MissionCliRecv381(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 381: not built");
    return 1;
}

int MissionCliRecv382(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 382: not built");
    return 1;
}

int MissionCliRecv383(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 383: not built");
    return 1;
}

int MissionCliRecv419(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 419: not built");
    return 1;
}

int MissionCliRecv420(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    LogMsg(LOG_SEVERITY_WARNING, "Mission message 420: not built");
    return 1;
}

// ---- tournaments ----

const void* MissionCliGetTourn(unsigned key) {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliGetTourn(%u): not built", key);
    return nullptr;
}

unsigned MissionCliGetTournType(unsigned key) {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliGetTournType(%u): not built", key);
    return 0;
}

void MissionCliUpdateTournamentNotice() {
    LogMsg(LOG_SEVERITY_WARNING, "MissionCliUpdateTournamentNotice: not built");
}
