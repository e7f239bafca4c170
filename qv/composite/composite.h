// Composite models: the character models the client puts together from the
// parts named by the composite data file, the interface textures of items
// and the guild tabard textures.
//
// So far the module loads the composite data file and answers its lookups
// and manifests, makes the interface textures of items and files, keeps the
// shared texture cache, paints component textures into blit textures and
// paints tabards; building composite characters comes with the world
// agents.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

#include "qv/item/cli/itemcli.h"    // ITEM_FLAG_*

struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HComposite__;
typedef HComposite__* HComposite;

enum : unsigned {
    COMPOSITE_DATA_FILE_ID = 13290,
    COMPOSITE_ENTRY_FILES = 11,
    COMPOSITE_RACE_PROFESSIONS = 11,
    COMPOSITE_TYPES = 20,
    COMPOSITE_SLOTS = 9,
    COMPOSITE_TYPE_FIRST_ITEM = 14,
    COMPOSITE_HEADER_TINT_WITHOUT_MASK = 0x800,
    COMPOSITE_HEADER_OVERLAY = 0x4000,
    COMPOSITE_HEADER_DEVELOPMENT = 0x20000,
    COMPOSITE_HEADER_PROFESSION_SHIFT = 18,
    COMPOSITE_HEADER_TYPE_SHIFT = 22,
    COMPOSITE_HEADER_FIRST_ITEM = COMPOSITE_TYPE_FIRST_ITEM << COMPOSITE_HEADER_TYPE_SHIFT,   // 0x3800000
    COMPOSITE_FILE_ID_RESERVED_BIT = 0x80000000u,
    COMPOSITE_FILE_ID_MAX_PATH = 4,
};

// ---- composite data (compdata.cpp) ----

// One entry of the composite data: its header word and the archive files
// named by header bits 0-10 (0 where a bit is clear).
struct CompositeDataEntry {
    uint32_t header;
    uint32_t file[COMPOSITE_ENTRY_FILES];
};

// Loads the composite data file from the default archive.  A missing file
// fails with a log line; a corrupt one is also deleted from the archive, so
// that the download fetches it again.  The tables are empty after a failure.
bool CompositeLoadData();
// Parses a composite data file into the tables (what CompositeLoadData does
// with the file's bytes); false leaves them empty.
bool CompositeParseData(const void* data, unsigned bytes);
// All entries (the entry number is the composite id; id 0 is never used).
const CompositeDataEntry* CompositeDataGetEntries(unsigned* count);
// The composite ids of a type (below COMPOSITE_TYPES) for an appearance
// race and a profession (below COMPOSITE_RACE_PROFESSIONS).  A race without
// ids of that type falls back to the race of the profession's chapter (or
// race 0).  Null with *count 0 when there are none or the race is past the
// file's races.
const uint16_t* CompositeDataGetFiles(unsigned type, unsigned race, unsigned profession, unsigned* count);
// The entry of a composite id (1 up to the entry count; others assert and
// give an all-zero entry).
const CompositeDataEntry* CompositeDataGetEntry(unsigned id);
// The archive pseudo-path of a data file into path (at least
// COMPOSITE_FILE_ID_MAX_PATH characters); false for id 0 or a reserved id.
bool CompositeDataFilePath(unsigned fileId, wchar_t* path, unsigned pathLength);
// The composite type of an id (header bits 22-31), COMPOSITE_TYPES for 0 or
// an id past the entries.
unsigned CompositeDataGetType(unsigned id);
// Whether an id names an item composite (type 14 or more).
bool CompositeIsItemComposite(unsigned id);
// Whether an id names an entry of the given profession and type.
bool CompositeTestDataEntry(unsigned id, unsigned profession, unsigned type);
// Appends to files the data files of every composite but development ones
// (what an outpost's manifest adds for the characters it will show): a
// texture file's reduced companion (id + 1), other files as they are.
// Duplicates stay.
void CompositeCollectFiles(TArray<uint32_t>* files);

// ---- composites (composite.cpp) ----

// Empties the composite texture cache (and, once composites are built,
// drops the controlled character's composite); the client shell calls it
// when its context ends.
void CompositeReleaseAll();

// The appearance and the dressed pieces of a player composite.
struct CompositeSummary {
    uint32_t appearance;
    uint32_t count;                 // pieces, at most 5
    uint32_t compositeId[5];
    uint32_t color[5];
    uint32_t tint[5];
};
static_assert(sizeof(CompositeSummary) == 68, "17 words");

// The summary of a player composite (null: the controlled character's);
// with no composite the summary is zero-filled and 0 is returned.
int CompositeGetSummary(const void* composite, CompositeSummary* out);

// Dresses slot (below COMPOSITE_SLOTS) of a composite with an item (0:
// empty) and its dye value (0: the item's own).  Composite characters are
// not built yet: the call logs what it was asked and returns false.
bool CompositeSetSlotItem(HComposite composite, unsigned slot, unsigned itemId, unsigned dye);

// ---- interface textures (compitem.cpp) ----

// The interface texture of an item, of a model file (undyed) and of a model
// file with a dye colour and tint.  Each is a new texture of the caller's;
// a model without an interface image gives the fallback icon.
HGrTexture CompositeLoadItemTexture(unsigned itemId);
HGrTexture CompositeLoadFileTexture(unsigned fileId, unsigned itemFlags);
HGrTexture CompositeLoadFileTextureSized(unsigned fileId, unsigned itemFlags, unsigned colour, unsigned tint);

// ---- item composites (compitem.cpp) ----

// Lets the composite models drop what they hold of the item so that it is
// built again.  Not built yet: logs "not built".
void CompositeRefreshItem(unsigned itemId);
// Appends to outFileIds (up to maxIds; *outCount grows) every archive file
// of the given composite ids, full files rather than reduced ones.  A
// development composite adds nothing; an id outside the data is logged and
// skipped; files past maxIds are logged and dropped.
void CompositeCollectItemFiles(unsigned count, const uint32_t* ids, uint32_t* outFileIds, unsigned maxIds,
                               unsigned* outCount);

// ---- blit textures (compblit.cpp) ----

// An empty, modifiable texture for a guild tabard: 256 x 128 at resolution
// 0 (full), half that at resolution 1.
HGrTexture CompositeCreateTabardTexture(unsigned resolution);
// Paints a tabard design (seven words: background, pattern and emblem
// colours, shape, pattern, emblem, finish; or null for the team colour
// alone) into a tabard texture.
void CompositeApplyTexture(HGrTexture texture, unsigned resolution, const uint32_t* tabard, unsigned teamColor);
