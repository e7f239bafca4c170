// Game messages of the account client.
#include "qv/account/cli/acctclimsg.h"

#include "net/msg/msgchannel.h"
#include "qv/account/cli/acctcli.h"

// Describes the server messages with ids 16 to 30 and hands them to the game channel with their
// handlers. Each id has a field list, a wrapper generated by HOOKED and a row in
// AcctCliRecvHandlers; a constructor registers that table during static initialisation, so no
// start-up call is needed. A received message runs through its wrapper, which calls the optional
// hook and then the handler.
static MsgDispatchProc s_recvHook;

// One hook at a time: a later call replaces the earlier one, and null switches it off.
void AcctCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// Each message goes to the hook (when one is set), then to its handler.
#define HOOKED(id)                                                    \
    static int AcctCliRecv##id##Hooked(const void* msg, void* user) { \
        if (s_recvHook)                                               \
            s_recvHook(msg, user);                                    \
        return AcctCliRecv##id(msg, user);                            \
    }
// The hook only looks on: the handler runs after it in each case, and its result is what the
// wrapper returns.
HOOKED(16)
HOOKED(17)
HOOKED(18)
HOOKED(19)
HOOKED(20)
HOOKED(21)
HOOKED(22)
HOOKED(23)
HOOKED(24)
HOOKED(25)
HOOKED(26)
HOOKED(27)
HOOKED(28)
HOOKED(29)
HOOKED(30)
#undef HOOKED

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv16[] = {16, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)};
// The first element is the message id, the rest its fields in order.
static const MsgFieldCmd kRecv17[] = {17, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv18[] = {18, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv19[] = {19, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv20[] = {20, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv21[] = {21, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv22[] = {22, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv23[] = {23, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv24[] = {
    24, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv25[] = {25, MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv26[] = {
    26, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv27[] = {27, MSG_DEF_INT(2), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv28[] = {28};
static const MsgFieldCmd kRecv29[] = {29, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv30[] = {30, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// A new message needs ACCT_CLI_RECV_MSGS raised along with its row: more rows than the count do
// not compile, fewer leave zeroed rows at the end.
const MsgRecvDef AcctCliRecvHandlers[ACCT_CLI_RECV_MSGS] = {
    {DEF(kRecv16), AcctCliRecv16Hooked},
    {DEF(kRecv17), AcctCliRecv17Hooked},
    {DEF(kRecv18), AcctCliRecv18Hooked},
    {DEF(kRecv19), AcctCliRecv19Hooked},
    {DEF(kRecv20), AcctCliRecv20Hooked},
    {DEF(kRecv21), AcctCliRecv21Hooked},
    {DEF(kRecv22), AcctCliRecv22Hooked},
    {DEF(kRecv23), AcctCliRecv23Hooked},
    {DEF(kRecv24), AcctCliRecv24Hooked},
    {DEF(kRecv25), AcctCliRecv25Hooked},
    {DEF(kRecv26), AcctCliRecv26Hooked},
    {DEF(kRecv27), AcctCliRecv27Hooked},
    {DEF(kRecv28), AcctCliRecv28Hooked},
    {DEF(kRecv29), AcctCliRecv29Hooked},
    {DEF(kRecv30), AcctCliRecv30Hooked},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct AcctCliMsgRegistration {
    AcctCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, nullptr, 0, AcctCliRecvHandlers,
                           ACCT_CLI_RECV_MSGS);
    }
};
// Objects with a lower init_priority number are constructed earlier, so changing 203 can move this
// module among the others.
static AcctCliMsgRegistration s_msgRegistration __attribute__((init_priority(203)));
