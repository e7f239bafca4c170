// Game messages of the mission client: its send and receive definitions, registered
// with the game channel at start-up.
#pragma once
#include "net/msg/msgdef.h"

enum : unsigned {
    MISSION_CLI_SEND_MSGS = 15,   // ids 143-158
    MISSION_CLI_RECV_MSGS = 67,   // ids 372-439
};

extern const MsgSendDef MissionCliSendDefs[MISSION_CLI_SEND_MSGS];
// Receive definitions, each with its handler.
extern const MsgRecvDef MissionCliRecvHandlers[MISSION_CLI_RECV_MSGS];

// Diagnostic hook that sees each received message (null: none).
void MissionCliSetRecvHook(MsgDispatchProc hook);

// Every receive handler starts here: the hook sees the message, then the
// handler gets the calling thread's context.  Each handler returns 1 (no
// mission message drops the connection).
struct MissionClientContext;
MissionClientContext* MissionCliMsgBegin(const void* msg, void* user);

// The receive handlers, by the file that holds them.

// missionclimsg.cpp: the map entry, announcements and the other single messages
int MissionCliRecv372(const void* msg, void* user);
int MissionCliRecv384(const void* msg, void* user);
int MissionCliRecv385(const void* msg, void* user);
int MissionCliRecv386(const void* msg, void* user);
int MissionCliRecv387(const void* msg, void* user);
int MissionCliRecv397(const void* msg, void* user);
int MissionCliRecv398(const void* msg, void* user);
int MissionCliRecv399(const void* msg, void* user);
int MissionCliRecv400(const void* msg, void* user);
int MissionCliRecv401(const void* msg, void* user);
int MissionCliRecv402(const void* msg, void* user);
int MissionCliRecv403(const void* msg, void* user);
int MissionCliRecv404(const void* msg, void* user);
int MissionCliRecv405(const void* msg, void* user);
int MissionCliRecv406(const void* msg, void* user);
int MissionCliRecv407(const void* msg, void* user);
int MissionCliRecv410(const void* msg, void* user);
int MissionCliRecv411(const void* msg, void* user);
int MissionCliRecv415(const void* msg, void* user);
int MissionCliRecv416(const void* msg, void* user);
int MissionCliRecv417(const void* msg, void* user);
int MissionCliRecv418(const void* msg, void* user);
int MissionCliRecv426(const void* msg, void* user);
int MissionCliRecv427(const void* msg, void* user);
int MissionCliRecv432(const void* msg, void* user);
int MissionCliRecv433(const void* msg, void* user);
int MissionCliRecv437(const void* msg, void* user);
int MissionCliRecv438(const void* msg, void* user);
int MissionCliRecv439(const void* msg, void* user);

// missionmanifest.cpp: manifests
int MissionCliRecv412(const void* msg, void* user);
int MissionCliRecv413(const void* msg, void* user);
int MissionCliRecv414(const void* msg, void* user);
int MissionCliRecv421(const void* msg, void* user);

// missionteam.cpp: teams and scores
int MissionCliRecv428(const void* msg, void* user);
int MissionCliRecv429(const void* msg, void* user);
int MissionCliRecv430(const void* msg, void* user);
int MissionCliRecv431(const void* msg, void* user);
int MissionCliRecv434(const void* msg, void* user);
int MissionCliRecv435(const void* msg, void* user);
int MissionCliRecv436(const void* msg, void* user);

// missionclock.cpp: the clock, named values, feats and progress bars
int MissionCliRecv389(const void* msg, void* user);
int MissionCliRecv390(const void* msg, void* user);
int MissionCliRecv391(const void* msg, void* user);
int MissionCliRecv392(const void* msg, void* user);
int MissionCliRecv393(const void* msg, void* user);
int MissionCliRecv394(const void* msg, void* user);
int MissionCliRecv395(const void* msg, void* user);
int MissionCliRecv396(const void* msg, void* user);
int MissionCliRecv408(const void* msg, void* user);
int MissionCliRecv409(const void* msg, void* user);
int MissionCliRecv422(const void* msg, void* user);
int MissionCliRecv423(const void* msg, void* user);
int MissionCliRecv424(const void* msg, void* user);
int MissionCliRecv425(const void* msg, void* user);

// missionobserve.cpp: observable games and automated tournaments
int MissionCliRecv373(const void* msg, void* user);
int MissionCliRecv374(const void* msg, void* user);
int MissionCliRecv375(const void* msg, void* user);
int MissionCliRecv376(const void* msg, void* user);
int MissionCliRecv377(const void* msg, void* user);
int MissionCliRecv378(const void* msg, void* user);
int MissionCliRecv379(const void* msg, void* user);
int MissionCliRecv380(const void* msg, void* user);
int MissionCliRecv381(const void* msg, void* user);
int MissionCliRecv382(const void* msg, void* user);
int MissionCliRecv383(const void* msg, void* user);
int MissionCliRecv419(const void* msg, void* user);
int MissionCliRecv420(const void* msg, void* user);
