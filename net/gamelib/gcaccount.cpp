// The account half of the client API: account requests, the account
// preference block, account flags and features, and the shop requests.
#include "net/gamelib/gcaccount.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgcrypt.h"
#include "net/services/lmrencrypt/lmrencrypt.h"

namespace {

// Type numbers of the requests built here.
enum : unsigned {
    TYPE_CREATE = 0x00,
    TYPE_EMAIL = 0x02,
    TYPE_ACCOUNT_03 = 0x03,
    TYPE_ACCOUNT_04 = 0x04,
    TYPE_PASSWORD = 0x05,
    TYPE_AUTH_DATA = 0x07,
    TYPE_STORE_1C = 0x1c,
    TYPE_CATALOGUE = 0x1d,
    TYPE_STORE_1E = 0x1e,
    TYPE_STORE_1F = 0x1f,
    TYPE_STORE_ACCOUNT = 0x20,
    TYPE_STORE_21 = 0x21,
    TYPE_STORE_22 = 0x22,
    TYPE_PURCHASE = 0x23,
    TYPE_STORE_24 = 0x24,
    TYPE_ACCOUNT_25 = 0x25,
    TYPE_LOGIN_CARD = 0x26,

    // Login kinds under which an e-mail change renames the cached account.
    LOGIN_KIND_EMAIL_A = 2,
    LOGIN_KIND_EMAIL_B = 3,

    // The two encrypted texts are cut to these sizes with the terminator counted, so at most 31
    // and 5 characters of them are used.
    STORE_ACCOUNT_FIRST_CHARS = 32,     // card text, encrypted only
    STORE_ACCOUNT_LAST_CHARS = 6,       // security text, encrypted only
    STORE_ACCOUNT_TAIL_CHARS = 4,       // of the first text, sent in clear
    STORE_ACCOUNT_DATE_INDEX = 7,       // the eight-character text
    STORE_ACCOUNT_DATE_CHARS = 8,
};

// Characters of the texts of shop request 1E and of the clear texts of the
// payment message, terminator included.
const unsigned STORE_1E_CHARS[GC_STORE_1E_TEXTS] = {64, 16, 256, 32, 28, 28, 32, 32,
                                                     28, 4,  32, 4,   28, 12, 20, 64};
const unsigned STORE_ACCOUNT_CHARS[GC_STORE_ACCOUNT_TEXTS] = {
    STORE_ACCOUNT_FIRST_CHARS, 64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10,
    STORE_ACCOUNT_LAST_CHARS};

// Four bytes, the same size as an entry in the received feature data: GcAccountSetFeatures divides
// the byte count by this size and steps through the source by 4, so the two must stay equal.
struct AccountFeature {
    uint16_t id;
    uint16_t value;
};

// Account flags: [0] first set, [1] second set, each two 32-bit words (low
// word first).
uint32_t s_flagsRecv[2][2];
// The received words after GameFlagsAdjust has worked on them for the account type; s_flagsRecv
// keeps the unadjusted ones, so both can be asked for.
uint32_t s_flagsGranted[2][2];
// Kept in ascending order of id, because GcGetAccountFeature searches it by halving.
TArray<AccountFeature> s_features;

// Account preference block: the last block received or uploaded.
TArray<uint8_t> s_authData;
// NET_PENDING until a block has been received, 0 once one is there, afterwards the error of the
// last finished upload. While it is pending, the block can be neither read nor uploaded.
int s_authDataError = NET_PENDING;

// Overwrites memory that held a secret.
void Wipe(void* data, size_t bytes) {
    // The writes go through a volatile pointer because a compiler may drop plain stores to memory
    // that is not read again, which is the usual case here: most callers wipe just before the
    // memory goes away.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    while (bytes--)
        *p++ = 0;
}

// Copies text (null: empty) into a field of chars characters, cut to fit.
void CopyText(wchar_t* dest, const wchar_t* text, unsigned chars) {
    StrCopy(dest, text ? text : L"", chars);
}

void CopyLower(wchar_t* dest, const wchar_t* text, unsigned chars) {
    StrCopyLower(dest, text ? text : L"", chars);
}

// words[0] is the low half: {1, 2} gives 0x0000000200000001. The cast comes before the shift,
// since shifting a 32-bit value by 32 is undefined.
uint64_t Flags64(const uint32_t words[2]) {
    return ((uint64_t)words[1] << 32) | words[0];
}

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0. memcpy does this
// without breaking the aliasing rules.
float FloatFromBits(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// In-place quicksort of the features list by id (unsigned).  The larger
// partition goes onto an explicit stack and the smaller one is processed
// next, so the stack stays below log2(count) entries.
void SortFeatures(AccountFeature* entries, unsigned count) {
    if (count < 2)
        return;
    struct Range {
        unsigned first, last;    // inclusive
    };
    // Each range put off is the larger part and the work goes on in the smaller, which is at most
    // half as long. A 32-bit count therefore needs no more than 32 entries, and the depth test
    // below never drops a range.
    Range stack[40];
    unsigned depth = 0;
    unsigned first = 0, last = count - 1;
    for (;;) {
        while (first < last) {
            unsigned middle = first + (last - first) / 2;
            // The middle entry becomes the pivot and is parked at first during the partition.
            // Taking the middle keeps a list that arrives already sorted from splitting into one
            // empty and one nearly full part each time.
            AccountFeature swap = entries[first];
            entries[first] = entries[middle];
            entries[middle] = swap;
            unsigned pivot = entries[first].id;
            unsigned i = first + 1, j = last;
            // Ids {5, 2, 9, 2} start as {2, 5, 9, 2} with pivot 2. The scans stop at 5 and at the
            // last 2 and swap them, giving {2, 2, 9, 5}; then i runs to 2 and j falls to 1, where
            // the pivot belongs. Both index tests are needed to keep the scans inside the range
            // when all the ids lie on one side of the pivot.
            for (;;) {
                while (i <= j && entries[i].id <= pivot)
                    ++i;
                while (j >= i && entries[j].id > pivot)
                    --j;
                if (i >= j)
                    break;
                swap = entries[i];
                entries[i] = entries[j];
                entries[j] = swap;
            }
            // entries[first + 1 .. j] <= pivot < entries[j + 1 .. last]:
            // the pivot goes to j.
            swap = entries[first];
            entries[first] = entries[j];
            entries[j] = swap;
            unsigned leftCount = j - first;         // [first, j - 1]
            unsigned rightCount = last - j;         // [j + 1, last]
            // With j at 0 the left part is empty and j - 1 would wrap around to the largest
            // unsigned value. Its count of 0 keeps the range from being used.
            Range left = {first, j ? j - 1 : 0};
            Range right = {j + 1, last};
            Range smaller = leftCount < rightCount ? left : right;
            Range larger = leftCount < rightCount ? right : left;
            unsigned largerCount = leftCount < rightCount ? rightCount : leftCount;
            unsigned smallerCount = leftCount < rightCount ? leftCount : rightCount;
            if (largerCount > 1 && depth < sizeof(stack) / sizeof(stack[0]))
                stack[depth++] = larger;
            // A part of one entry or none is already in order, so the next range comes from the
            // stack.
            if (smallerCount < 2)
                break;
            first = smaller.first;
            last = smaller.last;
        }
        if (!depth)
            break;
        --depth;
        first = stack[depth].first;
        last = stack[depth].last;
    }
}

// The pending transaction transId when it waits for its reply and has the
// type number; else null.
GcTransaction* FindSent(unsigned transId, unsigned number) {
    // The number test is what makes the callers' static_cast valid, because each type number is
    // started with one class only. The mask is needed since m_type also carries GC_TRANS_TYPE and,
    // for a creation, GC_TRANS_STATE_NOTICE.
    GcTransaction* t = GcTransactionFind(transId);
    if (!t || t->m_state != GC_TRANS_SENT || (t->m_type & GC_TRANS_NUMBER_MASK) != number)
        return nullptr;
    return t;
}

// Hands t over to the transaction layer. The callers fill in every input first and do not touch t
// afterwards; a request given up before this point is deleted by its caller.
void StartRequest(GcTransaction* t, unsigned number) {
    GcTransactionInit(t, GC_TRANS_TYPE | number, GC_PROTOCOL_AUTH);
    GcTransactionPump();
}

// ---- Account requests ---------------------------------------------------------

// 0x80000000: account creation.
class CreateTrans : public GcTransaction {
public:
    wchar_t m_name[GC_ACCOUNT_NAME_CHARS];      // lower case
    uint8_t m_digest[GC_DIGEST_BYTES];
    GcAccountCreateResult m_result;

    // Covers a creation that ends before Send has wiped the digest.
    ~CreateTrans() override { Wipe(m_digest, sizeof(m_digest)); }

    bool Connect() override {
        GcAuthReconnect();
        return true;
    }
    void Send() override {
        GcAuthSendCreateAccount(m_transId, m_name, m_digest);
        // The digest is needed for this one message and does not stay in memory while the reply is
        // awaited.
        Wipe(m_digest, sizeof(m_digest));
        GcApiReset();
        m_type |= GC_TRANS_STATE_NOTICE;
    }
    // Replaces the name as the caller typed it, which GcAccountRequest00 stored in the result, by
    // the one received.
    void RecvText(const wchar_t* text) override { CopyText(m_result.name, text, GC_ACCOUNT_NAME_CHARS); }
    void RecvAddress(const uint32_t words[GC_ADDRESS_WORDS], unsigned value) override {
        memcpy(m_result.address, words, sizeof(m_result.address));
        m_result.value = value;
    }
    // The result is posted for a cancelled creation too; only then are the login connections
    // closed as well.
    void Complete() override {
        PostResult(GC_CODE_ACCOUNT_CREATE, &m_result, sizeof(m_result));
        if (m_error == GC_ERROR_CANCELLED)
            GcAuthCloseAll();
    }
};

// Proof of an old digest for the current login connection: a random nonce
// (returned) hashed with the server's challenge and the digest.
uint32_t ProveDigest(const uint8_t* digest, uint8_t proof[GC_DIGEST_BYTES]) {
    // The nonce makes the proof differ from one request to the next, and the server's challenge
    // ties it to the connection. Callers send the nonce along with the proof, since the hash
    // cannot be recomputed without it. The proof has to be made in Send, when the challenge of the
    // connection in use is at hand.
    uint32_t nonce = 0;
    CryptRandomDword(&nonce);
    HashDwords(nonce, GcAuthGetServerChallenge(), digest, proof);
    return nonce;
}

// 0x80000002: e-mail change.
class EmailTrans : public GcTransaction {
public:
    wchar_t m_sendName[GC_ACCOUNT_NAME_CHARS];  // lower case; empty when unchanged
    uint8_t m_oldDigest[GC_DIGEST_BYTES];
    uint8_t m_newDigest[GC_DIGEST_BYTES];
    // Decided from the login kind when the request is made, so a later change of the login kind
    // does not alter it.
    bool m_renameCached;
    GcAccountEmailResult m_result;

    ~EmailTrans() override {
        Wipe(m_oldDigest, sizeof(m_oldDigest));
        Wipe(m_newDigest, sizeof(m_newDigest));
    }

    void Send() override {
        uint8_t proof[GC_DIGEST_BYTES];
        uint32_t nonce = ProveDigest(m_oldDigest, proof);
        GcAuthSendChangeEmail(m_transId, nonce, proof, m_newDigest, m_sendName);
        Wipe(proof, sizeof(proof));
    }
    void Complete() override {
        // The cached name changes only after success and before the result is posted, so whoever
        // handles the result already finds the new name.
        if (!m_error && m_renameCached)
            GcApiSetAccountName(m_result.newName);
        PostResult(GC_CODE_ACCOUNT_EMAIL, &m_result, sizeof(m_result));
    }
};

// 0x80000005: password change under the cached account name.
class PasswordTrans : public GcTransaction {
public:
    uint8_t m_oldDigest[GC_DIGEST_BYTES];
    uint8_t m_newDigest[GC_DIGEST_BYTES];
    GcAccountTextResult m_result;               // the account name

    ~PasswordTrans() override {
        Wipe(m_oldDigest, sizeof(m_oldDigest));
        Wipe(m_newDigest, sizeof(m_newDigest));
    }

    // The old digest is only proven, while the new one is handed over as it is. The proof is wiped
    // from the stack once the message has been built.
    void Send() override {
        uint8_t proof[GC_DIGEST_BYTES];
        uint32_t nonce = ProveDigest(m_oldDigest, proof);
        GcAuthSendChangePassword(m_transId, nonce, proof, m_newDigest);
        Wipe(proof, sizeof(proof));
    }
    void Complete() override { PostResult(GC_CODE_ACCOUNT_PASSWORD, &m_result, sizeof(m_result)); }
};

// 0x80000004: account request with a text.
class Text04Trans : public GcTransaction {
public:
    wchar_t m_sendText[GC_ACCOUNT_TEXT_CHARS];  // lower case
    GcAccountTextResult m_result;

    void Send() override { GcAuthSendAccountRequest24(m_transId, m_sendText); }
    void Complete() override { PostResult(GC_CODE_ACCOUNT_04, &m_result, sizeof(m_result)); }
};

// Requests whose result is the error alone: 0x80000003, 0x8000001c,
// 0x80000024, 0x80000026.
class ErrorOnlyTrans : public GcTransaction {
public:
    unsigned m_value;                           // request 1C
    wchar_t m_text[GC_LOGIN_CARD_CHARS];        // request 26

    ~ErrorOnlyTrans() override { Wipe(m_text, sizeof(m_text)); }

    void Send() override {
        // Tells the four requests apart by the number StartRequest put into m_type; m_value and
        // m_text have a meaning for one of them each.
        switch (m_type & GC_TRANS_NUMBER_MASK) {
        case TYPE_ACCOUNT_03:
            GcAuthSendAccountRequest23(m_transId);
            break;
        case TYPE_STORE_1C:
            GcAuthSendShop29(m_transId, m_value);
            break;
        case TYPE_STORE_24:
            GcAuthSendShop45(m_transId);
            break;
        case TYPE_LOGIN_CARD:
            GcAuthSendMatrixAnswer(m_transId, m_text);
            // The text is dropped as soon as it has been handed over; the destructor wipes it for
            // a request that never got this far.
            Wipe(m_text, sizeof(m_text));
            break;
        }
    }
    void Complete() override {
        unsigned code;
        switch (m_type & GC_TRANS_NUMBER_MASK) {
        case TYPE_ACCOUNT_03:
            code = GC_CODE_ACCOUNT_03;
            break;
        case TYPE_STORE_1C:
            code = GC_CODE_STORE_VALUE;
            break;
        case TYPE_STORE_24:
            code = GC_CODE_STORE_24;
            break;
        // Stands for TYPE_LOGIN_CARD, the one number of this class left over.
        default:
            code = GC_CODE_LOGIN_CARD;
            break;
        }
        uint32_t error = 0;
        PostResult(code, &error, sizeof(error));
    }
};

// 0x80000007: account preference block upload.
class AuthDataTrans : public GcTransaction {
public:
    unsigned m_bytes;
    uint8_t m_authData[GC_AUTH_DATA_BYTES];

    void Send() override {
        // The total goes out before the pieces. The loop tests at its end, so a block of 0 bytes
        // still sends one empty piece; a block five bytes longer than two full pieces goes out as
        // full, full and 5.
        GcAuthSendAuthDataSize(m_transId, m_bytes);
        unsigned offset = 0;
        do {
            unsigned piece = m_bytes - offset;
            if (piece > GC_AUTH_DATA_PIECE_BYTES)
                piece = GC_AUTH_DATA_PIECE_BYTES;
            GcAuthSendAuthDataPiece(m_transId, piece, m_authData + offset);
            offset += piece;
        } while (offset < m_bytes);
    }
    void Complete() override {
        // Keeping the error makes GcGetAuthData upload again after a failure even when the block
        // has not changed, because it takes the cached block as current only while this is 0.
        s_authDataError = (int)m_error;
        uint32_t error = 0;
        PostResult(GC_CODE_AUTH_DATA, &error, sizeof(error));
    }
};

// 0x80000025 (value of message 38), 0x8000001e and 0x8000001f (value of
// message 28).
class ValueTrans : public GcTransaction {
public:
    uint32_t m_values[GC_STORE_1E_VALUES];       // request 1E
    // Pointers into m_textStore, one for each field; they are valid as long as the transaction
    // lives.
    const wchar_t* m_texts[GC_STORE_1E_TEXTS];  // requests 1E and 1F, in m_textStore
    wchar_t* m_textStore;
    GcStoreValueResult m_result;

    ~ValueTrans() override {
        if (m_textStore)
            FREE(m_textStore);
    }
    void Send() override {
        // Fields that no reply fills are posted as zero.
        memset(&m_result, 0, sizeof(m_result));
        switch (m_type & GC_TRANS_NUMBER_MASK) {
        case TYPE_ACCOUNT_25:
            GcAuthSendAccountRequest53(m_transId);
            break;
        case TYPE_STORE_1E:
            GcAuthSendShop31(m_transId, m_values, m_texts);
            break;
        case TYPE_STORE_1F:
            // Request 1F uses only the first two entries of m_texts, the only ones its starter
            // sets.
            GcAuthSendShop36(m_transId, m_texts[0], m_texts[1]);
            break;
        }
    }
    void Complete() override {
        unsigned code = (m_type & GC_TRANS_NUMBER_MASK) == TYPE_ACCOUNT_25 ? GC_CODE_ACCOUNT_25
                                                                           : GC_CODE_STORE_VALUE;
        PostResult(code, &m_result, sizeof(m_result));
    }
};

// 0x8000001d: the catalogue.
class CatalogueTrans : public GcTransaction {
public:
    bool m_second;                              // GcStoreRequest1D2
    GcStoreCatalogue m_result;

    void Send() override {
        memset(&m_result, 0, sizeof(m_result));
        if (m_second)
            GcAuthSendCatalogue48(m_transId);
        else
            GcAuthSendCatalogue39(m_transId);
    }
    void Complete() override { PostResult(GC_CODE_STORE_CATALOGUE, &m_result, sizeof(m_result)); }
};

// 0x80000020 (payment), 0x80000021 and 0x80000023 (purchase): the figures of
// message 30; the purchase also the arrays of message 31.
class FiguresTrans : public GcTransaction {
public:
    unsigned m_count;
    uint32_t m_productIds[GC_PRODUCT_IDS];
    uint32_t m_second[GC_PRODUCT_IDS];
    uint32_t m_values[GC_STORE_ACCOUNT_VALUES];
    uint8_t m_block[GC_PAYMENT_BLOCK_BYTES];    // payment: the encrypted texts
    wchar_t m_tail[STORE_ACCOUNT_FIRST_CHARS];  // payment: tail of the first text
    // Rows of 64 characters hold the longest clear text of STORE_ACCOUNT_CHARS, terminator
    // included.
    wchar_t m_clear[GC_STORE_ACCOUNT_CLEAR_TEXTS][64];
    wchar_t m_text18[18];                       // request 21
    GcStorePurchaseResult m_result;             // figures first

    void Send() override {
        memset(&m_result, 0, sizeof(m_result));
        switch (m_type & GC_TRANS_NUMBER_MASK) {
        case TYPE_STORE_ACCOUNT: {
            // The clear fields in the order of the message: the tail of the first text leads,
            // followed by the caller's texts from index 1 on. The pointers refer to members, so
            // nothing is copied here.
            const wchar_t* texts[1 + GC_STORE_ACCOUNT_CLEAR_TEXTS];
            texts[0] = m_tail;
            for (unsigned i = 0; i < GC_STORE_ACCOUNT_CLEAR_TEXTS; ++i)
                texts[1 + i] = m_clear[i];
            GcAuthSendPayment(m_transId, m_values, m_block, texts, m_count, m_productIds, m_second);
            break;
        }
        case TYPE_STORE_21:
            GcAuthSendShop51(m_transId, m_values[0], m_values[1], m_values[2], m_text18);
            break;
        case TYPE_PURCHASE:
            GcAuthSendPurchase(m_transId, m_count, m_productIds, m_second);
            break;
        }
    }
    void Complete() override {
        // Only a purchase posts the whole record with its two arrays; the other two requests post
        // just the figures, so their receivers get a shorter block.
        switch (m_type & GC_TRANS_NUMBER_MASK) {
        case TYPE_STORE_ACCOUNT:
            PostResult(GC_CODE_STORE_ACCOUNT, &m_result.figures, sizeof(m_result.figures));
            break;
        case TYPE_STORE_21:
            PostResult(GC_CODE_STORE_21, &m_result.figures, sizeof(m_result.figures));
            break;
        default:
            PostResult(GC_CODE_STORE_PURCHASE, &m_result, sizeof(m_result));
            break;
        }
    }
};

// 0x80000022: the offer of message 36.
class OfferTrans : public GcTransaction {
public:
    unsigned m_a, m_b;
    GcStoreOfferResult m_result;

    void Send() override {
        memset(&m_result, 0, sizeof(m_result));
        GcAuthSendShop52(m_transId, m_a, m_b);
    }
    void Complete() override { PostResult(GC_CODE_STORE_22, &m_result, sizeof(m_result)); }
};

void SetCachedAuthData(unsigned bytes, const void* data) {
    s_authData.Set(static_cast<const uint8_t*>(data), bytes);
}

}  // namespace

// ---- Account requests -------------------------------------------------------------

void GcAccountRequest00(const wchar_t* name, const wchar_t* password) {
    // Comes before the new transaction is started, which would otherwise be cancelled with the
    // rest.
    GcTransactionCancel(GC_CANCEL_ALL);
    CreateTrans* t = new CreateTrans;
    CopyLower(t->m_name, name, GC_ACCOUNT_NAME_CHARS);
    // The digest is made from the lower-case name, the same form that is sent, while the result
    // keeps the caller's spelling.
    LoginHashPassword(t->m_name, password ? password : L"", t->m_digest);
    CopyText(t->m_result.name, name, GC_ACCOUNT_NAME_CHARS);
    StartRequest(t, TYPE_CREATE);
}

void GcAccountRequest02(const wchar_t* newName, const wchar_t* password) {
    EmailTrans* t = new EmailTrans;
    GcGetAccountName(t->m_result.oldName, GC_ACCOUNT_NAME_CHARS);
    CopyText(t->m_result.newName, newName, GC_ACCOUNT_NAME_CHARS);
    // The digest depends on the name as well as the password, so a new name needs a new digest
    // although the password stays the same.
    const wchar_t* pw = password ? password : L"";
    LoginHashPassword(t->m_result.oldName, pw, t->m_oldDigest);
    LoginHashPassword(t->m_result.newName, pw, t->m_newDigest);
    // The comparison ignores case: going from "name" to "NAME" counts as unchanged and supplies no
    // name to send, but result.newName still holds the new spelling.
    if (StrCmpI(t->m_result.oldName, t->m_result.newName))
        CopyLower(t->m_sendName, t->m_result.newName, GC_ACCOUNT_NAME_CHARS);
    unsigned kind = GcApiGetLoginKind();
    t->m_renameCached = kind == LOGIN_KIND_EMAIL_A || kind == LOGIN_KIND_EMAIL_B;
    StartRequest(t, TYPE_EMAIL);
}

void GcAccountRequest03() {
    StartRequest(new ErrorOnlyTrans, TYPE_ACCOUNT_03);
}

void GcAccountRequest04(const wchar_t* text) {
    Text04Trans* t = new Text04Trans;
    // The lower-case copy is sent; the result returns the text as it was given.
    CopyLower(t->m_sendText, text, GC_ACCOUNT_TEXT_CHARS);
    CopyText(t->m_result.text, text, GC_ACCOUNT_TEXT_CHARS);
    StartRequest(t, TYPE_ACCOUNT_04);
}

void GcAccountRequestEdit05(const wchar_t* oldPassword, const wchar_t* newPassword) {
    PasswordTrans* t = new PasswordTrans;
    // The cached account name serves both digests and is also the text the result reports.
    GcGetAccountName(t->m_result.text, GC_ACCOUNT_NAME_CHARS);
    LoginHashPassword(t->m_result.text, oldPassword ? oldPassword : L"", t->m_oldDigest);
    LoginHashPassword(t->m_result.text, newPassword ? newPassword : L"", t->m_newDigest);
    StartRequest(t, TYPE_PASSWORD);
}

void GcAccountRequest25() {
    StartRequest(new ValueTrans, TYPE_ACCOUNT_25);
}

void GcLoginRequest26(const wchar_t* text) {
    ErrorOnlyTrans* t = new ErrorOnlyTrans;
    CopyText(t->m_text, text, GC_LOGIN_CARD_CHARS);
    StartRequest(t, TYPE_LOGIN_CARD);
}

// ---- Account preference block -----------------------------------------------------

bool GcGetAuthData(unsigned bytes, const void* data) {
    // Compares data with the cached block and uploads it when they differ or when the last upload
    // failed. True means that the block is current or that an upload was started, false that
    // nothing was done.
    if (!data && bytes) {
        AssertFail("data || !bytes", __FILE__, __LINE__);
        return false;
    }
    if (s_authDataError == 0 && bytes == s_authData.Count() &&
        (!bytes || !memcmp(s_authData.Ptr(), data, bytes)))
        return true;
    // Before the login service has delivered a block there is nothing to compare with, so no
    // upload may start.
    if (s_authDataError == NET_PENDING)
        return false;
    if (!(bytes <= sizeof(AuthDataTrans::m_authData))) {
        AssertFail("bytes <= sizeof(trans->m_authData)", __FILE__, __LINE__);
        return false;
    }
    AuthDataTrans* t = new AuthDataTrans;
    t->m_bytes = bytes;
    if (bytes)
        memcpy(t->m_authData, data, bytes);
    // The cache takes the new block without waiting for the reply. A second call with the same
    // bytes then returns true at once and does not send them again, unless an earlier error is
    // still set.
    SetCachedAuthData(bytes, data);
    StartRequest(t, TYPE_AUTH_DATA);
    return true;
}

void GcSetAuthData(TArray<uint8_t>* data) {
    if (!data) {
        AssertFail("data", __FILE__, __LINE__);
        return;
    }
    // Only the pending state is refused: after a failed upload the caller still gets the cached
    // block. When refused, the caller's array is emptied, so no old contents remain in it.
    if (!(s_authDataError != NET_PENDING)) {
        AssertFail("s_authDataError != NET_PENDING", __FILE__, __LINE__);
        data->Clear();
        return;
    }
    data->Set(s_authData.Ptr(), s_authData.Count());
}

int GcGetAuthDataError() {
    return s_authDataError;
}

// ---- Account flags and features ------------------------------------------------------

uint64_t GcGetAccountFlags(int granted) {
    // A granted value other than 0 selects the adjusted flags, 0 the flags as received.
    return Flags64(granted ? s_flagsGranted[0] : s_flagsRecv[0]);
}

uint64_t GcGetAccountFlagsEx(int granted) {
    return Flags64(granted ? s_flagsGranted[1] : s_flagsRecv[1]);
}

unsigned GcGetAccountFeature(unsigned id) {
    // Searches the half-open range [lo, hi) and relies on the order made by SortFeatures. With ids
    // 2, 5, 9 a search for 9 looks at index 1, moves lo to 2 and finds it there. An unknown id
    // gives 0, the same as a feature whose value is 0.
    unsigned lo = 0, hi = s_features.Count();
    const AccountFeature* entries = s_features.Ptr();
    while (lo < hi) {
        unsigned middle = lo + (hi - lo) / 2;
        unsigned entryId = entries[middle].id;
        if (entryId == id)
            return entries[middle].value;
        if (entryId < id)
            lo = middle + 1;
        else
            hi = middle;
    }
    return 0;
}

unsigned GcGetAccountFeatureCount() {
    return s_features.Count();
}

bool GcGetAccountFeatureAt(unsigned index, unsigned* id, unsigned* value) {
    // Indexes run in ascending order of id, not in the order received. Either output may be null
    // when it is not wanted.
    if (index >= s_features.Count())
        return false;
    if (id)
        *id = s_features.Ptr()[index].id;
    if (value)
        *value = s_features.Ptr()[index].value;
    return true;
}

// ---- Shop requests -----------------------------------------------------------------

void GcStoreRequest1C(unsigned value) {
    ErrorOnlyTrans* t = new ErrorOnlyTrans;
    t->m_value = value;
    StartRequest(t, TYPE_STORE_1C);
}

static void StartCatalogue(bool second) {
    CatalogueTrans* t = new CatalogueTrans;
    t->m_second = second;
    StartRequest(t, TYPE_CATALOGUE);
}

void GcStoreRequest1D() {
    StartCatalogue(false);
}

void GcStoreRequest1D2() {
    StartCatalogue(true);
}

// Copies texts into one heap block of fields of the given sizes.
static wchar_t* CopyTexts(unsigned count, const unsigned* chars, const wchar_t* const* texts,
                          const wchar_t** fields) {
    // The sizes count the terminator, so the fields lie end to end: for request 1F the block has
    // 80 characters and the second text starts at 64. The caller owns the block; both callers
    // leave it to the destructor of ValueTrans.
    unsigned total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += chars[i];
    wchar_t* store = static_cast<wchar_t*>(ALLOC(total * sizeof(wchar_t), MEM_FLAG_ZERO));
    wchar_t* field = store;
    for (unsigned i = 0; i < count; ++i) {
        CopyText(field, texts ? texts[i] : nullptr, chars[i]);
        fields[i] = field;
        field += chars[i];
    }
    return store;
}

void GcStoreRequest1E(const unsigned values[GC_STORE_1E_VALUES], const wchar_t* const texts[GC_STORE_1E_TEXTS]) {
    ValueTrans* t = new ValueTrans;
    // Null values are sent as zeros and null texts as empty ones, so either array may be left out
    // as a whole.
    for (unsigned i = 0; i < GC_STORE_1E_VALUES; ++i)
        t->m_values[i] = values ? values[i] : 0;
    t->m_textStore = CopyTexts(GC_STORE_1E_TEXTS, STORE_1E_CHARS, texts, t->m_texts);
    StartRequest(t, TYPE_STORE_1E);
}

void GcStoreRequest1F(const wchar_t* text64, const wchar_t* text16) {
    static const unsigned chars[2] = {64, 16};
    const wchar_t* texts[2] = {text64, text16};
    ValueTrans* t = new ValueTrans;
    t->m_textStore = CopyTexts(2, chars, texts, t->m_texts);
    StartRequest(t, TYPE_STORE_1F);
}

// Copies a purchase's arrays; false (asserted) above 128 products.
static bool SetProducts(FiguresTrans* t, unsigned itemCount, const unsigned* productIds,
                        const unsigned* second) {
    // Both tests come before any write, so a refused list leaves t untouched and the caller
    // deletes it. An empty list may come with null arrays.
    if (!(itemCount <= GC_PRODUCT_IDS)) {
        AssertFail("itemCount <= arrsize(trans->m_productIds)", __FILE__, __LINE__);
        return false;
    }
    if (itemCount && (!productIds || !second)) {
        AssertFail("productIds && second", __FILE__, __LINE__);
        return false;
    }
    t->m_count = itemCount;
    if (itemCount) {
        memcpy(t->m_productIds, productIds, itemCount * sizeof(uint32_t));
        memcpy(t->m_second, second, itemCount * sizeof(uint32_t));
    }
    return true;
}

void GcStoreAccountRequest(unsigned itemCount, const unsigned* productIds, const unsigned* second,
                           const unsigned values[GC_STORE_ACCOUNT_VALUES],
                           const wchar_t* const texts[GC_STORE_ACCOUNT_TEXTS]) {
    FiguresTrans* t = new FiguresTrans;
    if (!SetProducts(t, itemCount, productIds, second)) {
        delete t;
        return;
    }
    for (unsigned i = 0; i < GC_STORE_ACCOUNT_VALUES; ++i)
        t->m_values[i] = values ? values[i] : 0;

    // The first and the last text travel only inside the encrypted block; the
    // clear field of the first text carries its last four characters.
    wchar_t first[STORE_ACCOUNT_FIRST_CHARS];
    // Plain copies of the two secret texts live only on this stack frame, and both ways out below
    // wipe them.
    wchar_t last[STORE_ACCOUNT_LAST_CHARS];
    CopyText(first, texts ? texts[0] : nullptr, STORE_ACCOUNT_FIRST_CHARS);
    CopyText(last, texts ? texts[GC_STORE_ACCOUNT_TEXTS - 1] : nullptr, STORE_ACCOUNT_LAST_CHARS);
    // Encryption happens before anything is started, so that a failure can still drop the whole
    // request.
    if (!LmrEncryptCredentials(sizeof(t->m_block), t->m_block, first, last)) {
        // No usable key: the card data is not sent at all.
        LogMsg(LOG_SEVERITY_WARNING, "Store: the payment was not sent: no encryption key");
        Wipe(first, sizeof(first));
        Wipe(last, sizeof(last));
        delete t;
        return;
    }
    unsigned firstLen = StrLen(first);
    // A text of 10 characters gives a tail of 4 taken from index 6; one of 3 characters gives a
    // tail of 3 from index 0. The smaller of the two lengths keeps the start from falling before
    // the buffer.
    unsigned tail = firstLen < STORE_ACCOUNT_TAIL_CHARS ? firstLen : STORE_ACCOUNT_TAIL_CHARS;
    CopyText(t->m_tail, first + firstLen - tail, STORE_ACCOUNT_FIRST_CHARS);
    Wipe(first, sizeof(first));
    Wipe(last, sizeof(last));

    for (unsigned i = 0; i < GC_STORE_ACCOUNT_CLEAR_TEXTS; ++i) {
        // Clear text i is the caller's text i + 1, because text 0 is represented by m_tail. Sizes
        // and the test for the date go by the caller's index.
        unsigned index = 1 + i;
        const wchar_t* text = texts ? texts[index] : nullptr;
        // text[0] is tested first so that text[1] is not read past the end of an empty text.
        // "12/2030" has a digit in second place and is copied as it is; the padded form of 7
        // characters and its terminator just fill the field of 8.
        if (index == STORE_ACCOUNT_DATE_INDEX && text && text[0] && text[1] == L'/') {
            // "1/2030" is sent as "01/2030".
            wchar_t padded[STORE_ACCOUNT_DATE_CHARS];
            StrPrintf(padded, STORE_ACCOUNT_DATE_CHARS, L"0%s", text);
            CopyText(t->m_clear[i], padded, STORE_ACCOUNT_CHARS[index]);
        } else {
            CopyText(t->m_clear[i], text, STORE_ACCOUNT_CHARS[index]);
        }
    }
    StartRequest(t, TYPE_STORE_ACCOUNT);
}

void GcStoreRequest21(unsigned a, unsigned b, unsigned c, const wchar_t* text18) {
    FiguresTrans* t = new FiguresTrans;
    t->m_values[0] = a;
    t->m_values[1] = b;
    t->m_values[2] = c;
    CopyText(t->m_text18, text18, 18);
    StartRequest(t, TYPE_STORE_21);
}

void GcStoreRequest22(unsigned a, unsigned b) {
    OfferTrans* t = new OfferTrans;
    t->m_a = a;
    t->m_b = b;
    StartRequest(t, TYPE_STORE_22);
}

void GcStoreRequest23(unsigned itemCount, const unsigned* productIds, const unsigned* second) {
    FiguresTrans* t = new FiguresTrans;
    // After a refusal t has not been handed over, so it still belongs to this function.
    if (!SetProducts(t, itemCount, productIds, second)) {
        delete t;
        return;
    }
    StartRequest(t, TYPE_PURCHASE);
}

void GcStoreRequest24() {
    StartRequest(new ErrorOnlyTrans, TYPE_STORE_24);
}

// ---- Account data delivered by the login service ------------------------------------

void GcAccountSetFlags(const uint32_t flagsA[2], const uint32_t flagsB[2], unsigned accountType) {
    // The received words are stored first and copied whole, so the adjustment starts from fresh
    // flags each time and never builds on an earlier one.
    memcpy(s_flagsRecv[0], flagsA, sizeof(s_flagsRecv[0]));
    memcpy(s_flagsRecv[1], flagsB, sizeof(s_flagsRecv[1]));
    memcpy(s_flagsGranted, s_flagsRecv, sizeof(s_flagsGranted));
    GameFlagsAdjust(s_flagsGranted[0], s_flagsGranted[1], accountType);
}

void GcAccountSetFeatures(unsigned bytes, const void* features) {
    // Bytes beyond the last whole entry are ignored: 10 bytes give 2 entries.
    unsigned count = bytes / sizeof(AccountFeature);
    // The old list goes first, so an empty or null delivery leaves no features of the previous
    // one.
    s_features.Clear();
    if (!count || !features)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(features);
    AccountFeature* entries = s_features.Grow(count);
    if (!entries)
        return;
    for (unsigned i = 0; i < count; ++i, src += 4) {
        // Puts each number together from its bytes, low byte first, which needs neither alignment
        // nor a certain byte order of the machine: 34 12 05 00 gives id 0x1234 and value 5.
        entries[i].id = (uint16_t)(src[0] | (src[1] << 8));
        entries[i].value = (uint16_t)(src[2] | (src[3] << 8));
    }
    // Without this step the halving search of GcGetAccountFeature would miss entries.
    SortFeatures(s_features.Ptr(), s_features.Count());
}

void GcAccountOnFlagsMessage(const uint32_t flagsA[2], const uint32_t flagsB[2], unsigned featureBytes,
                             const void* features) {
    // Flags and features are both in place before the notice is posted, so its receiver can query
    // them at once.
    GcAccountSetFlags(flagsA, flagsB, GcGetAccountType());
    GcAccountSetFeatures(featureBytes, features);
    GcPostResult(GC_CODE_ACCOUNT_FLAGS, 0, nullptr, 0);
}

void GcAccountClearFlags() {
    // Features and the preference block stay; GcAccountReset clears those and leaves the flags
    // alone.
    memset(s_flagsRecv, 0, sizeof(s_flagsRecv));
    memset(s_flagsGranted, 0, sizeof(s_flagsGranted));
}

void GcAccountReset() {
    s_features.Clear();
    s_authData.Clear();
    // Blocks reading and uploading again until GcAccountSetAuthBlock delivers the next block.
    s_authDataError = NET_PENDING;
}

bool GcAccountSetAuthBlock(unsigned bytes, const void* data) {
    // The limit is the size of the upload buffer, so a cached block always fits into an
    // AuthDataTrans. A refused block leaves the cached one and its state as they were.
    if (bytes > GC_AUTH_DATA_BYTES || (bytes && !data)) {
        LogMsg(LOG_SEVERITY_WARNING, "GcApi: account data of %u bytes refused", bytes);
        return false;
    }
    SetCachedAuthData(bytes, data);
    // Ends the pending state, and also clears the error of an earlier upload, since the cached
    // block is now the one received.
    s_authDataError = 0;
    return true;
}

bool GcAccountRecvFlags(unsigned transId, const uint32_t flagsA[2], const uint32_t flagsB[2]) {
    CreateTrans* t = static_cast<CreateTrans*>(FindSent(transId, TYPE_CREATE));
    if (!t)
        return false;
    // Only stored in the result of the creation; the account's own flags in s_flagsRecv are not
    // changed here.
    memcpy(t->m_result.flagsA, flagsA, sizeof(t->m_result.flagsA));
    memcpy(t->m_result.flagsB, flagsB, sizeof(t->m_result.flagsB));
    return true;
}

bool GcAccountRecvValue(unsigned transId, unsigned value) {
    ValueTrans* t = static_cast<ValueTrans*>(FindSent(transId, TYPE_ACCOUNT_25));
    if (!t)
        return false;
    t->m_result.value = value;
    return true;
}

bool GcStoreRecvValue(unsigned transId, unsigned value) {
    // Looks the transaction up itself instead of using FindSent, because three type numbers of two
    // classes may take this value. The class to cast to follows from the number.
    GcTransaction* found = GcTransactionFind(transId);
    if (!found || found->m_state != GC_TRANS_SENT)
        return false;
    switch (found->m_type & GC_TRANS_NUMBER_MASK) {
    case TYPE_STORE_1E:
    case TYPE_STORE_1F:
        static_cast<ValueTrans*>(found)->m_result.value = value;
        return true;
    case TYPE_STORE_ACCOUNT:
        static_cast<FiguresTrans*>(found)->m_result.figures.value = value;
        return true;
    }
    return false;
}

bool GcStoreRecvCatalogueEnd(unsigned transId, unsigned field2, unsigned field3) {
    CatalogueTrans* t = static_cast<CatalogueTrans*>(FindSent(transId, TYPE_CATALOGUE));
    if (!t)
        return false;
    t->m_result.field3 = field3;
    t->m_result.field2 = field2;
    // Set after the last fields are filled in. From here on FindSent no longer matches the
    // transaction, so an item arriving after the end is turned away.
    t->m_state = GC_TRANS_ANSWERED;
    return true;
}

bool GcStoreRecvItem(unsigned transId, unsigned value, const float vectors[3][4], const wchar_t* text) {
    CatalogueTrans* t = static_cast<CatalogueTrans*>(FindSent(transId, TYPE_CATALOGUE));
    if (!t || t->m_error)
        return false;
    GcStoreCatalogue* record = &t->m_result;
    // The item that finds the record full sets the error and still counts as handled; later ones
    // are turned away because of that error. The items stored before it stay in the record.
    if (record->itemCount >= GC_STORE_CATALOGUE_ITEMS) {
        LogMsg(LOG_SEVERITY_WARNING, "GcApi: shop catalogue holds more than %u items", GC_STORE_CATALOGUE_ITEMS);
        t->m_error = GC_ERROR_SHOP_ITEMS;
        return true;
    }
    unsigned index = record->itemCount++;
    record->itemValue[index] = value;
    for (unsigned v = 0; v < 3; ++v) {
        // The record keeps one array per component, so the item index comes last here, while the
        // received vectors have the component last.
        for (unsigned c = 0; c < 4; ++c)
            record->vectors[v][c][index] = vectors[v][c];
    }
    CopyText(record->text, text, sizeof(record->text) / sizeof(record->text[0]));
    return true;
}

bool GcStoreRecvFigures(unsigned transId, const uint32_t fields[8]) {
    GcTransaction* found = GcTransactionFind(transId);
    if (!found || found->m_state != GC_TRANS_SENT)
        return false;
    unsigned number = found->m_type & GC_TRANS_NUMBER_MASK;
    // These three numbers are the ones started as FiguresTrans, which the cast below depends on.
    if (number != TYPE_STORE_ACCOUNT && number != TYPE_STORE_21 && number != TYPE_PURCHASE)
        return false;
    GcStoreFigures* figures = &static_cast<FiguresTrans*>(found)->m_result.figures;
    figures->value = fields[0];
    figures->value4 = fields[2];
    // A purchase leaves value3 at the zero that Send put there.
    if (number != TYPE_PURCHASE)
        figures->value3 = fields[1];
    // The fields from 3 on hold the bits of floats, not integers.
    for (unsigned i = 0; i < GC_STORE_FIGURES_FLOATS; ++i)
        figures->figures[i] = FloatFromBits(fields[3 + i]);
    // The third figure, from fields[5], is kept with the opposite sign: the bits 0x40000000 arrive
    // as 2.0 and are stored as -2.0.
    figures->figures[2] = -figures->figures[2];
    return true;
}

bool GcStoreRecvPurchase(unsigned transId, unsigned firstCount, const uint32_t* first,
                         unsigned secondCount, const uint32_t* second) {
    // Unequal counts are refused before the transaction is looked up. A well-formed reply that no
    // purchase is waiting for is dropped with true, unlike in the neighbouring functions.
    if (firstCount != secondCount) {
        LogMsg(LOG_SEVERITY_WARNING, "GcApi: purchase reply with %u and %u entries", firstCount, secondCount);
        return false;
    }
    FiguresTrans* t = static_cast<FiguresTrans*>(FindSent(transId, TYPE_PURCHASE));
    if (!t)
        return true;
    // Entries beyond the record's arrays are dropped and count is the number kept, so a reader can
    // go up to it without a further test.
    unsigned count = firstCount < GC_STORE_PURCHASE_ENTRIES ? firstCount : GC_STORE_PURCHASE_ENTRIES;
    t->m_result.count = count;
    // Entries from count on read as zero, and so do all of them when either source array is null.
    memset(t->m_result.first, 0, sizeof(t->m_result.first));
    memset(t->m_result.second, 0, sizeof(t->m_result.second));
    if (count && first && second) {
        memcpy(t->m_result.first, first, count * sizeof(uint32_t));
        memcpy(t->m_result.second, second, count * sizeof(uint32_t));
    }
    return true;
}

bool GcStoreRecvOffer(unsigned transId, unsigned value, uint32_t figureBits, const wchar_t* text4,
                      const wchar_t* text20, const wchar_t* text16) {
    OfferTrans* t = static_cast<OfferTrans*>(FindSent(transId, TYPE_STORE_22));
    if (!t)
        return false;
    t->m_result.value = value;
    t->m_result.figure = FloatFromBits(figureBits);
    // The sizes include the terminator, so at most 3, 19 and 15 characters are kept.
    CopyText(t->m_result.text4, text4, 4);
    CopyText(t->m_result.text20, text20, 20);
    CopyText(t->m_result.text16, text16, 16);
    return true;
}
