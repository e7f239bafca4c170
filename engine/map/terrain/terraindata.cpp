// Terrain layer data: the import of the Bloated stage and the bloat of the
// Stripped stage into it.
//
// Bloated: an 8-byte header, then sub-chunks with lengths: 0 parameters,
// 1 altitudes, 2 tiles, 4 tile types, 5 tile attributes, 3 variations,
// 9 intensities, 7 shadows, an optional 3 shiny surface and 255.  The
// altitudes, tiles, variations and intensities are stored chunk by chunk
// (32 x 32 blocks); in memory they go into block grids whose extra column
// and row repeat the last ones.  Stripped: the same order without lengths
// and intensities, with packed parameters, coded altitudes and packed lists.
//
// Both read downloaded files: every size, count and id is checked before
// it is used, and a refusal makes the layer corrupt (the map bloats again).
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terraincodec.h"
#include "engine/map/terrain/terrainint.h"

namespace {

const uint32_t kTerrainSignature = 0x87821134;
const uint32_t kTerrainVersion = 17;
const uint32_t kTerrainMaxSide = 4064;      // 127 chunks, the map's limit
const float kTerrainMaxAngle = 1.5707964f;

// Assembled byte by byte, so the value is little-endian on any machine and p needs no alignment:
// the bytes 17, 0, 0, 0 give 17.
uint32_t DataU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float DataF32(const uint8_t* p) {
    const uint32_t v = DataU32(p);
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which the language's
    // aliasing rules do not allow.
    memcpy(&f, &v, 4);
    return f;
}

void DataPutU32(TArray<uint8_t>* out, uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}

void DataPutF32(TArray<uint8_t>* out, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    DataPutU32(out, v);
}

// Sides of 32 to 4064 tiles in whole chunks, covering the map rectangle.
bool DataDimsValid(const uint32_t dims[2], const float mapRect[4]) {
    for (unsigned i = 0; i < 2; ++i)
        if (dims[i] < CHUNK_SIZE || dims[i] > kTerrainMaxSide || dims[i] % CHUNK_SIZE)
            return false;
    // An exact comparison: a rectangle that differs at all from dims * XY_DIST is refused, and so
    // is one with a NaN.
    return (float)(dims[0] * XY_DIST) == mapRect[2] - mapRect[0] &&
           (float)(dims[1] * XY_DIST) == mapRect[3] - mapRect[1];
}

// Chunk-ordered elements of a grid copied into its blocks; the extra
// column and row repeat the last ones.
void DataFillGrid(TerrainBlockGrid* grid, const uint8_t* src) {
    const uint32_t w = grid->dims[0], h = grid->dims[1], es = grid->elemSize;
    const size_t block = (size_t)CHUNK_SIZE * CHUNK_SIZE * es;
    // One copy per chunk works because the grid keeps a chunk's elements together in the order of
    // the file. src must hold w * h * es bytes; ImportGrid makes sure of that by the length.
    for (uint32_t cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (uint32_t cx = 0; cx < w / CHUNK_SIZE; ++cx, src += block)
            memcpy(TerrainBlockGridAt(grid, cx * CHUNK_SIZE, cy * CHUNK_SIZE), src, block);
    // The column has to come before the row. The row loop runs up to x = w and takes the corner
    // (w, h) from (w, h - 1), which this loop has just filled.
    for (uint32_t y = 0; y < h; ++y)
        memcpy(TerrainBlockGridAt(grid, w, y), TerrainBlockGridAt(grid, w - 1, y), es);
    for (uint32_t x = 0; x <= w; ++x)
        memcpy(TerrainBlockGridAt(grid, x, h), TerrainBlockGridAt(grid, x, h - 1), es);
}

// Passed from step to step. terrain is null until ImportParams creates it, and dims and tiles are
// set there too, so the steps that use them must come later.
struct ImportState {
    const float* mapRect;
    uint32_t createFlags;
    const uint8_t* cursor;
    const uint8_t* end;
    ITerrain* terrain;
    uint32_t dims[2];
    uint64_t tiles;
};

// On success the cursor stands on the payload. The calling step reads there and adds length
// itself, which also skips bytes it has no use for.
bool ImportSub(ImportState* s, unsigned tag, uint32_t* length) {
    return MsChunkRead(MAP_STAGE_BLOAT, &s->cursor, s->end, tag, length);
}

bool ImportHeader(ImportState* s) {
    if (s->end - s->cursor < 8 || DataU32(s->cursor) != kTerrainSignature || DataU32(s->cursor + 4) != kTerrainVersion)
        return false;
    s->cursor += 8;
    return true;
}

// The fixed part takes 26 bytes: two sides, view distance and angle at 0 to 15, the colour at 16,
// the two intensities at 18 and 22. A longer record is accepted and its rest skipped.
bool ImportParams(ImportState* s) {
    uint32_t length;
    if (!ImportSub(s, 0, &length) || length < 26)
        return false;
    const uint8_t* p = s->cursor;
    s->dims[0] = DataU32(p);
    s->dims[1] = DataU32(p + 4);
    const float view = DataF32(p + 8), angle = DataF32(p + 12);
    const uint16_t colour = (uint16_t)(p[16] | p[17] << 8);
    const float ambient = DataF32(p + 18), diffuse = DataF32(p + 22);
    s->cursor += length;
    if (!DataDimsValid(s->dims, s->mapRect))
        return false;
    // Written as negated comparisons so that a NaN, for which every >= is false, is refused as
    // well.
    if (!(view >= 0.0f) || !(angle >= 0.0f && angle <= kTerrainMaxAngle))
        return false;
    s->tiles = (uint64_t)s->dims[0] * s->dims[1];
    // Nothing before this needs undoing. The terrain goes into the state at once, so that
    // TerrainDataImport can destroy it when a later step fails.
    ITerrain* terrain = TerrainAllocate(s->mapRect, s->dims, s->createFlags);
    s->terrain = terrain;
    TerrainApplyPrefs(terrain);
    if (s->createFlags & 0x20)
        TerrainSetShaderVariant(&terrain->texMgr, terrain, 1);
    TerrainUpdateSetViewDistance(terrain, view);
    // Keeps the intensity at 0.01 or more. A NaN fails the comparison and ends up as 0.01 too.
    TerrainSetAmbientIntensity(&terrain->texMgr, terrain, ambient > 0.01f ? ambient : 0.01f);
    TerrainSetLightAngle(&terrain->texMgr, terrain, angle);
    TerrainSetShadowColor565(&terrain->texMgr, terrain, colour);
    TerrainSetDiffuseIntensity(&terrain->texMgr, terrain, diffuse > 0.01f ? diffuse : 0.01f);
    return true;
}

bool ImportGrid(ImportState* s, unsigned tag, TerrainBlockGrid* grid) {
    uint32_t length;
    const uint64_t want = s->tiles * grid->elemSize;
    // The length must match exactly, as DataFillGrid takes its sizes from the grid and reads that
    // many bytes without a check of its own.
    if (!ImportSub(s, tag, &length) || length != want)
        return false;
    DataFillGrid(grid, s->cursor);
    s->cursor += length;
    return true;
}

bool ImportHeights(ImportState* s) {
    if (!ImportGrid(s, 1, &s->terrain->mapMgr.heights))
        return false;
    // A rectangle in chunks that spans the whole grid. The altitudes are computed from the heights
    // just loaded, so this cannot move before ImportGrid.
    const uint32_t all[4] = {0, 0, s->terrain->gridDims[0], s->terrain->gridDims[1]};
    TerrainMapComputeAltitudes(s->terrain, all);
    return true;
}

bool ImportTiles(ImportState* s) {
    return ImportGrid(s, 2, &s->terrain->mapMgr.tileMap);
}

// The values handed back point into the input data, so they last no longer than it does.
bool ImportList(ImportState* s, unsigned tag, const uint8_t** values, uint32_t* count) {
    uint32_t length;
    // The test for 1 comes first because the next one already reads the count byte. A count of 3
    // needs a length of at least 4.
    if (!ImportSub(s, tag, &length) || length < 1 || length < 1u + s->cursor[0])
        return false;
    *count = s->cursor[0];
    *values = s->cursor + 1;
    s->cursor += length;
    return true;
}

bool ImportTileTypes(ImportState* s) {
    const uint8_t* values;
    uint32_t n;
    if (!ImportList(s, 4, &values, &n))
        return false;
    TerrainMapSetTileTypes(&s->terrain->mapMgr, n, values);
    return true;
}

bool ImportTileAttributes(ImportState* s) {
    const uint8_t* values;
    uint32_t n;
    if (!ImportList(s, 5, &values, &n))
        return false;
    uint32_t attributes[256];
    // Bit 7 of a stored attribute is dropped. The count comes from one byte, so n is at most 255
    // and fits the array.
    for (uint32_t i = 0; i < n; ++i)
        attributes[i] = values[i] & 0x7F;
    TerrainMap* map = &s->terrain->mapMgr;
    TerrainMapSetTileAttributes(map, n, attributes);
    // Every tile id must name a type with an attribute.
    if (map->tileAttributes.Count() < map->tileTypes.Count())
        return false;
    const uint32_t types = map->tileTypes.Count();
    // This is the first step at which tiles, types and attributes are all loaded. The extra column
    // and row hold copies of tiles seen here and need no scan. With no types at all, any tile is
    // refused.
    for (uint32_t y = 0; y < s->dims[1]; ++y)
        for (uint32_t x = 0; x < s->dims[0]; ++x)
            if (*static_cast<uint8_t*>(TerrainBlockGridAt(&map->tileMap, x, y)) >= types)
                return false;
    return true;
}

// The record has a quarter byte per tile, so one row of a chunk is 8 bytes. The target is not a
// block grid but plain rows across the map: on a map 64 tiles wide the pitch is 16, and row 2 of
// the second chunk goes to byte 2 * 16 + 8 = 40.
bool ImportVariations(ImportState* s) {
    uint32_t length;
    if (!ImportSub(s, 3, &length) || length != s->tiles / 4)
        return false;
    TerrainMap* map = &s->terrain->mapMgr;
    const uint32_t pitch = s->dims[0] / 4;
    const uint8_t* src = s->cursor;
    for (uint32_t cy = 0; cy < s->dims[1] / CHUNK_SIZE; ++cy)
        for (uint32_t cx = 0; cx < s->dims[0] / CHUNK_SIZE; ++cx)
            for (uint32_t y = 0; y < CHUNK_SIZE; ++y, src += CHUNK_SIZE / 4)
                memcpy(map->tileVariations.Ptr() + (size_t)(cy * CHUNK_SIZE + y) * pitch + cx * CHUNK_SIZE / 4, src,
                       CHUNK_SIZE / 4);
    s->cursor += length;
    return true;
}

bool ImportIntensity(ImportState* s) {
    return ImportGrid(s, 9, &s->terrain->mapMgr.intensity);
}

// Per chunk the record holds a 4-byte count n, n bytes of shadow data and TERRAIN_SHADOW_BLOCK
// bytes of dark tiles. A chunk with n = 0 still has its dark tiles.
bool ImportShadows(ImportState* s) {
    uint32_t length;
    if (!ImportSub(s, 7, &length))
        return false;
    TerrainMap* map = &s->terrain->mapMgr;
    const uint32_t chunks = s->terrain->gridDims[0] * s->terrain->gridDims[1];
    const uint8_t* p = s->cursor;
    const uint8_t* end = s->cursor + length;
    TArray<uint32_t> offsets;
    map->m_shadowData.Clear();
    for (uint32_t c = 0; c < chunks; ++c) {
        if (end - p < 4)
            return false;
        const uint32_t n = DataU32(p);
        p += 4;
        // Added in 64 bits: in 32 bits an n near 2^32 would wrap to a small sum and pass.
        if ((uint64_t)(end - p) < (uint64_t)n + TERRAIN_SHADOW_BLOCK)
            return false;
        // Offsets are kept because appending may move the array. The pointers are set after the
        // last append, and later growth of m_shadowData would call for setting them again.
        offsets.Add(map->m_shadowData.Count());
        map->m_shadowData.Append(p, n);
        p += n;
        memcpy(map->shadows[c].darkTiles, p, TERRAIN_SHADOW_BLOCK);
        p += TERRAIN_SHADOW_BLOCK;
        map->shadows[c].bytes = n;
    }
    for (uint32_t c = 0; c < chunks; ++c)
        map->shadows[c].data = map->m_shadowData.Ptr() + offsets[c];
    s->cursor += length;
    return true;
}

bool ImportShiny(ImportState* s) {
    // The variations use tag 3 as well; the place in the file tells the two apart. Any other tag
    // here means that there is no shiny surface.
    if (s->cursor >= s->end || *s->cursor != 3)
        return true;
    const uint8_t* at = s->cursor;
    uint32_t length;
    if (!ImportSub(s, 3, &length) || length < 17) {
        // The cursor goes back to the tag, so a record that cannot be used is left for ImportEnd,
        // which expects the end tag there.
        s->cursor = at;
        return true;
    }
    // The last value starts at byte 13, hence the minimum of 17; byte 0 is not read. No texture
    // name is known yet: ImportDeps passes these numbers again together with the name.
    const uint8_t* p = s->cursor;
    TerrainSetShinySurface(&s->terrain->texMgr, s->terrain, nullptr, DataF32(p + 13), DataF32(p + 9),
                           DataF32(p + 1), DataF32(p + 5));
    s->cursor += length;
    return true;
}

bool ImportEnd(ImportState* s) {
    uint32_t length;
    return ImportSub(s, MS_CHUNK_END_TAG, &length);
}

// The dependency list: with createFlags bit 0x8 first the shiny surface's
// normal texture, then the tile texture files up to the empty name.
void ImportDeps(ITerrain* terrain, uint32_t createFlags, const wchar_t* deps) {
    const wchar_t* name = deps;
    // Without the bit the first name is already a tile texture.
    if ((createFlags & 0x8) && *name) {
        const TerrainTexMgr& t = terrain->texMgr;
        TerrainSetShinySurface(&terrain->texMgr, terrain, name, t.shinyStrength, t.shinyScale, t.shinyNormalScale,
                               t.shinyHeight);
        name += wcslen(name) + 1;
    }
    TArray<const wchar_t*> names;
    // Each name ends in a null and an empty name ends the list, so "a", "b", "" gives two. The
    // array holds pointers into deps, not the text.
    for (; *name; name += wcslen(name) + 1)
        names.Add(name);
    TerrainSetTileTextures(terrain, names.Count(), names.Ptr());
}

}  // namespace

ITerrain* TerrainDataImport(const float mapRect[4], uint32_t createFlags, uint32_t dataLength, const uint8_t* data,
                            const wchar_t* deps, MsProgress* progress) {
    ASSERT_MSG(!dataLength || data, "!dataLength || data");
    ASSERT_MSG(deps, "paths");
    // With null data the length counts as 0, so end is not computed from a null pointer plus a
    // length.
    ImportState s = {mapRect, createFlags, data, data + (data ? dataLength : 0), nullptr, {0, 0}, 0};
    // The order is that of the records in the file and also that of need: ImportParams creates the
    // terrain the rest fill, and ImportTileAttributes checks tiles and types loaded before it.
    static const struct {
        bool (*step)(ImportState*);
        float share;
    } steps[] = {
        {ImportHeader, 0.04f},         {ImportParams, 0.10f},  {ImportHeights, 0.10f},
        {ImportTiles, 0.10f},          {ImportTileTypes, 0.10f}, {ImportTileAttributes, 0.10f},
        {ImportVariations, 0.10f},     {ImportIntensity, 0.12f}, {ImportShadows, 0.12f},
        {ImportShiny, 0.04f},          {ImportEnd, 0.12f},
    };
    bool ok = data && deps;
    for (const auto& step : steps) {
        if (!ok)
            break;
        MsProgressPush(progress, step.share);
        ok = step.step(&s);
        // Runs for a failed step too, so pushes and pops stay paired.
        MsProgressPop(progress);
    }
    if (!ok) {
        // Still null when the header or the parameters were refused.
        if (s.terrain)
            TerrainDestroy(s.terrain);
        return nullptr;
    }
    // Waits for the steps to end, as it reads back the shiny values that ImportShiny may have set.
    ImportDeps(s.terrain, createFlags, deps);
    return s.terrain;
}

// ---- bloat ----

namespace {

// Besides the cursor it carries what BloatIntensity needs from earlier steps: the angle from
// BloatParams and the place of the altitudes from BloatHeights.
struct BloatState {
    const MapBloatState* state;
    const uint8_t* cursor;
    const uint8_t* end;
    TArray<uint8_t>* out;
    uint32_t dims[2];
    uint64_t tiles;
    float angle;
    // An offset stays right even if later appends move the buffer.
    unsigned heightsAt;                 // offset of the altitudes in out
};

bool BloatHeader(BloatState* b) {
    if (b->end - b->cursor < 8 || DataU32(b->cursor) != kTerrainSignature || DataU32(b->cursor + 4) != kTerrainVersion)
        return false;
    // Both stages share signature and version, so the header goes over as it is.
    b->out->Append(b->cursor, 8);
    b->cursor += 8;
    return true;
}

// Stripped records have no length, hence the null: a step has to know or work out the size of its
// payload and check it against end.
bool BloatTag(BloatState* b, unsigned tag) {
    return MsChunkRead(MAP_STAGE_STRIP, &b->cursor, b->end, tag, nullptr);
}

// Turns 9 packed bytes into the 26 that ImportParams reads: a word with view distance and sides,
// then one byte of angle, two of colour and one for each intensity.
bool BloatParams(BloatState* b) {
    if (!BloatTag(b, 0) || b->end - b->cursor < 9)
        return false;
    const uint8_t* p = b->cursor;
    const uint32_t word = DataU32(p);
    b->cursor += 9;
    if (((word >> 6) & 3) != 2 || ((word >> 8) & 0xFF) != XY_DIST)
        return false;
    // A side is stored in chunks less one: 3 stands for 4 * 32 = 128 tiles. A byte can say up to
    // 8192 tiles, so DataDimsValid is needed to hold the limit of 4064.
    b->dims[0] = ((word >> 24) + 1) * CHUNK_SIZE;
    b->dims[1] = (((word >> 16) & 0xFF) + 1) * CHUNK_SIZE;
    const MapParams& params = b->state->params;
    const float rect[4] = {params.rect.x0, params.rect.y0, params.rect.x1, params.rect.y1};
    if (!DataDimsValid(b->dims, rect))
        return false;
    b->tiles = (uint64_t)b->dims[0] * b->dims[1];
    // A byte of 127 gives about 0.7854. The angle is kept because BloatIntensity derives the light
    // direction from it.
    b->angle = (float)p[4] * 282.74335f / 45720.0f;
    // The 26 is announced before the fields are written, so what follows must add up to it: four
    // values of 4 bytes, 2 of colour and two more of 4. ImportParams reads them by offset.
    MsChunkWrite(MAP_STAGE_BLOAT, 0, 26, nullptr, b->out);
    DataPutU32(b->out, b->dims[0]);
    DataPutU32(b->out, b->dims[1]);
    // The low six bits count steps of 3072, so 5 gives 15360.
    DataPutF32(b->out, (float)((word & 0x3F) * 3072));
    DataPutF32(b->out, b->angle);
    b->out->Append(p + 5, 2);
    // Maps 0 to 255 onto 0 to 2. A 0 is written as such and raised to 0.01 by ImportParams.
    DataPutF32(b->out, (float)p[7] * 2.0f / 255.0f);
    DataPutF32(b->out, (float)p[8] * 2.0f / 255.0f);
    return true;
}

bool BloatHeights(BloatState* b) {
    if (!BloatTag(b, 1))
        return false;
    // The length is written before decoding. It holds because TerrainHeightDecode either appends
    // exactly tiles * 4 bytes or fails, and it fits 32 bits: the largest map gives 4064 * 4064 * 4
    // = 66064384.
    MsChunkWrite(MAP_STAGE_BLOAT, 1, (uint32_t)(b->tiles * 4), nullptr, b->out);
    b->heightsAt = b->out->Count();
    return TerrainHeightDecode(b->dims, &b->cursor, b->end, b->out);
}

// For payloads that are the same in both stages. The caller works out the size from the tile
// count, and the output gains the length that the input lacks.
bool BloatCopy(BloatState* b, unsigned tag, uint64_t bytes) {
    if (!BloatTag(b, tag) || (uint64_t)(b->end - b->cursor) < bytes)
        return false;
    MsChunkWrite(MAP_STAGE_BLOAT, tag, (uint32_t)bytes, nullptr, b->out);
    b->out->Append(b->cursor, (unsigned)bytes);
    b->cursor += bytes;
    return true;
}

bool BloatTiles(BloatState* b) {
    return BloatCopy(b, 2, b->tiles);
}

// A list of count 0 is written too (n = 0): the import needs both lists.
bool BloatList(BloatState* b, unsigned tag) {
    uint32_t n;
    uint8_t values[256];
    if (!BloatTag(b, tag) || !TerrainPackedListDecode(&b->cursor, b->end, &n, values))
        return false;
    // The payload is the count byte and n values, which is what ImportList checks. n was read from
    // 8 bits, so it fits the byte.
    MsChunkWrite(MAP_STAGE_BLOAT, tag, 1 + n, nullptr, b->out);
    b->out->Add((uint8_t)n);
    b->out->Append(values, n);
    return true;
}

bool BloatTileTypes(BloatState* b) {
    return BloatList(b, 4);
}

bool BloatTileAttributes(BloatState* b) {
    return BloatList(b, 5);
}

bool BloatVariations(BloatState* b) {
    return BloatCopy(b, 3, b->tiles / 4);
}

// Takes nothing from the input, as the Stripped stage has no intensities. They are worked out from
// the altitudes and the angle, so BloatParams and BloatHeights must have run. An angle of 0 gives
// the direction (1, 0, 0).
bool BloatIntensity(BloatState* b) {
    const float lightDir[3] = {cosf(b->angle), 0.0f, sinf(b->angle)};
    TArray<float> heights;
    heights.Set(reinterpret_cast<const float*>(b->out->Ptr() + b->heightsAt), (unsigned)b->tiles);
    // Announces one byte per tile, so TerrainIntensityBuild has to append exactly that many;
    // ImportGrid refuses any other length.
    MsChunkWrite(MAP_STAGE_BLOAT, 9, (uint32_t)b->tiles, nullptr, b->out);
    TerrainIntensityBuild(b->dims, lightDir, heights.Ptr(), b->out);
    return true;
}

bool BloatShadows(BloatState* b) {
    if (b->cursor >= b->end)
        return false;
    // One byte is consumed either way: 7 means that shadows follow, anything else that there are
    // none.
    const bool present = *b->cursor++ == 7;
    const uint32_t chunks = b->dims[0] / CHUNK_SIZE * (b->dims[1] / CHUNK_SIZE);
    unsigned slot;
    // The size depends on the counts met in the loop, so the length starts as 0 and slot lets
    // MsChunkEnd complete the record.
    MsChunkWrite(MAP_STAGE_BLOAT, 7, 0, &slot, b->out);
    for (uint32_t c = 0; c < chunks; ++c) {
        if (!present) {
            // ImportShadows expects a record for every chunk, so without shadows each one gets a
            // count of 0 and a zeroed block of dark tiles.
            DataPutU32(b->out, 0);
            b->out->GrowZero(TERRAIN_SHADOW_BLOCK);
            continue;
        }
        if (b->end - b->cursor < 4)
            return false;
        const uint32_t n = DataU32(b->cursor);
        // The 4ull makes this a 64-bit sum, so a huge n cannot wrap. Once it has passed, the
        // 32-bit sums below are no larger than the bytes left.
        if ((uint64_t)(b->end - b->cursor) < 4ull + n + TERRAIN_SHADOW_BLOCK)
            return false;
        b->out->Append(b->cursor, 4 + n + TERRAIN_SHADOW_BLOCK);
        b->cursor += 4 + n + TERRAIN_SHADOW_BLOCK;
    }
    MsChunkEnd(MAP_STAGE_BLOAT, slot, b->out);
    return true;
}

bool BloatShiny(BloatState* b) {
    // The 18 is the tag and 17 bytes of payload, the least that ImportShiny takes. With fewer
    // bytes the cursor stays put and BloatEnd meets the tag instead.
    if (b->cursor < b->end && *b->cursor == 3 && b->end - b->cursor >= 18) {
        ++b->cursor;
        MsChunkWrite(MAP_STAGE_BLOAT, 3, 17, nullptr, b->out);
        b->out->Append(b->cursor, 17);
        b->cursor += 17;
    }
    return true;
}

bool BloatEnd(BloatState* b) {
    if (!BloatTag(b, MS_CHUNK_END_TAG))
        return false;
    MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, b->out);
    return true;
}

}  // namespace

// Appends to dst as the steps go, so after a false it may hold part of the output, which the
// caller must not use.
bool TerrainBloatData(MapBloatState* state, unsigned dataSize, const uint8_t* data, MsProgress* progress,
                      TArray<uint8_t>* dst) {
    ASSERT_MSG(!dataSize || data, "!stripDataLength || stripData");
    ASSERT_MSG(dst, "buffer");
    ASSERT_MSG(state, "state");
    if (!data || !dst || !state)
        return false;
    BloatState b = {state, data, data + dataSize, dst, {0, 0}, 0, 0.0f, 0};
    static const struct {
        bool (*step)(BloatState*);
        float share;
    } steps[] = {
        {BloatHeader, 0.04f},      {BloatParams, 0.10f},    {BloatHeights, 0.10f},
        {BloatTiles, 0.10f},       {BloatTileTypes, 0.10f}, {BloatTileAttributes, 0.10f},
        {BloatVariations, 0.10f},  {BloatIntensity, 0.10f}, {BloatShadows, 0.10f},
        {BloatShiny, 0.04f},       {BloatEnd, 0.04f},
    };
    for (const auto& step : steps) {
        MsProgressPush(progress, step.share);
        const bool ok = step.step(&b);
        MsProgressPop(progress);
        // Tested after the pop, so a failing step leaves the progress balanced.
        if (!ok)
            return false;
    }
    return true;
}
