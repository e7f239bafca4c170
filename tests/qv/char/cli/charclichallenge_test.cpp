// Challenges, keyed texts and completion notices over the client's real
// game connection, with a recording frame that copies every broadcast
// record while the broadcast runs.  Messages about challenges the client
// does not hold, and an add that claims the reward texts, are refused with
// a log line, never an assertion.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/bitarray.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliquery.h"
#include "support/testsupport.h"
#include "tests/qv/char/cli/charcliheard.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

// One recorded broadcast: the message id, a list of words and a text. Giving every kind of record
// this one shape lets a test compare a whole expected sequence with a single EXPECT_EQ.
typedef CharMsgHeard CharChallengeHeard;

typedef std::vector<CharChallengeHeard> CharChallengeList;
// Filled by the recorder while a delivery is handled and emptied by Take. It outlives the fixture
// object, so SetUp and TearDown both clear it to keep one test's broadcasts out of the next.
CharChallengeList s_charChallengeHeard;

// An id has to be in this list, which SetUp registers, and also in the recorder's switch. One that
// is only listed here falls to the default case and leaves nothing in the recording.
const unsigned kCharChallengeUiIds[] = {
    CHAR_UI_CHALLENGE_SET,       CHAR_UI_CHALLENGE_REWARDS,   CHAR_UI_CHALLENGE_MOVED,  CHAR_UI_CHALLENGE_REMOVED,
    CHAR_UI_CHALLENGE_CURRENT,   CHAR_UI_CHALLENGE_POSITION,  CHAR_UI_COMPLETION_NOTICE, CHAR_UI_COMPLETION_NOTICE_B,
    CHAR_UI_COMPLETION_RECORDS,  CHAR_UI_COMPLETION_NOTICE_C, CHAR_UI_KEYED_TEXT_ADDED,  CHAR_UI_KEYED_TEXT_FLAGGED,
    CHAR_UI_KEYED_TEXT_SET,
};

// Copies the bit pattern, so coordinates fit in the word list and compare exactly: 1.0f becomes
// 0x3F800000. Infinity needs no special handling this way.
uint32_t CharChallengeBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

// The x and y that are expected of a challenge that was added without a position, as message 0x50
// carries none.
const uint32_t kCharChallengeNone = 0x7F800000;    // +infinity

// param1 points to a different struct for each message id, so each case must cast to the type that
// its broadcast sends. The words are pushed in a fixed order which the expected lists repeat;
// changing the order here means changing them all.
int CharChallengeRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    CharChallengeHeard h = {hdr->msgId, {}, L""};
    switch (hdr->msgId) {
        case CHAR_UI_CHALLENGE_SET:
        case CHAR_UI_CHALLENGE_REWARDS:
        case CHAR_UI_CHALLENGE_MOVED:
        case CHAR_UI_CHALLENGE_CURRENT:
        case CHAR_UI_CHALLENGE_POSITION: {
            const CharUiChallenge* r = (const CharUiChallenge*)param1;
            // With this order {20, none, none, 0, 0, 877, 0x4} reads as challenge 20, no position,
            // plane 0, value2 0, mission 877, flags 0x4.
            h.words = {r->challengeId, CharChallengeBits(r->x), CharChallengeBits(r->y), r->plane, r->value2,
                       r->missionId,   r->flags};
            break;
        }
        case CHAR_UI_CHALLENGE_REMOVED:
        case CHAR_UI_KEYED_TEXT_FLAGGED:
        case CHAR_UI_KEYED_TEXT_SET: h.words = {*(const uint32_t*)param1}; break;
        case CHAR_UI_COMPLETION_NOTICE:
        case CHAR_UI_COMPLETION_NOTICE_B:
        case CHAR_UI_COMPLETION_RECORDS:
        case CHAR_UI_COMPLETION_NOTICE_C: {
            const CharUiCompletion* r = (const CharUiCompletion*)param1;
            // The second word tells only whether there is an entry array, as a pointer could not
            // be compared with a constant. Four words per entry follow the four fixed ones, so one
            // entry makes eight words and none makes four.
            h.words = {r->count, r->entries ? 1u : 0u, r->flags, r->flags2};
            for (uint32_t i = 0; i < r->count; ++i)
                h.words.insert(h.words.end(), r->entries[i].words, r->entries[i].words + 4);
            // A null text is recorded as "(null)" so that it stays distinct from an empty one;
            // CompletionNotices expects both.
            h.text = r->text ? r->text : L"(null)";
            break;
        }
        case CHAR_UI_KEYED_TEXT_ADDED: {
            const CharUiKeyedText* r = (const CharUiKeyedText*)param1;
            h.words = {r->key, r->value};
            h.text = r->text;
            break;
        }
        default: return 0;
    }
    s_charChallengeHeard.push_back(h);
    return 1;
}

class QvCharChallenge : public CharCliServerTest {
protected:
    // The base goes first, since the frames are built on what it sets up. The recorder hangs below
    // a root of its own, which TearDown destroys before the base is torn down.
    void SetUp() override {
        CharCliServerTest::SetUp();
        s_charChallengeHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CharChallengeRecorder, nullptr, L"CharChallengeRecorder");
        for (unsigned id : kCharChallengeUiIds)
            FrameRegisterMessage(recorder, id);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_charChallengeHeard.clear();
        CharCliServerTest::TearDown();
    }
    // Swapping empties the recording, so each call returns only what was heard since the last one.
    // A comparison with the result therefore also fails on an extra broadcast, not just on a
    // missing one.
    CharChallengeList Take() {
        CharChallengeList heard;
        heard.swap(s_charChallengeHeard);
        return heard;
    }
    // The calls on the record must follow the field order of message 0x50: id, flags, name, two
    // further texts, value.
    void Add(uint32_t id, uint32_t flags, const wchar_t* name, uint32_t value = 0) {
        DeliverRecord(TestRecord(0x50).U32(id).U32(flags).Text(8, name).Text(8, L"desc").Text(8, L"obj").U32(value));
    }
    // Unlike 0x50, message 0x49 carries a position, a plane and a mission, and these come before
    // the flags. The last value is fixed at 9.
    void Set(uint32_t id, float x, float y, uint32_t plane, uint32_t mission, uint32_t flags, const wchar_t* name) {
        DeliverRecord(TestRecord(0x49)
                          .U32(id).U32(CharChallengeBits(x)).U32(CharChallengeBits(y)).U32(plane).U32(mission)
                          .U32(flags).Text(8, name).Text(8, L"d").Text(8, L"o").U32(9));
    }
    // Messages 0x4D, 0x51 and 0x53 share this layout, so the id alone decides whether the point is
    // told as a position, a move or a new current challenge.
    void Point(unsigned msgId, uint32_t id, float x, float y, uint32_t plane, uint32_t mission) {
        DeliverRecord(TestRecord(msgId).U32(id).U32(CharChallengeBits(x)).U32(CharChallengeBits(y)).U32(plane)
                          .U32(mission));
    }
    // The enumeration ends at 0xFFFFFFFF, not at 0, and the cursor has to start at 0. The ids come
    // back in stored order, so comparing them also checks the sorting.
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> ids;
        unsigned cursor = 0;
        for (uint32_t id; (id = CharCliEnumChallenges(&cursor)) != 0xFFFFFFFF;)
            ids.push_back(id);
        return ids;
    }
    unsigned m_root = 0;
};

}  // namespace

// Adds and sets keep the challenges sorted; a set of a held challenge keeps
// its flags but tells the message's, and makes it current; moves are told
// only for the current one; removal of the current one clears it.
TEST_F(QvCharChallenge, ChallengesAddSetMoveAndRemove) {
    Add(20, 0x4, L"Twenty", 5);
    Add(10, 0, L"Ten");
    Set(15, 1.0f, 2.0f, 3, 40, 0x6, L"Fifteen");
    EXPECT_EQ((std::vector<uint32_t>{10, 15, 20}), Ids());
    // The two adds came first and neither is current; the set of 15 is what chose it.
    EXPECT_EQ(15u, CharCliGetContext()->challengeCurrent);
    const uint32_t one = CharChallengeBits(1.0f), two = CharChallengeBits(2.0f);
    EXPECT_EQ((CharChallengeList{
                  {CHAR_UI_CHALLENGE_SET, {20, kCharChallengeNone, kCharChallengeNone, 0, 0, 877, 0x4}, L""},
                  {CHAR_UI_CHALLENGE_SET, {10, kCharChallengeNone, kCharChallengeNone, 0, 0, 877, 0}, L""},
                  {CHAR_UI_CHALLENGE_SET, {15, one, two, 3, 0, 40, 0x6}, L""}}),
              Take());

    Set(20, 1.0f, 2.0f, 0, 41, 0x8, L"Renamed");
    CharChallengeOut out = {};
    CharCliGetChallenge(20, &out);
    EXPECT_STREQ(L"Renamed", out.name);
    // The stored flags are still the 0x4 from the add, while the broadcast checked below carries
    // the 0x8 of the set message.
    EXPECT_EQ(0x4u, out.flags);
    EXPECT_EQ(20u, CharCliGetContext()->challengeCurrent);
    EXPECT_EQ((CharChallengeList{{CHAR_UI_CHALLENGE_SET, {20, one, two, 0, 0, 41, 0x8}, L""}}), Take());

    // Challenge 20 is current at this point, because the set above selected it.
    Point(0x51, 15, 5.0f, 6.0f, 1, 42);       // not current: silent
    EXPECT_EQ(CharChallengeList{}, Take());
    Point(0x53, 15, 5.0f, 6.0f, 1, 42);
    Point(0x51, 15, 7.0f, 6.0f, 1, 43);
    // Challenge 10 is not current, yet its position is told. Its record has flags 0x2 although it
    // was added with 0, so that bit comes with the position message.
    Point(0x4D, 10, 8.0f, 9.0f, 2, 44);
    const uint32_t five = CharChallengeBits(5.0f), six = CharChallengeBits(6.0f), seven = CharChallengeBits(7.0f);
    EXPECT_EQ((CharChallengeList{
                  {CHAR_UI_CHALLENGE_CURRENT, {15, five, six, 1, 0, 42, 0x6}, L""},
                  {CHAR_UI_CHALLENGE_MOVED, {15, seven, six, 1, 0, 43, 0x6}, L""},
                  {CHAR_UI_CHALLENGE_POSITION,
                   {10, CharChallengeBits(8.0f), CharChallengeBits(9.0f), 2, 0, 44, 0x2}, L""}}),
              Take());

    Deliver({0x52, 15});
    // Nothing with id 99 is held, but its removal is broadcast all the same.
    Deliver({0x52, 99});
    EXPECT_EQ(0u, CharCliGetContext()->challengeCurrent);
    EXPECT_EQ((std::vector<uint32_t>{10, 20}), Ids());
    EXPECT_EQ((CharChallengeList{{CHAR_UI_CHALLENGE_REMOVED, {15}, L""}, {CHAR_UI_CHALLENGE_REMOVED, {99}, L""}}),
              Take());

    // A completed challenge leaves and sets its tag bit; the bits can also
    // be replaced whole.
    Deliver({0x4A, 20});
    EXPECT_TRUE(BitArrayTest(&CharCliGetContext()->mapTagBits, 20));
    EXPECT_EQ((std::vector<uint32_t>{10}), Ids());
    // Bits are numbered from the lowest bit of the first word: 0x5 sets 0 and 2, and the top bit
    // of the second word is 32 + 31 = 63. Bit 20 is in neither word, so finding it clear proves
    // that the old bits were replaced and not merged.
    const uint32_t bits[] = {0x5, 0x80000000};
    DeliverRecord(TestRecord(0x4B).Var(2, 256, bits, 4));
    EXPECT_TRUE(BitArrayTest(&CharCliGetContext()->mapTagBits, 0));
    EXPECT_FALSE(BitArrayTest(&CharCliGetContext()->mapTagBits, 20));
    EXPECT_TRUE(BitArrayTest(&CharCliGetContext()->mapTagBits, 63));
}

// Reward texts: the first set flags the record; more reward text before
// that is ignored.
TEST_F(QvCharChallenge, RewardTexts) {
    Add(7, 0, L"Seven");
    // Drops the broadcast of the add, so that the next comparison sees only what the reward
    // messages cause.
    Take();
    DeliverRecord(TestRecord(0x54).U32(7).Text(128, L"early"));
    EXPECT_EQ(CharChallengeList{}, Take());
    DeliverRecord(TestRecord(0x4C).U32(7).Text(128, L"gold").Text(128, L"xp"));
    // The later text replaces the second reward text, "xp", and is not appended to it. The first
    // one, "gold", stays.
    DeliverRecord(TestRecord(0x54).U32(7).Text(128, L"more xp"));
    CharChallengeInfoOut info = {};
    ASSERT_TRUE(CharCliGetChallengeInfo(7, &info));
    EXPECT_STREQ(L"gold", info.rewardText);
    EXPECT_STREQ(L"more xp", info.rewardText2);
    // Both accepted messages are expected to send the same record: flags 0x1 now that the texts
    // are filled, and a mission of 0.
    const CharChallengeHeard rewards = {CHAR_UI_CHALLENGE_REWARDS,
                                        {7, kCharChallengeNone, kCharChallengeNone, 0, 0, 0, 0x1}, L""};
    EXPECT_EQ((CharChallengeList{rewards, rewards}), Take());
}

// Messages about challenges the client does not hold, an add that claims
// the reward texts, positions that are not numbers and completed ids past
// the tag-bit limit change nothing and assert nothing.
TEST_F(QvCharChallenge, UnknownChallengesAreRefused) {
    AssertCapture asserts;
    TestLogLines log;
    DeliverRecord(TestRecord(0x4C).U32(3).Text(128, L"a").Text(128, L"b"));
    DeliverRecord(TestRecord(0x54).U32(3).Text(128, L"a"));
    Point(0x4D, 3, 1, 1, 0, 0);
    Point(0x51, 3, 1, 1, 0, 0);
    Point(0x53, 3, 1, 1, 0, 0);
    // This flag is 0x1, the bit that otherwise appears only once the reward texts have arrived.
    // The add is dropped whole, which the empty id list below confirms.
    Add(3, CHAR_CHALLENGE_FLAG_DESC_FILLED, L"x");
    for (const wchar_t* name : {L"CharCliOnChallengeRewards", L"CharCliOnChallengeRewardMore",
                                L"CharCliOnChallengePosition", L"CharCliOnChallengeMove",
                                L"CharCliOnChallengeCurrent"})
        EXPECT_TRUE(log.Saw((std::wstring(name) + L"(challenge 3): no such challenge; dropped").c_str())) << name;
    EXPECT_TRUE(log.Saw(L"CharCliOnChallengeAdd(challenge 3, flags 0x1): reward texts claimed; dropped"));
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(0u, CharCliGetContext()->challengeCurrent);

    // Challenge 4 must be held first; otherwise the message would be dropped for its unknown id
    // and the NaN check would not be reached.
    Add(4, 0, L"four");
    Point(0x53, 4, NAN, 1, 0, 0);
    EXPECT_TRUE(log.Saw(L"CharCliOnChallengeCurrent(challenge 4): a position that is not a number; dropped"));
    EXPECT_EQ(0u, CharCliGetContext()->challengeCurrent);
    // 0xFFFFFFF0 is 4294967280. An array reaching that bit would take about 512 MB, so the id is
    // refused before the array grows, and its count stays 0.
    Deliver({0x4A, 0xFFFFFFF0});
    EXPECT_TRUE(log.Saw(L"CharCliOnChallengeDone(challenge 4294967280): no tag bit past 65536"));
    EXPECT_EQ(0u, CharCliGetContext()->mapTagBits.Count());
    EXPECT_EQ(0u, asserts.count());
}

// Completion notices carry one entry {4, ...} unless their values are 0;
// collected entries go out in arrival order and leave the collection.
TEST_F(QvCharChallenge, CompletionNotices) {
    Deliver({0x4E, 0, 0, 0});
    Deliver({0x4E, 5, 0, 0});
    // The entry swaps the last two values: 1, 2, 3 arrive and {4, 1, 3, 2} goes out.
    Deliver({0x6C, 1, 2, 3});
    // The 8 alone does not make an entry: with zeros on both sides of it the count stays 0. In the
    // next message 1, 8, 2 become the entry {4, 1, 2, 8}.
    Deliver({0x97, 6, 7, 0, 8, 0});
    Deliver({0x97, 6, 7, 1, 8, 2});
    EXPECT_EQ((CharChallengeList{{CHAR_UI_COMPLETION_NOTICE, {0, 0, 0, 0}, L"(null)"},
                                 {CHAR_UI_COMPLETION_NOTICE, {1, 1, 0, 0, 4, 5, 0, 0}, L"(null)"},
                                 {CHAR_UI_COMPLETION_NOTICE_B, {1, 1, 0, 0, 4, 1, 3, 2}, L"(null)"},
                                 {CHAR_UI_COMPLETION_NOTICE_C, {0, 0, 3, 2}, L"(null)"},
                                 {CHAR_UI_COMPLETION_NOTICE_C, {1, 1, 3, 2, 4, 1, 2, 8}, L"(null)"}}),
              Take());

    // Collecting is silent. For k = 2 the stored entry is 2, 20, 40, 60, and it is told only when
    // 0x98 arrives.
    for (uint32_t k = 1; k <= 3; ++k)
        Deliver({0x99, k, 10 * k, 20 * k, 30 * k});
    DeliverRecord(TestRecord(0x98).U32(9).Text(128, L"Done"));
    // The first 0x98 took all three entries, so this one has none to send. Its text is empty, not
    // null.
    DeliverRecord(TestRecord(0x98).U32(0).Text(128, L""));
    EXPECT_EQ((CharChallengeList{
                  {CHAR_UI_COMPLETION_RECORDS, {3, 1, 9, 0, 1, 10, 20, 30, 2, 20, 40, 60, 3, 30, 60, 90}, L"Done"},
                  {CHAR_UI_COMPLETION_RECORDS, {0, 0, 0, 0}, L""}}),
              Take());
    EXPECT_EQ(0u, CharCliGetContext()->accumRecords.Count());
}

// Keyed texts: added once at their sorted place, flagged and replaced only
// when present.
TEST_F(QvCharChallenge, KeyedTexts) {
    DeliverRecord(TestRecord(0xBC).U32(8).U32(1).Text(128, L"eight"));
    DeliverRecord(TestRecord(0xBC).U32(3).U32(0).Text(128, L"three"));
    // Key 8 is already present, so neither the value 5 nor the text "again" is taken, and nothing
    // is broadcast.
    DeliverRecord(TestRecord(0xBC).U32(8).U32(5).Text(128, L"again"));
    Deliver({0xBD, 8});
    Deliver({0xBD, 9});
    DeliverRecord(TestRecord(0xBE).U32(3).Text(128, L"THREE"));
    DeliverRecord(TestRecord(0xBE).U32(4).Text(128, L"four"));
    std::vector<uint32_t> keys;
    unsigned cursor = 0;
    for (uint32_t key; (key = CharCliEnumKeyedTexts(&cursor)) != 0xFFFFFFFF;)
        keys.push_back(key);
    EXPECT_EQ((std::vector<uint32_t>{3, 8}), keys);
    CharValueTextOut out = {};
    CharCliGetKeyedText(8, &out);
    EXPECT_STREQ(L"eight", out.text);
    // The value was added as 1 and flagging set bit 0x2, which gives 3.
    EXPECT_EQ(0x3u, out.value);
    CharCliGetKeyedText(3, &out);
    EXPECT_STREQ(L"THREE", out.text);
    EXPECT_EQ((CharChallengeList{{CHAR_UI_KEYED_TEXT_ADDED, {8, 1}, L"eight"},
                                 {CHAR_UI_KEYED_TEXT_ADDED, {3, 0}, L"three"},
                                 {CHAR_UI_KEYED_TEXT_FLAGGED, {8}, L""},
                                 {CHAR_UI_KEYED_TEXT_SET, {3}, L""}}),
              Take());
}
