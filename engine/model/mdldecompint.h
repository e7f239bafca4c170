// Model file expansion: what the chunk loop (mdldecomp.cpp) shares with the
// expansion of the geometry and skeleton sections.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/services/riff.h"

namespace MdlDecomp {

inline uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void PutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}

// One stored chunk read and its output chunk being written.
struct ChunkPass {
    HRiff source;
    HRiff dest;
    unsigned inId, outId;
    const uint8_t* data;
    unsigned bytes;
    TArray<uint8_t>* out;
};

void BeginPass(ChunkPass* pass, HRiff source, unsigned inId, HRiff dest, unsigned outId);
void EndPass(ChunkPass* pass);

} // namespace MdlDecomp

// 3000 -> 4000; classFlags gets the geometry's class flags (also on failure,
// when they could be read).  False when the section cannot be expanded.
bool MdlExpandGeometry(const MdlDecomp::ChunkPass& pass, uint32_t* classFlags);
// 3001 -> 4001 of the model file modelFileName (an archive pseudo-path or
// a disk path: the lineage files are found from it); classFlags as above;
// the bounding cylinders are appended to cylinders (for the collision file)
// whatever becomes of the rest.  combinedCount receives the number of
// lineage files whose sequences were combined and lineageNames their names
// for chunk 4008 (zero-ended UTF-16, one after the other).
bool MdlExpandSkeleton(const MdlDecomp::ChunkPass& pass, const wchar_t* modelFileName, uint32_t* classFlags,
                       TArray<uint8_t>* cylinders, unsigned* combinedCount, TArray<uint8_t>* lineageNames);
