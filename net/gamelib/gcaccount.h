// The account half of the client API: account creation, e-mail and password
// changes and the other account-window requests, the account preference
// block kept on the login server, the two 64-bit account flag sets, the
// account features list and the requests of the in-game store.
//
// Every request is a transaction of the login protocol (gctrans.h); its
// result record is posted to the client context at completion under the
// code listed with it, and its first word is the error.
//
// Everything here runs on the client context's thread.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "net/gamelib/gcauth.h"

enum : unsigned {
    GC_ACCOUNT_TEXT_CHARS = 64,
    GC_LOGIN_CARD_CHARS = 10,            // the matrix-card answer (GcLoginRequest26)
    GC_STORE_CATALOGUE_ITEMS = 128,      // items of a catalogue record
    GC_STORE_PURCHASE_ENTRIES = 16,      // entries of each array of a purchase reply
    GC_STORE_FIGURES_FLOATS = 5,
    GC_STORE_1E_VALUES = 5,
    GC_STORE_1E_TEXTS = 16,
    GC_STORE_ACCOUNT_VALUES = 5,
    GC_STORE_ACCOUNT_TEXTS = 14,         // first (32), twelve in clear, last (6)
    GC_STORE_ACCOUNT_CLEAR_TEXTS = 12,

    // Result codes posted to the client context.
    GC_CODE_ACCOUNT_CREATE = 13,         // GcAccountCreateResult
    GC_CODE_ACCOUNT_EMAIL = 16,          // GcAccountEmailResult
    GC_CODE_ACCOUNT_03 = 17,             // u32 error
    GC_CODE_ACCOUNT_04 = 18,             // GcAccountTextResult: the text
    GC_CODE_ACCOUNT_PASSWORD = 19,       // GcAccountTextResult: the account name
    GC_CODE_AUTH_DATA = 21,              // u32 error
    GC_CODE_STORE_VALUE = 55,            // u32 error (1C) or GcStoreValueResult (1E, 1F)
    GC_CODE_STORE_CATALOGUE = 56,        // GcStoreCatalogue
    GC_CODE_STORE_ACCOUNT = 59,          // GcStoreFigures
    GC_CODE_STORE_PURCHASE = 60,         // GcStorePurchaseResult
    GC_CODE_STORE_24 = 62,               // u32 error
    GC_CODE_STORE_22 = 190,              // GcStoreOfferResult
    GC_CODE_LOGIN_CARD = 191,            // u32 error
    GC_CODE_ACCOUNT_25 = 193,            // GcStoreValueResult
    GC_CODE_STORE_21 = 201,              // GcStoreFigures
};

// Result of account creation (code 13).
struct GcAccountCreateResult {
    uint32_t error;
    uint32_t reserved;                   // stays 0
    uint32_t flagsA[2];                  // first account flag set of message 17
    uint32_t flagsB[2];                  // second account flag set of message 17
    wchar_t name[GC_ACCOUNT_NAME_CHARS]; // the account name, or the server's text
    uint32_t address[6];                 // server address record of message 8
    uint32_t value;                      // value of message 8
    uint32_t reserved2;                  // stays 0
};
static_assert(sizeof(GcAccountCreateResult) == 184, "account creation result");

// Result of the e-mail change (code 16).
struct GcAccountEmailResult {
    uint32_t error;
    wchar_t oldName[GC_ACCOUNT_NAME_CHARS];
    wchar_t newName[GC_ACCOUNT_NAME_CHARS];
};
static_assert(sizeof(GcAccountEmailResult) == 260, "e-mail change result");

// Result with one text (codes 18 and 19).
struct GcAccountTextResult {
    uint32_t error;
    wchar_t text[GC_ACCOUNT_TEXT_CHARS];
};
static_assert(sizeof(GcAccountTextResult) == 132, "text result");

// Result with one value (codes 55 of requests 1E and 1F, 193).
struct GcStoreValueResult {
    uint32_t error;
    uint32_t value;
};
static_assert(sizeof(GcStoreValueResult) == 8, "value result");

// Figures record (codes 59 and 201; the start of code 60).
struct GcStoreFigures {
    uint32_t error;
    uint32_t value;                      // message 30 field 2 (message 28 before it)
    uint32_t value4;                     // field 4
    uint32_t value3;                     // field 3 (store account and request 21 only)
    float figures[GC_STORE_FIGURES_FLOATS];  // fields 5-9, the third negated
};
static_assert(sizeof(GcStoreFigures) == 36, "figures record");

// Result of a purchase (code 60).
struct GcStorePurchaseResult {
    GcStoreFigures figures;              // value3 stays 0
    uint32_t count;                      // entries of the arrays of message 31
    uint32_t second[GC_STORE_PURCHASE_ENTRIES];
    uint32_t first[GC_STORE_PURCHASE_ENTRIES];
};
static_assert(sizeof(GcStorePurchaseResult) == 168, "purchase result");

// Result of request 22 (code 190).
struct GcStoreOfferResult {
    uint32_t error;
    uint32_t value;
    float figure;
    wchar_t text4[4];
    wchar_t text20[20];
    wchar_t text16[16];
};
static_assert(sizeof(GcStoreOfferResult) == 92, "offer result");

// Catalogue record (code 56).
struct GcStoreCatalogue {
    uint32_t error;
    uint32_t field3;                     // message 29 field 3
    uint32_t field2;                     // message 29 field 2
    uint32_t itemCount;
    uint32_t itemValue[GC_STORE_CATALOGUE_ITEMS];
    // vectors[v][c][i]: component c of vector v (fields 3, 4, 5 of message 35)
    // of item i.
    float vectors[3][4][GC_STORE_CATALOGUE_ITEMS];
    uint8_t reserved[128];
    wchar_t text[16];                    // text of the last item message
    uint8_t reserved2[3936];
};
static_assert(sizeof(GcStoreCatalogue) == 10768, "catalogue record");

// --- Account requests ------------------------------------------------------

// Creates an account (e-mail name, password): cancels every transaction and
// the game connection and reaches the login server like a login.
void GcAccountRequest00(const wchar_t* name, const wchar_t* password);
// Changes the account's e-mail name; password is the account's password.
void GcAccountRequest02(const wchar_t* newName, const wchar_t* password);
void GcAccountRequest03();
void GcAccountRequest04(const wchar_t* text);
// Changes the password of the cached account name.
void GcAccountRequestEdit05(const wchar_t* oldPassword, const wchar_t* newPassword);
void GcAccountRequest25();
// The answer typed into the matrix-card dialog of the login frame.
void GcLoginRequest26(const wchar_t* text);

// --- Account preference block ------------------------------------------------

// Uploads the block (at most 2048 bytes).  True when it is sent or equals
// the cached block; false while no block was ever received.
bool GcGetAuthData(unsigned bytes, const void* data);
// Copies the cached block into data (asserts "data" and that a block arrived).
void GcSetAuthData(TArray<uint8_t>* data);
// NET_PENDING until a block arrived, 0 after one arrived, or the error of the
// last upload.
int GcGetAuthDataError();

// --- Account flags and features ----------------------------------------------

// The first and the second flag set: as granted when granted is non-zero,
// else as received.
uint64_t GcGetAccountFlags(int granted);
uint64_t GcGetAccountFlagsEx(int granted);
// The value of a feature, 0 when the account does not have it.
unsigned GcGetAccountFeature(unsigned id);
// Number of entries of the features list and entry index (tests, diagnostics).
unsigned GcGetAccountFeatureCount();
bool GcGetAccountFeatureAt(unsigned index, unsigned* id, unsigned* value);

// --- Shop requests -------------------------------------------------------------

void GcStoreRequest1C(unsigned value);
void GcStoreRequest1D();
void GcStoreRequest1D2();
// Texts of 64, 16, 256, 32, 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64
// characters (longer texts are cut).
void GcStoreRequest1E(const unsigned values[GC_STORE_1E_VALUES],
                      const wchar_t* const texts[GC_STORE_1E_TEXTS]);
void GcStoreRequest1F(const wchar_t* text64, const wchar_t* text16);
// A payment: texts[0] (32 characters) and texts[13] (6 characters) travel
// only encrypted; texts[1..12] (64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10
// characters) in clear.
void GcStoreAccountRequest(unsigned itemCount, const unsigned* productIds, const unsigned* second,
                           const unsigned values[GC_STORE_ACCOUNT_VALUES],
                           const wchar_t* const texts[GC_STORE_ACCOUNT_TEXTS]);
void GcStoreRequest21(unsigned a, unsigned b, unsigned c, const wchar_t* text18);
void GcStoreRequest22(unsigned a, unsigned b);
// Buys itemCount (at most 128) products.
void GcStoreRequest23(unsigned itemCount, const unsigned* productIds, const unsigned* second);
void GcStoreRequest24();

// --- Account data delivered by the login service -------------------------------
// Called by the login-server service's receive handlers and the login
// transaction.  The functions taking transId act only on the pending
// transaction with that id when it waits for its reply and is of the
// expected type; they return whether they did.

// Login result: both received sets; the granted copies are recomputed for
// the account type.
void GcAccountSetFlags(const uint32_t flagsA[2], const uint32_t flagsB[2], unsigned accountType);
// Replaces the features list by bytes / 4 entries {u16 id, u16 value} and
// sorts it by id.
void GcAccountSetFeatures(unsigned bytes, const void* features);
// Message 24: both flag sets (granted copies for the current account type),
// the features list; posts code 26.
void GcAccountOnFlagsMessage(const uint32_t flagsA[2], const uint32_t flagsB[2], unsigned featureBytes,
                             const void* features);
// GcDisconnect: zeroes the account flags and their granted copies.
void GcAccountClearFlags();
// GcApiReset: frees the features list; the preference block is pending again.
void GcAccountReset();
// Message 22 for the pending login: the block (at most 2048 bytes) becomes
// the cached one, its state 0.  False (nothing changed) for a larger block.
bool GcAccountSetAuthBlock(unsigned bytes, const void* data);

// Message 17 for a pending account creation: both flag sets.
bool GcAccountRecvFlags(unsigned transId, const uint32_t flagsA[2], const uint32_t flagsB[2]);
// Message 38 for a pending request 25: its value.
bool GcAccountRecvValue(unsigned transId, unsigned value);
// Message 28 for a pending shop request 1E, 1F or store account: field 2.
bool GcStoreRecvValue(unsigned transId, unsigned value);
// Message 29 for a pending catalogue request: fields 2 and 3; answered.
bool GcStoreRecvCatalogueEnd(unsigned transId, unsigned field2, unsigned field3);
// Message 35 for a pending catalogue request: one item (value, three vectors
// of four floats, text).  The 129th item ends the request with error 10.
bool GcStoreRecvItem(unsigned transId, unsigned value, const float vectors[3][4], const wchar_t* text);
// Message 30 for a pending store account, request 21 or purchase: fields
// 2 to 9 (fields[0] is field 2; fields 5-9 are the bits of floats).
bool GcStoreRecvFigures(unsigned transId, const uint32_t fields[8]);
// Message 31: two arrays of at most 16 entries, stored for a pending
// purchase.  Unlike the others, returns false only when the counts differ
// (the caller then drops the connection), else true.
bool GcStoreRecvPurchase(unsigned transId, unsigned firstCount, const uint32_t* first,
                         unsigned secondCount, const uint32_t* second);
// Message 36 for a pending request 22: value, the bits of a float, texts of
// 4, 20 and 16 characters.
bool GcStoreRecvOffer(unsigned transId, unsigned value, uint32_t figureBits, const wchar_t* text4,
                      const wchar_t* text20, const wchar_t* text16);
