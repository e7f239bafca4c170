// The game camera on its real road: a controlled character of the test
// game server on a terrain map, followed through the mode requests, the
// look agent, the buffs, the near-camera fade and the shake.
#include "tests/qv/ui/game/gmcamtest.h"

namespace {

class QvGmCam : public GmCamRoadTest {};

}  // namespace

// The follow camera stands behind the character and looks at a point
// 0.92 of its height above its feet; the view follows when it walks away.
TEST_F(QvGmCam, FollowsTheControlledCharacter) {
    EnterPlayer(100.0f, 200.0f);
    GmCamSetAgent(kPlayer);
    EXPECT_EQ((unsigned)GM_CAM_FOLLOW, GmCamGetKind());
    ASSERT_TRUE(Step(0.05f, 100));
    const MathVec3 p = Position(kPlayer);
    EXPECT_NEAR(p.x, m_lookAt.x, 0.5f);
    EXPECT_NEAR(p.y, m_lookAt.y, 0.5f);
    EXPECT_NEAR(p.z - 0.92f * AgentViewGetHeight(kPlayer), m_lookAt.z, 0.5f);
    EXPECT_NEAR(400.0f, Dist(m_eye, m_lookAt), 1.0f);
    EXPECT_LT(m_eye.x, m_lookAt.x);         // behind a character facing +x
    EXPECT_NEAR(GmCamGetFov(), m_fov, 1e-4f);
}
