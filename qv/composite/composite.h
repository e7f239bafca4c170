// Composite models: the character models the client puts together from the
// parts named by the composite data file, the interface textures of items
// and the guild tabard textures.
//
// So far the module loads the composite data file, makes the interface
// textures of items and files and the empty tabard texture; building and
// painting composite characters comes with the world agents.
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
// Appends to files the data files of every composite (what a map's
// manifest adds for the characters it will show).  Not built yet: logs
// "not built" and appends nothing.
void CompositeCollectFiles(TArray<uint32_t>* files);

// ---- composites (composite.cpp) ----

// Empties the composite caches and drops the controlled character's
// composite; the client shell calls it when its context ends.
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
// Appends to outFileIds (up to maxIds; *outCount grows) the archive files of
// the item composites of the given file ids.  Not built yet: logs "not
// built" and appends nothing.
void CompositeCollectItemFiles(unsigned count, const uint32_t* fileIds, uint32_t* outFileIds, unsigned maxIds,
                               unsigned* outCount);

// ---- blit textures (compblit.cpp) ----

// An empty, modifiable texture for a guild tabard: 256 x 128 at resolution
// 0 (full), half that at resolution 1.
HGrTexture CompositeCreateTabardTexture(unsigned resolution);
// Paints a tabard design (seven words, or null for the team colour alone)
// into a tabard texture.
void CompositeApplyTexture(HGrTexture texture, unsigned resolution, const uint32_t* tabard, unsigned teamColor);
