// The mission clock, feats, progress bars and named values: what each
// message leaves in the context and tells the interface, on the context's
// own clock; the server values that are logged and refused (bar ids of 32
// and more, messages for a bar or clock that does not exist); and, over the
// client's real game connection, the messages decoded from the wire and the
// feat-list request (148).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "net/msg/msgconn.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/mission/cli/missionteam.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One message as the recorder frame heard it, flattened to plain values so that a whole expected
// sequence compares with a single EXPECT_EQ. The text is copied out of the payload, so an entry
// stays readable after the clock it came from is replaced or removed.
struct MsnClockTestHeard {
    unsigned id;
    std::vector<uint32_t> words;
    std::wstring text;
    bool operator==(const MsnClockTestHeard& o) const { return id == o.id && words == o.words && text == o.text; }
};

// GoogleTest finds this by the argument's namespace and prints mismatched lists with it. Each
// character is narrowed to a char, so only ASCII texts come out readable.
std::ostream& operator<<(std::ostream& out, const MsnClockTestHeard& h) {
    out << std::hex << "0x" << h.id << std::dec << " {";
    for (uint32_t w : h.words)
        out << w << " ";
    out << "}";
    for (wchar_t c : h.text)
        out << (char)c;
    return out;
}

// The recorder is a plain function with no fixture to reach, so what it hears is kept at file
// level; the fixture clears it before and after each case.
std::vector<MsnClockTestHeard> s_msnClockHeard;
// Counts up for the whole process and is never reset, so it has meaning only against a value read
// earlier, as the wire fixture's Deliver does.
unsigned s_msnClockSeen;

// An id added here also needs a case in the recorder: its default branch returns 0 and records
// nothing, so the message would go unnoticed.
const unsigned kMsnClockTestIds[] = {0x10000084, 0x10000091, 0x10000092, 0x100000AC, 0x100000AD, 0x100000AE};

int MsnClockTestRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Only ids from 0x10000000 to 0x1FFFFFFF must come with a zero param1; anything else that
    // reaches the frame procedure is exempt.
    if (hdr->msgId >= 0x10000000u && hdr->msgId < 0x20000000u) {
        EXPECT_EQ(0u, param1) << std::hex << hdr->msgId;
    }
    switch (hdr->msgId) {
        case 0x10000091:
            EXPECT_EQ(0u, param2);
            s_msnClockHeard.push_back({hdr->msgId, {}, L""});
            return 1;
        case 0x10000092: {
            // The id alone decides what param2 points to; the cast is unchecked, so it must match
            // what the client sends under that id.
            const MsnClockShown* shown = (const MsnClockShown*)param2;
            s_msnClockHeard.push_back({hdr->msgId, {shown->flag1, shown->flag2}, shown->text});
            return 1;
        }
        case 0x10000084: {
            const MsnFeatListDone* done = (const MsnFeatListDone*)param2;
            s_msnClockHeard.push_back({hdr->msgId, {done->a, done->b}, L""});
            return 1;
        }
        // The three bar messages are recorded by their first word only, the bar id. The bar's
        // contents have to be checked through MissionCliGetProgressEntry.
        case 0x100000AC: case 0x100000AD: case 0x100000AE:
            s_msnClockHeard.push_back({hdr->msgId, {((const uint32_t*)param2)[0]}, L""});
            return 1;
        default:
            return 0;
    }
}

int MsnClockTestHook(const void*, void*) {
    ++s_msnClockSeen;
    return 1;
}

// Gives the bit pattern, not the converted number: 0.5f becomes 0x3F000000, where a cast to
// uint32_t would give 0.
uint32_t MsnClockTestFloat(float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// The records of the messages, as the client unpacks them.
TestRecord MsnClockTestClock(const wchar_t* text, uint32_t flags, uint32_t elapsed, uint32_t limit) {
    TestRecord r(391);
    r.Text(122, text).U32(flags).U32(elapsed).U32(limit);
    return r;
}

TestRecord MsnClockTestFeat(uint32_t a, uint32_t value1, uint32_t b, uint32_t index, uint32_t value2,
                            const wchar_t* title, const std::vector<const wchar_t*>& names) {
    TestRecord r(408);
    // Entries are looked up by a, b and index; value1 sits between a and b in the record, so the
    // order of these words matters.
    r.U32(a).U32(value1).U32(b).U32(index).U32(value2).Text(64, title).U32((uint32_t)names.size());
    // All eight name slots are written whatever the count, which keeps the record's length fixed.
    // Pass at most eight names: the count above is taken from the vector, while the loop stops at
    // eight.
    for (unsigned i = 0; i < 8; ++i)
        r.Text(20, i < names.size() ? names[i] : L"");
    return r;
}

TestRecord MsnClockTestBar(uint32_t id, const wchar_t* text1, const wchar_t* text2, uint32_t value, float rate,
                           float fill, uint32_t word1 = 0, uint32_t word2 = 0) {
    TestRecord r(422);
    // The value travels as a full word here, though the client keeps it as a signed byte; rate and
    // fill go as float bit patterns.
    r.U32(id).Text(122, text1).Text(122, text2).U32(value).U32(MsnClockTestFloat(rate));
    r.U32(MsnClockTestFloat(fill)).U32(word1).U32(word2);
    return r;
}

TestRecord MsnClockTestNamed(unsigned id, const wchar_t* name, uint32_t value) {
    TestRecord r(id);
    r.Text(128, name).U32(value);
    return r;
}

TestRecord MsnClockTestWords(unsigned id, const std::vector<uint32_t>& words) {
    // An empty list gives a record of the id alone, which is how message 389 is built.
    TestRecord r(id);
    for (uint32_t w : words)
        r.U32(w);
    return r;
}

// Hands an unpacked record to its handler.
void MsnClockTestDeliver(const TestRecord& record) {
    uint32_t id;
    // A record starts with its message id, so the handler can be found from the bytes themselves.
    memcpy(&id, record.bytes.data(), 4);
    // Searches the client's own handler table and calls the entry directly, with no connection and
    // no decoding. Only the first command of each definition is compared.
    for (const MsgRecvDef& def : MissionCliRecvHandlers) {
        if (def.cmds[0] == id) {
            // Handlers must return 1 even for what they refuse, since the cases with bad bar ids
            // and missing clocks are delivered through here too.
            EXPECT_EQ(1, def.dispatch(record.bytes.data(), nullptr)) << id;
            return;
        }
    }
    ADD_FAILURE() << "no handler for " << id;
}

class QvMissionClockTest : public ::testing::Test {
protected:
    // The context is a member, so it exists before the frames are made here and outlives their
    // destruction in TearDown.
    void SetUp() override {
        s_msnClockHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, MsnClockTestRecorder, nullptr, L"MsnClockRecorder");
        for (unsigned id : kMsnClockTestIds)
            FrameRegisterMessage(recorder, id);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_msnClockHeard.clear();
    }
    // Returns what was heard since the last call and leaves the list empty. A step whose messages
    // are not taken shows up at the front of the next comparison.
    std::vector<MsnClockTestHeard> Take() {
        std::vector<MsnClockTestHeard> heard;
        heard.swap(s_msnClockHeard);
        return heard;
    }
    static uint32_t Clock() {
        // The odd starting value would show in the caller's comparison if the getter reported
        // success without writing a time.
        uint32_t ms = 0xDEAD;
        EXPECT_EQ(1, MissionCliGetClock(&ms));
        return ms;
    }

    EventTestContext m_context;
    unsigned m_root = 0;
};

typedef std::vector<MsnClockTestHeard> MsnHeardList;

// These empty subclasses only give each group its own suite name, for reports and filters.
class QvMissionClock : public QvMissionClockTest {};
class QvMissionFeat : public QvMissionClockTest {};
class QvMissionBar : public QvMissionClockTest {};
class QvMissionNamedValue : public QvMissionClockTest {};

}  // namespace

// ---- clock ----

TEST_F(QvMissionClock, CountdownNeverBelowZero) {
    // Starts at 5 so that the zero expected below must have been written by the failing getter.
    uint32_t ms = 5;
    EXPECT_EQ(0, MissionCliGetClock(&ms));
    EXPECT_EQ(0u, ms);
    // 30000 - 31000 is below zero and would wrap to 4294966296 in an unsigned word; the clock has
    // to show 0 instead.
    MsnClockTestDeliver(MsnClockTestClock(L"Time left", 0x2, 31000, 30000));
    EXPECT_EQ((MsnHeardList{{0x10000092, {0, 1}, L"Time left"}}), Take());
    EXPECT_EQ(0u, Clock());
    MsnClockTestDeliver(MsnClockTestClock(L"Again", 0x1, 1000, 30000));     // replaces it
    // Replacing a clock is heard as the old one's end, 0x10000091, before the new one is shown.
    // The new one has 30000 - 1000 = 29000 ms left, and 25000 after another 4000.
    EXPECT_EQ((MsnHeardList{{0x10000091, {}, L""}, {0x10000092, {1, 0}, L"Again"}}), Take());
    EXPECT_EQ(29000u, Clock());
    TimeAdvance(4000);
    EXPECT_EQ(25000u, Clock());
}

TEST_F(QvMissionClock, CorrectionsStopsAndTexts) {
    // With flags and limit both 0 the clock shows elapsed time: 500 at the start, 1500 a second
    // later.
    MsnClockTestDeliver(MsnClockTestClock(L"Up", 0, 500, 0));
    Take();
    TimeAdvance(1000);
    EXPECT_EQ(1500u, Clock());
    MsnClockTestDeliver(MsnClockTestWords(390, {5000}));      // more elapsed than shown: ignored
    EXPECT_EQ(MsnHeardList{}, Take());
    EXPECT_EQ(1500u, Clock());
    // While the clock runs, a correction is taken only downwards: 5000 was above the 1500 shown
    // and changed nothing, 200 is below it and is shown again to the interface.
    MsnClockTestDeliver(MsnClockTestWords(390, {200}));
    EXPECT_EQ((MsnHeardList{{0x10000092, {0, 0}, L"Up"}}), Take());
    EXPECT_EQ(200u, Clock());

    // Stopping may raise the time, unlike a correction to a running clock: 200 becomes 700 and
    // then stays there for the 3000 ms that follow.
    MsnClockTestDeliver(MsnClockTestWords(392, {700}));       // stops, quietly
    TimeAdvance(3000);
    EXPECT_EQ(700u, Clock());
    EXPECT_EQ(0u, MissionCliGetContext()->clock->flags & MSN_CLOCK_FLAG_COUNTING);
    MsnClockTestDeliver(MsnClockTestWords(390, {700}));       // unchanged
    EXPECT_EQ(MsnHeardList{}, Take());
    MsnClockTestDeliver(MsnClockTestWords(390, {9000}));      // stopped: any other value
    EXPECT_EQ(9000u, Clock());

    TestRecord text(393);
    text.Text(122, L"Renamed").U32(1);
    MsnClockTestDeliver(text);
    // The first entry comes from the correction to 9000, which had not been taken yet; the second
    // comes from message 393, whose last word replaces the flags.
    EXPECT_EQ((MsnHeardList{{0x10000092, {0, 0}, L"Up"}, {0x10000092, {1, 0}, L"Renamed"}}), Take());

    MsnClockTestDeliver(MsnClockTestWords(389, {}));
    EXPECT_EQ((MsnHeardList{{0x10000091, {}, L""}}), Take());
    uint32_t ms = 1;
    EXPECT_EQ(0, MissionCliGetClock(&ms));
    EXPECT_EQ(0u, ms);
}

TEST_F(QvMissionClock, MessagesWithoutAClockAreLogged) {
    // Bad server messages must be logged without raising an assert, so both are captured and the
    // assert count has to end at 0.
    AssertCapture asserts;
    TestLogLines log;
    MsnClockTestDeliver(MsnClockTestWords(390, {1}));
    MsnClockTestDeliver(MsnClockTestWords(392, {1}));
    TestRecord text(393);
    text.Text(122, L"x").U32(1);
    MsnClockTestDeliver(text);
    EXPECT_TRUE(log.Saw(L"message 393 for a mission clock that does not exist"));
    EXPECT_EQ(MsnHeardList{}, Take());
    EXPECT_EQ(0u, asserts.count());
}

// ---- feats ----

TEST_F(QvMissionFeat, EntriesListsAndTheirRequest) {
    MsnClockTestDeliver(MsnClockTestFeat(0x1234, 1, 5, 2, 77, L"First", {L"a"}));
    // Same a, b and index as the entry before, so it replaces that one: value1 goes from 1 to 9
    // and the names from one to three.
    MsnClockTestDeliver(MsnClockTestFeat(0x1234, 9, 5, 2, 78, L"Second", {L"Ann", L"Bob", L"Cy"}));
    const MsnFeatEntry* entry = MissionCliGetFeatRecord(0x1234, 5, 2);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(9u, entry->value1);
    EXPECT_EQ(78u, entry->value2);
    EXPECT_EQ(2u, entry->index);
    EXPECT_EQ(std::wstring(L"Second"), entry->title);
    ASSERT_EQ(3u, entry->nameCount);
    EXPECT_EQ(std::wstring(L"Bob"), entry->names[1]);
    // Slots past the count are null pointers, not empty strings, although the record carried an
    // empty text for them.
    EXPECT_EQ(nullptr, entry->names[3]);
    // All three parts of the key must match: indexes 0 and 3 were never filled, and b = 6 names
    // another list.
    EXPECT_EQ(nullptr, MissionCliGetFeatRecord(0x1234, 5, 0));
    EXPECT_EQ(nullptr, MissionCliGetFeatRecord(0x1234, 5, 3));
    EXPECT_EQ(nullptr, MissionCliGetFeatRecord(0x1234, 6, 2));

    MsnClockTestDeliver(MsnClockTestWords(409, {0x1234, 5}));
    EXPECT_EQ((MsnHeardList{{0x10000084, {0x1234, 5}, L""}}), Take());
    // Completed within the minute: served from memory (no game connection is
    // needed for that).
    TestLogLines log;
    TimeAdvance(59999);
    MissionCliRequestFeatList(0x1234, 5);
    EXPECT_EQ((MsnHeardList{{0x10000084, {0x1234, 5}, L""}}), Take());
    // Makes the age exactly 60000 ms. The limit is exclusive: at 59999 the list was still served
    // from memory, now it has to be requested, which without a connection only leaves a log line.
    TimeAdvance(1);
    MissionCliRequestFeatList(0x1234, 5);
    EXPECT_EQ(MsnHeardList{}, Take());
    EXPECT_TRUE(log.Saw(L"feat list 4660/5 not asked for: no game connection"));

    // A completed list that is filled again starts empty.
    MsnClockTestDeliver(MsnClockTestFeat(0x1234, 1, 5, 0, 1, L"New", {}));
    // Index 2 was filled before the list was completed; the first entry that arrives afterwards
    // clears it out.
    EXPECT_EQ(nullptr, MissionCliGetFeatRecord(0x1234, 5, 2));
    ASSERT_NE(nullptr, MissionCliGetFeatRecord(0x1234, 5, 0));
    EXPECT_EQ(0u, MissionCliGetFeatRecord(0x1234, 5, 0)->nameCount);
    MissionCliRequestFeatList(0x1234, 5);       // no longer complete: asked for
    EXPECT_EQ(MsnHeardList{}, Take());

    MissionClientReset();
    EXPECT_EQ(nullptr, MissionCliGetFeatRecord(0x1234, 5, 0));
}

// ---- progress bars ----

TEST_F(QvMissionBar, IdsBelowThirtyTwoOnly) {
    AssertCapture asserts;
    TestLogLines log;
    // 31 is the highest id taken. 32 and 255 are tried below it to cover the first value out of
    // range and the largest byte.
    MsnClockTestDeliver(MsnClockTestBar(31, L"Top", L"", 0xFF, 0.5f, 0.25f, 8, 9));
    MsnClockTestDeliver(MsnClockTestBar(32, L"Out", L"", 1, 0, 0));
    MsnClockTestDeliver(MsnClockTestBar(255, L"Out", L"", 1, 0, 0));
    EXPECT_EQ((MsnHeardList{{0x100000AC, {31}, L""}}), Take());
    EXPECT_TRUE(log.Saw(L"progress bar id 32 refused"));
    EXPECT_TRUE(log.Saw(L"progress bar id 255 refused"));
    MsnProgressEntry e;
    ASSERT_EQ(1, MissionCliGetProgressEntry(31, &e));
    EXPECT_EQ(31u, e.id);
    EXPECT_EQ(std::wstring(L"Top"), e.text1);
    EXPECT_EQ(nullptr, e.text2);                   // empty texts are kept as none
    EXPECT_EQ(-1, e.value);                        // a signed byte
    EXPECT_EQ(0.5f, e.rate);
    EXPECT_EQ(0.25f, e.fill);
    EXPECT_EQ(8u, e.word1);
    EXPECT_EQ(9u, e.word2);
    // A failed lookup also clears the output: e still held bar 31, and its id and text must come
    // back as 0 and null.
    EXPECT_EQ(0, MissionCliGetProgressEntry(32, &e));
    EXPECT_EQ(0u, e.id);
    EXPECT_EQ(nullptr, e.text1);
    // An id within range that has no bar fails in the same way as one out of range.
    EXPECT_EQ(0, MissionCliGetProgressEntry(3, &e));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvMissionBar, UpdatesAdvanceAndRemoval) {
    MsnClockTestDeliver(MsnClockTestBar(4, L"A", L"B", 1, 0.5f, 0.9f));
    MsnClockTestDeliver(MsnClockTestBar(7, L"", L"", 2, -2.0f, 0.5f));
    // Fill moves by rate times the seconds passed: 0.9 + 0.5 * 0.1 = 0.95 for bar 4, and 0.5 - 2.0
    // * 0.1 = 0.3 for bar 7.
    MissionCliAdvanceProgressBars(0.1f);
    MsnProgressEntry e;
    MissionCliGetProgressEntry(4, &e);
    EXPECT_FLOAT_EQ(0.95f, e.fill);
    MissionCliGetProgressEntry(7, &e);
    EXPECT_FLOAT_EQ(0.3f, e.fill);
    // A full second would give 1.45 and -1.7; fill is held between 0 and 1.
    MissionCliAdvanceProgressBars(1.0f);
    MissionCliGetProgressEntry(4, &e);
    EXPECT_EQ(1.0f, e.fill);
    MissionCliGetProgressEntry(7, &e);
    EXPECT_EQ(0.0f, e.fill);
    // Drops the two messages from adding the bars, so the next comparison covers the updates
    // alone.
    Take();

    // Sets every number of the bar outright, fill included, instead of adding to it. The byte 0x80
    // is read back as -128.
    MsnClockTestDeliver(MsnClockTestWords(424, {4, 0x80, MsnClockTestFloat(1.5f), MsnClockTestFloat(0.1f), 5, 6}));
    TestRecord texts(425);
    // Both texts are replaced together, so the empty first one removes "A" rather than leaving it
    // in place.
    texts.U32(4).Text(122, L"").Text(122, L"Second");
    MsnClockTestDeliver(texts);
    EXPECT_EQ((MsnHeardList{{0x100000AE, {4}, L""}, {0x100000AE, {4}, L""}}), Take());
    MissionCliGetProgressEntry(4, &e);
    EXPECT_EQ(-128, e.value);
    EXPECT_EQ(1.5f, e.rate);
    EXPECT_EQ(0.1f, e.fill);
    EXPECT_EQ(5u, e.word1);
    EXPECT_EQ(nullptr, e.text1);
    EXPECT_EQ(std::wstring(L"Second"), e.text2);

    // The same id again replaces the bar (one bar, advanced once).
    TestLogLines log;
    MsnClockTestDeliver(MsnClockTestBar(4, L"C", L"", 0, 1.0f, 0.0f));
    EXPECT_TRUE(log.Saw(L"progress bar 4 added again"));
    MissionCliAdvanceProgressBars(0.25f);
    MissionCliGetProgressEntry(4, &e);
    EXPECT_EQ(0.25f, e.fill);
    // Bars 4 and 7. A second entry for id 4 would make this three.
    EXPECT_EQ(2u, MissionCliGetContext()->progressBars->list.Count());

    Take();
    MsnClockTestDeliver(MsnClockTestWords(423, {4}));
    EXPECT_EQ((MsnHeardList{{0x100000AD, {4}, L""}}), Take());
    EXPECT_EQ(0, MissionCliGetProgressEntry(4, &e));
    EXPECT_EQ(1u, MissionCliGetContext()->progressBars->list.Count());

    // Messages for a bar that does not exist: logged, nothing heard.
    AssertCapture asserts;
    MsnClockTestDeliver(MsnClockTestWords(423, {4}));
    // Id 40 is above the range too, but an update is reported as being for a missing bar, not as a
    // refused id.
    MsnClockTestDeliver(MsnClockTestWords(424, {40, 0, 0, 0, 0, 0}));
    TestRecord none(425);
    none.U32(9).Text(122, L"").Text(122, L"");
    MsnClockTestDeliver(none);
    EXPECT_TRUE(log.Saw(L"message 423 for progress bar 4 that does not exist"));
    EXPECT_TRUE(log.Saw(L"message 424 for progress bar 40 that does not exist"));
    EXPECT_TRUE(log.Saw(L"message 425 for progress bar 9 that does not exist"));
    EXPECT_EQ(MsnHeardList{}, Take());
    EXPECT_EQ(0u, asserts.count());

    MissionClientReset();
    // The reset drops the whole store, so the lookup below must also cope with there being none.
    EXPECT_EQ(nullptr, MissionCliGetContext()->progressBars);
    EXPECT_EQ(0, MissionCliGetProgressEntry(7, &e));
}

// ---- named values ----

TEST_F(QvMissionNamedValue, TableThreeByExactNameSurvivingTheReset) {
    // Before any message has arrived, the caller's default comes back.
    EXPECT_EQ(16u, MissionCliGetNamedValue("MsgQueueFlushMs", 16));
    MsnClockTestDeliver(MsnClockTestNamed(396, L"MsgQueueFlushMs", 5));
    MsnClockTestDeliver(MsnClockTestNamed(394, L"CostumeRefreshFix", 0));   // table 1: not read
    TestRecord text(395);
    text.Text(128, L"Greeting").Text(256, L"Hello");
    MsnClockTestDeliver(text);
    EXPECT_EQ(5u, MissionCliGetNamedValue("MsgQueueFlushMs", 16));
    // Matching is exact in case and length, so each near miss gives the default.
    EXPECT_EQ(16u, MissionCliGetNamedValue("msgqueueflushms", 16));
    EXPECT_EQ(16u, MissionCliGetNamedValue("MsgQueueFlushM", 16));
    EXPECT_EQ(1u, MissionCliGetNamedValue("CostumeRefreshFix", 1));

    MsnClockTestDeliver(MsnClockTestNamed(396, L"MsgQueueFlushMs", 40));      // replaced
    MsnClockTestDeliver(MsnClockTestNamed(396, L"msgqueueflushms", 2));       // another name
    EXPECT_EQ(40u, MissionCliGetNamedValue("MsgQueueFlushMs", 16));
    EXPECT_EQ(2u, MissionCliGetNamedValue("msgqueueflushms", 16));
    // The replaced name counts once, and the lower-case spelling is an entry of its own.
    EXPECT_EQ(2u, MissionCliGetContext()->namedValues->tables[2].Count());
    // Message 395 fills tables[1] and 396 fills tables[2]. The lookup takes the hash and the
    // narrow name, although the message carried wide text.
    const MsnNamedValue* greeting = MissionCliGetContext()->namedValues->tables[1].Find(
        MsnNameKey::Hash("Greeting"), "Greeting");
    ASSERT_NE(nullptr, greeting);
    // The cast relies on the text table holding only MsnNamedText entries.
    EXPECT_EQ(std::wstring(L"Hello"), static_cast<const MsnNamedText*>(greeting)->text);

    MissionClientReset();
    EXPECT_EQ(40u, MissionCliGetNamedValue("MsgQueueFlushMs", 16));
}

// ---- over the game connection ----

class QvMissionStoreWire : public ::testing::Test {
protected:
    void SetUp() override {
        MissionCliSetRecvHook(MsnClockTestHook);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        // The session uses the server's port and the context, so it goes before those members are
        // destroyed.
        delete m_session;
        m_session = nullptr;
        MissionCliSetRecvHook(nullptr);
    }
    void Deliver(const TestRecord& record) {
        // Read before sending, so that the wait ends on a message handled after this point and not
        // on an earlier one.
        const unsigned seen = s_msnClockSeen;
        m_server.Send(record);
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_TRUE(m_session->RunUntil([&] { return s_msnClockSeen > seen; }));
    }
    bool Sent(unsigned msgId) {
        return m_session->RunUntil([&] {
            // Flushed on every pass, since a request still waiting in the queue would never reach
            // the server. If the server already holds such a message, the wait ends at once.
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(msgId);
        });
    }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
};

// The stores read the records that the wire's definitions give.
TEST_F(QvMissionStoreWire, MessagesDecodedFromTheWire) {
    MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    TestRecord party(435);
    party.U32(600).U32(0xABCDEF01).U32(TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_GUILD_RECORD).U32(3).U32(4);
    party.Text(20, L"Wire party");
    Deliver(party);
    TestRecord guild(436);
    // After the party index come the seven words of the guild record block, then two guild words,
    // of which the second is the one MissionCliGetGamePartyAccountGuild returns.
    guild.U32(600).U32(1).U32(2).U32(3).U32(4).U32(5).U32(0xBEEF).U32(7).U32(0x11111111).U32(0x22222222);
    guild.Text(32, L"Guild").Text(6, L"TAG");
    Deliver(guild);
    // High values in the narrow fields show sign extension or truncation: 0xFF must come back as
    // 255, not as -1.
    Deliver(MsnClockTestFeat(0xFFFF, 0xFF, 0xFE, 7, 0x12345678, L"Title", {L"One", L"Two"}));
    Deliver(MsnClockTestBar(12, L"Bar", L"Text", 0x7F, 0.75f, 0.5f, 1, 2));
    Deliver(MsnClockTestNamed(396, L"MsgQueueFlushMs", 33));

    EXPECT_EQ(600u, MissionCliGetGameParty(0xABCDEF01, 0));
    EXPECT_EQ(3u, MissionCliGetGamePartyColor(600));
    EXPECT_EQ(4u, MissionCliGetGamePartyFlags(600));
    EXPECT_EQ(0x22222222u, MissionCliGetGamePartyAccountGuild(600));
    const uint32_t* block = MissionCliGetGamePartyRecord(600);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 0xBEEF, 7}), std::vector<uint32_t>(block, block + 7));
    EXPECT_EQ(std::wstring(L"TAG"), MsnTeamGetByIndex(600)->guildInfo->tag);

    const MsnFeatEntry* feat = MissionCliGetFeatRecord(0xFFFF, 0xFE, 7);
    ASSERT_NE(nullptr, feat);
    EXPECT_EQ(0xFFu, feat->value1);
    EXPECT_EQ(0x12345678u, feat->value2);
    ASSERT_EQ(2u, feat->nameCount);
    EXPECT_EQ(std::wstring(L"Two"), feat->names[1]);

    MsnProgressEntry e;
    ASSERT_EQ(1, MissionCliGetProgressEntry(12, &e));
    EXPECT_EQ(std::wstring(L"Text"), e.text2);
    EXPECT_EQ(127, e.value);
    EXPECT_EQ(0.75f, e.rate);
    EXPECT_EQ(2u, e.word2);

    EXPECT_EQ(33u, MissionCliGetNamedValue("MsgQueueFlushMs", 16));
}

TEST_F(QvMissionStoreWire, FeatListAskedForUnlessFresh) {
    MissionCliRequestFeatList(0x1234, 0x56);
    ASSERT_TRUE(Sent(148));
    const TestLoginMsg asked = m_server.Last(148);
    EXPECT_EQ(0x1234u, asked.U32(4));
    EXPECT_EQ(0x56u, asked.U32(8));
    // Two bytes for the message id, two for 0x1234 and one for 0x56, although the unpacked message
    // holds each value in a word of its own, at offsets 4 and 8.
    EXPECT_EQ(2u + 2u + 1u, asked.wireBytes);

    Deliver(MsnClockTestWords(409, {0x1234, 0x56}));
    // Without this, Sent(148) would be satisfied by the first request and the count would include
    // it.
    m_server.ClearMessages();
    MissionCliRequestFeatList(0x1234, 0x56);       // fresh: not asked again
    // Also serves as a marker: once this request has arrived, a count of 1 shows that none for
    // 0x56 was sent ahead of it.
    MissionCliRequestFeatList(0x1234, 0x57);
    ASSERT_TRUE(Sent(148));
    EXPECT_EQ(1u, m_server.Count(148));
    EXPECT_EQ(0x57u, m_server.Last(148).U32(8));
}
