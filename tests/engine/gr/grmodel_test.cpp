// Models and their render order: submodels over geosets and dynasets, the
// guards of a queued model (through the recording assertion hook), a model
// closed while queued, picking, merged geosets, the back end's matrix
// callbacks, and the draw batches read back from a bare device's render
// queue and compared with records built by hand.
#include "engine/gr/grmodel.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Builds small models from hand-made squares, queues them on a bare device and checks both the
// engine's own structures and the command records the render call leaves behind. The fixture sets
// a camera, keeps the handles it creates and binds each model before a test uses it. Render fills
// the device's queue, Batches groups the queue's records under their batch headers, and the tests
// compare those with expected values. The queue holds references to models until it is flushed, so
// a test flushes before it renders afresh or changes a queued model, and TearDown flushes before
// it closes handles.
struct P {
    float x, y, z;
};
// Matches GR_FVF_POSITION | GR_FVF_NORMAL: six floats, position first. Square hands an array of
// these to GrGeosetCreate as raw vertices, so the field order must agree with the format flags.
struct PN {
    float x, y, z, nx, ny, nz;
};

// Owns what the tests create, in two lists: models, and the geometry, materials and lights they
// are built from. Each test starts with the same frustum, view and an identity world transform.
class GrModelTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        m_device = BareDevice();
        // A camera at z = -10 looking along +z; far plane at z = 90.
        GrRect rect = {-2, -1, 2, 1};
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 100);
        MathVec3 eye = {0, 0, -10}, target = {0, 0, 0}, up = {0, 1, 0};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        // Model stores whatever the world stack holds at that moment, so the stack must be
        // identity before a test builds its first model.
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        // The flush must come first: closing a model that is still queued raises an assertion.
        // Models are then closed before the geometry and materials they were made from.
        IGrDeviceFlushQueues(m_device);
        for (HGrModel h : m_models)
            HandleClose(h);
        for (void* h : m_handles)
            HandleClose(h);
        m_models.clear();
        m_handles.clear();
        GrTest::TearDown();
    }
    template <class H>
    H Keep(H h) {
        // A null handle is returned but not recorded, so a failed creation is still visible to the
        // caller and TearDown doesn't try to close it.
        if (h)
            m_handles.push_back(h);
        return h;
    }
    // A square of side 2 h about (x, y, z), facing the camera, with normals;
    // its right edge dz deeper than its centre, its left edge dz nearer.
    HGrGeoset Square(float x, float y, float z, float h = 1.0f, float dz = 0.0f) {
        // With x = y = 0, z = 10 and the default h and dz, the corners are (-1,-1,10), (-1,1,10),
        // (1,1,10) and (1,-1,10). The normals point along -z, towards the eye.
        PN v[4] = {{x - h, y - h, z - dz, 0, 0, -1}, {x - h, y + h, z - dz, 0, 0, -1},
                   {x + h, y + h, z + dz, 0, 0, -1}, {x + h, y - h, z + dz, 0, 0, -1}};
        // Two triangles share the diagonal from corner 0 to corner 2. Tests that count triangles,
        // vertices or merged indexes rely on these totals of 2, 4 and 6.
        uint16_t i[6] = {0, 1, 2, 0, 2, 3};
        return Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL, v, 6, i, 0));
    }
    HGrMaterial Material(unsigned sortOrder, unsigned materialFlags = 0, bool lit = false) {
        return Keep(TestMaterial(sortOrder, materialFlags, lit));
    }
    // A model of one submodel per geometry, all with one material, bound to
    // the current frustum with identity world transforms.
    HGrModel Model(std::vector<const void*> geometry, HGrMaterial material) {
        // Creation reads one material per geometry entry, so the single handle is repeated to the
        // same length.
        std::vector<HGrMaterial> materials(geometry.size(), material);
        HGrModel m = GrModelCreate((unsigned)geometry.size(), geometry.data(), materials.data(), nullptr, nullptr);
        if (!m)
            return nullptr;
        m_models.push_back(m);
        // Takes the projection and view in force now. Like the other setters this is refused on a
        // queued model, so it has to happen before any Render.
        GrModelBindTransform(m);
        GrModel* ptr = IGrModelResolve(m);
        // The number of world slots depends on the geometry: a dynaset naming index 3 gives four
        // slots. Each slot is filled, so no submodel is left without a stored transform.
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(m, w);
        return m;
    }
    // The list may name a model twice; each mention queues it again and raises its reference count
    // by one. An empty list becomes a call with a count of zero.
    void Render(std::vector<HGrModel> models, unsigned flags = 0) {
        IGrDeviceRenderModels(m_device, (unsigned)models.size(), models.data(), flags);
    }
    static HGrMaterial TestMaterial(unsigned sortOrder, unsigned materialFlags, bool lit);

    GrDevice* m_device = nullptr;
    // A test that closes a model itself must take it out of this list first, or TearDown would
    // close the same handle a second time.
    std::vector<HGrModel> m_models;
    std::vector<void*> m_handles;
};

// Groups 1 to 3 and 12 to 14 take opaque materials (a loading layer), the
// others translucent ones (a blending layer); a layer that takes the diffuse
// colour makes the material lit.
HGrMaterial GrModelTest::TestMaterial(unsigned sortOrder, unsigned materialFlags, bool lit) {
    // For example, sort orders 2 and 3 get the loading operation, while 5 and 16 get the blending
    // one.
    bool opaque = (sortOrder >= 1 && sortOrder <= 3) || (sortOrder >= 12 && sortOrder <= 14);
    HGrTexture none = nullptr;
    unsigned op = opaque ? (unsigned)GR_TEXOP_LOAD : 3u;
    uint32_t flags = lit ? 0x1 | GR_TEXFLAG_ARG_COLOR_DIFFUSE : 0;
    return GrMaterialCreate(1, &none, &op, &flags, nullptr, nullptr, materialFlags, sortOrder);
}

// The sub-records of every batch in the render queue: type and record.
struct Batch {
    // Points into the device's queue rather than at a copy, as do the records. Read a batch before
    // the queue is flushed or truncated.
    const GrDdiCmdDrawBatch* header;
    std::vector<const GrDdiCommand*> records;
};

// Makes one pass over the queue. Records outside a batch, such as lights, are skipped, and the
// records a header covers are gathered by adding up their sizes until the header's byte count is
// reached.
std::vector<Batch> Batches(const GrDevice* device, unsigned queue = GR_QUEUE_RENDER) {
    std::vector<Batch> batches;
    std::vector<const GrDdiCommand*> all = GrRecords(device, queue);
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->type != DDI_CMD_DRAW_BATCH)
            continue;
        Batch b = {reinterpret_cast<const GrDdiCmdDrawBatch*>(all[i]), {}};
        // The header counts towards its own total. An unlit batch in the 32-bit layout starts at
        // 16 and reaches 96 after a shader, a material and a draw record of 16, 16 and 48 bytes.
        unsigned bytes = all[i]->size;
        while (bytes < b.header->batchBytes && i + 1 < all.size()) {
            // Advancing the outer index here consumes the record, so the outer loop goes on after
            // the batch and doesn't look at its contents again.
            b.records.push_back(all[++i]);
            bytes += all[i]->size;
        }
        // Fails both when the records run past the stated size and when the queue ends before it
        // is reached.
        EXPECT_EQ(bytes, b.header->batchBytes);
        batches.push_back(b);
    }
    return batches;
}

std::vector<unsigned> Types(const Batch& b) {
    std::vector<unsigned> types;
    for (const GrDdiCommand* r : b.records)
        types.push_back(r->type);
    return types;
}

// Geoset and dynamic geometry draws share this layout. The cast checks nothing, so the caller must
// know that the record is a draw, from its type or its place in the batch.
const GrDdiCmdDrawSubmodel* Draw(const GrDdiCommand* cmd) {
    return reinterpret_cast<const GrDdiCmdDrawSubmodel*>(cmd);
}

// Gives one entry per draw record, in queue order, so its size also serves as the number of draws
// in the batch.
std::vector<unsigned> ReorderGroups(const Batch& b) {
    std::vector<unsigned> groups;
    for (const GrDdiCommand* r : b.records)
        if (r->type == DDI_CMD_DRAW_GEOSET || r->type == DDI_CMD_DRAW_GEOMETRY)
            groups.push_back(Draw(r)->reorderGroup);
    return groups;
}

// ---- models ----

TEST_F(GrModelTest, SubmodelsTakeGeosetsAndDynamicGeometry) {
    HGrGeoset square = Square(0, 0, 10);
    HGrDynaset dynaset = Keep(GrDynasetCreate(GR_FVF_POSITION, 3));
    HGrMaterial material = Material(2, 0x40);
    // Both kinds of geometry travel in one untyped array. Creation tells them apart and fills
    // either geosetId or geometryId, leaving DDI_INVALID_ID in the other.
    const void* geometry[2] = {square, dynaset};
    HGrMaterial materials[2] = {material, material};
    unsigned visible[2] = {1, 0};
    uint32_t colours[2] = {0x80FF0000u, 0xFF00FF00u};
    HGrModel model = GrModelCreate(2, geometry, materials, visible, colours);
    ASSERT_NE(model, nullptr);
    m_models.push_back(model);
    GrModel* ptr = IGrModelResolve(model);
    ASSERT_EQ(ptr->m_submodel.Count(), 2u);
    const GrSubmodel& a = ptr->m_submodel[0];
    const GrSubmodel& b = ptr->m_submodel[1];
    EXPECT_EQ(a.modelId, ptr->m_id);
    EXPECT_EQ(a.geosetId, IGrGeosetResolve(square)->m_id);
    EXPECT_EQ(a.geometryId, DDI_INVALID_ID);
    EXPECT_EQ(a.geoset, a.boundGeoset);
    EXPECT_EQ(b.geosetId, DDI_INVALID_ID);
    EXPECT_EQ(b.geometryId, IGrGeometryResolve(dynaset)->m_id);
    EXPECT_EQ(b.submodelIndex, 1u);
    uint32_t shaderFlags, materialFlags;
    unsigned shaderId, materialId, sortOrder;
    IGrMaterialGetInfo(IGrMaterialResolve(material), &shaderId, &shaderFlags, &materialId, &materialFlags,
                       &sortOrder);
    EXPECT_EQ(a.sortOrder, 2u);
    EXPECT_EQ(a.shaderId, shaderId);
    EXPECT_EQ(a.materialId, materialId);
    EXPECT_EQ(b.materialFlags, materialFlags);
    EXPECT_EQ(b.visible, 0u);
    EXPECT_EQ(b.color, 0xFF00FF00u);
    // The dynaset names world index 3: indexes 0..3 exist.
    EXPECT_EQ(IGrCombinerGetWorldCount(&ptr->m_combiner), 4u);

    // 60 is 0x3C and replaces the top byte alone: 0x80FF0000 becomes 0x3CFF0000 and 0xFF00FF00
    // becomes 0x3C00FF00. The earlier alpha isn't multiplied in.
    GrModelSetAlpha(model, 60);
    EXPECT_EQ(ptr->m_submodel[0].color, 0x3CFF0000u);
    EXPECT_EQ(ptr->m_submodel[1].color, 0x3C00FF00u);

    // Constants stay sorted; an index already present is replaced in place.
    const float one[4] = {1, 1, 1, 1}, two[4] = {2, 2, 2, 2};
    // Added as 7, 2, 9, 5 and expected back as 2, 5, 7, 9. Setting index 5 again leaves four
    // entries and changes the values at position 1.
    for (unsigned index : {7u, 2u, 9u, 5u})
        GrModelSetSubmodelConstant(model, 0, index, one);
    GrModelSetSubmodelConstant(model, 0, 5, two);
    const TArray<GrSubmodelConstant>& c = ptr->m_submodel[0].constants;
    ASSERT_EQ(c.Count(), 4u);
    EXPECT_EQ(c[0].index, 2u);
    EXPECT_EQ(c[1].index, 5u);
    EXPECT_EQ(c[1].value[3], 2.0f);
    EXPECT_EQ(c[3].index, 9u);

    // A clone keeps colours, visibility and constants, not the user value
    // or the flags.
    GrModelSetUserValue(model, 0x55);
    GrModelSetFlags(model, 3);
    // The clone gets an id of its own, and its submodels must carry that id rather than the
    // source's, because the draw records name their model by id. The frustum object is shared
    // between the two.
    HGrModel clone = GrModelClone(model);
    ASSERT_NE(clone, nullptr);
    m_models.push_back(clone);
    GrModel* copy = IGrModelResolve(clone);
    EXPECT_NE(copy->m_id, ptr->m_id);
    EXPECT_EQ(copy->m_userValue, 0u);
    EXPECT_EQ(copy->m_flags, 0u);
    EXPECT_EQ(copy->m_submodel[1].color, 0x3C00FF00u);
    EXPECT_EQ(copy->m_submodel[1].visible, 0u);
    EXPECT_EQ(copy->m_submodel[0].constants.Count(), 4u);
    EXPECT_EQ(copy->m_submodel[0].modelId, copy->m_id);
    EXPECT_EQ(copy->m_frustum, ptr->m_frustum);

    // Missing arrays and unresolved handles: assertion, no model.
    AssertCapture asserts;
    // The capture records the assertion, so the call can return and its null result can be checked
    // as well.
    EXPECT_EQ(GrModelCreate(1, nullptr, materials, nullptr, nullptr), nullptr);
    EXPECT_TRUE(asserts.saw("geoset"));
    EXPECT_EQ(GrModelCreate(1, geometry, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(asserts.saw("material"));
}

TEST_F(GrModelTest, QueuedModelRefusesChanges) {
    HGrMaterial material = Material(2);
    HGrModel model = Model({Square(0, 0, 10)}, material);
    const float one[4] = {1, 2, 3, 4};
    GrModelSetSubmodelConstant(model, 0, 4, one);
    // Naming the model twice shows that the reference count follows queue entries, not distinct
    // models.
    Render({model, model});
    GrModel* ptr = IGrModelResolve(model);
    EXPECT_EQ(ptr->m_renderRefCount, 2u);
    EXPECT_EQ(IGrRenderQueueGetCount(m_device->m_id), 2u);
    // A draw record holds a pointer to this array, not a copy of it. Adding an index could move
    // the array while it is queued, whereas overwriting an existing value leaves the pointer good,
    // which is why the two cases below differ.
    const GrSubmodelConstant* listed = ptr->m_submodel[0].constants.Ptr();
    {
        AssertCapture asserts;
        GrModelBindTransform(model);
        GrModelSetGeometry(model, 0, Square(5, 0, 10));
        GrModelSetMaterial(model, 0, Material(3));
        const float two[4] = {5, 6, 7, 8};
        GrModelSetSubmodelConstant(model, 0, 9, two);   // a new index: refused
        // One assertion each from the bind, the geometry, the material and the new constant.
        // Creating the spare square and material as arguments must add none.
        EXPECT_EQ(asserts.count(), 4u);
        for (const auto& e : asserts.entries())
            EXPECT_EQ(e.expression, "m_renderRefCount == 0");
        GrModelSetSubmodelConstant(model, 0, 4, two);   // the same index: allowed
        EXPECT_EQ(asserts.count(), 4u);
    }
    // The refused calls must leave the submodel as it was: sort order 2 rather than 3, and one
    // constant at the same address. The permitted write shows through the old pointer, as 1
    // becomes 5.
    EXPECT_EQ(ptr->m_submodel[0].sortOrder, 2u);
    EXPECT_EQ(ptr->m_submodel[0].constants.Count(), 1u);
    EXPECT_EQ(ptr->m_submodel[0].constants.Ptr(), listed);
    EXPECT_EQ(listed->value[0], 5.0f);

    // The flush releases the queue and the model may change again.
    IGrDeviceFlushQueues(m_device);
    // One flush gives back both references of the model that was queued twice.
    EXPECT_EQ(ptr->m_renderRefCount, 0u);
    EXPECT_EQ(IGrRenderQueueGetCount(m_device->m_id), 0u);
    const float two[4] = {5, 6, 7, 8};
    GrModelSetSubmodelConstant(model, 0, 9, two);
    EXPECT_EQ(ptr->m_submodel[0].constants.Count(), 2u);

    // New geometry keeps the stored world transform and draws at once.
    MathVec3 move = {0, 3, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &move);
    // Stored before the geometry is replaced, so the checks below can tell whether the swap resets
    // the world transform. The y translation sits in row 1, column 3.
    GrModelStoreWorldTransform(model, 0);
    HGrGeoset replacement = Square(0, 0, 12);
    GrModelSetGeometry(model, 0, replacement);
    EXPECT_EQ(ptr->m_submodel[0].geosetId, IGrGeosetResolve(replacement)->m_id);
    EXPECT_EQ(IGrCombinerGetWorldTransform(&ptr->m_combiner, 0)->m[1][3], 3.0f);
    Render({model});
    // The bound is in world space: the new square's centre (0, 0, 12) moved by (0, 3, 0) gives (0,
    // 3, 12). No new bind or store is needed between the swap and this render.
    EXPECT_EQ(ptr->m_submodel[0].bound.m_center.y, 3.0f);
    EXPECT_EQ(ptr->m_submodel[0].bound.m_center.z, 12.0f);
}

TEST_F(GrModelTest, ModelClosedWhileQueuedLeavesTheQueue) {
    HGrModel model = Model({Square(0, 0, 10)}, Material(2));
    HGrModel other = Model({Square(1, 0, 10)}, Material(2));
    GrModelSetUserValue(model, 0xBEEF);
    Render({model, other, model});
    // The test closes this model itself, and it was the first one created, so its entry is dropped
    // from the front of the list.
    m_models.erase(m_models.begin());
    {
        TestLogLines log;
        AssertCapture asserts;
        HandleClose(model);
        EXPECT_TRUE(asserts.saw("Model closed while in render queue"));
        EXPECT_TRUE(log.Saw(L"Model 0xbeef closed while queued for render."));
    }
    // Closing takes out both entries of the closed model, so of the three queued the one for the
    // other model remains.
    EXPECT_EQ(IGrRenderQueueGetCount(m_device->m_id), 1u);
    IGrDeviceFlushQueues(m_device);   // lowers only the model still alive
    EXPECT_EQ(IGrModelResolve(other)->m_renderRefCount, 0u);

    HGrModel cached = Model({Square(0, 0, 10)}, Material(2));
    // Closed by hand below, so it must not stay in the TearDown list.
    m_models.pop_back();
    GrModelAddCached(1, &cached);
    AssertCapture asserts;
    HandleClose(cached);
    EXPECT_TRUE(asserts.saw("Model closed while cached"));
}

TEST_F(GrModelTest, RayTestNeedsUnitDirection) {
    HGrModel model = Model({Square(0, 0, 10)}, Material(2));
    const MathVec3 origin = {0, 0, 0};
    struct {
        float length;
        bool asserts;
        int hit;
    } cases[] = {{1.0f, false, 1}, {1.005f, false, 1}, {1.011f, true, 0}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.length);
        MathVec3 direction = {0, 0, k.length};
        // Goes in as the farthest distance of interest and comes back as the distance of the hit.
        // The ray starts at the origin and the square lies at z = 10, so 1000 becomes about 10.
        float nearest = 1000.0f;
        AssertCapture asserts;
        EXPECT_EQ(GrModelIntersectRay(model, &origin, &direction, 0, &nearest, 0), k.hit);
        EXPECT_EQ(asserts.saw("Invalid unit vector"), k.asserts);
        if (k.hit) {
            EXPECT_NEAR(nearest, 10.0f, 0.1f);
        }
    }
    // Hidden submodels are never hit; a nearer hit already found wins.
    MathVec3 direction = {0, 0, 1};
    // 5 is nearer than the square at 10, so the square must not count as a hit.
    float nearest = 5.0f;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &direction, 0, &nearest, 0), 0);
    GrModelSetSubmodelsValue(model, 0);
    // Raised again so that the distance limit can't be the cause of the miss; what remains is that
    // the submodel is hidden.
    nearest = 1000.0f;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &direction, 0, &nearest, 0), 0);
}

TEST_F(GrModelTest, CreateFromAxesMergesPlacedGeosets) {
    const void* geosets[2] = {Square(0, 0, 0), Square(0, 0, 0)};
    // Each array holds four floats per geoset, one row of its placement with the translation last.
    // The first square moves by (10, 0, 0), the second by (-10, 0, 5).
    const float xw[8] = {1, 0, 0, 10, 1, 0, 0, -10}, yw[8] = {0, 1, 0, 0, 0, 1, 0, 0},
                zw[8] = {0, 0, 1, 0, 0, 0, 1, 5};
    const float xt[6] = {1, 0, 0, 1, 0, 0}, yt[6] = {0, 1, 0, 0, 1, 0};
    HGrMaterial material = Material(2);
    // Texture set 0 lacking: filled with the world translation (code 1).
    HGrModel model = GrModelCreateFromAxes(2, geosets, material, xw, yw, zw, xt, yt, 0x1);
    ASSERT_NE(model, nullptr);
    m_models.push_back(model);
    GrModel* ptr = IGrModelResolve(model);
    ASSERT_EQ(ptr->m_submodel.Count(), 1u);
    GrGeoset* merged = ptr->m_submodel[0].geoset;
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(ptr->m_submodel[0].geometryId, DDI_INVALID_ID);
    EXPECT_EQ(IGrGeosetGetVertexCount(merged), 8u);
    ASSERT_EQ(IGrGeosetGetIndexCount(merged), 12u);
    const GrGeosetData* data = merged->m_data;
    // The source squares have no texture coordinates. The merged vertex gains one set because the
    // request asks for set 0 to be filled.
    EXPECT_EQ(data->m_vertexFvf, (unsigned)(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1)));
    EXPECT_EQ(data->m_index[6], 4u);   // the second geoset's indexes follow the first's vertices
    float p[8];
    // Vertex 4 is the first corner of the second square. The eight floats are position, normal and
    // the added texture pair: x is -1 - 10 = -11 and z is 0 + 5 = 5.
    memcpy(p, data->m_vertex.Ptr() + 4 * data->m_vertexSize, sizeof(p));
    EXPECT_EQ(p[0], -11.0f);   // x of the second square's first corner
    EXPECT_EQ(p[2], 5.0f);
    EXPECT_EQ(p[6], -10.0f);   // u = x translation
    EXPECT_EQ(p[7], 0.0f);

    AssertCapture asserts;
    EXPECT_EQ(GrModelCreateFromAxes(2, geosets, material, nullptr, yw, zw, xt, yt, 0), nullptr);
    EXPECT_TRUE(asserts.saw("xWorldTransform"));
}

TEST_F(GrModelTest, CreateFromAxesRefusesMergesPast16BitIndexes) {
    // Two geosets of 40000 vertices: the second would need indexes past
    // 65535.
    std::vector<P> v(40000, P{0, 0, 10});
    // The last index names the last vertex, so shifting the second geoset by 40000 would turn
    // 39999 into 79999, too large for 16 bits.
    uint16_t i[3] = {0, 1, 39999};
    const void* geosets[2] = {Keep(GrGeosetCreate(40000, GR_FVF_POSITION, v.data(), 3, i, 0)),
                              Keep(GrGeosetCreate(40000, GR_FVF_POSITION, v.data(), 3, i, 0))};
    const float xw[8] = {1, 0, 0, 0, 1, 0, 0, 0}, yw[8] = {0, 1, 0, 0, 0, 1, 0, 0}, zw[8] = {0, 0, 1, 0, 0, 0, 1, 0};
    const float xt[6] = {}, yt[6] = {};
    AssertCapture asserts;
    EXPECT_EQ(GrModelCreateFromAxes(2, geosets, Material(2), xw, yw, zw, xt, yt, 0), nullptr);
    EXPECT_TRUE(asserts.saw("vertexCount <= 65536"));
    // The same geoset alone has 40000 vertices, below the limit of 65536, so it is the sum that
    // was refused above and not either input.
    HGrModel one = GrModelCreateFromAxes(1, geosets, Material(2), xw, yw, zw, xt, yt, 0);
    EXPECT_NE(one, nullptr);
    m_models.push_back(one);
}

TEST_F(GrModelTest, BackEndMatrixCallbacks) {
    // World index 1 makes the model keep a second transform. Submodel 1 can then be moved while
    // submodel 0 stays at identity for comparison.
    HGrDynaset dynaset = Keep(GrDynasetCreate(GR_FVF_POSITION, 1));
    HGrModel model = Model({Square(0, 0, 10), dynaset}, Material(2));
    GrModel* ptr = IGrModelResolve(model);
    GrModelSetUserValue(model, 0x77);
    EXPECT_EQ(GrDdiModelGetValue(ptr->m_id), 0x77u);

    MathVec3 move = {1, 2, 3};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &move);
    GrModelStoreWorldTransform(model, 1);
    unsigned count;
    const float* m;
    GrDdiModelGetSubmodelMatrix(ptr->m_id, 1, &count, &m);
    ASSERT_EQ(count, 1u);
    // Three rows of four floats, with the translation (1, 2, 3) closing each row. The comparison
    // is bytewise, so even a negative zero would fail.
    const float rows[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
    EXPECT_EQ(memcmp(m, rows, sizeof(rows)), 0);
    GrDdiModelGetSubmodelMatrix4x4(ptr->m_id, 1, &count, &m);
    // The same transform transposed to four rows of four, which puts the translation in the last
    // row.
    const float form[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    EXPECT_EQ(memcmp(m, form, sizeof(form)), 0);
    const GrMatrix* own;
    GrDdiModelGetSubmodelTransform(ptr->m_id, 1, &own);
    // Compares addresses: the callback must hand out the combiner's own matrix and not a copy.
    EXPECT_EQ(own, IGrCombinerGetWorldTransform(&ptr->m_combiner, 1));

    // Depth planes: in submodel 0's (identity) space the plane's value grows
    // with the view depth: twice as far from the eye at z = 10 as at z = 0.
    const float* planes;
    GrDdiTransformGetDepthPlanes(ptr->m_frustum->GetId(), ptr->m_id, 0, &planes);
    ASSERT_NE(planes, nullptr);
    // The eye is at z = -10, so z = 10 lies at depth 20 and z = 0 at depth 10, a ratio of 2. The
    // zero in planes[0] says that depth doesn't change with x.
    EXPECT_NEAR((planes[2] * 10 + planes[3]) / planes[3], 2.0f, 1e-4f);
    EXPECT_EQ(planes[0], 0.0f);
    GrDdiTransformGetDepthPlanes(ptr->m_frustum->GetId(), ptr->m_id, 1, &planes);
    // In this submodel's space z = 7 is world z = 10, which is depth 20. The slope times 10 is the
    // value at depth 10, so the ratio is again 2.
    EXPECT_NEAR((planes[2] * 7 + planes[3]) / (planes[2] * 10), 2.0f, 1e-4f);   // moved 3 along z

    // Texture and bump tables from stacks 3 and 4.
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    MathVec3 scale = {2, 3, 1}, shift = {0.5f, 0.25f, 0};
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &scale, &shift);
    // Storing at index 2 in an empty table has to grow it to three entries, as the next check
    // shows.
    GrModelStoreTextureTransform(model, 2);
    EXPECT_EQ(ptr->m_textureMatrix.Count(), 3u);
    GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
    GrModelStoreTransform(model, 0);
    const GrMatrix& t = ptr->m_textureMatrix[2];
    // The table has three entries, yet 0x102 must find matrix 2, so the higher bits are not part
    // of the index. The -1 fills the first place, which makes the record under test the second
    // one.
    int indexes[2] = {-1, 0x102}, projected[2] = {0, 0};
    const float* records;
    GrDdiModelGetTextureMatrices(ptr->m_id, 2, indexes, projected, &records);
    // The translation of a two-dimensional record moves from column 3 into the third row, where it
    // acts on a coordinate (u, v, 1).
    const float twoD[16] = {t.m[0][0], t.m[1][0], 0, 0, t.m[0][1], t.m[1][1], 0, 0,
                            t.m[0][3], t.m[1][3], 1, 0, 0,         0,         0, 1};
    EXPECT_EQ(memcmp(records + 16, twoD, sizeof(twoD)), 0);
    int bump[1] = {0};
    GrDdiModelGetBumpMatrices(ptr->m_id, 1, bump, &records);
    EXPECT_EQ(records[0], 1.0f);
    EXPECT_EQ(records[3], 1.0f);
    AssertCapture asserts;
    int past[1] = {5};
    GrDdiModelGetBumpMatrices(ptr->m_id, 1, past, &records);
    EXPECT_TRUE(asserts.saw("index < transformCount"));
}

TEST_F(GrModelTest, BoundModelsAroundPoint) {
    HGrModel a = Model({Square(3, 4, 10)}, Material(2));
    HGrModel b = Model({Square(-1, 0, 20)}, Material(2));
    HGrModel both[2] = {a, b};
    MathVec3 point = {0, 0, 0};
    float reach, z[2];
    // The reach is measured across x and y alone: (3, 4) is 5 from the point, plus the sphere's
    // radius. The depth of 10 doesn't enter it but sets the near end of the z range.
    GrBoundModelsAroundPoint(2, both, &point, &reach, z);
    float r = IGrModelResolve(a)->m_submodel[0].bound.m_sphereRadius;
    EXPECT_NEAR(reach, 5.0f + r, 0.1f);
    EXPECT_NEAR(z[0], 10.0f - r, 1e-4f);
    // Uses the first model's radius for the second as well, which holds because both squares have
    // the same size.
    EXPECT_NEAR(z[1], 20.0f + r, 1e-4f);
    // With no models the range comes back inverted, from infinity to minus infinity, so taking a
    // minimum and maximum with any real depth gives that depth.
    GrBoundModelsAroundPoint(0, both, &point, &reach, z);
    EXPECT_EQ(reach, 0.0f);
    EXPECT_EQ(z[0], INFINITY);
    EXPECT_EQ(z[1], -INFINITY);
}

// ---- render order and batches ----

TEST_F(GrModelTest, OneUnlitSubmodelMakesOneBatch) {
    HGrModel model = Model({Square(0, 0, 10)}, Material(2));
    GrModel* ptr = IGrModelResolve(model);
    const float k[4] = {1, 2, 3, 4};
    GrModelSetSubmodelConstant(model, 0, 60, k);
    // The counters are global and run on from earlier work, so the checks compare differences and
    // not absolute values.
    uint32_t calls = g_grCounter[GR_COUNTER_RENDER_CALLS], queued = g_grCounter[GR_COUNTER_SUBMODELS_QUEUED];
    Render({model});
    EXPECT_EQ(g_grCounter[GR_COUNTER_RENDER_CALLS], calls + 1);
    EXPECT_EQ(g_grCounter[GR_COUNTER_SUBMODELS_QUEUED], queued + 1);

    std::vector<Batch> batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 1u);
    const Batch& b = batches[0];
    EXPECT_EQ(Types(b), (std::vector<unsigned>{DDI_CMD_DRAW_SHADER, DDI_CMD_DRAW_MATERIAL, DDI_CMD_DRAW_GEOSET}));
    // 16 + 16 + 16 + 48 in the 32-bit layout; the 64-bit draw record is 56.
    EXPECT_EQ(b.header->batchBytes, sizeof(void*) == 4 ? 96u : 104u);
    EXPECT_EQ(b.header->ambientColor, 0u);

    const GrSubmodel& sub = ptr->m_submodel[0];
    GrDdiCmdDrawShader shader = {{16, DDI_CMD_DRAW_SHADER}, sub.shaderId, sub.shaderFlags};
    EXPECT_EQ(memcmp(b.records[0], &shader, sizeof(shader)), 0);
    const GrDdiCmdDrawMaterial* material = reinterpret_cast<const GrDdiCmdDrawMaterial*>(b.records[1]);
    EXPECT_EQ(material->materialId, sub.materialId);
    // With a single submodel under this material, the nearest depth is that submodel's own.
    EXPECT_EQ(material->nearestDepth, sub.depth);
    GrDdiCmdDrawSubmodel draw;
    // Clears any padding as well as the fields. The whole record is compared bytewise, so stray
    // bytes between fields would make equal records differ.
    memset(&draw, 0, sizeof(draw));
    draw.hdr = {(uint32_t)sizeof(draw), DDI_CMD_DRAW_GEOSET};
    draw.modelId = ptr->m_id;
    draw.submodelIndex = 0;
    draw.geometryId = sub.geosetId;
    draw.frustumId = ptr->m_frustum->GetId();
    draw.materialFlags = sub.materialFlags;
    // No colours were given when the model was created, so the draw carries opaque white.
    draw.color = 0xFFFFFFFFu;
    draw.reorderGroup = 1;
    draw.lightMask = 0;
    draw.constants = sub.constants.Ptr();
    draw.constantCount = 1;
    EXPECT_EQ(memcmp(b.records[2], &draw, sizeof(draw)), 0);
    EXPECT_GT(sub.depth, 0.0f);
    EXPECT_LT(sub.depth, 1.0f);

    // A call with no models counts and writes nothing.
    IGrDeviceFlushQueues(m_device);
    Render({});
    EXPECT_EQ(g_grCounter[GR_COUNTER_RENDER_CALLS], calls + 2);
    EXPECT_TRUE(Batches(m_device).empty());
}

TEST_F(GrModelTest, ReorderGroupsAndStateRecords) {
    struct {
        unsigned sortOrder;
        unsigned submodels;
        std::vector<unsigned> types, reorder;
    } cases[] = {
        // One state, one reorder group.
        {2, 2, {DDI_CMD_DRAW_SHADER, DDI_CMD_DRAW_MATERIAL, DDI_CMD_DRAW_GEOSET, DDI_CMD_DRAW_GEOSET}, {1, 1}},
        // Depth-sorted groups never share one.
        {5, 3,
         {DDI_CMD_DRAW_SHADER, DDI_CMD_DRAW_MATERIAL, DDI_CMD_DRAW_GEOSET, DDI_CMD_DRAW_GEOSET, DDI_CMD_DRAW_GEOSET},
         {1, 2, 3}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.sortOrder);
        std::vector<const void*> squares;
        // The squares lie at z = 10, 15, 20, so a higher submodel index means a greater depth.
        // Back-to-front order is then 2, 1, 0.
        for (unsigned i = 0; i < k.submodels; ++i)
            squares.push_back(Square(0, 0, 10.0f + 5 * i));
        HGrModel model = Model(squares, Material(k.sortOrder));
        Render({model});
        std::vector<Batch> batches = Batches(m_device);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(Types(batches[0]), k.types);
        EXPECT_EQ(ReorderGroups(batches[0]), k.reorder);
        if (k.sortOrder == 5) {
            // Back to front: the farthest submodel first.
            EXPECT_EQ(Draw(batches[0].records[2])->submodelIndex, 2u);
            EXPECT_EQ(Draw(batches[0].records[4])->submodelIndex, 0u);
        }
        // Empties the queue so that the next case finds a single batch of its own.
        IGrDeviceFlushQueues(m_device);
    }
}

TEST_F(GrModelTest, GroupSixteenAndHalvedColours) {
    HGrModel plain = Model({Square(0, 0, 10)}, Material(16));
    HGrModel half = Model({Square(0, 0, 10)}, Material(2, 0x2000));
    // Without the flag, group 16 is left out: one batch appears and its one draw belongs to the
    // other model.
    Render({plain, half});
    std::vector<Batch> batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].records.size(), 3u);
    EXPECT_EQ(Draw(batches[0].records[2])->modelId, IGrModelResolve(half)->m_id);
    // Material flag 0x2000 halves each byte of the colour, alpha included: 0xFF becomes 0x7F.
    EXPECT_EQ(Draw(batches[0].records[2])->color, 0x7F7F7F7Fu);
    IGrDeviceFlushQueues(m_device);

    // The same pair with the flag gives the opposite result, group 16 alone, so one call never
    // draws both of these models.
    Render({plain, half}, GR_RENDER_SORT_16);
    batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].records.size(), 3u);
    EXPECT_EQ(Draw(batches[0].records[2])->modelId, IGrModelResolve(plain)->m_id);
}

TEST_F(GrModelTest, DynamicGeometryDrawsFromItsCurrentBound) {
    HGrDynaset dynaset = Keep(GrDynasetCreate(GR_FVF_POSITION, 0));
    // Bound while the dynaset is still empty. The later renders pick up the new contents with no
    // further call on the model.
    HGrModel model = Model({dynaset}, Material(2));
    // Empty: no triangles, nothing drawn.
    Render({model});
    EXPECT_TRUE(Batches(m_device).empty());
    IGrDeviceFlushQueues(m_device);

    P* v = static_cast<P*>(GrDynasetLockVertices(dynaset, 3));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, 10};
    v[1] = {0, 1, 10};
    v[2] = {1, 0, 10};
    // The caller supplies the box when it unlocks. The submodel's bound comes from it, so the
    // centre's x is (0 + 1) / 2 = 0.5.
    MathVec3 min = {0, 0, 10}, max = {1, 1, 10};
    GrDynasetUnlockVertices(dynaset, &min, &max);
    Render({model});
    std::vector<Batch> batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].records.size(), 3u);
    const GrDdiCmdDrawSubmodel* draw = Draw(batches[0].records[2]);
    EXPECT_EQ(draw->hdr.type, (unsigned)DDI_CMD_DRAW_GEOMETRY);
    EXPECT_EQ(draw->geometryId, IGrGeometryResolve(dynaset)->m_id);
    EXPECT_EQ(IGrModelResolve(model)->m_submodel[0].bound.m_center.x, 0.5f);
    IGrDeviceFlushQueues(m_device);

    // Moved out of view: the next call follows the geometry's bound.
    min = {100, 0, 10};
    max = {101, 1, 10};
    // No vertices are written this time; the box alone moves to x = 100. That is enough to cull
    // the submodel, so visibility follows the box given at unlock.
    ASSERT_NE(GrDynasetLockVertices(dynaset, 3), nullptr);
    GrDynasetUnlockVertices(dynaset, &min, &max);
    Render({model});
    EXPECT_TRUE(Batches(m_device).empty());
}

TEST_F(GrModelTest, CulledSubmodelsAddNothing) {
    // The first square lies past the far plane at z = 90 and the third is off to the side at x =
    // 40, which leaves the middle one.
    HGrModel model = Model({Square(0, 0, 200), Square(0, 0, 10), Square(40, 0, 10)}, Material(2));
    uint32_t queued = g_grCounter[GR_COUNTER_SUBMODELS_QUEUED], triangles = g_grCounter[GR_COUNTER_TRIANGLES],
             vertices = g_grCounter[GR_COUNTER_VERTICES];
    // The tally is read under the same value, 4, that is set here as the model's flags.
    GrModelSetFlags(model, 4);
    float tally = IGrRenderGetTriangleTally(m_device->m_id, 4);
    Render({model});
    // The increases of 1, 2 and 4 are one square's submodel, triangles and vertices; culled ones
    // must not reach any of the counters.
    EXPECT_EQ(g_grCounter[GR_COUNTER_SUBMODELS_QUEUED], queued + 1);
    EXPECT_EQ(g_grCounter[GR_COUNTER_TRIANGLES], triangles + 2);
    EXPECT_EQ(g_grCounter[GR_COUNTER_VERTICES], vertices + 4);
    EXPECT_EQ(IGrRenderGetTriangleTally(m_device->m_id, 4), tally + 2);
    std::vector<Batch> batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 1u);
    // The record keeps the submodel's index within its model, 1, and not its place among the
    // survivors, which would be 0.
    EXPECT_EQ(Draw(batches[0].records[2])->submodelIndex, 1u);
}

TEST_F(GrModelTest, LitSubmodelsSplitIntoBatchesOfTheLightSlots) {
    // 33 small squares in a row, each reached by its own omni light only.
    GrLightZoneResetDefault();
    std::vector<const void*> squares;
    std::vector<HGrLight> lights;
    const uint32_t colour = 0xFFFFFFFFu;
    for (unsigned i = 0; i < 33; ++i) {
        // The row runs from -0.8 to 0.8 in steps of 0.05. A square's bounding sphere has a radius
        // of about 0.017 and a light reaches 0.02, together less than one step, so no light
        // touches a neighbour.
        float x = -0.8f + 0.05f * i;
        squares.push_back(Square(x, 0, 40, 0.01f, 0.01f));
        HGrLight light = Keep(GrLightCreate(GR_LIGHT_OMNI, &colour, 1.0f));
        MathVec3 at = {x, 0, 40};
        GrLightSetPosition(light, &at, 0);
        GrLightSetRange(light, 0.01f, 0.02f);
        lights.push_back(light);
    }
    HGrModel model = Model(squares, Material(2, 0, true));
    Render({model});
    std::vector<const GrDdiCommand*> all = GrRecords(m_device, GR_QUEUE_RENDER);
    std::vector<Batch> batches = Batches(m_device);
    ASSERT_EQ(batches.size(), 2u);
    // 32 draws with a light each use up the 32 slots. The 33rd needs another light and so opens a
    // second batch.
    EXPECT_EQ(ReorderGroups(batches[0]).size(), 32u);
    EXPECT_EQ(ReorderGroups(batches[1]).size(), 1u);
    // 32 light records, the first header, its records, one light record,
    // the second header.
    unsigned lightsBefore = 0;
    size_t i = 0;
    // Stops at the first batch header, so it counts the lights written ahead of that batch and not
    // the one for the second.
    for (; all[i]->type != DDI_CMD_DRAW_BATCH; ++i)
        lightsBefore += all[i]->type == DDI_CMD_LIGHT;
    EXPECT_EQ(lightsBefore, 32u);
    const GrDdiCommand* second = reinterpret_cast<const GrDdiCommand*>(batches[1].header);
    ASSERT_GE(all.size(), 5u);
    // The queue ends with a light, the second header, a shader, a material and a draw. The light
    // therefore stands fifth from the end, and the second batch states its shader and material
    // again.
    EXPECT_EQ(all[all.size() - 5]->type, (unsigned)DDI_CMD_LIGHT);
    EXPECT_EQ(all[all.size() - 4], second);
    // Every draw record of the first batch names its own slot.
    uint32_t masks = 0;
    for (const GrDdiCommand* r : batches[0].records)
        if (r->type == DDI_CMD_DRAW_GEOSET) {
            EXPECT_EQ(__builtin_popcount(Draw(r)->lightMask), 1);
            masks |= Draw(r)->lightMask;
        }
    // 32 draws with one bit each can cover all 32 bits only if no two share a slot.
    EXPECT_EQ(masks, 0xFFFFFFFFu);
}

TEST_F(GrModelTest, BatchWrittenWhileTheRenderQueueIsSentGoesToQueueZero) {
    HGrModel model = Model({Square(0, 0, 10)}, Material(2));
    m_device->m_inFrame = m_device->m_inSubFrame = 1;
    m_device->m_queue[GR_QUEUE_RELEASE].GrowZero(8);   // the header lands at an offset
    // The filler is given a size of 8 so that a reader of the queue can step over it to the batch
    // header; zero would give no step.
    reinterpret_cast<GrDdiCommand*>(m_device->m_queue[GR_QUEUE_RELEASE].Ptr())->size = 8;
    // Set by hand to imitate a render call made in the middle of sending the render queue. The
    // batch must then go to the release queue and leave the one being sent unchanged.
    m_device->m_queueFlushing = GR_QUEUE_RENDER;
    Render({model});
    m_device->m_queueFlushing = GR_QUEUES;
    EXPECT_TRUE(Batches(m_device, GR_QUEUE_RENDER).empty());
    std::vector<Batch> batches = Batches(m_device, GR_QUEUE_RELEASE);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Types(batches[0]).size(), 3u);
    // Drops the filler and the batch so that the flush in TearDown doesn't meet a record made up
    // for this test.
    m_device->m_queue[GR_QUEUE_RELEASE].Truncate(0);
}

} // namespace
