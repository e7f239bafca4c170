// Agent views on the game window's real device: the map drawn by
// MapRender, three views collected by AgentViewCollectEffects, seen
// straight from above: a manual target with its targeted ring (red), a
// hovered view with its hover ring (yellow), and one 4850 units from the
// camera eye, faded to opacity 153.  The back buffer is read with
// GrDeviceReadPixels; the ring colours are checked beside the views' feet.
// The picture is kept as "agentviews.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

const unsigned AVS_SIDE = 320;
const float AVS_HALF = 1600.0f;
const unsigned AVS_CLEAR = 0xFF404040u;
const unsigned AVS_MODEL_TEXTURE = 0x7301;

// A view drawing its model (whatever the chunk visibility, which the
// empty map does not give).
class AvScreenView : public AvTestView {
public:
    using AvTestView::AvTestView;
    bool CollectModels(bool, float elapsed, TArray<HGrModel>* models) override {
        UpdateFade();
        if (!m_model || !m_opacity)
            return false;
        unsigned before = models->Count();
        ModelDraw(m_model, elapsed, models, 0);
        m_flags |= AV_FLAG_PICKABLE;
        return models->Count() > before;
    }
    void GetSelectStyle(bool targeted, SelectStyle* style) override {
        style->color = targeted ? 0xFFFF0000u : 0xFFFFFF00u;
        style->art = targeted ? 1 : 2;
    }
};

std::vector<uint8_t> AvScreenBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels(8 * 8 * 3);
    for (size_t i = 0; i < texels.size(); i += 3) {
        texels[i] = b;
        texels[i + 1] = g;
        texels[i + 2] = r;
    }
    const void* levels[1] = {texels.data()};
    TArray<uint8_t> bmp;
    GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1);
    return std::vector<uint8_t>(bmp.begin(), bmp.end());
}

class QvAvScreen : public SceneWindowTest {
protected:
    QvAvScreen() : SceneWindowTest(AVS_SIDE, AVS_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.available());
        // The ring textures and the ground-target texture: plain white.
        for (unsigned id : {9089u, 9091u, 9097u})
            ASSERT_TRUE(TestMdlPutArchive(id, 0, AvScreenBmp(255, 255, 255)));
        ASSERT_TRUE(TestMdlPutArchive(AVS_MODEL_TEXTURE, 0, AvScreenBmp(40, 200, 240)));
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        for (int i = 0; i < 3; ++i) {
            const MathVec3 eye = {0, 0, -1500}, target = {100, 0, 0}, up = {0, 0, -1};
            MathVec3 dir;
            MapUpdate(0.016f, &eye, &target, &up, &dir);
        }
        AvTestResetSelection();
        AgentViewInitialize();
    }
    void TearDown() override {
        ModelHoldSyncTextures(false);
        AgentViewShutdown();
        HandleCloseSafe(m_model);
        MapClose();
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
    }
    AvScreenView* AddView(unsigned agentId, MathVec3 at) {
        AvScreenView* view = new AvScreenView(agentId, AGENT_VIEW_TYPE_GADGET, at);
        EXPECT_TRUE(ManagerRegisterView(view));
        view->SetModel(m_model);
        return view;
    }
    void DrawScene() override {
        QvAvScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &AVS_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        // Straight down: the ground (z -100) at depth 0.5, the models a
        // unit above it.
        const MathVec3 lift = {0.0f, 0.0f, 150.0f};
        GrTransformTranslate(GR_TRANSFORM_VIEW, &lift);
        const GrRect area = {-AVS_HALF, -AVS_HALF, AVS_HALF, AVS_HALF};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &area, 100.0f);
        ModelSystemUpdate(0.016f);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        TArray<HGrModel> views;
        unsigned first = 0, count = 0;
        AgentViewCollectEffects(0.016f, &views, &first, &count);
        t->m_collected = count;
        if (count) {
            GrModelBindTransforms(count, views.Ptr() + first);
            GrDeviceRenderModels(t->m_device, count, views.Ptr() + first, 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    uint32_t At(float x, float y) const {
        const int px = (int)((x + AVS_HALF) / (2 * AVS_HALF) * AVS_SIDE);
        const int py = (int)((AVS_HALF - y) / (2 * AVS_HALF) * AVS_SIDE);
        return m_pixels[py * AVS_SIDE + px];
    }
    static bool Tinted(uint32_t p, bool red, bool green) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return (r > 150) == red && (g > 150) == green && b < 100;
    }

    TestDefaultArchive m_archive;
    HModel m_model = nullptr;
    unsigned m_collected = 0;
};

}  // namespace

TEST_F(QvAvScreen, TargetedHoveredAndFadedViews) {
    // A flat square of 80 units with three size records (radius 120).
    TestMdlFile file;
    file.textures = {TestMdlArchivePath(AVS_MODEL_TEXTURE)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    file.geometry.layered = {mtl};
    file.geometry.geosets = {TestMdlGeoset::Square(40)};
    file.skeleton.cylinders = {{0, 120, 100, 0}, {1, 120, 100, 0}, {2, 120, 100, 0}};
    ASSERT_TRUE(TestMdlPutArchive(0x7302, 2, file.Bytes()));
    const MathVec3 origin = {0, 0, 0};
    ModelHoldSyncTextures(true);
    m_model = ModelCreate(TestMdlArchivePath(0x7302).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(ModelIsReady(m_model));
    // The model and the textures load behind the first frames.
    for (unsigned i = 0; i < 6; ++i)
        Step();

    // The eye the views fade by: 4850 units from the third view.
    AgentViewSetCameraPoints({-4050, 0, -101}, {0, 0, -101});
    AvScreenView* target = AddView(1, {-600, 500, 0});
    AvScreenView* hovered = AddView(2, {-600, -500, 0});
    AvScreenView* faded = AddView(3, {800, 0, 0});
    AgentViewSetManualTarget(1);
    AgentViewSetCursorAgent(2);
    ASSERT_TRUE(target->HasRing());
    ASSERT_TRUE(hovered->HasRing());
    EXPECT_EQ(120.0f, target->Radius());

    for (unsigned i = 0; i < 3; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    std::string path = TestBmpPath("agentviews.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), AVS_SIDE, AVS_SIDE));
    }
    EXPECT_EQ(153u, faded->Opacity());
    EXPECT_EQ(255u, target->Opacity());
    EXPECT_EQ(3u, m_collected);
    // Inside each ring, beside the model: red at the target, yellow at the
    // hovered view; none at the faded one.
    EXPECT_TRUE(Tinted(At(-600 + 70, 500), true, false)) << std::hex << At(-600 + 70, 500);
    EXPECT_TRUE(Tinted(At(-600 + 70, -500), true, true)) << std::hex << At(-600 + 70, -500);
    EXPECT_FALSE(Tinted(At(800 + 70, 0), true, false)) << std::hex << At(800 + 70, 0);
    EXPECT_FALSE(Tinted(At(800 + 70, 0), true, true)) << std::hex << At(800 + 70, 0);
    // The ground far from every view stays bare.
    EXPECT_EQ(At(-1400, -1400), At(1400, 1400));

    AgentViewSetCursorAgent(0);
    AgentViewClearPick();
}
