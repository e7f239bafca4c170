// Props layers (layer 4) written for tests from the format's description
// and apart from the reader: the Stripped form (20-byte records of angle
// bytes and a scale code, outline offsets) and the Bloated form (48-byte
// records of vectors, the collision points, plane table and portal points,
// keys and textures), each sub-chunk through the map writer's TestMapSubChunk.
#pragma once
#include <stdint.h>
#include <utility>
#include <vector>

struct TestPropStripped {
    uint16_t file = 0;
    float pos[3] = {0, 0, 0};
    uint8_t angles[3] = {0, 0, 0};      // about x, y, z in 256ths of a turn
    uint8_t scale = 128;
    uint8_t flags = 0;
    std::vector<std::pair<int16_t, int16_t>> outline;
};

struct TestPropBloated {
    uint16_t file = 0;
    float pos[3] = {0, 0, 0};
    float up[3] = {0, 0, -1};
    float forward[3] = {0, 1, 0};
    float scale = 1, radius = 0;
    uint8_t flags = 0;
    std::vector<std::pair<float, float>> outline;
};

// A collision point of the Bloated layer.
struct TestPropPoint {
    float x = 0, y = 0, z = 0;
    uint32_t plane = 0, flags = 0;
    uint16_t portal = 0, portalPlane = 0;
};

struct TestPropsLayer {
    uint8_t version = 17;
    std::vector<std::pair<uint16_t, uint16_t>> keys;        // key, prop index
    bool hasTextures = false;
    uint8_t textureByte = 0;
    std::vector<std::pair<uint16_t, uint16_t>> textures;    // prop index, file index

    std::vector<TestPropStripped> stripped;
    std::vector<uint8_t> StrippedBytes() const;

    std::vector<TestPropBloated> bloated;
    std::vector<TestPropPoint> points;
    std::vector<uint16_t> planeTable;
    std::vector<std::pair<float, float>> portals;
    std::vector<uint8_t> BloatedBytes() const;
};

// The 16-byte model collision point of a model file (plane, flags, portal,
// portal plane, x, y, z), as TestMdlFile::collisionRecords holds them.
std::vector<uint8_t> TestPropModelPoint(uint8_t plane, uint8_t flags, float x, float y, float z = 0,
                                        uint8_t portal = 0, uint8_t portalPlane = 0);
