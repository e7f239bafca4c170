// The trade client's context and the operations its request functions
// (tradecli.cpp) and receive handlers (tradeclimsg.cpp) share.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <vector>

#include "qv/trade/cli/tradecli.h"

struct TradeOffer {
    uint32_t gold = 0;
    std::vector<TradeOfferItem> items;    // grows by 32 items at a time
};

struct TradeClientContext {
    uint32_t flags = 0;                   // TRADE_FLAG_*
    uint32_t request = TRADE_REQUEST_NONE;
    uint32_t requestValue1 = 0;           // item id or gold of the pending request
    uint32_t requestValue2 = 0;           // quantity of the pending request
    TradeOffer ownOffer;
    TradeOffer partnerOffer;
    wchar_t* partnerName = nullptr;       // heap copy, or null
};

// The context of the current property context, created on first use.
TradeClientContext* TradeCliGetContext();

void TradeBroadcast(unsigned msgId, std::initializer_list<uint32_t> words);
void TradeBroadcastNone(unsigned msgId);

void TradeOfferAppend(TradeOffer* offer, uint32_t itemId, uint32_t quantity);
// Index of the item in the offer, or -1.
int TradeOfferFind(const TradeOffer* offer, uint32_t itemId);
void TradeOfferClear(TradeOffer* offer);

// The trade is over: TRADE_UI_ITEM_REMOVED for every own item, then
// uiMsgId; the flags, the pending request and both offers are cleared.
void TradeEnd(TradeClientContext* context, unsigned uiMsgId);
