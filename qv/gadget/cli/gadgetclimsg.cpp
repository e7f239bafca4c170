// Game messages of the gadget client.
#include "qv/gadget/cli/gadgetclimsg.h"

#include "net/msg/msgchannel.h"
#include "qv/gadget/cli/gadgetcli.h"

// Passes server messages 266 to 280 to the gadget handlers. A static object hands one table to the
// game channel during static initialisation; each row pairs a field layout with a small wrapper
// that offers the message to an optional hook before the handler runs. All the wrappers read the
// same hook pointer at each call, so a changed hook takes effect from the next message without
// registering again.
static MsgDispatchProc s_recvHook;

// There is room for one hook: setting a new one replaces the last, and null turns the call off.
void GadgetCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// Each message goes to the hook (when one is set), then to its handler.
#define HOOKED(id)                                                      \
    static int GadgetCliRecv##id##Hooked(const void* msg, void* user) { \
        if (s_recvHook)                                                 \
            s_recvHook(msg, user);                                      \
        return GadgetCliRecv##id(msg, user);                            \
    }
// The hook's result is dropped and the handler's is returned, so a hook can watch a message but
// cannot stop it. It runs first and so sees the state from before the handler's changes.
HOOKED(266)
HOOKED(267)
HOOKED(268)
HOOKED(269)
HOOKED(270)
HOOKED(271)
HOOKED(272)
HOOKED(273)
HOOKED(274)
HOOKED(275)
HOOKED(276)
HOOKED(277)
HOOKED(278)
HOOKED(279)
HOOKED(280)
#undef HOOKED

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv266[] = {
    266, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(32)
};
// The message id comes first and the fields follow in order, so each layout has to agree with what
// the handler of the same number reads.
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

// Expands to two initialisers, the array and its element count, with the id counted too. It needs
// a real array: on a pointer the division would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// The size is fixed by the constant that is also passed at registration. A row too many does not
// compile, but a row too few would leave a zeroed entry that is still registered.
const MsgRecvDef GadgetCliRecvHandlers[GADGET_CLI_RECV_MSGS] = {
    {DEF(kRecv266), GadgetCliRecv266Hooked},
    {DEF(kRecv267), GadgetCliRecv267Hooked},
    {DEF(kRecv268), GadgetCliRecv268Hooked},
    {DEF(kRecv269), GadgetCliRecv269Hooked},
    {DEF(kRecv270), GadgetCliRecv270Hooked},
    {DEF(kRecv271), GadgetCliRecv271Hooked},
    {DEF(kRecv272), GadgetCliRecv272Hooked},
    {DEF(kRecv273), GadgetCliRecv273Hooked},
    {DEF(kRecv274), GadgetCliRecv274Hooked},
    {DEF(kRecv275), GadgetCliRecv275Hooked},
    {DEF(kRecv276), GadgetCliRecv276Hooked},
    {DEF(kRecv277), GadgetCliRecv277Hooked},
    {DEF(kRecv278), GadgetCliRecv278Hooked},
    {DEF(kRecv279), GadgetCliRecv279Hooked},
    {DEF(kRecv280), GadgetCliRecv280Hooked},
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
// Lower priorities are constructed earlier across the program, and objects without the attribute
// come after them.
static GadgetCliMsgRegistration s_msgRegistration __attribute__((init_priority(206)));
