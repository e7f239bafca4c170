// Map sound emitters (see mapsound.h).
#include "engine/map/sound/mapsound.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"

// Plays a map's positional sounds by weighing emitters against the listener's squared distance and
// turning the weights into volumes. MapSoundImport builds the set from layer data, MapSoundUpdate
// runs every frame and MapSoundDestroy gives everything back. An update raises both frame
// counters, passes weights to MapSoundGroupAdd and then lets MapSoundGroupPlay stop, start and
// mix, so an entry that got no weight shows by its old stamp. Names live in one table shared by
// all sets; emitters and defaults count their references, while group entries only borrow the
// pointers.
struct MapSoundName : THashTableNode<MapSoundName, CHashKeyStrI> {
    unsigned refs = 0;
};

namespace {

const uint32_t MAP_SOUND_SIGNATURE = 0x6D736E64;
const uint32_t MAP_SOUND_VERSION = 2;
const uint16_t MAP_SOUND_NONE = 0xFFFF;
const unsigned MAP_SOUND_EMITTER_BYTES = 24;
const unsigned MAP_SOUND_STALE_FADE_MS = 1000;
const unsigned MAP_SOUND_OFF_FADE_MS = 500;

// The shared names of every layer's sounds: one counted copy each.
THashTable<MapSoundName, CHashKeyStrI>& MapSoundNames() {
    static THashTable<MapSoundName, CHashKeyStrI> s_names;
    return s_names;
}

MapSoundName* MapSoundNameAcquire(const wchar_t* text) {
    THashTable<MapSoundName, CHashKeyStrI>& names = MapSoundNames();
    // Looking first lets equal texts share one node, which MapSoundNameRelease relies on when it
    // compares pointers. Two emitters naming the same sound leave one node with refs at 2.
    MapSoundName* name = names.Find(text);
    if (!name) {
        name = new MapSoundName();
        name->SetString(text);
        names.Add(name);
    }
    name->refs += 1;
    return name;
}

void MapSoundNameRelease(MapSoundName* name) {
    if (!name)
        return;
    MapSoundName* obj = MapSoundNames().Find(name->GetString());
    if (obj != name) {
        AssertFail("obj", __FILE__, __LINE__);
        return;
    }
    if (!obj->refs) {
        AssertFail("prevCount", __FILE__, __LINE__);
        return;
    }
    // The node leaves the table before it is freed, or a later Find could walk into freed memory.
    if (--obj->refs == 0) {
        MapSoundNames().Unlink(obj);
        delete obj;
    }
}

uint16_t MapSoundU16(const uint8_t* p) {
    // Built from single bytes, low byte first, so p needs no alignment: 0x34 0x12 gives 0x1234.
    return (uint16_t)(p[0] | p[1] << 8);
}

uint32_t MapSoundU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A sound index of the data: none, or a name of the list (false: beyond it).
bool MapSoundTakeName(uint16_t index, const TArray<const wchar_t*>& names, MapSoundName** out) {
    *out = nullptr;
    // None succeeds with a null name, so false is left to mean corrupt data. With 3 names, 0 to 2
    // take a reference, 3 fails and 0xFFFF gives null.
    if (index == MAP_SOUND_NONE)
        return true;
    if (index >= names.Count())
        return false;
    *out = MapSoundNameAcquire(names[index]);
    return true;
}

bool MapSoundTag(const uint8_t** cursor, const uint8_t* end, unsigned tag) {
    return MsChunkRead(MAP_STAGE_STRIP, cursor, end, tag, nullptr);
}

void MapSoundGroupAdd(MapSoundGroup* group, int key, MapSoundName* name, float weight) {
    if (!group->enabled)
        return;
    for (MapSoundEntry& entry : group->entries) {
        if (entry.key != key)
            continue;
        // A second weight for one key in the same frame adds up; the first of a new frame replaces
        // the old weight and keeps the running handle.
        if (entry.stamp == group->frame) {
            entry.weight += weight;
        } else {
            entry.stamp = group->frame;
            entry.weight = weight;
        }
        return;
    }
    // The name is stored without a reference of its own, so playing relies on the emitter or
    // default still holding it.
    const MapSoundEntry entry = {false, group->frame, key, name, nullptr, weight};
    group->entries.Add(entry);
}

void MapSoundEntryStop(MapSoundEntry* entry, unsigned fadeMs) {
    if (!entry->handle)
        return;
    SoundStop(entry->handle, fadeMs);
    HandleClose(entry->handle);
    entry->handle = nullptr;
}

void MapSoundGroupPlay(MapSoundGroup* group, unsigned flags) {
    if (!group->enabled || !group->entries.Count())
        return;
    TArray<MapSoundEntry>& entries = group->entries;
    // Entries without a weight this frame stop and go.
    for (unsigned i = 0; i < entries.Count();) {
        if (entries[i].stamp != group->frame) {
            // The index stays put after a removal, so whichever entry now fills the slot is
            // checked too.
            MapSoundEntryStop(&entries[i], MAP_SOUND_STALE_FADE_MS);
            entries.RemoveAt(i);
        } else {
            ++i;
        }
    }
    // At most four play: those of the largest weights (the earlier entry
    // of equal weights).
    while (entries.Count() > MAP_SOUND_MAX_PLAYING) {
        // The cut comes before the start loop, so an entry that loses here is never started. With
        // weights 0.5, 0.2, 0.9, 0.2, 0.7 the <= moves the pick from index 1 to index 3, which
        // goes.
        unsigned smallest = 0;
        for (unsigned i = 1; i < entries.Count(); ++i)
            if (entries[i].weight <= entries[smallest].weight)
                smallest = i;
        MapSoundEntryStop(&entries[smallest], MAP_SOUND_STALE_FADE_MS);
        entries.RemoveAt(smallest);
    }
    float total = 0.0f;
    for (MapSoundEntry& entry : entries) {
        total += entry.weight;
        // A failed entry is not retried while it stays listed. Once it goes stale it is dropped,
        // and the next time in range makes a fresh entry that tries again.
        if (!entry.handle && !entry.failed) {
            entry.handle = SoundPlay(MapSoundNameText(entry.name), flags);
            if (!entry.handle)
                entry.failed = true;
        }
    }
    // Volumes are scaled down but not up: weights 1.0 and 1.0 play at 0.5 each, a lone 0.6 stays
    // at 0.6. It also keeps the divisor above zero.
    if (total < 1.0f)
        total = 1.0f;
    for (MapSoundEntry& entry : entries)
        if (entry.handle)
            SoundSetHandleVolume(entry.handle, entry.weight / total);
}

void MapSoundGroupOff(MapSoundGroup* group) {
    for (MapSoundEntry& entry : group->entries)
        MapSoundEntryStop(&entry, MAP_SOUND_OFF_FADE_MS);
    group->entries.Clear();
}

void MapSoundGroupClose(MapSoundGroup* group) {
    // Closes the handles without asking for a fade, unlike MapSoundGroupOff.
    for (MapSoundEntry& entry : group->entries)
        if (entry.handle)
            HandleCloseSafe(entry.handle);
    group->entries.Clear();
}

}  // namespace

const wchar_t* MapSoundNameText(const MapSoundName* name) {
    return name ? name->GetString() : L"";
}

unsigned MapSoundNameRefs(const wchar_t* text) {
    const MapSoundName* name = MapSoundNames().Find(text);
    return name ? name->refs : 0;
}

MapSoundSet* MapSoundCreate(const MapParams*, Environment*) {
    return new MapSoundSet();
}

MapSoundSet* MapSoundImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps) {
    TArray<const wchar_t*> names;
    // The list points into deps, so deps must stay valid during the import. An empty string ends
    // the walk; null deps gives no names, and then only 0xFFFF is a valid index.
    for (const wchar_t* name = deps; name && *name; name += wcslen(name) + 1)
        names.Add(name);
    MapSoundSet* sound = MapSoundCreate(params, nullptr);
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    bool ok = data && size >= 8 && MapSoundU32(data) == MAP_SOUND_SIGNATURE &&
              MapSoundU32(data + 4) == MAP_SOUND_VERSION;
    cursor += 8;
    ok = ok && MapSoundTag(&cursor, end, 0) && end - cursor >= 4;
    if (ok) {
        ok = MapSoundTakeName(MapSoundU16(cursor), names, &sound->blendDefault) &&
             MapSoundTakeName(MapSoundU16(cursor + 2), names, &sound->choiceDefault);
        cursor += 4;
    }
    ok = ok && MapSoundTag(&cursor, end, 1) && end - cursor >= 2;
    if (ok) {
        const unsigned count = MapSoundU16(cursor);
        cursor += 2;
        // Checks the room for all records at once, so the loop can read without tests: 3 records
        // need 72 bytes.
        ok = (size_t)(end - cursor) >= (size_t)count * MAP_SOUND_EMITTER_BYTES;
        for (unsigned i = 0; ok && i < count; ++i, cursor += MAP_SOUND_EMITTER_BYTES) {
            const float inner = (float)MapSoundU32(cursor + 12);
            const float outer = (float)MapSoundU32(cursor + 16);
            const float middle = (float)MapSoundU32(cursor + 20);
            // Such a record is skipped without an error and takes no names. Entry keys are
            // therefore positions in the emitter list, not record numbers.
            if (inner == 0.0f || !(inner <= middle && middle <= outer))
                continue;
            MapSoundEmitter emitter;
            // If the blend name fails, choice is never written; zeroing leaves it null, which the
            // release ignores.
            memset(&emitter, 0, sizeof(emitter));
            emitter.x = (float)(int32_t)MapSoundU32(cursor + 4);
            emitter.y = (float)(int32_t)MapSoundU32(cursor + 8);
            emitter.inner2 = inner * inner;
            emitter.middle2 = middle * middle;
            emitter.outer2 = outer * outer;
            ok = MapSoundTakeName(MapSoundU16(cursor), names, &emitter.blend);
            ok = ok && MapSoundTakeName(MapSoundU16(cursor + 2), names, &emitter.choice);
            // Added even when half made, so the destroy releases its name.
            sound->emitters.Add(emitter);
        }
    }
    ok = ok && MapSoundTag(&cursor, end, MS_CHUNK_END_TAG);
    if (!ok) {
        MapSoundDestroy(sound);
        return nullptr;
    }
    return sound;
}

void MapSoundDestroy(MapSoundSet* sound) {
    if (!sound)
        return;
    MapSoundNameRelease(sound->blendDefault);
    MapSoundNameRelease(sound->choiceDefault);
    for (MapSoundEmitter& emitter : sound->emitters) {
        MapSoundNameRelease(emitter.blend);
        MapSoundNameRelease(emitter.choice);
    }
    // The names may already be freed here; closing a group touches only the sound handles.
    MapSoundGroupClose(&sound->choice);
    MapSoundGroupClose(&sound->blend);
    delete sound;
}

void MapSoundUpdate(MapSoundSet* sound, const MathVec3* listener) {
    if (!sound)
        return;
    // Raised before any weight is given, so entries of the last frame count as stale until they
    // are added again.
    sound->blend.frame += 1;
    sound->choice.frame += 1;
    float sum = 0.0f;
    int chosen = -1;
    int chosenClass = 3;
    float chosenD = 0.0f;
    for (unsigned i = 0; i < sound->emitters.Count(); ++i) {
        const MapSoundEmitter& e = sound->emitters[i];
        const float dx = listener->x - e.x, dy = listener->y - e.y;
        const float d = dx * dx + dy * dy;
        if (d > e.outer2)
            continue;
        // An emitter whose inner and outer radii are equal weighs 1 up to
        // its edge (the fall-off would divide 0 by 0 there).
        const float w = d < e.inner2 || e.outer2 <= e.inner2 ? 1.0f : (e.outer2 - d) / (e.outer2 - e.inner2);
        if (e.blend) {
            MapSoundGroupAdd(&sound->blend, (int)i, e.blend, w);
            sum += w;
        }
        if (e.choice) {
            // The class goes before the distance: d = 90 with inner2 = 100 (class 0) beats d = 50
            // with inner2 = 40 (class 1). At equal class and distance the later emitter wins.
            const int cls = d <= e.inner2 ? 0 : (d <= e.middle2 ? 1 : 2);
            if (cls < chosenClass || (cls == chosenClass && d <= chosenD)) {
                chosen = (int)i;
                chosenClass = cls;
                chosenD = d;
            }
        }
    }
    // The default fills what is missing up to 1: weights 0.3 and 0.2 leave it 0.5. At a sum of 1
    // or more it gets nothing and fades out as stale.
    if (sum < 1.0f && sound->blendDefault)
        MapSoundGroupAdd(&sound->blend, -1, sound->blendDefault, 1.0f - sum);
    if (chosen < 0) {
        if (sound->choiceDefault)
            MapSoundGroupAdd(&sound->choice, -1, sound->choiceDefault, 1.0f);
    } else {
        const MapSoundEmitter& c = sound->emitters[chosen];
        const float d = chosenD;
        // Radii 10, 20, 30 give squares 100, 400, 900. At d = 250 the chosen sound weighs 150 /
        // 300 = 0.5; at d = 650 it gets no weight and the default weighs 250 / 500 = 0.5. The
        // strict comparisons keep both divisors above zero.
        if (d > c.middle2) {
            if (sound->choiceDefault)
                MapSoundGroupAdd(&sound->choice, -1, sound->choiceDefault,
                                 (d - c.middle2) / (c.outer2 - c.middle2));
        } else if (d > c.inner2) {
            MapSoundGroupAdd(&sound->choice, chosen, c.choice, (c.middle2 - d) / (c.middle2 - c.inner2));
        } else {
            MapSoundGroupAdd(&sound->choice, chosen, c.choice, 1.0f);
        }
    }
    MapSoundGroupPlay(&sound->blend, 0);
    MapSoundGroupPlay(&sound->choice, 3);
}

void MapSoundSetEnabled(MapSoundSet* sound, bool choiceGroup, bool blendGroup) {
    if (!sound)
        return;
    MapSoundGroup* groups[2] = {&sound->choice, &sound->blend};
    const bool on[2] = {choiceGroup, blendGroup};
    for (int i = 0; i < 2; ++i) {
        // Only a change from on to off has sounds to stop. Switching on starts nothing by itself;
        // the next MapSoundUpdate does.
        if (!on[i] && groups[i]->enabled)
            MapSoundGroupOff(groups[i]);
        groups[i]->enabled = on[i];
    }
}
