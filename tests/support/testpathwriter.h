// Path layers written for tests, from the format's description and apart
// from the reader: hand-laid trapezoids per plane, their neighbours found
// where edges meet, a slab point-location graph (Y nodes over the distinct
// edge heights, X nodes on the trapezoids' sides, nothing where no
// trapezoid lies), portals, plane props, obstacles and the checksum chunk,
// as the Bloated stage of layer 8; and the Stripped stage.
#pragma once
#include <stdint.h>
#include <functional>
#include <vector>

enum : uint32_t { TEST_PATH_NONE = 0xFFFFFFFF };

struct TestPathTrap {
    float upY, lowY, upXL, upXR, lowXL, lowXR;
    uint16_t portalLeft = 0xFFFF, portalRight = 0xFFFF;
};

struct TestPathPortal {
    std::vector<uint32_t> traps;    // trapezoid indices of the plane along it
    uint16_t otherMap = 0, pairId = 0;
    uint8_t flags = 0;
};

struct TestPathPlane {
    std::vector<TestPathTrap> traps;
    std::vector<TestPathPortal> portals;
    std::vector<float> anchors;     // x, y pairs
};

struct TestPathCircle {
    float x, y, radius;
};

// One plane given record by record, as a build writes it: explicit
// neighbour, node and point references (TEST_PATH_NONE for none).
struct TestPathRawTrap {
    uint32_t above0, above1, below0, below1;
    uint16_t portalLeft, portalRight;
    float upY, lowY, upXL, upXR, lowXL, lowXR;
};

struct TestPathRawPlane {
    std::vector<float> anchors;             // x, y pairs
    std::vector<float> points;              // x, y pairs
    std::vector<TestPathRawTrap> traps;
    uint8_t rootType = 2;
    std::vector<uint32_t> xNodes;           // first point, second point, child0, child1
    std::vector<uint32_t> yNodes;           // point, child0, child1
    std::vector<uint32_t> sinks;            // trapezoid per sink
    std::vector<uint32_t> portalTraps;
    std::vector<uint16_t> portals;          // count, first, otherMap, pairId per portal ...
    std::vector<uint8_t> portalFlags;       // ... and its flags byte
    // The plane's ten sub-chunks (Bloated), the anchors' length field 16
    // bytes each.
    std::vector<uint8_t> Bytes() const;
};

struct TestPathLayer {
    uint32_t sequence = 1;
    std::vector<float> starts = {0.0f, 0.0f};   // x, y pairs
    std::vector<TestPathPlane> planes;
    // Planes as written bytes (a build's output), used in place of planes
    // when not empty.
    std::vector<std::vector<uint8_t>> builtPlanes;
    std::vector<uint16_t> planeProps;           // empty: one 0 per plane
    // Obstacle grid: width x height cells, each its circles.
    uint16_t obstacleWidth = 0, obstacleHeight = 0;
    std::vector<std::vector<TestPathCircle>> obstacleCells;
    uint32_t checksum = 0;
    uint8_t changed = 0;
    // Called on every sub-chunk before it is written (plane TEST_PATH_NONE
    // for the layer's own sub-chunks): tests damage the data here.
    std::function<void(uint32_t plane, uint8_t tag, std::vector<uint8_t>& payload, uint32_t& length)> edit;

    // Bloated layer data.
    std::vector<uint8_t> Bloated() const;
    // The payloads of sub-chunks 8 and 13 as Bloated() writes them.
    std::vector<uint8_t> PlanesPayload() const;
    std::vector<uint8_t> ObstaclesPayload() const;
    // Stripped layer data: header, start points, checksum, end.
    std::vector<uint8_t> Stripped() const;
};

// The neighbour references of a plane's trapezoids as the writer finds them:
// upper[0], upper[1], lower[0], lower[1] per trapezoid.
std::vector<uint32_t> TestPathNeighbours(const TestPathPlane& plane);
// A rectangle as a trapezoid.
TestPathTrap TestPathRect(float x0, float y0, float x1, float y1);
// Brute force: whether (x, y) lies in the trapezoid (strict in y, the sides
// inclusive).
bool TestPathInside(const TestPathTrap& t, float x, float y);
