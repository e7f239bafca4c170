// Model file expansion: turns the stored form of a model file (stream 0 of
// its archive file) into the working forms the model loader reads.
//
// The stored form packs key times, rotations, vertex directions and texture
// coordinates with the variable-length codes below; each has its reader
// (used by the expansion) and its writer (used by tools and tests that make
// stored files), and a value written and read again comes back unchanged.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct MdlBloatWork;

// Expands the stored bytes of the model file fileId.  work: null (one call
// does everything), or the caller's pointer that keeps an unfinished
// expansion between calls; it is null again when the work is done.  False
// when a part of the file failed to expand (the rest is still written), and
// when stream 2 or 11 of the file cannot be written; true, with nothing
// written, for data that is not a model file (container type 2 or 5).
// With a work pointer, a type-5 file takes two calls with the same data:
// the first writes streams 2 and 11, the second the interface images
// (streams 1 and 12).  Calls are serialised.
bool MdlBloat(unsigned fileId, unsigned bytes, const void* data, MdlBloatWork** work);
// Writes the interface images of a type-5 file (streams 1 and 12) from its
// stored form (stream 0) alone; false when there is no stored form or it
// holds no image.
bool IMdlDecompUnpackUiImpostor(unsigned fileId);

// ---- delta-of-delta code (key times) ----
// Decodes count ascending 32-bit values from *source (not past end) to
// *dest, advancing both cursors.  Each value is 2 x previous - the one
// before it, plus or minus a magnitude of 1-5 bytes.  False, with a log
// line, for a damaged code or a value below the previous one (the cursors
// are then undefined).  count 0 succeeds without reading.
bool ExpandUnsignedDeltaDeltaVLEToDword(uint32_t** dest, const uint8_t** source, const uint8_t* end,
                                        unsigned count);
// Encodes count values; returns the bytes written (dest null: only counts).
// 0 when count is 0 or the values are not ascending.
unsigned CompressUnsignedDeltaDeltaVLEFromDword(const uint32_t* values, unsigned count, uint8_t* dest);

// ---- signed delta code (angle codes) ----
// Decodes one 16-bit value relative to previous (1-3 bytes, 16-bit wrap).
bool ExpandSignedDeltaVLEToWord(const uint8_t** source, const uint8_t* end, uint16_t* result,
                                uint16_t previous);
// Encodes value relative to previous by the shorter way round; returns the
// bytes written (1-3; dest null: only counts).
unsigned CompressSignedDeltaVLEFromWord(uint16_t value, uint16_t previous, uint8_t* dest);

// ---- packed unit vectors (normals, tangents, bitangents) ----
void MdlUnpackUnitVector(const uint8_t packed[4], float out[3]);
void MdlPackUnitVector(const float v[3], uint8_t packed[4]);

// ---- texture coordinates ----
// One coordinate from its integer part and 16-bit fraction.
float MdlTexCoordFromParts(int16_t intPart, uint16_t frac);
// The parts that give back u (to the code's precision); false when the
// integer part does not fit 16 bits.
bool MdlTexCoordToParts(float u, int16_t* intPart, uint16_t* frac);
// Decodes count coordinates of one axis: fracs[i] holds coordinate i's
// fraction (stride fracStride 16-bit words apart), runs give the integer
// parts: run k covers the next runLength[k] coordinates (0: none).  False
// when the run lengths do not add up to count.
bool MdlExpandTexCoordAxis(unsigned count, unsigned runCount, const uint16_t* runLength, const int16_t* intPart,
                           const uint16_t* fracs, unsigned fracStride, float* out, unsigned outStride);

// ---- rotation keys ----
// Angle of a 16-bit code: code x 2pi/65535 - pi (float constants, in
// double precision, rounded to float).
float MdlAngleFromCode(uint16_t code);
uint16_t MdlAngleToCode(float angle);
// Rotation Rx(a) x Ry(b) x Rz(c) of three angle codes as a row-major 3 x 3
// matrix (row vectors), and as a quaternion (x, y, z, w).  The quaternion's
// sign is as the trace method gives it; callers align signs along a track.
void MdlRotationMatrixFromCodes(uint16_t a, uint16_t b, uint16_t c, float m[9]);
void MdlQuatFromMatrix(const float m[9], float q[4]);

// Decodes count rotation keys of one bone at *cursor (times, then three
// angle codes a key) and appends the times and the quaternions (x, y, z, w)
// as 32-bit words, signs aligned: the first key has w >= 0, each later one
// lies on the side of the key before.  False for a damaged code or a key
// past end.
bool MdlExpandRotationKeys(const uint8_t** cursor, const uint8_t* end, unsigned count, TArray<uint8_t>* out);
// Decodes the bone section of a stored skeleton ({bone count, second word},
// then the packed bones): the 16-byte heads go to heads, the key blocks
// {nT, nR, nS; times and translations; times and rotations; times and
// scales} to keys.  False for a damaged code or a count past end.
bool MdlExpandBoneTracks(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* heads, TArray<uint8_t>* keys,
                         uint32_t* boneCount, uint32_t* secondWord);
// Texture animations ({n, second word}, then n packed animations): the
// 20-byte heads go to heads, {nT, nS; times and vectors; times and vectors}
// to keys.
bool MdlExpandTextureAnims(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* heads, TArray<uint8_t>* keys,
                           uint32_t* count, uint32_t* secondWord);
// Sound events ({w, m}, n = w & 0xFFFF records, then m keyed sounds): the
// events as 21-byte records (sub-index 16 bits wide) and the keyed sounds
// as they stand.
bool MdlExpandSoundEvents(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* events,
                          TArray<uint8_t>* keyed, uint32_t* count, uint32_t* keyedCount);
// Spawn events (n, n times, n kinds, n indexes): the times, then the kind
// and index of each event widened to 32 bits.
bool MdlExpandSpawnEvents(const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* out, uint32_t* count);

// A geoset's mesh for its detail levels: vertices in the renderer's layout
// (GR_FVF_ format fvf, vertexSize bytes each), its indices and its locked
// vertices.
struct MdlDetailMesh {
    unsigned fvf, vertexSize, vertexCount;
    const void* vertices;
    unsigned indexCount;
    const uint16_t* indices;
    unsigned lockCount;
    const uint16_t* locks;
};
// Reduces the mesh to the two error thresholds (geoset flag 0x2 or 0x4
// leaves out level 1 or 2; 0 is no reduction).  counts receives the index
// counts of levels 1 and 2: a reduction is taken only when it keeps fewer
// than 0.9 x the indices, else the level keeps the count of the level
// before.  level1 and level2 receive the lists whose counts differ from
// the level before (else they are empty).
void MdlBuildDetailLevels(const MdlDetailMesh& mesh, float error1, float error2, unsigned geosetFlags,
                          unsigned counts[2], TArray<uint16_t>* level1, TArray<uint16_t>* level2);
