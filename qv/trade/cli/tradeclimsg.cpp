// Game messages of the trade client: the send and receive definitions and
// the handlers of the ten messages the server sends (ids 0-9).
//
// Each handler reads its unpacked record, applies it to the trade context and
// tells the trade window through a global UI message.  The result of a
// request (message 1) and a partner's item (message 4) count only while a
// trade is open; a code the client does not know, a status other than the
// offer count (message 2), a partner that cannot be a player (messages 0
// and 5) and a partner's item past the most an offer holds are logged and
// the message ignored.  Every handler returns 1: no trade message
// drops the connection.
#include "qv/trade/cli/tradeclimsg.h"

#include "base/rtl/log.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/char/cli/charcliint.h"
#include "qv/trade/cli/tradecliint.h"

static MsgDispatchProc s_recvHook;

void TradeCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend0[] = {0, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend1[] = {1};
static const MsgFieldCmd kSend2[] = {2, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend3[] = {3, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend4[] = {4};
static const MsgFieldCmd kSend5[] = {5, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend6[] = {6};
static const MsgFieldCmd kSend7[] = {7};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv0[] = {0, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv1[] = {1, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv2[] = {2, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv3[] = {3, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv4[] = {4, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv5[] = {5, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv6[] = {6};
static const MsgFieldCmd kRecv7[] = {7};
static const MsgFieldCmd kRecv8[] = {8};
static const MsgFieldCmd kRecv9[] = {9};

// ---- handlers ------------------------------------------------------------------

namespace {

enum : uint32_t {
    TRADE_SEND_ECHO = 0,
    TRADE_STACK_MAX = 250,              // the most items of one stack

    TRADE_RESULT_DONE = 0,
    TRADE_RESULT_REFUSED = 1,
    TRADE_RESULT_OVER = 2,
    TRADE_RESULT_3 = 3,
};

TradeClientContext* TradeMsgBegin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return TradeCliGetContext();
}

// Message 0 and 5: the partner is a player id, which never carries the
// class bits of the other agents' ids (the trade window names the partner).
bool TradePartnerValid(unsigned id, uint32_t partner) {
    if (partner & CHAR_CLASS_BASE_MASK) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message %u: partner %#x is not a player; ignored", id, partner);
        return false;
    }
    return true;
}

// Message 0 and 5: a trade opens.
void TradeOpened(TradeClientContext* context, uint32_t initiated, uint32_t value) {
    context->flags |= TRADE_FLAG_OPEN;
    TradeBroadcast(TRADE_UI_OPENED, {initiated, value});
}

int TradeCliRecv0(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32();
    if (!TradePartnerValid(0, value))
        return 1;
    // The server waits for its value back before the trade goes on.
    if (MsgConn* conn = GcGetGameConn()) {
        const uint32_t echo[2] = {TRADE_SEND_ECHO, value};
        MsgConnSendPacked(conn, sizeof(echo), echo);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 0: no game connection to answer on");
    }
    TradeOpened(context, 1, value);
    return 1;
}

void TradeResultDone(TradeClientContext* context) {
    const uint32_t itemId = context->requestValue1;
    switch (context->request) {
        case TRADE_REQUEST_ADD_ITEM:
            TradeOfferAppend(&context->ownOffer, itemId, context->requestValue2);
            TradeBroadcast(TRADE_UI_ITEM_ADDED, {itemId});
            break;
        case TRADE_REQUEST_SUBMIT:
            context->flags &= ~(TRADE_FLAG_GOLD | TRADE_FLAG_CANCEL);
            break;
        case TRADE_REQUEST_REMOVE_ITEM: {
            const int index = TradeOfferFind(&context->ownOffer, itemId);
            if (index >= 0) {
                context->ownOffer.items.erase(context->ownOffer.items.begin() + index);
                TradeBroadcast(TRADE_UI_ITEM_REMOVED, {itemId});
            }
            break;
        }
        case TRADE_REQUEST_ACCEPT:
            context->flags &= ~TRADE_FLAG_GOLD;
            break;
        case TRADE_REQUEST_GOLD:
            context->ownOffer.gold = context->requestValue1;
            break;
        default:
            break;
    }
    context->requestValue1 = 0;
    context->requestValue2 = 0;
    context->request = TRADE_REQUEST_NONE;
    TradeBroadcastNone(TRADE_UI_DONE);
}

void TradeResultRefused(TradeClientContext* context) {
    switch (context->request) {
        case TRADE_REQUEST_CANCEL:
            context->flags &= ~TRADE_FLAG_CANCEL;
            break;
        case TRADE_REQUEST_GOLD:
            context->flags &= ~TRADE_FLAG_GOLD;
            break;
        default:
            break;
    }
    context->requestValue1 = 0;
    context->requestValue2 = 0;
    context->request = TRADE_REQUEST_NONE;
    TradeBroadcastNone(TRADE_UI_REFUSED);
}

int TradeCliRecv1(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t code = r.U32();
    if (!(context->flags & TRADE_FLAG_OPEN)) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 1: result %u with no trade open; ignored", code);
        return 1;
    }
    switch (code) {
        case TRADE_RESULT_DONE: TradeResultDone(context); break;
        case TRADE_RESULT_REFUSED: TradeResultRefused(context); break;
        case TRADE_RESULT_OVER: TradeEnd(context, TRADE_UI_TRADE_OVER); break;
        case TRADE_RESULT_3: TradeBroadcastNone(TRADE_UI_RESULT3); break;
        default:
            LogMsg(LOG_SEVERITY_WARNING, "Trade message 1: unknown result %u; ignored", code);
            break;
    }
    return 1;
}

int TradeCliRecv2(const void* msg, void* user) {
    TradeMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t status = r.U32(), count = r.U32();
    if (status != TRADE_STATUS_OFFER_COUNT) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 2: status %u (count %u) is not the offer count; ignored",
               status, count);
        return 1;
    }
    TradeBroadcast(TRADE_UI_OFFER_COUNT, {count});
    return 1;
}

// The partner submitted its offer; the value is the offer's gold (the
// items came before it with message 4).  The own flags word stays.
int TradeCliRecv3(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    MsgReader r(msg);
    context->partnerOffer.gold = r.U32();
    TradeBroadcastNone(TRADE_UI_PARTNER_SUBMITTED);
    return 1;
}

int TradeCliRecv4(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t itemId = r.U32(), quantity = r.U32();
    if (!(context->flags & TRADE_FLAG_OPEN)) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 4: item %u with no trade open; ignored", itemId);
        return 1;
    }
    if (context->partnerOffer.items.size() >= TRADE_OFFER_ITEMS_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 4: item %u past the %u items an offer holds; ignored", itemId,
               (unsigned)TRADE_OFFER_ITEMS_MAX);
        return 1;
    }
    // The offer shows as item slots, whose counts stop at a stack's size.
    if (quantity > TRADE_STACK_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Trade message 4: item %u offered %u times, more than a stack; ignored", itemId,
               quantity);
        return 1;
    }
    TradeOfferAppend(&context->partnerOffer, itemId, quantity);
    return 1;
}

int TradeCliRecv5(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t partner = r.U32();
    if (TradePartnerValid(5, partner))
        TradeOpened(context, 0, partner);
    return 1;
}

int TradeCliRecv6(const void* msg, void* user) {
    TradeMsgBegin(msg, user);
    TradeBroadcastNone(TRADE_UI_MSG6);
    return 1;
}

int TradeCliRecv7(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    TradeOfferClear(&context->partnerOffer);
    context->flags &= ~TRADE_FLAG_CANCEL;
    TradeBroadcastNone(TRADE_UI_PARTNER_CLEARED);
    return 1;
}

int TradeCliRecv8(const void* msg, void* user) {
    TradeClientContext* context = TradeMsgBegin(msg, user);
    TradeOfferClear(&context->partnerOffer);
    TradeBroadcastNone(TRADE_UI_PARTNER_CLEARED);
    return 1;
}

int TradeCliRecv9(const void* msg, void* user) {
    TradeEnd(TradeMsgBegin(msg, user), TRADE_UI_ENDED);
    return 1;
}

}  // namespace

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef TradeCliSendDefs[TRADE_CLI_SEND_MSGS] = {
    {DEF(kSend0)},
    {DEF(kSend1)},
    {DEF(kSend2)},
    {DEF(kSend3)},
    {DEF(kSend4)},
    {DEF(kSend5)},
    {DEF(kSend6)},
    {DEF(kSend7)},
};

const MsgRecvDef TradeCliRecvHandlers[TRADE_CLI_RECV_MSGS] = {
    {DEF(kRecv0), TradeCliRecv0},
    {DEF(kRecv1), TradeCliRecv1},
    {DEF(kRecv2), TradeCliRecv2},
    {DEF(kRecv3), TradeCliRecv3},
    {DEF(kRecv4), TradeCliRecv4},
    {DEF(kRecv5), TradeCliRecv5},
    {DEF(kRecv6), TradeCliRecv6},
    {DEF(kRecv7), TradeCliRecv7},
    {DEF(kRecv8), TradeCliRecv8},
    {DEF(kRecv9), TradeCliRecv9},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct TradeCliMsgRegistration {
    TradeCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, TradeCliSendDefs, TRADE_CLI_SEND_MSGS, TradeCliRecvHandlers,
                           TRADE_CLI_RECV_MSGS);
    }
};
static TradeCliMsgRegistration s_msgRegistration __attribute__((init_priority(211)));
