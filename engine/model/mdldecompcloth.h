// Cloth records of model files: the stored record (31-byte head) that the
// maker's tools write, and its expansion into the working record (46-byte
// head) that the loader reads and the build hands to the renderer.
//
// The expansion adds what the simulation needs and can be computed once:
// the distance constraints of the full mesh, a reduced mesh of about half
// the triangles with its own constraints, the barycentric records that
// place the vertices the reduced mesh leaves out, and the soft-lock
// weights as floats.  Stored records arrive by download, so every block is
// bounded by its section and every vertex number is checked before use; a
// record that fails a check fails the whole cloth section (logged).
#pragma once
#include <stdint.h>
#include <string.h>
#include "base/rtl/array.h"

struct MeshAdjacency;

enum : unsigned {
    MDL_CLOTH_STORED_HEAD_BYTES = 31,
    MDL_CLOTH_EXPANDED_HEAD_BYTES = 46,
    MDL_CLOTH_SHAPE_BYTES = 36,
    MDL_CLOTH_SOFT_LOCK_BYTES = 3,
    MDL_CLOTH_FLAG_NOT_REDUCED = 0x2,     // set by the expansion: full mesh only
    MDL_CLOTH_FLAG_ALL_GROUPED = 0x40,    // every vertex has a group, else only the locked ones
    MDL_CLOTH_MAX_TEXCOORDS = 8,
};

// The 8-byte head of a cloth section: the byte size of the records that
// follow it and their count.
struct MdlClothSection {
    uint32_t bytes;
    uint32_t count;
};

// Reads cloth records, stored or expanded: little-endian and unaligned,
// never past the bytes given.  A read past them clears ok and yields
// nothing (null, or 0).
struct MdlClothReader {
    const uint8_t* p;
    size_t left;
    bool ok;

    const uint8_t* Take(uint64_t bytes) {
        if (!ok || bytes > left) {
            ok = false;
            return nullptr;
        }
        const uint8_t* at = p;
        p += bytes;
        left -= (size_t)bytes;
        return at;
    }
    uint32_t U(unsigned bytes) {
        const uint8_t* at = Take(bytes);
        uint32_t v = 0;
        for (unsigned i = 0; at && i < bytes; ++i)
            v |= (uint32_t)at[i] << (8 * i);
        return v;
    }
    float F() {
        uint32_t v = U(4);
        float f;
        memcpy(&f, &v, 4);
        return f;
    }
    template <class T>
    bool Array(TArray<T>* out, uint64_t count) {
        const uint8_t* at = Take(count * sizeof(T));
        if (!at)
            return false;
        T* dest = out->Grow((unsigned)count);
        if (count && !dest)
            return ok = false;
        memcpy(dest, at, (size_t)count * sizeof(T));
        return true;
    }
};

// Expands section.count stored records starting at storedRecords (which
// holds section.bytes bytes) and appends the expanded records to out.  The
// caller has written the section head and patches its size word with the
// bytes appended.  False, with a log line, when a record is damaged; out
// then holds the records before it.
bool MdlClothExpand(const MdlClothSection& section, const void* storedRecords, TArray<uint8_t>* out);

// The distance constraints of a triangle list: every side of a triangle,
// and with bend the edge across every pair of neighbouring triangles
// (indexAdjacency: per corner k of triangle t, the triangle across side k or
// -1), in order of first entry; edges with both ends locked are left out.
// Appends two vertex numbers per edge to edgesOut and its rest length to
// restLengthsOut.  False, with a log line, for a vertex number out of range,
// an adjacency entry that is not a neighbour, or a zero-length edge.
bool MdlClothBuildEdges(unsigned vertexCount, unsigned vertexSize, const void* vertices, unsigned indexCount,
                        const uint16_t* indices, unsigned lockCount, const int32_t* indexAdjacency, bool bend,
                        TArray<uint16_t>* edgesOut, TArray<float>* restLengthsOut);

// A reduced cloth mesh in the new vertex order: the locked vertices keep
// their numbers, then come the free vertices in order of first use by the
// reduced list, then the rest in order of first use by the full list.
struct MdlClothReduced {
    unsigned reducedVertexCount = 0;          // R: the reduced list uses vertices 0 to R-1
    TArray<uint8_t> vertexBuffer;             // all vertices, new order
    TArray<uint16_t> indexBuffer0;            // the full list, new numbers
    TArray<uint16_t> indexBuffer1;            // the reduced list, new numbers
    TArray<uint16_t> remap;                   // old vertex number -> new
    TArray<float> barycentric;                // three weights per vertex R and above
    TArray<uint16_t> barycentricVertIndex;    // the reduced vertices the weights apply to
};

// Reduces the full list to indexCount / 6 triangles with the mesh reduction
// service (the first lockCount vertices stay) and places the result as
// MdlClothPlace does.  False, with a log line, when it cannot.
bool MdlClothReduce(unsigned vertexCount, unsigned vertexSize, unsigned fvf, const void* vertices,
                    unsigned indexCount, const uint16_t* indices, unsigned lockCount,
                    const MeshAdjacency* adjacency, MdlClothReduced* out);

// The new vertex order, both renumbered lists, R and the barycentric
// records of a given reduced list (old numbers).  Every vertex of the full
// list must be below vertexCount and every free vertex used by a triangle;
// false, with a log line, otherwise.
bool MdlClothPlace(unsigned vertexCount, unsigned vertexSize, const void* vertices, unsigned indexCount,
                   const uint16_t* indices, unsigned lockCount, unsigned reducedIndexCount,
                   const uint16_t* reducedIndices, MdlClothReduced* out);
