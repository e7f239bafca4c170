// Props layer: the layer object, its import from the Bloated form, keyed
// props, the tint and painter tables and the accessors.
//
// The import runs eight readers over one cursor (header, props, collision
// points, plane table, portal points, keys, textures, end); the first that
// fails destroys what was built and the import returns null.  A prop is
// taken from the layer's block pool, points at the shared record of its
// model file and is placed in the partition as the square around its
// circle (props with flag 0x02 go to the always-drawn list instead).  Its
// model is made only when it is first seen (propsdraw.cpp).
//
// Indices read from the file (file names, key and texture records' props)
// are checked like every other field: a bad one fails the import.
#include "engine/map/props/props.h"

#include <math.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdltex.h"

namespace {

// Read only by PropsCreate, so a change reaches layers created afterwards; a live layer keeps the
// drawDistance it was given.
float s_distanceScale = 1.0f;
const char* const PROP_POOL_NAME = "IProps::Prop";

// Built byte by byte, low byte first: 34 12 (hex) gives 0x1234. The records put their fields at
// offsets that need not suit the type's alignment, so a direct load through a cast pointer would
// not do here.
uint16_t ReadU16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// The bits go through memcpy because the source may be unaligned and a pointer cast would break
// the aliasing rule.
float ReadF32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// The size is 64-bit so that callers can multiply a count from the file without wrapping:
// 0x20000000 portal points of 8 bytes need 0x100000000 bytes, which would be 0 in 32 bits and
// pass. The first comparison keeps a negative difference from turning into a huge unsigned one.
bool Remains(const uint8_t* cursor, const uint8_t* end, uint64_t bytes) {
    return cursor <= end && (uint64_t)(end - cursor) >= bytes;
}

// The dependency list of the layer: names by file index.
struct PropsPack {
    // Borrowed from the caller of PropsImport. Name returns pointers into this list and does not
    // check its index, so compare with Count first.
    const wchar_t* deps = nullptr;
    TArray<uint32_t> offsets{16};
    unsigned Count() const { return offsets.Count(); }
    const wchar_t* Name(unsigned i) const { return deps + offsets[i]; }
};

// Takes n points from the outline pool: the first free run of at least n
// points from the rover on, else new points at the end.
uint32_t OutlineTake(IProps* props, unsigned n) {
    // With no free runs the loop body is not entered, so the modulo below never divides by zero.
    const unsigned runs = props->freeRuns.Count();
    for (unsigned k = 0; k < runs; ++k) {
        // Starts at the rover and wraps: with 3 runs and rover 2 the order is 2, 0, 1.
        const unsigned i = (props->rover + k) % runs;
        PropOutlineRun& run = props->freeRuns[i];
        if (run.count < n)
            continue;
        const uint32_t first = run.first;
        // An exact fit uses up the run. The rover is then reduced by the new count, so it stays a
        // valid index: removing run 2 of 3 gives 2 % 2 = 0.
        if (run.count == n) {
            props->freeRuns.RemoveAt(i);
            props->rover = props->freeRuns.Count() ? i % props->freeRuns.Count() : 0;
        } else {
            // The points come off the front of the run: taking 4 from {first 10, count 6} returns
            // 10 and leaves {14, 2}.
            run.first += n;
            run.count -= n;
            props->rover = (i + 1) % runs;
        }
        return first;
    }
    // The result is an index, not a pointer, because growing the pool may move its points.
    const uint32_t first = props->m_vertexArray.Count();
    props->m_vertexArray.Grow(n);
    return first;
}

}  // namespace

// ---- helpers shared with the bloat and the collision computation ----

uint32_t PropsKeyHash(uint32_t key) {
    // ReadKeys files entries under this hash and PropsFindKey looks them up by it; both must go on
    // using the same function or keys are no longer found.
    const uint8_t bytes[4] = {(uint8_t)key, (uint8_t)(key >> 8), (uint8_t)(key >> 16), (uint8_t)(key >> 24)};
    return HashMixBytes(HASHMIX_START, bytes, 4);
}

// The list "ab", "c" gives offsets 0 and 3; the walk stops at the empty name. A null or empty list
// leaves no offsets, and then a layer with even one prop fails its import in ReadProps.
void PropsPathPack(const wchar_t* deps, TArray<uint32_t>* offsets) {
    offsets->Truncate(0);
    if (!deps)
        return;
    uint32_t at = 0;
    while (deps[at]) {
        offsets->Add(at);
        at += StrLen(deps + at) + 1;
    }
}

// Record layout: file index at 0, position at 2, three angle bytes at 14 to 16, scale code at 17,
// flags at 18, outline count at 19. The caller must supply all 20 bytes, as nothing is checked
// here.
void PropsConvertStripped(const uint8_t* p, PropsBloatedRecord* out) {
    out->fileIndex = ReadU16(p);
    for (unsigned k = 0; k < 3; ++k)
        out->position[k] = ReadF32(p + 2 + 4 * k);
    // The angle unit: the float nearest 2 pi, divided by 256; the turn is
    // computed in double and stored in floats.
    const double unit = (double)(6.2831855f / 256.0f);
    // An angle byte of 64 is a quarter turn and 128 a half turn. With all three at 0 the vectors
    // are forward (0, 1, 0) and up (0, 0, -1).
    const double a = p[14] * unit, b = p[15] * unit, c = p[16] * unit;
    const double sa = sin(a), ca = cos(a), sb = sin(b), cb = cos(b), sc = sin(c), cc = cos(c);
    out->forward[0] = (float)(sc * cb - cc * sa * sb);
    out->forward[1] = (float)(cc * ca);
    out->forward[2] = (float)(-sc * sb - cc * sa * cb);
    out->up[0] = (float)(-sb * ca);
    out->up[1] = (float)(-sa);
    out->up[2] = (float)(-cb * ca);
    // Code 0 gives 0.0078125, code 128 gives 1.00390625 and code 255 about 1.992. The added term
    // keeps the scale above zero, which ReadProps requires.
    out->scale = p[17] * (1.9921875f / 256.0f) + 0.0078125f;
    // The stripped record carries no radius. PropsComputeCollision writes that field of the
    // bloated record later, and PropsPlace has a fallback for one still at 0.
    out->radius = 0.0f;
    out->flags = p[18];
    out->outlineCount = p[19];
}

// ---- layer object ----

IProps* PropsCreate(const MapParams* params) {
    IProps* props = new IProps;
    props->keyTable.Init();
    props->modelTable.Init();
    // Entry 0 of both tables is a zeroed placeholder, the one new props refer to. PropsSetTint and
    // PropsSetPainter search from 1 and use 0 for "not found", so it must exist before either adds
    // an entry.
    props->tints.GrowZero(1);
    props->painters.GrowZero(1);
    // Scale 1 gives 21504; the cap of 36864 takes over from a scale of about 1.71.
    props->drawDistance = fminf(s_distanceScale * 21504.0f, 36864.0f);
    const MapRect& r = params->rect;
    // Tells the partition where its entry lies inside a Prop, so it has to be set before the first
    // prop is inserted.
    props->partition.m_tagOffset = (uint32_t)LINK_OFFSET(IProps::Prop, entry);
    props->partition.Create({r.x0, r.y0, r.x1, r.y1}, 16);
    return props;
}

void PropsDestroy(IProps* props) {
    ASSERT_MSG(props, "props");
    if (!props)
        return;
    // The draw list and the partition refer to the props, so they are emptied while the props
    // still exist.
    props->alwaysDrawn.Clear();
    props->partition.Clear();
    for (IProps::Prop* prop : props->propArray) {
        HandleCloseSafe(prop->model);
        MemFree(prop->textureName);
        // The props were built in pool blocks with placement new, so the destructor is called by
        // hand and the memory goes back in one piece with BlockPoolClear.
        prop->~Prop();
    }
    props->propArray.Clear();
    BlockPoolClear(&props->propPool);
    // Goes after the props, which point at these records. The loop ends because deleting a record
    // also takes it out of the table, giving a new head each time.
    while (PropModelData* data = props->modelTable.Head())
        delete data;
    delete[] props->keys;
    delete props;
}

void PropsSetDistanceScale(float scale) {
    s_distanceScale = scale == 0.0f ? 1.0f : scale;
}

void PropsSetFading(IProps* props, bool on) {
    ASSERT_MSG(props, "props");
    if (props)
        props->fading = on;
}

namespace {

PropModelData* ModelDataFor(IProps* props, const wchar_t* fileName) {
    // The lookup ignores case, so names that differ only in case share one record. A new record
    // has radius 0, which PropsPlace takes as a size not yet known.
    PropModelData* data = HashTableFindStrI(&props->modelTable, fileName);
    if (!data) {
        data = new PropModelData;
        data->SetString(fileName);
        props->modelTable.Add(data);
    }
    return data;
}

void PropsPlace(IProps* props, const wchar_t* fileName, float x, float y, float radius, uint32_t flags,
                IProps::Prop* prop) {
    // Needs prop->scale already set, since the radius below may use it. The outline fields and the
    // key are only cleared here; ReadProps and ReadKeys fill them afterwards.
    prop->modelData = ModelDataFor(props, fileName);
    prop->opacity = 1.0f;
    prop->fadeDelay = 1.5f;
    prop->tintIndex = prop->painterIndex = 0;
    prop->model = nullptr;
    prop->lastFrameId = prop->frameCounter = prop->grIndex = prop->grCount = 0;
    prop->sequenceId = prop->sequenceFlags = 0;
    prop->outlineCount = prop->outlineFirst = 0;
    prop->key = nullptr;
    prop->flags = flags;
    // Order of choice: the record's own radius, then the model's radius times the prop's scale (50
    // at scale 1.5 gives 75), then 200 while the model's size is unknown. An always-drawn prop
    // does not use the result.
    float r = radius;
    if (r == 0.0f)
        r = prop->modelData->radius == 0.0f ? 200.0f : prop->modelData->radius * prop->scale;
    if (!(flags & PROP_FLAG_ALWAYS))
        props->partition.InsertCircle(prop, x, y, r);
    else
        props->alwaysDrawn.Add(prop);
}

IProps::Prop* PropsNewProp(IProps* props, unsigned index, const wchar_t* fileName, const PropsBloatedRecord& r) {
    void* block = BlockPoolAlloc(&props->propPool, sizeof(IProps::Prop), PROP_POOL_NAME);
    if (!block)
        return nullptr;
    // Construction leaves the plain fields unset, so each is written here or in PropsPlace; a new
    // field needs the same. The model and texture name matter most, because PropsDestroy releases
    // whatever they hold.
    IProps::Prop* prop = new (block) IProps::Prop;
    // -1 differs from the layer's initial listStamp of 0.
    prop->mainStamp = prop->secondStamp = -1;
    prop->textureName = nullptr;
    prop->model = nullptr;
    prop->modelData = nullptr;
    prop->index = index;
    prop->position = {r.position[0], r.position[1], r.position[2]};
    prop->forward = {r.forward[0], r.forward[1], r.forward[2]};
    prop->up = {r.up[0], r.up[1], r.up[2]};
    prop->scale = r.scale;
    PropsPlace(props, fileName, r.position[0], r.position[1], r.radius, r.flags, prop);
    return prop;
}

// Up is stored before forward: position at 2, up at 14, forward at 26, scale at 38, radius at 42,
// flags at 46, outline count at 47. The caller has checked that 48 bytes remain.
void ReadBloatedRecord(const uint8_t* p, PropsBloatedRecord* r) {
    r->fileIndex = ReadU16(p);
    for (unsigned k = 0; k < 3; ++k) {
        r->position[k] = ReadF32(p + 2 + 4 * k);
        r->up[k] = ReadF32(p + 14 + 4 * k);
        r->forward[k] = ReadF32(p + 26 + 4 * k);
    }
    r->scale = ReadF32(p + 38);
    r->radius = ReadF32(p + 42);
    r->flags = p[46];
    r->outlineCount = p[47];
}

// ---- import readers ----

struct ImportCursor {
    // Shared by all readers. Each must leave it just past its own data, because the next reader
    // expects a chunk header there.
    const uint8_t* at;
    const uint8_t* end;
    // When zero, the collision chunks are still checked and stepped over but not stored.
    int keepCollision;
    PropsPack pack;
};

// Four signature bytes and one version byte; both accepted versions are read the same way from
// here on.
bool ReadHeader(IProps*, ImportCursor& c) {
    if (!Remains(c.at, c.end, 5))
        return false;
    const uint32_t signature = ReadU32(c.at);
    const uint8_t version = c.at[4];
    c.at += 5;
    return signature == PROPS_SIGNATURE && (version == PROPS_VERSION || version == PROPS_VERSION_ALT);
}

bool ReadProps(IProps* props, ImportCursor& c) {
    uint32_t length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &c.at, c.end, 0, &length) || !Remains(c.at, c.end, 2))
        return false;
    const unsigned n = ReadU16(c.at);
    c.at += 2;
    if (!n)
        return true;
    props->propArray.Reserve(props->propArray.Count() + n);
    for (unsigned i = 0; i < n; ++i) {
        if (!Remains(c.at, c.end, PROPS_BLOATED_RECORD_BYTES))
            return false;
        PropsBloatedRecord r;
        ReadBloatedRecord(c.at, &r);
        c.at += PROPS_BLOATED_RECORD_BYTES;
        if (r.fileIndex >= c.pack.Count())
            return false;
        // The model system asserts on a scale outside (0, 10000).
        if (!(r.scale > 0.0f && r.scale < 10000.0f)) {
            LogMsg(LOG_SEVERITY_WARNING, "Props: prop %u has scale %g", i, (double)r.scale);
            return false;
        }
        // The count before the add becomes the prop's index, which keeps prop->index equal to its
        // place in propArray.
        IProps::Prop* prop = PropsNewProp(props, props->propArray.Count(), c.pack.Name(r.fileIndex), r);
        if (!prop)
            return false;
        // Added before the outline is read: if that read fails, PropsDestroy finds the prop in
        // propArray and releases it.
        props->propArray.Add(prop);
        if (r.outlineCount) {
            const unsigned m = r.outlineCount;
            if (!Remains(c.at, c.end, (uint64_t)m * 8))
                return false;
            prop->outlineCount = m;
            // A fresh layer has no free runs, so outlines are laid end to end: props with 4 and 3
            // points start at 0 and 4. The pointer is taken only after this call, which may move
            // the pool.
            prop->outlineFirst = OutlineTake(props, m);
            MathVec2* points = &props->m_vertexArray[prop->outlineFirst];
            for (unsigned k = 0; k < m; ++k)
                points[k] = {ReadF32(c.at + 8 * k), ReadF32(c.at + 8 * k + 4)};
            c.at += (size_t)m * 8;
        }
    }
    return true;
}

// Reads a 32-bit count and then that many T, copied as they lie in the file, so the layout of T
// must equal the stored form.
template <class T>
bool ReadKept(ImportCursor& c, unsigned tag, TArray<T>* kept) {
    uint32_t length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &c.at, c.end, tag, &length) || !Remains(c.at, c.end, 4))
        return false;
    const uint32_t n = ReadU32(c.at);
    c.at += 4;
    if (!Remains(c.at, c.end, (uint64_t)n * sizeof(T)))
        return false;
    if (c.keepCollision) {
        kept->Truncate(0);
        if (n && !kept->Set(reinterpret_cast<const T*>(c.at), n))
            return false;
    }
    // Advances whether or not the data was kept, so the following chunk is found either way.
    c.at += (size_t)n * sizeof(T);
    return true;
}

bool ReadKeys(IProps* props, ImportCursor& c) {
    uint32_t length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &c.at, c.end, 4, &length) || !Remains(c.at, c.end, 2))
        return false;
    const unsigned n = ReadU16(c.at);
    c.at += 2;
    if (!n)
        return true;
    if (!Remains(c.at, c.end, (uint64_t)n * 4))
        return false;
    const unsigned count = props->propArray.Count();
    // Checks every record before anything is allocated or linked; the second loop can then index
    // propArray without a test.
    for (unsigned i = 0; i < n; ++i)
        if (ReadU16(c.at + 4 * i + 2) >= count) {
            LogMsg(LOG_SEVERITY_WARNING, "Props: key %u names prop %u of %u", ReadU16(c.at + 4 * i),
                   ReadU16(c.at + 4 * i + 2), count);
            return false;
        }
    // The entries are linked into the table: made once, never moved.
    props->keys = new PropKeyEntry[n];
    props->keyCount = n;
    for (unsigned i = 0; i < n; ++i) {
        PropKeyEntry* entry = &props->keys[i];
        entry->SetValue(ReadU16(c.at));
        entry->propIndex = ReadU16(c.at + 2);
        c.at += 4;
        // The value is set before the entry is linked, as lookups compare it. The hash is taken
        // from the same value.
        props->keyTable.Add(entry, PropsKeyHash(entry->GetValue()));
        IProps::Prop* prop = props->propArray[entry->propIndex];
        // If two keys name one prop, both find it through the table, but the prop itself remembers
        // the later one.
        prop->key = entry;
        // Flags 0x00 become 0x10, while 0x04 stays 0x04 and the prop remains subject to the draw
        // distance.
        if (!(prop->flags & PROP_FLAG_KEY_KEEP))
            prop->flags |= PROP_FLAG_KEYED;
    }
    return true;
}

bool ReadTextures(IProps* props, ImportCursor& c) {
    // This chunk is optional. If the next header is not tag 6 the cursor goes back to where it
    // was, so that ReadEnd can read that header itself.
    const uint8_t* start = c.at;
    unsigned tag;
    uint32_t length;
    if (!MsChunkReadHeader(MAP_STAGE_BLOAT, &c.at, c.end, &tag, &length) || tag != 6) {
        c.at = start;
        return true;
    }
    // The chunk opens with a byte that must be 0, followed by a 16-bit record count.
    if (!Remains(c.at, c.end, 3) || c.at[0] != 0)
        return false;
    const unsigned n = ReadU16(c.at + 1);
    c.at += 3;
    if (!Remains(c.at, c.end, (uint64_t)n * 4))
        return false;
    const unsigned count = props->propArray.Count();
    for (unsigned i = 0; i < n; ++i) {
        const unsigned propIndex = ReadU16(c.at), fileIndex = ReadU16(c.at + 2);
        c.at += 4;
        if (propIndex >= count) {
            LogMsg(LOG_SEVERITY_WARNING, "Props: texture record %u names prop %u of %u", i, propIndex, count);
            return false;
        }
        IProps::Prop* prop = props->propArray[propIndex];
        // Several records may name the same prop: the earlier name is freed and the last one
        // stays.
        MemFree(prop->textureName);
        // A file index past the list is accepted and means no texture name. Otherwise the prop
        // owns the copy, which PropsDestroy frees.
        prop->textureName = fileIndex < c.pack.Count() ? StrDup(c.pack.Name(fileIndex)) : nullptr;
    }
    return true;
}

// Requiring the end tag makes a layer that was cut off after its last data chunk fail as well.
bool ReadEnd(IProps*, ImportCursor& c) {
    uint32_t length;
    return MsChunkRead(MAP_STAGE_BLOAT, &c.at, c.end, MS_CHUNK_END_TAG, &length);
}

}  // namespace

// The caller owns the returned layer and ends it with PropsDestroy.
IProps* PropsImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps,
                    int keepCollision) {
    ASSERT_MSG(size, "dataBytes");
    ASSERT_MSG(data, "data");
    if (!size || !data)
        return nullptr;
    IProps* props = PropsCreate(params);
    ImportCursor c;
    c.at = data;
    c.end = data + size;
    c.keepCollision = keepCollision;
    c.pack.deps = deps;
    PropsPathPack(deps, &c.pack.offsets);
    // The order is that of the chunks in the data, and && stops at the first failure. Keys and
    // textures refer to props by index, so they can only be read after ReadProps.
    const bool ok = ReadHeader(props, c) && ReadProps(props, c) && ReadKept(c, 1, &props->collisionPoints) &&
                    ReadKept(c, 2, &props->planeTable) && ReadKept(c, 3, &props->portalPoints) &&
                    ReadKeys(props, c) && ReadTextures(props, c) && ReadEnd(props, c);
    if (!ok) {
        // Works on a half-built layer: propArray holds only fully constructed props, and keys is
        // null until ReadKeys allocates it.
        PropsDestroy(props);
        return nullptr;
    }
    return props;
}

// ---- accessors ----

namespace {

// Common entry check of the per-prop functions. The conditions are tested again after the
// assertions, so a null layer or a bad index yields null if execution goes on.
IProps::Prop* PropAt(IProps* props, unsigned index) {
    ASSERT_MSG(props, "props");
    if (!props)
        return nullptr;
    ASSERT_MSG(index < props->propArray.Count(), "propIndex < props->propArray.Count()");
    return index < props->propArray.Count() ? props->propArray[index] : nullptr;
}

}  // namespace

unsigned PropsGetCount(IProps* props) {
    ASSERT_MSG(props, "props");
    return props ? props->propArray.Count() : 0;
}

// Null until the prop has a model, although the name is known from the import; PropsGetPlacements
// gives it regardless. The string belongs to the layer.
const wchar_t* PropsGetFileName(IProps* props, unsigned index) {
    IProps::Prop* prop = PropAt(props, index);
    return prop && prop->model ? prop->modelData->FileName() : nullptr;
}

HModel PropsGetModel(IProps* props, unsigned index) {
    IProps::Prop* prop = PropAt(props, index);
    return prop && prop->model ? (HModel)HandleDuplicate(prop->model) : nullptr;
}

// Appends to the caller's array without clearing it. The file names point into the layer's records
// and must not outlive it.
void PropsGetPlacements(IProps* props, TArray<PropPlacement>* placements) {
    ASSERT_MSG(props, "props");
    if (!props)
        return;
    for (IProps::Prop* prop : props->propArray) {
        PropPlacement p;
        p.fileName = prop->modelData->FileName();
        p.position = prop->position;
        p.forward = prop->forward;
        p.up = prop->up;
        p.scale = prop->scale;
        p.key = prop->key ? prop->key->GetValue() : 0xFFFFFFFFu;
        p.flags = prop->flags;
        p.propIndex = prop->index;
        placements->Add(p);
    }
}

// The table stays the layer's own. It is empty when the import was told not to keep collision
// data; count must not be null.
const uint16_t* PropsGetPlaneTable(IProps* props, unsigned* count) {
    ASSERT_MSG(props, "props");
    *count = props ? props->planeTable.Count() : 0;
    return props ? props->planeTable.Ptr() : nullptr;
}

void PropsGetCollision(IProps* props, TArray<PropCollisionPoint>* collisionPoints,
                       TArray<PropPortalPoint>* portalPoints) {
    ASSERT_MSG(props, "props");
    if (!props)
        return;
    collisionPoints->Append(props->collisionPoints.Ptr(), props->collisionPoints.Count());
    portalPoints->Append(props->portalPoints.Ptr(), props->portalPoints.Count());
}

// 0 is a valid prop index, so callers must test for a negative result, not for zero.
int PropsFindKey(IProps* props, unsigned key) {
    ASSERT_MSG(props, "props");
    if (!props)
        return -1;
    const PropKeyEntry* entry = props->keyTable.Find(PropsKeyHash(key), key);
    return entry ? (int)entry->propIndex : -1;
}

void PropsSetTint(IProps* props, unsigned index, const float tint[5]) {
    IProps::Prop* prop = PropAt(props, index);
    if (!prop)
        return;
    // The hash is only a quick filter: XOR ignores order, so {1, 0, 0, 0, 0} and {0, 1, 0, 0, 0}
    // both give 0x3F800000. That is why the five values are compared as well.
    uint32_t hash = 0;
    for (unsigned k = 0; k < 5; ++k) {
        uint32_t bits;
        memcpy(&bits, &tint[k], 4);
        hash ^= bits;
    }
    unsigned found = 0;
    for (unsigned i = 1; i < props->tints.Count() && !found; ++i) {
        const PropTint& t = props->tints[i];
        if (t.hash == hash && t.values[0] == tint[0] && t.values[1] == tint[1] && t.values[2] == tint[2] &&
            t.values[3] == tint[3] && t.values[4] == tint[4])
            found = i;
    }
    if (!found) {
        PropTint t;
        t.hash = hash;
        memcpy(t.values, tint, sizeof(t.values));
        found = props->tints.Add(t);
    }
    // Equal tints share one table entry, so an unchanged index means an unchanged tint and the
    // model need not be touched.
    if ((uint16_t)found == prop->tintIndex)
        return;
    prop->tintIndex = (uint16_t)found;
    // Without a model only the index is recorded.
    if (prop->model)
        PropsApplyTint(props, prop);
}

void PropsSetPainter(IProps* props, unsigned index, uint32_t parameter, PropPainterProc painter) {
    IProps::Prop* prop = PropAt(props, index);
    if (!prop)
        return;
    unsigned found = 0;
    // Parameter 0 selects the placeholder entry, which takes the painter away. Other entries are
    // found by parameter alone, so the procedure stored with a parameter's first use also serves
    // later calls with it.
    if (parameter) {
        for (unsigned i = 1; i < props->painters.Count() && !found; ++i)
            if (props->painters[i].parameter == parameter)
                found = i;
        if (!found)
            found = props->painters.Add({parameter, painter});
    }
    prop->painterIndex = (uint16_t)found;
    // Unlike a tint, this is applied even when the index has not changed.
    if (prop->model)
        PropsApplyPainter(props, prop);
}

void PropsPlaySequence(IProps* props, unsigned index, unsigned sequenceId, unsigned flags) {
    IProps::Prop* prop = PropAt(props, index);
    if (!prop)
        return;
    // Stored whether or not there is a model, so the request is not lost for a prop that has not
    // been seen yet.
    prop->sequenceId = sequenceId;
    prop->sequenceFlags = flags;
    if (prop->model)
        ModelPlaySequence(prop->model, sequenceId, flags);
}

void PropsRestoreBlitTexture(IProps* props, unsigned index, unsigned slot) {
    // Without a model nothing happens and nothing is remembered, unlike the setters above.
    IProps::Prop* prop = PropAt(props, index);
    if (prop && prop->model)
        ModelRestoreBlitTexture(prop->model, slot);
}

bool PropsQueryAltitude(IProps* props, unsigned index, unsigned layer, const MathVec3* point, float tolerance,
                        float* outAltitude) {
    ASSERT_MSG(outAltitude, "altitude");
    IProps::Prop* prop = PropAt(props, index);
    if (!outAltitude)
        return false;
    *outAltitude = 0.0f;
    if (!prop || !prop->model)
        return false;
    // Layers are counted from 0 by the caller and shifted by one for the model: layer 0 asks for
    // the model's layer 1. On the earlier failures the altitude has already been set to 0.
    return ModelGetLayerHeight(prop->model, point, layer + 1, tolerance, outAltitude) != 0;
}
