// Layer data of the small map layers, written for tests from the formats'
// descriptions and apart from the readers: Mission, Locations (both
// stages), Light, Collision, Sight and Sound.
#pragma once
#include <stdint.h>
#include <utility>
#include <vector>

// Mission: the loading camera, type-0 and type-1 starts {x, y, angle code,
// value}, and (when withType2) type-2 points.
struct TestMissionStart {
    int32_t x, y;
    int8_t angle;
    uint32_t value;
};
std::vector<uint8_t> TestMissionData(const float eye[3], const float target[3],
                                     const std::vector<TestMissionStart>& type0,
                                     const std::vector<TestMissionStart>& type1, bool withType2 = false,
                                     const std::vector<std::pair<float, float>>& type2 = {});

// Locations: per kind (0, 1) a list of records; Bloated records are
// {x, y, angle, value} floats, Stripped ones {x, y, angle code, value code}.
struct TestLocation {
    float x, y;
    float angle;    // Stripped: the code byte
    float value;    // Stripped: the u16 code
};
std::vector<uint8_t> TestLocationsData(unsigned stage, const std::vector<std::pair<uint8_t, std::vector<TestLocation>>>& kinds);

// Light records.
struct TestLight {
    int32_t x, y, z;
    uint32_t nearDist, farDist;
    uint8_t colour[3];
    uint8_t intensity;
};
std::vector<uint8_t> TestLightData(const std::vector<TestLight>& lights, uint8_t version = 2);

// Collision outlines; totalPoints overrides the declared total (-1: the sum).
struct TestCollisionPoint {
    int32_t x, y;
    uint8_t flags;
};
std::vector<uint8_t> TestCollisionData(const std::vector<std::vector<TestCollisionPoint>>& outlines,
                                       int totalPoints = -1);

// Sight (Bloated "THGS" 2): a tree of nodes, placements and models of
// solids.  Offsets are computed by the writer unless given.
struct TestSightPlane {
    float nx, ny, nz, d;
};
struct TestSightSolid {
    uint32_t flags;
    std::vector<TestSightPlane> planes;
};
struct TestSightModel {
    std::vector<unsigned> solids;       // indices into the solid list
};
struct TestSightPlacement {
    unsigned model;                     // index into the model list
    float matrix[12];                   // rows {x, y, z, translation}, world to model
    uint32_t key;
};
struct TestSightNode {
    int child0, child1;                 // node indices, -1 none
    float split;
    std::vector<uint32_t> placements;
};
struct TestSightData {
    std::vector<TestSightNode> nodes;   // node 0 is the root
    std::vector<TestSightPlacement> placements;
    std::vector<TestSightModel> models;
    std::vector<TestSightSolid> solids;
    std::vector<uint8_t> Bytes() const;
    // Offsets of the written records (after Bytes()).
    mutable std::vector<uint32_t> nodeOffsets, modelOffsets, solidOffsets;
};
// The matrix of a placement moved by (x, y, z) (world point minus the move).
void TestSightTranslation(float x, float y, float z, float out[12]);
// A unit cube [0, 1]^3 as six planes.
TestSightSolid TestSightCube(uint32_t flags, float x0 = 0, float y0 = 0, float z0 = 0, float size = 1);

// Sound emitters: defaults and emitter records.
struct TestSoundEmitter {
    uint16_t blend, choice;
    int32_t x, y;
    uint32_t inner, outer, middle;
};
std::vector<uint8_t> TestSoundData(uint16_t blendDefault, uint16_t choiceDefault,
                                   const std::vector<TestSoundEmitter>& emitters, uint32_t version = 2);

// The path library stand-in's "tok" mesh: convex counter-clockwise
// polygons, each with a height.
struct TestTokPolygon {
    float height;
    std::vector<std::pair<int32_t, int32_t>> points;
};
std::vector<uint8_t> TestTokMesh(const std::vector<TestTokPolygon>& polygons);
