// Map files written for tests, from the format's description and apart
// from the reader: the chunk container (TestRiffBytes), chunk ids of layer,
// kind and stage, sub-chunks, dependency lists, the header, Map Parameters
// with their masked identity words, and VisData.
#pragma once
#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

// Chunk id of a layer's data (kind 0) or dependency list (kind 1).
inline uint32_t TestMapChunkId(unsigned layer, unsigned stage, unsigned kind = 0) {
    return layer | kind << 24 | stage << 28;
}

// A sub-chunk: the tag, a u32 length outside the Stripped stage (1), the
// payload.
std::vector<uint8_t> TestMapSubChunk(unsigned stage, uint8_t tag, const std::vector<uint8_t>& payload);
// A dependency list of names.
std::vector<uint8_t> TestMapDeps(const std::vector<std::wstring>& names, uint32_t signature = 0x29939830,
                                 uint8_t version = 1);
// The 8-byte header.
std::vector<uint8_t> TestMapHeader(uint32_t version = 3);
// Map Parameters: the identity words are given plain and stored masked by
// the name the map will be opened with.
std::vector<uint8_t> TestMapParams(const float rect[4], uint32_t flags, const uint32_t words[4],
                                   const wchar_t* openName, uint8_t version = 2);
// The mask of the identity words for a name.
uint32_t TestMapParamsMask(const wchar_t* name);

// VisData of a map of chunksX x chunksY chunks: per chunk either nothing
// (offset 0xFFFFFFFF) or base, scale and the run-length stream as given.
struct TestMapVisChunk {
    bool present = false;
    float base = 0, scale = 0;
    std::vector<uint8_t> stream;
};
std::vector<uint8_t> TestMapVisData(float bias, unsigned chunksX, unsigned chunksY,
                                    const std::vector<TestMapVisChunk>& chunks);

// Occluders layer data: planes of points {x, y, z} with their tags
// (sub-chunk headers of the Stripped form).
struct TestMapOccluder {
    uint32_t tag = 0;
    std::vector<float> points;      // x, y, z per vertex
};
std::vector<uint8_t> TestMapOccluders(const std::vector<TestMapOccluder>& planes, uint32_t signature = 0x46554342,
                                      uint32_t version = 1);

// CubeMap layer data: samples at points with their flags and image bytes
// (a DDS cube-map file, or anything for a damaged sample).
struct TestMapCubeSample {
    float x = 0, y = 0, z = 0;
    uint32_t flags = 0;
    std::string image;
};
std::vector<uint8_t> TestMapCubeMaps(const std::vector<TestMapCubeSample>& samples, uint32_t signature = 0x45425543,
                                     uint32_t version = 2);

// A map file: chunks in order, in a container of riffType.
struct TestMapFile {
    uint8_t riffType = 3;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    void Add(unsigned layer, unsigned stage, const std::vector<uint8_t>& data, unsigned kind = 0) {
        chunks.push_back({TestMapChunkId(layer, stage, kind), data});
    }
    std::vector<uint8_t> Bytes() const;
    // Writes Bytes() to a disk file; false when it cannot be written.
    bool WriteTo(const std::wstring& path) const;

    // The smallest client map: header and parameters of a map of
    // chunksX x chunksY chunks whose lower left corner is (x0, y0), in
    // stage (2 Bloated, 1 Stripped), masked for openName.
    static TestMapFile Minimal(unsigned stage, const wchar_t* openName, unsigned chunksX = 2, unsigned chunksY = 2,
                               float x0 = -3072.0f, float y0 = -3072.0f);
};
