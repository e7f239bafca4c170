// Game messages of the item client.
#include "qv/item/cli/itemclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int ItemCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void ItemCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend108[] = {108, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend109[] = {109, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend110[] = {
    110, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend111[] = {111, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend112[] = {112, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend113[] = {113, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend114[] = {114, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend115[] = {115, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend116[] = {116, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend117[] = {117, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend118[] = {118, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend119[] = {119, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend120[] = {
    120, MSG_DEF_INT(1), MSG_DEF_STRUCT(6), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend121[] = {121, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend122[] = {122, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend123[] = {123, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend124[] = {
    124, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend126[] = {126, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend127[] = {127};
static const MsgFieldCmd kSend128[] = {128};
static const MsgFieldCmd kSend129[] = {129};
static const MsgFieldCmd kSend130[] = {130, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend131[] = {131, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend132[] = {132, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend133[] = {133, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend134[] = {134, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend135[] = {135, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend136[] = {136};
static const MsgFieldCmd kSend137[] = {137};
static const MsgFieldCmd kSend138[] = {138, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend139[] = {139, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend140[] = {140, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend141[] = {
    141, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_COUNT(4, 1), MSG_DEF_VARBLOB, MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend142[] = {142, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv312[] = {312, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv313[] = {313, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv314[] = {314, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv315[] = {
    315, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_STRING(8),
    MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv316[] = {316, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv317[] = {317, MSG_DEF_INT(4), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv318[] = {318, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv319[] = {319, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv320[] = {320, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv321[] = {
    321, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv322[] = {
    322, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv323[] = {323, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv324[] = {324, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv325[] = {325, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv326[] = {326, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv327[] = {327, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv328[] = {328, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv329[] = {
    329, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv330[] = {
    330, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv331[] = {331, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv332[] = {332, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv334[] = {
    334, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv335[] = {335, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv336[] = {336, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv337[] = {337, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv338[] = {338, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv339[] = {339, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv340[] = {340, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv341[] = {341, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv343[] = {
    343, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv344[] = {344, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv345[] = {345, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv346[] = {346, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv347[] = {
    347, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv348[] = {348, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv349[] = {349, MSG_DEF_INT(4), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv350[] = {350, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv351[] = {351, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv352[] = {
    352, MSG_DEF_INT(2), MSG_DEF_STRUCT(7), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv353[] = {353, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv354[] = {
    354, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv355[] = {
    355, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv356[] = {
    356, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(64), MSG_DEF_STRUCT(64),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv357[] = {
    357, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv358[] = {
    358, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(64), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv359[] = {
    359, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(3, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv360[] = {360};
static const MsgFieldCmd kRecv361[] = {361};
static const MsgFieldCmd kRecv362[] = {362};
static const MsgFieldCmd kRecv363[] = {363, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv364[] = {364, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv365[] = {365, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv366[] = {
    366, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(3, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv367[] = {367};
static const MsgFieldCmd kRecv368[] = {368};
static const MsgFieldCmd kRecv369[] = {369, MSG_DEF_INT(1)};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef ItemCliSendDefs[ITEM_CLI_SEND_MSGS] = {
    {DEF(kSend108)},
    {DEF(kSend109)},
    {DEF(kSend110)},
    {DEF(kSend111)},
    {DEF(kSend112)},
    {DEF(kSend113)},
    {DEF(kSend114)},
    {DEF(kSend115)},
    {DEF(kSend116)},
    {DEF(kSend117)},
    {DEF(kSend118)},
    {DEF(kSend119)},
    {DEF(kSend120)},
    {DEF(kSend121)},
    {DEF(kSend122)},
    {DEF(kSend123)},
    {DEF(kSend124)},
    {DEF(kSend126)},
    {DEF(kSend127)},
    {DEF(kSend128)},
    {DEF(kSend129)},
    {DEF(kSend130)},
    {DEF(kSend131)},
    {DEF(kSend132)},
    {DEF(kSend133)},
    {DEF(kSend134)},
    {DEF(kSend135)},
    {DEF(kSend136)},
    {DEF(kSend137)},
    {DEF(kSend138)},
    {DEF(kSend139)},
    {DEF(kSend140)},
    {DEF(kSend141)},
    {DEF(kSend142)},
};

const MsgRecvDef ItemCliRecvHandlers[ITEM_CLI_RECV_MSGS] = {
    {DEF(kRecv312), ItemCliRecvMsg},
    {DEF(kRecv313), ItemCliRecvMsg},
    {DEF(kRecv314), ItemCliRecvMsg},
    {DEF(kRecv315), ItemCliRecvMsg},
    {DEF(kRecv316), ItemCliRecvMsg},
    {DEF(kRecv317), ItemCliRecvMsg},
    {DEF(kRecv318), ItemCliRecvMsg},
    {DEF(kRecv319), ItemCliRecvMsg},
    {DEF(kRecv320), ItemCliRecvMsg},
    {DEF(kRecv321), ItemCliRecvMsg},
    {DEF(kRecv322), ItemCliRecvMsg},
    {DEF(kRecv323), ItemCliRecvMsg},
    {DEF(kRecv324), ItemCliRecvMsg},
    {DEF(kRecv325), ItemCliRecvMsg},
    {DEF(kRecv326), ItemCliRecvMsg},
    {DEF(kRecv327), ItemCliRecvMsg},
    {DEF(kRecv328), ItemCliRecvMsg},
    {DEF(kRecv329), ItemCliRecvMsg},
    {DEF(kRecv330), ItemCliRecvMsg},
    {DEF(kRecv331), ItemCliRecvMsg},
    {DEF(kRecv332), ItemCliRecvMsg},
    {DEF(kRecv334), ItemCliRecvMsg},
    {DEF(kRecv335), ItemCliRecvMsg},
    {DEF(kRecv336), ItemCliRecvMsg},
    {DEF(kRecv337), ItemCliRecvMsg},
    {DEF(kRecv338), ItemCliRecvMsg},
    {DEF(kRecv339), ItemCliRecvMsg},
    {DEF(kRecv340), ItemCliRecvMsg},
    {DEF(kRecv341), ItemCliRecvMsg},
    {DEF(kRecv343), ItemCliRecvMsg},
    {DEF(kRecv344), ItemCliRecvMsg},
    {DEF(kRecv345), ItemCliRecvMsg},
    {DEF(kRecv346), ItemCliRecvMsg},
    {DEF(kRecv347), ItemCliRecvMsg},
    {DEF(kRecv348), ItemCliRecvMsg},
    {DEF(kRecv349), ItemCliRecvMsg},
    {DEF(kRecv350), ItemCliRecvMsg},
    {DEF(kRecv351), ItemCliRecvMsg},
    {DEF(kRecv352), ItemCliRecvMsg},
    {DEF(kRecv353), ItemCliRecvMsg},
    {DEF(kRecv354), ItemCliRecvMsg},
    {DEF(kRecv355), ItemCliRecvMsg},
    {DEF(kRecv356), ItemCliRecvMsg},
    {DEF(kRecv357), ItemCliRecvMsg},
    {DEF(kRecv358), ItemCliRecvMsg},
    {DEF(kRecv359), ItemCliRecvMsg},
    {DEF(kRecv360), ItemCliRecvMsg},
    {DEF(kRecv361), ItemCliRecvMsg},
    {DEF(kRecv362), ItemCliRecvMsg},
    {DEF(kRecv363), ItemCliRecvMsg},
    {DEF(kRecv364), ItemCliRecvMsg},
    {DEF(kRecv365), ItemCliRecvMsg},
    {DEF(kRecv366), ItemCliRecvMsg},
    {DEF(kRecv367), ItemCliRecvMsg},
    {DEF(kRecv368), ItemCliRecvMsg},
    {DEF(kRecv369), ItemCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct ItemCliMsgRegistration {
    ItemCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, ItemCliSendDefs, ITEM_CLI_SEND_MSGS, ItemCliRecvHandlers,
                           ITEM_CLI_RECV_MSGS);
    }
};
static ItemCliMsgRegistration s_msgRegistration __attribute__((init_priority(208)));
