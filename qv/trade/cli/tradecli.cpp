// The trade client's context, its request functions and the offers.
//
// A trade opens when the server sends message 0 or 5 and ends with message 9
// or the result "trade over"; in between the trade window sends one request
// at a time.  A request records what it asked for (the request kind and up
// to two values) and sends its message; the server's result (message 1,
// tradeclimsg.cpp) applies or drops what was asked and frees the slot for
// the next request.  The own offer changes only on a result, so it always
// shows what the server has agreed to; the partner's offer follows the
// server's messages 4, 7 and 8.
//
// The state bits guard the order of the trade's steps: TRADE_FLAG_GOLD
// between a gold offer and its accept, TRADE_FLAG_CANCEL between message 7
// and the submit.  Message 3 from the server replaces the whole flags word.
#include "qv/trade/cli/tradecli.h"

#include <new>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/trade/cli/tradecliint.h"

namespace {

enum : uint32_t {
    TRADE_SEND_LEAVE = 1,
    TRADE_SEND_ADD_ITEM = 2,
    TRADE_SEND_GOLD = 3,
    TRADE_SEND_SUBMIT = 4,
    TRADE_SEND_REMOVE_ITEM = 5,
    TRADE_SEND_ACCEPT = 6,
    TRADE_SEND_CANCEL = 7,

    TRADE_OFFER_GROWTH = 32,
};

void TradeFreeName(TradeClientContext* context) {
    if (context->partnerName)
        FREE(context->partnerName);
    context->partnerName = nullptr;
}

uintptr_t TradePropCreate() {
    return (uintptr_t) new (std::nothrow) TradeClientContext;
}

void TradePropDestroy(uintptr_t value) {
    TradeClientContext* context = (TradeClientContext*)value;
    if (!context)
        return;
    TradeFreeName(context);
    delete context;
    PropSet(PROP_SLOT_TRADE, 0);
}

struct TradePropRegistration {
    TradePropRegistration() {
        PropRegisterCreate(PROP_SLOT_TRADE, TradePropCreate);
        PropRegisterDestroy(PROP_SLOT_TRADE, TradePropDestroy);
    }
};
const TradePropRegistration s_registration;

// A request may start: none is waiting for its result.
bool TradeMayRequest(TradeClientContext* context) {
    return context->request == TRADE_REQUEST_NONE;
}

// The game connection a request goes out on; null (logged) without one,
// as after the server has closed it under an open trade window.
MsgConn* TradeConn(const char* what) {
    MsgConn* conn = GcGetGameConn();
    if (!conn)
        LogMsg(LOG_SEVERITY_WARNING, "%s: no game connection; nothing sent", what);
    return conn;
}

void TradeSend(MsgConn* conn, std::initializer_list<uint32_t> words) {
    uint32_t record[3] = {};
    unsigned n = 0;
    for (uint32_t w : words)
        if (n < 3)
            record[n++] = w;
    MsgConnSendPacked(conn, n * 4, record);
}

void TradeGetOffer(const TradeOffer& offer, uint32_t* gold, unsigned* count, const TradeOfferItem** items) {
    if (gold)
        *gold = offer.gold;
    if (count)
        *count = (unsigned)offer.items.size();
    if (items)
        *items = offer.items.empty() ? nullptr : offer.items.data();
}

}  // namespace

TradeClientContext* TradeCliGetContext() {
    TradeClientContext* context = (TradeClientContext*)PropGet(PROP_SLOT_TRADE);
    if (!context) {
        context = (TradeClientContext*)TradePropCreate();
        PropSet(PROP_SLOT_TRADE, (uintptr_t)context);
    }
    return context;
}

// ---- shared with the handlers -------------------------------------------------

void TradeBroadcast(unsigned msgId, std::initializer_list<uint32_t> words) {
    uint32_t record[2] = {};
    unsigned n = 0;
    for (uint32_t w : words)
        if (n < 2)
            record[n++] = w;
    FrameBroadcastMessage(msgId, (uintptr_t)record, 0);
}

void TradeBroadcastNone(unsigned msgId) {
    FrameBroadcastMessage(msgId, 0, 0);
}

void TradeOfferAppend(TradeOffer* offer, uint32_t itemId, uint32_t quantity) {
    // The first block holds every offer the window can show; past it the
    // list doubles, so a long list is copied a bounded number of times per
    // item, never once per block.
    if (offer->items.size() == offer->items.capacity())
        offer->items.reserve(offer->items.capacity() < TRADE_OFFER_GROWTH ? (size_t)TRADE_OFFER_GROWTH
                                                                          : offer->items.capacity() * 2);
    offer->items.push_back({itemId, quantity});
}

int TradeOfferFind(const TradeOffer* offer, uint32_t itemId) {
    for (size_t i = 0; i < offer->items.size(); ++i)
        if (offer->items[i].itemId == itemId)
            return (int)i;
    return -1;
}

void TradeOfferClear(TradeOffer* offer) {
    offer->gold = 0;
    offer->items.clear();
}

void TradeEnd(TradeClientContext* context, unsigned uiMsgId) {
    // The list is copied: a frame that hears of an item may ask for the offer.
    const std::vector<TradeOfferItem> own = context->ownOffer.items;
    for (const TradeOfferItem& item : own)
        TradeBroadcast(TRADE_UI_ITEM_REMOVED, {item.itemId});
    TradeBroadcastNone(uiMsgId);
    context->flags = 0;
    context->request = TRADE_REQUEST_NONE;
    context->requestValue1 = 0;
    context->requestValue2 = 0;
    TradeOfferClear(&context->ownOffer);
    TradeOfferClear(&context->partnerOffer);
}

// ---- requests ------------------------------------------------------------------

int TradeCliLeave() {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context))
        return 0;
    if (!(context->flags & TRADE_FLAG_OPEN))
        return 1;
    MsgConn* conn = TradeConn("TradeCliLeave");
    if (!conn)
        return 0;
    context->request = TRADE_REQUEST_LEAVE;
    TradeSend(conn, {TRADE_SEND_LEAVE});
    return 1;
}

bool TradeCliCancel() {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context))
        return false;
    MsgConn* conn = TradeConn("TradeCliCancel");
    if (!conn)
        return false;
    context->flags |= TRADE_FLAG_CANCEL;
    context->request = TRADE_REQUEST_CANCEL;
    TradeSend(conn, {TRADE_SEND_CANCEL});
    return true;
}

bool TradeCliSetItemOffer(unsigned itemId, unsigned quantity) {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context))
        return false;
    if (quantity > TRADE_QUANTITY_MAX) {
        // The message would carry only the low byte: the server would add
        // another quantity than the offer then shows.
        LogMsg(LOG_SEVERITY_WARNING, "TradeCliSetItemOffer: quantity %u of item %u above %u; nothing sent",
               quantity, itemId, (unsigned)TRADE_QUANTITY_MAX);
        return false;
    }
    MsgConn* conn = TradeConn("TradeCliSetItemOffer");
    if (!conn)
        return false;
    context->request = TRADE_REQUEST_ADD_ITEM;
    context->requestValue1 = itemId;
    context->requestValue2 = quantity;
    TradeSend(conn, {TRADE_SEND_ADD_ITEM, itemId, quantity});
    return true;
}

bool TradeCliSubmitOffer() {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context) || !(context->flags & TRADE_FLAG_CANCEL))
        return false;
    MsgConn* conn = TradeConn("TradeCliSubmitOffer");
    if (!conn)
        return false;
    context->request = TRADE_REQUEST_SUBMIT;
    TradeSend(conn, {TRADE_SEND_SUBMIT});
    return true;
}

bool TradeCliRemoveItemOffer(unsigned itemId) {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context))
        return false;
    const int index = TradeOfferFind(&context->ownOffer, itemId);
    if (index < 0)
        return false;
    MsgConn* conn = TradeConn("TradeCliRemoveItemOffer");
    if (!conn)
        return false;
    const uint32_t quantity = context->ownOffer.items[index].quantity;
    context->request = TRADE_REQUEST_REMOVE_ITEM;
    context->requestValue1 = itemId;
    context->requestValue2 = quantity;
    TradeSend(conn, {TRADE_SEND_REMOVE_ITEM, itemId, quantity});
    return true;
}

bool TradeCliAccept() {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context) || !(context->flags & TRADE_FLAG_GOLD))
        return false;
    MsgConn* conn = TradeConn("TradeCliAccept");
    if (!conn)
        return false;
    context->request = TRADE_REQUEST_ACCEPT;
    TradeSend(conn, {TRADE_SEND_ACCEPT});
    return true;
}

bool TradeCliSetGoldOffer(unsigned gold) {
    TradeClientContext* context = TradeCliGetContext();
    if (!TradeMayRequest(context) || (context->flags & TRADE_FLAG_GOLD))
        return false;
    MsgConn* conn = TradeConn("TradeCliSetGoldOffer");
    if (!conn)
        return false;
    context->flags |= TRADE_FLAG_GOLD;
    context->request = TRADE_REQUEST_GOLD;
    context->requestValue1 = gold;
    TradeSend(conn, {TRADE_SEND_GOLD, gold});
    return true;
}

// ---- reads ---------------------------------------------------------------------

bool TradeCliIsRequestPending() {
    return TradeCliGetContext()->request != TRADE_REQUEST_NONE;
}

void TradeCliGetOffer(uint32_t* gold, unsigned* count, const TradeOfferItem** items) {
    TradeGetOffer(TradeCliGetContext()->ownOffer, gold, count, items);
}

void TradeCliGetOffer2(uint32_t* gold, unsigned* count, const TradeOfferItem** items) {
    TradeGetOffer(TradeCliGetContext()->partnerOffer, gold, count, items);
}

void TradeCliSetText(const wchar_t* text) {
    TradeClientContext* context = TradeCliGetContext();
    TradeFreeName(context);
    if (text)
        context->partnerName = StrDup(text);
}

bool TradeCliIsPartnerName(const wchar_t* text) {
    const wchar_t* name = TradeCliGetContext()->partnerName;
    return text && name && StrCmp(text, name) == 0;
}

void TradeCliReset() {
    TradeClientContext* context = TradeCliGetContext();
    TradeOfferClear(&context->ownOffer);
    TradeOfferClear(&context->partnerOffer);
    context->flags = 0;
    context->request = TRADE_REQUEST_NONE;
    context->requestValue1 = 0;
    context->requestValue2 = 0;
}

