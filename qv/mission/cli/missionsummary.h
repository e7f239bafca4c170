// Character summaries in the packed form the login server stores with each
// character (at most 64 bytes), converted to and from the flat layout of 28
// words that the pre-game screens' summary record reads and writes.
//
// Packed form (version 6): u16 version, u16 map id, u32 map value, u32
// appearance, 16 bytes guild hall id, u32 bit field (bits 0-3 chapter, 4-8
// level, 9 PvP, 10-13 secondary profession, 14 stat visibility 3), u8 item
// count (at most 5), 4 bytes carried unchanged, then per item {u16
// composite id, u16 colour, u8 flags}: 37 + 5n bytes.
//
// Flat layout: word 0 appearance, 1 chapter, 2-5 guild hall id, 6 item
// count n, 7-11 composite ids, 12-16 colours, 17-21 flags, 22 level, 23 map
// id, 24 map value, 25 PvP, 26 secondary profession, 27 stat visibility 3.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    MISSION_SUMMARY_VERSION = 6,
    MISSION_SUMMARY_FLAT_WORDS = 28,
    MISSION_SUMMARY_ITEMS_MAX = 5,
    MISSION_SUMMARY_HEADER_BYTES = 37,
    MISSION_SUMMARY_ITEM_BYTES = 5,
    MISSION_SUMMARY_MAX_BYTES = 64,
};

// Reads packed bytes into the flat layout; false when they are not a
// readable summary (short, too many items, an unknown version).
// outIncomplete (optional) is set when an older version lacked data.
bool MissionConvertRecordB(unsigned byteCount, const void* bytes, uint32_t flat[MISSION_SUMMARY_FLAT_WORDS],
                           bool* outIncomplete);
// Appends the packed form of the flat layout (current version) to out.
void MissionConvertRecordA(const uint32_t flat[MISSION_SUMMARY_FLAT_WORDS], TArray<uint8_t>* out);
