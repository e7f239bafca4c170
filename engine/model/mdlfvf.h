// Model vertex formats: the file's vertex format word, its renderer form
// and the interleaved vertices of the expanded geosets.
//
// File word bits: 0 position, 1 group index, 2 normal, 3 diffuse colour,
// 4-11 texture-coordinate sets 0-7, 12 tangent, 13 bitangent.  The renderer
// form keeps bits 0-3, moves 4-11 to 8-15 and 12-13 to 4-5; a vertex holds
// its parts in renderer bit order, so a part's offset is the size of the
// parts of all lower bits.
#pragma once
#include <stdint.h>

enum : unsigned {
    MDL_FVF_POSITION = 0x1,
    MDL_FVF_GROUP = 0x2,
    MDL_FVF_NORMAL = 0x4,
    MDL_FVF_DIFFUSE = 0x8,
    MDL_FVF_TEXCOORD0 = 0x10,     // set k is 0x10 << k
    MDL_FVF_TANGENT = 0x1000,
    MDL_FVF_BITANGENT = 0x2000,
    MDL_FVF_MAX_TEXCOORDS = 8,
};

// The GR_FVF_ word of a file vertex format word.
unsigned ModelFvfFromFile(unsigned fileWord);
// The file word of a vertex with position and the parts asked for (groups
// when asked or groupCount > 1); returns the stride and stores both.
unsigned ModelFvfMake(bool hasNormal, bool hasTangent, bool hasBitangent, bool hasGroups, unsigned texSetCount,
                      unsigned groupCount, unsigned* fileWord, unsigned* stride);
// Writes the parts grFvf names into vertexCount vertices of dest; null
// source arrays leave their part unwritten.  With GR_FVF_GROUP the group
// index runs 0 for the first verticesPerGroup[0] vertices, 1 for the next
// verticesPerGroup[1], and so on.  False (nothing written) when a part does
// not fit inside the stride.
bool ModelFvfWriteVertices(void* dest, unsigned grFvf, unsigned stride, unsigned vertexCount,
                           const float (*positions)[3], const float (*normals)[3], const float (*tangents)[3],
                           const float (*bitangents)[3], const float* const* texCoords, unsigned groupCount,
                           const unsigned* verticesPerGroup);
// True when every texture coordinate of vertices a and b differs by at most
// 1/256.
bool ModelFvfTexcoordsEqual(unsigned grFvf, unsigned stride, const void* a, const void* b);
// Half the length of (b - a) x (c - a).
float ModelTriangleArea(const float a[3], const float b[3], const float c[3]);
