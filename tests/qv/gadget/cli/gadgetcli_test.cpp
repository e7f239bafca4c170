// The gadget client over the client's real game connection: definitions,
// texts collected piece by piece, gadget agents made by the server's agent
// messages and the messages that reach their views (the views' interims log
// each call), and the server values that are logged and ignored.
#include <gtest/gtest.h>

#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/agent/agtimer.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avgadget.h"
#include "qv/agentview/avmanager.h"
#include "qv/gadget/cli/gadgetcli.h"
#include "qv/gadget/cli/gadgetclimsg.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

unsigned s_gadgetTestSeen;

int GadgetTestHook(const void*, void*) {
    ++s_gadgetTestSeen;
    return 1;
}

struct GadgetTestText {
    unsigned msgId;
    uint32_t zero, value;
    bool hasText;
    std::wstring text;
};
std::vector<GadgetTestText> s_gadgetTestTexts;

int GadgetTestTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != GADGET_UI_TEXT && hdr->msgId != GADGET_UI_TEXT_COLLECTED)
        return 0;
    const GadgetUiText* r = (const GadgetUiText*)param1;
    s_gadgetTestTexts.push_back({hdr->msgId, r->zero, r->value, r->text != nullptr, r->text ? r->text : L""});
    return 1;
}

uint32_t GadgetTestFloat(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

class QvGadgetCli : public ::testing::Test {
protected:
    void SetUp() override {
        s_gadgetTestTexts.clear();
        GadgetCliSetRecvHook(GadgetTestHook);
        m_root = FrameCreateRoot();
        const unsigned frame = FrameCreate(m_root, 0, 0, GadgetTestTextProc, nullptr, L"GadgetTexts");
        FrameRegisterMessage(frame, GADGET_UI_TEXT);
        FrameRegisterMessage(frame, GADGET_UI_TEXT_COLLECTED);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
    }
    void TearDown() override {
        AgentDestroyAll(true);
        MapClose();
        delete m_session;
        m_session = nullptr;
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        GadgetCliSetRecvHook(nullptr);
        s_gadgetTestTexts.clear();
    }
    void Deliver(const TestRecord& record) {
        const unsigned seen = s_gadgetTestSeen;
        m_server.Send(record);
        uint32_t id;
        memcpy(&id, record.bytes.data(), 4);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_gadgetTestSeen > seen; })) << "message " << id;
    }
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Deliver(record);
    }
    void Define(uint32_t n, uint32_t a, uint32_t flags, uint32_t c, const wchar_t* name) {
        TestRecord r(266);
        r.U32(n).U32(a).U32(flags).U32(c).Text(32, name);
        Deliver(r);
    }
    // An agent of the definition entering (0x21), then a gadget message that
    // arrives after it (272 for agent 0, which is no gadget).
    void Enter(uint32_t agentId, uint32_t agentDef, uint32_t classValue) {
        const uint32_t one = GadgetTestFloat(1.0f), zero = 0;
        m_server.SendWords({0x21, agentId, classValue, agentDef, 0, zero, zero, 0, one, zero, 1,
                            GadgetTestFloat(100.0f), one, GadgetTestFloat(50.0f), 0, zero, 0, 0, 0, 0, zero, zero,
                            zero, zero, 0, 0, zero, zero, 0});
        Words({272, 0});
    }
    void Remove(uint32_t agentId) {
        m_server.SendWords({0x22, agentId});
        Words({272, 0});
    }

    TestGameServer m_server;
    TestDefaultArchive m_archive;       // the item and gadget views' models
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
    unsigned m_root = 0;
};

}  // namespace

// Definition 5 into an empty table gives six entries; a definition sent
// again with an empty name keeps its name; 267 takes a definition's view
// away; numbers past the limit are refused.
TEST_F(QvGadgetCli, DefinitionsAndTheirLimit) {
    ASSERT_EQ(0u, GadgetCliGetDefCount());
    Define(5, 0xA, 0x10, 3, L"Catapult");
    ASSERT_EQ(6u, GadgetCliGetDefCount());
    for (unsigned n = 0; n < 5; ++n) {
        const GadgetDefEntry* e = GadgetCliGetDefEntry(n);
        EXPECT_EQ(0u, e->valueA | e->flags | e->valueC);
        EXPECT_EQ(nullptr, e->name);
    }
    Define(5, 0xB, 0x20, 4, L"");
    const GadgetDefEntry* e = GadgetCliGetDefEntry(5);
    EXPECT_EQ(0xBu, e->valueA);
    EXPECT_EQ(0x20u, e->flags);
    EXPECT_EQ(4u, e->valueC);
    ASSERT_NE(nullptr, e->name);
    EXPECT_EQ(std::wstring(L"Catapult"), e->name);
    Words({267, 7});
    ASSERT_EQ(8u, GadgetCliGetDefCount());
    EXPECT_EQ((uint32_t)GADGET_DEF_FLAG_NO_VIEW, GadgetCliGetDefEntry(7)->flags);

    TestLogLines log;
    Define(GADGET_DEF_LIMIT, 1, 0, 0, L"Far");
    Words({267, 0xFFFFFFFF});
    EXPECT_EQ(8u, GadgetCliGetDefCount());
    EXPECT_TRUE(log.Saw(L"Gadget message 266: definition 16384 refused"));
    EXPECT_TRUE(log.Saw(L"Gadget message 267: definition 4294967295 refused"));
    AssertCapture asserts;
    EXPECT_EQ(nullptr, GadgetCliGetDefEntry(8));
    EXPECT_TRUE(asserts.saw("index < m_count"));
}

// Pieces of 270 join until 271; 271 without pieces gives no text; 268
// passes its text at once.
TEST_F(QvGadgetCli, TextsCollectedAndShown) {
    TestRecord a(270), b(270);
    a.Text(122, L"abc");
    b.Text(122, L"de");
    Deliver(a);
    Deliver(b);
    Words({271, 9});
    Words({271, 10});
    TestRecord now(268);
    now.U32(3).Text(122, L"Open the gate");
    Deliver(now);
    ASSERT_EQ(3u, s_gadgetTestTexts.size());
    EXPECT_EQ((unsigned)GADGET_UI_TEXT_COLLECTED, s_gadgetTestTexts[0].msgId);
    EXPECT_EQ(9u, s_gadgetTestTexts[0].value);
    EXPECT_EQ(0u, s_gadgetTestTexts[0].zero);
    EXPECT_EQ(std::wstring(L"abcde"), s_gadgetTestTexts[0].text);
    EXPECT_FALSE(s_gadgetTestTexts[1].hasText);
    EXPECT_EQ((unsigned)GADGET_UI_TEXT, s_gadgetTestTexts[2].msgId);
    EXPECT_EQ(3u, s_gadgetTestTexts[2].value);
    EXPECT_EQ(std::wstring(L"Open the gate"), s_gadgetTestTexts[2].text);
}

// Gadget agents: a view for a definition with one, none for one without;
// names; state bit 0 picks the action or the idle animation, and bit 5's
// changes reach the views (a gadget without a view only notes the call);
// messages about agents that are not gadgets and unknown teams are ignored.
TEST_F(QvGadgetCli, GadgetAgentsStatesAndViews) {
    Define(5, 0, 0, 0, L"Gate");
    Define(6, 0, GADGET_DEF_FLAG_NO_VIEW, 0, L"Trigger");
    TestLogLines log;
    Enter(40, GADGET_AGENT_DEF, 5);
    Enter(41, GADGET_AGENT_DEF, 6);
    Enter(42, GADGET_AGENT_DEF_PLAIN, 5);
    ASSERT_NE(nullptr, GadgetViewFind(40));
    EXPECT_EQ(nullptr, ManagerFindAgent(41));
    EXPECT_EQ(5u, GadgetViewFind(40)->m_gadgetIndex);
    ASSERT_NE(nullptr, GadgetCliGetRecord(40));
    EXPECT_EQ(nullptr, GadgetCliGetRecord(42));
    EXPECT_EQ(std::wstring(L"Gate"), GadgetCliGetGadgetName(40));
    TestRecord named(278);
    named.U32(40).Text(32, L"North gate");
    Deliver(named);
    EXPECT_EQ(std::wstring(L"North gate"), GadgetCliGetGadgetName(40));
    EXPECT_EQ(std::wstring(L"Trigger"), GadgetCliGetGadgetName(41));
    // A gadget of a definition that has not come (the name label and the
    // dialogs ask for its name) has none.
    Enter(43, GADGET_AGENT_DEF, 99);
    EXPECT_EQ(nullptr, GadgetCliGetGadgetName(43));
    EXPECT_TRUE(log.Saw(L"Gadget agent 43: definition 99 is not known; no name"));
    Remove(43);

    const struct {
        uint32_t agent, state;
        unsigned viewFlags;                 // of agent 40's view
        std::vector<const wchar_t*> seen;
    } states[] = {
        {40, 0x01, GADGET_VIEW_FLAG_ACTION, {}},
        {40, 0x21, GADGET_VIEW_FLAG_ACTION | GADGET_VIEW_FLAG_UNTARGETABLE, {}},
        {40, 0x01, GADGET_VIEW_FLAG_ACTION, {}},
        {40, 0x00, 0, {}},
        {41, 0x20, 0, {L"AgentViewGadgetSetFlag(agent 41, 1): no gadget view"}},
        {42, 0x21, 0, {}},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        TestLogLines step;
        Words({280, s.agent, s.state});
        step.Saw(L"");
        size_t viewCalls = 0;
        for (const std::wstring& line : step.lines)
            viewCalls += line.find(L"AgentViewGadget") != std::wstring::npos;
        EXPECT_EQ(s.seen.size(), viewCalls);
        for (const wchar_t* line : s.seen)
            EXPECT_TRUE(step.Saw(line)) << std::string(line, line + wcslen(line));
        EXPECT_EQ(s.viewFlags,
                  GadgetViewFind(40)->Flags() & (GADGET_VIEW_FLAG_ACTION | GADGET_VIEW_FLAG_UNTARGETABLE));
    }
    EXPECT_EQ(0x20u, GadgetCliGetRecord(41)->state);

    TestLogLines more;
    Words({280, 40, 0x01});
    Words({272, 40});
    Words({272, 41});
    Words({277, 40, 3});
    Words({277, 41, 3});
    Words({279, 40, 0xBAD});
    EXPECT_TRUE(more.Saw(L"Gadget lacks launch animation"));        // the view of a model-less gadget
    EXPECT_FALSE(more.Saw(L"AgentViewGadgetLaunch(agent 41)"));
    EXPECT_EQ(0u, GadgetCliGetRecord(40)->state);
    EXPECT_FALSE(more.Saw(L"AgentViewGadgetSetModelValue(agent 41"));
    EXPECT_TRUE(more.Saw(L"Gadget 40: team 2989 is not known"));
    EXPECT_FALSE(more.Saw(L"AgentViewGadgetSetParty"));

    Remove(40);
    Remove(41);
    EXPECT_EQ(nullptr, ManagerFindAgent(40));
    EXPECT_FALSE(more.Saw(L"AgentViewDestroyGadgetView(agent 41)"));
    EXPECT_EQ(nullptr, GadgetCliGetRecord(40));
}

// Prop messages on a map without those props: a sequence index past the
// table is logged; nothing asserts.
TEST_F(QvGadgetCli, PropMessagesWithoutTheProp) {
    EXPECT_EQ(0x3036B0ECu, GadgetCliGetPropSequence(15));
    EXPECT_EQ(0x4312F307u, GadgetCliGetPropSequence(25));
    AssertCapture asserts;
    TestLogLines log;
    Words({273, 12, 26, 3});
    Words({273, 12, 25, 3});
    Words({274, 12, 0});
    Words({274, 12, 4});
    Words({275, 12, 0x77});
    Words({276, 12, 0x4, 0x5});
    EXPECT_TRUE(log.Saw(L"Gadget prop 12: sequence index 26 ignored"));
    EXPECT_EQ(0u, asserts.count());
    AssertCapture teamAsserts;
    GadgetCliSetTeamTexture(nullptr, 0xBAD, false);
    EXPECT_TRUE(log.Saw(L"Gadget team texture: team 2989 is not known"));
    EXPECT_EQ(0u, teamAsserts.count());
}
