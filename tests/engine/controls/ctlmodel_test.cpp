// Model controls on the game window: the drag model's one content model
// (a null handle clears it), a 3-D model whose file has no geometry (no
// assertion: the model system gives it its placeholder) and one rendered
// before it has a model.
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

// One triangle standing on the x axis with its apex toward -z.
TestMdlFile Standing() {
    TestMdlFile f;
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    f.geometry.layered = {mtl};
    TestMdlGeoset g = TestMdlGeoset::Triangle(0);
    g.positions.resize(3);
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

TEST_F(CtlModel, ThreeDModelFileWithoutGeometryDoesNotStopTheClient) {
    AssertCapture asserts;
    TestMdlFile f = Standing();
    f.hasGeometry = false;
    unsigned id = Model3d(Write(L"empty.mdl", f).c_str());
    Ctl3dModelPlaySequence(id, 0, 0);
    Step();
    Step();
    EXPECT_EQ(0u, asserts.count());
}

// The placeholder of a file without geometry stands from z 0 up to -72;
// the camera's up is -z, so it is drawn above the frame's centre (y counts
// upward).
TEST_F(CtlModel, ThreeDModelIsDrawnUprightUnderItsCamera) {
    TestMdlFile f = Standing();
    f.hasGeometry = false;
    unsigned id = Model3d(Write(L"placeholder.mdl", f).c_str());
    const MathVec3 eye = {0, -400, 0};
    Ctl3dModelSetEye(id, &eye);
    Step();
    Step();
    std::vector<uint32_t> s = Screen();
    SaveScreen(s, "ctl_3dmodel.bmp");
    EXPECT_NE(CLEAR, PixelAt(s, 512, 384 + 40)) << "above the centre";
    EXPECT_EQ(CLEAR, PixelAt(s, 512, 384 - 40)) << "below the centre";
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
