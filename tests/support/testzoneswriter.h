// Zones layers (layer 3) written for tests from the format's description
// and apart from the reader: the Stripped form (named definitions, the
// texture list, zones with quantised heights) and the Bloated form (the
// same definitions without names, zones with their coverage locations,
// the coverage bytes), each sub-chunk through the map writer's
// TestMapSubChunk.  The model names of the definitions are the layer's
// dependency list (TestZonesDeps).
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct TestZonesModel {
    std::wstring name;
    float weight = 1;
    uint32_t flags = 0;
};

struct TestZonesLayer {
    uint32_t fadeClass = 0;
    float radius = 0, exclusion = 0, density = 1, scaleRange = 0;
    uint8_t pattern = 4;
    std::vector<TestZonesModel> models;
};

struct TestZonesDef {
    uint32_t id = 1;
    std::wstring name = L"def";             // Stripped only
    std::vector<TestZonesLayer> layers;
    int64_t mOverride = -1;                 // the m written, when not -1
};

struct TestZonesZone {
    uint32_t defId = 1;
    uint8_t seed = 0;
    float height = 0;                       // Bloated
    uint16_t q = 32768;                     // Stripped: height q * 50000 / 65536 - 25000
    std::vector<std::pair<float, float>> vertices;
    uint32_t coverageOffset = 0;            // Bloated
    int32_t coverageRect[4] = {0, 0, 0, 0}; // Bloated
};

struct TestZonesData {
    uint32_t signature = 0x59220320;
    uint32_t version = 10;
    std::vector<TestZonesDef> defs;
    // Texture list: name indices and 4-bit size codes.
    std::vector<uint32_t> textureNames;
    std::vector<uint8_t> textureCodes;
    std::vector<TestZonesZone> zones;
    std::vector<uint8_t> coverage;          // Bloated
    std::vector<uint8_t> Bloated() const;
    std::vector<uint8_t> Stripped() const;
    // The dependency list: every definition's model names in order, then
    // the second NUL.
    std::wstring Deps() const;
};
