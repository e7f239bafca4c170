// Game messages of the cinematic client.
#include "qv/cinematic/cineclimsg.h"

#include "net/msg/msgchannel.h"
#include "qv/cinematic/cinecli.h"

// Ties message ids 256 to 263 to their handlers and hands the send and receive tables to the game
// channel while static objects are constructed. A received message enters its generated wrapper,
// which calls the hook first and then the handler, whose return value goes back to the channel.
// The hook's own result is dropped, so setting one does not change which handler runs.
static MsgDispatchProc s_recvHook;

void CineCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// Each message goes to the hook (when one is set), then to its handler.
#define HOOKED(id)                                        \
    static int CineCliRecv##id##Hooked(const void* msg, void* user) { \
        if (s_recvHook)                                   \
            s_recvHook(msg, user);                        \
        return CineCliRecv##id(msg, user);                \
    }
HOOKED(256)
HOOKED(257)
HOOKED(258)
HOOKED(259)
HOOKED(260)
HOOKED(261)
HOOKED(262)
HOOKED(263)
#undef HOOKED

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend106[] = {106};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv256[] = {256};
static const MsgFieldCmd kRecv257[] = {257, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv258[] = {258, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv259[] = {259, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv260[] = {260, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_STRING(80)};
static const MsgFieldCmd kRecv261[] = {261};
// The field order must match the order in which CineCliRecv262 reads: the count first, then the
// bytes. The limit of 1024 is the same as CINE_CHUNK_MAX there, so change both together.
static const MsgFieldCmd kRecv262[] = {262, MSG_DEF_COUNT(1024, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv263[] = {263};

// Expands to two initializers, the array and its element count, so kRecv260 gives 4. It needs a
// real array, because sizeof on a pointer would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef CineCliSendDefs[CINE_CLI_SEND_MSGS] = {
    {DEF(kSend106)},
};

const MsgRecvDef CineCliRecvHandlers[CINE_CLI_RECV_MSGS] = {
    {DEF(kRecv256), CineCliRecv256Hooked},
    {DEF(kRecv257), CineCliRecv257Hooked},
    {DEF(kRecv258), CineCliRecv258Hooked},
    {DEF(kRecv259), CineCliRecv259Hooked},
    {DEF(kRecv260), CineCliRecv260Hooked},
    {DEF(kRecv261), CineCliRecv261Hooked},
    {DEF(kRecv262), CineCliRecv262Hooked},
    {DEF(kRecv263), CineCliRecv263Hooked},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct CineCliMsgRegistration {
    CineCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, CineCliSendDefs, CINE_CLI_SEND_MSGS, CineCliRecvHandlers,
                           CINE_CLI_RECV_MSGS);
    }
};
static CineCliMsgRegistration s_msgRegistration __attribute__((init_priority(205)));
