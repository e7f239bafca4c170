// Merchant and list messages: the id lists the server sends in pieces and
// hands over with one closing message, and the open record of a merchant
// page (the merchant agent named first, then the service and its data).
// Every record, and every list or text it points at, is valid only during
// its broadcast.
#pragma once
#include <stdint.h>

#include "qv/char/charclimsg.h"

enum : unsigned {
    CHAR_UI_LIST_PAIRS = 0x10000052,        // CharUiListPairs
    CHAR_UI_MERCHANT_OPEN = 0x100000B3,     // CharMerchantOpenRecord
    CHAR_UI_MERCHANT_VALUE = 0x100000B4,    // CharUiMerchantValue {byte, value}
    CHAR_UI_HERO_UNLOCK_LIST = 0x100000B5,  // CharUiHeroUnlockList
    CHAR_UI_UNLOCK_ITEM_LIST = 0x100000B6,  // CharUiIdList
    CHAR_UI_TRADER_QUOTE_LIST = 0x100000B7, // CharUiQuoteList
    CHAR_UI_UNLOCK_SKILL_LIST = 0x100000B8, // CharUiSkillUnlockList
    CHAR_UI_MERCHANT_CODE = 0x100000B9,     // pointer to the byte
    CHAR_UI_MERCHANT_SERVICE = 0x100000BA,  // CharUiMerchantService {15, a, b}
    CHAR_UI_TRADER_VALUE = 0x100000BB,      // CharUiMerchantValue {a, b}

    // Merchant services (the pages of the merchant window).
    CHAR_MERCHANT_NAME_CHANGE = 0,
    CHAR_TRANSACTION_BUY = 1,
    CHAR_TRANSACTION_COLLECT = 2,
    CHAR_TRANSACTION_CRAFT = 3,
    CHAR_TRANSACTION_CUSTOMIZE = 4,
    CHAR_TRANSACTION_GUILD_ADD_SERVICE = 5,
    CHAR_TRANSACTION_GUILD_ADJUST_FACTION = 6,
    CHAR_MERCHANT_NO_SERVICE = 7,
    CHAR_TRANSACTION_GUILD_REGISTER = 8,
    CHAR_TRANSACTION_GUILD_TABARD = 9,
    CHAR_TRANSACTION_LEARN_SKILL = 10,
    CHAR_TRANSACTION_SELL = 11,
    CHAR_TRANSACTION_TRADE_BUY = 12,
    CHAR_TRANSACTION_TRADE_SELL = 13,
    CHAR_MERCHANT_HERO_UNLOCK = 14,
    CHAR_TRANSACTION_UNLOCK_ITEM = 15,
    CHAR_TRANSACTION_UNLOCK_SKILL = 16,
    CHAR_MERCHANT_SERVICES = 17,
};

// A skill a merchant teaches: the low 31 bits of the server's word and its
// top bit.
struct CharSkillOffer {
    uint32_t skillId;
    uint32_t flag;
};

// The open record of a merchant page.  The header is the same for every
// message; what follows it depends on the message that opened the page.
struct CharMerchantOpenRecord {
    uint32_t service;           // CHAR_TRANSACTION_... or another service index
    uint32_t sourceAgent;       // the merchant agent last named
    uint32_t value;             // the second field of 0xC4 and 0xC8, else 0
    uint32_t sourceValid;       // 1 when the agent was named for this page
    union {
        struct {                // 0xC8
            uint32_t count;
            const uint32_t* values;
        } data;
        struct {                // 0xC9
            uint32_t a;
            uint32_t b;
        } pair;
        struct {                // 0xCA
            uint32_t b;
        } byte;
        struct {                // 0xCB: the list collected before
            float factor;
            uint32_t count;
            const uint32_t* values;
        } factor;
        struct {                // 0xC6: the list's first element apart
            float one;
            uint32_t count;     // elements after the first
            const uint32_t* values;
            const wchar_t* text;
            uint32_t first;
        } list;
        struct {                // 0xCC, service 10
            uint32_t count;
            const CharSkillOffer* offers;
        } skills;
        struct {                // 0xCE, services 12 (v, w, x) and 13 (v, w)
            uint32_t v;
            uint32_t w;
            uint32_t x;
        } typed;
    };
};

struct CharUiMerchantValue {
    uint32_t a;
    uint32_t b;
};
struct CharUiMerchantService {
    uint32_t service;           // CHAR_TRANSACTION_UNLOCK_ITEM
    uint32_t a;
    uint32_t b;
};
struct CharUiIdList {
    uint32_t kind;
    uint32_t count;
    const uint32_t* values;
};
struct CharUiQuoteList {
    uint32_t kind;
    uint32_t count;             // of both lists
    const uint32_t* values;
    const uint32_t* values2;
};
struct CharUiSkillUnlockList {
    uint32_t kind;
    uint32_t count;
    const uint32_t* values;
    uint32_t count2;
    const uint32_t* values2;
};
struct CharUiListPairs {
    uint32_t count2;            // the second list comes first
    const uint32_t* values2;
    uint32_t count;
    const uint32_t* values;
};
struct CharUiHeroUnlockList {
    uint32_t kind;
    uint32_t count;
    const CharHeroUnlockEntry* entries;
};

// The merchant agent last named by the server and whether it was named for
// the next page (one copy for the whole program).
uint32_t CharCliGetMerchantSourceAgent();
bool CharCliIsMerchantSourceValid();
