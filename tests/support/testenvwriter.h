// Environment layers (layer 9) written for tests from the format's
// description and apart from the reader: the header, the eight lists of
// setting groups, the map-wide record, the regions, the tags and the
// polygons, every sub-chunk with a tag-only header (TestMapSubChunk of the
// Stripped stage), whatever the stage of the map.
#pragma once
#include <stdint.h>
#include <utility>
#include <vector>

struct TestEnvCloud { uint8_t opacity = 0, fade = 0; uint32_t height = 0; uint8_t scale = 0, speed = 0; uint16_t texture = 0xFFFF; };
struct TestEnvTint { uint8_t effect = 0, scale = 0, amount = 0; uint8_t bgr[3] = {0, 0, 0}; };
struct TestEnvFog { uint8_t bgr[3] = {0, 0, 0}; uint32_t start = 0, end = 0; int32_t hazeNear = 0, hazeFar = 0; };
struct TestEnvLight { uint8_t diffuse[3] = {0, 0, 0}; uint8_t diffuseI = 0; uint8_t ambient[3] = {0, 0, 0}; uint8_t ambientI = 0; };
struct TestEnvSky {
    uint8_t value0 = 0; uint16_t tex0 = 0xFFFF, tex1 = 0xFFFF, tex2 = 0xFFFF, sun = 0xFFFF;
    uint8_t value2 = 0; uint16_t scrollX = 32768, scrollY = 32768; uint8_t sunSize = 0, value1 = 0;
};
struct TestEnvWater {
    uint8_t technique = 1, flags = 7;
    float level = 0;
    float values[9] = {1, 1, 1, 1, 1, 1, 0.5f, 0, 0.5f};
    uint8_t colour0[4] = {0, 0, 0, 0}, colour1[4] = {0, 0, 0, 0};
    uint16_t tex0 = 0xFFFF, tex1 = 0xFFFF;
};
struct TestEnvWind { uint8_t heading = 0, pitch = 0, gust = 0, strength = 0; };

// Index block: cloud, tint, fog, light, extra name, sky, water, wind.
struct TestEnvIndex { uint16_t list[8] = {0, 0, 0, 0, 0, 0, 0, 0}; };
struct TestEnvRegion { TestEnvIndex index; int32_t x = 0, y = 0; uint32_t inner = 0, outer = 0; };
struct TestEnvTagRecord { uint16_t tag = 0; uint16_t index = 0xFFFF; uint8_t flags = 0; };
struct TestEnvPolygon { uint16_t region = 0; std::vector<std::pair<float, float>> points; int countOverride = -1; };

struct TestEnvLayer {
    uint32_t signature = 0x92991030;
    uint16_t format = 16;
    uint16_t revision = 1;          // 0: 15-byte sky records
    std::vector<TestEnvCloud> clouds = {TestEnvCloud()};
    std::vector<TestEnvTint> tints = {TestEnvTint()};
    std::vector<TestEnvFog> fogs = {TestEnvFog()};
    std::vector<TestEnvLight> lights = {TestEnvLight()};
    std::vector<uint16_t> extraNames = {0xFFFF};
    std::vector<TestEnvSky> skies = {TestEnvSky()};
    std::vector<TestEnvWater> waters = {TestEnvWater()};
    std::vector<TestEnvWind> winds = {TestEnvWind()};
    TestEnvIndex global;
    uint8_t sunAngle = 32;
    std::vector<TestEnvRegion> regions;
    std::vector<TestEnvTagRecord> tags;
    bool hasPolygons = false;
    std::vector<TestEnvPolygon> polygons;
    bool hasEnd = true;

    std::vector<uint8_t> Bytes() const;
};
