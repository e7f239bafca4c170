// Model controls on the game window: the drag model's one content model
// (a null handle clears it); the 3-D model drawing a model file under its
// own camera (kept as "ctl_3dmodel.bmp" in the build folder) and light,
// files that give no model of their own (logged, nothing drawn, no
// assertion) and a 3-D model rendered before it has a model.
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlmodel.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "support/screentest.h"
#include "support/testmdlwriter.h"
#include "support/testsupport.h"

namespace {

// One triangle, both faces, standing on the x axis with its apex toward -z
// (stored layer flags: 0x1 | 0x4 unlit, 0x1 | 0x8 lit).
TestMdlFile Standing(uint16_t layerFlags = 0x1 | 0x4) {
    TestMdlFile f;
    f.textures = {L"t.dds"};
    TestMdlLayeredMtl mtl;
    TestMdlLayer l;
    l.flags = layerFlags;
    l.slot = 6;
    mtl.layers.push_back(l);
    f.geometry.layered = {mtl};
    TestMdlGeoset g = TestMdlGeoset::Triangle(0);
    g.indices = {0, 1, 2, 0, 2, 1};     // both faces
    g.positions.assign(3, TestVec3());
    g.positions[0].v[0] = -2;
    g.positions[1].v[0] = 2;
    g.positions[2].v[2] = -3;
    for (TestVec3& n : g.normals)
        n = TestVec3{{0, -1, 0}};
    f.geometry.geosets = {g};
    return f;
}

class CtlModel : public ScreenTest {
protected:
    void TearDown() override {
        ScreenTest::TearDown();
        for (void* h : m_handles)
            HandleClose(h);
    }
    std::wstring Write(const wchar_t* name, const TestMdlFile& f) {
        std::wstring path = m_dir.file(name);
        EXPECT_TRUE(TestMdlPutDisk(path, f.Bytes()));
        return path;
    }
    static unsigned ContentModels(unsigned frameId, unsigned layer) {
        TArray<HGrModel> models;
        FrameContentGetModels(FrameLookup(frameId), layer, &models);
        return models.Count();
    }
    unsigned Model3d(const wchar_t* path) {
        unsigned id = Create("model", Ctl3dModelProc, {312, 184, 712, 584}, FRAME_STYLE_CLIP);
        const MathVec3 eye = {0, -12, 0}, target = {0, 0, 0}, dir = {0, 1, 0};
        Ctl3dModelSetEye(id, &eye);
        Ctl3dModelSetTarget(id, &target);
        Ctl3dModelSetLight(id, &dir, 0xFFFFFF, 1.0f, 0xFFFFFF, 1.0f);
        Ctl3dModelSetModel(id, path);
        return id;
    }
    TempDir m_dir;
    std::vector<void*> m_handles;
};

}  // namespace

TEST_F(CtlModel, DragModelShowsItsModelAndANullHandleClearsIt) {
    const MathVec3 origin = {0, 0, 0};
    HModel model = ModelCreate(Write(L"drag.mdl", Standing()).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_NE(nullptr, model);
    m_handles.push_back(model);
    TArray<HGrModel> drawn;
    ModelDraw(model, 0, &drawn, 0);
    ASSERT_EQ(1u, drawn.Count());
    HGrModel grModel = drawn[0];

    unsigned id = Create("drag", CtlDragModelProc, {100, 100, 200, 200}, 0, &grModel);
    Step();
    EXPECT_EQ(1u, ContentModels(id, CTL_DRAG_MODEL_LAYER));
    HGrModel none = nullptr;
    CtlDragModelSetModel(id, &none);
    Step();
    EXPECT_EQ(0u, ContentModels(id, CTL_DRAG_MODEL_LAYER));
    CtlDragModelSetModel(id, &grModel);
    Step();
    EXPECT_EQ(1u, ContentModels(id, CTL_DRAG_MODEL_LAYER));
    FrameDestroy(id);     // the control's own reference goes with it
    Step();
}

// The triangle stands from z 0 up to -3; the camera's up is -z, so it is
// drawn above the frame's centre (y counts upward).  The 400-pixel frame
// seen 12 units away through 30 degrees shows 746.4 / 12 pixels a unit:
// the apex 186.6 pixels above the centre, the base 124.4 to each side.
TEST_F(CtlModel, ThreeDModelDrawsItsFileUprightUnderItsCamera) {
    AssertCapture asserts;
    unsigned id = Model3d(Write(L"standing.mdl", Standing()).c_str());
    Ctl3dModelPlaySequence(id, 0, 0);
    Step();
    std::vector<uint32_t> s = Screen();
    SaveScreen(s, "ctl_3dmodel.bmp");
    EXPECT_EQ(0u, asserts.count());
    const struct {
        float dx, dy;
        bool drawn;
    } points[] = {
        {0, 2, true},   {0, 90, true},    {0, 180, true},  {0, 193, false},  // up the middle to the apex
        {-118, 2, true}, {118, 2, true},  {-131, 2, false}, {131, 2, false}, // along the base
        {0, -10, false}, {60, 120, false},                                   // below the base, beside the apex
    };
    for (auto& p : points)
        EXPECT_EQ(p.drawn, PixelAt(s, 512 + p.dx, 384 + p.dy) != CLEAR) << p.dx << ", " << p.dy;
}

// The camera sees 1000 units far: a large triangle 990 units away is
// drawn, 1010 units away it is not.
TEST_F(CtlModel, ThreeDModelSeesAThousandUnitsFar) {
    TestMdlFile f = Standing();
    for (TestVec3& p : f.geometry.geosets[0].positions)
        for (float& c : p.v)
            c *= 100;
    const std::wstring path = Write(L"large.mdl", f);
    for (float distance : {990.0f, 1010.0f}) {
        unsigned id = Model3d(path.c_str());
        const MathVec3 eye = {0, -distance, 0};
        Ctl3dModelSetEye(id, &eye);
        Step();
        EXPECT_EQ(distance < 1000, PixelAt(Screen(), 512, 384 + 60) != CLEAR) << distance;
        FrameDestroy(id);
        Step();
    }
}

// Model files are data: one without geometry, or one that is not there,
// gives only the model system's stand-in shape.  The control logs it and
// shows nothing, and the model it showed before is gone.
TEST_F(CtlModel, ThreeDModelFileWithNoModelOfItsOwnIsLoggedAndShowsNothing) {
    TestMdlFile empty = Standing();
    empty.hasGeometry = false;
    const std::wstring shown = Write(L"shown.mdl", Standing());
    const std::wstring cases[] = {Write(L"empty.mdl", empty), m_dir.file(L"missing.mdl")};
    for (const std::wstring& path : cases) {
        AssertCapture asserts;
        unsigned id = Model3d(shown.c_str());
        Step();
        EXPECT_NE(CLEAR, PixelAt(Screen(), 512, 384 + 20));
        TestLogLines log;
        Ctl3dModelSetModel(id, path.c_str());
        Ctl3dModelPlaySequence(id, 0, 0);
        Step();
        std::vector<uint32_t> s = Screen();
        for (float up : {-40.0f, 20.0f, 60.0f})
            EXPECT_EQ(CLEAR, PixelAt(s, 512, 384 + up)) << up;
        EXPECT_TRUE(log.Saw(L"has no model of its own to draw"));
        EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");
        FrameDestroy(id);
        Step();
    }
}

// An owner that renders before giving a model breaks the control's
// precondition; a file that gave nothing to draw does not.
TEST_F(CtlModel, ThreeDModelRenderedWithoutAModelAsserts) {
    AssertCapture asserts;
    unsigned id = Create("bare", Ctl3dModelProc, {312, 184, 712, 584}, FRAME_STYLE_CLIP);
    const MathVec3 dir = {0, 1, 0};
    Ctl3dModelSetLight(id, &dir, 0xFFFFFF, 1.0f, 0xFFFFFF, 1.0f);
    Step();
    EXPECT_TRUE(asserts.saw("m_model"));
}

// The control's light on a lit model: its colour times its intensity on
// the faces it falls on, nothing on the faces turned away from it.
TEST_F(CtlModel, ThreeDModelLightColoursTheFacesItFallsOn) {
    const MathVec3 front = {0, 1, 0}, behind = {0, -1, 0};
    const struct {
        const MathVec3* direction;
        uint32_t color;
        float intensity;
        uint32_t expected;
    } cases[] = {
        {&front, 0xFFFFFF, 1.0f, 0xFFFFFFFF},
        {&front, 0xFF0000, 1.0f, 0xFFFF0000},
        {&front, 0xFFFFFF, 0.5f, 0xFF808080},
        {&behind, 0xFFFFFF, 1.0f, 0xFF000000},
    };
    const std::wstring path = Write(L"lit.mdl", Standing(0x1 | 0x8));  // modulated by the lighting
    for (auto& t : cases) {
        unsigned id = Model3d(path.c_str());
        Ctl3dModelSetLight(id, t.direction, 0xFFFFFF, t.intensity, t.color, 0.0f);
        Step();
        const uint32_t got = PixelAt(Screen(), 512, 384 + 60);
        for (unsigned shift : {0u, 8u, 16u})
            EXPECT_NEAR((int)(t.expected >> shift & 0xFF), (int)(got >> shift & 0xFF), 3)
                << std::hex << t.color << " " << t.intensity << ": " << got;
        FrameDestroy(id);
        Step();
    }
}
