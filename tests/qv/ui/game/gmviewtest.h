// The game-view screen tests' common world: a flat map of the map writer,
// the agents' world over it, the preferences, the agent views, receive
// hooks counting what the client handled, and the client's game connection
// to the test game server; the fixture base adds the Game frame as the UI
// state machine creates it.
#pragma once
#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliint.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/support/testmdlwriter.h"

// A box standing 100 units high, 40 wide, of the texture `texture`
// (a body for the characters' views).
inline TestMdlFile GmViewTestBoxModel(uint32_t texture) {
    TestMdlFile f;
    f.textures = {TestMdlArchivePath(texture)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    TestMdlGeoset g;
    g.texcoords.push_back({});
    const float h = 20.0f, t = -100.0f;
    const float faces[5][4][3] = {
        {{-h, -h, 0}, {h, -h, 0}, {h, -h, t}, {-h, -h, t}}, {{h, -h, 0}, {h, h, 0}, {h, h, t}, {h, -h, t}},
        {{h, h, 0}, {-h, h, 0}, {-h, h, t}, {h, h, t}},     {{-h, h, 0}, {-h, -h, 0}, {-h, -h, t}, {-h, h, t}},
        {{-h, -h, t}, {h, -h, t}, {h, h, t}, {-h, h, t}},
    };
    for (unsigned fi = 0; fi < 5; ++fi) {
        const uint16_t base = (uint16_t)g.positions.size();
        for (unsigned k = 0; k < 4; ++k) {
            TestVec3 p, n;
            for (unsigned i = 0; i < 3; ++i) {
                p.v[i] = faces[fi][k][i];
                n.v[i] = i == 2 ? -1.0f : 0.0f;
            }
            g.positions.push_back(p);
            g.normals.push_back(n);
            g.texcoords[0].push_back({k == 1 || k == 2 ? 1.f : 0.f, k >= 2 ? 1.f : 0.f});
        }
        const uint16_t quad[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (uint16_t i : quad)
            g.indices.push_back((uint16_t)(base + i));
    }
    f.geometry.geosets = {g};
    f.skeleton.cylinders = {{0, 20, 100, 0}, {1, 20, 100, 0}, {2, 20, 100, 0}};
    return f;
}

// The view of a character's agent at (x, y) takes the model `model` of the
// archive for a body.
inline void GmViewTestPutBody(uint32_t agent, uint32_t model, float x, float y) {
    IAgentView::CCharView* view = CharViewFind(agent);
    ASSERT_NE(nullptr, view);
    const MathVec3 at = {x, y, 0};
    HModel body = ModelCreate(TestMdlArchivePath(model).c_str(), &at, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(body && ModelIsReady(body));
    view->SetModel(body);
    HandleClose(body);
}

// The world of a game-view test: Start() loads the map and the views and
// connects the session, Stop() undoes it (safe after a failed Start()).
class GmViewTestWorld {
public:
    // How many messages the receive hooks saw (one count for all tests).
    static unsigned& Seen() {
        static unsigned seen;
        return seen;
    }
    static int SeenHook(const void*, void*) {
        ++Seen();
        return 1;
    }

    // The map (green ground unless set before), the views, the session and
    // the world's start at `start`.  ASSERTs fail the calling test.
    void Start(EventContext* context, uint32_t start, uint16_t groundColour) {
        m_map.m_groundColour = groundColour;
        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        // The preferences live as long as the process: every test starts
        // from the windows' defaults, whatever the tests before it left (a
        // window left open would open again over this test's view).
        for (unsigned window = 0; window < PREF_WINDOWS; ++window)
            PrefResetWindow(window);
        if (m_prefs)
            m_prefs();
        AvTestResetSelection();
        if (m_syncTextures)
            ModelHoldSyncTextures(true);
        AgentViewInitialize();
        GmCamReset();
        m_started = true;
        Connect(context, start);
    }
    void Stop() {
        Disconnect();
        if (m_started) {
            AgentViewSetManualTarget(0);
            AgentViewSetCursorAgent(0);
            AgentViewClearPick();
            AgentViewShutdown();
            // The composite module holds the controlled character's figure
            // past its view (the windows show it): the next test's
            // character has its own, or none.
            CompositeSetControlledPlayer(nullptr);
            m_started = false;
        }
        if (m_syncTextures)
            ModelHoldSyncTextures(false);
        MapClose();
    }

    // The receive hooks and the session alone (for tests with a world of
    // their own), the world's start at `start`.
    void Connect(EventContext* context, uint32_t start) {
        AgentMsgSetRecvHook(SeenHook);
        CharCliSetRecvHook(SeenHook);
        if (m_login) {
            // The client API started by the login carries the connection.
            m_login();
            m_session = new TestGameSession(context, TestGameSession::OnStartedApi());
        } else {
            m_session = new TestGameSession(context, m_server.Port());
        }
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, start});
    }
    void Disconnect() {
        if (m_session) {
            AgentDestroyAll(true);
            delete m_session;
            m_session = nullptr;
        }
        AgentMsgSetRecvHook(nullptr);
        CharCliSetRecvHook(nullptr);
    }

    // A message, waited for until the client has handled it.
    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = Seen();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; })) << "message " << words[0];
    }
    void DeliverRecord(const TestRecord& record) {
        const unsigned seen = Seen();
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // What `send` has the server send, waited for until the client has
    // handled one more message.
    void DeliverSent(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // A character's agent (message 0x21) of player `playerId` at (x, y) on
    // `team`, walking at most `speed` units a second.
    void EnterAgent(uint32_t agent, uint32_t playerId, float x, float y, uint32_t team, uint32_t start,
                    float speed = 100) {
        auto w = CharCliTestBits;
        Deliver({0x21, agent, CHAR_CLASS_PLAYER_BASE + playerId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(x), w(y), 0,
                 w(1), w(0), 1, w(speed), w(1), w(50), team, w(0), 0, 0, start, 0, w(0), w(0), w(0), w(0), 0, 0,
                 w(0), w(0), 0});
    }
    // The player record (0x59) naming the player's agent, with the
    // character's appearance word (0: no figure).
    static TestRecord PlayerRecord(uint32_t playerId, uint32_t agent, const wchar_t* name, uint32_t appearance = 0) {
        TestRecord player(0x59);
        player.U32(playerId).U32(agent).U32(appearance).U32(0).U32(0).U32(0).Text(32, name);
        return player;
    }

    AvTestMap m_map;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    bool m_started = false;
    bool m_syncTextures = true;        // textures load at once (set before Start())
    std::function<void()> m_prefs;   // run right after the preferences' initialisation
    // Logs the client API in before the session connects (its game port
    // the server's); the fixture shuts the API down before Stop().
    std::function<void()> m_login;
};

// A game-view screen test: the world of GmViewTestWorld and the Game frame
// over the whole game window.  Derived fixtures set m_start / m_ground, and
// add their own setup in the hooks below.
class GmViewScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_mission = *MissionCliGetContext();
        m_world.m_prefs = [this] { OnPrefs(); };
        BeforeWorld();
        if (HasFatalFailure())
            return;
        m_world.Start(m_context->Get(), m_start, m_ground);
        if (HasFatalFailure())
            return;
        BeforeGame();
        if (HasFatalFailure())
            return;
        m_game = Create("Game", UiGameProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        ASSERT_NE(0u, m_game);
    }
    void TearDown() override {
        // The Game frame's clean-up reports the character's summary to the
        // login server from the map it was in; these tests logged into none,
        // so the frame goes from no map.
        MissionCliGetContext()->missionId = 0xFFFFFFFFu;
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        AfterGame();
        GmWalkShutdown();
        GmCamReset();
        m_world.Stop();
        AfterWorld();
        *MissionCliGetContext() = m_mission;
        ScreenTest::TearDown();
        ModelDataPurgeAll();
    }
    // The fixture's own setup around the common one: its strings and art
    // before the map loads, its preferences right after their
    // initialisation, its probes before the Game frame is created; undone
    // after the Game frame is gone and after the world stopped.
    virtual void BeforeWorld() {}
    virtual void OnPrefs() {}
    virtual void BeforeGame() {}
    virtual void AfterGame() {}
    virtual void AfterWorld() {}

    // Steps until a window just opened has its place and is laid out there,
    // as a player first sees it: the game view places a window that neither
    // a form nor a stored placement places at its next tick, so what a test
    // reads of it before then moves.
    ::testing::AssertionResult WaitPlaced(unsigned window) {
        auto placed = [&] {
            FramePlacement placement = {};
            FrameGetPosition(window, &placement);
            return !(placement.flags & FRAME_PLACE_NONE);
        };
        if (!FrameIsValid(window) || !StepUntil(placed))
            return ::testing::AssertionFailure() << "window " << window << " never got a place";
        FrameRectF laid = RectOf(window);
        for (unsigned frame = 0; frame < 10; ++frame) {
            Step();
            const FrameRectF now = RectOf(window);
            if (now.x0 == laid.x0 && now.y0 == laid.y0 && now.x1 == laid.x1 && now.y1 == laid.y1 && now.x1 > now.x0)
                return ::testing::AssertionSuccess();
            laid = now;
        }
        return ::testing::AssertionFailure() << "window " << window << " still moving after its place";
    }

    static unsigned& Seen() { return GmViewTestWorld::Seen(); }
    void Deliver(const std::vector<uint32_t>& words) { m_world.Deliver(words); }
    void DeliverRecord(const TestRecord& record) { m_world.DeliverRecord(record); }
    void DeliverSent(const std::function<void()>& send) { m_world.DeliverSent(send); }
    void EnterAgent(uint32_t agent, uint32_t playerId, float x, float y, uint32_t team, float speed = 100) {
        m_world.EnterAgent(agent, playerId, x, y, team, m_start, speed);
    }
    static TestRecord PlayerRecord(uint32_t playerId, uint32_t agent, const wchar_t* name, uint32_t appearance = 0) {
        return GmViewTestWorld::PlayerRecord(playerId, agent, name, appearance);
    }

    uint32_t m_start = 1000;
    uint16_t m_ground = 0x07E0;   // RGB 565 green
    GmViewTestWorld m_world;
    AvTestMap& m_map = m_world.m_map;
    TestGameServer& m_server = m_world.m_server;
    TestGameSession*& m_session = m_world.m_session;
    bool& m_started = m_world.m_started;   // cleared by tests that shut the views down themselves
    MissionClientContext m_mission;
    unsigned m_game = 0;
    unsigned m_view = 0;
};
