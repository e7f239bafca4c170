// Environment data: the layer's bytes, the default map-wide record and the
// interned names.
//
// The layer is a header (signature, format 16, a revision that sets the
// sky record's size) and tag-only sub-chunks in a fixed order at every
// stage (the layer has no bloat): eight lists of setting groups (clouds,
// tint, fog, light, extra names, sky, water, wind), the map-wide record,
// the regional records, the tags and the optional polygons.  A record
// names one entry of each list by an index block; an index of 0 reads
// entry 0 but leaves the group to the map-wide record when regions blend.
//
// The readers first note where each list lies, then build the records
// from them.  Everything read is data: indices past their list or the
// dependency list, tags and polygons past the regions, and polygons past
// the end fail the import with everything built released.
//
// Names are texture file names, interned process-wide: equal names in any
// letter case share one reference-counted string.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/environment/env.h"

namespace {

// ---- interned names ----

struct EnvName : THashTableNode<EnvName, CHashKeyStrI> {
    // Starts at 0 because EnvNameIntern adds the first reference right after it creates the entry.
    long refs = 0;
};

struct EnvNameTable {
    THashTable<EnvName, CHashKeyStrI> table;
    EnvNameTable() { table.Init(); }
    ~EnvNameTable() {
        // Deleting a name must unlink it from the table, or Head would return it again and the
        // loop would not end. Names still referenced at process exit are freed here.
        while (EnvName* name = table.Head())
            delete name;
    }
};
EnvNameTable s_names;

// Looks a name up by its text, not its pointer, so any equal string finds the entry.
EnvName* FindName(const wchar_t* name) {
    return name ? HashTableFindStrI(&s_names.table, name) : nullptr;
}

}  // namespace

// Adds one reference and returns the table's own copy, which lives until the matching
// EnvNameRelease. The first spelling stays: after "Sky" is interned, "SKY" returns the pointer to
// "Sky". Null gives null and counts nothing.
const wchar_t* EnvNameIntern(const wchar_t* name) {
    if (!name)
        return nullptr;
    EnvName* entry = FindName(name);
    if (!entry) {
        entry = new EnvName;
        entry->SetString(name);
        s_names.table.Add(entry);
    }
    __atomic_add_fetch(&entry->refs, 1, __ATOMIC_SEQ_CST);
    return entry->GetString();
}

// Interning a known name finds its entry and raises the count, so this is the same operation.
const wchar_t* EnvNameAddRef(const wchar_t* name) {
    return EnvNameIntern(name);
}

// Null and names that are not in the table are ignored. Since the entry is found by text,
// releasing an equal string that never took a reference would drop somebody else's.
void EnvNameRelease(const wchar_t* name) {
    EnvName* entry = FindName(name);
    if (!entry)
        return;
    // fetch_sub returns the count before the decrement, so 1 means that this was the last
    // reference and the entry goes.
    const long prevCount = __atomic_fetch_sub(&entry->refs, 1, __ATOMIC_SEQ_CST);
    ASSERT_MSG(prevCount, "prevCount");
    if (prevCount <= 1)
        delete entry;
}

// An unknown name counts as 0 references.
unsigned EnvNameRefs(const wchar_t* name) {
    EnvName* entry = FindName(name);
    return entry ? (unsigned)entry->refs : 0;
}

namespace {

// The one list of name fields that releasing, adding references and interning go through. A new
// name field has to be added here, and also to the lines in ReadGlobal and ReadRegions that null
// the names.
template <class F>
void ForEachName(EnvSettings* s, F f) {
    const wchar_t** names[] = {&s->cloudTexture, &s->extraName,   &s->skyTexture0,   &s->skyTexture1,
                               &s->skyTexture2,  &s->sunTexture,  &s->waterTexture0, &s->waterTexture1};
    for (const wchar_t** n : names)
        f(n);
}

}  // namespace

// The fields are nulled as well, so releasing the same settings twice drops only one reference.
void EnvSettingsReleaseNames(EnvSettings* settings) {
    ForEachName(settings, [](const wchar_t** n) {
        EnvNameRelease(*n);
        *n = nullptr;
    });
}

// For settings that were copied as a whole: the copy has the pointers but no references of its
// own. The cast only lets it share ForEachName, and no field is written.
void EnvSettingsAddRefNames(const EnvSettings* settings) {
    ForEachName(const_cast<EnvSettings*>(settings), [](const wchar_t** n) { EnvNameAddRef(*n); });
}

// ---- default record ----

void EnvDefaultRecord(EnvRecord* r) {
    r->x = r->y = r->innerRadiusSq = r->outerRadiusSq = 0.0f;
    // All override bits are set, since the map-wide record has to supply every group that a region
    // leaves out.
    r->flags = 0xFFFFFFFFu;
    EnvSettings& s = r->settings;
    // Clears the name pointers without releasing them, so the record must hold no references at
    // this point.
    s = EnvSettings();
    s.cloudOpacity = 1.0f;
    s.cloudFade = 0.0f;
    s.cloudHeight = 1600.0f;
    s.cloudScale = 4.0f;
    s.cloudSpeed = 0.5f;
    s.screenEffect = 0.0f;
    s.tintScale = 1.0f;
    s.tintAmount = 0.0f;
    s.tintColor[0] = s.tintColor[1] = s.tintColor[2] = 255;
    s.fogColor[0] = 128;   // blue
    s.fogColor[1] = 128;   // green
    s.fogColor[2] = 96;    // red
    s.fogStart = 5000.0f;
    s.fogEnd = 15000.0f;
    s.hazeNear = -1000.0f;
    s.hazeFar = -1000.0f;
    s.diffuseColor[0] = 255;
    s.diffuseColor[1] = 200;
    s.diffuseColor[2] = 200;
    s.diffuseIntensity = 0.7f;
    s.ambientColor[0] = 128;
    s.ambientColor[1] = 255;
    s.ambientColor[2] = 255;
    s.ambientIntensity = 0.8f;
    s.sunAngle = 3.14159265358979f / 4.0f;
    s.skyValue0 = 1.0f;
    s.waterTechnique = 1;
    s.waterFlags = 7;
    const float water[9] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f};
    memcpy(s.waterValues, water, sizeof(water));
    const uint32_t colour0 = 0xC080B0D0u, colour1 = 0x60808080u;
    for (unsigned k = 0; k < 4; ++k) {
        // Splits the colour lowest byte first: 0xC080B0D0 is stored as D0, B0, 80, C0.
        s.waterColor0[k] = (uint8_t)(colour0 >> (8 * k));
        s.waterColor1[k] = (uint8_t)(colour1 >> (8 * k));
    }
}

namespace {

uint16_t U16(const uint8_t* p) {
    // Values are put together byte by byte, low byte first, so the data needs no alignment and
    // reads the same on any host.
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
float F32(const uint8_t* p) {
    const uint32_t bits = U32(p);
    float f;
    // Copies the bit pattern into a float; a cast would convert the integer's value instead.
    memcpy(&f, &bits, 4);
    return f;
}
float Byte256(uint8_t b) {
    // The range is 0 up to 255 / 256, so a byte can't express a full 1.0; 128 gives 0.5.
    return (float)b / 256.0f;
}
float Angle(uint8_t b) {
    // A full turn is split into 256 steps: 64 is a quarter turn.
    return (float)b * 6.2831855f / 256.0f;
}

// The order is part of the format. A list's number is its chunk tag, its place in a record's index
// block and its index into the two tables below, so entries can't be reordered.
enum : unsigned {
    LIST_CLOUD,
    LIST_TINT,
    LIST_FOG,
    LIST_LIGHT,
    LIST_EXTRA,
    LIST_SKY,
    LIST_WATER,
    LIST_WIND,
    LISTS
};
// Bytes per entry in each list. The 0 for the sky is a placeholder that ReadLists replaces with
// the size for the layer's revision.
const unsigned LIST_RECORD_BYTES[LISTS] = {10, 6, 19, 8, 2, 0 /* 15 or 16 */, 57, 4};
const uint32_t LIST_OVERRIDE[LISTS] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_TINT, ENV_OVERRIDE_FOG,
                                       ENV_OVERRIDE_LIGHT,  ENV_OVERRIDE_EXTRA, ENV_OVERRIDE_SKY,
                                       ENV_OVERRIDE_WATER,  ENV_OVERRIDE_WIND};

// Read position and what was found so far. The list pointers point into the layer's bytes and deps
// into the caller's names, so the reader must not outlive either.
struct EnvReader {
    const uint8_t* at;
    const uint8_t* end;
    TArray<const wchar_t*> deps{16};
    const uint8_t* lists[LISTS] = {};
    unsigned counts[LISTS] = {};
    unsigned recordBytes[LISTS] = {};

    // Compares against the bytes left instead of moving the pointer first, and takes 64 bits so
    // that a count times an entry size can't wrap.
    bool Remains(uint64_t bytes) const { return at <= end && (uint64_t)(end - at) >= bytes; }
    bool Tag(unsigned tag) {
        return MsChunkRead(MAP_STAGE_STRIP, &at, end, tag, nullptr);
    }
    // A name field: none, or the interned dependency name.
    bool Name(uint16_t index, const wchar_t** out) {
        // The marker for no name is tested before the range check, which would otherwise reject
        // it.
        if (index == ENV_NO_NAME) {
            *out = nullptr;
            return true;
        }
        if (index >= deps.Count()) {
            LogMsg(LOG_SEVERITY_WARNING, "Environment: name %u past the %u dependencies", index, deps.Count());
            return false;
        }
        *out = deps[index];
        return true;
    }
};

// Reads the groups of a record from its index block (16 bytes).  Names are
// set as dependency pointers; the caller interns them.
bool ReadGroups(EnvReader& r, const uint8_t* block, EnvRecord* rec) {
    EnvSettings& s = rec->settings;
    uint32_t flags = 0;
    for (unsigned list = 0; list < LISTS; ++list) {
        const unsigned index = U16(block + 2 * list);
        // An empty list fails even for index 0, because every group is read from its list.
        if (index >= r.counts[list])
            return false;
        // Index 0 still fills in the group's values but sets no override bit, which is how a
        // region leaves the group to the map-wide record.
        if (index)
            flags |= LIST_OVERRIDE[list];
        const uint8_t* p = r.lists[list] + (size_t)index * r.recordBytes[list];
        switch (list) {
            case LIST_CLOUD:
                s.cloudOpacity = Byte256(p[0]);
                s.cloudFade = Byte256(p[1]);
                s.cloudHeight = (float)U32(p + 2);
                // Maps the byte to a scale from 1 to just under 16: 0 gives 1 and 128 gives 8.5.
                s.cloudScale = 1.0f + (float)p[6] * 15.0f / 256.0f;
                s.cloudSpeed = Byte256(p[7]);
                if (!r.Name(U16(p + 8), &s.cloudTexture))
                    return false;
                break;
            case LIST_TINT:
                s.screenEffect = Byte256(p[0]);
                s.tintScale = Byte256(p[1]);
                s.tintAmount = Byte256(p[2]);
                memcpy(s.tintColor, p + 3, 3);
                break;
            case LIST_FOG:
                memcpy(s.fogColor, p, 3);
                s.fogStart = (float)U32(p + 3);
                s.fogEnd = (float)U32(p + 7);
                // The haze distances are signed, unlike the fog distances above; the defaults are
                // -1000.
                s.hazeNear = (float)(int32_t)U32(p + 11);
                s.hazeFar = (float)(int32_t)U32(p + 15);
                break;
            case LIST_LIGHT:
                memcpy(s.diffuseColor, p, 3);
                s.diffuseIntensity = Byte256(p[3]);
                memcpy(s.ambientColor, p + 4, 3);
                s.ambientIntensity = Byte256(p[7]);
                break;
            case LIST_EXTRA:
                if (!r.Name(U16(p), &s.extraName))
                    return false;
                break;
            case LIST_SKY:
                s.skyValue0 = Byte256(p[0]);
                if (!r.Name(U16(p + 1), &s.skyTexture0) || !r.Name(U16(p + 3), &s.skyTexture1) ||
                    !r.Name(U16(p + 5), &s.skyTexture2) || !r.Name(U16(p + 7), &s.sunTexture))
                    return false;
                s.skyValue2 = Byte256(p[9]);
                // Maps 0 to -1 and 32768 to 0, and the largest value stays just below 1.
                s.cloudScrollX = (float)U16(p + 10) / 32768.0f - 1.0f;
                s.cloudScrollY = (float)U16(p + 12) / 32768.0f - 1.0f;
                s.sunSize = Byte256(p[14]);
                // The shorter sky entry of revision 0 ends at byte 14, so byte 15 may be read only
                // when the entry has 16.
                s.skyValue1 = r.recordBytes[LIST_SKY] == 16 ? Byte256(p[15]) : 0.0f;
                break;
            case LIST_WATER:
                // Only techniques 0 to 3 are accepted. Anything higher fails the import.
                if (p[0] > 3)
                    return false;
                s.waterTechnique = p[0];
                s.waterFlags = p[1] & 0x7u;
                s.waterLevel = F32(p + 5);
                for (unsigned k = 0; k < 9; ++k)
                    s.waterValues[k] = F32(p + 9 + 4 * k);
                memcpy(s.waterColor0, p + 45, 4);
                memcpy(s.waterColor1, p + 49, 4);
                if (!r.Name(U16(p + 53), &s.waterTexture0) || !r.Name(U16(p + 55), &s.waterTexture1))
                    return false;
                break;
            case LIST_WIND: {
                s.windHeading = Angle(p[0]);
                float pitch = Angle(p[1]);
                // Bytes up to 64, a quarter turn, stay as they are and larger ones wrap to
                // negative angles: 192 becomes minus a quarter turn.
                if (pitch > 1.5707964f)
                    pitch = pitch - 6.2831855f;
                s.windPitch = pitch;
                s.windGust = Byte256(p[2]);
                // Scales the byte to a strength from 0 to just under 1000; 128 gives 500.
                s.windStrength = (float)p[3] * 1000.0f / 256.0f;
                break;
            }
        }
    }
    // Flags and tag are set only once all groups have been read. After a failure some name fields
    // may already hold dependency pointers, which the caller has to null.
    rec->flags = flags;
    rec->tag = nullptr;
    return true;
}

// The names of settings read as dependency pointers become interned ones.
void InternNames(EnvSettings* s) {
    // Replaces each borrowed dependency pointer with an interned one that holds a reference. Only
    // from here on may the settings go through EnvSettingsReleaseNames.
    ForEachName(s, [](const wchar_t** n) { *n = EnvNameIntern(*n); });
}

// Releases everything an environment holds before or after its attach.
void FreeContents(Environment* env) {
    while (EnvTag* tag = env->tags.Head())
        delete tag;
    // The partition links records through a member inside them, so it is cleared before the
    // records are deleted.
    env->partition.Clear();
    EnvSettingsReleaseNames(&env->envGlobal.settings);
    for (EnvRecord* rec : env->envArray) {
        EnvSettingsReleaseNames(&rec->settings);
        delete rec;
    }
    env->envArray.Clear();
    env->envGlobal.polygon.Clear();
}

// Checks and notes where each list lies without decoding entries. A later reader only has to check
// an index against the count to stay inside the data.
bool ReadLists(EnvReader& r, unsigned skyBytes) {
    for (unsigned list = 0; list < LISTS; ++list) {
        r.recordBytes[list] = list == LIST_SKY ? skyBytes : LIST_RECORD_BYTES[list];
        if (!r.Tag(list) || !r.Remains(2))
            return false;
        r.counts[list] = U16(r.at);
        r.at += 2;
        // The whole list must fit before its start is noted and the position moves past it. An
        // empty list passes here and fails only when a record refers to it.
        if (!r.Remains((uint64_t)r.counts[list] * r.recordBytes[list]))
            return false;
        r.lists[list] = r.at;
        r.at += (size_t)r.counts[list] * r.recordBytes[list];
    }
    return true;
}

// The record has 17 bytes: eight 16-bit indices and one byte for the sun angle.
bool ReadGlobal(EnvReader& r, Environment* env) {
    if (!r.Tag(8) || !r.Remains(17))
        return false;
    EnvRecord& g = env->envGlobal;
    // Names held so far are released before ReadGroups overwrites the fields with borrowed
    // pointers.
    EnvSettingsReleaseNames(&g.settings);
    g.settings.sunAngle = Angle(r.at[16]);
    if (!ReadGroups(r, r.at, &g)) {
        // The fields may hold dependency pointers that never took a reference. Nulling them keeps
        // FreeContents from releasing equal names that others hold.
        g.settings.cloudTexture = g.settings.extraName = g.settings.skyTexture0 = g.settings.skyTexture1 =
            g.settings.skyTexture2 = g.settings.sunTexture = g.settings.waterTexture0 = g.settings.waterTexture1 =
                nullptr;
        return false;
    }
    InternNames(&g.settings);
    // Replaces the flags that ReadGroups derived from the indices: the map-wide record counts as
    // setting every group, even those at index 0.
    g.flags = 0xFFFFFFFFu;
    r.at += 17;
    return true;
}

bool ReadRegions(EnvReader& r, Environment* env) {
    if (!r.Tag(9) || !r.Remains(2))
        return false;
    const unsigned n = U16(r.at);
    r.at += 2;
    // Each region has 32 bytes: the 16-byte index block, then x, y, inner and outer radius at 4
    // bytes each.
    if (!r.Remains((uint64_t)n * 32))
        return false;
    env->envArray.Reserve(env->envArray.Count() + n);
    for (unsigned i = 0; i < n; ++i, r.at += 32) {
        EnvRecord* rec = new EnvRecord;
        // The copy brings in what the lists don't carry, such as the sun angle, so ReadGlobal must
        // have run before.
        rec->settings = env->envGlobal.settings;
        // Nothing of envGlobal's is held yet: the names are read below.
        rec->settings.cloudTexture = rec->settings.extraName = rec->settings.skyTexture0 =
            rec->settings.skyTexture1 = rec->settings.skyTexture2 = rec->settings.sunTexture =
                rec->settings.waterTexture0 = rec->settings.waterTexture1 = nullptr;
        // The names of envGlobal's groups that the index block does not
        // replace still count: every group is read from its list (index 0
        // included), so all eight name fields are set by ReadGroups.
        rec->x = (float)(int32_t)U32(r.at + 16);
        // Positions are signed while the radii below are unsigned.
        rec->y = (float)(int32_t)U32(r.at + 20);
        // The radii become floats before they are squared, as the square of a large one would
        // overflow 32 bits. A radius of 300 is kept as 90000.
        const float inner = (float)U32(r.at + 24), outer = (float)U32(r.at + 28);
        rec->innerRadiusSq = inner * inner;
        rec->outerRadiusSq = outer * outer;
        // The record joins the array before its groups are read, so that FreeContents also deletes
        // it when the read fails.
        env->envArray.Add(rec);
        if (!ReadGroups(r, r.at, rec)) {
            rec->settings.cloudTexture = rec->settings.extraName = rec->settings.skyTexture0 =
                rec->settings.skyTexture1 = rec->settings.skyTexture2 = rec->settings.sunTexture =
                    rec->settings.waterTexture0 = rec->settings.waterTexture1 = nullptr;
            return false;
        }
        InternNames(&rec->settings);
    }
    return true;
}

bool ReadTags(EnvReader& r, Environment* env) {
    if (!r.Tag(11) || !r.Remains(2))
        return false;
    const unsigned n = U16(r.at);
    r.at += 2;
    // Each tag has 5 bytes: a 16-bit number, a 16-bit region index and a byte of which only the
    // lowest bit is used.
    if (!r.Remains((uint64_t)n * 5))
        return false;
    for (unsigned i = 0; i < n; ++i, r.at += 5) {
        const uint32_t number = U16(r.at);
        const unsigned index = U16(r.at + 2);
        EnvRecord* rec = &env->envGlobal;
        // Index 0xFFFF stands for the map-wide record and becomes ENV_KEY_GLOBAL. Any other index
        // must name a region already read.
        if (index != 0xFFFF) {
            if (index >= env->envArray.Count()) {
                LogMsg(LOG_SEVERITY_WARNING, "Environment: tag %u names region %u of %u", number, index,
                       env->envArray.Count());
                return false;
            }
            rec = env->envArray[index];
        }
        EnvTag* tag = new EnvTag;
        tag->SetValue(number);
        tag->index = index == 0xFFFF ? ENV_KEY_GLOBAL : index;
        tag->disabled = r.at[4] & 1;
        env->tags.Add(tag);
        // The record only points to its tag, and the environment's table owns it. If two tags name
        // the same record, the record keeps the later one.
        rec->tag = tag;
    }
    return true;
}

bool ReadPolygons(EnvReader& r, Environment* env) {
    const uint8_t* start = r.at;
    if (!r.Tag(12)) {
        // The polygon chunk is optional. Its absence is no error, and the position is put back so
        // that the end tag can be read from the same place.
        r.at = start;
        return true;
    }
    if (!r.Remains(2))
        return false;
    const unsigned n = U16(r.at);
    r.at += 2;
    for (unsigned i = 0; i < n; ++i) {
        if (!r.Remains(3))
            return false;
        // A polygon starts with one byte for the point count and two for the region index; 8 bytes
        // per point follow.
        const unsigned points = r.at[0], index = U16(r.at + 1);
        r.at += 3;
        if (!r.Remains((uint64_t)points * 8))
            return false;
        if (index >= env->envArray.Count()) {
            LogMsg(LOG_SEVERITY_WARNING, "Environment: polygon %u names region %u of %u", i, index,
                   env->envArray.Count());
            return false;
        }
        EnvRecord* rec = env->envArray[index];
        // Points are appended, so two polygons for the same region end up in one list, and the
        // centre is then computed from all of them.
        for (unsigned k = 0; k < points; ++k)
            rec->polygon.Add({F32(r.at + 8 * k), F32(r.at + 8 * k + 4)});
        r.at += (size_t)points * 8;
        // No points add nothing: the centre of none is not a number.
        if (points) {
            MathVec2 centre;
            // A polygon replaces the region's centre and outer radius from ReadRegions. The inner
            // radius stays as read.
            PolygonGetCenterRadius(rec->polygon, &centre, &rec->outerRadiusSq);
            rec->x = centre.x;
            rec->y = centre.y;
        }
    }
    return true;
}

Environment* EnvNew() {
    Environment* env = new Environment;
    env->tags.Init();
    // Tells the partition where its link sits inside an EnvRecord, so this has to be set before
    // any record is put in.
    env->partition.m_tagOffset = (uint32_t)LINK_OFFSET(EnvRecord, entry);
    EnvDefaultRecord(&env->envGlobal);
    return env;
}

}  // namespace

// An environment without a layer has just the default map-wide record, no regions, and neither
// terrain nor water.
Environment* EnvCreate(const MapParams* params) {
    Environment* env = EnvNew();
    EnvAttach(env, params, nullptr, nullptr);
    return env;
}

// Returns null when the data is missing or malformed. The bytes and the dependency names are
// needed only during the call, since values are copied and names interned.
Environment* EnvImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps,
                       ITerrain* terrain, IWater* water) {
    EnvReader r;
    r.at = data;
    r.end = data ? data + size : data;
    // The names lie one after another, each with its terminator, and an empty one ends the list.
    // Their order gives the index that name fields use.
    if (deps)
        for (const wchar_t* name = deps; *name; name += StrLen(name) + 1)
            r.deps.Add(name);
    Environment* env = EnvNew();
    bool ok = data && r.Remains(8) && U32(r.at) == ENV_SIGNATURE && U16(r.at + 4) == ENV_FORMAT;
    if (ok) {
        // Revision 0 has 15-byte sky entries; every later one has 16.
        const unsigned skyBytes = U16(r.at + 6) == 0 ? 15 : 16;
        r.at += 8;
        // The order is that of the file, and each step needs the one before: records index the
        // lists, regions copy the map-wide record, and tags and polygons name regions. The first
        // failure stops the chain, and a missing end tag also counts as one.
        ok = ReadLists(r, skyBytes) && ReadGlobal(r, env) && ReadRegions(r, env) && ReadTags(r, env) &&
             ReadPolygons(r, env) && r.Tag(MS_CHUNK_END_TAG);
    }
    if (!ok) {
        // The environment has not been attached yet, so freeing its contents and the object itself
        // undoes the whole import.
        FreeContents(env);
        delete env;
        return nullptr;
    }
    EnvAttach(env, params, terrain, water);
    return env;
}

// Frees what the environment holds but not the object, which the caller still has to delete.
void EnvFreeContents(Environment* env) {
    FreeContents(env);
}
