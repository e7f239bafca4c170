// Vertex formats and converters.
//
// A vertex format is a set of GR_FVF_ bits; the parts it names follow each
// other with no gaps in the order of the bits: position, group index,
// normal, diffuse colour, tangent, bitangent, packed tangent frame, then
// texture-coordinate sets 0 to 7.  Every vertex array of the renderer and
// the back end's vertex buffers use this one layout.
//
// ConvertFvf turns an array of one format into another, optionally placing
// positions and directions by per-group matrices (software skinning).
// Common pairs have fast-path converters, registered by static initialisers
// before main; every other pair goes through the generic path, which walks
// each vertex part by part and gives the same bytes.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "engine/gr/grmatrix.h"

enum : unsigned {
    GR_FVF_POSITION = 0x1,            // 3 floats
    GR_FVF_GROUP = 0x2,               // u32 at byte 12; its low byte picks the matrix
    GR_FVF_NORMAL = 0x4,              // 3 floats
    GR_FVF_DIFFUSE = 0x8,             // ARGB word
    GR_FVF_TANGENT = 0x10,            // 3 floats
    GR_FVF_BITANGENT = 0x20,          // 3 floats
    GR_FVF_TANGENT_FRAME = 0x40,      // packed normal, tangent, bitangent words
    GR_FVF_TEXCOORD0 = 0x100,         // set k is 0x100 << k: u, v floats
};

// The contiguous texture sets 0 .. n - 1.
#define GR_FVF_TEXCOORDS(n) ((((1u << (n)) - 1u) << 8))
// Number of texture sets: the highest set among bits 8-15, plus one.
#define GR_FVF_TEXCOORD_COUNT(fvf) GrFvfTexCoordCount(fvf)

inline unsigned GrFvfTexCoordCount(unsigned fvf) {
    unsigned sets = (fvf >> 8) & 0xFF;
    unsigned count = 0;
    while (sets) {
        ++count;
        sets >>= 1;
    }
    return count;
}

unsigned GrFvfGetVertexSize(unsigned fvf);
void GrFvfMake(int withNormal, unsigned texCoordCount, unsigned groupCount, unsigned* fvf, unsigned* vertexSize);

// Writes count vertices of destFvf from vertex firstDest of dest on, read
// from count vertices of sourceFvf.  transform places positions and
// directions by matrices[low byte of the group] (matrices[0] without a
// group); dropping the group always transforms.
void ConvertFvf(void* dest, unsigned firstDest, unsigned destFvf, const void* source, unsigned sourceFvf,
                unsigned count, const GrMatrix* matrices, int transform);
void GrFvfConvert(void* dest, unsigned firstDest, unsigned destFvf, const void* source, unsigned sourceFvf,
                  unsigned count, const GrMatrix* matrices, int transform);
void GrFvfConvertVertices(void* dest, unsigned destFvf, const void* source, unsigned sourceFvf, unsigned count,
                          const GrMatrix* matrices);
void GrFvfTransformTexCoords(void* vertices, unsigned first, unsigned fvf, unsigned texCoord, unsigned count,
                             const GrMatrix* matrix);
// out[i] = plane . position of vertex i; with a group index the plane is
// planes[group].
void GrFvfPlaneDistances(float* out, const void* vertices, unsigned fvf, unsigned count, const float (*planes)[4]);
// Components in [-1, 1] to bytes, x in bits 16-23, y 8-15, z 0-7.
uint32_t GrFvfPackVector(const float v[3]);

// ---- the converter registry ----
struct GrFvfConverterKey {
    typedef GrFvfConverterKey Lookup;
    unsigned destFvf = 0;
    unsigned sourceFvf = 0;
    int transform = 0;
    bool Equals(const GrFvfConverterKey& key) const {
        return destFvf == key.destFvf && sourceFvf == key.sourceFvf && transform == key.transform;
    }
    static unsigned Hash(const GrFvfConverterKey& key);
    unsigned KeyHash() const { return Hash(*this); }
};

// One fast path: a static record, registered once and never freed while the
// program runs.
class GrFvfConverter : public THashTableNode<GrFvfConverter, GrFvfConverterKey> {
public:
    virtual void Convert(void* dest, void* destEnd, const void* source, unsigned count,
                         const GrMatrix* matrices) = 0;
protected:
    GrFvfConverter() = default;
    ~GrFvfConverter() { Unlink(); }
};

// Fills the record and enters it into the registry.
void GrFvfConverterInit(GrFvfConverter* converter, unsigned destFvf, unsigned sourceFvf, int transform);
unsigned GrFvfConverterHash(unsigned destFvf, unsigned sourceFvf, int transform);
// The fast path of a triple (transform already effective), or null.
GrFvfConverter* GrFvfFindConverter(unsigned destFvf, unsigned sourceFvf, int transform);
unsigned GrFvfGetConverterCount();

// The generic path alone (transform already effective), for comparison.
void IGrFvfConvertGeneric(void* dest, unsigned destFvf, const void* source, unsigned sourceFvf, unsigned count,
                          const GrMatrix* matrices, int transform);
