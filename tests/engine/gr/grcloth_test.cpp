// Cloth: the writer registry's shared keys, the fixed step (0.1 s is one
// step), placement on the model, a root jump that carries the cloth along
// at rest, rest lengths that follow the root's scale, the three colliders,
// normals and their bit-trick normalisation, levels of detail, soft
// locking, interpolated and double-sided output and the global switch.
// Data from model files that is out of range is refused with a log line,
// never an assertion.  Meshes are small grids built here.
#include "engine/gr/grcloth.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// One texture set: 32-byte output vertices.
struct Out1 {
    MathVec3 p, n;
    float u, v;
};

// A grid of cols x rows vertices at (c, -r, 0), texture (c, r); the top
// row first, so locking cols vertices hangs the grid from its top edge.
struct Grid {
    // Make hands this layout to GrClothCreate: five floats a vertex, position then texture. The
    // loops test r + 1 < rows rather than r < rows - 1, so an unsigned count of 0 cannot wrap
    // round.
    Grid(unsigned cols, unsigned rows) : cols(cols), rows(rows) {
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < cols; ++c)
                vertices.insert(vertices.end(), {(float)c, -(float)r, 0.0f, (float)c, (float)r});
        for (unsigned r = 0; r + 1 < rows; ++r)
            for (unsigned c = 0; c + 1 < cols; ++c) {
                // The corners of one cell: a and b on the upper row, d and e below them. Both
                // triangles wind the same way, so both cross products point along +z. The first
                // cell of a 2 x 3 grid gives 0, 2, 1 and 1, 2, 3.
                uint16_t a = (uint16_t)(r * cols + c), b = (uint16_t)(a + 1), d = (uint16_t)(a + cols),
                         e = (uint16_t)(d + 1);
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < cols; ++c) {
                // Each vertex is tied to its right and lower neighbours, so no edge is listed
                // twice, and rest grows by one for every two entries in pairs. A 2 x 3 grid gets 3
                // + 4 = 7 constraints. The length 1 is the grid spacing, so an undisturbed grid
                // already satisfies them.
                uint16_t a = (uint16_t)(r * cols + c);
                if (c + 1 < cols)
                    pairs.insert(pairs.end(), {a, (uint16_t)(a + 1)}), rest.push_back(1.0f);
                if (r + 1 < rows)
                    pairs.insert(pairs.end(), {a, (uint16_t)(a + cols)}), rest.push_back(1.0f);
            }
    }
    unsigned count() const { return cols * rows; }
    MathVec3 at(unsigned v) const { return {vertices[5 * v], vertices[5 * v + 1], vertices[5 * v + 2]}; }
    unsigned cols, rows;
    std::vector<float> vertices;
    std::vector<uint16_t> indices, pairs;
    std::vector<float> rest;
};

// A test makes a cloth, puts it on a model with Wear, advances it and then reads either the
// simulated points in m_cps or the drawn vertices from Output. Tests that create a cloth without
// Make must add it to m_cloths themselves, or TearDown will not close it.
class GrClothTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        BareDevice();
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        HGrTexture none = nullptr;
        unsigned op = GR_TEXOP_LOAD;
        m_material = GrMaterialCreate(1, &none, &op, nullptr, nullptr, nullptr, 0, 2);
        ASSERT_TRUE(m_material);
    }
    void TearDown() override {
        // The switch is global, so a test that stops while it is off would otherwise leave the
        // following tests with cloths that neither move nor draw.
        GrClothSetGlobalValue(1);
        for (HGrModel m : m_models)
            HandleClose(m);
        for (HGrCloth h : m_cloths)
            HandleClose(h);
        HandleClose(m_material);
        GrTest::TearDown();
    }
    HGrCloth Make(const Grid& g, unsigned locked, unsigned flags = 0, bool constraints = true,
                  const uint32_t* groups = nullptr, unsigned groupCount = 1) {
        HGrCloth h = GrClothCreate(1, g.count(), g.vertices.data(), (unsigned)g.indices.size(), g.indices.data(),
                                   locked, groups, groupCount, nullptr, 0, nullptr, flags);
        if (!h) {
            // An ASSERT macro returns without a value and so cannot be used in a function that
            // returns a handle; the failure is recorded and null returned instead.
            ADD_FAILURE() << "cloth not created";
            return nullptr;
        }
        m_cloths.push_back(h);
        // Tests that pass false either want free vertices that nothing but acceleration moves, or
        // set their own pairs afterwards.
        if (constraints) {
            EXPECT_TRUE(GrClothSetConstraints(h, 0, (unsigned)g.rest.size(), g.pairs.data(), g.rest.data()));
        }
        return h;
    }
    // A model wearing the cloth, every world transform at the identity.
    HGrModel Wear(HGrCloth cloth) {
        const void* geometry = cloth;
        HGrModel m = GrModelCreate(1, &geometry, &m_material, nullptr, nullptr);
        EXPECT_TRUE(m);
        m_models.push_back(m);
        Place(m, nullptr);
        return m;
    }
    // Stores world (null: the identity) as every world transform of m.
    static void Place(HGrModel m, const GrMatrix* world) {
        if (world)
            GrTransformLoadMatrix(GR_TRANSFORM_WORLD, world);
        else
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        // The matrix goes through the shared world transform, which keeps its value after the
        // call. Every slot gets the same matrix, so the model moves as one body.
        GrModel* ptr = IGrModelResolve(m);
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(m, w);
    }
    static GrMatrix Translation(float x, float y, float z) {
        GrMatrix m;
        GrMatrixIdentity(&m);
        m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
        return m;
    }
    static void Advance(HGrCloth h, HGrModel m, float dt, MathVec3 a = {0, 0, 0}, unsigned iterations = 1) {
        GrClothAdvance(h, dt, iterations, m, 0, &a, 1.0f);
    }
    // Output with the given draw matrices (null: one identity).
    static std::vector<Out1> Output(GrCloth* c, std::vector<uint16_t>* indices = nullptr,
                                    const GrMatrix* world = nullptr) {
        GrMatrix identity;
        GrMatrixIdentity(&identity);
        std::vector<Out1> v(c->GetVertexCount());
        std::vector<uint16_t> i(c->GetIndexCount());
        // The start value 7 differs from the expected 1, so the check below proves that the call
        // set it, even when the global switch leaves no vertices to write.
        unsigned pretransformed = 7;
        c->OutputVertices((unsigned)v.size(), v.data(), c->GetVertexFvf(), (unsigned)i.size(), i.data(),
                          world ? world : &identity, &identity, &pretransformed, 0);
        EXPECT_EQ(pretransformed, 1u);
        if (indices)
            *indices = i;
        return v;
    }

    HGrMaterial m_material = nullptr;
    std::vector<HGrModel> m_models;
    std::vector<HGrCloth> m_cloths;
};

TEST_F(GrClothTest, WritersShareKeysButNotIdentities) {
    struct {
        unsigned n, negate;
        bool found;
    } cases[] = {{1, 0, true}, {2, 0, true}, {1, 1, true}, {4, 0, true}, {2, 1, true},
                 {4, 1, true}, {0, 0, false}, {5, 0, false}, {3, 2, false}};
    for (auto& k : cases) {
        const ClothVertexWriter* w = IGrClothFindWriter(k.n, k.negate);
        ASSERT_EQ(w != nullptr, k.found) << k.n << " " << k.negate;
        if (w) {
            EXPECT_EQ(w->m_n, k.n);
            EXPECT_EQ(w->m_negate, k.negate);
        }
    }
    // (2, 0) and (1, 1) share key 2: one copies two pairs, the other
    // negates with one pair.
    const MathVec3 p = {1, 2, 3}, n = {0.5f, -1, 0};
    const float uv[4] = {7, 8, 9, 10};
    float out[10] = {};
    IGrClothFindWriter(2, 0)->Write(out, &p, &n, uv, 1);
    EXPECT_EQ(std::vector<float>(out, out + 10), (std::vector<float>{1, 2, 3, 0.5f, -1, 0, 7, 8, 9, 10}));
    // Clearing first makes the two zeros at the end of the next result proof that the second
    // writer stops after one pair.
    memset(out, 0, sizeof out);
    IGrClothFindWriter(1, 1)->Write(out, &p, &n, uv, 1);
    EXPECT_EQ(std::vector<float>(out, out + 10), (std::vector<float>{1, 2, 3, -0.5f, 1, 0, 7, 8, 0, 0}));

    std::vector<float> three(Grid(2, 2).count() * 11, 0.0f);
    HGrCloth h = GrClothCreate(3, 4, three.data(), 0, nullptr, 0, nullptr, 1, nullptr, 0, nullptr, 0);
    ASSERT_TRUE(h);
    m_cloths.push_back(h);
    EXPECT_STREQ(static_cast<const HandleRec*>(static_cast<const void*>(h))->typeName, "HGrCloth");
    EXPECT_EQ(IGrClothResolve(h)->m_vertexSize, 48u);
    EXPECT_EQ(IGrClothResolve(h)->GetVertexFvf(), (unsigned)(GR_FVF_POSITION | GR_FVF_NORMAL | 0x700));
}

TEST_F(GrClothTest, OneFixedStepPerAdvanceAndInterpolatedOutput) {
    Grid g(2, 3);
    // Without constraints the free vertices 2 to 5 simply fall, so their heights can be worked out
    // by hand.
    HGrCloth h = Make(g, 2, 0, false);
    HGrModel m = Wear(h);
    GrCloth* c = IGrClothResolve(h);
    const MathVec3 gravity = {0, -9, 0};
    // The step is 1/30 s, so one step from rest moves a vertex by a h^2 = 9 / 900 = 0.01.
    const float h2 = 1.0f / 900.0f;

    // The first advance places the cloth and leaves it at rest.
    Advance(h, m, 0.1f, gravity);
    EXPECT_EQ(c->m_placementPending, 0u);
    EXPECT_NEAR(c->m_cps[0].current[4].y, -2.0f - 9 * h2, 1e-6f);
    // Equal previous and current positions mean no velocity, so the 0.01 fallen here is not
    // carried into the next step.
    EXPECT_EQ(c->m_cps[0].previous[4].y, c->m_cps[0].current[4].y);
    EXPECT_EQ(c->m_cps[0].current[0].y, 0.0f);             // locked

    // 0.1 s is one step from rest: a h^2 more, not the 1 + 2 + 3 of three.
    Advance(h, m, 0.1f, gravity);
    EXPECT_NEAR(c->m_cps[0].current[4].y, -2.0f - 2 * 9 * h2, 1e-6f);
    // The time beyond one step is dropped: 0.1 s is three steps long, yet nothing is kept for
    // later.
    EXPECT_EQ(c->m_stepTimer, 0.0f);

    // With the timer at 0 the next advance steps, the one after waits.
    Advance(h, m, 0.01f, gravity);
    float y = c->m_cps[0].current[4].y, yPrev = c->m_cps[0].previous[4].y;
    EXPECT_LT(y, yPrev);
    // The timer counts down to the next step: 0.0333 - 0.01 leaves about 0.0233, and another 0.01
    // s leaves 0.0133, still above 0, so that advance moves nothing.
    EXPECT_NEAR(c->m_stepTimer, 1.0f / 30 - 0.01f, 1e-6f);
    Advance(h, m, 0.01f, gravity);
    EXPECT_EQ(c->m_cps[0].current[4].y, y);
    Advance(h, m, 0.000000001f, gravity);
    EXPECT_NEAR(c->m_stepTimer, 1.0f / 30 - 0.02f, 1e-6f);

    // Drawn 0.02 s after the step: 0.6 of the way from the step before.
    std::vector<uint16_t> indices;
    std::vector<Out1> v = Output(c, &indices);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(indices, g.indices);
    // About 0.0133 s of the 0.0333 s step remain, so the newer position has the weight 1 - 0.4 =
    // 0.6.
    EXPECT_NEAR(v[4].p.y, yPrev + (y - yPrev) * 0.6f, 1e-5f);
    EXPECT_EQ(v[0].p.x, 0.0f);
    EXPECT_EQ(v[1].p.x, 1.0f);
    EXPECT_EQ(v[5].u, 1.0f);
    EXPECT_EQ(v[5].v, 2.0f);
    // Drawing neither steps nor moves anything.
    std::vector<Out1> again = Output(c);
    EXPECT_EQ(memcmp(again.data(), v.data(), v.size() * sizeof(Out1)), 0);

    // Locked vertices follow the draw's matrix of their group directly.
    GrMatrix moved = Translation(0, 0, 5);
    std::vector<Out1> shifted = Output(c, nullptr, &moved);
    // The model's stored transform is still the identity, so the 5 can only come from the draw's
    // matrix. Vertex 4 is free and has to come along too, without an advance.
    EXPECT_EQ(shifted[1].p.z, 5.0f);
    EXPECT_NEAR(shifted[4].p.z, 5.0f, 1e-5f);
}

TEST_F(GrClothTest, PlacementJumpsAndScale) {
    Grid g(2, 3);
    HGrCloth h = Make(g, 2);
    HGrModel m = Wear(h);
    GrCloth* c = IGrClothResolve(h);
    GrMatrix at = Translation(5, 0, 0);
    Place(m, &at);
    Advance(h, m, 0.05f);
    for (unsigned v = 0; v < g.count(); ++v) {
        EXPECT_NEAR(c->m_cps[0].current[v].x, g.at(v).x + 5, 1e-2f) << v;
        EXPECT_NEAR(c->m_cps[0].current[v].y, g.at(v).y, 1e-2f) << v;
    }
    // The bound is kept in the root's space.
    EXPECT_NEAR(c->m_bound.m_center.x, 0.5f, 1e-2f);
    // The grid spans x 0 to 1 and y 0 to -2 around its root. A bound in world space would have its
    // centre at x 5.5.
    EXPECT_NEAR(c->m_bound.m_center.y, -1.0f, 1e-2f);

    // 50 units in one step: the cloth comes along, unstretched and at rest.
    GrMatrix jumped = Translation(55, 0, 0);
    Place(m, &jumped);
    Advance(h, m, 0.05f);
    for (unsigned v = 0; v < g.count(); ++v) {
        EXPECT_NEAR(c->m_cps[0].current[v].x, g.at(v).x + 55, 1e-2f) << v;
        EXPECT_EQ(c->m_cps[0].previous[v].x, c->m_cps[0].current[v].x);
    }
    // 30 units is a move, not a jump: the free vertices trail behind.
    GrMatrix moved = Translation(85, 0, 0);
    Place(m, &moved);
    Advance(h, m, 0.05f);
    // Vertex 0 is locked and lands exactly on its new place. Vertex 4 is in the same column, so
    // its rest place is also x = 85, and it must lag by more than one unit.
    EXPECT_EQ(c->m_cps[0].current[0].x, 85.0f);
    EXPECT_LT(c->m_cps[0].current[4].x, 85.0f - 1.0f);
    EXPECT_NE(c->m_cps[0].previous[4].x, c->m_cps[0].current[4].x);

    // Scale 2 at placement doubles the rest lengths; 3 later makes them 3.
    HGrCloth scaled = Make(g, 2);
    HGrModel sm = Wear(scaled);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2.0f);
    GrModelStoreWorldTransform(sm, 0);
    Advance(scaled, sm, 0.05f);
    GrCloth* s = IGrClothResolve(scaled);
    for (const ClothConstraint& k : s->m_cps[0].constraints)
        EXPECT_NEAR(k.restLength, 2.0f, 2e-2f);          // the scale is an estimate
    EXPECT_NEAR(s->m_cps[0].current[5].x, 2.0f, 2e-2f);
    EXPECT_NEAR(s->m_cps[0].current[5].y, -4.0f, 2e-2f);
    // The scale is multiplied into the current matrix, so without the identity it would become 2 x
    // 3 = 6.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 3.0f);
    GrModelStoreWorldTransform(sm, 0);
    Advance(scaled, sm, 0.05f);
    // The new length is the original 1 times the scale 3; scaling the already doubled length again
    // would give 6.
    EXPECT_NEAR(s->m_cps[0].constraints[0].restLength, 3.0f, 3e-2f);
}

TEST_F(GrClothTest, CollidersPushFreeVerticesOut) {
    // Vertex 0 locked far above; vertex 1 is the one tested.
    struct {
        // Each collider has its centre at the origin and radius 1. Sphere and cylinder ease a
        // vertex out: from 0.5 it goes to 0.8, covering 0.3 of the 0.5 to the surface. The plane
        // moves it all the way, from y -2 to 0, whatever the radius. The cylinder runs one way
        // from its centre, so the point at y -2, behind it, is left alone.
        unsigned type;
        MathVec3 start, direction, want;
    } cases[] = {
        {GR_CLOTH_COLLIDER_SPHERE, {0.5f, 0, 0}, {0, 1, 0}, {0.8f, 0, 0}},
        {GR_CLOTH_COLLIDER_SPHERE, {0, 3, 0}, {0, 1, 0}, {0, 3, 0}},
        {GR_CLOTH_COLLIDER_PLANE, {3, -2, 1}, {0, 1, 0}, {3, 0, 1}},
        {GR_CLOTH_COLLIDER_PLANE, {3, 2, 1}, {0, 1, 0}, {3, 2, 1}},
        {GR_CLOTH_COLLIDER_CYLINDER, {0.5f, 2, 0}, {0, 2, 0}, {0.8f, 2, 0}},
        {GR_CLOTH_COLLIDER_CYLINDER, {0.5f, -2, 0}, {0, 2, 0}, {0.5f, -2, 0}},
    };
    for (auto& k : cases) {
        const float vertices[15] = {0, 50, 0, 0, 0, k.start.x, k.start.y, k.start.z, 0, 0, 40, 40, 40, 0, 0};
        const uint16_t tri[3] = {0, 1, 2};
        HGrCloth h = GrClothCreate(1, 3, vertices, 3, tri, 1, nullptr, 1, nullptr, 0, nullptr, 0);
        ASSERT_TRUE(h);
        m_cloths.push_back(h);
        MathVec3 centre = {0, 0, 0};
        ASSERT_TRUE(GrClothAddCollider(h, k.type, 0, &centre, &k.direction, 1.0f));
        HGrModel m = Wear(h);
        Advance(h, m, 0.05f);
        const MathVec3& p = IGrClothResolve(h)->m_cps[0].current[1];
        // The axis is normalised by an estimate.
        EXPECT_NEAR(p.x, k.want.x, 2e-2f) << k.type;
        EXPECT_NEAR(p.y, k.want.y, 2e-2f) << k.type;
        EXPECT_NEAR(p.z, k.want.z, 2e-2f) << k.type;
    }
}

TEST_F(GrClothTest, NormalsAndTheirNormalisation) {
    // One triangle, locked or free (the root is then group 0); its cross
    // product has squared length 1 or 4, for which the estimate's factor is
    // exactly 1 or 0.5.
    struct {
        float legX;
        unsigned flags, locked;
        float wantZ;
    } cases[] = {{1, GR_CLOTH_NORMALIZE, 3, 1.0f}, {2, GR_CLOTH_NORMALIZE, 3, 1.0f}, {2, 0, 3, 2.0f},
                 {2, GR_CLOTH_NORMALIZE, 0, 1.0f}};
    for (auto& k : cases) {
        // With legs of legX along x and 1 along y the cross product is (0, 0, legX). Leg 2 gives
        // squared length 4, and the factor 0.5 brings 2 back to 1; without the normalise flag the
        // 2 remains.
        const float vertices[15] = {0, 0, 0, 0, 0, k.legX, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        const uint16_t tri[3] = {0, 1, 2};
        HGrCloth h = GrClothCreate(1, 3, vertices, 3, tri, k.locked, nullptr, 1, nullptr, 0, nullptr, k.flags);
        ASSERT_TRUE(h);
        m_cloths.push_back(h);
        HGrModel m = Wear(h);
        Advance(h, m, 0.05f);
        GrCloth* c = IGrClothResolve(h);
        for (unsigned v = 0; v < 3; ++v) {
            EXPECT_EQ(c->m_normals[v].x, 0.0f);
            EXPECT_EQ(c->m_normals[v].y, 0.0f);
            EXPECT_EQ(c->m_normals[v].z, k.wantZ) << k.legX << " " << k.flags;
        }
    }
}

TEST_F(GrClothTest, ZeroRestLengthPullsNothing) {
    Grid g(2, 2);
    HGrCloth h = Make(g, 2, 0, false);
    // Vertices 2 and 3 share a pair of length 0, and only vertex 2 hangs from a locked one. If the
    // zero pair acted, it would draw the two together or divide by zero, so vertex 3 keeping x = 1
    // shows that it is skipped.
    const uint16_t pairs[4] = {2, 3, 0, 2};
    const float rest[2] = {0.0f, 1.0f};
    ASSERT_TRUE(GrClothSetConstraints(h, 0, 2, pairs, rest));
    HGrModel m = Wear(h);
    for (int k = 0; k < 3; ++k)
        Advance(h, m, 0.05f, {0, -9, 0}, 4);
    const GrCloth* c = IGrClothResolve(h);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_TRUE(isfinite(c->m_cps[0].current[v].x) && isfinite(c->m_cps[0].current[v].y)) << v;
    }
    EXPECT_NEAR(c->m_cps[0].current[3].x, 1.0f, 1e-6f);
}

TEST_F(GrClothTest, DoubleSidedOutputAndTheGlobalSwitch) {
    Grid g(2, 2);
    HGrCloth h = Make(g, 2, GR_CLOTH_DOUBLE_SIDED);
    HGrModel m = Wear(h);
    GrCloth* c = IGrClothResolve(h);
    Advance(h, m, 0.05f);
    Advance(h, m, 0.05f);
    EXPECT_EQ(c->GetVertexCount(), 8u);
    EXPECT_EQ(c->GetIndexCount(), 12u);
    std::vector<uint16_t> i;
    std::vector<Out1> v = Output(c, &i);
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k + 4].p.x, v[k].p.x);
        EXPECT_EQ(v[k + 4].p.y, v[k].p.y);
        EXPECT_EQ(v[k + 4].n.z, 0.0f - v[k].n.z);
        // A zero normal would pass the negation check above without proving anything.
        EXPECT_NE(v[k].n.z, 0.0f);
    }
    for (unsigned t = 0; t < 6; t += 3) {
        // The back triangles refer to the second copy of the vertices and run in reverse order to
        // face the other way: front 0, 2, 1 becomes 5, 6, 4.
        EXPECT_EQ(i[6 + t], i[t + 2] + 4);
        EXPECT_EQ(i[6 + t + 1], i[t + 1] + 4);
        EXPECT_EQ(i[6 + t + 2], i[t] + 4);
    }

    // Switched off: nothing moves, nothing is drawn; back on, it goes on.
    float timer = c->m_stepTimer;
    std::vector<MathVec3> before(c->m_cps[0].current, c->m_cps[0].current + 4);
    GrClothSetGlobalValue(0);
    EXPECT_EQ(c->GetVertexCount(), 0u);
    EXPECT_EQ(c->GetIndexCount(), 0u);
    EXPECT_TRUE(Output(c).empty());
    // This would move the free vertices at once if the switch were ignored; the same call further
    // down, with the switch back on, does lower vertex 3.
    Advance(h, m, 1.0f, {0, -100, 0});
    EXPECT_EQ(c->m_stepTimer, timer);
    EXPECT_EQ(memcmp(before.data(), c->m_cps[0].current, sizeof(MathVec3) * 4), 0);
    GrClothSetGlobalValue(1);
    EXPECT_EQ(c->GetVertexCount(), 8u);
    Advance(h, m, 1.0f, {0, -100, 0});
    EXPECT_LT(c->m_cps[0].current[3].y, before[3].y);
}

TEST_F(GrClothTest, LevelsOfDetailAndSoftLock) {
    Grid g(2, 3);
    // Soft locking skins free vertices as well, so groups covers all six vertices, not just the
    // two locked ones.
    std::vector<uint32_t> groups(6, 0);
    HGrCloth h = Make(g, 2, GR_CLOTH_SOFT_LOCK, true, groups.data());
    GrCloth* c = IGrClothResolve(h);
    // Level 1: the top two rows; each of the bottom vertices continues its
    // column one row further down (2 q[r1] - q[r0]).
    const uint16_t lod1[6] = {0, 2, 1, 1, 2, 3};
    // Each of the 6 - 4 = 2 vertices missing from level 1 has three weights and three indexes. The
    // weights of a vertex add up to 1, so shifting the whole cloth shifts the derived vertex
    // equally.
    const float weights[6] = {-1, 2, 0, -1, 2, 0};
    const uint16_t weightIndexes[6] = {0, 2, 0, 1, 3, 1};
    ASSERT_TRUE(GrClothSetLod1Mesh(h, 4, 6, lod1, weights, weightIndexes));
    const uint16_t lodPairs[8] = {0, 1, 0, 2, 1, 3, 2, 3};
    const float lodRest[4] = {1, 1, 1, 1};
    ASSERT_TRUE(GrClothSetConstraints(h, 1, 4, lodPairs, lodRest));
    // One weight for each free vertex, so entry 0 belongs to vertex 2: vertices 2 and 3 are drawn
    // on the skin, 4 and 5 as simulated.
    const float soft[4] = {1, 1, 0, 0};
    ASSERT_TRUE(GrClothSetVertexWeights(h, 4, soft));
    HGrModel m = Wear(h);

    GrClothSetLod(h, 5);                                   // lowered to 1
    EXPECT_EQ(c->m_lodLevel, 1u);
    EXPECT_EQ(c->GetVertexCount(), 4u);
    EXPECT_EQ(c->GetIndexCount(), 6u);
    EXPECT_EQ(c->m_normals.Count(), 4u);
    for (int k = 0; k < 5; ++k)
        Advance(h, m, 0.05f, {3, 0, 0});
    std::vector<MathVec3> q(c->m_cps[1].current, c->m_cps[1].current + 4);
    // Vertex 3 has soft weight 1 and still moves here from its rest x of 1: the weight affects the
    // drawn vertices, not the simulated ones.
    EXPECT_GT(q[3].x, 1.0f);

    GrClothSetLod(h, 0);
    EXPECT_EQ(c->m_lodLevel, 0u);
    EXPECT_EQ(c->m_stepTimer, 0.0f);
    for (unsigned v = 0; v < 4; ++v)
        EXPECT_EQ(c->m_cps[0].current[v].x, q[v].x);
    // Vertex 5 has weights -1, 2, 0 on vertices 1, 3, 1. If q[3].x were 1.2 and the locked q[1].x
    // is 1, it would be placed at 2.4 - 1 = 1.4.
    EXPECT_NEAR(c->m_cps[0].current[5].x, 2 * q[3].x - q[1].x, 1e-5f);
    EXPECT_NEAR(c->m_cps[0].current[5].y, 2 * q[3].y - q[1].y, 1e-5f);

    // Weight 1: exactly on the skinned rest position; weight 0: simulated.
    for (int k = 0; k < 3; ++k)
        Advance(h, m, 0.05f, {3, 0, 0});
    GrMatrix world = Translation(0, 0, 2);
    std::vector<Out1> v = Output(c, nullptr, &world);
    EXPECT_NEAR(v[2].p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v[2].p.y, -1.0f, 1e-5f);
    EXPECT_NEAR(v[3].p.z, 2.0f, 1e-5f);
    EXPECT_GT(v[5].p.x, 1.0f + 0.01f);
}

TEST_F(GrClothTest, OutOfRangeDataIsRefusedWithALogLine) {
    Grid g(2, 3);
    AssertCapture capture;
    const uint16_t badIndex[3] = {0, 1, 6};
    const uint32_t badGroups[2] = {0, 1};
    // Each row breaks one limit: zero or five texture sets, seven locked of six vertices, an index
    // past the end, an index count not divisible by 3, a group past the end, and 2 x 40000
    // double-sided vertices, more than 16-bit indices can reach. That last count also exceeds the
    // vertex data passed, so the refusal must come before the vertices are read.
    struct {
        unsigned texSets, count;
        unsigned indexCount;
        const uint16_t* indices;
        unsigned locked;
        const uint32_t* groups;
        unsigned flags;
    } creates[] = {
        {0, 6, 6, g.indices.data(), 2, nullptr, 0},
        {5, 6, 6, g.indices.data(), 2, nullptr, 0},
        {1, 6, 6, g.indices.data(), 7, nullptr, 0},
        {1, 6, 3, badIndex, 2, nullptr, 0},
        {1, 6, 5, g.indices.data(), 2, nullptr, 0},
        {1, 6, 6, g.indices.data(), 2, badGroups, 0},
        {1, 40000, 6, g.indices.data(), 2, nullptr, GR_CLOTH_DOUBLE_SIDED},
    };
    for (auto& k : creates) {
        // A fresh log for each row, so that a line from an earlier refusal cannot satisfy the
        // check.
        TestLogLines log;
        EXPECT_EQ(GrClothCreate(k.texSets, k.count, g.vertices.data(), k.indexCount, k.indices, k.locked, k.groups, 1,
                                nullptr, 0, nullptr, k.flags),
                  nullptr);
        EXPECT_TRUE(log.Saw(L"refused")) << k.texSets << " " << k.count << " " << k.locked;
    }

    HGrCloth h = Make(g, 2);
    GrCloth* c = IGrClothResolve(h);
    unsigned constraints = c->m_cps[0].constraints.Count();
    const uint16_t badPair[2] = {1, 6};
    const float one = 1.0f;
    EXPECT_FALSE(GrClothSetConstraints(h, 0, 1, badPair, &one));
    EXPECT_FALSE(GrClothSetConstraints(h, 1, 1, g.pairs.data(), &one));     // no level 1 yet
    EXPECT_EQ(c->m_cps[0].constraints.Count(), constraints);

    const uint16_t lod1[3] = {0, 2, 1};
    const float w[6] = {1, 0, 0, 1, 0, 0};
    const uint16_t badWeight[6] = {0, 0, 0, 0, 4, 0};
    const uint16_t goodWeight[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_FALSE(GrClothSetLod1Mesh(h, 4, 3, lod1, w, badWeight));
    EXPECT_FALSE(GrClothSetLod1Mesh(h, 7, 3, lod1, w, goodWeight));
    // The weight lists hold six entries, while a single vertex would leave 5 x 3 = 15 to read, so
    // the count has to be refused before the lists are used.
    EXPECT_FALSE(GrClothSetLod1Mesh(h, 1, 3, lod1, w, goodWeight));          // fewer than the locked
    const uint16_t lodBad[3] = {0, 2, 4};
    EXPECT_FALSE(GrClothSetLod1Mesh(h, 4, 3, lodBad, w, goodWeight));
    EXPECT_EQ(c->m_numLodLevels, 1u);
    // The same arguments with the faults removed are accepted, which shows that the earlier
    // refusals came from the faults and left no partial level behind.
    EXPECT_TRUE(GrClothSetLod1Mesh(h, 4, 3, lod1, w, goodWeight));
    EXPECT_FALSE(GrClothSetLod1Mesh(h, 4, 3, lod1, w, goodWeight));         // only once

    const float soft[4] = {0, 0, 0, 0};
    EXPECT_FALSE(GrClothSetVertexWeights(h, 3, soft));
    EXPECT_FALSE(GrClothSetVertexWeights(h, 4, soft));                       // groups only for the locked
    MathVec3 p = {0, 0, 0};
    EXPECT_FALSE(GrClothAddCollider(h, 3, 0, &p, &p, 1.0f));
    EXPECT_FALSE(GrClothAddCollider(h, 0, 1, &p, &p, 1.0f));
    EXPECT_EQ(c->m_colliders.Count(), 0u);
    EXPECT_EQ(capture.count(), 0u);
}

}  // namespace
