// Packed character summaries.  The current version is written; a stored
// record of an older version (3, 4 or 5) is brought up to it one version at a
// time by a chain of converters before it is read.
//
// Versions 3 to 5 differ from version 6 only in their header and entries:
// version 3 has an extra value at offset 12, no bit field and 4-byte entries
// at offset 33; versions 4 and 5 have the version-6 header and 4-byte
// entries at offset 37; version 5 added stat visibility 3 (bit 14).
#include "qv/mission/cli/missionsummary.h"

#include <string.h>

#include "base/rtl/log.h"
#include "base/services/filterchain.h"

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

enum : unsigned {
    SUMMARY_V3_ENTRY_BYTES = 4,
    SUMMARY_V3_ENTRIES_AT = 33,
};

// 3 to 4: the header gains the bit field (chapter from the appearance's
// profession), the entries move to offset 37.  The caller's flag says that
// the record lacked data.
bool SummaryUpgrade3(unsigned bytes, const void* data, uintptr_t userWord, TArray<uint8_t>* out) {
    if (bool* incomplete = (bool*)userWord)
        *incomplete = true;
    const uint8_t* in = (const uint8_t*)data;
    if (bytes < MISSION_SUMMARY_HEADER_BYTES || Get16(in) != 3 || in[32] > MISSION_SUMMARY_ITEMS_MAX ||
        bytes < SUMMARY_V3_ENTRIES_AT + SUMMARY_V3_ENTRY_BYTES * in[32]) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary version 3 of %u bytes not readable", bytes);
        return false;
    }
    const unsigned n = in[32];
    uint8_t* p = out->Grow(MISSION_SUMMARY_HEADER_BYTES + SUMMARY_V3_ENTRY_BYTES * n);
    if (!p)
        return false;
    Put16(p, 4);
    memcpy(p + 2, in + 2, 10);          // X, Y, A
    memcpy(p + 12, in + 16, 16);        // B1..B4
    const unsigned profession = (Get32(in + 8) >> 20) & 0xF;
    Put32(p + 28, profession == 7 || profession == 8 ? 2 : 1);
    p[32] = (uint8_t)n;
    memset(p + 33, 0, 4);
    memcpy(p + MISSION_SUMMARY_HEADER_BYTES, in + SUMMARY_V3_ENTRIES_AT, SUMMARY_V3_ENTRY_BYTES * n);
    return true;
}

// 4 to 5: stat visibility 3 becomes set.
bool SummaryUpgrade4(unsigned bytes, const void* data, uintptr_t, TArray<uint8_t>* out) {
    if (bytes < MISSION_SUMMARY_HEADER_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary version 4 of %u bytes not readable", bytes);
        return false;
    }
    uint8_t* p = out->Grow(bytes);
    if (!p)
        return false;
    memcpy(p, data, bytes);
    Put16(p, 5);
    Put32(p + 28, Get32(p + 28) | 0x4000);
    return true;
}

// 5 to 6: every entry gains a flags byte of 0.
bool SummaryUpgrade5(unsigned bytes, const void* data, uintptr_t, TArray<uint8_t>* out) {
    const uint8_t* in = (const uint8_t*)data;
    // Exactly as long as its entries make it, as a current record.
    if (bytes < MISSION_SUMMARY_HEADER_BYTES || in[32] > MISSION_SUMMARY_ITEMS_MAX ||
        bytes != MISSION_SUMMARY_HEADER_BYTES + SUMMARY_V3_ENTRY_BYTES * in[32]) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary version 5 of %u bytes not readable", bytes);
        return false;
    }
    const unsigned n = in[32];
    uint8_t* p = out->Grow(MISSION_SUMMARY_HEADER_BYTES + MISSION_SUMMARY_ITEM_BYTES * n);
    if (!p)
        return false;
    memcpy(p, in, MISSION_SUMMARY_HEADER_BYTES);
    Put16(p, 6);
    for (unsigned i = 0; i < n; ++i) {
        memcpy(p + MISSION_SUMMARY_HEADER_BYTES + MISSION_SUMMARY_ITEM_BYTES * i,
               in + MISSION_SUMMARY_HEADER_BYTES + SUMMARY_V3_ENTRY_BYTES * i, SUMMARY_V3_ENTRY_BYTES);
        p[MISSION_SUMMARY_HEADER_BYTES + MISSION_SUMMARY_ITEM_BYTES * i + 4] = 0;
    }
    return true;
}

// Indexed by the version a stage reads; versions 0-2 have none.
const FilterStageProc s_summaryStages[MISSION_SUMMARY_VERSION] = {
    nullptr, nullptr, nullptr, SummaryUpgrade3, SummaryUpgrade4, SummaryUpgrade5,
};

}  // namespace

bool MissionConvertRecordB(unsigned byteCount, const void* bytes, uint32_t flat[MISSION_SUMMARY_FLAT_WORDS],
                           bool* outIncomplete) {
    if (outIncomplete)
        *outIncomplete = false;
    const uint8_t* in = (const uint8_t*)bytes;
    if (!in || byteCount < 2) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary of %u bytes not readable", byteCount);
        return false;
    }
    const unsigned version = Get16(in);
    if (version > MISSION_SUMMARY_VERSION) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary version %u is not known", version);
        return false;
    }
    TArray<uint8_t> upgraded;
    if (version < MISSION_SUMMARY_VERSION) {
        if (FilterChainRun(byteCount, in, version, MISSION_SUMMARY_VERSION, s_summaryStages, (uintptr_t)outIncomplete,
                           &upgraded) != MISSION_SUMMARY_VERSION) {
            LogMsg(LOG_SEVERITY_WARNING, "Character summary version %u could not be upgraded", version);
            return false;
        }
        in = upgraded.Ptr();
        byteCount = upgraded.Count();
    }
    if (byteCount < MISSION_SUMMARY_HEADER_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "Character summary of %u bytes not readable", byteCount);
        return false;
    }
    const unsigned n = in[32];
    // A record is exactly as long as its entries make it: trailing bytes
    // mean a damaged record, which the character list refuses.
    if (n > MISSION_SUMMARY_ITEMS_MAX || byteCount != MISSION_SUMMARY_HEADER_BYTES + n * MISSION_SUMMARY_ITEM_BYTES) {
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
