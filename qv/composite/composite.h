// Composite models: the character models the client puts together from the
// parts named by the composite data file, the interface textures of items
// and the guild tabard textures.
//
// The module loads the composite data file and answers its lookups and
// manifests, makes the interface textures of items and files, keeps the
// shared texture and monster caches, paints component textures into blit
// textures and tabards, and builds the composites themselves: monsters
// (one model with held items linked to it) and player characters (a
// skeleton whose geometry and textures are combined from parts).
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

struct HModel__;
typedef HModel__* HModel;
struct MathVec3;

// Composite handles: both kinds of composite (monster and player) are
// HComposite to every caller.  Where a function takes "composite or null",
// null names the controlled character's composite.

// A monster composite over a model file, with an extra geometry file (0:
// none) combined over its skeleton.  *model (may be null) receives a handle
// of the composite's model, *scale 1.0.
HComposite CompositeCreateMonster(unsigned fileId, unsigned extraGeometryId, const MathVec3* position, HModel* model,
                                  float* scale);
// A monster composite of a character class for an agent: the class's model
// with its skin hue-shifted by the agent's appearance, scaled by its top
// byte (a percentage).
HComposite CompositeCreateForClass(uint32_t agentId, uint32_t classId, const MathVec3* position, HModel* model,
                                   float* scale);
// A new handle of the composite's model (null with an assertion for a
// null composite).
HModel CompositeGetModel(HComposite composite);
// Dresses slot (below COMPOSITE_SLOTS) with an item (0: empty) and a dye
// colour (0: the item's own).  Changes are applied by CompositeUpdate.
void CompositeSetSlotItem(HComposite composite, unsigned slot, unsigned itemId, unsigned colour);
unsigned CompositeGetSlotItem(HComposite composite, unsigned slot);
// A new handle of the model linked for the slot's item, or null.
HModel CompositeGetSlotModel(HComposite composite, unsigned slot);
// The geometry class flags of what the slot shows (0 for nothing).
uint32_t CompositeGetSlotClassFlags(HComposite composite, unsigned slot);
// Replaces the model's geometry by the composite ids of the agent's
// character (at most 8).
void CompositeApplyCharacterGeometry(HComposite composite, uint32_t agentId);
// Holds a reference of the controlled character's composite (null: none).
void CompositeSetControlledPlayer(HComposite composite);
// Rebuilds every composite changed since the last call; those still
// waiting for textures stay listed.  Called once per frame.
void CompositeUpdate();
// Drops the controlled character's composite and empties the texture and
// monster caches; the client shell calls it when its context ends.
void CompositeReleaseAll();
// Live composites and those waiting in the update list (diagnostics).
unsigned CompositeGetCount();
unsigned CompositeGetPendingCount();

// ---- player composites (compplayer.cpp) ----

enum : unsigned {
    COMPOSITE_CREATE_SKELETON_2 = 0x1,      // skeleton type 2 instead of 1
    COMPOSITE_CREATE_MODEL_FLAG_10 = 0x2,   // model flag 0x10 on the skeleton model
    COMPOSITE_CREATE_READY_LINKS = 0x4,     // link models only once ready
};

// A player composite of an appearance word at a resolution (0 full, 1
// half).  Missing assets are stood in for by another race, then sex, then
// profession.  *model (may be null) receives a handle of its model,
// *heightScale (may be null) the scale its height gives.
HComposite CompositePlayerCreate(unsigned createFlags, unsigned resolution, uint32_t appearance,
                                 const float position[3], HModel* model, float* heightScale);
// Dresses a player composite (null: the controlled one) with a composite
// item of a colour and tint.
void CompositeSetItem(HComposite composite, unsigned compositeId, unsigned colour, unsigned tint);
// Takes off every composite item.
void CompositeClearComponents(HComposite composite);
void CompositeClearEmblem(HComposite composite);
// Paints the emblem texture from a tabard design (seven words, or null)
// and a team colour id (0: none).
void CompositeSetEmblem(HComposite composite, const uint32_t* tabard, unsigned teamColorId);
void CompositeSetTeamColor(HComposite composite, unsigned teamColorId);
// Shows and hides components (bit i = component i) of the base and item
// parts.
void CompositeSetVisibility(HComposite composite, unsigned baseSet, unsigned baseClear, unsigned itemSet,
                            unsigned itemClear);
// Applies a new appearance word in place: 1, or 0 when race, sex or
// profession changed and the composite must be made anew.  *heightScale
// (may be null) receives the scale.
int CompositeSetAppearance(HComposite composite, uint32_t appearance, float* heightScale);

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
int CompositeGetSummary(HComposite composite, CompositeSummary* out);

// ---- interface textures (compitem.cpp) ----

// The interface texture of an item, of a model file (undyed) and of a model
// file with a dye colour and tint.  Each is a new texture of the caller's;
// a model without an interface image gives the fallback icon.
HGrTexture CompositeLoadItemTexture(unsigned itemId);
HGrTexture CompositeLoadFileTexture(unsigned fileId, unsigned itemFlags);
HGrTexture CompositeLoadFileTextureSized(unsigned fileId, unsigned itemFlags, unsigned colour, unsigned tint);
// The interface texture of a model file id (unsigned colour: a dye unless
// ConstItemColorIsIdentity says otherwise).
HGrTexture CompositeLoadTexture(unsigned fileId);
// The interface image and mask of a model file: an archive pseudo-path
// reads streams 1 and 12 (expanding them out of the stored form when
// stream 1 is missing), a disk path the image of chunk 4003.  Either out
// may be null; each receives null when absent.
void LoadModelUiImage(const wchar_t* path, HGrTexture* image, unsigned imageFlags, HGrTexture* mask,
                      unsigned maskFlags);

// ---- item composites (compitem.cpp) ----

// A new model of a composite item (ITEM_FLAG_COMPOSITE) fitted to the sex
// of the controlled character's composite, falling back to the other sex's
// geometry; null for an item that is not a composite.
HModel CompositeCreateItemModel(unsigned itemId, const MathVec3* position);
// The geometry file of an item composite for the controlled character's
// sex (no fallback), 0 when there is none.
unsigned CompositeGetItemGeometry(unsigned compositeId);

// Re-reads an item's data into every composite slot holding it (a new dye,
// say); the change is applied by CompositeUpdate.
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
