// The character summary: what the pre-game screens know of a character
// without entering the game (appearance, equipment pieces, campaign, level,
// professions and where it stands), in its unpacked form.  The mission
// client converts between the packed bytes the login server stores and the
// flat 28-word layout; this record converts between that layout and its
// fields.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    UI_CHAR_SUMMARY_ITEMS_MAX = 5,
    UI_CHAR_SUMMARY_ITEM_CHUNK = 21,
    UI_CHAR_SUMMARY_FLAT_WORDS = 28,
    UI_CHAR_SUMMARY_MAP_VALUE_NONE = 0x6E657762,
    UI_CHAR_SUMMARY_GUILD_BYTES = 16,
};

struct UiCharSummaryItem {
    uint32_t compositeId;
    uint32_t color;
    uint32_t flags;
};

struct UiCharSummary {
    uint32_t appearance;          // packed appearance word (slot 3: profession)
    uint32_t chapter;             // campaign, 0-15
    uint8_t guildHallId[UI_CHAR_SUMMARY_GUILD_BYTES];  // zero outside a guild hall
    TArray<UiCharSummaryItem> items{UI_CHAR_SUMMARY_ITEM_CHUNK};
    uint32_t level;
    uint32_t mapId;
    uint32_t mapValue;            // kept with the map id
    uint32_t isPvp;
    uint32_t profSecondary;
    uint32_t statVisibility3;
};

// Start values: no appearance, chapter 1, no items, map 0 with the "none"
// value beside it, no guild hall.
void UiCharSummaryInit(UiCharSummary* summary);

// Decodes a summary as the login server hands it over: 8 bytes carry only
// the appearance word, a single zero byte a character that never entered
// the game; anything else is the packed form.  outIncomplete (optional) is
// set when the packed form came from an older version lacking data.
// Returns false (and resets the summary's values) when the bytes cannot be
// read.
bool UiCharSummaryDecode(UiCharSummary* summary, unsigned byteCount, const void* bytes, bool* outIncomplete);

// Stores the given values; returns false when nothing differs.  With
// updateLocation the guild hall, map and its value take part, and are
// stored unless the map's record keeps characters from standing there.
bool UiCharSummarySet(UiCharSummary* summary, unsigned isPvp, bool updateLocation, unsigned mapId,
                      unsigned mapValue, const uint8_t guildHallId[UI_CHAR_SUMMARY_GUILD_BYTES],
                      unsigned appearance, unsigned chapter, unsigned n, const uint32_t* compositeIds,
                      const uint32_t* colors, const uint32_t* flags, unsigned profSecondary, unsigned level,
                      unsigned statVisibility3);

// The flat layout of the summary.
void UiCharSummaryToFlat(const UiCharSummary* summary, uint32_t flat[UI_CHAR_SUMMARY_FLAT_WORDS]);
// The packed bytes of the summary, appended to out.
void UiCharSummaryToRecord(const UiCharSummary* summary, TArray<uint8_t>* out);

// True when the summary names a guild hall.
bool UiCharSummaryHasGuildHall(const UiCharSummary* summary);

// Equipment piece index: its composite id, colour and flags (flags may be
// null).  Past the last piece all three are 0 and the result is false.
bool CharSummaryGetComposite(const UiCharSummary* summary, unsigned index, uint32_t* compositeId, uint32_t* color,
                             uint32_t* flags);
// The primary profession (appearance slot 3).
unsigned UiCharSummaryGetProfession(const UiCharSummary* summary);
