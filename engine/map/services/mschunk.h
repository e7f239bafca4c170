// Map sub-chunks: the tagged records inside every layer's data.
//
// A sub-chunk is a tag byte, then (outside the Stripped stage) a u32 length,
// then the payload.  Stripped sub-chunks carry no length, so their readers
// know each payload's size from the layer format.  Tag 255 ends a layer's
// sequence by convention.  Readers move a byte cursor toward an end pointer
// and report by result; wrong calls (a tag above 255, a length asked of the
// Stripped stage) are assertions.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : unsigned {
    MAP_STAGE_RAW = 0,
    MAP_STAGE_STRIP = 1,
    MAP_STAGE_BLOAT = 2,
    MAP_STAGES = 3,
    MS_CHUNK_END_TAG = 255,
};

// Reads a header and expects the tag; the cursor is left at the payload
// (outside the Stripped stage also when the tag then does not match).
bool MsChunkRead(unsigned stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, uint32_t* outLength);
// The same without a tag check.
bool MsChunkReadHeader(unsigned stage, const uint8_t** cursor, const uint8_t* end, unsigned* outTag,
                       uint32_t* outLength);
// Skips a whole sub-chunk (not in the Stripped stage).
bool MsChunkSkip(unsigned stage, const uint8_t** cursor, const uint8_t* end);
// Appends a header; outSlot (optional) receives the offset of the length
// field for MsChunkEnd.
void MsChunkWrite(unsigned stage, unsigned tag, uint32_t length, unsigned* outSlot, TArray<uint8_t>* bytes);
// Patches the length at slot with the bytes appended after it.
void MsChunkEnd(unsigned stage, unsigned slot, TArray<uint8_t>* bytes);
