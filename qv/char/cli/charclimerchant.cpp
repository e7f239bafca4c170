// Merchant and list messages.  List pieces append to the context's two
// integer lists (accumIntList 0 and 1); a closing message hands them to the
// windows as (count, pointer) and sets their counts to 0, keeping the
// storage for the next list.  A merchant page opens in two steps: 0xC5
// names the merchant agent and marks it valid, then an open message
// broadcasts a CharMerchantOpenRecord with that agent and flag and clears
// the flag.  The source agent and its flag are one copy for the whole
// program, not per context.
//
// Server data that breaks the lists' rules (a trader quote with lists of
// unequal counts, a list-carrying page with no list) and service indexes
// past the merchant window's pages are logged and dropped; the lists are
// emptied as the message would have emptied them.
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charclion.h"

#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"

namespace {

// Gathers id lists from several server messages and turns closing and open messages into records
// broadcast to the frames. A record lives on the handler's stack and points straight into the list
// storage or the message data, so each list is emptied only after its broadcast. For a merchant
// page, CharMerchantBegin checks the service index and fills the header, the handler fills the
// union member that belongs to its message, and CharMerchantOpen broadcasts the record and uses up
// the source flag.
uint32_t s_merchantSourceAgent;
uint32_t s_merchantSourceValid;

// Pieces join in order of arrival behind what the list already holds. With a count of 0 the values
// are not read.
void CharMerchantAppend(TArray<uint32_t>* list, uint32_t count, const uint32_t* values) {
    for (uint32_t i = 0; i < count; ++i)
        list->Add(values[i]);
}

// The next piece starts again at index 0 and overwrites the old values, so a pointer handed out in
// a record must not be kept past this call.
void CharMerchantEmpty(TArray<uint32_t>* list) {
    list->SetCount(0);
}

// The record's header, or false (with a log line) for a service index past
// the merchant window's pages.
bool CharMerchantBegin(CharMerchantOpenRecord* record, uint32_t service, uint32_t value, const char* handler) {
    // Indexes 0 to 16 pass. On a refusal the record is not filled and must not be broadcast; the
    // source flag stays set for a later page.
    if (service >= CHAR_MERCHANT_SERVICES) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(%u): no merchant service %u, dropped", handler, service, service);
        return false;
    }
    *record = CharMerchantOpenRecord();
    record->service = service;
    // The agent is copied even when the flag is 0, so only sourceValid tells a freshly named agent
    // from one left over from an earlier page.
    record->sourceAgent = s_merchantSourceAgent;
    record->value = value;
    record->sourceValid = s_merchantSourceValid;
    return true;
}

void CharMerchantOpen(const CharMerchantOpenRecord& record) {
    FrameBroadcastMessage(CHAR_UI_MERCHANT_OPEN, (uintptr_t)&record, 0);
    // Cleared after the broadcast, so receivers that call CharCliIsMerchantSourceValid still see
    // the flag of this page. The agent itself is kept.
    s_merchantSourceValid = 0;
}

}  // namespace

// Stays at the last named agent after its page has opened, and is 0 until one is named.
uint32_t CharCliGetMerchantSourceAgent() {
    return s_merchantSourceAgent;
}

bool CharCliIsMerchantSourceValid() {
    return s_merchantSourceValid != 0;
}

// ---- list pieces --------------------------------------------------------------

void CharCliOnIntListAppend(uint32_t count, const uint32_t* values) {
    CharMerchantAppend(&CharCliGetContext()->accumIntList[0], count, values);
}

void CharCliOnIntList2Append(uint32_t count, const uint32_t* values) {
    CharMerchantAppend(&CharCliGetContext()->accumIntList[1], count, values);
}

// Any nonzero second selects list 1, and 0 selects list 0.
void CharCliOnIntListAppendTo(uint32_t second, uint32_t count, const uint32_t* values) {
    CharMerchantAppend(&CharCliGetContext()->accumIntList[second ? 1 : 0], count, values);
}

// ---- closing messages -----------------------------------------------------------

void CharCliOnUnlockItemList(uint32_t value) {
    TArray<uint32_t>& list = CharCliGetContext()->accumIntList[0];
    // An empty list is still announced, with count 0. List 1 takes no part in this message and
    // keeps its values.
    const CharUiIdList record = {value, list.Count(), list.Ptr()};
    FrameBroadcastMessage(CHAR_UI_UNLOCK_ITEM_LIST, (uintptr_t)&record, 0);
    // The context is asked for again because the broadcast's receivers have run since the list was
    // looked up.
    CharMerchantEmpty(&CharCliGetContext()->accumIntList[0]);
}

void CharCliOnTraderQuoteList(uint32_t value) {
    TArray<uint32_t>* lists = CharCliGetContext()->accumIntList;
    // Values pair up by index under a single count, so with 3 ids and 2 values a receiver would
    // read past the end of the shorter list.
    if (lists[0].Count() != lists[1].Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnTraderQuoteList(%u): lists of %u and %u values differ, dropped", value,
               lists[0].Count(), lists[1].Count());
    } else {
        const CharUiQuoteList record = {value, lists[0].Count(), lists[0].Ptr(), lists[1].Ptr()};
        FrameBroadcastMessage(CHAR_UI_TRADER_QUOTE_LIST, (uintptr_t)&record, 0);
        lists = CharCliGetContext()->accumIntList;
    }
    // Both the dropped and the broadcast quote end here; leftovers would otherwise shift the pairs
    // of the next quote.
    CharMerchantEmpty(&lists[0]);
    CharMerchantEmpty(&lists[1]);
}

void CharCliOnUnlockSkillList(uint32_t value) {
    TArray<uint32_t>* lists = CharCliGetContext()->accumIntList;
    // The two lists are independent here: each has its own count, and they may differ.
    const CharUiSkillUnlockList record = {value, lists[0].Count(), lists[0].Ptr(), lists[1].Count(), lists[1].Ptr()};
    FrameBroadcastMessage(CHAR_UI_UNLOCK_SKILL_LIST, (uintptr_t)&record, 0);
    lists = CharCliGetContext()->accumIntList;
    CharMerchantEmpty(&lists[0]);
    CharMerchantEmpty(&lists[1]);
}

void CharCliOnIntListPairs() {
    TArray<uint32_t>* lists = CharCliGetContext()->accumIntList;
    // List 1 fills the leading fields and list 0 the trailing ones, so the initialiser's order
    // must follow the struct's.
    const CharUiListPairs record = {lists[1].Count(), lists[1].Ptr(), lists[0].Count(), lists[0].Ptr()};
    FrameBroadcastMessage(CHAR_UI_LIST_PAIRS, (uintptr_t)&record, 0);
    lists = CharCliGetContext()->accumIntList;
    CharMerchantEmpty(&lists[0]);
    CharMerchantEmpty(&lists[1]);
}

void CharCliOnHeroUnlockList(uint32_t value, uint32_t count, const CharHeroUnlockEntry* entries) {
    // The entries arrive whole in one message, so the pointer is passed through and the integer
    // lists are not touched.
    const CharUiHeroUnlockList record = {value, count, entries};
    FrameBroadcastMessage(CHAR_UI_HERO_UNLOCK_LIST, (uintptr_t)&record, 0);
}

// ---- merchant pages -------------------------------------------------------------

void CharCliOnMerchantAgent(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    // The server can name a merchant before any character is controlled; then nobody turns, but
    // the agent is still recorded.
    if (context->playerControlledChar)
        CharObjFaceAgent(context->playerControlledChar, agent);
    s_merchantSourceAgent = agent;
    // Holds until a page opens. A second agent named before that simply replaces the first.
    s_merchantSourceValid = 1;
}

void CharCliOnMerchantOpen(uint32_t value, uint32_t value2) {
    CharMerchantOpenRecord record;
    if (CharMerchantBegin(&record, value, value2, "CharCliOnMerchantOpen"))
        CharMerchantOpen(record);
}

void CharCliOnMerchantOpenData(uint32_t value, uint32_t value2, uint32_t count, const uint32_t* values) {
    CharMerchantOpenRecord record;
    if (!CharMerchantBegin(&record, value, value2, "CharCliOnMerchantOpenData"))
        return;
    // Points at the message's own values, not at a collected list, so there is nothing to empty
    // afterwards.
    record.data.count = count;
    record.data.values = values;
    CharMerchantOpen(record);
}

void CharCliOnMerchantOpenPair(uint32_t value, uint32_t value2, uint32_t value3) {
    CharMerchantOpenRecord record;
    if (!CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenPair"))
        return;
    record.pair.a = value2;
    record.pair.b = value3;
    CharMerchantOpen(record);
}

void CharCliOnMerchantOpenByte(uint32_t value, uint32_t value2) {
    CharMerchantOpenRecord record;
    if (!CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenByte"))
        return;
    // The other union members share this storage; a receiver has to know from the service which
    // one was filled.
    record.byte.b = value2;
    CharMerchantOpen(record);
}

void CharCliOnMerchantOpenFloat(uint32_t value, float value2) {
    CharMerchantOpenRecord record;
    if (CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenFloat")) {
        TArray<uint32_t>& list = CharCliGetContext()->accumIntList[0];
        record.factor.factor = value2;
        record.factor.count = list.Count();
        record.factor.values = list.Ptr();
        CharMerchantOpen(record);
    }
    // Outside the check, so a page refused for its service index also uses up the list.
    CharMerchantEmpty(&CharCliGetContext()->accumIntList[0]);
}

void CharCliOnMerchantOpenList(uint32_t value, const wchar_t* text) {
    CharMerchantOpenRecord record;
    TArray<uint32_t>& list = CharCliGetContext()->accumIntList[0];
    // Also guards the code below: for an empty list, Count() - 1 would wrap to 4294967295 and
    // list[0] would not exist.
    if (!list.Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnMerchantOpenList(%u): no list was sent, dropped", value);
    } else if (CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenList")) {
        record.list.one = 1.0f;
        // A list of 70, 5, 6 gives first 70, count 2 and values pointing at the 5.
        record.list.count = list.Count() - 1;
        record.list.values = list.Ptr() + 1;
        record.list.text = text;
        record.list.first = list[0];
        CharMerchantOpen(record);
    }
    CharMerchantEmpty(&CharCliGetContext()->accumIntList[0]);
}

void CharCliOnMerchantOpenFlagged(uint32_t value) {
    // Any other service is passed over without a log line, yet its list is still emptied below.
    if (value == CHAR_TRANSACTION_LEARN_SKILL) {
        const TArray<uint32_t>& list = CharCliGetContext()->accumIntList[0];
        // Declared ahead of the record and in the same block, so the array outlives the broadcast
        // that points at it.
        std::vector<CharSkillOffer> offers(list.Count());
        // The word 0x80000005 becomes skill 5 with flag 1, and 0x00000005 becomes skill 5 with
        // flag 0.
        for (unsigned i = 0; i < list.Count(); ++i)
            offers[i] = {list[i] & 0x7FFFFFFF, list[i] >> 31};
        CharMerchantOpenRecord record;
        // The result needs no check, since service 10 is below the limit of 17.
        CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenFlagged");
        record.skills.count = (uint32_t)offers.size();
        record.skills.offers = offers.empty() ? nullptr : offers.data();
        CharMerchantOpen(record);
    }
    CharMerchantEmpty(&CharCliGetContext()->accumIntList[0]);
}

void CharCliOnMerchantOpenTyped(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4) {
    if (value != CHAR_TRANSACTION_TRADE_BUY && value != CHAR_TRANSACTION_TRADE_SELL)
        return;
    CharMerchantOpenRecord record;
    CharMerchantBegin(&record, value, 0, "CharCliOnMerchantOpenTyped");
    // For a sale x keeps the 0 from the record's reset and value4 is ignored; only a purchase
    // carries it.
    record.typed.v = value2;
    record.typed.w = value3;
    if (value == CHAR_TRANSACTION_TRADE_BUY)
        record.typed.x = value4;
    CharMerchantOpen(record);
}

// ---- other merchant notices ---------------------------------------------------------

void CharCliOnMerchantValue(uint32_t value, uint32_t value2) {
    const CharUiMerchantValue record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_MERCHANT_VALUE, (uintptr_t)&record, 0);
}

void CharCliOnMerchantCode(uint32_t value) {
    // Passes the address of the parameter, which ends when this handler returns.
    FrameBroadcastMessage(CHAR_UI_MERCHANT_CODE, (uintptr_t)&value, 0);
}

void CharCliOnMerchantService(uint32_t value, uint32_t value2) {
    const CharUiMerchantService record = {CHAR_TRANSACTION_UNLOCK_ITEM, value, value2};
    FrameBroadcastMessage(CHAR_UI_MERCHANT_SERVICE, (uintptr_t)&record, 0);
}

void CharCliOnTraderValue(uint32_t value, uint32_t value2) {
    // Uses the same record type as CharCliOnMerchantValue; receivers tell the two apart by the
    // message id.
    const CharUiMerchantValue record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_TRADER_VALUE, (uintptr_t)&record, 0);
}
