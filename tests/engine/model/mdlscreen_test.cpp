// A model on the game window: a textured fixture model with a bone and a
// looping sequence, created through ModelCreate from a temporary archive,
// placed, and drawn each frame as the game view draws its models (the
// model system's update, ModelDraw into a render list, the renderer's
// GrDeviceRenderModels, present).  The back buffer is read at two times of
// the sequence: the model's texture colour must be there (not the grey
// placeholder) and the two frames must differ where the bone moved it.
// Both frames are kept as "model_pose_a.bmp" and "model_pose_b.bmp" in the
// build folder.  A second scene, kept as "effects.bmp", shows a model whose
// sequence drives a colour track and a particle cloud beside one drawn with
// its collision-plane overlay.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

const unsigned W = 320, H = 240;
const unsigned CLEAR = 0xFF000000u;
const uint8_t TEXEL[3] = {0x20, 0xC0, 0xF0};      // blue, green, red

class MdlScreen : public SceneWindowTest {
protected:
    MdlScreen() : SceneWindowTest(W, H) {}
    void TearDown() override {
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_other);
        m_model = m_other = nullptr;
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
        MdlTexShutdown();
    }

    // One frame of the game: the step of the model clock and the model.
    std::vector<uint32_t> Frame(float seconds) {
        m_seconds = seconds;
        m_pixels.clear();
        m_readBack = true;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
        return m_pixels;
    }

    void DrawScene() override {
        MdlScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &CLEAR);
        if (!t->m_model)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 3.14159265f / 3, 1000.0f, (float)W / H,
                                  GR_PERSPECTIVE_VERTICAL);
        const MathVec3 eye = {0, 0, -100}, target = {0, 0, 0}, up = {0, 1, 0}, look = {0, 0.001f, 1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        ModelViewSet(&eye, &look);

        ModelSystemUpdate(t->m_seconds);
        TArray<HGrModel> list;
        ModelDraw(t->m_model, t->m_seconds, &list, 0);
        if (t->m_other)
            ModelDraw(t->m_other, t->m_seconds, &list, 0);
        t->m_listed = list.Count();
        if (list.Count()) {
            GrModelBindTransforms(list.Count(), list.Ptr());
            GrDeviceRenderModels(t->m_device, list.Count(), list.Ptr(), 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    // Written through the image library's BMP writer.
    static void Save(const std::vector<uint32_t>& pixels, const char* name) {
        std::string path = TestBmpPath(name);
        if (path.empty() || pixels.size() != W * H)
            return;
        std::vector<uint8_t> bgr(W * H * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            bgr[3 * i] = (uint8_t)pixels[i];
            bgr[3 * i + 1] = (uint8_t)(pixels[i] >> 8);
            bgr[3 * i + 2] = (uint8_t)(pixels[i] >> 16);
        }
        const void* levels[1] = {bgr.data()};
        std::wstring wide(path.begin(), path.end());
        EXPECT_TRUE(GrImageSaveFile(wide.c_str(), levels, nullptr, GR_FORMAT_RGB_888, Coord2u{W, H}, 1)) << name;
    }

    TestDefaultArchive m_archive;
    HModel m_model = nullptr;
    HModel m_other = nullptr;
    float m_seconds = 0;
    unsigned m_listed = 0;
};

// A square of 40 units facing the camera from both sides, in one texture
// colour, carried by bone 0, which slides 30 units along x and back over a
// one-second loop.
TestMdlFile PosedSquare(unsigned textureId) {
    TestMdlFile f;
    f.textures = {TestMdlArchivePath(textureId)};
    TestMdlLayeredMtl mtl;
    TestMdlLayer layer;
    mtl.layers.push_back(layer);
    f.geometry.layered = {mtl};
    f.geometry.geosets = {TestMdlGeoset::Square(20)};

    TestMdlBone& bone = f.skeleton.bones[0];
    bone.tTimes = {0, 50000, 100000};
    bone.translations.resize(3);
    bone.translations[1].v[0] = 30;
    TestMdlSequence loop;
    loop.id = 1;
    loop.start = 0;
    loop.end = 100000;
    f.skeleton.sequences = {loop};
    return f;
}

// The square of PosedSquare without its bone's motion, its material
// running a colour track from red to blue on the sequence (file flag 0x10),
// and a particle cloud emitted at its attachment point.
TestMdlFile EffectSquare(unsigned textureId) {
    TestMdlFile f = PosedSquare(textureId);
    f.skeleton.bones[0] = TestMdlBone();
    // Material 0 modulates its texture by the submodel colour (stored layer
    // flags 0x2 | 0x4); material 1, the particles', stays white.
    TestMdlLayeredMtl plain = f.geometry.layered[0];
    TestMdlLayeredMtl& mtl = f.geometry.layered[0];
    mtl.flags = 0x10;
    mtl.value = 0x77;
    mtl.layers[0].flags = 0x2 | 0x4;
    f.geometry.layered.push_back(plain);
    TestMdlTrack track;
    track.word0 = 0x77;
    track.times = {0, 100000};
    track.values = {0, 0, 255, 255, 255, 0, 0, 255};    // little-endian ARGB
    f.skeleton.colorTracks = {track};
    TestMdlAttachment point;
    point.key = 1;
    point.pos[2] = -10;
    f.skeleton.attachments = {point};
    TestMdlCloud cloud;
    cloud.material = 1;
    cloud.scale = 4;
    const float lifetime[2] = {1, 2};
    memcpy(cloud.bytes52, lifetime, sizeof lifetime);
    TestMdlEmitter emitter;
    emitter.f24 = 0.02f;
    // Extent, velocity, inherited and radial speed, random speed, mass.
    const float params[13] = {0, 0, 0, 30, 0, 0, 0, 0, 0, 10, 30, 1, 1};
    memcpy(emitter.params, params, sizeof params);
    cloud.emitters.push_back(emitter);
    f.geometry.clouds = {cloud};
    return f;
}

std::vector<uint8_t> PlaneBytes(float nx, float ny, float nz, float d) {
    TestBytes b;
    b.F32(nx).F32(ny).F32(nz).F32(d);
    return b.b;
}

bool Near(uint32_t pixel, uint8_t r, uint8_t g, uint8_t b) {
    int dr = (int)((pixel >> 16) & 0xFF) - r, dg = (int)((pixel >> 8) & 0xFF) - g, db = (int)(pixel & 0xFF) - b;
    return abs(dr) <= 12 && abs(dg) <= 12 && abs(db) <= 12;
}

} // namespace

TEST_F(MdlScreen, PosedModelOnTheGameWindow) {
    ASSERT_TRUE(m_archive.available());
    // The texture: 8 x 8 texels of one colour, a BMP file of the archive.
    std::vector<uint8_t> texels(8 * 8 * 3);
    for (size_t i = 0; i < texels.size(); i += 3)
        memcpy(&texels[i], TEXEL, 3);
    const void* levels[1] = {texels.data()};
    TArray<uint8_t> bmp;
    ASSERT_EQ(1, GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1));
    ASSERT_TRUE(TestMdlPutArchive(0x7101, 0, std::vector<uint8_t>(bmp.begin(), bmp.end())));
    ASSERT_TRUE(TestMdlPutArchive(0x7102, 2, PosedSquare(0x7101).Bytes()));

    const std::wstring name = TestMdlArchivePath(0x7102);
    const MathVec3 origin = {0, 0, 0};
    ModelHoldSyncTextures(true);
    m_model = ModelCreate(name.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(ModelIsReady(m_model));
    const MathVec3 forward = {0, 1, 0};
    ModelSetPosition(m_model, &origin, &forward);

    // Time 0, then a quarter of the loop later (the bone 15 units along).
    std::vector<uint32_t> a = Frame(0);
    std::vector<uint32_t> b = Frame(0.25f);
    ModelHoldSyncTextures(false);
    EXPECT_EQ(1u, m_listed);
    ASSERT_EQ(W * H, a.size());
    ASSERT_EQ(W * H, b.size());
    Save(a, "model_pose_a.bmp");
    Save(b, "model_pose_b.bmp");

    unsigned texA = 0, texB = 0, differ = 0;
    for (unsigned i = 0; i < W * H; ++i) {
        texA += Near(a[i], TEXEL[2], TEXEL[1], TEXEL[0]);
        texB += Near(b[i], TEXEL[2], TEXEL[1], TEXEL[0]);
        differ += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    }
    // The square (40 units at 100 from the eye, about 83 pixels wide) in
    // both frames, 15 units (about 31 pixels) to the right in the second.
    EXPECT_GT(texA, W * H / 16);
    EXPECT_GT(texB, W * H / 16);
    EXPECT_GT(differ, 2000u);
    struct {
        unsigned x;
        bool inA, inB;
    } columns[] = {{W / 2, true, true}, {130, true, false}, {220, false, true}};
    for (auto& k : columns) {
        uint32_t pa = a[(H / 2) * W + k.x], pb = b[(H / 2) * W + k.x];
        EXPECT_EQ(k.inA, Near(pa, TEXEL[2], TEXEL[1], TEXEL[0])) << k.x << " " << std::hex << pa;
        EXPECT_EQ(k.inB, Near(pb, TEXEL[2], TEXEL[1], TEXEL[0])) << k.x << " " << std::hex << pb;
        if (!k.inA) {
            EXPECT_EQ(CLEAR & 0xFFFFFF, pa & 0xFFFFFF) << k.x;
        }
    }
}

TEST_F(MdlScreen, EffectsAndCollisionOverlay) {
    ASSERT_TRUE(m_archive.available());
    std::vector<uint8_t> texels(8 * 8 * 3, 0xFF);
    const void* levels[1] = {texels.data()};
    TArray<uint8_t> bmp;
    ASSERT_EQ(1, GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1));
    ASSERT_TRUE(TestMdlPutArchive(0x7111, 0, std::vector<uint8_t>(bmp.begin(), bmp.end())));
    ASSERT_TRUE(TestMdlPutArchive(0x7112, 2, EffectSquare(0x7111).Bytes()));
    // A box of collision planes, 30 units wide and 20 deep, its front at
    // z = 0 facing the camera.
    TestMdlFile shown = PosedSquare(0x7111);
    shown.geometry.geosets = {TestMdlGeoset::Triangle(0)};
    shown.planeSets = {{0,
                        {PlaneBytes(0, 0, -1, 0), PlaneBytes(0, 0, 1, -20), PlaneBytes(1, 0, 0, -15),
                         PlaneBytes(-1, 0, 0, -15), PlaneBytes(0, 1, 0, -15), PlaneBytes(0, -1, 0, -15)}}};
    ASSERT_TRUE(TestMdlPutArchive(0x7113, 2, shown.Bytes()));
    ASSERT_TRUE(TestMdlPutArchive(0x7113, 11, shown.CollisionBytes()));

    const MathVec3 left = {-30, 0, 0}, right = {30, 0, 0}, forward = {0, 1, 0};
    ModelHoldSyncTextures(true);
    m_model = ModelCreate(TestMdlArchivePath(0x7112).c_str(), &left, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    m_other = ModelCreate(TestMdlArchivePath(0x7113).c_str(), &right, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(ModelIsReady(m_model));
    ASSERT_TRUE(ModelIsReady(m_other));
    ModelSetPosition(m_model, &left, &forward);
    ModelSetPosition(m_other, &right, &forward);
    ModelSetEffectModel(m_other, 1);
    CModel* other = ModelResolve(m_other);
    ASSERT_TRUE(other->m_grEffectModel);
    ModelPlaySequence(m_model, 1, 0);

    std::vector<uint32_t> pixels;
    for (int i = 0; i < 8; ++i)
        pixels = Frame(0.06f);
    ModelHoldSyncTextures(false);
    ASSERT_EQ(W * H, pixels.size());
    Save(pixels, "effects.bmp");

    // The square carries the track's colour half way from red to blue.
    CModel* m = ModelResolve(m_model);
    GrModel* gr = IGrModelResolve(m->m_grModel);
    uint32_t colour = gr->m_submodel[0].color;
    EXPECT_GT((colour >> 16) & 0xFF, 0x20u) << std::hex << colour;
    EXPECT_GT(colour & 0xFF, 0x20u) << std::hex << colour;
    EXPECT_TRUE(m->m_state & MODEL_STATE_CLOUDS_ACTIVE);
    // On the left the square in the track's colour (red and blue, no
    // green) with white particles over it; on the right the plane box.
    unsigned tinted = 0, particles = 0, overlay = 0;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            uint32_t p = pixels[y * W + x];
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (x < W / 2) {
                tinted += r > 0x40 && b > 0x40 && g < 0x20;
                particles += Near(p, 0xFF, 0xFF, 0xFF);
            } else {
                overlay += (p & 0xFFFFFF) != (CLEAR & 0xFFFFFF);
            }
        }
    EXPECT_GT(tinted, 2000u);
    EXPECT_GT(particles, 100u);
    EXPECT_GT(overlay, 2000u);
}
