// Model vertex formats: conversion of the file's format word and the
// interleaving of separate source arrays into one vertex buffer.
#include "engine/model/mdlfvf.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grfvf.h"

// Builds and converts vertex format words, and lays out interleaved vertices from them.
// ModelFvfMake composes a file word and measures it through ModelFvfFromFile, while the writer and
// the texture-coordinate comparison take a renderer word directly. Both find a part's offset by
// masking off the higher bits before asking GrFvfGetVertexSize, so a file word passed to them
// would put parts in the wrong place: file word 0x1015 is renderer word 0x115. Nothing is kept
// between calls, and the triangle area stands apart from the formats.
unsigned ModelFvfFromFile(unsigned fileWord) {
    return ((fileWord & 0xF) | ((fileWord >> 8) & 0x30) | ((fileWord & 0xFF0) << 4)) & 0xFFFF;
}

unsigned ModelFvfMake(bool hasNormal, bool hasTangent, bool hasBitangent, bool hasGroups, unsigned texSetCount,
                      unsigned groupCount, unsigned* fileWord, unsigned* stride) {
    // Without the clamp, nine sets would give 0x1FF0 below and spill into the tangent bit 0x1000.
    if (texSetCount > MDL_FVF_MAX_TEXCOORDS)
        texSetCount = MDL_FVF_MAX_TEXCOORDS;
    // Two sets give (4 - 1) << 4 = 0x30, and 0x31 with the position; no sets leave the position
    // alone.
    unsigned word = (((1u << texSetCount) - 1) << 4) | MDL_FVF_POSITION;
    if (hasNormal)
        word |= MDL_FVF_NORMAL;
    if (hasTangent)
        word |= MDL_FVF_TANGENT;
    if (hasBitangent)
        word |= MDL_FVF_BITANGENT;
    if (hasGroups || groupCount > 1)
        word |= MDL_FVF_GROUP;
    unsigned size = GrFvfGetVertexSize(ModelFvfFromFile(word));
    if (fileWord)
        *fileWord = word;
    if (stride)
        *stride = size;
    return size;
}

bool ModelFvfWriteVertices(void* dest, unsigned grFvf, unsigned stride, unsigned vertexCount,
                           const float (*positions)[3], const float (*normals)[3], const float (*tangents)[3],
                           const float (*bitangents)[3], const float* const* texCoords, unsigned groupCount,
                           const unsigned* verticesPerGroup) {
    // Offsets of the parts: the size of every lower bit's part.
    unsigned posOffset = 0;
    unsigned groupOffset = GrFvfGetVertexSize(grFvf & GR_FVF_POSITION);
    unsigned normalOffset = GrFvfGetVertexSize(grFvf & (GR_FVF_POSITION | GR_FVF_GROUP));
    // The mask takes in the diffuse bit, so a coloured vertex keeps room before its tangent
    // although no colour is written here.
    unsigned tangentOffset = GrFvfGetVertexSize(grFvf & 0xF);
    unsigned bitangentOffset = GrFvfGetVertexSize(grFvf & 0x1F);
    unsigned texOffset = GrFvfGetVertexSize(grFvf & 0xFF);
    unsigned texSets = 0;
    // Counts the unbroken run from set 0, so a word with sets 0 and 2 counts one.
    while (texSets < 8 && (grFvf & (GR_FVF_TEXCOORD0 << texSets)))
        ++texSets;

    struct Part {
        unsigned bit, offset, size;
    } parts[] = {
        {GR_FVF_POSITION, posOffset, 12},        {GR_FVF_GROUP, groupOffset, 4},
        {GR_FVF_NORMAL, normalOffset, 12},       {GR_FVF_TANGENT, tangentOffset, 12},
        {GR_FVF_BITANGENT, bitangentOffset, 12},
    };
    // The fit is settled here for the whole buffer, which is why the vertex loop carries no size
    // checks.
    for (auto& part : parts)
        if ((grFvf & part.bit) && part.offset + part.size > stride)
            return false;
    if (texSets && texOffset + 8 * texSets > stride)
        return false;

    uint8_t* base = (uint8_t*)dest;
    for (unsigned v = 0; v < vertexCount; ++v) {
        uint8_t* vertex = base + (size_t)v * stride;
        if ((grFvf & GR_FVF_POSITION) && positions)
            memcpy(vertex + posOffset, positions[v], 12);
        if ((grFvf & GR_FVF_NORMAL) && normals)
            memcpy(vertex + normalOffset, normals[v], 12);
        if ((grFvf & GR_FVF_TANGENT) && tangents)
            memcpy(vertex + tangentOffset, tangents[v], 12);
        if ((grFvf & GR_FVF_BITANGENT) && bitangents)
            memcpy(vertex + bitangentOffset, bitangents[v], 12);
        for (unsigned s = 0; s < texSets; ++s)
            if (texCoords && texCoords[s])
                memcpy(vertex + texOffset + 8 * s, texCoords[s] + (size_t)v * 2, 8);
    }
    if ((grFvf & GR_FVF_GROUP) && verticesPerGroup) {
        // Group g takes the next verticesPerGroup[g] vertices; counts that
        // run past the vertex count are cut.
        unsigned index = 0;
        // Counts {3, 2} over four vertices write 0, 0, 0, 1.
        for (unsigned g = 0; g < groupCount && index < vertexCount; ++g)
            for (unsigned k = 0; k < verticesPerGroup[g] && index < vertexCount; ++k, ++index) {
                uint32_t group = g;
                memcpy(base + (size_t)index * stride + groupOffset, &group, 4);
            }
    }
    return true;
}

bool ModelFvfTexcoordsEqual(unsigned grFvf, unsigned stride, const void* a, const void* b) {
    ASSERT(GR_FVF_TEXCOORDS(8) & grFvf);
    unsigned offset = GrFvfGetVertexSize(grFvf & 0xFF);
    const uint8_t* pa = (const uint8_t*)a;
    const uint8_t* pb = (const uint8_t*)b;
    // Runs from the first texture coordinate to the end of the stride, one float at a time, so
    // whatever follows the coordinates in the vertex is compared too.
    for (; offset + 4 <= stride; offset += 4) {
        float fa, fb;
        memcpy(&fa, pa + offset, 4);
        memcpy(&fb, pb + offset, 4);
        if (fabsf(fa - fb) > 0.00390625f)
            return false;
    }
    return true;
}

float ModelTriangleArea(const float a[3], const float b[3], const float c[3]) {
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // For (0,0,0), (3,0,0) and (0,4,0) only z is non-zero, 12, which gives an area of 6; points on
    // one line give 0.
    float x = u[1] * v[2] - u[2] * v[1];
    float y = u[2] * v[0] - u[0] * v[2];
    float z = u[0] * v[1] - u[1] * v[0];
    return 0.5f * sqrtf(x * x + y * y + z * z);
}
