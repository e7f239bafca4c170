// The development map drawn as the game view draws it (MapRender on the
// game window's real device), seen from behind the spawn at (0, 0), where
// its four terrain chunks meet: ground over the whole lower half, no water
// showing through a chunk.  Each view is also kept seen from high above
// ("devmap_above_*.bmp").
//
// The ground's tiles have no dark-tile bit: the map writer once left a test
// pattern there (every byte the chunk's index), which showed the water
// through every eighth tile column of the chunks after the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "support/testdevdata.h"
#include "support/testloginsrv.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"

namespace {

const unsigned DEVMAP_W = 320, DEVMAP_H = 240;

class QvDevMapScreen : public SceneWindowTest {
protected:
    QvDevMapScreen() : SceneWindowTest(DEVMAP_W, DEVMAP_H) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.available());
        for (const TestDevFile& f : TestDevDataMapFiles()) {
            HFile file = FileOpenDefaultArchive(f.fileId, FILE_OPEN_WRITE, nullptr);
            ASSERT_NE(nullptr, file);
            FileWrite(file, f.data.data(), (unsigned)f.data.size());
            HandleClose(file);
        }
        wchar_t path[ARCHIVE_PATH_CHARS] = {};
        ArchiveFileIdToPath(TEST_DEV_MAP_FILE, path);
        ASSERT_TRUE(MapLoad(path, 0, nullptr, nullptr));
        ASSERT_TRUE(MapIsFromFile());
    }
    void TearDown() override {
        MapClose();
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        const uint32_t clear = 0xFF000000u;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 48000.0f, (float)DEVMAP_W / DEVMAP_H,
                                  GR_PERSPECTIVE_VERTICAL);
        const MathVec3 up = {0, 0, -1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        if (m_above) {
            const MathVec3 above = {0, 0, -9000}, below = {0, 0, 0}, north = {0, 1, 0};
            GrTransformLookAt(GR_TRANSFORM_VIEW, &above, &below, &north);
        } else {
            GrTransformLookAt(GR_TRANSFORM_VIEW, &m_eye, &m_target, &up);
        }
        MathVec3 viewDir;
        MapUpdate(0.016f, &m_eye, &m_target, &up, &viewDir);
        TArray<HGrModel> models;
        bool clearOut = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clearOut, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    TestDefaultArchive m_archive;
    MathVec3 m_eye = {0, -700, -600}, m_target = {0, 0, -176};
    bool m_above = false;
};

bool DevMapIsGreen(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return g > 40 && g > r + 20 && g > b + 20;
}

TEST_F(QvDevMapScreen, GroundOfAllFourChunksUnderTheCamera) {
    // Each view looks at the spawn from one side, so that every chunk lies
    // once before the camera on either hand.
    const struct {
        MathVec3 eye;
        const char* name;
    } views[] = {{{0, -700, -600}, "south"}, {{0, 700, -600}, "north"}, {{-700, 0, -600}, "west"},
                 {{700, 0, -600}, "east"}};
    for (const auto& v : views) {
        m_eye = v.eye;
        for (unsigned i = 0; i < 40; ++i)
            Step();
        m_readBack = true;
        Step();
        ASSERT_FALSE(m_readBack) << "the frame was not drawn";
        std::string path = TestBmpPath((std::string("devmap_") + v.name + ".bmp").c_str());
        if (!path.empty())
            TestBmpWriteArgb(path, m_pixels.data(), DEVMAP_W, DEVMAP_H);
        // The lower half, left and right of the centre line.
        unsigned green[2] = {}, count[2] = {};
        for (unsigned y = DEVMAP_H / 2 + 10; y < DEVMAP_H; ++y)
            for (unsigned x = 0; x < DEVMAP_W; ++x) {
                const unsigned side = x < DEVMAP_W / 2 ? 0 : 1;
                ++count[side];
                green[side] += DevMapIsGreen(m_pixels[y * DEVMAP_W + x]);
            }
        for (unsigned side = 0; side < 2; ++side)
            EXPECT_GT(green[side] * 10, count[side] * 9) << v.name << (side ? " right" : " left");
        m_above = true;
        m_readBack = true;
        Step();
        path = TestBmpPath((std::string("devmap_above_") + v.name + ".bmp").c_str());
        if (!path.empty())
            TestBmpWriteArgb(path, m_pixels.data(), DEVMAP_W, DEVMAP_H);
        m_above = false;
    }
}

}  // namespace
