// The game camera's road: the test game server enters the player's
// character (and, as a test needs them, a partner and others) and hands
// the player control; the agent views make their views at the next agent
// update; the map is a terrain of the map writer (flat ground at z = 0
// unless a test gives a height function).  The camera then follows the
// controlled character exactly as the game view drives it: GmCamSetAgent,
// then GmCamUpdate with the frame's seconds (the test is the time source),
// and the random numbers of the shake come from a seeded generator.
#pragma once
#include <gtest/gtest.h>

#include <math.h>

#include <functional>

#include "base/rtl/random.h"
#include "engine/agent/agent.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmcamctl.h"
#include "qv/ui/game/gmcamrig.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"

class GmCamRoadTest : public CharCliServerTest {
protected:
    enum : uint32_t { kPlayer = 10, kPlayerId = 3 };

    void SetUp() override {
        CharCliServerTest::SetUp();
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        GmCamReset();
        GmCamRigInit(GmCamGetRigForTest());     // as the program starts
        GmCamFirstPersonClear();
        GmCamFreeResetKeys();
        RandSeed(RAND_DEFAULT_W, RAND_DEFAULT_Z);
    }
    void TearDown() override {
        GmCamReset();
        GmCamFirstPersonClear();
        GmCamFreeResetKeys();
        AgentDestroyAll(true);
        AgentViewShutdown();
        CharCliServerTest::TearDown();
    }
    // The terrain of the map: flat unless the fixture says otherwise.
    virtual float Height(int, int) { return 0.0f; }
    void LoadMap() override {
        ASSERT_TRUE(m_map.Load([this](int i, int j) { return Height(i, j); }));
    }

    // The controlled character at (x, y), its view made.
    void EnterPlayer(float x = 0.0f, float y = 0.0f) {
        ASSERT_NE(nullptr, ControlledChar(kPlayer, kPlayerId, x, y));
        Settle();
        ASSERT_TRUE(AgentViewIsAgentValid(kPlayer));
    }
    // Another character (its own player id), its view made.
    void EnterOther(uint32_t agent, uint32_t playerId, uint32_t team, float x, float y) {
        EnterChar(agent, CHAR_CLASS_PLAYER_BASE + playerId, team, x, y);
        Settle();
        ASSERT_TRUE(AgentViewIsAgentValid(agent));
    }
    void Settle() {
        AgentUpdate(0);
        AgentViewUpdate(0.0f);
    }
    // Frames of the camera: the view of the last one.
    bool Step(float seconds, unsigned frames = 1) {
        bool made = false;
        for (unsigned i = 0; i < frames; ++i)
            made = GmCamUpdate(seconds, &m_eye, &m_lookAt, &m_fov);
        return made;
    }
    static GmCamRig* Rig() { return GmCamGetRigForTest(); }
    static MathVec3 Position(unsigned agent) {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        return p;
    }
    static float Dist(const MathVec3& a, const MathVec3& b) {
        return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    AvTestMap m_map;
    MathVec3 m_eye = {0, 0, 0}, m_lookAt = {0, 0, 0};
    float m_fov = 0.0f;
};
