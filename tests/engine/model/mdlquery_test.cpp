// Model queries and collision data: what the file declares; collision
// layers (the first layer in order that the ray hits, not the nearest; the
// layer height; the layer geoset kept while its checksum stays); the point
// checksum; the collision chunk readers with counts held to the chunk and
// a plane set of unknown kind ending the reading without an assertion.
#include "engine/model/mdlquery.h"

#include <math.h>

#include "engine/gr/grgeo.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlQuery : public MdlModelTest {};

// A flat triangle at height z, wide enough to be under any point near the
// origin, facing a ray that goes down (+z).
TestMdlMesh Floor(float z) {
    TestMdlMesh mesh;
    mesh.indices = {0, 2, 1};
    mesh.positions.resize(3);
    const float corners[3][2] = {{-1000, -1000}, {1000, -1000}, {0, 1000}};
    for (unsigned i = 0; i < 3; ++i) {
        mesh.positions[i].v[0] = corners[i][0];
        mesh.positions[i].v[1] = corners[i][1];
        mesh.positions[i].v[2] = z;
    }
    return mesh;
}

std::vector<uint8_t> PlaneBytes(float nz, float d) {
    TestBytes b;
    b.F32(0).F32(0).F32(nz).F32(d);
    return b.b;
}

} // namespace

TEST(MdlQueryChecksum, PointChecksum) {
    const MathVec3 one = {0, 0, 1};
    EXPECT_EQ(0x3F800010u, ModelPointChecksum(1, &one));
    EXPECT_EQ(0u, ModelPointChecksum(0, nullptr));
    const MathVec3 two[2] = {{0, 0, 1}, {1, 0, 0}};
    EXPECT_EQ((((2u << 4) ^ 0x3F800000u) << 4) ^ 0x3F800000u, ModelPointChecksum(2, two));
}

TEST_F(MdlQuery, WhatTheFileDeclares) {
    TestMdlFile f = Drawable({MODEL_BOUNDS_KEY, 3, 3});
    f.skeleton.attachments[1].pos[0] = 5;
    f.skeleton.fileKey = 0x1234;
    f.skeleton.classFlags = 0x80;
    f.geometry.classFlags = 0x110;
    f.skeleton.cylinders = {{0, 36, 72, 0}, {1, 20, 40, 1}, {2, 10, 20, 2}};
    f.sounds = {L"a.wav", L"b.wav", L"c.wav"};
    f.skeleton.keyedSounds = {{0, 0, 5}, {1, 0, 9}, {2, 0, 9}, {0, 0, 12}};
    const MathVec3 pos = {1, 2, 3};
    HModel h = Create(f, MODEL_CREATE_NO_IMPOSTOR, &pos);
    ASSERT_TRUE(ModelIsReady(h));

    EXPECT_EQ(0x1234u, ModelGetFileKey(h));
    EXPECT_EQ(0x80u, ModelGetFileFlags(h));
    EXPECT_EQ(0x110u, ModelGetDataFlags(h));
    EXPECT_EQ(1.0f, ModelGetFileScale(h));      // 0 in the file
    wchar_t name[8];
    ModelGetFileName(h, name, 8);
    EXPECT_EQ(7u, wcslen(name));
    float x = 0, y = 0, z = 0;
    ModelGetFilePoint(h, 1, &x, &y, &z);
    EXPECT_EQ(20.0f, x);
    EXPECT_EQ(40.0f, y);
    EXPECT_EQ(1.0f, z);

    TArray<uint32_t> keys;
    ModelGetAttachPointKeys(h, &keys);
    ASSERT_EQ(3u, keys.Count());
    EXPECT_EQ(3u, keys[2]);

    TArray<const wchar_t*> files;
    ModelGetSoundFiles(h, 9, &files);
    ASSERT_EQ(2u, files.Count());
    EXPECT_STREQ(L"b.wav", files[0]);
    EXPECT_STREQ(L"c.wav", files[1]);

    // Not posed yet: the model's own position and forward stand in.
    TArray<MathVec3> positions, directions;
    ModelGetActionPoints(h, 3, &positions, &directions);
    ASSERT_EQ(2u, positions.Count());
    EXPECT_EQ(2.0f, positions[1].y);
    EXPECT_EQ(1.0f, directions[1].y);
    MathVec3 centre = {};
    float radius = 0;
    EXPECT_EQ(1, ModelGetBoundingSphere(h, 2, &centre, &radius));
    EXPECT_EQ(10.0f, radius);
    EXPECT_EQ(3.0f, centre.z);
    EXPECT_EQ(0, ModelGetBoundingSphere(h, 1, &centre, &radius));

    // Once posed: the points' world positions.
    TArray<HGrModel> list;
    ModelDraw(h, 0, &list, 0);
    ASSERT_TRUE(ModelIsPosed(h));
    positions.Truncate(0);
    ModelGetActionPoints(h, 3, &positions, nullptr);
    ASSERT_EQ(2u, positions.Count());
    EXPECT_NEAR(6.0f, positions[0].x, 1e-4f);
    EXPECT_NEAR(2.0f, positions[0].y, 1e-4f);
    EXPECT_NEAR(3.0f, positions[0].z, 1e-4f);
    HandleClose(h);

    // Two points of the key: no sphere.
    h = Create(Drawable({MODEL_BOUNDS_KEY, MODEL_BOUNDS_KEY}));
    EXPECT_EQ(0, ModelGetBoundingSphere(h, 2, &centre, &radius));
    HandleClose(h);
}

TEST_F(MdlQuery, CollisionLayers) {
    TestMdlFile f = Drawable();
    f.geometry.collisionMeshes = {Floor(100), Floor(50)};
    const MathVec3 pos = {10, 0, 0};
    HModel h = Create(f, MODEL_CREATE_NO_IMPOSTOR, &pos);
    ASSERT_EQ(2u, ModelResolve(h)->m_geom->m_collisionCount);

    const MathVec3 origin = {10.2f, 0.2f, 0}, down = {0, 0, 1};
    struct {
        float distance;
        unsigned layer;
        float hit;
    } rays[] = {{1e6f, 1, 100}, {60, 2, 50}, {40, 0, 40}};
    for (auto& k : rays) {
        float d = k.distance;
        unsigned layer = 99;
        EXPECT_EQ(k.layer ? 1 : 0, ModelIntersectRay(h, &origin, &down, 0, &d, &layer)) << k.distance;
        EXPECT_EQ(k.layer, layer) << k.distance;
        EXPECT_NEAR(k.hit, d, 0.01f) << k.distance;
    }

    struct {
        unsigned layer;
        int result;
        float height;
    } heights[] = {{0, 0, -1}, {1, 1, 100}, {2, 1, 50}, {3, 0, -1}};
    for (auto& k : heights) {
        float height = -1;
        EXPECT_EQ(k.result, ModelGetLayerHeight(h, &origin, k.layer, 0, &height)) << k.layer;
        EXPECT_NEAR(k.height, height, 0.01f) << k.layer;
    }

    // The hit triangle in world space; the same place again keeps it.
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0;
    int changed = -1;
    ModelGetLayerGeoset(h, &origin, 2, 0, &geoset, &checksum, &changed);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(1, changed);
    const MathVec3 corners[3] = {{-990, -1000, 50}, {10, 1000, 50}, {1010, -1000, 50}};
    EXPECT_EQ(ModelPointChecksum(3, corners), checksum);
    HGrGeoset kept = geoset;
    ModelGetLayerGeoset(h, &origin, 2, 0, &geoset, &checksum, &changed);
    EXPECT_EQ(0, changed);
    EXPECT_EQ(kept, geoset);
    // Nowhere near the floor: no geoset.
    const MathVec3 away = {5000, 5000, 0};
    ModelGetLayerGeoset(h, &away, 2, 0, &geoset, &checksum, &changed);
    EXPECT_EQ(nullptr, geoset);
    EXPECT_EQ(0u, checksum);
    EXPECT_EQ(1, changed);
    {
        AssertCapture capture;
        ModelGetLayerGeoset(h, &origin, 3, 0, &geoset, &checksum, &changed);
        EXPECT_TRUE(capture.saw("layer < m_collisionCount"));
    }
    HandleClose(h);
}

TEST_F(MdlQuery, CollisionChunkReaders) {
    TestMdlFile f = Drawable();
    f.geometry.classFlags = 0x44;
    f.skeleton.classFlags = 0x88;
    f.hasCollisionRecords = true;
    f.collisionRecords = {std::vector<uint8_t>(16, 1), std::vector<uint8_t>(16, 2)};
    f.skeleton.cylinders = {{0, 36, 72, 0}, {1, 20, 40, 1}};
    f.planeSets = {{0, {PlaneBytes(1, 5)}}, {3, {PlaneBytes(1, 6), PlaneBytes(-1, 7)}}, {7, {PlaneBytes(1, 8)}},
                   {1, {PlaneBytes(1, 9)}}};
    std::vector<uint8_t> good = f.CollisionBytes();

    // The record counts said larger than the chunks are.
    std::vector<uint8_t> overstated = good;
    long at = TestMdlChunkOffset(overstated, 4004);
    ASSERT_GT(at, 0);
    TestBytes patch;
    patch.b = overstated;
    patch.PutU32(at + 4, 1000);
    at = TestMdlChunkOffset(patch.b, 4007);
    patch.PutU32(at + 4, 0x7FFFFFFF);
    overstated = patch.b;

    struct {
        const wchar_t* name;
        const std::vector<uint8_t>* bytes;
        unsigned records, cylinders;
    } files[] = {{L"good.col", &good, 2, 2}, {L"over.col", &overstated, 2, 2}};
    for (auto& k : files) {
        std::wstring path = WriteDisk(k.name, *k.bytes);
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        ASSERT_TRUE(file);
        AssertCapture capture;
        uint32_t skelFlags = 1, geomFlags = 1;
        TArray<MdlCollisionRecord> records;
        TArray<MdlCylinder> cylinders;
        ModelReadCollisionData(file, &skelFlags, &geomFlags, &records, &cylinders);
        EXPECT_EQ(0x88u, skelFlags) << k.name;
        EXPECT_EQ(0x44u, geomFlags) << k.name;
        ASSERT_EQ(k.records, records.Count()) << k.name;
        EXPECT_EQ(2u, records[1].bytes[15]);
        ASSERT_EQ(k.cylinders, cylinders.Count()) << k.name;
        EXPECT_EQ(40.0f, cylinders[1].values[1]);

        // Sets of kinds 0 and 3 are read; kind 7 ends the reading.
        TArray<uint32_t> flags, counts;
        TArray<MdlPlane> planes;
        ModelReadPlanes(file, &flags, &counts, &planes);
        ASSERT_EQ(2u, flags.Count()) << k.name;
        EXPECT_EQ(12u, flags[0]);
        EXPECT_EQ(4u, flags[1]);
        ASSERT_EQ(2u, counts.Count());
        EXPECT_EQ(2u, counts[1]);
        ASSERT_EQ(3u, planes.Count());
        EXPECT_EQ(7.0f, planes[2].distance);
        EXPECT_EQ(-1.0f, planes[2].normal[2]);
        EXPECT_EQ(0u, capture.count()) << k.name;
        HandleClose(file);
    }

    // A plane set whose count runs past the chunk ends the reading there.
    TestMdlFile cut = f;
    cut.planeSets = {{2, {PlaneBytes(1, 5)}}, {4, {PlaneBytes(1, 6)}}};
    TestBytes bytes;
    bytes.b = cut.CollisionBytes();
    at = TestMdlChunkOffset(bytes.b, 4011);
    bytes.PutU32(at + 8 + 4 + 16 + 4, 50);      // the second set's plane count
    std::wstring path = WriteDisk(L"cut.col", bytes.b);
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    TArray<uint32_t> flags, counts;
    TArray<MdlPlane> planes;
    ModelReadPlanes(file, &flags, &counts, &planes);
    ASSERT_EQ(1u, flags.Count());
    EXPECT_EQ(14u, flags[0]);
    EXPECT_EQ(1u, planes.Count());
    HandleClose(file);

    // A model file (container type 2 too) without collision chunks reads
    // nothing; other containers are not read at all.
    std::vector<uint8_t> other = good;
    other[4] = 5;
    path = WriteDisk(L"other.col", other);
    file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    uint32_t skelFlags = 1, geomFlags = 1;
    TArray<MdlCollisionRecord> records;
    ModelReadCollisionData(file, &skelFlags, &geomFlags, &records, nullptr);
    EXPECT_EQ(0u, skelFlags);
    EXPECT_EQ(0u, geomFlags);
    EXPECT_EQ(0u, records.Count());
    HandleClose(file);
}
