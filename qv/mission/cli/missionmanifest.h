// Map manifest download and the manifest cache of the mission client.
//
// The game server names the data files of a map as a manifest (messages
// 414, 412 and 413); the mission client decodes it, adds the composite
// files the map will show and asks the download manager for all of them.
// In an outpost the same road prefetches other missions' files in the
// background (messages 154, 155 and 421), remembering per mission which
// manifest value is complete in the manifest cache, archive file 5.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    MANIFEST_TYPES = 4,                   // MANIFEST_TYPE_NONE (4) = no download
    MANIFEST_CACHE_FILE_ID = 5,
    MANIFEST_CACHE_RIFF_TYPE = 4,
};

// A cache's mask is good for 24 hours (in 100-ns units).
const uint64_t MANIFEST_MASK_LIFETIME = 864000000000ull;

// On leaving the game server: cancels the running manifest download, saves
// the manifest cache and forgets it (it is loaded again when next needed).
void MissionManifestCancel();
// On the first successful game connection: the set of every skill image
// file id.
void MissionManifestBuildSkillFileSet();
// On an outpost that is ready: the background manifest requests.
void MissionManifestStartBackground();
// The user's text or audio language changed: every mission's files are to
// be checked again (the mask is cleared and counts from now), saved at once.
void MissionManifestLanguageChanged();

// The download manager's call when a manifest's files are on hand: marks
// and saves a prefetched mission and asks for the next, or acknowledges
// the map's files with 143 (a game map's are also marked, its skill image
// files reported to the interface); then no download runs.
void MissionManifestDownloadDone();

// Decodes one phase of a manifest: u16 count (0: empty), u32 first id, then
// per further id a step: b < 254 adds b + 1, 254 and a u16 w add w + 255,
// 255 and a u32 d add d.  Appends the ids to out; false (logged) when the
// bytes are cut short, in which case the ids before the cut are kept.
bool MissionManifestDecode(const uint8_t* bytes, unsigned count, TArray<uint32_t>* out);

// The manifest cache of the calling thread's context.
// Loads archive file 5 (a missing or malformed file gives an empty cache;
// a mask older than 24 hours, or from the future, is cleared).
void MissionManifestCacheLoad();
// Writes archive file 5 when the cache is loaded and changed; false when
// the file could not be opened for writing (the cache stays changed).
bool MissionManifestCacheSave();
// The mission's manifest of this value is complete.
void MissionManifestCacheMark(unsigned mission, uint32_t value);
// Whether the mission's bit is set.
bool MissionManifestCacheIsMarked(unsigned mission);
