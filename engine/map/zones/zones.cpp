// The Zones layer: the IZones object, its import from the Bloated stage,
// the bloat of the Stripped stage and the placement query of the path and
// sight builders (see zones.h for the design).
//
// The import runs six readers over one cursor (signature and version,
// definitions with their model names from the dependency list, texture
// list, zones, coverage bytes, end); the first that fails destroys what
// was built and the import returns null.  Every count and length read is
// checked against the data end in 64 bits before it is used, names are
// scanned within their data, and a stored coverage location must lie
// within the coverage bytes.
//
// The bloat copies the definitions without their names, copies the texture
// list and the end sub-chunk unchanged, and adds every zone to a bare zone
// set that computes its coverage grid, written as sub-chunk 4.
#include "engine/map/zones/zonesint.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

// Read by NewZones when an object is made, so a change reaches layers created later and leaves
// existing ones as they are.
unsigned s_detailFactor = 1;

// Built byte by byte, least significant first, so p needs no alignment and the result doesn't
// depend on the host's byte order. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// The bits go through memcpy because reading a float through a cast pointer would break the
// aliasing rules.
float ReadF32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// A read position over borrowed bytes. A read that fails leaves both p and the output value
// untouched, so callers can chain reads with && and stop at the first short one.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    // Compares against the bytes left instead of computing p + bytes, which could run past the end
    // or wrap for a huge count. Callers widen their products to 64 bits before passing them.
    bool Has(uint64_t bytes) const { return p <= end && (uint64_t)(end - p) >= bytes; }
    bool U32(uint32_t* v) {
        if (!Has(4))
            return false;
        *v = ReadU32(p);
        p += 4;
        return true;
    }
    bool U8(uint8_t* v) {
        if (!Has(1))
            return false;
        *v = *p++;
        return true;
    }
    bool F32(float* v) {
        if (!Has(4))
            return false;
        *v = ReadF32(p);
        p += 4;
        return true;
    }
};

void PutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}
void PutF32(TArray<uint8_t>* out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// The detail factor is stored before ZoneMapInit runs. Only the bloat passes full as false;
// ZonesGetPlacements returns at once for an object made that way.
IZones* NewZones(const MapRect& rect, uint32_t flags, bool full) {
    IZones* zones = new IZones;
    zones->map.detail = s_detailFactor;
    ZoneDefsInit(zones);
    ZoneMapInit(zones, rect, flags, full);
    ZoneSetInit(zones, rect, full);
    return zones;
}

// The dependency list's names, one after the other.
struct DepsWalker {
    // Points into the caller's string. A null list counts as empty.
    const wchar_t* next;
    // The next name, or null at the list's end.
    const wchar_t* Take() {
        if (!next || !*next)
            return nullptr;
        const wchar_t* name = next;
        // Steps over the name and its NUL. The list ends with an empty name: for "a", "b", "" two
        // calls give a and b, and later calls keep returning null because next stays on the final
        // NUL.
        while (*next)
            ++next;
        ++next;
        return name;
    }
};

// ---- import steps ----

struct ImportState {
    // What the readers share. names grows across all definitions in file order, and its entries
    // point into the dependency string, which must outlive the import.
    IZones* zones;
    Cursor in;
    DepsWalker deps;
    TArray<const wchar_t*> names{16};
};

bool ReadHeader(ImportState& s) {
    uint32_t signature = 0, version = 0;
    return s.in.U32(&signature) && s.in.U32(&version) && signature == ZONES_SIGNATURE && version == ZONES_VERSION;
}

// Each definition is id, n, m, then packed arrays: 25 bytes for each of n entries and 8 for each
// of m models. The model names aren't in this data; they are taken from the dependency list in
// order, so definitions must be read in file order and none skipped.
bool ReadDefinitions(ImportState& s) {
    uint32_t length = 0, count = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &s.in.p, s.in.end, 1, &length) || !s.in.U32(&count))
        return false;
    TArray<float> floats(64);
    TArray<uint32_t> words(64);
    for (uint32_t d = 0; d < count; ++d) {
        uint32_t id = 0, n = 0, m = 0;
        if (!s.in.U32(&id) || !s.in.U32(&n) || !s.in.U32(&m))
            return false;
        // One check covers all the arrays, so the reads below go without their own. For n = 2 and
        // m = 3 it asks for 50 + 24 = 74 bytes.
        if (!s.in.Has((uint64_t)n * 25 + (uint64_t)m * 8))
            return false;
        const uint8_t* p = s.in.p;
        // words holds n fade classes, n model counts and m flags; floats holds four runs of n
        // values and then m weights. Both are scratch storage that the next definition overwrites.
        words.SetCount(2 * n + m);
        floats.SetCount(4 * n + m);
        for (uint32_t i = 0; i < n; ++i)
            words[i] = ReadU32(p + 4 * i);
        for (uint32_t i = 0; i < 4 * n; ++i)
            floats[i] = ReadF32(p + 4 * n + 4 * i);
        // The pattern bytes are used in place, one per entry. With n = 2 and m = 3 they start at
        // byte 40, the model counts at 42, the weights at 50 and the flags at 62.
        const uint8_t* pattern = p + 20 * n;
        for (uint32_t i = 0; i < n; ++i)
            words[n + i] = ReadU32(p + 21 * n + 4 * i);
        for (uint32_t i = 0; i < m; ++i)
            floats[4 * n + i] = ReadF32(p + 25 * n + 4 * i);
        for (uint32_t i = 0; i < m; ++i)
            words[2 * n + i] = ReadU32(p + 25 * n + 4 * m + 4 * i);
        s.in.p += (size_t)n * 25 + (size_t)m * 8;
        // Kept as an index, since adding names may move the array; the pointer is formed only
        // after the last Add.
        const unsigned first = s.names.Count();
        for (uint32_t i = 0; i < m; ++i) {
            const wchar_t* name = s.deps.Take();
            if (!name) {
                LogMsg(LOG_SEVERITY_WARNING, "Zones: the dependency list names fewer models than the definitions\n");
                return false;
            }
            s.names.Add(name);
        }
        ZoneDefArrays a;
        a.n = n;
        a.m = m;
        a.fadeClass = words.Ptr();
        a.radius = floats.Ptr();
        a.exclusion = floats.Ptr() + n;
        a.density = floats.Ptr() + 2 * n;
        a.scaleRange = floats.Ptr() + 3 * n;
        a.pattern = pattern;
        a.modelCount = words.Ptr() + n;
        a.weights = floats.Ptr() + 4 * n;
        a.flags = words.Ptr() + 2 * n;
        a.names = s.names.Ptr() + first;
        // Id 0 would ask for a free id: the file's ids are its own.
        if (id == 0 || !ZoneDefCreate(s.zones, id, nullptr, a))
            return false;
    }
    return true;
}

// Textures refer to models by their index in s.names, counted over all definitions, so this must
// follow ReadDefinitions. If the first definition has two models and the second three, index 3 is
// the second model of the second definition.
bool ReadTextureList(ImportState& s) {
    uint32_t length = 0;
    uint8_t k = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &s.in.p, s.in.end, 2, &length) || !s.in.U8(&k))
        return false;
    if (k == 0)
        return true;
    // Four bytes of index per texture plus half a byte of size code, rounded up: five textures
    // need 20 + 3 bytes. The U32 results below can therefore be ignored.
    if (!s.in.Has((uint64_t)k * 4 + (k + 1) / 2))
        return false;
    // k comes from a single byte, so it is at most 255 and these arrays can't overflow.
    const wchar_t* names[256];
    ZoneTextureSize sizes[256];
    for (unsigned i = 0; i < k; ++i) {
        uint32_t index = 0;
        s.in.U32(&index);
        if (index >= s.names.Count())
            return false;
        names[i] = s.names[index];
    }
    for (unsigned i = 0; i < k; ++i) {
        // Two codes share a byte, the even texture in the low half. A byte 0x53 gives texture 0
        // code 3 and texture 1 code 5.
        const unsigned code = (s.in.p[i / 2] >> (i & 1 ? 4 : 0)) & 15;
        // Each code step doubles one of the two sizes in turn, the first one first: code 0 is 8 by
        // 8, 1 is 16 by 8, 2 is 16 by 16, 3 is 32 by 16, up to 2048 by 1024 for 15.
        sizes[i] = {8u << ((code + 1) / 2), 8u << (code / 2)};
    }
    s.in.p += (k + 1) / 2;
    ZoneTextureListSet(s.zones, k, names, sizes);
    return true;
}

// Needs the definitions to be in place, because zones look them up by id. Coverage can't be
// checked yet, as its bytes come in the next sub-chunk; ReadCoverage does that.
bool ReadZones(ImportState& s) {
    uint32_t length = 0, count = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &s.in.p, s.in.end, 3, &length) || !s.in.U32(&count))
        return false;
    TArray<MathVec2> vertices(16);
    for (uint32_t z = 0; z < count; ++z) {
        uint32_t defId = 0, v = 0;
        uint8_t seed = 0;
        float height = 0;
        if (!s.in.U32(&defId) || !s.in.U8(&seed) || !s.in.F32(&height) || !s.in.U32(&v))
            return false;
        // Eight bytes per vertex, then 20 for the coverage offset and its four rect values. This
        // is checked before the vertex count is judged, so a zone that is left out can still be
        // stepped over.
        if (!s.in.Has((uint64_t)v * 8 + 20))
            return false;
        if (v > ZONE_MAX_VERTICES || v < 3) {
            if (v > ZONE_MAX_VERTICES)
                LogMsg(LOG_SEVERITY_WARNING, "Zone vertex count exceeded 100\n");
            else
                LogMsg(LOG_SEVERITY_WARNING, "Zones: a zone of %u vertices is left out\n", (unsigned)v);
            // Skips exactly the rest of this zone, so the next one is read from the right place
            // and the import goes on.
            s.in.p += (size_t)v * 8 + 20;
            continue;
        }
        vertices.SetCount(v);
        for (uint32_t i = 0; i < v; ++i) {
            vertices[i].x = ReadF32(s.in.p + 8 * i);
            vertices[i].y = ReadF32(s.in.p + 8 * i + 4);
        }
        s.in.p += (size_t)v * 8;
        uint32_t offset = 0, rect[4];
        s.in.U32(&offset);
        for (uint32_t& r : rect)
            s.in.U32(&r);
        const int32_t coverageRect[4] = {(int32_t)rect[0], (int32_t)rect[1], (int32_t)rect[2], (int32_t)rect[3]};
        IZones::Def* def = ZoneDefFind(s.zones, defId);
        // Id 0 means no definition and draws no warning. An unknown id is only reported: the zone
        // is still added, with a null definition.
        if (defId && !def)
            LogMsg(LOG_SEVERITY_WARNING, "Zones: a zone names definition #%u, which the layer lacks\n",
                   (unsigned)defId);
        // The file's height, to the nearest integer (ties to even).
        IZones::Zone* zone = ZoneSetAddZone(s.zones, def, v, vertices.Ptr(), seed, rintf(height),
                                            offset == 0xFFFFFFFFu ? 0xFFFFFFFEu : offset, coverageRect);
        if (zone)
            ZoneSetInsert(s.zones, zone);
    }
    ZoneSetTrim(s.zones);
    return true;
}

// Runs after ReadZones because the offsets and rects to check belong to the zones. One zone that
// doesn't fit fails the whole import.
bool ReadCoverage(ImportState& s) {
    uint32_t length = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &s.in.p, s.in.end, 4, &length))
        return false;
    s.zones->set.coverage.Set(s.in.p, length);
    s.in.p += length;
    for (IZones::Zone* zone : s.zones->set.zones)
        if (!ZoneCoverageFits(s.zones, zone)) {
            LogMsg(LOG_SEVERITY_WARNING, "Zones: a zone's coverage lies outside the coverage bytes\n");
            return false;
        }
    return true;
}

bool ReadEnd(ImportState& s) {
    uint32_t length = 0;
    return MsChunkRead(MAP_STAGE_BLOAT, &s.in.p, s.in.end, MS_CHUNK_END_TAG, &length);
}

// ---- bloat steps ----

struct BloatZone {
    // A zone held between reading and writing. firstVertex is an index into the shared vertex
    // array, not a pointer, because that array may move while it grows. zone stays null for a zone
    // that gets no coverage.
    uint32_t defId;
    uint8_t seed;
    float height;
    uint32_t v;
    uint32_t firstVertex;
    IZones::Zone* zone;
};

// Copies one sub-chunk as it stands: a tag byte, a four-byte length and the payload. The tag isn't
// compared with anything, so the caller must be at the right sub-chunk.
bool CopySubChunk(Cursor& in, TArray<uint8_t>* out) {
    if (!in.Has(5))
        return false;
    const uint32_t length = ReadU32(in.p + 1);
    if (!in.Has(5 + (uint64_t)length))
        return false;
    out->Append(in.p, 5 + length);
    in.p += 5 + length;
    return true;
}

bool BloatDefinitions(Cursor& in, TArray<uint8_t>* out) {
    uint32_t count = 0;
    if (!MsChunkRead(MAP_STAGE_STRIP, &in.p, in.end, 1, nullptr) || !in.U32(&count))
        return false;
    unsigned slot = 0;
    // The size isn't known yet, since the names are dropped on the way, so 0 is written and slot
    // is handed to MsChunkEnd once the content is complete.
    MsChunkWrite(MAP_STAGE_BLOAT, 1, 0, &slot, out);
    PutU32(out, count);
    for (uint32_t d = 0; d < count; ++d) {
        uint32_t id = 0, n = 0, m = 0;
        if (!in.U32(&id))
            return false;
        // The name: UTF-16 up to its NUL, within the data.
        for (;;) {
            if (!in.Has(2))
                return false;
            // Tests the two bytes separately, so the name may start at an odd address.
            const bool nul = !in.p[0] && !in.p[1];
            in.p += 2;
            if (nul)
                break;
        }
        if (!in.U32(&n) || !in.U32(&m))
            return false;
        const uint64_t bytes = (uint64_t)n * 25 + (uint64_t)m * 8;
        // The arrays end before the data end.
        if (!in.Has(bytes + 1))
            return false;
        PutU32(out, id);
        PutU32(out, n);
        PutU32(out, m);
        // The arrays have the layout ReadDefinitions expects, so they are copied in one block.
        out->Append(in.p, (unsigned)bytes);
        in.p += bytes;
    }
    MsChunkEnd(MAP_STAGE_BLOAT, slot, out);
    return true;
}

// Works in three passes: read all zones, add the valid ones to the zone set, then write them all.
// The offset and rect written in the last pass come from the zone objects made in the second.
bool BloatZones(IZones* zones, Cursor& in, TArray<uint8_t>* out) {
    uint32_t count = 0;
    if (!MsChunkRead(MAP_STAGE_STRIP, &in.p, in.end, 3, nullptr) || !in.U32(&count))
        return false;
    unsigned slot = 0;
    MsChunkWrite(MAP_STAGE_BLOAT, 3, 0, &slot, out);
    PutU32(out, count);
    TArray<BloatZone> read(16);
    TArray<MathVec2> vertices(256);
    for (uint32_t z = 0; z < count; ++z) {
        BloatZone b = {};
        uint8_t q0 = 0, q1 = 0;
        if (!in.U32(&b.defId) || !in.U8(&b.seed) || !in.U8(&q0) || !in.U8(&q1) || !in.U32(&b.v))
            return false;
        if (!in.Has((uint64_t)b.v * 8))
            return false;
        const unsigned q = (unsigned)q0 | (unsigned)q1 << 8;
        // Spreads 16 bits over a range of 50000 in steps of 50000 / 65536: 0 gives -25000, 32768
        // gives 0 and 65535 gives about 24999.24.
        b.height = (float)((double)q * 0.762939453125 - 25000.0);
        b.firstVertex = vertices.Count();
        MathVec2* dst = vertices.Grow(b.v);
        for (uint32_t i = 0; i < b.v; ++i) {
            dst[i].x = ReadF32(in.p + 8 * i);
            dst[i].y = ReadF32(in.p + 8 * i + 4);
        }
        in.p += (size_t)b.v * 8;
        read.Add(b);
    }
    // Zones the import leaves out (v < 3, v > 100) get no coverage and are
    // written as read.
    for (BloatZone& b : read)
        if (b.v >= 3 && b.v <= ZONE_MAX_VERTICES)
            b.zone = ZoneSetAddZone(zones, nullptr, b.v, vertices.Ptr() + b.firstVertex, b.seed, b.height,
                                    0xFFFFFFFFu, nullptr);
    ZoneSetTrim(zones);
    for (const BloatZone& b : read) {
        PutU32(out, b.defId);
        out->Add(b.seed);
        PutF32(out, b.height);
        PutU32(out, b.v);
        for (uint32_t i = 0; i < b.v; ++i) {
            PutF32(out, vertices[b.firstVertex + i].x);
            PutF32(out, vertices[b.firstVertex + i].y);
        }
        // A zone without coverage gets an offset and rect of zero, which keeps the record at full
        // length for ReadZones to step over.
        PutU32(out, b.zone ? b.zone->coverageOffset : 0);
        for (int i = 0; i < 4; ++i)
            PutU32(out, b.zone ? (uint32_t)b.zone->coverageRect[i] : 0);
    }
    MsChunkEnd(MAP_STAGE_BLOAT, slot, out);
    return true;
}

}  // namespace

// ---- the object ----

IZones* ZonesCreate(const MapParams* params, uint32_t flags) {
    ASSERT_MSG(params, "params");
    if (!params)
        return nullptr;
    return NewZones(params->rect, flags, true);
}

// Returns an object the caller releases with ZonesDestroy, or null.
IZones* ZonesImport(const MapParams* params, uint32_t flags, unsigned size, const uint8_t* data,
                    const wchar_t* deps) {
    ASSERT_MSG(!size || data, "!bloatDataLength || bloatData");
    if (!params || (size && !data))
        return nullptr;
    ImportState s;
    s.zones = NewZones(params->rect, flags, true);
    s.in = {data, data + size};
    s.deps.next = deps;
    // The order is fixed by the data and by what each reader needs: names before textures,
    // definitions before zones, zones before coverage. The && chain stops at the first failure.
    const bool ok = ReadHeader(s) && ReadDefinitions(s) && ReadTextureList(s) && ReadZones(s) && ReadCoverage(s) &&
                    ReadEnd(s);
    if (!ok) {
        ZonesDestroy(s.zones);
        return nullptr;
    }
    ZoneClustersPrepare(s.zones);
    ZoneMapRefill(s.zones);
    s.zones->map.m_propsInvalid = true;
    return s.zones;
}

// Accepts null. The set, map and definitions go in the reverse of the order in which NewZones set
// them up.
void ZonesDestroy(IZones* zones) {
    if (!zones)
        return;
    ZoneSetDestroy(zones);
    ZoneMapDestroy(zones);
    ZoneCatalogueDestroy(zones);
    ZoneDefsDestroy(zones);
    delete zones;
}

// Appends to dst, so after a false return dst may hold the part written so far. The zones object
// is a work area for computing coverage and is destroyed on either outcome.
bool ZonesBloatData(MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data,
                    TArray<uint8_t>* dst) {
    ASSERT_MSG(!size || data, "!stripDataLength || stripData");
    ASSERT_MSG(dst, "buffer");
    if (!state || !dst || (size && !data))
        return false;
    IZones* zones = NewZones(state->params.rect, flags, false);
    Cursor in = {data, data + size};
    uint32_t signature = 0;
    uint8_t version = 0;
    // The stripped version is one byte, while the bloated one is written, and read by ReadHeader,
    // as four.
    bool ok = in.U32(&signature) && in.U8(&version) && signature == ZONES_SIGNATURE && version == ZONES_VERSION;
    if (ok) {
        PutU32(dst, ZONES_SIGNATURE);
        PutU32(dst, ZONES_VERSION);
        ok = BloatDefinitions(in, dst) && CopySubChunk(in, dst) && BloatZones(zones, in, dst);
    }
    if (ok) {
        // Has to follow BloatZones, whose added zones fill the coverage bytes, and come before
        // ZonesDestroy, which ends their life.
        MsChunkWrite(MAP_STAGE_BLOAT, 4, zones->set.coverage.Count(), nullptr, dst);
        dst->Append(zones->set.coverage.Ptr(), zones->set.coverage.Count());
        ok = CopySubChunk(in, dst);
    }
    ZonesDestroy(zones);
    return ok;
}

void ZonesSetTerrain(IZones* zones, ITerrain* terrain) {
    ASSERT_MSG(zones, "zones");
    if (zones)
        zones->set.terrain = terrain;
}

void ZonesSetEnvironment(IZones* zones, Environment* environment) {
    ASSERT_MSG(zones, "zones");
    if (zones)
        zones->set.environment = environment;
}

void ZonesSetEnabled(IZones* zones, bool on) {
    ASSERT_MSG(zones, "zones");
    // The map stores the opposite sense, hence the negation.
    if (zones)
        zones->map.viewFadeDisabled = !on;
}

void ZonesSetDetailFactor(unsigned factor) {
    // Zero is turned into 1, so the getter never returns 0.
    s_detailFactor = factor ? factor : 1;
}

unsigned ZonesGetDetailFactor() {
    return s_detailFactor;
}

// A null eye or target makes this a quiet no-op.
void ZonesUpdate(IZones* zones, const MathVec3* eye, const MathVec3* target) {
    ASSERT_MSG(zones, "zones");
    if (zones && eye && target)
        ZoneMapUpdate(zones, eye, target);
}

void ZonesRender(IZones* zones, unsigned view, float dt, float wind, uint32_t frame, TArray<HGrModel>* models) {
    ASSERT_MSG(zones, "zones");
    ASSERT_MSG(models, "models");
    if (zones && models)
        ZoneMapRender(zones, view, dt, wind, frame, models);
}

// ---- placements ----

void ZonesGetPlacements(IZones* zones, unsigned minMipLevel, int nonzeroRadiusOnly,
                        TArray<IZones::Placement>* placementArray) {
    ASSERT_MSG(zones, "zones");
    ASSERT_MSG(minMipLevel < ZONE_LEVEL_COUNT, "minMipLevel < ZONE_LEVEL_COUNT");
    ASSERT_MSG(placementArray, "placementArray");
    if (!zones || minMipLevel >= ZONE_LEVEL_COUNT || !placementArray || !zones->map.full)
        return;
    IZones::CZoneMap& map = zones->map;
    ZonesCollectBegin(zones, placementArray, nonzeroRadiusOnly != 0);
    int32_t remembered[ZONE_LEVEL_COUNT][4];
    for (unsigned level = minMipLevel; level < ZONE_LEVEL_COUNT; ++level) {
        // Saved before the window is set to null, as this is the only copy of the old rect.
        memcpy(remembered[level], map.levels[level].window, sizeof(remembered[level]));
        ZoneMapSetWindow(zones, level, nullptr);
    }
    const IZones::LevelWindow& base = map.levels[minMipLevel];
    const int32_t stepX = base.width, stepY = base.height;
    for (int32_t by = base.bounds[1]; by < base.bounds[3]; by += stepY)
        for (int32_t bx = base.bounds[0]; bx < base.bounds[2]; bx += stepX) {
            int32_t rects[ZONE_LEVEL_COUNT][4];
            int32_t* r = rects[minMipLevel];
            r[0] = bx;
            r[1] = by;
            // The last tile in a row or column is cut at the bounds. With bounds 0 to 20 and a
            // width of 8, the tiles are 0 to 8, 8 to 16 and 16 to 20.
            r[2] = bx + stepX < base.bounds[2] ? bx + stepX : base.bounds[2];
            r[3] = by + stepY < base.bounds[3] ? by + stepY : base.bounds[3];
            for (unsigned level = minMipLevel + 1; level < ZONE_LEVEL_COUNT; ++level) {
                const int32_t* f = rects[level - 1];
                const int32_t* b = map.levels[level].bounds;
                int32_t* c = rects[level];
                // Each level has half the resolution of the one before. The rect is halved, with
                // the start moved one more cell outward and the end rounded up, then clamped to
                // the level's bounds. A range of 8 to 16 becomes 3 to 8, and that becomes 0 to 4.
                c[0] = (f[0] >> 1) - 1 > b[0] ? (f[0] >> 1) - 1 : b[0];
                c[1] = (f[1] >> 1) - 1 > b[1] ? (f[1] >> 1) - 1 : b[1];
                c[2] = (f[2] + 1) >> 1 < b[2] ? (f[2] + 1) >> 1 : b[2];
                c[3] = (f[3] + 1) >> 1 < b[3] ? (f[3] + 1) >> 1 : b[3];
            }
            // Counts down from the coarsest level. The test comes before the decrement, so the
            // unsigned loop also ends correctly when minMipLevel is 0.
            for (unsigned level = ZONE_LEVEL_COUNT; level-- > minMipLevel;)
                ZoneMapSetWindow(zones, level, rects[level]);
            for (unsigned level = ZONE_LEVEL_COUNT; level-- > minMipLevel;)
                ZoneMapSetWindow(zones, level, nullptr);
        }
    ZonesCollectEnd(zones);
    // Comes after ZonesCollectEnd, so restoring the old windows falls outside the collection.
    for (unsigned level = ZONE_LEVEL_COUNT; level-- > minMipLevel;)
        ZoneMapSetWindow(zones, level, remembered[level]);
    // The windows were emptied and set again above, so the props are marked invalid, as they are
    // after an import.
    map.m_propsInvalid = true;
}
