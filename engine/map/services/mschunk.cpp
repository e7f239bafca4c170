// Map sub-chunks (see mschunk.h).
#include "engine/map/services/mschunk.h"

#include <string.h>

namespace {

// Assembled byte by byte, low byte first, so p needs no alignment and the result doesn't depend on
// the host's byte order: 2C 01 00 00 gives 300. The caller must have checked that four bytes are
// there.
uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

bool MsChunkRead(unsigned stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, uint32_t* outLength) {
    ASSERT(tag < 256);
    const uint8_t* p = *cursor;
    if (stage == MAP_STAGE_STRIP) {
        ASSERT_MSG(!outLength, "bytes == NULL");
        if (end - p < 1)
            return false;
        *cursor = p + 1;
        return *p == tag;
    }
    if (end - p < 5)
        return false;
    uint32_t length = ReadU32(p + 1);
    *cursor = p + 5;
    // The cursor has already moved past the header, so a caller that wants to try another tag must
    // restore it itself.
    if (*p != tag)
        return false;
    if (outLength)
        *outLength = length;
    // A length running past end gives false, though the cursor and outLength are already set by
    // then.
    return length <= (uint32_t)(end - (p + 5));
}

bool MsChunkReadHeader(unsigned stage, const uint8_t** cursor, const uint8_t* end, unsigned* outTag,
                       uint32_t* outLength) {
    const uint8_t* p = *cursor;
    if (stage == MAP_STAGE_STRIP) {
        if (end - p < 1)
            return false;
        *outTag = *p;
        *cursor = p + 1;
        return true;
    }
    if (end - p < 5)
        return false;
    uint32_t length = ReadU32(p + 1);
    *outTag = *p;
    if (outLength)
        *outLength = length;
    *cursor = p + 5;
    return length <= (uint32_t)(end - (p + 5));
}

bool MsChunkSkip(unsigned stage, const uint8_t** cursor, const uint8_t* end) {
    ASSERT(stage != MAP_STAGE_STRIP);
    const uint8_t* p = *cursor;
    if (stage == MAP_STAGE_STRIP || end - p < 5)
        return false;
    uint32_t length = ReadU32(p + 1);
    if (length > (uint32_t)(end - (p + 5)))
        return false;               // never a cursor beyond the end
    *cursor = p + 5 + length;
    return true;
}

void MsChunkWrite(unsigned stage, unsigned tag, uint32_t length, unsigned* outSlot, TArray<uint8_t>* bytes) {
    ASSERT(tag < 256);
    uint8_t head[5] = {(uint8_t)tag, (uint8_t)length, (uint8_t)(length >> 8), (uint8_t)(length >> 16),
                       (uint8_t)(length >> 24)};
    if (stage == MAP_STAGE_STRIP) {
        bytes->Append(head, 1);
        return;
    }
    // The length field sits one byte after the tag: with 10 bytes in the array the slot is 11.
    if (outSlot)
        *outSlot = bytes->Count() + 1;
    bytes->Append(head, 5);
}

void MsChunkEnd(unsigned stage, unsigned slot, TArray<uint8_t>* bytes) {
    ASSERT(stage != MAP_STAGE_STRIP);
    if (stage == MAP_STAGE_STRIP || slot + 4 > bytes->Count())
        return;
    // The four length bytes lie between slot and payload: slot 11 and a count of 35 give 35 - 11 -
    // 4 = 20. Sub-chunks written inside the payload are counted with it.
    uint32_t n = bytes->Count() - slot - 4;
    uint8_t le[4] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)};
    memcpy(bytes->Ptr() + slot, le, 4);
}
