// The cinematic client's game camera query.
#include <gtest/gtest.h>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/cinematic/cinecli.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

MathVec3 s_cineCamPosition, s_cineCamLookAt;
float s_cineCamFov;

int CineCamProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != CINE_UI_GAME_CAMERA_QUERY)
        return 0;
    struct Query {
        MathVec3* position;
        MathVec3* lookAt;
        float* fov;
    };
    const Query* q = (const Query*)param1;
    *q->position = s_cineCamPosition;
    *q->lookAt = s_cineCamLookAt;
    *q->fov = s_cineCamFov;
    return 1;
}

}  // namespace

TEST(QvCineCli, GameCameraAngle) {
    EventTestContext context;
    const unsigned root = FrameCreateRoot();
    const unsigned camera = FrameCreate(root, 0, 0, CineCamProc, nullptr, L"CineCamera");
    FrameRegisterMessage(camera, CINE_UI_GAME_CAMERA_QUERY);
    struct {
        MathVec3 position, lookAt;
        float distance, yaw, pitch;
    } cases[] = {
        {{10, 0, 10}, {0, 0, 0}, 14.1421356f, 0.0f, -0.785398f},
        {{0, -5, 100}, {0, 0, 100}, 5.0f, -1.5707963f, 0.0f},
        {{-3, 3, 4}, {0, 0, 4}, 4.2426407f, 2.3561945f, 0.0f},
    };
    for (const auto& c : cases) {
        s_cineCamPosition = c.position;
        s_cineCamLookAt = c.lookAt;
        s_cineCamFov = 1.2f;
        CineAngle angle = {};
        float fov = 0;
        MathVec3 lookAt = {};
        ASSERT_TRUE(CineCliGetGameCamera(&angle, &fov, &lookAt));
        EXPECT_NEAR(c.distance, angle.distance, 1e-4);
        EXPECT_NEAR(c.yaw, angle.yaw, 1e-5);
        EXPECT_NEAR(c.pitch, angle.pitch, 1e-5);
        EXPECT_EQ(0u, angle.options);
        EXPECT_EQ(1.2f, fov);
        EXPECT_EQ(c.lookAt.z, lookAt.z);
    }
    // A camera straight above its point has no yaw: refused.
    s_cineCamPosition = {0, 0, 10};
    s_cineCamLookAt = {0, 0, 0};
    AssertCapture asserts;
    CineAngle angle = {};
    float fov = 0;
    MathVec3 lookAt = {};
    EXPECT_FALSE(CineCliGetGameCamera(&angle, &fov, &lookAt));
    EXPECT_TRUE(asserts.saw("vector.x || vector.y"));
    FrameDestroy(root);
    FrameReleasePendingIds();
}
