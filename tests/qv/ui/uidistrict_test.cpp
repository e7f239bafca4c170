// District counts against the test login server: a request goes out as the
// district query with the map's game type, the server's answer fills the
// record and is announced, a fresh record is not asked again, and records
// age and are purged on the client context's clock.
//
// The cases run in a process of their own: shutting the client API down
// takes the game protocol's message definitions with it, which the client
// modules register once per process, so later tests of the same process
// would find none.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"
#include "base/rtl/rtltime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uidistrictcountscontext.h"
#include "tests/engine/frame/frametest.h"
#include "tests/net/gamelib/loginfixture.h"

void TestFailingAssertHook(const char* expression, const char* path, int line);

namespace {

class DISABLED_QvUiDistrictBody : public QvLoginFixture {
protected:
    void SetUp() override {
        QvLoginFixture::SetUp();
        m_root = FrameCreateRoot();
        m_script.name = "D";
        m_script.logBroadcasts = false;
        m_script.handler = [this](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId != UI_MSG_DISTRICT_COUNTS)
                return false;
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            m_announced.push_back(words[0] * 100 + words[1]);
            return true;
        };
        unsigned frame = FrameCreate(m_root, 0, 0, TestProc, &m_script, nullptr);
        FrameRegisterMessage(frame, UI_MSG_DISTRICT_COUNTS);
        // The login server answers a district query with two counts: 5 in
        // language 0, 7 in language 3.
        m_server->On(11, [this](TestLoginServer& s, const TestLoginMsg& m) {
            ++m_queries;
            std::vector<uint32_t> words = {26, m.U32(4), 2, 0, 5, 3, 7};
            words.resize(3 + 2 * DISTRICT_COUNT_LANGUAGES, 0);   // room for every pair
            s.SendWords(words);
        });
        StartWelcomed();
        DistrictCountsCreate();
    }
    void TearDown() override {
        DistrictCountsDestroy();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        g_frameLog.clear();
        QvLoginFixture::TearDown();
    }
    // Steps the client context until its clock (the one the records are
    // stamped with) reads at least ms after since.
    void AdvanceTo(unsigned since, unsigned ms) {
        while ((unsigned)(TimeGetMs() - since) < ms) {
            m_now += ms - (TimeGetMs() - since);
            m_context.Step(m_now);
        }
    }

    unsigned m_root = 0;
    FrameScript m_script;
    std::vector<unsigned> m_announced;
    unsigned m_queries = 0;
};

}  // namespace

TEST_F(DISABLED_QvUiDistrictBody, AskedAnsweredAgedAndPurged) {
    DistrictCountsRequest(12, 3);
    EXPECT_EQ(DistrictCountsGet(12, 3), 1u);
    EXPECT_EQ(DistrictCountsGet(12, 4), 0u);
    ASSERT_TRUE(RunUntil([this] { return !m_announced.empty(); }));
    unsigned answered = TimeGetMs();
    EXPECT_EQ(m_announced[0], 1203u);
    TestLoginMsg query = m_server->Last(11);
    EXPECT_EQ(query.U32(8), MissionCliGetGameType(12, 0));
    EXPECT_EQ(query.U32(12), 3u);
    EXPECT_EQ(query.U32(16), 12u);
    EXPECT_EQ(DistrictCountsQuery(12, 3, 0), 5u);
    EXPECT_EQ(DistrictCountsQuery(12, 3, 3), 7u);
    EXPECT_EQ(DistrictCountsQuery(12, 3, 10), 0u);
    // A second request while pending or fresh sends nothing.
    DistrictCountsRequest(12, 3);
    AdvanceTo(answered, 30999);
    EXPECT_EQ(DistrictCountsGet(12, 3), 1u);
    AdvanceTo(answered, 31000);
    EXPECT_EQ(DistrictCountsGet(12, 3), 2u);
    EXPECT_EQ(m_queries, 1u);
    // Stale: asked again, pending until the answer comes.
    DistrictCountsRequest(12, 3);
    EXPECT_EQ(DistrictCountsGet(12, 3), 1u);
    ASSERT_TRUE(RunUntil([this] { return m_announced.size() == 2; }));
    answered = TimeGetMs();
    EXPECT_EQ(m_queries, 2u);

    // Purged once its answer is older than 300999 ms.
    AdvanceTo(answered, 300999);
    DistrictCountsPurge();
    EXPECT_EQ(DistrictCountsGet(12, 3), 2u);
    AdvanceTo(answered, 301000);
    DistrictCountsPurge();
    EXPECT_EQ(DistrictCountsGet(12, 3), 0u);
    // A record still waiting for its first answer ages by its request, not
    // by the answer it never had.
    DistrictCountsRequest(14, 3);
    DistrictCountsPurge();
    EXPECT_EQ(DistrictCountsGet(14, 3), 1u);
    // An account change clears every record at once.
    DistrictCountsRequest(12, 3);
    DistrictCountsRequest(14, 3);
    DistrictCountsClear();
    EXPECT_EQ(DistrictCountsGet(12, 3), 0u);
    EXPECT_EQ(DistrictCountsGet(14, 3), 0u);

    AssertCapture capture;
    EXPECT_EQ(DistrictCountsQuery(12, 3, 0), 0u);
    EXPECT_TRUE(capture.saw("queryRecord"));
}

TEST_F(DISABLED_QvUiDistrictBody, AnswersThatFitNoRecordAreIgnored) {
    DistrictCountsRequest(12, 3);
    // A cut answer, one with an error and one for a map nobody asked for,
    // posted as the client API posts its results.
    GcDistrictResult result = {};
    result.b = 12;
    result.c = 3;
    result.counts[0] = 99;
    EventPost(m_context.Get(), 0, GC_CODE_DISTRICT, &result, 20);
    result.error = 1;
    EventPost(m_context.Get(), 0, GC_CODE_DISTRICT, &result, sizeof(result));
    result.error = 0;
    result.b = 13;
    EventPost(m_context.Get(), 0, GC_CODE_DISTRICT, &result, sizeof(result));
    ASSERT_TRUE(RunUntil([this] { return !m_announced.empty(); }));
    EXPECT_EQ(m_announced.size(), 1u);
    EXPECT_EQ(m_announced[0], 1203u);
    EXPECT_EQ(DistrictCountsQuery(12, 3, 0), 5u);
    EXPECT_TRUE(LogSaw(L"District counts: answer of 20 bytes is too short"));
}

// The cases above, run by GoogleTest in a child process.
CHILD_SCENARIO(QvUiDistrictRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvUiDistrictBody.*");
}

TEST(QvUiDistrict, AskedAnsweredAgedPurgedAndIgnored) {
    ExpectChildSuitesPassed("QvUiDistrictRun", "[  PASSED  ] 2 tests");
}
