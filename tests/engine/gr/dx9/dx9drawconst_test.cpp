// Draw constants on a real device through the Direct3D proxy: the camera
// fetched once per frustum id, the clip plane folded into the projection,
// the light lists (seven per kind at most) and their constants, the bone
// palette bounded by the device's registers, pixel constants by id, bump
// matrices, the constant caches (counted at the proxy) and the 4 x 4
// inverse on mirrored and singular matrices.
#include "engine/gr/dx9/dx9drawconst.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

struct Registers {
    uint32_t word[DX9_BUILTIN_CONSTANTS];
    Registers() { memset(word, 0xFF, sizeof(word)); }
    Registers& Set(unsigned id, unsigned reg, unsigned count) {
        word[id] = Dx9ConstRegWord(reg, count);
        return *this;
    }
};

// p x M for a row point and a row-vector 4 x 4.
void Transform(const float p[4], const float* m, double out[4]) {
    for (unsigned c = 0; c < 4; ++c)
        out[c] = (double)p[0] * m[c] + (double)p[1] * m[4 + c] + (double)p[2] * m[8 + c] + (double)p[3] * m[12 + c];
}

class DxDrawConst : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        OpenDevice(64, 64);
        Camera(10.0f);
    }
    void TearDown() override {
        for (GrFrustum* f : m_frusta)
            GrTransformReleaseSnapshot(f);
        for (HGrModel h : m_models)
            HandleClose(h);
        for (void* h : m_handles)
            HandleClose(h);
        Dx9ProxyDeviceTest::TearDown();
    }

    // A perspective camera at z = -distance looking along +z: the frustum id.
    unsigned Camera(float distance, bool mirrored = false) {
        // Mirrored: x runs from right to left (as a reflection is drawn).
        GrRect rect = {mirrored ? 1.0f : -1.0f, -1, mirrored ? -1.0f : 1.0f, 1};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 100);
        MathVec3 eye = {0, 0, -distance}, target = {0, 0, 0}, up = {0, 1, 0};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrFrustum* f = GrTransformGetSnapshot();
        f->AddRef();                 // kept, so that its id is not handed out again
        m_frusta.push_back(f);
        return f->GetId();
    }

    // A model over one geoset of groupCount groups (world transforms 0..n-1,
    // transform w translated by w + 1 along x), bound to the current camera.
    unsigned Model(unsigned groupCount, HGrModel* handle = nullptr) {
        struct V {
            float x, y, z;
            uint32_t group;
        } v[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
        uint16_t indices[3] = {0, 1, 2};
        std::vector<unsigned> counts(groupCount, 1), list(groupCount);
        for (unsigned g = 0; g < groupCount; ++g)
            list[g] = g;
        HGrGeoset geoset = GrGeosetCreateGroups(3, GR_FVF_POSITION | GR_FVF_GROUP, v, 3, indices, groupCount,
                                                counts.data(), groupCount, list.data(), 0);
        EXPECT_NE(nullptr, geoset);
        m_handles.push_back(geoset);
        HGrTexture none = nullptr;
        unsigned op = GR_TEXOP_LOAD, flags = 0;
        HGrMaterial material = GrMaterialCreate(1, &none, &op, &flags, nullptr, nullptr, 0, 1);
        m_handles.push_back(material);
        const void* geometry = geoset;
        HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        EXPECT_NE(nullptr, model);
        m_models.push_back(model);
        GrModelBindTransform(model);
        for (unsigned w = 0; w < groupCount; ++w) {
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            MathVec3 move = {(float)(w + 1), 0, 0};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &move);
            GrModelStoreWorldTransform(model, w);
        }
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        if (handle)
            *handle = model;
        return GrIdObjectGetId(IGrModelResolve(model));
    }

    GrDdiCmdDrawSubmodel Record(unsigned modelId, unsigned frustumId) {
        GrDdiCmdDrawSubmodel r = {};
        r.hdr.size = sizeof(r);
        r.hdr.type = DDI_CMD_DRAW_GEOSET;
        r.modelId = modelId;
        r.frustumId = frustumId;
        r.color = 0xFFFFFFFF;
        return r;
    }

    void Light(unsigned slot, unsigned type, float b, float g, float r, float farDistance = 64.0f) {
        GrDdiCmdLight cmd = {};
        cmd.hdr.size = sizeof(cmd);
        cmd.hdr.type = DDI_CMD_LIGHT;
        cmd.slot = slot;
        cmd.lightType = type;
        cmd.colorA[0] = b;
        cmd.colorA[1] = g;
        cmd.colorA[2] = r;
        cmd.colorB[0] = 0.01f;       // ambient blue
        cmd.colorB[2] = 0.02f;       // ambient red
        cmd.position[0] = (float)slot;
        cmd.position[1] = 1.0f;
        cmd.lightFar = farDistance;
        EXPECT_EQ(0, Dx9DrawSetLight(m_context, &cmd));
    }

    const float* Vs(unsigned reg) const { return m_context->vsConstants[reg]; }

    std::vector<GrFrustum*> m_frusta;
    std::vector<HGrModel> m_models;
    std::vector<void*> m_handles;
};

TEST_F(DxDrawConst, CameraIsFetchedOncePerFrustumIdAndSentOnlyOnChange) {
    unsigned nearId = Camera(10.0f), farId = Camera(20.0f);
    unsigned modelId = Model(1);
    Registers regs;
    regs.Set(VS_SLOT_VIEW_PROJ, 0, 4).Set(VS_SLOT_CAMERA_POSITION, 4, 1);
    // One device clip plane: set again for each camera fetched.
    m_context->adapter.compatFlags &= ~COMPAT_CLIP_PLANE_IN_SHADER;
    Dx9Plane plane = {{0, 0, 1, -5}};
    m_context->clipPlanes->Set(&plane, 1);
    Dx9DrawResetConstants(m_context);
    unsigned fetches = m_context->drawConst.cameraFetches;

    struct {
        unsigned frustumId;
        unsigned fetches;          // after the item
        bool constantsSent;
        float eyeZ;
    } items[] = {{nearId, 1, true, -10}, {nearId, 1, false, -10}, {farId, 2, true, -20}, {farId, 2, false, -20},
                 {nearId, 3, true, -10}};
    for (auto& k : items) {
        GrDdiCmdDrawSubmodel record = Record(modelId, k.frustumId);
        unsigned sent = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
        unsigned planes = g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE];
        Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
        Dx9FlushVertexConstants(m_context);  // as before a draw
        EXPECT_EQ(fetches + k.fetches, m_context->drawConst.cameraFetches);
        EXPECT_EQ(k.constantsSent, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT] != sent);
        EXPECT_EQ(k.constantsSent ? 1u : 0u, g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE] - planes);
        EXPECT_EQ(k.eyeZ, Vs(4)[2]);
        EXPECT_EQ(1.0f, Vs(4)[3]);
    }
    // After the batch an id may name another camera: fetched again, its
    // device clip plane set again.
    Dx9DrawResetConstants(m_context);
    GrDdiCmdDrawSubmodel again = Record(modelId, nearId);
    unsigned planes = g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE];
    Dx9DrawSetTransforms(m_context, &again, 0, regs.word);
    EXPECT_EQ(fetches + 4, m_context->drawConst.cameraFetches);
    EXPECT_EQ(planes + 1, g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE]);

    // The registers hold the columns of view x projection: a point on the
    // axis 30 ahead of the camera lands in the middle of the screen.
    double clip[4];
    const float point[4] = {0, 0, 20, 1};
    float vp[16];
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            vp[4 * c + r] = Vs(r)[c];
    Transform(point, vp, clip);
    EXPECT_NEAR(0.0, clip[0] / clip[3], 1e-6);
    EXPECT_NEAR(30.0, clip[3], 1e-4);
    EXPECT_GT(clip[2] / clip[3], 0.0);
    EXPECT_LT(clip[2] / clip[3], 1.0);
}

TEST_F(DxDrawConst, ClipPlaneIsFoldedIntoTheProjection) {
    m_context->adapter.compatFlags |= COMPAT_CLIP_PLANE_IN_SHADER;
    unsigned frustumId = Camera(10.0f);
    unsigned modelId = Model(1);
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    Registers regs;
    regs.Set(VS_SLOT_VIEW_PROJ, 0, 4);

    Dx9DrawResetConstants(m_context);
    m_context->clipPlanes->SetCount(0);
    Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
    float plain[16];
    memcpy(plain, m_context->drawConst.viewProj, sizeof(plain));

    // Keep z >= 5: p = (0, 0, 1, -5).  Folded, clip z is the distance to the
    // plane (times 1, as w of a world point is 1); x, y and w are unchanged.
    const Dx9Plane planes[2] = {{{0, 0, 1, -5}}, {{1, 0, 0, 0}}};
    for (unsigned count = 1; count <= 2; ++count) {
        AssertCapture asserts;
        Dx9DrawResetConstants(m_context);
        m_context->clipPlanes->Set(planes, count);
        unsigned deviceCalls = g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE];
        Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
        EXPECT_EQ(count == 2, asserts.saw("context->clipPlanes == 1"));
        EXPECT_EQ(deviceCalls, g_dx9Proxy.calls[DX9P_SET_CLIP_PLANE]);
        const float* folded = m_context->drawConst.viewProj;
        const float points[][4] = {{0, 0, 5, 1}, {1, 2, 8, 1}, {-2, 1, 30, 1}, {0.5f, -1, 3, 1}};
        for (auto& p : points) {
            double a[4], b[4];
            Transform(p, plain, a);
            Transform(p, folded, b);
            EXPECT_NEAR(p[2] - 5.0, b[2], 1e-3) << p[2];
            EXPECT_NEAR(a[0], b[0], 1e-4);
            EXPECT_NEAR(a[1], b[1], 1e-4);
            EXPECT_NEAR(a[3], b[3], 1e-4);
        }
        // What the shader reads is the folded matrix.
        EXPECT_FLOAT_EQ(folded[2], Vs(2)[0]);
        EXPECT_FLOAT_EQ(folded[14], Vs(2)[3]);
    }
}

TEST_F(DxDrawConst, NineDirectionalLightsGiveSeven) {
    for (unsigned slot = 0; slot < 9; ++slot)
        Light(slot, DX9_LIGHT_DIRECTIONAL, 0.1f, 0.2f, 0.3f + 0.01f * slot);
    Light(20, DX9_LIGHT_OMNI, 0.5f, 0.6f, 0.7f, 64.0f);
    Light(21, DX9_LIGHT_OMNI, 0.5f, 0.6f, 0.7f, 1e30f);
    GrDdiCmdDrawSubmodel record = Record(0, 0);
    record.lightMask = 0x1FF | 1u << 20 | 1u << 21;

    // Vertex colours or an unlit shader: no lights.
    EXPECT_FALSE(Dx9DrawSelectLights(m_context, &record, 0, 0));
    EXPECT_FALSE(Dx9DrawSelectLights(m_context, &record, DX9_SHADERFLAG_LIT, D3DFVF_DIFFUSE));
    EXPECT_EQ(0u, m_context->drawConst.dirCount + m_context->drawConst.omniCount);

    ASSERT_TRUE(Dx9DrawSelectLights(m_context, &record, DX9_SHADERFLAG_LIT, D3DFVF_XYZ | D3DFVF_NORMAL));
    const Dx9ConstState& s = m_context->drawConst;
    ASSERT_EQ(7u, s.dirCount);
    EXPECT_EQ(7u, s.dirCount & VS_LIGHT_DIR_MASK);    // what the shader key keeps
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(8 - i, s.dirSlots[i]);              // the highest slots first
    ASSERT_EQ(2u, s.omniCount);
    EXPECT_EQ(21u, s.omniSlots[0]);
    EXPECT_NEAR(11 * 0.02f, s.ambient[0], 1e-6);      // every light of the mask
    EXPECT_EQ(0.0f, s.ambient[1]);
    EXPECT_NEAR(11 * 0.01f, s.ambient[2], 1e-6);

    Registers regs;
    regs.Set(VS_SLOT_LIGHT_AMBIENT, 0, 1);
    for (unsigned i = 0; i < 7; ++i)
        regs.Set(VS_SLOT_LIGHT_DIR_DIR + i, 1 + 2 * i, 1).Set(VS_SLOT_LIGHT_DIR_DIFFUSE + i, 2 + 2 * i, 1);
    regs.Set(VS_SLOT_LIGHT_PT_POS, 20, 1).Set(VS_SLOT_LIGHT_PT_DIFFUSE, 21, 1);
    regs.Set(VS_SLOT_LIGHT_PT_POS + 1, 22, 1).Set(VS_SLOT_LIGHT_PT_DIFFUSE + 1, 23, 1);
    Dx9DrawSetLightConstants(m_context, regs.word);
    EXPECT_NEAR(11 * 0.02f, Vs(0)[0], 1e-6);
    // Direction of slot 8, colour reordered to red, green, blue.
    const float dir0[4] = {8, 1, 0, 0}, diffuse0[4] = {0.3f + 0.08f, 0.2f, 0.1f, 0};
    for (unsigned c = 0; c < 4; ++c) {
        EXPECT_EQ(dir0[c], Vs(1)[c]);
        EXPECT_FLOAT_EQ(diffuse0[c], Vs(2)[c]);
    }
    EXPECT_EQ(2.0f, Vs(22)[3]);                       // far 64 gives range scale 2
    EXPECT_EQ(64.0f, Vs(23)[3]);
    EXPECT_EQ(1e19f, Vs(21)[3]);                      // the range is capped
    EXPECT_FLOAT_EQ(0.7f, Vs(23)[0]);

    // Bit 0x1000 of the material flags: omni lights and the ambient sum
    // stay; the first directional registers are cleared.
    record.materialFlags = DX9_MATFLAG_NO_DIRECTIONAL;
    ASSERT_TRUE(Dx9DrawSelectLights(m_context, &record, DX9_SHADERFLAG_LIT, D3DFVF_XYZ | D3DFVF_NORMAL));
    EXPECT_EQ(0u, s.dirCount);
    EXPECT_EQ(2u, s.omniCount);
    EXPECT_NEAR(11 * 0.02f, s.ambient[0], 1e-6);
    Dx9DrawSetLightConstants(m_context, regs.word);
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(zero, Vs(1), sizeof(zero)));
    EXPECT_EQ(0, memcmp(zero, Vs(2), sizeof(zero)));
}

TEST_F(DxDrawConst, BonesAreBoundedByTheDeviceRegisters) {
    unsigned frustumId = Camera(10.0f);
    HGrModel handle;
    unsigned modelId = Model(3, &handle);
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    Registers regs;
    // The word claims the whole palette; the submodel has three groups.
    regs.Set(VS_SLOT_BONES, 53, 96);
    m_context->adapter.vsConstants = 256;

    for (unsigned pass = 0; pass < 2; ++pass) {
        unsigned sent = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
        Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
        // Above the cache: sent every time, in one call of 9 registers.
        EXPECT_EQ(53u, g_dx9Proxy.lastVsConstantReg);
        EXPECT_EQ(9u, g_dx9Proxy.lastVsConstantCount);
        EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT] - sent);
    }
    float palette[9][4];
    ASSERT_EQ(D3D_OK, m_context->device->GetVertexShaderConstantF(53, &palette[0][0], 9));
    for (unsigned g = 0; g < 3; ++g)
        EXPECT_EQ((float)(g + 1), palette[3 * g][3]) << g;   // x translation of group g

    // A device with 60 registers holds two groups from c53; with 55 none.
    struct {
        unsigned registers, loaded;
    } devices[] = {{60, 6}, {61, 6}, {62, 9}, {55, 0}};
    for (auto& k : devices) {
        m_context->adapter.vsConstants = k.registers;
        g_dx9Proxy.lastVsConstantCount = 0;
        Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
        EXPECT_EQ(k.loaded, g_dx9Proxy.lastVsConstantCount) << k.registers;
    }

    // The world matrix is the first group's: its translation is in column
    // 3 of the first register.  Pretransformed vertices: identity world, no
    // palette.
    m_context->adapter.vsConstants = 256;
    regs.Set(VS_SLOT_WORLD, 0, 3);
    Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
    EXPECT_EQ(1.0f, Vs(0)[3]);
    EXPECT_EQ(1.0f, Vs(0)[0]);
    Dx9FlushVertexConstants(m_context);
    g_dx9Proxy.lastVsConstantCount = 0;
    Dx9DrawSetTransforms(m_context, &record, 1, regs.word);
    Dx9FlushVertexConstants(m_context);
    EXPECT_EQ(0.0f, Vs(0)[3]);
    EXPECT_EQ(0u, g_dx9Proxy.lastVsConstantReg);
    EXPECT_EQ(3u, g_dx9Proxy.lastVsConstantCount);
}

TEST_F(DxDrawConst, PixelConstantsById) {
    unsigned frustumId = Camera(10.0f);
    HGrModel handle;
    unsigned modelId = Model(1, &handle);
    const float submodel5[4] = {5, 5, 5, 5}, device5[4] = {-5, -5, -5, -5}, device6[4] = {6, 6, 6, 6};
    GrModelSetSubmodelConstant(handle, 0, 5, submodel5);
    GrDeviceSetConstant(m_device, 5, device5);
    GrDeviceSetConstant(m_device, 6, device6);
    const GrModel* model = IGrModelResolve(handle);
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    record.constants = model->m_submodel[0].constants.Ptr();
    record.constantCount = model->m_submodel[0].constants.Count();
    record.color = 0x80FF4000;
    Light(3, DX9_LIGHT_DIRECTIONAL, 0.1f, 0.2f, 0.3f);
    record.lightMask = 1u << 3;
    Dx9DrawSelectLights(m_context, &record, DX9_SHADERFLAG_LIT, 0);

    const uint32_t pairs[] = {
        VS_SLOTS + 5, 0,  VS_SLOTS + 6, 1, VS_SLOTS + 7, 2, VS_SLOT_MODEL_COLOR, 3, VS_SLOT_LIGHT_DIR_DIFFUSE, 4,
        VS_SLOT_LIGHT_DIR_DIR, 5, VS_SLOT_WORLD, 6,
    };
    memset(m_context->psConstants[6], 0x7F, sizeof(m_context->psConstants[6]));
    Dx9DrawSetPixelConstants(m_context, &record, pairs, sizeof(pairs) / sizeof(pairs[0]) / 2);
    const float* ps[8];
    for (unsigned r = 0; r < 8; ++r)
        ps[r] = m_context->psConstants[r];
    EXPECT_EQ(0, memcmp(submodel5, ps[0], 16));      // the submodel's before the device's
    EXPECT_EQ(0, memcmp(device6, ps[1], 16));
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(zero, ps[2], 16));           // on neither: zeros
    EXPECT_FLOAT_EQ(1.0f, ps[3][0]);
    EXPECT_NEAR(64 / 255.0, ps[3][1], 1e-6);
    EXPECT_FLOAT_EQ(0.0f, ps[3][2]);
    EXPECT_NEAR(128 / 255.0, ps[3][3], 1e-6);
    EXPECT_FLOAT_EQ(0.3f, ps[4][0]);
    EXPECT_EQ(3.0f, ps[5][0]);
    EXPECT_EQ(0.0f, ps[5][3]);
    uint32_t untouched;
    memcpy(&untouched, ps[6], 4);
    EXPECT_EQ(0x7F7F7F7Fu, untouched);               // not a pixel constant: nothing loaded

    // Unchanged values make no calls; the device holds what the cache says.
    unsigned sent = g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT];
    Dx9DrawSetPixelConstants(m_context, &record, pairs, 6);
    EXPECT_EQ(sent, g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT]);
    float held[4];
    ASSERT_EQ(D3D_OK, m_context->device->GetPixelShaderConstantF(0, held, 1));
    EXPECT_EQ(0, memcmp(submodel5, held, 16));
}

TEST_F(DxDrawConst, CachesSendAConstantOnce) {
    const float a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    const float nan = NAN;
    const float withNan[4] = {nan, 0, 0, 0};
    const float block[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct {
        const char* what;
        void (*set)(Dx9Context*);
        unsigned vsCalls, psCalls;
    } cases[] = {
        {"one vertex register", [](Dx9Context* c) { const float v[4] = {1, 2, 3, 4}; Dx9SetVertexConstant(c, 10, v); }, 1, 0},
        {"one pixel register", [](Dx9Context* c) { const float v[4] = {1, 2, 3, 4}; Dx9SetPixelConstant(c, 3, v); }, 0, 1},
        {"a matrix", [](Dx9Context* c) {
             const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
             Dx9SetVertexConstants(c, Dx9ConstRegWord(20, 4), m);
         }, 1, 0},
    };
    // Cached vertex registers are sent at the flush before a draw.
    for (auto& k : cases) {
        for (unsigned round = 0; round < 3; ++round) {
            unsigned vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT], ps = g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT];
            k.set(m_context);
            Dx9FlushVertexConstants(m_context);
            EXPECT_EQ(round ? 0u : k.vsCalls, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT] - vs) << k.what;
            EXPECT_EQ(round ? 0u : k.psCalls, g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT] - ps) << k.what;
        }
    }

    unsigned vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
    Dx9SetVertexConstant(m_context, 10, b);          // one component differs
    Dx9FlushVertexConstants(m_context);
    Dx9SetVertexConstant(m_context, 10, a);
    Dx9FlushVertexConstants(m_context);
    EXPECT_EQ(vs + 2, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]);
    // Past the cache: always sent.  A run from c51 covers the cache's last
    // two registers and two beyond: sent each time, the cached part kept.
    for (unsigned round = 0; round < 2; ++round) {
        vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
        Dx9SetVertexConstant(m_context, 60, a);
        Dx9SetVertexConstants(m_context, Dx9ConstRegWord(51, 4), &block[0][0]);
        EXPECT_EQ(vs + 2, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]);
    }
    EXPECT_EQ(1.0f, Vs(51)[0]);
    EXPECT_EQ(1.0f, Vs(52)[1]);
    // A NaN never equals itself: always sent.
    unsigned ps = g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT];
    Dx9SetPixelConstant(m_context, 2, withNan);
    Dx9SetPixelConstant(m_context, 2, withNan);
    EXPECT_EQ(ps + 2, g_dx9Proxy.calls[DX9P_SET_PS_CONSTANT]);
}

TEST_F(DxDrawConst, ChangedVertexRegistersAreSentInRunsBeforeADraw) {
    // Registers changed between two draws go out at the flush, in runs;
    // a gap of up to two unchanged registers joins two runs (sent again
    // with the value the device holds), a wider one does not.
    const float zero[4] = {0, 0, 0, 0};
    for (unsigned r = 0; r < DX9_VS_CACHED_REGISTERS; ++r)
        Dx9SetVertexConstant(m_context, r, zero);
    Dx9FlushVertexConstants(m_context);
    struct {
        const char* what;
        unsigned regs[4];
        unsigned regCount;
        unsigned calls, lastReg, lastCount;
    } cases[] = {
        {"one", {7}, 1, 1, 7, 1},
        {"neighbours", {8, 9}, 2, 1, 8, 2},
        {"gap of one", {0, 2}, 2, 1, 0, 3},
        {"gap of two", {10, 13}, 2, 1, 10, 4},
        {"gap of three", {20, 24}, 2, 2, 24, 1},
        {"the last cached register", {50, 52}, 2, 1, 50, 3},
    };
    for (auto& k : cases) {
        for (unsigned round = 0; round < 2; ++round) {
            const float value[4] = {(float)round + 1, 2, 3, 4};
            unsigned vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
            for (unsigned i = 0; i < k.regCount; ++i)
                Dx9SetVertexConstant(m_context, k.regs[i], value);
            EXPECT_EQ(vs, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]) << k.what;
            Dx9FlushVertexConstants(m_context);
            EXPECT_EQ(vs + k.calls, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]) << k.what;
            EXPECT_EQ(k.lastReg, g_dx9Proxy.lastVsConstantReg) << k.what;
            EXPECT_EQ(k.lastCount, g_dx9Proxy.lastVsConstantCount) << k.what;
            // The device holds what the cache holds, the gap's registers too.
            float held[DX9_VS_CACHED_REGISTERS][4];
            ASSERT_EQ(D3D_OK, m_context->device->GetVertexShaderConstantF(0, &held[0][0], DX9_VS_CACHED_REGISTERS));
            EXPECT_EQ(0, memcmp(held, m_context->vsConstants, sizeof(held))) << k.what;
            vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
            Dx9FlushVertexConstants(m_context);
            EXPECT_EQ(vs, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]) << k.what;
        }
    }
}

TEST_F(DxDrawConst, BumpMatricesWithinRangeBecomeStageStates) {
    unsigned frustumId = Camera(10.0f);
    HGrModel handle;
    unsigned modelId = Model(1, &handle);
    struct {
        float scale;
        bool set;
    } cases[] = {{0.5f, true}, {-1.0f, true}, {2.0f, false}};
    for (auto& k : cases) {
        GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
        MathVec3 scale = {k.scale, 0.25f, 1};
        GrTransformScale(GR_TRANSFORM_BUMP, &scale);
        GrModelStoreTransform(handle, 0);
        GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
        const uint32_t transforms[2] = {0xFFFFFFFFu, 0x100};
        const uint32_t sources[2] = {0, 1};
        Dx9PassState pass = {};
        pass.texCoordCount = 2;
        pass.texTransforms = transforms;
        pass.texCoordSources = sources;
        pass.passFlags = DX9_PASSFLAG_BUMP_TRANSFORM;
        DWORD before = 0;
        m_context->device->GetTextureStageState(1, D3DTSS_BUMPENVMAT00, &before);
        Dx9DrawSetPerturbation(m_context, &record, &pass);
        DWORD m00 = 0, m11 = 0;
        m_context->device->GetTextureStageState(1, D3DTSS_BUMPENVMAT00, &m00);
        m_context->device->GetTextureStageState(1, D3DTSS_BUMPENVMAT11, &m11);
        float f00, f11;
        memcpy(&f00, &m00, 4);
        memcpy(&f11, &m11, 4);
        if (k.set) {
            EXPECT_EQ(k.scale, f00);
            EXPECT_EQ(0.25f, f11);
        } else {
            EXPECT_EQ(before, m00) << "an element past 1 is refused";
        }
        // Stage 0 names no bump matrix.
        DWORD stage0 = 1;
        m_context->device->GetTextureStageState(0, D3DTSS_BUMPENVMAT00, &stage0);
        EXPECT_EQ(0u, stage0);
    }
    // Tracked: the same matrix again makes no calls.
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
    GrModelStoreTransform(handle, 0);
    const uint32_t transforms[1] = {0x100};
    Dx9PassState pass = {};
    pass.texCoordCount = 1;
    pass.texTransforms = transforms;
    pass.passFlags = DX9_PASSFLAG_BUMP_TRANSFORM;
    Dx9DrawSetPerturbation(m_context, &record, &pass);
    unsigned calls = g_dx9Proxy.calls[DX9P_SET_STAGE_STATE];
    Dx9DrawSetPerturbation(m_context, &record, &pass);
    EXPECT_EQ(calls, g_dx9Proxy.calls[DX9P_SET_STAGE_STATE]);
}

TEST_F(DxDrawConst, TextureMatricesOfThePass) {
    unsigned frustumId = Camera(10.0f);
    HGrModel handle;
    unsigned modelId = Model(1, &handle);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    MathVec3 scale = {2, 3, 1}, shift = {0.5f, 0.25f, 0};
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &scale, &shift);
    GrModelStoreTextureTransform(handle, 1);
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    const uint32_t transforms[3] = {1, 0xFFFFFFFFu, 1};
    const uint32_t sources[3] = {0, 1, 2};
    Dx9PassState pass = {};
    pass.texCoordCount = 3;
    pass.texTransforms = transforms;
    pass.texCoordSources = sources;
    pass.passFlags = DX9_PASSFLAG_TEX_TRANSFORM;
    Registers regs;
    regs.Set(VS_SLOT_TEX_TRANS + 0, 10, 2).Set(VS_SLOT_TEX_TRANS + 1, 12, 2);   // set 2 has no register
    float marker[4] = {9, 9, 9, 9};
    Dx9SetVertexConstant(m_context, 12, marker);
    Dx9DrawSetTexCoordTransforms(m_context, &record, &pass, regs.word);
    // The 2-D form transposed: u = 2 s + 0.5, v = 3 t + 0.25.
    EXPECT_EQ(2.0f, Vs(10)[0]);
    EXPECT_EQ(0.5f, Vs(10)[2]);
    EXPECT_EQ(3.0f, Vs(11)[1]);
    EXPECT_EQ(0.25f, Vs(11)[2]);
    EXPECT_EQ(9.0f, Vs(12)[0]);                      // set 1 names no transform
    // Without the pass flag nothing is loaded.
    pass.passFlags = 0;
    unsigned vs = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
    memset(m_context->vsConstants[10], 0, 16);
    Dx9DrawSetTexCoordTransforms(m_context, &record, &pass, regs.word);
    EXPECT_EQ(vs, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]);
}

TEST(DxMatrix, InverseOfMirroredAndSingularMatrices) {
    struct {
        const char* what;
        float m[16];
        bool invertible;
    } cases[] = {
        {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        {"mirrored view", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 10, 1}, true},
        {"perspective", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1f, 0}, true},
        {"mirrored perspective view", {0, 0, -2, 0, 0, 2, 0, 0, 1.001f, 0, 0, 1, -0.1f, 0, 0, 10}, true},
        {"small but regular", {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.1f}, true},
        {"flat", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {"determinant 1e-9", {0.001f, 0, 0, 0, 0, 0.001f, 0, 0, 0, 0, 0.001f, 0, 0, 0, 0, 1}, false},
    };
    for (auto& k : cases) {
        float inverse[16];
        memset(inverse, 0x7F, sizeof(inverse));
        EXPECT_EQ(k.invertible, Dx9MatrixInvert(inverse, k.m)) << k.what;
        if (!k.invertible) {
            for (float v : inverse)
                EXPECT_EQ(0.0f, v) << k.what;
            continue;
        }
        float product[16];
        Dx9MatrixMultiply(product, k.m, inverse);
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_NEAR(i % 5 == 0 ? 1.0f : 0.0f, product[i], 1e-5f) << k.what << " " << i;
    }
    float t[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Dx9MatrixTranspose(t);
    EXPECT_EQ(4.0f, t[1]);
    EXPECT_EQ(3.0f, t[12]);
    EXPECT_EQ(5.0f, t[5]);
}

TEST_F(DxDrawConst, MirroredViewKeepsItsDeviceClipPlane) {
    // A mirrored camera (negative determinant) must carry its clip plane
    // like any other, not turn it into the zero plane.
    unsigned frustumId = Camera(10.0f, true);
    unsigned modelId = Model(1);
    m_context->adapter.compatFlags &= ~COMPAT_CLIP_PLANE_IN_SHADER;
    Dx9Plane plane = {{0, 0, 1, -5}};
    m_context->clipPlanes->Set(&plane, 1);
    m_context->frustumId = DDI_INVALID_ID;
    Dx9DrawResetConstants(m_context);
    GrDdiCmdDrawSubmodel record = Record(modelId, frustumId);
    Registers regs;
    Dx9DrawSetTransforms(m_context, &record, 0, regs.word);
    ASSERT_EQ(frustumId, m_context->frustumId);
    float sum = 0;
    for (float v : m_context->frustumMatrix)
        sum += fabsf(v);
    EXPECT_GT(sum, 0.0f);
    float onDevice[4] = {};
    ASSERT_EQ(D3D_OK, m_context->device->GetClipPlane(0, onDevice));
    EXPECT_GT(fabsf(onDevice[0]) + fabsf(onDevice[1]) + fabsf(onDevice[2]) + fabsf(onDevice[3]), 0.0f);
}

}  // namespace
