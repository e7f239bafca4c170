// The character summary record.  The packed form belongs to the mission
// client; this module moves the flat layout in and out of the fields.
#include "qv/ui/char/uicharsummary.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/char/chardata.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missionsummary.h"

// Moves a character summary between its field form and a flat array of 28 words, and leaves the
// packed bytes to the mission client's two converters. Decoding runs from bytes to flat words to
// fields, except for two short forms handled on the spot; encoding runs the other way through
// UiCharSummaryToFlat. Both directions rely on the same fixed word offsets, so a change to one
// must be mirrored in the other. UiCharSummarySet is the path for live game values and reports
// whether anything was stored.
static_assert((unsigned)UI_CHAR_SUMMARY_FLAT_WORDS == (unsigned)MISSION_SUMMARY_FLAT_WORDS, "one flat layout");
// The limit is built into the offsets: ids start at word 7, colours at 12 and flags at 17, five
// apart, and word 22 is already the level.
static_assert((unsigned)UI_CHAR_SUMMARY_ITEMS_MAX == (unsigned)MISSION_SUMMARY_ITEMS_MAX, "one item limit");

namespace {

const unsigned MISSION_FLAG_NO_LOCATION = 0x400;  // never a stored location

// Guild hall, map and map value are reset together, so no part of an earlier location survives
// beside the new values.
void ResetLocation(UiCharSummary* summary) {
    summary->mapId = 0;
    summary->mapValue = UI_CHAR_SUMMARY_MAP_VALUE_NONE;
    memset(summary->guildHallId, 0, sizeof(summary->guildHallId));
}

void FromFlat(UiCharSummary* summary, const uint32_t* flat) {
    summary->appearance = flat[0];
    summary->chapter = flat[1];
    memcpy(summary->guildHallId, flat + 2, sizeof(summary->guildHallId));
    // The count comes from decoded data, so it is capped before it indexes the flat array: a
    // stored 9 reads 5 items.
    const unsigned n = flat[6] < UI_CHAR_SUMMARY_ITEMS_MAX ? flat[6] : UI_CHAR_SUMMARY_ITEMS_MAX;
    if (summary->items.SetCount(n)) {
        for (unsigned i = 0; i < n; ++i)
            summary->items[i] = {flat[7 + i], flat[12 + i], flat[17 + i]};
    } else {
        // Without room for the items the record holds none, and the other fields are still filled
        // in.
        summary->items.Truncate(0);
    }
    summary->level = flat[22];
    summary->mapId = flat[23];
    summary->mapValue = flat[24];
    summary->isPvp = flat[25];
    summary->profSecondary = flat[26];
    summary->statVisibility3 = flat[27];
}

}  // namespace

// Writes every field, whereas the short forms in UiCharSummaryDecode replace only the appearance
// and the location.
void UiCharSummaryInit(UiCharSummary* summary) {
    summary->items.Clear();
    summary->appearance = 0;
    summary->chapter = 1;
    summary->level = 0;
    summary->isPvp = 0;
    summary->profSecondary = 0;
    summary->statVisibility3 = 0;
    ResetLocation(summary);
}

bool UiCharSummaryDecode(UiCharSummary* summary, unsigned byteCount, const void* bytes, bool* outIncomplete) {
    // Cleared first because the short forms return without reaching the converter.
    if (outIncomplete)
        *outIncomplete = false;
    const uint8_t* in = (const uint8_t*)bytes;
    if (byteCount == 8 && in) {
        // Only the first four of the eight bytes are used; memcpy puts no alignment demand on the
        // input.
        memcpy(&summary->appearance, in, 4);
        ResetLocation(summary);
        return true;
    }
    if (byteCount == 1 && in && in[0] == 0) {
        summary->appearance = 0;
        ResetLocation(summary);
        return true;
    }
    uint32_t flat[UI_CHAR_SUMMARY_FLAT_WORDS];
    if (MissionConvertRecordB(byteCount, bytes, flat, outIncomplete)) {
        FromFlat(summary, flat);
        return true;
    }
    summary->appearance = 0;
    summary->chapter = 1;
    summary->level = 0;
    summary->profSecondary = 0;
    ResetLocation(summary);
    return false;
}

bool UiCharSummarySet(UiCharSummary* summary, unsigned isPvp, bool updateLocation, unsigned mapId,
                      unsigned mapValue, const uint8_t guildHallId[UI_CHAR_SUMMARY_GUILD_BYTES],
                      unsigned appearance, unsigned chapter, unsigned n, const uint32_t* compositeIds,
                      const uint32_t* colors, const uint32_t* flags, unsigned profSecondary, unsigned level,
                      unsigned statVisibility3) {
    static const uint8_t kNoGuild[UI_CHAR_SUMMARY_GUILD_BYTES] = {};
    if (!guildHallId)
        guildHallId = kNoGuild;
    if (n > UI_CHAR_SUMMARY_ITEMS_MAX)
        n = UI_CHAR_SUMMARY_ITEMS_MAX;
    // A PvP character of chapter 1 is stored with chapter 0: compare the
    // value as it would be stored, or an identical call reports a change
    // (and the summary goes to the server again) every time.
    const unsigned storedChapter = isPvp && chapter == 1 ? 0 : chapter;
    bool same = isPvp == summary->isPvp && appearance == summary->appearance && level == summary->level &&
                storedChapter == summary->chapter && profSecondary == summary->profSecondary &&
                n == summary->items.Count();
    // Without updateLocation a different location does not count as a change.
    if (same && updateLocation)
        same = !memcmp(guildHallId, summary->guildHallId, sizeof(summary->guildHallId)) &&
               mapId == summary->mapId && mapValue == summary->mapValue;
    // Indexing the stored items is in range because same already implies equal counts; the arrays
    // are read only below n, so they are not touched when n is 0.
    for (unsigned i = 0; same && i < n; ++i) {
        const UiCharSummaryItem& item = summary->items[i];
        same = item.compositeId == compositeIds[i] && item.color == colors[i] && item.flags == flags[i];
    }
    if (same)
        return false;
    // The range test must come first, as it keeps ids outside the mission table from being looked
    // up; such ids are stored as given.
    if (updateLocation && (mapId >= MISSIONS || !(ConstMissionGet(mapId)->flags & MISSION_FLAG_NO_LOCATION))) {
        memcpy(summary->guildHallId, guildHallId, sizeof(summary->guildHallId));
        summary->mapId = mapId;
        summary->mapValue = mapValue;
    }
    summary->appearance = appearance;
    summary->level = level;
    summary->profSecondary = profSecondary;
    summary->chapter = storedChapter;
    summary->isPvp = isPvp;
    summary->statVisibility3 = statVisibility3;
    if (summary->items.SetCount(n)) {
        for (unsigned i = 0; i < n; ++i)
            summary->items[i] = {compositeIds[i], colors[i], flags[i]};
    }
    return true;
}

void UiCharSummaryToFlat(const UiCharSummary* summary, uint32_t flat[UI_CHAR_SUMMARY_FLAT_WORDS]) {
    // Zeroing first leaves the words of absent items at 0.
    memset(flat, 0, UI_CHAR_SUMMARY_FLAT_WORDS * sizeof(uint32_t));
    flat[0] = summary->appearance;
    flat[1] = summary->chapter;
    memcpy(flat + 2, summary->guildHallId, sizeof(summary->guildHallId));
    const unsigned n = summary->items.Count();
    flat[6] = n;
    // The cap keeps each column within its five words: an index of 5 would write an id to word 12,
    // the first colour.
    for (unsigned i = 0; i < n && i < UI_CHAR_SUMMARY_ITEMS_MAX; ++i) {
        flat[7 + i] = summary->items[i].compositeId;
        flat[12 + i] = summary->items[i].color;
        flat[17 + i] = summary->items[i].flags;
    }
    flat[22] = summary->level;
    flat[23] = summary->mapId;
    flat[24] = summary->mapValue;
    flat[25] = summary->isPvp;
    flat[26] = summary->profSecondary;
    flat[27] = summary->statVisibility3;
}

void UiCharSummaryToRecord(const UiCharSummary* summary, TArray<uint8_t>* out) {
    uint32_t flat[UI_CHAR_SUMMARY_FLAT_WORDS];
    UiCharSummaryToFlat(summary, flat);
    MissionConvertRecordA(flat, out);
}

bool UiCharSummaryHasGuildHall(const UiCharSummary* summary) {
    // One nonzero byte is enough; an id of 16 zero bytes means no guild hall.
    for (uint8_t b : summary->guildHallId)
        if (b)
            return true;
    return false;
}

bool CharSummaryGetComposite(const UiCharSummary* summary, unsigned index, uint32_t* compositeId, uint32_t* color,
                             uint32_t* flags) {
    // Both pointers are required even for an index past the end, since that path writes zeros
    // through them.
    if (!compositeId || !color) {
        AssertFail(!compositeId ? "compositeId" : "color", __FILE__, __LINE__);
        return false;
    }
    // A null summary is answered like an index past the last item, so callers can count up from 0
    // until the result is false.
    if (!summary || index >= summary->items.Count()) {
        *compositeId = 0;
        *color = 0;
        if (flags)
            *flags = 0;
        return false;
    }
    const UiCharSummaryItem& item = summary->items[index];
    *compositeId = item.compositeId;
    *color = item.color;
    if (flags)
        *flags = item.flags;
    return true;
}

// Reads the profession out of the packed appearance word, so it follows every change of
// appearance; summary must not be null.
unsigned UiCharSummaryGetProfession(const UiCharSummary* summary) {
    return CharDataGetSlotValue(CHAR_SLOT_PROFESSION, summary->appearance);
}
