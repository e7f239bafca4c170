// Account half of the client API: account flags and features, the account
// preference block, and the account and shop requests against the test
// login server.
#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgcrypt.h"
#include "loginfixture.h"

namespace {

// Owns a copy of the payload, so a test can look at it after the queue's records have been given
// back.
struct Posted {
    unsigned code;
    std::vector<uint8_t> data;
};

// Event-35 records posted to context since the last call.
std::vector<Posted> TakePosted(EventContext* context) {
    std::vector<Posted> out;
    EventQueueReader reader;
    // Takes what is queued at this moment, so a second call returns just the records posted after
    // the first. Tests use that to throw away earlier records before the step they check.
    EventQueueTake(&context->m_posted, &reader);
    unsigned id, bytes;
    bool live;
    while (const void* data = EventQueueNext(&reader, &id, &bytes, &live)) {
        if (id != EVENT_POSTED || bytes < sizeof(EventPostedRecord))
            continue;
        const EventPostedRecord* rec = (const EventPostedRecord*)data;
        Posted p = {rec->code, {}};
        // The payload lies directly behind the record header, and rec->bytes is its length without
        // that header. A record with no payload gives an empty vector.
        p.data.assign((const uint8_t*)(rec + 1), (const uint8_t*)(rec + 1) + rec->bytes);
        out.push_back(p);
    }
    // Comes after the loop because the pointers from EventQueueNext are read until then; the
    // results hold copies.
    EventQueueFinish(&reader);
    return out;
}

struct Feature {
    uint16_t id, value;
};

// Lays the entries out as the client receives them: four bytes each, id before value, low byte
// first. {300, 3} becomes 2C 01 03 00.
std::vector<uint8_t> FeatureBytes(const std::vector<Feature>& list) {
    std::vector<uint8_t> bytes;
    for (const Feature& f : list) {
        bytes.push_back((uint8_t)f.id);
        bytes.push_back((uint8_t)(f.id >> 8));
        bytes.push_back((uint8_t)f.value);
        bytes.push_back((uint8_t)(f.value >> 8));
    }
    return bytes;
}

// Walks the indices from 0 until the getter returns false, and keeps the stored order so that
// callers can check the sorting.
std::vector<Feature> StoredFeatures() {
    std::vector<Feature> out;
    for (unsigned i = 0, id, value; GcGetAccountFeatureAt(i, &id, &value); ++i)
        out.push_back({(uint16_t)id, (uint16_t)value});
    return out;
}

// Cached account data without a server: flags, features, preference block.
class QvAccountData : public ::testing::Test {
protected:
    // The account data belongs to the process and not to the fixture, so it is cleared both before
    // and after a test. Two calls are needed: the tests below see the reset drop the features and
    // the preference block, and the other call zero the flags.
    void SetUp() override {
        GcTransactionStartup(m_context.Get());
        GcAccountReset();
        GcAccountClearFlags();
    }
    void TearDown() override {
        // Transactions are shut down here while m_context still exists, since members are
        // destroyed after TearDown has returned.
        GcTransactionShutdown();
        GcAccountReset();
        GcAccountClearFlags();
    }
    EventTestContext m_context;
};

TEST_F(QvAccountData, FeaturesSortedByIdAndSearched) {
    struct Case {
        const char* name;
        std::vector<Feature> list;
    };
    std::vector<Feature> fifty;
    uint32_t seed = 12345;
    // Fills the list up to its byte limit at four bytes an entry. The fixed seed gives the same
    // list on every run.
    for (unsigned i = 0; i < GC_FEATURE_LIST_BYTES / 4; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The value is the entry's index, so two equal ids would carry different values and the
        // lookup check below could not hold for both. After a change of seed, make sure that the
        // ids are still distinct.
        fifty.push_back({(uint16_t)(seed >> 16), (uint16_t)i});
    }
    const Case cases[] = {
        {"empty", {}},
        {"one", {{7, 70}}},
        {"two reversed", {{9, 1}, {3, 2}}},
        {"ids above 0x7fff sort unsigned", {{0x8001, 1}, {2, 2}, {0xFFFF, 3}, {0x7FFF, 4}, {0, 5}}},
        {"already sorted", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"descending", {{50, 1}, {40, 2}, {30, 3}, {20, 4}, {10, 5}, {5, 6}}},
        {"duplicates", {{5, 1}, {3, 2}, {5, 1}, {3, 2}, {5, 1}, {1, 9}, {3, 2}}},
        {"all equal", {{4, 8}, {4, 8}, {4, 8}, {4, 8}}},
        {"fifty pseudo-random", fifty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = FeatureBytes(c.list);
        GcAccountSetFeatures((unsigned)bytes.size(), bytes.data());

        std::vector<Feature> stored = StoredFeatures();
        // Duplicates must be kept: a list of four equal entries has to come back with four.
        // Asserted because the loops below index expected with positions of stored.
        ASSERT_EQ(stored.size(), c.list.size());
        // The order is checked before stored is sorted again further down; after that sort this
        // check would prove nothing. Equal neighbours are allowed for duplicate ids.
        for (size_t i = 1; i < stored.size(); ++i)
            EXPECT_LE(stored[i - 1].id, stored[i].id) << "entry " << i;
        // The same entries, only reordered.
        auto less = [](const Feature& a, const Feature& b) {
            // Breaks ties between equal ids by value, so both lists end in one definite order and
            // can be compared entry by entry.
            return a.id != b.id ? a.id < b.id : a.value < b.value;
        };
        std::vector<Feature> expected = c.list;
        std::sort(expected.begin(), expected.end(), less);
        std::sort(stored.begin(), stored.end(), less);
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].id, expected[i].id);
            EXPECT_EQ(stored[i].value, expected[i].value);
        }
        for (const Feature& f : c.list) {
            // Duplicated ids carry the same value in these lists.
            EXPECT_EQ(GcGetAccountFeature(f.id), f.value) << "id " << f.id;
        }
    }

    // Absent ids give 0; a trailing partial entry is ignored.
    std::vector<uint8_t> bytes = FeatureBytes({{10, 100}, {30, 300}, {20, 200}});
    // Two more bytes make 14, and 14 / 4 leaves three whole entries.
    bytes.push_back(0xAA);
    bytes.push_back(0xBB);
    GcAccountSetFeatures((unsigned)bytes.size(), bytes.data());
    EXPECT_EQ(GcGetAccountFeatureCount(), 3u);
    // Covers ids below the first, in the gaps and above the last. 0x1000A has 10 in its low 16
    // bits, which is a stored id, so a lookup that cut the id to 16 bits would wrongly return 100.
    for (unsigned id : {0u, 5u, 15u, 25u, 31u, 0xFFFFu, 0x1000Au})
        EXPECT_EQ(GcGetAccountFeature(id), 0u) << "id " << id;
    EXPECT_EQ(GcGetAccountFeature(20), 200u);

    // Reset frees the list.
    GcAccountReset();
    EXPECT_EQ(GcGetAccountFeatureCount(), 0u);
    EXPECT_EQ(GcGetAccountFeature(20), 0u);
}

TEST_F(QvAccountData, FlagsReceivedAndGranted) {
    struct Case {
        const char* name;
        // The low word comes first, then the high word. 0x40000000 in a[1], called the grant bit
        // in the case names, is therefore bit 62 of the joined 64-bit value.
        uint32_t a[2], b[2];
        unsigned type;
    };
    const Case cases[] = {
        {"no grant bit", {0x100, 0x1}, {0x2, 0x3}, 5},
        {"grant bit, type 10", {0x100, 0x40000000}, {0x2, 0x3}, 10},
        {"grant bit, type 12", {0, 0x40000000}, {0, 0}, 12},
        {"grant bit, other type", {0x1000, 0x40000000}, {0x4, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GcAccountSetFlags(c.a, c.b, c.type);
        // GameFlagsAdjust works in place, so it gets copies and the case keeps the received values
        // for the comparison with index 0.
        uint32_t ga[2] = {c.a[0], c.a[1]}, gb[2] = {c.b[0], c.b[1]};
        GameFlagsAdjust(ga, gb, c.type);
        // Index 0 returns the flags as received and index 1 the copy adjusted for the account
        // type. Both must be kept, since the adjusted one cannot be turned back.
        EXPECT_EQ(GcGetAccountFlags(0), ((uint64_t)c.a[1] << 32) | c.a[0]);
        EXPECT_EQ(GcGetAccountFlagsEx(0), ((uint64_t)c.b[1] << 32) | c.b[0]);
        EXPECT_EQ(GcGetAccountFlags(1), ((uint64_t)ga[1] << 32) | ga[0]);
        EXPECT_EQ(GcGetAccountFlagsEx(1), ((uint64_t)gb[1] << 32) | gb[0]);
    }
    // Type 3 with the grant bit: the copies differ from what was received.
    EXPECT_EQ(GcGetAccountFlags(1), 0x400000000000103Full);
    // Uses the state left by the last case of the loop, so that case must stay last. Its b = {0x4,
    // 0} gains 0x20000 in the low word and 1 in the high word, and a[0] goes from 0x1000 to
    // 0x103F. These literals check GameFlagsAdjust itself, which the loop cannot do because it
    // calls the same function for its expected values.
    EXPECT_EQ(GcGetAccountFlagsEx(1), 0x0000000100020004ull);

    GcAccountClearFlags();
    EXPECT_EQ(GcGetAccountFlags(0), 0u);
    EXPECT_EQ(GcGetAccountFlags(1), 0u);
    EXPECT_EQ(GcGetAccountFlagsEx(0), 0u);
    EXPECT_EQ(GcGetAccountFlagsEx(1), 0u);
}

TEST_F(QvAccountData, FlagsMessageReplacesFlagsAndFeaturesAndPosts26) {
    std::vector<uint8_t> old = FeatureBytes({{1, 1}, {2, 2}});
    GcAccountSetFeatures((unsigned)old.size(), old.data());
    // Empties the queue first, so the single record expected at the end can only come from the
    // message.
    TakePosted(m_context.Get());

    uint32_t a[2] = {0x11, 0x40000000}, b[2] = {0x22, 0x33};
    std::vector<uint8_t> features = FeatureBytes({{9, 90}, {4, 40}});
    GcAccountOnFlagsMessage(a, b, (unsigned)features.size(), features.data());

    EXPECT_EQ(GcGetAccountFlags(0), 0x4000000000000011ull);
    EXPECT_EQ(GcGetAccountFlagsEx(0), 0x0000003300000022ull);
    uint32_t ga[2] = {a[0], a[1]}, gb[2] = {b[0], b[1]};
    // The message carries no account type, so the adjustment goes by the type the client already
    // holds.
    GameFlagsAdjust(ga, gb, GcGetAccountType());
    EXPECT_EQ(GcGetAccountFlags(1), ((uint64_t)ga[1] << 32) | ga[0]);
    EXPECT_EQ(GcGetAccountFlagsEx(1), ((uint64_t)gb[1] << 32) | gb[0]);

    EXPECT_EQ(GcGetAccountFeatureCount(), 2u);
    // Id 1 came with the old list. Its absence shows that the message replaces the features and
    // does not merge them.
    EXPECT_EQ(GcGetAccountFeature(1), 0u);
    EXPECT_EQ(GcGetAccountFeature(4), 40u);
    EXPECT_EQ(GcGetAccountFeature(9), 90u);

    std::vector<Posted> posted = TakePosted(m_context.Get());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, (unsigned)GC_CODE_ACCOUNT_FLAGS);
    EXPECT_TRUE(posted[0].data.empty());
}

TEST_F(QvAccountData, PreferenceBlockStates) {
    // Nothing received yet: no upload, and reading it is a caller's fault.
    EXPECT_EQ(GcGetAuthDataError(), NET_PENDING);
    uint8_t block[3] = {1, 2, 3};
    // The names run against the direction of the data: GcGetAuthData takes the caller's block and
    // uploads it, while GcSetAuthData fills the caller's array from the cache. Until a block has
    // come from the server an upload is refused and no transaction starts.
    EXPECT_FALSE(GcGetAuthData(sizeof(block), block));
    EXPECT_EQ(GcTransactionCount(), 0u);
    {
        AssertCapture capture;
        TArray<uint8_t> out;
        GcSetAuthData(&out);
        EXPECT_TRUE(capture.saw("s_authDataError != NET_PENDING"));
        EXPECT_EQ(out.Count(), 0u);
    }

    // A block arrives with the login.
    ASSERT_TRUE(GcAccountSetAuthBlock(sizeof(block), block));
    EXPECT_EQ(GcGetAuthDataError(), 0);
    TArray<uint8_t> out;
    GcSetAuthData(&out);
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_EQ(memcmp(out.Ptr(), block, 3), 0);

    // The unchanged block is not sent again.
    EXPECT_TRUE(GcGetAuthData(sizeof(block), block));
    // True was returned although nothing was started: an upload equal to the cached block counts
    // as done.
    EXPECT_EQ(GcTransactionCount(), 0u);

    // Larger than the field: a caller's fault, nothing sent, cache kept.
    {
        AssertCapture capture;
        // One byte over the limit, the smallest size that must be refused.
        std::vector<uint8_t> big(GC_AUTH_DATA_BYTES + 1, 7);
        EXPECT_FALSE(GcGetAuthData((unsigned)big.size(), big.data()));
        EXPECT_TRUE(capture.saw("bytes <= sizeof(trans->m_authData)"));
        EXPECT_EQ(GcTransactionCount(), 0u);
        // From the server such a block is refused without an assertion.
        capture.clear();
        EXPECT_FALSE(GcAccountSetAuthBlock((unsigned)big.size(), big.data()));
        EXPECT_EQ(capture.count(), 0u);
        GcSetAuthData(&out);
        // Still the three bytes from the login, so neither refused block touched the cache.
        EXPECT_EQ(out.Count(), 3u);
    }
    {
        AssertCapture capture;
        GcSetAuthData(nullptr);
        EXPECT_TRUE(capture.saw("data"));
    }

    // Reset (logout, new login): pending again.
    GcAccountReset();
    EXPECT_EQ(GcGetAuthDataError(), NET_PENDING);
    EXPECT_FALSE(GcGetAuthData(sizeof(block), block));
}

// ---- Requests against the test login server ----------------------------------------

const uint32_t kChallenge = 0x1234567;      // ScriptWelcome's server challenge

// The account name goes into the hash along with the password. That is why a change of email
// address has to send a new digest even though the password stays the same.
std::vector<uint8_t> Digest(const wchar_t* name, const wchar_t* password) {
    std::vector<uint8_t> digest(20);
    LoginHashPassword(name, password, digest.data());
    return digest;
}

std::vector<uint8_t> Bytes(const uint8_t* data, unsigned bytes) {
    return std::vector<uint8_t>(data, data + bytes);
}

// Copies the bit pattern, so a float can travel through the U32 fields of a test record without
// being converted: 1.0f goes as 0x3F800000 and not as 1.
uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Offset of text i of an unpacked message whose texts start at first and
// have the given sizes in characters.
unsigned TextOffset(unsigned first, const unsigned* chars, unsigned i) {
    // The sizes include the terminators, and a character takes two bytes. With first 28 and sizes
    // 64, 16, ..., text 2 starts at 28 + 128 + 32 = 188.
    unsigned offset = first;
    for (unsigned j = 0; j < i; ++j)
        offset += chars[j] * 2;
    return offset;
}

// True when the UTF-16 form of text occurs anywhere in the message.
bool Contains(const TestLoginMsg& msg, const std::wstring& text) {
    // Spelled out low byte first and searched byte by byte, so a text is found at odd offsets as
    // well. A text in some other encoding would not be found.
    std::vector<uint8_t> needle;
    for (wchar_t c : text) {
        needle.push_back((uint8_t)c);
        needle.push_back((uint8_t)(c >> 8));
    }
    return std::search(msg.data.begin(), msg.data.end(), needle.begin(), needle.end()) != msg.data.end();
}

class QvAccount : public QvLoginFixture {
protected:
    // The account data is cleared after the base call both here and in TearDown, so nothing that
    // the base's own steps leave in it reaches a test.
    void SetUp() override {
        QvLoginFixture::SetUp();
        GcAccountReset();
        GcAccountClearFlags();
    }
    void TearDown() override {
        QvLoginFixture::TearDown();
        GcAccountReset();
        GcAccountClearFlags();
    }

    // Answers client message msgId with the generic answer {transId, error}.
    void AnswerOn(unsigned msgId, uint32_t error = 0) {
        // The answer repeats the transaction id found at offset 4 of the request, which is how the
        // client matches it. The error is captured by value because the handler runs long after
        // this call has returned.
        m_server->On(msgId, [error](TestLoginServer& s, const TestLoginMsg& m) {
            s.Send(TestRecord(3).U32(m.U32(4)).U32(error));
        });
    }

    // The one record posted with code (waits for it); its bytes.
    std::vector<uint8_t> Result(unsigned code) {
        // Waits for the code and then insists on exactly one record with it. A test that expects
        // the same code a second time must clear Posted() first, or the old record is found at
        // once and the count is wrong.
        EXPECT_TRUE(RunUntil([this, code] { return HasCode(code); })) << "code " << code;
        std::vector<PostedCode> codes = CodesOf(code);
        EXPECT_EQ(codes.size(), 1u) << "code " << code;
        return codes.empty() ? std::vector<uint8_t>() : codes[0].data;
    }
    // The record is filled with 0xEE first, so a missing result or one of the wrong size does not
    // read as error 0. T must be a plain structure, since its bytes are copied in.
    template <class T>
    T ResultAs(unsigned code) {
        T record;
        memset(&record, 0xEE, sizeof(record));
        std::vector<uint8_t> data = Result(code);
        EXPECT_EQ(data.size(), sizeof(T)) << "code " << code;
        if (data.size() == sizeof(T))
            memcpy(&record, data.data(), sizeof(T));
        return record;
    }
    // The last message msgId the server received (waits for it); a missing
    // one fails the test and reads as zeros.
    TestLoginMsg Sent(unsigned msgId) {
        EXPECT_TRUE(RunUntil([this, msgId] { return m_server->Has(msgId); })) << "message " << msgId;
        TestLoginMsg msg = m_server->Last(msgId);
        // Padded with zeros so that a test can read fields at fixed offsets even when the message
        // is short. An expected zero therefore does not show that the field was sent.
        if (msg.data.size() < 4096)
            msg.data.resize(4096);
        return msg;
    }
    uint32_t ErrorOf(unsigned code) {
        // The result records read through this begin with their error. 0xEEEEEEEE comes back when
        // no record arrived or it is too short to hold one.
        std::vector<uint8_t> data = Result(code);
        uint32_t error = 0xEEEEEEEE;
        if (data.size() >= 4)
            memcpy(&error, data.data(), 4);
        return error;
    }
};

TEST_F(QvAccount, CreateAccountSendsTheDigestAndReportsTheReplies) {
    StartWelcomed();
    std::vector<uint8_t> features = FeatureBytes({{1, 1}});
    // Something must be stored before the request, or the count of 0 at the end would say nothing
    // about the clearing.
    GcAccountSetFeatures((unsigned)features.size(), features.data());
    const uint32_t flagsA[2] = {0xA1, 0xA2}, flagsB[2] = {0xB1, 0xB2};
    const uint32_t address[6] = {0x0100007F, 0x1234, 3, 4, 5, 6};
    // Three replies go out under one transaction id, and the client gathers them into a single
    // result: the flags from message 17, the name from 4, and the value 77 and the address from 8.
    // The handler refers to the arrays above, so they must live as long as it can be called.
    m_server->On(3, [&](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t t = m.U32(4);
        uint8_t zero[16] = {};
        s.Send(TestRecord(17).U32(t).U32(0).U32(0).Blob(8, flagsA).Blob(8, flagsB).Blob(16, zero)
                   .Blob(16, zero).U32(0).Var(0, GC_FEATURE_LIST_BYTES, nullptr).U32(0).U32(0));
        s.Send(TestRecord(4).U32(t).Text(2048, L"Chosen Name"));
        s.Send(TestRecord(8).U32(t).U32(77).Blob(24, address).U32(0));
    });
    Posted().clear();
    GcAccountRequest00(L"New.Player@Example.COM", L"Secret-Pa55");

    GcAccountCreateResult r = ResultAs<GcAccountCreateResult>(GC_CODE_ACCOUNT_CREATE);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.reserved, 0u);
    EXPECT_EQ(r.flagsA[0], 0xA1u);
    EXPECT_EQ(r.flagsA[1], 0xA2u);
    EXPECT_EQ(r.flagsB[0], 0xB1u);
    EXPECT_EQ(r.flagsB[1], 0xB2u);
    // The name from the server takes the place of the one the caller typed.
    EXPECT_STREQ(r.name, L"Chosen Name");
    EXPECT_EQ(0, memcmp(r.address, address, sizeof(address)));
    EXPECT_EQ(r.value, 77u);
    EXPECT_EQ(r.reserved2, 0u);
    // Code 43 follows.
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_CONN_STATE); }));

    TestLoginMsg sent = Sent(3);
    EXPECT_EQ(sent.Text(8), L"new.player@example.com");
    // The name field starts at 8 and holds 64 characters, so the digest follows at 8 + 128 = 136.
    // The name goes out in lower case and the password does not appear in clear.
    EXPECT_EQ(Bytes(sent.At(136), 20), Digest(L"new.player@example.com", L"Secret-Pa55"));
    EXPECT_FALSE(Contains(sent, L"Secret-Pa55"));
    // Sending cleared the cached login data.
    EXPECT_EQ(GcGetAccountFeatureCount(), 0u);
    EXPECT_EQ(GcGetAuthDataError(), NET_PENDING);
    EXPECT_FALSE(LogSaw(L"Secret-Pa55"));
}

TEST_F(QvAccount, CreateAccountCancelsEverythingAndCancellingItShutsTheConnection) {
    StartWelcomed();
    // An earlier request that the server never answers is cancelled.
    GcAccountRequest03();
    // Makes sure that the first request is really outstanding at the server when the creation
    // starts, so its end can only be the cancellation.
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(23); }));
    Posted().clear();
    GcAccountRequest00(L"a@b.c", L"pw");
    EXPECT_EQ(ErrorOf(GC_CODE_ACCOUNT_03), (unsigned)GC_ERROR_CANCELLED);
    // Waits until the creation has reached the server, so the cancel below meets a request in
    // flight and not one still to be sent.
    ASSERT_TRUE(RunUntil([this] { return m_server->Has(3); }));

    // Cancelling the creation itself ends it with 1 and closes the login
    // connection.
    GcCancelRequests(0);
    GcAccountCreateResult r = ResultAs<GcAccountCreateResult>(GC_CODE_ACCOUNT_CREATE);
    EXPECT_EQ(r.error, (unsigned)GC_ERROR_CANCELLED);
    // With no reply from the server the result still holds the name the caller gave.
    EXPECT_STREQ(r.name, L"a@b.c");
    // GcIsAuthConnected returns 0 for a standing connection, so a value other than 0 means here
    // that it is gone.
    EXPECT_TRUE(RunUntil([] { return GcIsAuthConnected() != 0; }));
}

TEST_F(QvAccount, EmailChangeProvesTheOldDigest) {
    struct Case {
        const char* name;
        unsigned loginKind;
        const wchar_t* newName;
        uint32_t error;
        const wchar_t* sentName;        // the name field of message 5
        const wchar_t* cachedAfter;
    };
    const Case cases[] = {
        {"kind 2 renames the cached account", 2, L"New@Mail.org", 0, L"new@mail.org", L"New@Mail.org"},
        {"kind 3 renames it too", 3, L"third@mail.org", 0, L"third@mail.org", L"third@mail.org"},
        {"kind 1 keeps the cached name", 1, L"other@mail.org", 0, L"other@mail.org", L"old@mail.org"},
        {"a server error keeps it", 2, L"fail@mail.org", 33, L"fail@mail.org", L"old@mail.org"},
        {"the same name in other case is sent empty", 2, L"OLD@mail.org", 0, L"", L"OLD@mail.org"},
    };
    StartWelcomed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case changes the cached name, so name and login kind are set again for each
        // case. All cases share one connection.
        GcApiSetAccountName(L"old@mail.org");
        GcApiSetLoginKind(c.loginKind);
        AnswerOn(5, c.error);
        Posted().clear();
        // Without this, Sent(5) could return the message of the case before.
        m_server->ClearMessages();
        GcAccountRequest02(c.newName, L"Pass-W0rd");

        GcAccountEmailResult r = ResultAs<GcAccountEmailResult>(GC_CODE_ACCOUNT_EMAIL);
        EXPECT_EQ(r.error, c.error);
        EXPECT_STREQ(r.oldName, L"old@mail.org");
        // The result reports the new name as typed, while the message carries it in lower case.
        EXPECT_STREQ(r.newName, c.newName);
        wchar_t cached[64];
        GcGetAccountName(cached, 64);
        EXPECT_STREQ(cached, c.cachedAfter);

        TestLoginMsg sent = Sent(5);
        // The client picks this number and sends it in clear at offset 8. The server needs it to
        // work out the same proof.
        uint32_t nonce = sent.U32(8);
        uint8_t proof[20];
        std::vector<uint8_t> oldDigest = Digest(L"old@mail.org", L"Pass-W0rd");
        // The proof hashes the client's nonce, the server's challenge and the digest of the old
        // name and password. It shows knowledge of the old digest without sending it.
        HashDwords(nonce, kChallenge, oldDigest.data(), proof);
        EXPECT_EQ(Bytes(sent.At(12), 20), Bytes(proof, 20));
        // After the nonce come the proof at 12, the new digest at 32 and the name at 52, the two
        // hashes taking 20 bytes each. The digest is sent even when the name differs only in case
        // and its field stays empty.
        EXPECT_EQ(Bytes(sent.At(32), 20), Digest(c.newName, L"Pass-W0rd"));
        EXPECT_EQ(sent.Text(52), std::wstring(c.sentName));
    }
    EXPECT_FALSE(LogSaw(L"Pass-W0rd"));
}

TEST_F(QvAccount, PasswordChangeUnderTheCachedName) {
    StartWelcomed();
    GcApiSetAccountName(L"Me@Mail.org");
    AnswerOn(25);
    GcAccountRequestEdit05(L"Old-Pw1", L"New-Pw2");
    GcAccountTextResult r = ResultAs<GcAccountTextResult>(GC_CODE_ACCOUNT_PASSWORD);
    EXPECT_EQ(r.error, 0u);
    // The result gives the cached spelling, while the digests below are made from the lower-case
    // name.
    EXPECT_STREQ(r.text, L"Me@Mail.org");

    TestLoginMsg sent = Sent(25);
    uint8_t proof[20];
    HashDwords(sent.U32(8), kChallenge, Digest(L"me@mail.org", L"Old-Pw1").data(), proof);
    EXPECT_EQ(Bytes(sent.At(12), 20), Bytes(proof, 20));
    EXPECT_EQ(Bytes(sent.At(32), 20), Digest(L"me@mail.org", L"New-Pw2"));
    EXPECT_FALSE(LogSaw(L"Old-Pw1"));
    EXPECT_FALSE(LogSaw(L"New-Pw2"));

    // Two proofs of the same digest differ by their nonces.
    Posted().clear();
    GcAccountRequestEdit05(L"Old-Pw1", L"New-Pw2");
    EXPECT_EQ(ErrorOf(GC_CODE_ACCOUNT_PASSWORD), 0u);
    // Message 25 is already there from the first request, so Sent would not wait for a new one. It
    // returns the second because ErrorOf above has waited for that request's answer.
    TestLoginMsg again = Sent(25);
    EXPECT_NE(again.U32(8), sent.U32(8));
    EXPECT_NE(Bytes(again.At(12), 20), Bytes(sent.At(12), 20));
}

TEST_F(QvAccount, SmallRequests) {
    StartWelcomed();
    struct Case {
        const char* name;
        std::function<void()> request;
        unsigned msgId;
        uint32_t error;
        unsigned code;
        // The size tells what follows the 4-byte error: 4 is the error alone, 8 adds one value,
        // and 132 adds a text of 64 characters (4 + 128).
        unsigned resultBytes;
    };
    const Case cases[] = {
        {"03", [] { GcAccountRequest03(); }, 23, 0, GC_CODE_ACCOUNT_03, 4},
        {"04", [] { GcAccountRequest04(L"Some TEXT"); }, 24, 0, GC_CODE_ACCOUNT_04, 132},
        {"25", [] { GcAccountRequest25(); }, 53, 0, GC_CODE_ACCOUNT_25, 8},
        {"26", [] { GcLoginRequest26(L"A1B2C3D4E5F6"); }, 50, 0, GC_CODE_LOGIN_CARD, 4},
        {"1C", [] { GcStoreRequest1C(4321); }, 29, 0, GC_CODE_STORE_VALUE, 4},
        {"24", [] { GcStoreRequest24(); }, 45, 0, GC_CODE_STORE_24, 4},
        {"24 with a server error", [] { GcStoreRequest24(); }, 45, 61, GC_CODE_STORE_24, 4},
    };
    // This request needs two replies: message 38 brings the value and message 3 ends the
    // transaction.
    m_server->On(53, [](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(TestRecord(38).U32(m.U32(4)).U32(555));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Message 53 keeps its own handler from above; the generic answer would take its place and
        // the value 555 would never be sent.
        if (c.msgId != 53)
            AnswerOn(c.msgId, c.error);
        Posted().clear();
        m_server->ClearMessages();
        c.request();
        std::vector<uint8_t> data = Result(c.code);
        // Checked with ASSERT because the copies below take whole structures out of data.
        ASSERT_EQ(data.size(), c.resultBytes);
        uint32_t error;
        memcpy(&error, data.data(), 4);
        EXPECT_EQ(error, c.error);
        ASSERT_TRUE(m_server->Has(c.msgId));
        TestLoginMsg sent = Sent(c.msgId);
        switch (c.msgId) {
        case 24: {
            EXPECT_EQ(sent.Text(8), L"some text");
            GcAccountTextResult r;
            memcpy(&r, data.data(), sizeof(r));
            // The caller gets the text back as typed, although it was sent in lower case.
            EXPECT_STREQ(r.text, L"Some TEXT");
            break;
        }
        case 53: {
            GcStoreValueResult r;
            memcpy(&r, data.data(), sizeof(r));
            EXPECT_EQ(r.value, 555u);
            break;
        }
        case 50:
            EXPECT_EQ(sent.Text(8), L"A1B2C3D4E");       // 10 characters with the terminator
            break;
        case 29:
            EXPECT_EQ(sent.U32(8), 4321u);
            break;
        }
    }
    // Looks for the part that was sent. The full text begins with it, so this also catches a log
    // line with all twelve characters.
    EXPECT_FALSE(LogSaw(L"A1B2C3D4E"));
}

TEST_F(QvAccount, PreferenceBlockUploadInPieces) {
    StartWelcomed();
    // Answer when the pieces add up to the total announced first.
    struct Upload {
        unsigned total = 0;
        std::vector<unsigned> pieces;
        std::vector<uint8_t> data;
    };
    // Shared pointers keep the upload record and the error alive for as long as the handlers hold
    // them, even past the end of the test body.
    auto upload = std::make_shared<Upload>();
    auto error = std::make_shared<uint32_t>(0);
    // Message 33 opens an upload: it announces the total, and the server forgets the pieces of the
    // upload before.
    m_server->On(33, [upload](TestLoginServer&, const TestLoginMsg& m) {
        upload->total = m.U32(8);
        upload->pieces.clear();
        upload->data.clear();
    });
    // Message 32 carries one piece, with its length at 8 and its bytes from 12. The answer goes
    // out just when the sum equals the announced total, so an upload that falls short would never
    // end.
    m_server->On(32, [upload, error](TestLoginServer& s, const TestLoginMsg& m) {
        unsigned bytes = m.U32(8);
        upload->pieces.push_back(bytes);
        upload->data.insert(upload->data.end(), m.At(12), m.At(12) + bytes);
        if (upload->data.size() == upload->total)
            s.Send(TestRecord(3).U32(m.U32(4)).U32(*error));
    });

    std::vector<uint8_t> seed = {9, 9, 9};
    // An upload is refused until a first block has arrived. This one differs from every block
    // below, so none of them is skipped as unchanged.
    ASSERT_TRUE(GcAccountSetAuthBlock((unsigned)seed.size(), seed.data()));
    struct Case {
        unsigned bytes;
        std::vector<unsigned> pieces;
    };
    // The client cuts a block into pieces of at most 512 bytes: 1025 = 512 + 512 + 1. An empty
    // block still needs one piece of length 0, since the server answers on a piece and not on the
    // announced size.
    const Case cases[] = {
        {2048, {512, 512, 512, 512}},
        {1025, {512, 512, 1}},
        {512, {512}},
        {0, {0}},
        {7, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> block(c.bytes);
        for (unsigned i = 0; i < c.bytes; ++i)
            block[i] = (uint8_t)(i * 13 + c.bytes);
        Posted().clear();
        m_server->ClearMessages();
        ASSERT_TRUE(GcGetAuthData(c.bytes, block.data()));
        EXPECT_EQ(ErrorOf(GC_CODE_AUTH_DATA), 0u);
        EXPECT_EQ(GcGetAuthDataError(), 0);
        EXPECT_EQ(m_server->Count(33), 1u);
        EXPECT_EQ(upload->total, c.bytes);
        EXPECT_EQ(upload->pieces, c.pieces);
        EXPECT_EQ(upload->data, block);
        // The size goes first.
        std::vector<TestLoginMsg> messages = m_server->Messages();
        // Finds the first message of the upload, whichever kind it is, and stops there; it has to
        // be the one with the size.
        for (const TestLoginMsg& m : messages) {
            if (m.id == 32 || m.id == 33) {
                EXPECT_EQ(m.id, 33u);
                break;
            }
        }
        // The uploaded block is the cached one now: not sent again.
        TArray<uint8_t> cached;
        GcSetAuthData(&cached);
        // Success moves the uploaded block into the cache, which is what makes the repeat below
        // start no transaction.
        EXPECT_EQ(std::vector<uint8_t>(cached.begin(), cached.end()), block);
        EXPECT_TRUE(GcGetAuthData(c.bytes, block.data()));
        EXPECT_EQ(GcTransactionCount(), 0u);
    }

    // A failed upload leaves its error; the same block then goes again.
    *error = 40;
    std::vector<uint8_t> block(100, 1);
    Posted().clear();
    ASSERT_TRUE(GcGetAuthData(100, block.data()));
    EXPECT_EQ(ErrorOf(GC_CODE_AUTH_DATA), 40u);
    // The error of a failed upload stays readable after its transaction has ended.
    EXPECT_EQ(GcGetAuthDataError(), 40);
    *error = 0;
    Posted().clear();
    m_server->ClearMessages();
    ASSERT_TRUE(GcGetAuthData(100, block.data()));
    EXPECT_EQ(ErrorOf(GC_CODE_AUTH_DATA), 0u);
    // Had the failed upload been taken into the cache, this block would count as unchanged and no
    // piece would go out.
    EXPECT_EQ(m_server->Count(32), 1u);
    EXPECT_EQ(GcGetAuthDataError(), 0);
}

TEST_F(QvAccount, FlagsMessageFromTheServer) {
    StartWelcomed();
    const uint32_t a[2] = {0x5, 0x6}, b[2] = {0x7, 0x8};
    // Three pairs of id and value, in descending and mixed order on purpose: 300 has 3, 100 has 1
    // and 200 has 2.
    const uint16_t features[6] = {300, 3, 100, 1, 200, 2};
    Posted().clear();
    // Sent without a request, with 0 in the place where the replies carry a transaction id.
    m_server->Send(TestRecord(24).U32(0).Blob(8, a).Blob(8, b).Var(sizeof(features), GC_FEATURE_LIST_BYTES,
                                                                   features));
    ASSERT_TRUE(RunUntil([this] { return HasCode(GC_CODE_ACCOUNT_FLAGS); }));
    EXPECT_EQ(GcGetAccountFlags(0), 0x600000005ull);
    EXPECT_EQ(GcGetAccountFlagsEx(0), 0x800000007ull);
    EXPECT_EQ(StoredFeatures().size(), 3u);
    // Id 100 was second in the message and comes first now, so the list is sorted on this path
    // too.
    EXPECT_EQ(StoredFeatures()[0].id, 100u);
    EXPECT_EQ(GcGetAccountFeature(200), 2u);
    EXPECT_EQ(GcGetAccountFeature(250), 0u);
    // The client API's shut-down forgets the account.
    GcShutdown();
    EXPECT_EQ(0u, GcGetAccountFlags(0));
    EXPECT_EQ(0u, GcGetAccountFlagsEx(0));
    EXPECT_EQ(0u, GcGetAccountFeatureCount());
}

// ---- Shop ----------------------------------------------------------------------------

TEST_F(QvAccount, CatalogueItemsAndEnd) {
    StartWelcomed();
    // Two requests with different message ids, 39 and 48, must give the same result from the same
    // replies.
    for (unsigned variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant ? "1D2" : "1D");
        unsigned msgId = variant ? 48 : 39;
        m_server->On(msgId, [](TestLoginServer& s, const TestLoginMsg& m) {
            uint32_t t = m.U32(4);
            for (unsigned i = 0; i < 3; ++i) {
                // Makes every number different, so a swapped index shows up: item 2, vector 1,
                // component 3 is 213.
                float v[3][4];
                for (unsigned k = 0; k < 3; ++k)
                    for (unsigned c = 0; c < 4; ++c)
                        v[k][c] = (float)(i * 100 + k * 10 + c);
                wchar_t text[16];
                swprintf(text, 16, L"item%u", i);
                s.Send(TestRecord(35).U32(t).U32(1000 + i).Blob(16, v[0]).Blob(16, v[1]).Blob(16, v[2])
                           .Text(16, text));
            }
            // Message 29 ends the list; until it comes the items are just collected.
            s.Send(TestRecord(29).U32(t).U32(22).U32(33));
        });
        Posted().clear();
        variant ? GcStoreRequest1D2() : GcStoreRequest1D();
        std::vector<uint8_t> data = Result(GC_CODE_STORE_CATALOGUE);
        ASSERT_EQ(data.size(), 10768u);
        // Reads through memcpy because data is a plain byte vector and the offsets are worked out
        // by hand.
        auto word = [&](unsigned offset) {
            uint32_t v;
            memcpy(&v, data.data() + offset, 4);
            return v;
        };
        auto real = [&](unsigned offset) {
            float v;
            memcpy(&v, data.data() + offset, 4);
            return v;
        };
        EXPECT_EQ(word(0), 0u);
        EXPECT_EQ(word(4), 33u);             // field 3 of message 29
        EXPECT_EQ(word(8), 22u);             // field 2
        EXPECT_EQ(word(12), 3u);
        for (unsigned i = 0; i < 3; ++i) {
            // The item values start at 16 and have 128 places of four bytes, which puts the first
            // float array at 16 + 512 = 528.
            EXPECT_EQ(word(16 + 4 * i), 1000 + i);
            // The floats are stored by component and not by item: twelve arrays of 128 floats, 512
            // bytes each. Item 1, vector 1, component 2 lies at 528 + 6 * 512 + 4 = 3604 and holds
            // 112.
            for (unsigned k = 0; k < 3; ++k)
                for (unsigned c = 0; c < 4; ++c)
                    EXPECT_EQ(real(528 + (k * 4 + c) * 512 + 4 * i), (float)(i * 100 + k * 10 + c));
        }
        // The place after the last item reads 0, so unused places do not hold leftover data.
        EXPECT_EQ(word(16 + 4 * 3), 0u);
        EXPECT_EQ(std::wstring((const wchar_t*)(data.data() + 6800)), L"item2");
    }
}

TEST_F(QvAccount, CatalogueOf129ItemsEndsWithError10) {
    StartWelcomed();
    // No message 29 is sent. The item that no longer fits has to end the request by itself.
    m_server->On(39, [](TestLoginServer& s, const TestLoginMsg& m) {
        float v[4] = {1, 2, 3, 4};
        for (unsigned i = 0; i < 129; ++i)
            s.Send(TestRecord(35).U32(m.U32(4)).U32(i).Blob(16, v).Blob(16, v).Blob(16, v).Text(16, L"x"));
    });
    GcStoreRequest1D();
    // The record has room for 128 items and is large, so it is kept on the heap and must be given
    // back with FREE.
    GcStoreCatalogue* r = (GcStoreCatalogue*)ALLOC(sizeof(GcStoreCatalogue), 0);
    *r = ResultAs<GcStoreCatalogue>(GC_CODE_STORE_CATALOGUE);
    EXPECT_EQ(r->error, (unsigned)GC_ERROR_SHOP_ITEMS);
    // The 128 items that did fit are still delivered along with the error, up to index 127.
    EXPECT_EQ(r->itemCount, 128u);
    EXPECT_EQ(r->itemValue[127], 127u);
    FREE(r);
    EXPECT_EQ(GcIsAuthConnected(), 0);     // the connection stays
}

TEST_F(QvAccount, FiguresOfRequest21AndPurchase) {
    StartWelcomed();
    // Shared by the two handlers below, which hold copies of it. Message 30 carries three whole
    // numbers and five floats, the floats as bit patterns.
    auto sendFigures = [](TestLoginServer& s, uint32_t t) {
        s.Send(TestRecord(30).U32(t).U32(2).U32(3).U32(4).U32(FloatBits(5.5f)).U32(FloatBits(6.5f))
                   .U32(FloatBits(7.5f)).U32(FloatBits(8.5f)).U32(FloatBits(9.5f)));
    };
    m_server->On(51, [sendFigures](TestLoginServer& s, const TestLoginMsg& m) {
        sendFigures(s, m.U32(4));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    GcStoreRequest21(11, 12, 13, L"eighteen-chars-max-and-more");
    GcStoreFigures f = ResultAs<GcStoreFigures>(GC_CODE_STORE_21);
    EXPECT_EQ(f.error, 0u);
    EXPECT_EQ(f.value, 2u);
    EXPECT_EQ(f.value4, 4u);
    EXPECT_EQ(f.value3, 3u);
    // The server sent 7.5 as the third figure; the client turns its sign and passes the others on
    // unchanged.
    const float expected[5] = {5.5f, 6.5f, -7.5f, 8.5f, 9.5f};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(f.figures[i], expected[i]);
    TestLoginMsg sent = Sent(51);
    EXPECT_EQ(sent.U32(8), 11u);
    EXPECT_EQ(sent.U32(12), 12u);
    EXPECT_EQ(sent.U32(16), 13u);
    // The field has 18 characters with the terminator, so 17 of the text are left.
    EXPECT_EQ(sent.Text(20), L"eighteen-chars-ma");

    // A purchase: its figures leave the third value at 0; the arrays of
    // message 31 follow, the second first.
    std::vector<unsigned> ids(128), second(128);
    for (unsigned i = 0; i < 128; ++i) {
        ids[i] = 5000 + i;
        second[i] = 7000 + i;
    }
    m_server->On(43, [sendFigures](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t t = m.U32(4);
        sendFigures(s, t);
        uint32_t a[16] = {1, 2, 3}, b[16] = {4, 5, 6};
        // Each array goes with its own count, here 3 of at most 64. The client takes them only
        // when the two counts agree.
        s.Send(TestRecord(31).U32(t).Var(3, 64, a, 4).Var(3, 64, b, 4));
        s.Send(TestRecord(3).U32(t).U32(0));
    });
    Posted().clear();
    GcStoreRequest23(128, ids.data(), second.data());
    GcStorePurchaseResult p = ResultAs<GcStorePurchaseResult>(GC_CODE_STORE_PURCHASE);
    EXPECT_EQ(p.figures.error, 0u);
    EXPECT_EQ(p.figures.value, 2u);
    EXPECT_EQ(p.figures.value4, 4u);
    // Message 30 carried 3 here as well, but a purchase does not pass it on.
    EXPECT_EQ(p.figures.value3, 0u);
    EXPECT_EQ(p.figures.figures[2], -7.5f);
    EXPECT_EQ(p.count, 3u);
    EXPECT_EQ(p.first[2], 3u);
    EXPECT_EQ(p.second[0], 4u);
    // Just past the count of 3, so the rest of the array is zero.
    EXPECT_EQ(p.second[3], 0u);
    TestLoginMsg purchase = Sent(43);
    EXPECT_EQ(purchase.U32(8), 128u);
    // The ids fill a fixed array of 128 places from offset 12, whatever the count. The last one is
    // at 12 + 508 = 520, the second count follows at 524 and the second array at 528.
    EXPECT_EQ(purchase.U32(12 + 4 * 127), 5127u);
    EXPECT_EQ(purchase.U32(524), 128u);
    EXPECT_EQ(purchase.U32(528), 7000u);

    // More than 128 products is a caller's fault: nothing is sent.
    {
        AssertCapture capture;
        // One more than the arrays of the transaction can hold.
        std::vector<unsigned> many(129, 1);
        Posted().clear();
        GcStoreRequest23(129, many.data(), many.data());
        EXPECT_TRUE(capture.saw("itemCount <= arrsize(trans->m_productIds)"));
        EXPECT_EQ(GcTransactionCount(), 0u);
        EXPECT_TRUE(Posted().empty());
    }
}

TEST_F(QvAccount, PurchaseReplyWithDifferentCountsDropsTheConnection) {
    StartWelcomed();
    m_server->On(43, [](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t a[16] = {1, 2, 3}, b[16] = {1, 2, 3, 4};
        // Three entries against four: the arrays belong together in pairs, so the client does not
        // accept such a reply and gives up the connection.
        s.Send(TestRecord(31).U32(m.U32(4)).Var(3, 64, a, 4).Var(4, 64, b, 4));
    });
    unsigned ids[2] = {1, 2};
    GcStoreRequest23(2, ids, ids);
    // 7 while the connection is being made again at the next pump; the
    // transactions' state machine gives the status (58) when no attempt is
    // running at that moment.
    uint32_t error = ErrorOf(GC_CODE_STORE_PURCHASE);
    EXPECT_TRUE(error == GC_ERROR_CONN_CHANGED || error == GC_ERROR_NO_CONNECTION) << error;
    // The log names both counts, so the cause can still be seen after the connection has gone.
    EXPECT_TRUE(LogSaw(L"purchase reply with 3 and 4"));
}

TEST_F(QvAccount, StoreTextRequestsAndOffer) {
    StartWelcomed();
    // 1E: five values, sixteen texts cut to their fields; the value of
    // message 28 comes back.
    static const unsigned chars[16] = {64, 16, 256, 32, 28, 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64};
    // Each text is five characters longer than its field and repeats a letter of its own, so both
    // the cut and a mix-up of fields can be seen. Text 9 has a field of 4: nine times 'j' arrives
    // as "jjj".
    std::vector<std::wstring> texts;
    const wchar_t* textPtrs[16];
    for (unsigned i = 0; i < 16; ++i) {
        texts.push_back(std::wstring(chars[i] + 5, (wchar_t)(L'a' + i)));
        textPtrs[i] = texts[i].c_str();
    }
    m_server->On(31, [](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(TestRecord(28).U32(m.U32(4)).U32(808));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    const unsigned values[5] = {1, 2, 3, 4, 5};
    GcStoreRequest1E(values, textPtrs);
    GcStoreValueResult v = ResultAs<GcStoreValueResult>(GC_CODE_STORE_VALUE);
    EXPECT_EQ(v.error, 0u);
    EXPECT_EQ(v.value, 808u);
    TestLoginMsg sent = Sent(31);
    // The five values take 20 bytes from offset 8, so the texts start at 28.
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(sent.U32(8 + 4 * i), values[i]);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(sent.Text(TextOffset(28, chars, i)), texts[i].substr(0, chars[i] - 1)) << "text " << i;

    // 1F: two texts.
    m_server->On(36, [](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(TestRecord(28).U32(m.U32(4)).U32(909));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    // Request 1F reports under the same code as 1E, so the earlier record has to go first.
    Posted().clear();
    GcStoreRequest1F(L"sixty-four", L"sixteen");
    v = ResultAs<GcStoreValueResult>(GC_CODE_STORE_VALUE);
    EXPECT_EQ(v.value, 909u);
    EXPECT_EQ(Sent(36).Text(8), L"sixty-four");
    // The first field has 64 characters, or 128 bytes, whatever the length of its text.
    EXPECT_EQ(Sent(36).Text(8 + 128), L"sixteen");

    // 22: the offer of message 36.
    m_server->On(52, [](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(TestRecord(36).U32(m.U32(4)).U32(12).U32(FloatBits(1.25f)).Text(4, L"USD").Text(20, L"twenty")
                   .Text(16, L"sixteen"));
        s.Send(TestRecord(3).U32(m.U32(4)).U32(0));
    });
    Posted().clear();
    GcStoreRequest22(71, 72);
    GcStoreOfferResult o = ResultAs<GcStoreOfferResult>(GC_CODE_STORE_22);
    EXPECT_EQ(o.error, 0u);
    EXPECT_EQ(o.value, 12u);
    EXPECT_EQ(o.figure, 1.25f);
    EXPECT_STREQ(o.text4, L"USD");
    EXPECT_STREQ(o.text20, L"twenty");
    EXPECT_STREQ(o.text16, L"sixteen");
    EXPECT_EQ(Sent(52).U32(8), 71u);
    EXPECT_EQ(Sent(52).U32(12), 72u);
}

TEST_F(QvAccount, StoreAccountPaymentKeepsTheSecretTextsEncrypted) {
    StartWelcomed();
    m_server->On(54, [](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t t = m.U32(4);
        s.Send(TestRecord(28).U32(t).U32(31));
        s.Send(TestRecord(30).U32(t).U32(32).U32(33).U32(34).U32(FloatBits(1)).U32(FloatBits(2))
                   .U32(FloatBits(3)).U32(FloatBits(4)).U32(FloatBits(5)));
        s.Send(TestRecord(3).U32(t).U32(0));
    });
    // The first and the last text are the secret ones. The twelve between them are sent in clear.
    const wchar_t* texts[14] = {L"4111222233334242", L"First", L"Last", L"Street", L"No", L"US",
                                L"Zip", L"1/2030", L"City", L"State", L"Phone", L"Mail", L"Ref",
                                L"987"};
    const unsigned values[5] = {10, 20, 30, 40, 50};
    unsigned ids[3] = {100, 200, 300}, second[3] = {1, 2, 3};
    GcStoreAccountRequest(3, ids, second, values, texts);
    GcStoreFigures f = ResultAs<GcStoreFigures>(GC_CODE_STORE_ACCOUNT);
    EXPECT_EQ(f.error, 0u);
    EXPECT_EQ(f.value, 32u);            // message 30 after message 28
    EXPECT_EQ(f.value3, 33u);
    EXPECT_EQ(f.value4, 34u);
    // The sign of the third figure is turned here too, as for request 21.
    EXPECT_EQ(f.figures[2], -3.0f);

    TestLoginMsg sent = Sent(54);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(sent.U32(8 + 4 * i), values[i]);
    // The encrypted block: 256 bytes, not the texts.
    std::vector<uint8_t> block = Bytes(sent.At(28), 256);
    EXPECT_NE(block, std::vector<uint8_t>(256, 0));
    // The sizes of the 13 clear fields behind the encrypted block, which ends at 28 + 256 = 284.
    // They add up to 414 characters, so the fields end at 284 + 828 = 1112, where the first count
    // is read below.
    static const unsigned chars[13] = {32, 64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10};
    EXPECT_EQ(sent.Text(TextOffset(284, chars, 0)), L"4242");     // only the tail in clear
    // The texts as they must arrive. "1/2030" gains a leading zero and then fills its field of 8
    // exactly, counting the terminator.
    const wchar_t* clear[12] = {L"First", L"Last", L"Street", L"No", L"US", L"Zip", L"01/2030",
                                L"City", L"State", L"Phone", L"Mail", L"Ref"};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(sent.Text(TextOffset(284, chars, 1 + i)), std::wstring(clear[i]).substr(0, chars[1 + i] - 1))
            << "text " << i;
    EXPECT_EQ(sent.U32(1112), 3u);
    // The first array has 128 places from 1116, so the second count is at 1116 + 512 = 1628 and
    // its array at 1632.
    EXPECT_EQ(sent.U32(1116 + 8), 300u);
    EXPECT_EQ(sent.U32(1628), 3u);
    EXPECT_EQ(sent.U32(1632 + 4), 2u);
    // Both secret texts are looked for in the whole message and not just in the encrypted block,
    // so a copy in any other field would be found as well.
    EXPECT_FALSE(Contains(sent, L"4111222233334242"));
    EXPECT_FALSE(Contains(sent, L"987"));
    EXPECT_FALSE(LogSaw(L"4111222233334242"));

    // A fresh seed each time: the same texts encrypt differently; a date
    // without the slash in second place is sent as it is.
    texts[7] = L"12/2031";
    Posted().clear();
    GcStoreAccountRequest(3, ids, second, values, texts);
    EXPECT_EQ(ResultAs<GcStoreFigures>(GC_CODE_STORE_ACCOUNT).error, 0u);
    // The result was waited for above, so the last message 54 is the one from the second request.
    TestLoginMsg again = Sent(54);
    // The secret texts are unchanged, so the difference cannot come from the input.
    EXPECT_NE(Bytes(again.At(28), 256), block);
    // The date is field 7, at 284 + 2 * 208 = 700.
    EXPECT_EQ(again.Text(TextOffset(284, chars, 7)), L"12/2031");
}

}  // namespace
