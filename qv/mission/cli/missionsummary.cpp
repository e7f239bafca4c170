// Packed character summaries.  Only the current version is read: older
// records are brought up to it one version at a time by converters that
// are not built yet, so such a record is refused and logged.
#include "qv/mission/cli/missionsummary.h"

#include <string.h>

#include "base/rtl/log.h"

namespace {

unsigned Get16(const uint8_t* p) { return (unsigned)p[0] | ((unsigned)p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
void Put16(uint8_t* p, unsigned v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

bool MissionConvertRecordB(unsigned byteCount, const void* bytes, uint32_t flat[MISSION_SUMMARY_FLAT_WORDS],
                           bool* outIncomplete) {
    if (outIncomplete)
        *outIncomplete = false;
    const uint8_t* in = (const uint8_t*)bytes;
    if (!in || byteCount < 2 || byteCount > MISSION_SUMMARY_MAX_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary of %u bytes not readable", byteCount);
        return false;
    }
    const unsigned version = Get16(in);
    if (version != MISSION_SUMMARY_VERSION) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary version %u: conversion not built", version);
        return false;
    }
    if (byteCount < MISSION_SUMMARY_HEADER_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary of %u bytes not readable", byteCount);
        return false;
    }
    const unsigned n = in[32];
    if (n > MISSION_SUMMARY_ITEMS_MAX ||
        byteCount != MISSION_SUMMARY_HEADER_BYTES + n * MISSION_SUMMARY_ITEM_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary of %u bytes with %u items not readable", byteCount, n);
        return false;
    }
    memset(flat, 0, MISSION_SUMMARY_FLAT_WORDS * sizeof(uint32_t));
    const uint32_t bits = Get32(in + 28);
    flat[0] = Get32(in + 8);
    flat[1] = bits & 0xF;
    for (unsigned i = 0; i < 4; ++i)
        flat[2 + i] = Get32(in + 12 + 4 * i);
    flat[6] = n;
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t* item = in + MISSION_SUMMARY_HEADER_BYTES + i * MISSION_SUMMARY_ITEM_BYTES;
        flat[7 + i] = Get16(item);
        flat[12 + i] = Get16(item + 2);
        flat[17 + i] = item[4];
    }
    flat[22] = (bits >> 4) & 0x1F;
    flat[23] = Get16(in + 2);
    flat[24] = Get32(in + 4);
    flat[25] = (bits >> 9) & 1;
    flat[26] = (bits >> 10) & 0xF;
    flat[27] = (bits >> 14) & 1;
    return true;
}

void MissionConvertRecordA(const uint32_t flat[MISSION_SUMMARY_FLAT_WORDS], TArray<uint8_t>* out) {
    const unsigned n = flat[6] < MISSION_SUMMARY_ITEMS_MAX ? flat[6] : MISSION_SUMMARY_ITEMS_MAX;
    const unsigned bytes = MISSION_SUMMARY_HEADER_BYTES + n * MISSION_SUMMARY_ITEM_BYTES;
    uint8_t* p = out->Grow(bytes);
    if (!p)
        return;
    memset(p, 0, bytes);
    Put16(p, MISSION_SUMMARY_VERSION);
    Put16(p + 2, flat[23]);
    Put32(p + 4, flat[24]);
    Put32(p + 8, flat[0]);
    for (unsigned i = 0; i < 4; ++i)
        Put32(p + 12 + 4 * i, flat[2 + i]);
    const uint32_t bits = (flat[1] & 0xF) | ((flat[22] & 0x1F) << 4) | ((flat[25] & 1) << 9) |
                          ((flat[26] & 0xF) << 10) | ((flat[27] & 1) << 14);
    Put32(p + 28, bits);
    p[32] = (uint8_t)n;
    for (unsigned i = 0; i < n; ++i) {
        uint8_t* item = p + MISSION_SUMMARY_HEADER_BYTES + i * MISSION_SUMMARY_ITEM_BYTES;
        Put16(item, flat[7 + i]);
        Put16(item + 2, flat[12 + i]);
        item[4] = (uint8_t)flat[17 + i];
    }
}
