// The account client over the client's real game connection: features,
// flag and skill bits, owned and pending unlocks, promotions on the
// context's own clock, and the reset at the end of a connection.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/bitarray.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/account/cli/acctcli.h"
#include "qv/account/cli/acctclimsg.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Drives the account client by sending numbered records from a test server and checking both the
// state it keeps and the UI messages it raises. Deliver sends one record and runs the session
// until the receive hook has raised this counter, so a test reads state only after the record was
// handled. A recorder frame copies each UI message into s_acctHeard, and Take empties that log
// between steps. The counter is never reset, as Deliver compares it only with its own earlier
// reading.
unsigned s_acctTestSeen;

int AcctTestHook(const void*, void*) {
    ++s_acctTestSeen;
    return 1;
}

struct AcctTestHeard {
    unsigned id;
    std::vector<uint32_t> words;
    bool operator==(const AcctTestHeard& o) const { return id == o.id && words == o.words; }
};
std::vector<AcctTestHeard> s_acctHeard;

// SetUp registers the recorder frame for these ids. An id added here whose message carries data
// also needs a case in AcctTestRecorder, or it is logged with no words.
const unsigned kAcctUiIds[] = {ACCT_UI_FEATURE, ACCT_UI_FLAG_CLEARED, ACCT_UI_UNLOCK_REMOVED,
                               ACCT_UI_SKILL_LOCKED, ACCT_UI_FLAG_SET, ACCT_UI_FLAGS_REPLACED,
                               ACCT_UI_UNLOCK_SET, ACCT_UI_SKILL_UNLOCKED, ACCT_UI_SKILLS_REPLACED,
                               ACCT_UI_UNLOCKS_COMMITTED, ACCT_UI_PROMOTION_REMOVED, ACCT_UI_PROMOTION_RUNNING,
                               ACCT_UI_PROMOTION_WARNING};

int AcctTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId < 0x10000000)
        return 0;
    // Stays 0 for ids without a case below, such as ACCT_UI_FLAGS_REPLACED; the empty range then
    // never reads param1.
    unsigned words = 0;
    switch (hdr->msgId) {
        case ACCT_UI_FEATURE: words = 3; break;
        case ACCT_UI_FLAG_CLEARED: case ACCT_UI_UNLOCK_REMOVED: case ACCT_UI_SKILL_LOCKED:
        case ACCT_UI_PROMOTION_REMOVED: words = 1; break;
        case ACCT_UI_FLAG_SET: case ACCT_UI_PROMOTION_RUNNING: words = 4; break;
        case ACCT_UI_SKILL_UNLOCKED: words = 2; break;
        case ACCT_UI_PROMOTION_WARNING: words = 3; break;
        // This message holds a text pointer, whose address no test could predict, so only whether
        // it is null is logged.
        case ACCT_UI_UNLOCK_SET: {
            const AccountUiUnlockSet* r = (const AccountUiUnlockSet*)param1;
            s_acctHeard.push_back({hdr->msgId, {r->unlockIndex, r->text != nullptr, r->recordWord}});
            return 1;
        }
        default: break;
    }
    // The words are copied out, so a test can compare them after the sender's record is gone.
    const uint32_t* p = (const uint32_t*)param1;
    s_acctHeard.push_back({hdr->msgId, std::vector<uint32_t>(p, p + words)});
    return 1;
}

class QvAcctCli : public ::testing::Test {
protected:
    void SetUp() override {
        s_acctHeard.clear();
        AcctCliSetRecvHook(AcctTestHook);
        m_root = FrameCreateRoot();
        const unsigned frame = FrameCreate(m_root, 0, 0, AcctTestRecorder, nullptr, L"AcctRecorder");
        for (unsigned id : kAcctUiIds)
            FrameRegisterMessage(frame, id);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        // Repeated here because a failed ASSERT in a test body skips that test's own call and
        // would leave the context clock on.
        TimeDisableContextTime();
        delete m_session;
        m_session = nullptr;
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        AcctCliSetRecvHook(nullptr);
        s_acctHeard.clear();
    }
    // A timeout fails the test, but the ASSERT returns only from this helper, so the test body
    // still runs on.
    void Deliver(const TestRecord& record) {
        const unsigned seen = s_acctTestSeen;
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_acctTestSeen > seen; }));
    }
    // The first word is the message id and must be present; the rest go out as 32-bit fields.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Deliver(record);
    }
    // 26 (with quiet) or 27: an unlock and its codes.
    void Unlock(unsigned id, uint32_t unlock, const std::vector<uint32_t>& codes, uint32_t quiet = 1) {
        TestRecord r(id);
        r.U32(unlock);
        if (id == 26)
            r.U32(quiet);
        r.U32((uint32_t)codes.size());
        for (uint32_t c : codes)
            r.U32(c);
        // The code array has a fixed 64 slots on the wire whatever the count says: two codes are
        // followed by 62 zeros.
        for (size_t i = codes.size(); i < 64; ++i)
            r.U32(0);
        Deliver(r);
    }
    std::vector<AcctTestHeard> Take() {
        std::vector<AcctTestHeard> heard;
        heard.swap(s_acctHeard);
        return heard;
    }
    static uint32_t Now() { return (uint32_t)TimeGetSeconds(); }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

typedef std::vector<AcctTestHeard> AcctHeard;

}  // namespace

// Features sorted by id; remaining counts; flag and skill bits set,
// cleared and replaced, each announced.
TEST_F(QvAcctCli, FeaturesFlagsAndSkills) {
    // Not a count, despite the name: 10 with no promotions, and the first entry's id otherwise, as
    // the 3 and 4 in the Promotions test show.
    EXPECT_EQ(10u, AcctCliGetPromotionCount());
    Words({16, 9, 5, 2});
    Words({16, 3, 1, 4});
    Words({16, 6, 2, 0});
    // A second record for feature 9 replaces the first, so three features remain and 6 - 2 = 4
    // unlocks are left.
    Words({16, 9, 6, 2});
    const TArray<AccountFeature>& features = AcctCliGetFeatures();
    ASSERT_EQ(3u, features.Count());
    EXPECT_EQ(3u, features[0].id);
    EXPECT_EQ(6u, features[1].id);
    EXPECT_EQ(9u, features[2].id);
    EXPECT_EQ(4u, AcctCliGetUnlockRemaining(9));
    EXPECT_EQ(0u, AcctCliGetUnlockRemaining(3));    // used beyond count
    EXPECT_EQ(0u, AcctCliGetUnlockRemaining(7));
    EXPECT_EQ(6u, AcctCliGetUnlockSlot(9));
    EXPECT_EQ((AcctTestHeard{ACCT_UI_FEATURE, {9, 6, 2}}), Take().back());

    Words({24, 200, 1, 2, 3, 0});
    // The last word 1 keeps the change quiet: the bit is set, but only flag 200 shows up in the
    // log below.
    Words({24, 5, 0, 0, 0, 1});
    EXPECT_TRUE(AcctCliTestFlagBit(200));
    EXPECT_TRUE(AcctCliTestFlagBit(5));
    Words({17, 200});
    EXPECT_FALSE(AcctCliTestFlagBit(200));
    EXPECT_EQ((AcctHeard{{ACCT_UI_FLAG_SET, {200, 1, 2, 3}}, {ACCT_UI_FLAG_CLEARED, {200}}}), Take());
    TestRecord flags(25);
    // Two words in use, then padding to eight. Bit 4 is 0x10 in the first word, and bit 63 is the
    // top bit of the second (32 + 31).
    flags.U32(2).U32(0x10).U32(0x80000000);
    for (int i = 0; i < 6; ++i)
        flags.U32(0);
    Deliver(flags);
    EXPECT_TRUE(AcctCliTestFlagBit(4));
    EXPECT_FALSE(AcctCliTestFlagBit(5));
    EXPECT_TRUE(AcctCliTestFlagBit(63));

    Words({29, 1234, 0});
    Words({29, 77, 1});
    // Fetched once and read again after the lock message, so the pointer must lead to the live
    // array and not to a snapshot.
    const TBitArray* skills = nullptr;
    AcctCliGetData(&skills);
    EXPECT_TRUE(BitArrayTest(skills, 1234));
    Words({19, 1234});
    EXPECT_FALSE(BitArrayTest(skills, 1234));
    EXPECT_TRUE(BitArrayTest(skills, 77));
    AcctHeard heard = Take();
    // Entry 0 comes from the flag replacement, which followed the last Take. Skill 77 was sent
    // quietly and leaves no entry between the other two.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ((AcctTestHeard{ACCT_UI_SKILL_UNLOCKED, {1234, 0}}), heard[1]);
    EXPECT_EQ((AcctTestHeard{ACCT_UI_SKILL_LOCKED, {1234}}), heard[2]);
}

// Owned unlocks: set, overwritten in place, given a new code run, removed;
// indices past the table refused; the pending list committed whatever its
// order; the reset keeps what was committed.
TEST_F(QvAcctCli, UnlocksPendingAndCommitted) {
    TestLogLines log;
    Unlock(26, 5, {1, 2});
    Unlock(26, 5, {3, 4});
    const AccountUnlockSet& owned = AcctCliGetUnlocks();
    ASSERT_EQ(1u, owned.entries.Count());
    EXPECT_EQ(2u, owned.codes.Count());
    EXPECT_EQ(3u, owned.codes[0]);
    // Three codes don't fit the run of two, so a new run starts at index 2 and the array grows to
    // 2 + 3 = 5.
    Unlock(26, 5, {7, 8, 9});
    EXPECT_EQ(5u, owned.codes.Count());       // the old run stays, unreachable
    EXPECT_EQ(2u, owned.entries[0].firstCode);
    // The only unlock sent with quiet 0, hence the single message below. Index 2 also has to sort
    // ahead of 5.
    Unlock(26, 2, {}, 0);
    ASSERT_EQ(2u, owned.entries.Count());
    EXPECT_EQ(2u, owned.entries[0].unlockIndex);
    AcctHeard heard = Take();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ((unsigned)ACCT_UI_UNLOCK_SET, heard[0].id);
    EXPECT_EQ(2u, heard[0].words[0]);
    Unlock(26, 390, {1});
    EXPECT_TRUE(log.Saw(L"Account message 26: unlock 390 refused"));
    Words({18, 5});
    Words({18, 5});               // no longer owned: ignored
    Words({18, 400});
    EXPECT_EQ((AcctHeard{{ACCT_UI_UNLOCK_REMOVED, {5}}}), Take());
    EXPECT_EQ(1u, owned.entries.Count());

    // Pending entries out of order; the commit sorts them.
    Unlock(27, 7, {70});
    Unlock(27, 3, {30, 31});
    // Refused like 390 above, so the commit yields three entries and not four.
    Unlock(27, 391, {1});
    Unlock(27, 4, {});            // an unlock without codes
    EXPECT_FALSE(AcctCliTestFlag());
    Words({28});
    EXPECT_TRUE(AcctCliTestFlag());
    // The commit replaces the owned list, dropping unlock 2, yet the reference taken earlier must
    // still show the result.
    ASSERT_EQ(3u, owned.entries.Count());
    EXPECT_EQ(3u, owned.entries[0].unlockIndex);
    EXPECT_EQ(4u, owned.entries[1].unlockIndex);
    EXPECT_EQ(0u, owned.entries[1].codeCount);
    EXPECT_EQ(7u, owned.entries[2].unlockIndex);
    // Looked up through firstCode, since sorting must keep each entry tied to its own codes.
    EXPECT_EQ(70u, owned.codes[owned.entries[2].firstCode]);
    EXPECT_EQ(0u, AcctCliGetPendingUnlocks().entries.Count());
    const TBitArray* bits = nullptr;
    AcctCliGetData2(&bits);
    EXPECT_TRUE(BitArrayTest(bits, 7));
    EXPECT_FALSE(BitArrayTest(bits, 2));
    const wchar_t *text = nullptr, *value = nullptr;
    AcctCliGetUnlockInfo(3, 1, &text, &value);

    // The reset drops features, promotions and an unfinished pending list.
    Words({16, 1, 1, 0});
    Words({21, 2, 100, 100});
    Unlock(27, 9, {90});
    AcctCliReset();
    EXPECT_EQ(0u, AcctCliGetFeatures().Count());
    EXPECT_EQ(10u, AcctCliGetPromotionCount());
    EXPECT_EQ(0u, AcctCliGetPendingUnlocks().entries.Count());
    EXPECT_EQ(3u, owned.entries.Count());
    EXPECT_TRUE(AcctCliTestFlag());
    AcctCliForwardReset();
    EXPECT_EQ(3u, owned.entries.Count());
}

// Promotions on the context's clock: duration 100 and expiry 50 leave 50
// seconds, so only the 30-second warning can fire; removal restarts the
// next entry; a sentinel duration does not wrap.
TEST_F(QvAcctCli, Promotions) {
    TimeEnableContextTime();
    // The expected times are exact, which needs a clock that holds still between TimeAdvance
    // calls.
    const uint32_t start = Now();
    Words({21, 3, 100, 50});
    EXPECT_EQ((AcctHeard{{ACCT_UI_PROMOTION_RUNNING, {3, 50, 50, start + 50}}}), Take());
    EXPECT_EQ(3u, AcctCliGetPromotionCount());
    // Five bits are set from the start: warnings for more than the 50 seconds left count as given
    // and cannot fire late.
    EXPECT_EQ(0x1Fu, AcctCliGetPromotions()[0].warned);
    TimeAdvance(15000);
    Words({22, 3, 1000});
    EXPECT_TRUE(Take().empty());          // 35 seconds left
    TimeAdvance(10000);
    // 50 - 15 - 10 = 25 seconds are left, now below 30. The same message again stays silent, as
    // this warning is given once.
    Words({22, 3, 1000});
    EXPECT_EQ((AcctHeard{{ACCT_UI_PROMOTION_WARNING, {3, 25, 0}}}), Take());
    Words({22, 3, 1000});
    EXPECT_TRUE(Take().empty());

    Words({21, 4, 0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_TRUE(Take().empty());          // not the first entry
    // Adding the current time to 0xFFFFFFFF would wrap to just before now, and the promotion would
    // look expired.
    EXPECT_EQ(0xFFFFFFFFu, AcctCliGetPromotions()[1].startDeadline);
    EXPECT_EQ(0xFFFFFFFFu, AcctCliGetPromotions()[1].expiry);
    EXPECT_EQ(0u, AcctCliGetPromotions()[1].warned);
    // Entry 4 becomes the first and only now is announced as running, with its remaining time
    // counted from the current clock.
    Words({20, 3});
    const uint32_t now = Now();
    EXPECT_EQ((AcctHeard{{ACCT_UI_PROMOTION_REMOVED, {3}},
                         {ACCT_UI_PROMOTION_RUNNING, {4, 0xFFFFFFFF, 0xFFFFFFFF - now, 0xFFFFFFFF}}}),
              Take());
    EXPECT_EQ(4u, AcctCliGetPromotionCount());
    // Removing a promotion that isn't listed raises no message and does not announce entry 4
    // again.
    Words({20, 9});
    EXPECT_TRUE(Take().empty());
    TimeDisableContextTime();
}
