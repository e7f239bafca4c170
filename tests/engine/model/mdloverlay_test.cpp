// Effect overlay models: collision planes as clipped quads of 200000 units
// coloured by their layer's flags, paths as quads and flat strips, normal
// lines and group colours, size and light spheres, sound-emitter markers;
// types without data give no overlay but keep the type, type 0 closes the
// overlay; malformed paths and planes are logged, never asserted.
#include "engine/model/mdloverlay.h"

#include <math.h>
#include <string.h>

#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "tests/engine/model/mdltest.h"

namespace {

std::vector<uint8_t> Plane(float nx, float ny, float nz, float d) {
    TestBytes b;
    b.F32(nx).F32(ny).F32(nz).F32(d);
    return b.b;
}

std::vector<uint8_t> PathPoint(uint8_t flags, uint8_t kind, float x, float y, float z) {
    TestBytes b;
    b.U8(flags).U8(kind).U16(0).F32(x).F32(y).F32(z);
    return b.b;
}

class MdlOverlay : public MdlModelTest {
protected:
    void TearDown() override {
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        MdlModelTest::TearDown();
    }
    // A disk model whose file also holds its collision chunks.
    HModel Make(const TestMdlFile& f) {
        std::vector<uint8_t> bytes = f.Bytes();
        std::vector<uint8_t> collision = f.CollisionBytes();
        bytes.insert(bytes.end(), collision.begin() + 5, collision.end());
        std::wstring name = L"overlay" + std::to_wstring(++m_files) + L".mdl";
        std::wstring path = WriteDisk(name.c_str(), bytes);
        const MathVec3 origin = {0, 0, 0};
        HModel h = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        return h;
    }
    static GrModel* Overlay(HModel h) {
        CModel* m = ModelResolve(h);
        return m->m_grEffectModel ? IGrModelResolve(m->m_grEffectModel) : nullptr;
    }
    // Positions of a submodel's geoset.
    static std::vector<MathVec3> Positions(const GrSubmodel& s) {
        std::vector<MathVec3> out;
        if (!s.geoset)
            return out;
        const GrGeosetData* d = s.geoset->m_data;
        for (unsigned i = 0; i < d->m_vertexCount; ++i) {
            MathVec3 p;
            memcpy(&p, d->m_vertex.Ptr() + (size_t)i * d->m_vertexSize, 12);
            out.push_back(p);
        }
        return out;
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlOverlay, PlaneLayersBecomeClippedQuadsInTheirLayerColour) {
    TestMdlFile f = Drawable();
    // A floor alone; a floor and a wall at x = 100 that cut each other; a
    // plane whose normal is no unit vector.  Kinds 0 and 3 are collision
    // classes 12 and 4.
    f.planeSets = {{0, {Plane(0, 0, 1, 0)}},
                   {3, {Plane(0, 0, 1, 0), Plane(1, 0, 0, -100)}},
                   {1, {Plane(0, 0, 3, 1)}}};
    AssertCapture asserts;
    MdlLogLines log;
    HModel h = Make(f);
    ASSERT_TRUE(ModelIsReady(h));
    ModelSetEffectModel(h, 1);
    GrModel* gr = Overlay(h);
    ASSERT_TRUE(gr);
    ASSERT_EQ(2u, gr->m_submodel.Count());
    EXPECT_EQ(0x60CF6060u, gr->m_submodel[0].color);
    EXPECT_EQ(0x60FFFF00u, gr->m_submodel[1].color);
    EXPECT_EQ(0xD0000000u, gr->m_userValue);

    // One quad of 200000 units on a side in the plane z = 0.
    std::vector<MathVec3> quad = Positions(gr->m_submodel[0]);
    ASSERT_EQ(4u, quad.size());
    float lo = 0, hi = 0;
    for (const MathVec3& p : quad) {
        EXPECT_FLOAT_EQ(0, p.z);
        lo = fminf(lo, p.x), hi = fmaxf(hi, p.x);
    }
    EXPECT_FLOAT_EQ(200000, hi - lo);

    // The floor ends at the wall (x <= 100), the wall at the floor (z <= 0).
    std::vector<MathVec3> cut = Positions(gr->m_submodel[1]);
    ASSERT_EQ(8u, cut.size());
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_LE(cut[i].x, 100.01f) << i;
        EXPECT_LE(cut[4 + i].z, 0.01f) << i;
        EXPECT_NEAR(100, cut[4 + i].x, 0.01f) << i;
    }
    EXPECT_TRUE(log.saw(L"is no unit normal"));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MdlOverlay, TypesWithoutTheirDataGiveNoOverlayButKeepTheType) {
    TestMdlFile f = Drawable();
    TestMdlMesh mesh;
    mesh.positions.resize(3);
    mesh.positions[1].v[0] = 10;
    mesh.positions[2].v[1] = 10;
    mesh.indices = {0, 1, 2};
    f.geometry.collisionMeshes = {mesh};
    HModel h = Make(f);
    ASSERT_TRUE(ModelIsReady(h));
    CModel* m = ModelResolve(h);
    struct {
        unsigned type;
        unsigned submodels;                 // 0: no overlay
    } cases[] = {
        {3, 1},                             // the collision mesh; no paths, no planes
        {1, 0},                             // no planes
        {9, 0},                             // no lights
        {7, 1},                             // size record 0
        {8, 1},
        {5, 1},                             // normal lines of the triangle
        {6, 1},                             // group colours
        {10, 0},                            // no sound emitters
        {11, 0},                            // no such type
        {0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.type >= 1 && c.type <= 10, MdlTexSetEffectModel(m, c.type)) << c.type;
        EXPECT_EQ(c.type, m->m_overlayType);
        GrModel* gr = Overlay(h);
        EXPECT_EQ(c.submodels, gr ? gr->m_submodel.Count() : 0u) << c.type;
        EXPECT_EQ(c.type == 5 || c.type == 6, (m->m_state & MODEL_STATE_EFFECT_BONES) != 0) << c.type;
    }
    // The normal lines: two vertices per vertex, the second 4 units along
    // its normal.
    ModelSetEffectModel(h, 5);
    std::vector<MathVec3> lines = Positions(Overlay(h)->m_submodel[0]);
    ASSERT_EQ(6u, lines.size());
    const MdlGeoset& g = m->m_geom->m_geosets[0];
    MathVec3 normal;
    memcpy(&normal, g.vertices + 12, 12);
    EXPECT_FLOAT_EQ(lines[0].z + 4 * normal.z, lines[1].z);
}

TEST_F(MdlOverlay, LightsAndSoundEmittersHaveMarkers) {
    TestMdlFile f = Drawable();
    f.geometry.lights = {TestMdlLight()};
    f.sounds = {L"hum.wav"};
    TestMdlSoundEvent emitter;
    emitter.sequenceIndex = 0x10000;        // of no sequence: an emitter
    emitter.volume = 0;                     // range 1080
    f.skeleton.soundEvents = {emitter};
    HModel h = Make(f);
    ASSERT_TRUE(ModelIsReady(h));
    ModelSetEffectModel(h, 9);
    ASSERT_TRUE(Overlay(h));
    EXPECT_EQ(1u, Overlay(h)->m_submodel.Count());
    ModelSetEffectModel(h, 10);
    ASSERT_TRUE(Overlay(h));
    EXPECT_EQ(2u, Overlay(h)->m_submodel.Count());     // a box and a sphere
    float reach = 0;
    for (const MathVec3& p : Positions(Overlay(h)->m_submodel[1]))
        reach = fmaxf(reach, p.x);
    EXPECT_NEAR(1080, reach, 1);
}

TEST_F(MdlOverlay, PathsBecomeQuadsAndFlatStrips) {
    TestMdlFile f = Drawable();
    f.hasCollisionRecords = true;
    f.collisionRecords = {PathPoint(0, 0, 0, 0, 0),     PathPoint(0x2, 0, 100, 0, 0),
                          PathPoint(0x1, 0, 50, 50, 0), PathPoint(0, 3, 0, 100, 10),
                          PathPoint(0x2, 3, 100, 100, 10),
                          PathPoint(0, 0, 0, 0, 0)};    // a path start with nothing after it
    AssertCapture asserts;
    MdlLogLines log;
    HModel h = Make(f);
    ASSERT_TRUE(ModelIsReady(h));
    ModelSetEffectModel(h, 2);
    GrModel* gr = Overlay(h);
    ASSERT_TRUE(gr);
    ASSERT_EQ(2u, gr->m_submodel.Count());
    // Kind 0: from 100 below to 100 above; other kinds: 25 below to the path.
    struct {
        unsigned submodel;
        float low, high;
    } heights[] = {{0, -100, 100}, {1, -15, 10}};
    for (auto& k : heights) {
        std::vector<MathVec3> q = Positions(gr->m_submodel[k.submodel]);
        ASSERT_EQ(4u, q.size());
        float lo = 1e9f, hi = -1e9f;
        for (const MathVec3& p : q)
            lo = fminf(lo, p.z), hi = fmaxf(hi, p.z);
        EXPECT_FLOAT_EQ(k.low, lo);
        EXPECT_FLOAT_EQ(k.high, hi);
    }
    ModelSetEffectModel(h, 4);
    gr = Overlay(h);
    ASSERT_TRUE(gr);
    ASSERT_EQ(3u, gr->m_submodel.Count());
    std::vector<MathVec3> strip = Positions(gr->m_submodel[0]);
    ASSERT_EQ(4u, strip.size());
    EXPECT_FLOAT_EQ(10, fabsf(strip[0].y));                  // half-width 10 across the path
    std::vector<MathVec3> square = Positions(gr->m_submodel[2]);
    ASSERT_EQ(4u, square.size());
    EXPECT_FLOAT_EQ(30, square[0].x);                         // the point at 50, side 40
    EXPECT_TRUE(log.saw(L"starts no segment"));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MdlOverlayGroups, ColourByMatrixCount) {
    struct {
        uint32_t value, colour;
    } cases[] = {{1, 0xFFFFFFFF}, {2, 0xFFFF0000}, {3, 0xFF00FF00}, {4, 0xFF0000FF}, {5, 0xFFFFFFFF}, {0, 0xFF0000FF}};
    for (auto& c : cases)
        EXPECT_EQ(c.colour, MdlTexGroupColor(c.value)) << c.value;
}

} // namespace
