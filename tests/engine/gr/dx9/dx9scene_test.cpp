// Whole scenes drawn on the real device through the renderer's public road
// (transforms, geosets, dynasets, materials, textures from bits, lights,
// GrDeviceRenderModels, GrDeviceEndFrame), read back with
// GrDeviceReadPixels and compared with the software reference of
// dx9ref.h, which places, lights, fogs and blends every triangle itself
// from the same scene description.  Each frame is also written to the build
// folder as a picture ("dx9_scene_*.bmp", the reference beside it as
// "*_ref.bmp") for a person to look at.
#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "support/testbmp.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/dx9/dx9ref.h"
#include "tests/engine/gr/zmatwriter.h"

namespace {

const unsigned SCENE_WIDTH = 160;
const unsigned SCENE_HEIGHT = 120;
const uint32_t CLEAR = 0xFF183048;

// Outputs the scenes interpolate.
enum : unsigned { V_R = 0, V_G, V_B, V_A, V_U, V_V, V_FOG };

// A vertex of a scene: what both the renderer and the reference are given.
struct SceneVertex {
    RefVec3 position;
    RefVec3 normal;
    uint32_t colour;
    double u, v;
    unsigned group;
};

struct Mesh {
    std::vector<SceneVertex> vertices;
    std::vector<uint16_t> indices;
};

// Four corners a, b, c, d clockwise as seen from the front.
void AddQuad(Mesh* mesh, const RefVec3& a, const RefVec3& b, const RefVec3& c, const RefVec3& d,
             const RefVec3& normal, const uint32_t colours[4], unsigned group = 0) {
    uint16_t base = (uint16_t)mesh->vertices.size();
    const RefVec3* corners[4] = {&a, &b, &c, &d};
    const double uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        mesh->vertices.push_back({*corners[i], normal, colours[i], uv[i][0], uv[i][1], group});
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        mesh->indices.push_back((uint16_t)(base + i));
}

// A box from lo to hi, each face facing out, white.
void AddBox(Mesh* mesh, const RefVec3& lo, const RefVec3& hi, unsigned group = 0) {
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    AddQuad(mesh, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1}, white, group);   // front
    AddQuad(mesh, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {0, 0, 1}, white, group);    // back
    AddQuad(mesh, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {-1, 0, 0}, white, group);   // left
    AddQuad(mesh, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, white, group);    // right
    AddQuad(mesh, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, white, group);    // top
    AddQuad(mesh, {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {0, -1, 0}, white, group);   // bottom
}

// The renderer's form of a reference matrix (rows acting on columns).
GrMatrix ToGr(const RefMatrix& r) {
    float rows[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = (float)r.m[j][i];
    GrMatrix m;
    GrMatrixSetRows(&m, rows[0], rows[1], rows[2]);
    return m;
}

// Vertex bytes of a format the scenes use: position, group, normal,
// diffuse, texture set 0, each when the format names it.
std::vector<uint8_t> Pack(const Mesh& mesh, unsigned fvf) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    for (const SceneVertex& v : mesh.vertices) {
        float p[3] = {(float)v.position.x, (float)v.position.y, (float)v.position.z};
        put(p, sizeof(p));
        if (fvf & GR_FVF_GROUP) {
            uint32_t g = v.group;
            put(&g, 4);
        }
        if (fvf & GR_FVF_NORMAL) {
            float n[3] = {(float)v.normal.x, (float)v.normal.y, (float)v.normal.z};
            put(n, sizeof(n));
        }
        if (fvf & GR_FVF_DIFFUSE)
            put(&v.colour, 4);
        if (fvf & GR_FVF_TEXCOORD0) {
            float uv[2] = {(float)v.u, (float)v.v};
            put(uv, sizeof(uv));
        }
    }
    EXPECT_EQ(bytes.size(), mesh.vertices.size() * GrFvfGetVertexSize(fvf));
    return bytes;
}

// 8 x 8 texels: a pattern of red and green ramps over blue, alpha rising to
// the right (from 0x60), so that bilinear magnification shows everywhere.
std::vector<uint32_t> PatternTexels(uint32_t blue, bool alphaRamp) {
    std::vector<uint32_t> t(64);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            uint32_t a = alphaRamp ? 0x60 + 0x12 * x : 0xFF;
            uint32_t r = ((x + y) & 1) ? 0xF0 : 0x30 + 0x18 * x;
            uint32_t g = 0x20 + 0x1C * y;
            t[y * 8 + x] = (a << 24) | (r << 16) | (g << 8) | blue;
        }
    return t;
}

class DxScene : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(SCENE_WIDTH, SCENE_HEIGHT));
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }

    void TearDown() override {
        for (HGrModel m : m_models)
            HandleClose(m);
        for (void* h : m_handles)
            HandleClose(h);
        m_models.clear();
        m_handles.clear();
        Dx9ProxyDeviceTest::TearDown();
    }

    template <class H>
    H Keep(H h) {
        EXPECT_NE(nullptr, h);
        if (h)
            m_handles.push_back(h);
        return h;
    }

    HGrTexture Texture(const std::vector<uint32_t>& texels, RefTexture* ref) {
        ref->width = ref->height = 8;
        ref->texels = texels;
        void* bits[] = {const_cast<uint32_t*>(texels.data())};
        return Keep(GrTextureCreate(bits, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, GR_TEXTURE_NO_MIPMAPS));
    }

    // One textured layer whose colour and alpha are the texture's times the
    // diffuse colour (the vertex colour, or the lighting without one),
    // combined with the frame by op.
    HGrMaterial TexturedMaterial(HGrTexture texture, unsigned op, uint32_t materialFlags, unsigned sortOrder) {
        uint32_t flags = 0x2 | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE;
        int texArray = 0, texTransform = -1;
        return Keep(GrMaterialCreate(1, &texture, &op, &flags, &texArray, &texTransform, materialFlags, sortOrder));
    }

    // A model of one geoset in the current world placement, bound to the
    // current camera.
    HGrModel GeosetModel(const Mesh& mesh, unsigned fvf, HGrMaterial material) {
        std::vector<uint8_t> bytes = Pack(mesh, fvf);
        std::vector<uint16_t> indices = mesh.indices;
        HGrGeoset geoset = Keep(GrGeosetCreate((unsigned)mesh.vertices.size(), fvf, bytes.data(),
                                               (unsigned)indices.size(), indices.data(), 0));
        return Model(geoset, material);
    }

    HGrModel Model(const void* geometry, HGrMaterial material) {
        if (!geometry || !material)
            return nullptr;
        HGrModel m = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        EXPECT_NE(nullptr, m);
        if (!m)
            return nullptr;
        m_models.push_back(m);
        GrModelBindTransform(m);
        GrModel* ptr = IGrModelResolve(m);
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(m, w);
        return m;
    }

    // Clears, draws the models, reads the frame back and ends it.
    std::vector<uint32_t> DrawFrame(const std::vector<HGrModel>& models) {
        uint32_t clear = CLEAR;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL, &clear);
        GrDeviceRenderModels(m_device, (unsigned)models.size(), models.data(), 0);
        std::vector<uint32_t> pixels(SCENE_WIDTH * SCENE_HEIGHT, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{SCENE_WIDTH, SCENE_HEIGHT}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }

    // Writes both pictures and compares.
    static void Check(const char* name, const RefTarget& reference, const std::vector<uint32_t>& pixels) {
        std::string path = TestBmpPath((std::string("dx9_scene_") + name + ".bmp").c_str());
        if (!path.empty()) {
            EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), SCENE_WIDTH, SCENE_HEIGHT)) << path;
            std::string refPath = TestBmpPath((std::string("dx9_scene_") + name + "_ref.bmp").c_str());
            EXPECT_TRUE(TestBmpWriteArgb(refPath, reference.pixels.data(), SCENE_WIDTH, SCENE_HEIGHT)) << refPath;
        }
        RefComparison c = RefCompare(reference, pixels.data());
        EXPECT_TRUE(c.Passed()) << name << ": " << c.Describe();
        EXPECT_GT(c.referenceCovered, SCENE_WIDTH * SCENE_HEIGHT / 20) << name << ": the scene draws too little to judge";
    }

    // The reference's vertices of a mesh: placed by world (per group) and
    // viewProj, with the outputs the shade function gives each vertex.
    static std::vector<RefVertex> RefMesh(const Mesh& mesh, const std::vector<RefMatrix>& world,
                                          const RefMatrix& viewProj,
                                          const std::function<void(const SceneVertex&, const RefVec3&,
                                                                   const RefVec3&, double*)>& outputs) {
        std::vector<RefVertex> out;
        for (uint16_t i : mesh.indices) {
            const SceneVertex& s = mesh.vertices[i];
            const RefMatrix& w = world[s.group];
            RefVec3 p = RefTransformPoint(s.position, w);
            RefVec3 n = RefNormalize(RefTransformVector(s.normal, w));
            RefVertex r = {};
            r.clip = RefTransform({p.x, p.y, p.z, 1}, viewProj);
            outputs(s, p, n, r.v);
            out.push_back(r);
        }
        return out;
    }

    static void SetColour(double* v, const RefColor& c) {
        v[V_R] = std::min(std::max(c.r, 0.0), 1.0);
        v[V_G] = std::min(std::max(c.g, 0.0), 1.0);
        v[V_B] = std::min(std::max(c.b, 0.0), 1.0);
        v[V_A] = std::min(std::max(c.a, 0.0), 1.0);
    }

    static RefShader TexturedShader(const RefTexture* texture) {
        return [texture](const double* v) {
            RefColor t = texture->Sample(v[V_U], v[V_V]);
            return RefModulate(t, RefColor{v[V_R], v[V_G], v[V_B], v[V_A]});
        };
    }

    std::vector<HGrModel> m_models;
    std::vector<void*> m_handles;
};

}  // namespace

// An interface: three textured quads with colours at their corners, blended
// over each other by their alpha under an orthographic projection in pixel
// units, drawn as dynasets from the farthest to the nearest.
TEST_F(DxScene, InterfaceQuadsBlendedUnderOrtho) {
    GrRect rect = {0, 0, (float)SCENE_WIDTH, (float)SCENE_HEIGHT};
    // Depth order sorts by the near side of each quad's bounding sphere, so
    // the quads stand further apart in depth than they are wide.
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 1000);
    RefMatrix viewProj = RefOrtho(0, 0, SCENE_WIDTH, SCENE_HEIGHT, 1000);

    RefTexture refTexture[2];
    HGrTexture textures[2] = {Texture(PatternTexels(0xC0, true), &refTexture[0]),
                              Texture(PatternTexels(0x20, false), &refTexture[1])};
    struct {
        double x0, y0, x1, y1, z;
        uint32_t colours[4];
        unsigned texture;
    } quads[] = {
        {12, 10, 100, 80, 300, {0xFFFFFFFF, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF}, 1},
        {50, 36, 150, 110, 200, {0xC0FFFFFF, 0xFFFFFF00, 0x80FFFFFF, 0xFF00FFFF}, 0},
        {30, 60, 90, 114, 100, {0xFFFFFFFF, 0x40FFFFFF, 0xFFFFFFFF, 0xA0FFFFFF}, 0},
    };
    RefTarget reference(SCENE_WIDTH, SCENE_HEIGHT, CLEAR);
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;
    std::vector<HGrModel> models;
    for (auto& q : quads) {
        // Rectangles in screen terms (y down) placed in the projection's
        // units (y up).
        Mesh mesh;
        double top = SCENE_HEIGHT - q.y0, bottom = SCENE_HEIGHT - q.y1;
        AddQuad(&mesh, {q.x0, bottom, q.z}, {q.x0, top, q.z}, {q.x1, top, q.z}, {q.x1, bottom, q.z}, {0, 0, -1},
                q.colours);
        HGrMaterial material = TexturedMaterial(textures[q.texture], 7, GR_MATERIAL_DISABLE_CULLING,
                                                GR_SORT_TRANSLUCENT);
        HGrDynaset dynaset = Keep(GrDynasetCreate(fvf, 0));
        std::vector<uint8_t> bytes = Pack(mesh, fvf);
        void* to = GrDynasetLockVertices(dynaset, (unsigned)mesh.vertices.size());
        ASSERT_NE(nullptr, to);
        memcpy(to, bytes.data(), bytes.size());
        MathVec3 lo = {(float)q.x0, (float)bottom, (float)q.z}, hi = {(float)q.x1, (float)top, (float)q.z};
        GrDynasetUnlockVertices(dynaset, &lo, &hi);
        GrDynasetSetIndices(dynaset, (unsigned)mesh.indices.size(), mesh.indices.data());
        models.push_back(Model(dynaset, material));

        RefState state = RefFrameOp(7, 0);
        reference.Draw(RefMesh(mesh, {RefIdentity()}, viewProj,
                               [](const SceneVertex& s, const RefVec3&, const RefVec3&, double* v) {
                                   SetColour(v, RefFromArgb(s.colour));
                                   v[V_U] = s.u;
                                   v[V_V] = s.v;
                               }),
                       state, TexturedShader(&refTexture[q.texture]));
    }
    // Handed over nearest first: the render order sorts them.
    std::vector<HGrModel> reversed(models.rbegin(), models.rend());
    Check("interface", reference, DrawFrame(reversed));
}

// A textured box lit by a directional and a point light, in perspective,
// standing through a lit floor: the depth test cuts the floor at the box's
// faces.
TEST_F(DxScene, LitTexturedBoxInPerspective) {
    const double farDist = 64;
    const double hw = farDist * 0.5, hh = hw * SCENE_HEIGHT / SCENE_WIDTH;
    GrRect rect = {(float)-hw, (float)-hh, (float)hw, (float)hh};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, (float)farDist);
    MathVec3 eye = {3.0f, 3.5f, -6.0f}, target = {0, 0.3f, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    RefMatrix viewProj = RefMul(RefLookAt({3.0, 3.5, -6.0}, {0, 0.3, 0}, {0, 1, 0}),
                                RefPerspective(-hw, -hh, hw, hh, farDist));

    // Lights: white-ish sunlight from above right with a dim ambient, and an
    // orange lamp to the left of the box.
    const uint32_t sunColour = 0xFFB0B0A0, sunAmbient = 0xFF303038, lampColour = 0xFFFF9040;
    MathVec3 sunDir = {-0.4f, -0.8f, 0.45f};
    HGrLight sun = Keep(GrLightCreate(GR_LIGHT_DIRECTIONAL, &sunColour, 1.0f));
    GrLightSetAmbient(sun, &sunAmbient, 1.0f);
    GrLightSetDirection(sun, &sunDir, 0);
    GrLightEnable(sun);
    MathVec3 lampAt = {-2.2f, 1.2f, -1.0f};
    HGrLight lamp = Keep(GrLightCreate(GR_LIGHT_OMNI, &lampColour, 0.8f));
    GrLightSetPosition(lamp, &lampAt, 0);
    GrLightSetRange(lamp, 0.0f, 16.0f);
    GrLightEnable(lamp);

    std::vector<RefLight> lights(2);
    lights[0].vector = RefNormalize({-0.4, -0.8, 0.45});
    lights[0].colour = RefLightColour(sunColour, 1.0);
    lights[0].ambient = RefLightColour(sunAmbient, 1.0);
    lights[1].omni = true;
    lights[1].vector = {-2.2, 1.2, -1.0};
    lights[1].colour = RefLightColour(lampColour, 0.8);
    lights[1].range = 16;

    RefTexture refTexture;
    HGrTexture texture = Texture(PatternTexels(0x80, false), &refTexture);
    HGrMaterial material = TexturedMaterial(texture, 0, 0, GR_SORT_OPAQUE);
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;

    Mesh box, floor;
    AddBox(&box, {-1, -0.6, -1}, {1, 1.4, 1});
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    AddQuad(&floor, {-4, 0, -4}, {-4, 0, 4}, {4, 0, 4}, {4, 0, -4}, {0, 1, 0}, white);

    // The box turned a little about y and raised, the floor where it is.
    RefMatrix boxWorld = RefMul(RefRotation({0, 1, 0}, 0.5), RefTranslation(0, 0.2, 0));
    GrMatrix boxMatrix = ToGr(boxWorld);
    GrTransformLoadMatrix(GR_TRANSFORM_WORLD, &boxMatrix);
    HGrModel boxModel = GeosetModel(box, fvf, material);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    HGrModel floorModel = GeosetModel(floor, fvf, material);

    RefTarget reference(SCENE_WIDTH, SCENE_HEIGHT, CLEAR);
    RefState state = RefFrameOp(0, 0);
    state.cull = REF_CULL_CCW;
    auto lit = [&lights](const SceneVertex& s, const RefVec3& p, const RefVec3& n, double* v) {
        SetColour(v, RefLightVertex(p, n, lights));
        v[V_U] = s.u;
        v[V_V] = s.v;
    };
    reference.Draw(RefMesh(floor, {RefIdentity()}, viewProj, lit), state, TexturedShader(&refTexture));
    reference.Draw(RefMesh(box, {boxWorld}, viewProj, lit), state, TexturedShader(&refTexture));
    Check("lit_box", reference, DrawFrame({floorModel, boxModel}));
}

// A translucent quad in front of an opaque one, both in linear fog: each
// surface takes the fog of its own depth before the blend.
TEST_F(DxScene, TranslucentOverOpaqueInFog) {
    const double farDist = 100, fogStart = 2, fogEnd = 34;
    const double hw = farDist * 0.6, hh = hw * SCENE_HEIGHT / SCENE_WIDTH;
    GrRect rect = {(float)-hw, (float)-hh, (float)hw, (float)hh};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, (float)farDist);
    RefMatrix viewProj = RefPerspective(-hw, -hh, hw, hh, farDist);
    const uint32_t fogColour = 0xFF8090A0;
    GrDeviceSetFog(m_device, &fogColour, (float)fogStart, (float)fogEnd);

    RefTexture refTexture[2];
    HGrTexture back = Texture(PatternTexels(0x40, false), &refTexture[0]);
    HGrTexture front = Texture(PatternTexels(0xE0, true), &refTexture[1]);
    HGrMaterial opaque = TexturedMaterial(back, 0, 0, GR_SORT_OPAQUE);
    HGrMaterial translucent = TexturedMaterial(front, 7, 0, GR_SORT_TRANSLUCENT);
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;

    // The opaque wall leans away to the right (depth 8 to 30); the glass
    // pane stands nearer, leaning the other way (depth 12 to 5).
    Mesh wall, pane;
    const uint32_t wallColours[4] = {0xFFFFFFFF, 0xFFFFE0C0, 0xFFC0E0FF, 0xFFFFFFFF};
    const uint32_t paneColours[4] = {0xFFFFFFFF, 0xC0FFFFFF, 0xFFFFFFFF, 0x90FFFFFF};
    AddQuad(&wall, {-12, -9, 8}, {-12, 9, 8}, {28, 11, 30}, {28, -11, 30}, {0, 0, -1}, wallColours);
    AddQuad(&pane, {-5, -5, 12}, {-5, 4, 12}, {4, 3, 5}, {4, -4, 5}, {0, 0, -1}, paneColours);
    HGrModel wallModel = GeosetModel(wall, fvf, opaque);
    HGrModel paneModel = GeosetModel(pane, fvf, translucent);

    RefTarget reference(SCENE_WIDTH, SCENE_HEIGHT, CLEAR);
    auto fogged = [&](const SceneVertex& s, const RefVec3& p, const RefVec3&, double* v) {
        SetColour(v, RefFromArgb(s.colour));
        v[V_U] = s.u;
        v[V_V] = s.v;
        v[V_FOG] = RefFogFactor(p.z, fogStart, fogEnd);
    };
    RefState wallState = RefFrameOp(0, fogColour);
    wallState.cull = REF_CULL_CCW;
    wallState.fogVarying = V_FOG;
    reference.Draw(RefMesh(wall, {RefIdentity()}, viewProj, fogged), wallState, TexturedShader(&refTexture[0]));
    RefState paneState = RefFrameOp(7, fogColour);
    paneState.cull = REF_CULL_CCW;
    paneState.fogVarying = V_FOG;
    reference.Draw(RefMesh(pane, {RefIdentity()}, viewProj, fogged), paneState, TexturedShader(&refTexture[1]));
    Check("fog", reference, DrawFrame({paneModel, wallModel}));
}

// A material file whose technique draws with a hand-assembled ps_1_1
// program (tex t0; mov r0, t0: the texture as it is), on a geoset skinned
// over two bone groups: an upright bar whose upper half its second group
// bends over.  The file's fixed-function layers would draw the bar flat
// white, so the picture shows that the technique ran.
TEST_F(DxScene, MaterialFileProgramOnSkinnedGeoset) {
    const double farDist = 64;
    const double hw = farDist * 0.3, hh = hw * SCENE_HEIGHT / SCENE_WIDTH;
    GrRect rect = {(float)-hw, (float)-hh, (float)hw, (float)hh};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, (float)farDist);
    MathVec3 eye = {1.5f, 2.0f, -6.0f}, target = {0, 1.2f, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    RefMatrix viewProj = RefMul(RefLookAt({1.5, 2.0, -6.0}, {0, 1.2, 0}, {0, 1, 0}),
                                RefPerspective(-hw, -hh, hw, hh, farDist));

    RefTexture refTexture;
    HGrTexture texture = Texture(PatternTexels(0x90, false), &refTexture);
    refTexture.clampU = refTexture.clampV = true;
    ZmatDx9sOptions program;
    program.pixelTokens = {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000001, 0x800F0000, 0xB0E40000, 0x0000FFFF};
    // Sampler 0: clamped, magnified and minified linearly.
    program.samplerBlock = {0x66, 3, 3, 2, 2};
    program.passVertexShader = 2;
    program.coordFlags = {0};
    program.passStates = {};
    std::vector<uint8_t> file = ZmatFile({ZmatGrmtChunk(ZmatGrmt()), ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, -1}}),
                                          ZmatDx9sChunk(program).bytes});
    HGrMaterial material =
        Keep(GrMaterialCreateFromData((unsigned)file.size(), file.data(), 1, &texture, 0, nullptr, 0));
    ASSERT_NE(nullptr, material);

    // The lower half in group 0, the upper in group 1, both about the
    // bend at y = 1; the upper half's transform turns it about z there.
    Mesh bar;
    AddBox(&bar, {-0.4, 0, -0.4}, {0.4, 1, 0.4}, 0);
    AddBox(&bar, {-0.4, 1, -0.4}, {0.4, 2, 0.4}, 1);
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TEXCOORD0;
    std::vector<uint8_t> bytes = Pack(bar, fvf);
    std::vector<uint16_t> indices = bar.indices;
    const unsigned groupTransforms[2] = {1, 1}, transformList[2] = {0, 1};
    HGrGeoset geoset = Keep(GrGeosetCreateGroups((unsigned)bar.vertices.size(), fvf, bytes.data(),
                                                 (unsigned)indices.size(), indices.data(), 2, groupTransforms, 2,
                                                 transformList, 0));
    ASSERT_NE(nullptr, geoset);
    const void* geometry = geoset;
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    ASSERT_NE(nullptr, model);
    m_models.push_back(model);
    GrModelBindTransform(model);
    std::vector<RefMatrix> bones = {
        RefTranslation(-0.8, -0.5, 0.5),
        RefMul(RefMul(RefMul(RefTranslation(0, -1, 0), RefRotation({0, 0, 1}, -0.7)), RefTranslation(0, 1, 0)),
               RefTranslation(-0.8, -0.5, 0.5)),
    };
    for (unsigned g = 0; g < 2; ++g) {
        GrMatrix m = ToGr(bones[g]);
        GrTransformLoadMatrix(GR_TRANSFORM_WORLD, &m);
        GrModelStoreWorldTransform(model, g);
    }

    RefTarget reference(SCENE_WIDTH, SCENE_HEIGHT, CLEAR);
    RefState state;
    state.cull = REF_CULL_CCW;
    reference.Draw(RefMesh(bar, bones, viewProj,
                           [](const SceneVertex& s, const RefVec3&, const RefVec3&, double* v) {
                               v[V_U] = s.u;
                               v[V_V] = s.v;
                           }),
                   state, [&refTexture](const double* v) { return refTexture.Sample(v[V_U], v[V_V]); });
    Check("program_skinned", reference, DrawFrame({model}));
}
