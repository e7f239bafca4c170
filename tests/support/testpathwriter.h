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

struct TestPathLayer {
    uint32_t sequence = 1;
    std::vector<float> starts = {0.0f, 0.0f};   // x, y pairs
    std::vector<TestPathPlane> planes;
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
