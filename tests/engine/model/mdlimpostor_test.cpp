// Impostors on the real device: models whose skeleton asks for an impostor,
// drawn from near and far with the model system's draw, their pictures
// rendered into the shared sheets, the cross-fade, target sets shared by
// facing, the pictures drawn again after a device reset through the
// Direct3D proxy, and a row of models kept as "impostors.bmp" in the build
// folder (the far ones as pictures).
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postprocmanager.h"
#include "tests/engine/gr/dx9/dx9proxy.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testbmp.h"

namespace {

const unsigned IMPOSTOR_W = 320, IMPOSTOR_H = 160;
const uint8_t IMPOSTOR_TEXEL[3] = {0x20, 0xC0, 0xF0};      // blue, green, red
const float DRAW_DISTANCE = 300;
const unsigned IMPOSTOR_CLEAR = 0xFF000000u;

bool Near(uint32_t pixel, uint8_t r, uint8_t g, uint8_t b, int tolerance = 16) {
    int dr = (int)((pixel >> 16) & 0xFF) - r, dg = (int)((pixel >> 8) & 0xFF) - g, db = (int)(pixel & 0xFF) - b;
    return abs(dr) <= tolerance && abs(dg) <= tolerance && abs(db) <= tolerance;
}

class MdlImpostor : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, IMPOSTOR_W);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, IMPOSTOR_H);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        ModelImpostorsRestore();
        ModelHoldSyncTextures(true);
    }
    void TearDown() override {
        for (HModel& h : m_models)
            HandleCloseSafe(h);
        m_models.clear();
        ModelHoldSyncTextures(false);
        ModelImpostorsReset();
        MdlTexShutdown();
        MdlTest::TearDown();
    }

    // A cross of two double-sided squares standing on the origin (60 wide,
    // 70 high; z grows downward) in one texture colour: two parts, so the
    // load keeps the skeleton's impostor flag.
    static TestMdlFile Cross(unsigned textureId, float r = 36, float top = 72) {
        TestMdlFile f;
        f.textures = {TestMdlArchivePath(textureId)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        f.geometry.layered = {mtl};
        for (int axis = 0; axis < 2; ++axis) {
            TestMdlGeoset g;
            const float corners[4][2] = {{-30, 0}, {30, 0}, {30, -70}, {-30, -70}};
            g.positions.resize(4);
            g.normals.resize(4);
            g.texcoords.push_back({});
            for (unsigned i = 0; i < 4; ++i) {
                g.positions[i].v[axis] = corners[i][0];
                g.positions[i].v[2] = corners[i][1];
                g.normals[i].v[1 - axis] = 1;
                g.texcoords[0].push_back({i == 1 || i == 2 ? 1.f : 0.f, i >= 2 ? 1.f : 0.f});
            }
            g.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
            f.geometry.geosets.push_back(g);
        }
        f.skeleton.flags = 0x2;
        f.skeleton.drawDistance = DRAW_DISTANCE;
        f.skeleton.cylinders[0].a = r;
        f.skeleton.cylinders[0].b = top;
        f.skeleton.cylinders[0].c = 0;
        return f;
    }

    // The texture (8 x 8 texels of IMPOSTOR_TEXEL, a BMP file) and the model file in
    // the archive; returns the model's name.
    std::wstring PutModel(unsigned fileId, const TestMdlFile& file) {
        std::vector<uint8_t> texels(8 * 8 * 3);
        for (size_t i = 0; i < texels.size(); i += 3)
            memcpy(&texels[i], IMPOSTOR_TEXEL, 3);
        const void* levels[1] = {texels.data()};
        TArray<uint8_t> bmp;
        EXPECT_EQ(1, GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1));
        EXPECT_TRUE(TestMdlPutArchive(fileId + 1, 0, std::vector<uint8_t>(bmp.begin(), bmp.end())));
        EXPECT_TRUE(TestMdlPutArchive(fileId, 2, file.Bytes()));
        return TestMdlArchivePath(fileId);
    }

    HModel Place(const std::wstring& name, const MathVec3& pos, float degrees) {
        HModel h = ModelCreate(name.c_str(), &pos, 0, nullptr);
        float a = degrees * 3.14159265f / 180;
        const MathVec3 forward = {sinf(a), cosf(a), 0};
        ModelSetPosition(h, &pos, &forward);
        m_models.push_back(h);
        return h;
    }

    static unsigned Id(HModel h) { return ModelResolve(h)->m_impostor; }
    static ImpostorInfo Info(HModel h) {
        ImpostorInfo info = {};
        EXPECT_TRUE(ImpostorGetInfo(Id(h), &info));
        return info;
    }

    // The camera: eye at (0, -distance, -40) looking along +y.
    void View(float distance) { m_eye = {0, -distance, -40}; }

    // One frame: clock step, the models drawn into a list, rendered on the
    // back buffer, read back.
    // With m_postProcess the list goes through post-processing instead.
    std::vector<uint32_t> Frame(float seconds, unsigned drawFlags = 0, TArray<HGrModel>* out = nullptr) {
        if (!m_postProcess)
            GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &IMPOSTOR_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 3.14159265f / 4, 5000.0f, (float)IMPOSTOR_W / IMPOSTOR_H,
                                  GR_PERSPECTIVE_VERTICAL);
        // Toward the origin's vertical; from on it, along +y.
        float len = sqrtf(m_eye.x * m_eye.x + m_eye.y * m_eye.y);
        const MathVec3 look = len > 1 ? MathVec3{-m_eye.x / len, -m_eye.y / len, 0} : MathVec3{0, 1, 0};
        const MathVec3 target = {m_eye.x + look.x, m_eye.y + look.y, m_eye.z}, up = {0, 0, -1};
        ModelViewSet(&m_eye, &look);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &m_eye, &target, &up);
        ModelSystemUpdate(seconds);
        TArray<HGrModel> list;
        for (HModel h : m_models)
            ModelDraw(h, seconds, &list, drawFlags);
        if (list.Count())
            GrModelBindTransforms(list.Count(), list.Ptr());
        if (m_postProcess)
            PostProcRender(list.Count(), list.Ptr(), 0, nullptr, true, IMPOSTOR_CLEAR);
        else if (list.Count())
            GrDeviceRenderModels(m_device, list.Count(), list.Ptr(), 0);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        std::vector<uint32_t> pixels(IMPOSTOR_W * IMPOSTOR_H, 0);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{IMPOSTOR_W, IMPOSTOR_H}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        if (out)
            out->Set(list.Ptr(), list.Count());
        return pixels;
    }

    static bool Listed(const TArray<HGrModel>& list, HGrModel model) {
        for (HGrModel m : list)
            if (m == model)
                return true;
        return false;
    }

    // The row of crosses seen from the origin: the near two draw
    // themselves, the far four are pictures.
    void Row() {
        std::wstring name = PutModel(0x7330, Cross(0x7331));
        View(0);
        for (int i = 0; i < 6; ++i)
            Place(name, {-150.0f + 60.0f * i, 150.0f + 120.0f * i, 0}, 0);
    }

    static unsigned Count(const std::vector<uint32_t>& pixels, uint32_t rgb, int tolerance) {
        unsigned n = 0;
        for (uint32_t p : pixels)
            n += Near(p, (uint8_t)(rgb >> 16), (uint8_t)(rgb >> 8), (uint8_t)rgb, tolerance);
        return n;
    }

    std::vector<HModel> m_models;
    MathVec3 m_eye = {0, 0, 0};
    bool m_postProcess = false;
};

} // namespace

TEST(MdlImpostorMath, OctantsOfDirections) {
    struct {
        float x, y;
        unsigned octant;
    } cases[] = {{0, 1, 2}, {0, -1, 5}, {1, 0, 4}, {-1, 0, 7}, {0.5f, 1, 2}, {1, 0.5f, 3},
                 {-0.5f, 1, 1}, {-1, 0.5f, 0}, {0.5f, -1, 5}, {-0.5f, -1, 6}, {-1, -0.5f, 7}, {1, -0.5f, 4}};
    for (auto& c : cases)
        EXPECT_EQ(c.octant, ImpostorOctant(c.x, c.y)) << c.x << ", " << c.y;
}

// The picture material's file: the bytes its layout fixes (header, the
// "GRMT" payload, a 44-byte "GRSN"), a "DX9S" chunk the readers accept,
// with its technique "medium" and the programs' constant names.
TEST(MdlImpostorMaterial, PictureMaterialFile) {
    unsigned bytes = 0;
    const uint8_t* data = ImpostorPictureMaterialData(&bytes);
    ASSERT_NE(nullptr, data);
    ASSERT_GT(bytes, 72u);
    const uint8_t head[48] = {'Z', 'M', 'A', 'T', 4, 0, 0, 0,
                              'G', 'R', 'M', 'T', 24, 0, 0, 0,
                              0x01, 0x01, 0x01, 0x0B, 0x80, 0x01, 0x00, 0x00,
                              1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                              'G', 'R', 'S', 'N', 44, 0, 0, 0};
    EXPECT_EQ(0, memcmp(head, data, sizeof(head)));
    EXPECT_EQ((unsigned)ZMAT_HEADER_OK, ZmatCheckHeader(data, bytes));
    ZmatParams params;
    ASSERT_TRUE(ZmatReadParams(data, bytes, &params));
    EXPECT_EQ(1u, params.textureCount);
    ZmatLayers layers;
    EXPECT_TRUE(ZmatReadLayers(data, bytes, &layers));
    const ZmatChunk shaders = ZmatFindChunk(data, bytes, ZMAT_CHUNK_DX9S);
    EXPECT_EQ(data + 48 + 44, shaders.base);
    EXPECT_TRUE(ZmatValidateShaderChunk(shaders));
    const std::string text(reinterpret_cast<const char*>(data), bytes);
    for (const char* name : {"medium", "grHazeColor", "grWorldViewProj", "grWorldView", "grTexTrans0", "grHazeHeight",
                             "grHazeParams"})
        EXPECT_NE(std::string::npos, text.find(std::string(name) + '\0')) << name;
    // Built once: the same bytes again.
    unsigned again = 0;
    EXPECT_EQ(data, ImpostorPictureMaterialData(&again));
    EXPECT_EQ(bytes, again);
}

// The back end reports what impostors need, so the real paths run here.
TEST_F(MdlImpostor, DeviceCanRenderPictures) {
    unsigned caps = GrDeviceGetMetric(m_device, GR_METRIC_CAPS);
    EXPECT_TRUE(caps & 0x100000) << std::hex << caps;
    EXPECT_TRUE(caps & 0x80000) << std::hex << caps;
    EXPECT_TRUE(caps & 0x4000) << std::hex << caps;
    EXPECT_FALSE(caps & 0x200) << std::hex << caps;
    EXPECT_GE(GrDeviceGetMetric(m_device, GR_METRIC_VIDEO_MEMORY), 32u << 20);
    EXPECT_TRUE(ModelImpostorsEnabled());
}

TEST_F(MdlImpostor, CellSizesFollowTheCylinder) {
    ASSERT_TRUE(m_archive.available());
    struct {
        float r, top;
        unsigned w, h;
    } cases[] = {{36, 72, 32, 32}, {50, 10, 64, 32}, {20, 200, 32, 64}, {60, 100, 64, 64}};
    unsigned fileId = 0x7300;
    for (auto& c : cases) {
        HModel h = Place(PutModel(fileId, Cross(fileId + 1, c.r, c.top)), {0, 0, 0}, 0);
        fileId += 2;
        ASSERT_NE(0u, Id(h)) << c.r;
        ImpostorInfo info = Info(h);
        EXPECT_EQ(c.w, info.cellWidth) << c.r << " " << c.top;
        EXPECT_EQ(c.h, info.cellHeight) << c.r << " " << c.top;
    }

    // A file without a radius or with an endless draw distance gives no
    // view to take pictures from: the model draws itself.
    TestMdlFile flat = Cross(fileId + 1, 0, 72);
    TestMdlFile endless = Cross(fileId + 3);
    endless.skeleton.drawDistance = INFINITY;
    EXPECT_EQ(0u, Id(Place(PutModel(fileId, flat), {0, 0, 0}, 0)));
    EXPECT_EQ(0u, Id(Place(PutModel(fileId + 2, endless), {0, 0, 0}, 0)));
}

// Models of one file facing within one octant share a target set; turning
// one into another octant moves it; the variant has sets of its own.
TEST_F(MdlImpostor, TargetSetsAreSharedByFacing) {
    ASSERT_TRUE(m_archive.available());
    std::wstring name = PutModel(0x7310, Cross(0x7311));
    HModel a = Place(name, {0, 0, 0}, 10);
    HModel b = Place(name, {100, 0, 0}, 20);
    ASSERT_NE(0u, Id(a));
    ASSERT_NE(Id(a), Id(b));
    EXPECT_EQ(Info(a).targetId, Info(b).targetId);

    // Both far: one picture serves both.
    View(1000);
    TArray<HGrModel> list;
    Frame(0, 0, &list);
    EXPECT_EQ(1u, Info(a).readyAngles);
    EXPECT_EQ(Info(a).readyAngles, Info(b).readyAngles);
    EXPECT_EQ(1u, ImpostorGetPictureCount());

    const MathVec3 pos = {100, 0, 0}, turned = {-1, 0, 0};
    ModelSetPosition(b, &pos, &turned);
    EXPECT_NE(Info(a).targetId, Info(b).targetId);
    EXPECT_EQ(ImpostorOctant(-1, 0), Info(b).octant);

    const MathVec3 origin = {0, 0, 0};
    HModel v = ModelCreate(name.c_str(), &origin, MODEL_CREATE_IMPOSTOR_VARIANT, nullptr);
    m_models.push_back(v);
    const MathVec3 facing = {sinf(0.17f), cosf(0.17f), 0};
    ModelSetPosition(v, &origin, &facing);
    EXPECT_NE(Info(a).targetId, Info(v).targetId);

    // The last holder's release gives the pictures back.
    HandleClose(a);
    m_models.erase(m_models.begin());
    EXPECT_EQ(0u, ImpostorGetPictureCount());
}

// Near, the model draws itself; moving far starts the cross-fade, and 1.0 s
// into it the quad has 2/3 of the opacity and the model the rest; once
// complete only the quad is drawn.  Without the fade the switch is at once.
TEST_F(MdlImpostor, CrossFadeSplitsTheOpacity) {
    ASSERT_TRUE(m_archive.available());
    HModel h = Place(PutModel(0x7320, Cross(0x7321)), {0, 0, 0}, 0);
    CModel* m = ModelResolve(h);
    ASSERT_NE(0u, Id(h));

    // The picture is ready before it is needed: the near draw makes it.
    View(100);
    TArray<HGrModel> list;
    unsigned rendered = ImpostorGetRenderCount();
    Frame(0, 0, &list);
    EXPECT_EQ(rendered + 1, ImpostorGetRenderCount());
    EXPECT_EQ(0, Info(h).transition);
    EXPECT_TRUE(Listed(list, m->m_grModel));
    EXPECT_FALSE(Info(h).quad && Listed(list, Info(h).quad));

    View(1000);
    Frame(0, 0, &list);
    Frame(1.0f, 0, &list);
    ImpostorInfo info = Info(h);
    EXPECT_EQ(100000, info.transition);
    EXPECT_EQ(170u, info.quadAlpha);
    EXPECT_EQ(85u, m->m_alpha);
    EXPECT_TRUE(Listed(list, info.quad));
    EXPECT_TRUE(Listed(list, m->m_grModel));

    Frame(1.0f, 0, &list);
    EXPECT_EQ((int32_t)IMPOSTOR_TRANSITION_FULL, Info(h).transition);
    EXPECT_TRUE(Listed(list, Info(h).quad));
    EXPECT_FALSE(Listed(list, m->m_grModel));

    // Back near with no fade: the model alone at once; far again: the quad
    // alone at full opacity.
    View(100);
    Frame(0, MODEL_DRAW_NO_IMPOSTOR_FADE, &list);
    EXPECT_TRUE(Listed(list, m->m_grModel));
    EXPECT_FALSE(Listed(list, Info(h).quad));
    EXPECT_EQ(255u, m->m_alpha);
    View(1000);
    Frame(0, MODEL_DRAW_NO_IMPOSTOR_FADE, &list);
    EXPECT_FALSE(Listed(list, m->m_grModel));
    EXPECT_TRUE(Listed(list, Info(h).quad));
    EXPECT_EQ(255u, Info(h).quadAlpha);
}

// The model clock is a 32-bit count that wraps: a cross-fade across the
// wrap moves by the clock difference like any other.
TEST_F(MdlImpostor, CrossFadeAcrossTheClockWrap) {
    ASSERT_TRUE(m_archive.available());
    HModel h = Place(PutModel(0x7360, Cross(0x7361)), {0, 0, 0}, 0);
    // The clock to about half a second before the wrap, in steps the
    // model system takes (at most 20000 s each).
    const uint32_t target = 0xFFFFFFFFu - 50000;
    for (int i = 0; i < 8; ++i) {
        int64_t remaining = (int64_t)(uint32_t)(target - ModelGetClock());
        if (remaining < 1000 || remaining > 0xFFFFFFFFll - 1000)
            break;
        ModelSystemUpdate((float)(remaining < 2000000000 ? remaining : 2000000000) / 100000.0f);
    }
    ASSERT_GT(ModelGetClock(), 0xFFFFFFFFu - 52000);

    View(100);
    Frame(0);
    View(1000);
    Frame(0);
    EXPECT_EQ(0, Info(h).transition);
    Frame(1.0f);
    EXPECT_LT(ModelGetClock(), 100000u) << "the clock wrapped";
    EXPECT_EQ(100000, Info(h).transition);
    EXPECT_EQ(170u, Info(h).quadAlpha);
    EXPECT_EQ(85u, ModelResolve(h)->m_alpha);
}

// A row of models from near to far: the near ones drawn as models, the far
// ones as their pictures, which show the model's texture colour.  A device
// reset through the proxy draws every picture again.
TEST_F(MdlImpostor, RowOfModelsAndPicturesAfterReset) {
    ASSERT_TRUE(m_archive.available());
    Row();
    // Start far enough along that the far ones are pictures and stay so.
    Frame(0);
    std::vector<uint32_t> pixels = Frame(2.0f);
    // Models beyond the draw distance are pictures; those seen from one
    // angle share one.
    unsigned pictures = 0, distant = 0, angles = 0;
    for (HModel h : m_models) {
        const MathVec3& p = ModelResolve(h)->m_position;
        float dx = p.x - m_eye.x, dy = p.y - m_eye.y, dz = p.z - m_eye.z;
        if (dx * dx + dy * dy + dz * dz >= DRAW_DISTANCE * DRAW_DISTANCE) {
            ++distant;
            angles |= 1u << ImpostorOctant(dx, dy);
        }
        pictures += Info(h).transition == (int32_t)IMPOSTOR_TRANSITION_FULL;
    }
    EXPECT_EQ(4u, distant);
    EXPECT_EQ(distant, pictures);
    EXPECT_EQ((unsigned)__builtin_popcount(angles), ImpostorGetPictureCount());

    std::string path = TestBmpPath("impostors.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), IMPOSTOR_W, IMPOSTOR_H));
    }

    // The pictures show the model's texture colour.
    unsigned coloured = 0;
    for (uint32_t p : pixels)
        coloured += Near(p, IMPOSTOR_TEXEL[2], IMPOSTOR_TEXEL[1], IMPOSTOR_TEXEL[0], 40);
    EXPECT_GT(coloured, 200u);

    // Lose the device at present; the next frame resets it, and the next
    // update draws the picture again.
    unsigned rendered = ImpostorGetRenderCount();
    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    Frame(0);
    Frame(0);
    Frame(0);
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_RESET]);
    EXPECT_EQ(rendered + ImpostorGetPictureCount(), ImpostorGetRenderCount());
    std::vector<uint32_t> after = Frame(0);
    unsigned colouredAfter = 0;
    for (uint32_t p : after)
        colouredAfter += Near(p, IMPOSTOR_TEXEL[2], IMPOSTOR_TEXEL[1], IMPOSTOR_TEXEL[0], 40);
    EXPECT_GT(colouredAfter, coloured / 2);
}

// Without sheets (a device without render targets never gets any) no
// picture fits: models draw themselves at any distance.
TEST_F(MdlImpostor, NoSheetsDrawsModels) {
    ASSERT_TRUE(m_archive.available());
    ModelImpostorsReset();
    EXPECT_FALSE(ModelImpostorsEnabled());
    HModel h = Place(PutModel(0x7340, Cross(0x7341)), {0, 0, 0}, 0);
    View(1000);
    TArray<HGrModel> list;
    Frame(0, 0, &list);
    Frame(1, 0, &list);
    EXPECT_TRUE(Listed(list, ModelResolve(h)->m_grModel));
    EXPECT_EQ(0, Info(h).transition);
    EXPECT_EQ(0u, ImpostorGetPictureCount());
}

// One sheet of sixteen 64 x 64 cells: three models facing three octants
// (three target sets) seen from six directions fill it; from the seventh
// and eighth no picture fits and they draw themselves.  The next
// housekeeping gives back the rectangles nobody looked at in the last
// frame, and the models seen now get their pictures.
TEST_F(MdlImpostor, HousekeepingGivesRectanglesToWantedAngles) {
    ASSERT_TRUE(m_archive.available());
    ModelImpostorsReset();
    ModelImpostorsRestoreSheets(1);
    std::wstring name = PutModel(0x7350, Cross(0x7351, 60, 100));
    HModel models[3] = {Place(name, {-5, 0, 0}, 0), Place(name, {0, 0, 0}, 90), Place(name, {5, 0, 0}, 180)};
    ASSERT_NE(Info(models[0]).targetId, Info(models[1]).targetId);
    ASSERT_NE(Info(models[1]).targetId, Info(models[2]).targetId);
    ASSERT_EQ(64u, Info(models[0]).cellWidth);

    // The eye 1000 units away on the side opposite to octant k's direction.
    auto look = [&](unsigned k) {
        float a = (22.5f + 45.0f * k) * 3.14159265f / 180;
        m_eye = {-1000 * cosf(a), -1000 * sinf(a), -40};
    };
    TArray<HGrModel> list;
    for (unsigned k = 0; k < 8; ++k) {
        look(k);
        Frame(0.01f, 0, &list);
    }
    EXPECT_EQ(16u, ImpostorGetPictureCount());
    for (HModel h : models) {
        EXPECT_TRUE(Listed(list, ModelResolve(h)->m_grModel));
        EXPECT_FALSE(Info(h).quad && Listed(list, Info(h).quad));
    }

    // The housekeeping at the first frame more than half a second after
    // the last one frees the rectangles; the same view then draws its
    // three pictures and starts the cross-fade.
    Frame(0.6f, 0, &list);
    unsigned rendered = ImpostorGetRenderCount();
    Frame(0.01f, 0, &list);
    EXPECT_EQ(rendered + 3, ImpostorGetRenderCount());
    EXPECT_LE(ImpostorGetPictureCount(), 16u);
    for (HModel h : models) {
        ImpostorInfo info = Info(h);
        EXPECT_TRUE(info.quad && Listed(list, info.quad));
        EXPECT_GT(info.transition, 0);
    }
}

// The pictures take the renderer's haze like the models around them: with
// fog ending before the row every cross, picture or model, is the fog
// colour; height haze follows the renderer's formula; once fog is off
// again they show their texture, whatever the fog left behind.
TEST_F(MdlImpostor, PicturesTakeTheHaze) {
    ASSERT_TRUE(m_archive.available());
    Row();
    Frame(0);
    const uint32_t texel = (uint32_t)IMPOSTOR_TEXEL[2] << 16 | IMPOSTOR_TEXEL[1] << 8 | IMPOSTOR_TEXEL[0];
    ASSERT_GT(Count(Frame(2.0f), texel, 40), 200u);
    ASSERT_GT(ImpostorGetPictureCount(), 0u);

    const unsigned fog = 0xFFFF00FFu;
    GrDeviceSetFog(m_device, &fog, 10, 120);
    std::vector<uint32_t> fogged = Frame(2.1f);
    EXPECT_EQ(0u, Count(fogged, texel, 40));
    EXPECT_GT(Count(fogged, fog, 8), 200u);

    // Height haze over a long range lifts the fog near the ground: the
    // third term (1 - depth / (2 range)) keeps every cross nearly clear.
    GrDeviceSetHaze(m_device, 0, 10000);
    std::vector<uint32_t> hazed = Frame(2.15f);
    EXPECT_GT(Count(hazed, texel, 40), 200u);
    EXPECT_EQ(0u, Count(hazed, fog, 40));
    GrDeviceSetHaze(m_device, 0, 0);

    GrDeviceSetFog(m_device, &fog, 0, 0);
    std::vector<uint32_t> clear = Frame(2.2f);
    EXPECT_GT(Count(clear, texel, 40), 200u);
    EXPECT_EQ(0u, Count(clear, fog, 40));
}

// The same row through post-processing with bloom and a warm tint, kept as
// "postproc.bmp": the pictures are still there, with a glow around them.
TEST_F(MdlImpostor, RowThroughBloomAndTint) {
    ASSERT_TRUE(m_archive.available());
    Row();
    PostProcInitialize();
    ASSERT_TRUE(PostProcIsEnabled());
    PostProcResetEffects();
    PostProcFadeIn(0);
    PostProcSetScalarTarget(1.0f);
    PostProcSetTintTarget(0.6f, 0xFFFF9020, 0.7f);
    for (int i = 0; i < 60; ++i)
        PostProcUpdate(0.05f);
    ASSERT_EQ(POSTPROC_CHANNEL_BLOOM | POSTPROC_CHANNEL_TINT, PostProcGetOutputs().active);

    Frame(0);
    std::vector<uint32_t> plain = Frame(2.0f);
    m_postProcess = true;
    std::vector<uint32_t> shot = Frame(2.1f);
    m_postProcess = false;
    unsigned pictures = 0;
    for (HModel h : m_models)
        pictures += Info(h).transition == (int32_t)IMPOSTOR_TRANSITION_FULL;
    EXPECT_EQ(4u, pictures);

    std::string path = TestBmpPath("postproc.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, shot.data(), IMPOSTOR_W, IMPOSTOR_H));
    }
    // Where the plain frame shows a cross the processed one still shows it
    // bright, and the bloom lights the dark ground around the crosses.
    unsigned crosses = 0, bright = 0, dark = 0, glowing = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        int red = (int)((shot[i] >> 16) & 0xFF);
        if (Near(plain[i], IMPOSTOR_TEXEL[2], IMPOSTOR_TEXEL[1], IMPOSTOR_TEXEL[0], 40)) {
            ++crosses;
            bright += red > 0xC0;
        } else if (Near(plain[i], 0, 0, 0, 8)) {
            ++dark;
            glowing += red > 0x30;
        }
    }
    EXPECT_GT(crosses, 200u);
    EXPECT_GT(bright, crosses * 9 / 10);
    EXPECT_GT(glowing, 200u);
    EXPECT_LT(glowing, dark / 2);

    PostProcResetEffects();
    PostProcFadeOut(0);
    PostProcUpdate(0.016f);
    PostProcShutdown();
}
