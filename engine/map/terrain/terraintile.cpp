// Terrain texture tiles and tile files.
//
// A tile file of the archive holds a 256 x 256 DXT3 texture.  The first
// time it is used it is rewritten in place into its working form: the
// texture with its full chain ("zttx" image), a chunk container of type 7
// with the 128 x 128 low-detail image of sixteen corner pieces (chunk 1,
// "dds" image of 4 levels, blocks in piece order) and the tile's average
// colour (chunk 2, u16 565), then the trailer {u32 N, u32 0, u32 tag},
// N being the length of the texture part.  A tile that cannot be loaded,
// or whose file does not read as bloated after one rewrite, is solid white.
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/img/imgblt.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// One DXT3 block takes 16 bytes, so FilledImage can copy this whole for every block of every
// level. TerrainTileMakeSolid uses it for both the low-detail and the high-detail image.
const uint8_t kSolidBlock[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};

// Corner-piece recipes: the first and optional second quadrant of piece
// (corner mask) i; quadrants 0-3 plain, 4-7 turned by 180 degrees, -1 none.
const int8_t kPieceRecipe[16][2] = {
    {4, -1}, {7, -1}, {1, -1}, {4, -1}, {5, -1}, {2, -1}, {5, 1}, {2, 1},
    {3, -1}, {7, 3},  {6, -1}, {4, 3},  {0, -1}, {0, 7},  {0, 1}, {6, 2},
};

// Assembled byte by byte, so p needs no alignment. The trailer of a tile file may start at any
// offset, because it follows parts of any length.
uint32_t Load32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Blocks along one side of a level, at least one, since a level smaller than 4 texels still
// occupies a full block. Side 256 at level 3 is 32 texels, so 8 blocks; at level 7 it is 2 texels,
// where the division gives 0 and the result is 1.
unsigned LevelBlocks(unsigned side, unsigned level) {
    const unsigned s = (side >> level) / 4;
    return s ? s : 1;
}

// A DXT3 image of side x side and its levels, every block the given one.
void** FilledImage(unsigned side, unsigned levels, const uint8_t block[16]) {
    // Returns null when the allocation fails, so a caller gets either a completely filled image or
    // none. The caller owns the image.
    void** image = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{side, side}, levels, nullptr);
    if (!image)
        return nullptr;
    for (unsigned l = 0; l < levels; ++l) {
        const unsigned n = LevelBlocks(side, l) * LevelBlocks(side, l);
        uint8_t* p = static_cast<uint8_t*>(image[l]);
        for (unsigned b = 0; b < n; ++b)
            memcpy(p + 16 * b, block, 16);
    }
    return image;
}

}  // namespace

// The input and output must not overlap: out[0] is written from in[7] before in[0] is read for
// out[7].
void TerrainTileRotateBlock(const uint8_t* in, uint8_t* out) {
    for (unsigned i = 0; i < 8; ++i) {
        const uint8_t a = in[7 - i];
        // The alpha half holds 16 texels of 4 bits in row order. Turning by 180 degrees reverses
        // that sequence, hence the bytes from last to first and the two nibbles of each byte
        // exchanged.
        out[i] = (uint8_t)(a << 4 | a >> 4);
    }
    // The two endpoint colours apply to the whole block and their order defines the palette, so
    // they are copied unchanged.
    memcpy(out + 8, in + 8, 4);
    for (unsigned i = 0; i < 4; ++i) {
        const uint8_t b = in[15 - i];
        // Each index byte is one row of four 2-bit indices. The rows are taken from last to first
        // and the indices reversed within the row: 0x1B (0, 1, 2, 3 from the high bits down)
        // becomes 0xE4 (3, 2, 1, 0).
        out[12 + i] = (uint8_t)((b & 3) << 6 | (b >> 2 & 3) << 4 | (b >> 4 & 3) << 2 | b >> 6);
    }
}

namespace {

void LogFailed(const wchar_t* name) {
    wchar_t* printable = FileNameFromPath(name ? name : L"");
    LogMsgW(LOG_SEVERITY_WARNING, L"Terrain texture '%s' failed to load.Solid texture substituted.",
            printable ? printable : L"");
    MemFree(printable);
}

}  // namespace

// Both images and the colour are collected first and handed to the tile together, so each failure
// path leaves the tile as it was. The data are only read; rewriting a plain file is left to
// TerrainTileLoad.
bool TerrainTileLoadData(TerrainTile* tile, const uint8_t* data, unsigned bytes) {
    if (!TerrainTextureIsBloated(data, bytes))
        return false;
    const uint32_t n = Load32(data + bytes - 12);
    // The check above guarantees at least 12 bytes, so the subtraction cannot wrap. This one keeps
    // the container's start, data + n, and its length, bytes - 12 - n, inside the data.
    if (n > bytes - 12)
        return false;
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes - 12 - n, data + n);
    if (!riff)
        return false;
    bool ok = false;
    unsigned chunkBytes = 0;
    void** lo = nullptr;
    if (const void* chunk = RiffChunkLockRead(riff, 1, &chunkBytes)) {
        unsigned format = 0, levels = 0;
        Coord2u dims{0, 0};
        // An image that decodes but has the wrong format, size or too few levels is dropped at
        // once. From here on a non-null lo means a usable low-detail image, and the colour chunk
        // is not even locked without one.
        if (GrImageDecode(chunkBytes, chunk, &lo, nullptr, &format, &dims, &levels) &&
            (format != GR_FORMAT_DXT3 || dims.x != LTILE_TEXEL_CX || dims.y != LTILE_TEXEL_CY ||
             levels < TILE_LEVELS)) {
            GrImageFree(lo);
            lo = nullptr;
        }
        RiffChunkUnlockRead(riff, 1);
    }
    const void* colour = lo ? RiffChunkLockRead(riff, 2, &chunkBytes) : nullptr;
    if (colour) {
        if (chunkBytes == 2) {
            void** hi = nullptr;
            unsigned format = 0, levels = 0;
            Coord2u dims{0, 0};
            // The decoder gets the data from the start, where the texture part lies; the container
            // and trailer come after it.
            if (GrImageDecode(bytes, data, &hi, nullptr, &format, &dims, &levels) && format == GR_FORMAT_DXT3 &&
                dims.x == HTILE_TEXEL_CX && dims.y == HTILE_TEXEL_CY) {
                // Levels the texture lacks are built from the last one present. A reported count
                // of 0 is taken as 1, the base level.
                if (levels < TILE_HI_LEVELS)
                    GrImageBuildMips(hi, nullptr, GR_FORMAT_DXT3, dims, levels ? levels : 1, 0, 0.0f);
                // The old images are released only now that both replacements exist.
                GrImageFree(tile->loImage);
                GrImageFree(tile->hiImage);
                tile->loImage = lo;
                tile->hiImage = hi;
                tile->color = (uint16_t)(static_cast<const uint8_t*>(colour)[0] |
                                         static_cast<const uint8_t*>(colour)[1] << 8);
                // The tile owns the image now. Clearing lo keeps the common GrImageFree at the end
                // from releasing it.
                lo = nullptr;
                ok = true;
            } else {
                GrImageFree(hi);
            }
        }
        RiffChunkUnlockRead(riff, 2);
    }
    GrImageFree(lo);
    HandleClose(riff);
    return ok;
}

TerrainTile::~TerrainTile() {
    MemFree(name);
    GrImageFree(loImage);
    GrImageFree(hiImage);
}

// The length test comes before the loads, which read back from the end of the data. Only the tag
// and the zero word are checked here; N is validated by TerrainTileLoadData.
bool TerrainTextureIsBloated(const uint8_t* data, unsigned bytes) {
    return data && bytes >= 12 && Load32(data + bytes - 4) == TERRAIN_ZTTX_TAG && Load32(data + bytes - 8) == 0;
}

// Replaces whatever images the tile has and leaves its name alone. TerrainTileCreate relies on
// that: a tile that failed to load keeps the requested name, so a later list finds it by that name
// and does not open the file again.
void TerrainTileMakeSolid(TerrainTile* tile) {
    GrImageFree(tile->loImage);
    GrImageFree(tile->hiImage);
    tile->loImage = FilledImage(LTILE_TEXEL_CX, TILE_LEVELS, kSolidBlock);
    tile->hiImage = FilledImage(HTILE_TEXEL_CX, TILE_HI_LEVELS, kSolidBlock);
    tile->color = 0xFFFF;
}

TerrainTile* TerrainTileCreateSolid() {
    TerrainTile* tile = new TerrainTile;
    tile->name = StrDup(L"SolidWhite");
    TerrainTileMakeSolid(tile);
    return tile;
}

void TerrainTileDestroy(TerrainTile* tile) {
    delete tile;
}

// Pass 0 either loads a working form or rewrites a plain file; pass 1 reads the result back from
// the file. The outcome of the write needs no check of its own, because a file left unchanged is
// refused on pass 1.
bool TerrainTileLoad(TerrainTile* tile, HFile file, bool writable) {
    if (!file)
        return false;
    // One rewrite at most: a file that still does not read as bloated
    // (a read-only archive, a failed write) is given up.
    for (unsigned pass = 0; pass < 2; ++pass) {
        unsigned bytes = 0;
        const uint8_t* data = static_cast<const uint8_t*>(FileReadLock(file, &bytes));
        if (!data)
            return false;
        if (TerrainTextureIsBloated(data, bytes)) {
            // A file with a valid trailer is never rewritten, even when its parts do not load; the
            // result is returned directly.
            const bool ok = TerrainTileLoadData(tile, data, bytes);
            FileReadRelease(file, data);
            return ok;
        }
        if (pass || !writable) {
            FileReadRelease(file, data);
            return false;
        }
        wchar_t* printable = FileNameFromPath(tile->name);
        LogMsgW(LOG_SEVERITY_NOTE, L"Bloating terrain texture: '%s'", printable ? printable : L"");
        MemFree(printable);
        TArray<uint8_t> out;
        const bool bloated = TerrainTextureBloat(data, bytes, &out);
        // The view of the file is given up before the file is written. This must follow the
        // bloating, which reads data, while out holds the new contents separately.
        FileReadRelease(file, data);
        if (!bloated)
            return false;
        FileWrite(file, out.Ptr(), out.Count());
    }
    return false;
}

// Always returns a tile with a name: a null name becomes an empty one, and a null file or failed
// load gives the solid images.
TerrainTile* TerrainTileCreate(const wchar_t* name, HFile file, bool writable) {
    TerrainTile* tile = new TerrainTile;
    tile->name = StrDup(name ? name : L"");
    if (!TerrainTileLoad(tile, file, writable)) {
        LogFailed(tile->name);
        TerrainTileMakeSolid(tile);
    }
    return tile;
}

namespace {

// Chunk 1: the low-detail image of sixteen corner pieces made from level 2
// of the texture (O) and its quadrants each turned by 180 degrees (R).
bool TerrainTileWriteLowImage(HRiff riff, void* const* image) {
    const Coord2u quarter{64, 64};
    // Level 2 of the 256 x 256 texture is 64 x 64. Shifting the pointer makes that the base level
    // for the blits below, which then use levels 2 to 5 of the full chain.
    void* const* o = image + 2;
    void** r = GrImageAlloc(GR_FORMAT_DXT3, quarter, 0, nullptr);
    void** p = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY}, 0, nullptr);
    void** q = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY}, TILE_LEVELS, nullptr);
    bool ok = r && p && q;
    if (ok) {
        const uint8_t* src = static_cast<const uint8_t*>(o[0]);
        uint8_t* dst = static_cast<uint8_t*>(r[0]);
        for (unsigned by = 0; by < 16; ++by)
            for (unsigned bx = 0; bx < 16; ++bx) {
                // The 64 x 64 image is 16 x 16 blocks, a quadrant 8 x 8. Each block is turned
                // itself and also moved to the opposite place within its own quadrant: block (10,
                // 0) lies in quadrant 1 with qx = 8 and goes to (13, 7).
                const unsigned qx = 8 * (bx / 8), qy = 8 * (by / 8);
                const unsigned tx = qx + 7 - (bx - qx), ty = qy + 7 - (by - qy);
                TerrainTileRotateBlock(src + 16 * (16 * by + bx), dst + 16 * (16 * ty + tx));
            }
        // Only the base level of r was filled by the loop. The other levels are needed because the
        // blits copy TILE_LEVELS levels from it.
        GrImageBuildMips(r, nullptr, GR_FORMAT_DXT3, quarter, 1, 0, 0.0f);
        for (unsigned i = 0; i < 16; ++i) {
            // Pieces sit in a 4 x 4 grid of 32 x 32 texels. Piece 13 goes to (32, 96) and has the
            // recipe {0, 7}: plain quadrant 0 is copied, then quadrant 3 of the turned image, from
            // (32, 32), is blended over it.
            const Coord2u at{32 * (i % 4), 32 * (i / 4)};
            for (unsigned k = 0; k < 2; ++k) {
                const int quad = kPieceRecipe[i][k];
                if (quad < 0)
                    continue;
                const unsigned qq = (unsigned)quad & 3;
                const Rect2u rect{32 * (qq % 2), 32 * (qq / 2), 32 * (qq % 2) + 32, 32 * (qq / 2) + 32};
                GrImageBltRect(p, nullptr, GR_FORMAT_DXT3, at, Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY},
                               quad >= 4 ? r : o, nullptr, GR_FORMAT_DXT3, rect, quarter, TILE_LEVELS,
                               k ? (unsigned)GR_BLT_BLEND : 0u);
            }
        }
        // Piece order: piece after piece, each piece's blocks row by row.
        for (unsigned l = 0; l < TILE_LEVELS; ++l) {
            // Blocks per piece side and per image row at this level. At level 3 a piece is a
            // single block, so a fifth level would make pieces smaller than a block and they could
            // no longer be stored one after another.
            const unsigned pb = 8 >> l, pitch = 32 >> l;
            const uint8_t* from = static_cast<const uint8_t*>(p[l]);
            uint8_t* to = static_cast<uint8_t*>(q[l]);
            for (unsigned i = 0; i < 16; ++i)
                for (unsigned y = 0; y < pb; ++y, to += 16 * pb)
                    memcpy(to, from + 16 * ((pb * (i / 4) + y) * pitch + pb * (i % 4)), 16 * pb);
        }
        TArray<uint8_t>* chunk = RiffChunkWriteBegin(riff, 1);
        ok = chunk && GrImageSaveMemory(chunk, "tile.dds", q, nullptr, GR_FORMAT_DXT3,
                                        Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY}, TILE_LEVELS) > 0;
        // A chunk that was begun is ended even when saving the image failed; ok carries the
        // failure to the caller.
        if (chunk)
            RiffChunkWriteEnd(riff, 1);
    }
    GrImageFree(r);
    GrImageFree(p);
    GrImageFree(q);
    return ok;
}

// Chunk 2: the colour of the first texel of the 1 x 1 level.
bool TerrainTileWriteColors(HRiff riff, void* const* image) {
    // The last level of the chain is one block. Its first 8 bytes are alpha, so the colour half
    // starts at offset 8.
    const uint8_t* block = static_cast<const uint8_t*>(image[TILE_HI_LEVELS - 1]) + 8;
    const unsigned c[2] = {(unsigned)(block[0] | block[1] << 8), (unsigned)(block[2] | block[3] << 8)};
    unsigned ch[2][3];
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned r5 = c[i] >> 11, g6 = c[i] >> 5 & 63, b5 = c[i] & 31;
        // The top bits are repeated in the low ones, so that full 5-bit or 6-bit intensity expands
        // to 255 and not to 248 or 252.
        ch[i][0] = r5 << 3 | r5 >> 2;
        ch[i][1] = g6 << 2 | g6 >> 4;
        ch[i][2] = b5 << 3 | b5 >> 2;
    }
    unsigned pal[4][3];
    for (unsigned k = 0; k < 3; ++k) {
        pal[0][k] = ch[0][k];
        pal[1][k] = ch[1][k];
        // DXT3 has four colours whatever the order of the endpoints, so unlike for DXT1 the two
        // are not compared. The added 1 rounds the thirds to nearest.
        pal[2][k] = (2 * ch[0][k] + ch[1][k] + 1) / 3;
        pal[3][k] = (ch[0][k] + 2 * ch[1][k] + 1) / 3;
    }
    const unsigned* e = pal[block[4] & 3];
    // Undoes the expansion with rounding. Subtracting the repeated bits first keeps the result in
    // range: 255 gives (255 - 7 + 4) / 8 = 31, where 255 + 4 alone would give 32 and spill into
    // the next field.
    const unsigned r5 = (e[0] - e[0] / 32 + 4) / 8, g6 = (e[1] - e[1] / 64 + 2) / 4, b5 = (e[2] - e[2] / 32 + 4) / 8;
    const uint16_t colour = (uint16_t)(r5 << 11 | g6 << 5 | b5);
    TArray<uint8_t>* chunk = RiffChunkWriteBegin(riff, 2);
    if (!chunk)
        return false;
    // Low byte first, the order in which TerrainTileLoadData puts the colour together again.
    const uint8_t bytes[2] = {(uint8_t)colour, (uint8_t)(colour >> 8)};
    chunk->Append(bytes, 2);
    RiffChunkWriteEnd(riff, 2);
    return true;
}

}  // namespace

bool TerrainTextureBloat(const uint8_t* data, unsigned bytes, TArray<uint8_t>* out) {
    out->Clear();
    void** image = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    if (!data || !bytes || !GrImageDecode(bytes, data, &image, nullptr, &format, &dims, &levels))
        return false;
    bool ok = format == GR_FORMAT_DXT3 && dims.x == HTILE_TEXEL_CX && dims.y == HTILE_TEXEL_CY;
    if (ok) {
        // The levels the file lacks, from the last one it has.
        GrImageBuildMips(image, nullptr, GR_FORMAT_DXT3, dims, levels ? levels : 1, 0, 0.0f);
        ok = GrImageSaveMemory(out, "tile.zttx", image, nullptr, GR_FORMAT_DXT3, dims, TILE_HI_LEVELS) > 0;
    }
    if (ok) {
        // Taken before anything else is appended: the length of the texture part is also the
        // offset at which the loader opens the container.
        const uint32_t n = out->Count();
        HRiff riff = RiffCreate(TERRAIN_TILE_RIFF_TYPE);
        ok = riff && TerrainTileWriteLowImage(riff, image) && TerrainTileWriteColors(riff, image);
        if (ok)
            RiffWrite(riff, out);
        HandleCloseSafe(riff);
        // The trailer is appended even if a chunk could not be written; the Clear at the end then
        // discards the whole output, so a failure always leaves out empty.
        const uint32_t trailer[3] = {n, 0, TERRAIN_ZTTX_TAG};
        for (uint32_t w : trailer) {
            const uint8_t b[4] = {(uint8_t)w, (uint8_t)(w >> 8), (uint8_t)(w >> 16), (uint8_t)(w >> 24)};
            out->Append(b, 4);
        }
    }
    GrImageFree(image);
    if (!ok)
        out->Clear();
    return ok;
}

void TerrainSetTileTextures(ITerrain* terrain, unsigned count, const wchar_t* const* names) {
    TerrainTexMgr* tex = &terrain->texMgr;
    if (count > MAP_TILE_MAX_COUNT) {
        LogMsg(LOG_SEVERITY_WARNING, "Terrain: %u tile textures named, at most %u are allowed; none used", count,
               (unsigned)MAP_TILE_MAX_COUNT);
        // A refused list continues as an empty one, so the terrain still gets a valid atlas and
        // the solid tile.
        count = 0;
    }
    TArray<TerrainTile*> found;
    TArray<HFile> files;
    TArray<uint8_t> writable;
    found.SetCount(count);
    files.SetCount(count);
    writable.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        found[i] = nullptr;
        files[i] = nullptr;
        writable[i] = 0;
        const wchar_t* name = names[i] ? names[i] : L"";
        // The search sees only tiles of earlier calls, since new ones are created in the second
        // loop. A new name given twice in one list therefore makes two tiles.
        for (TerrainTile* t : tex->tiles)
            if (!StrCmpI(t->name, name)) {
                found[i] = t;
                break;
            }
        if (found[i] || !*name)
            continue;
        files[i] = FileOpen(name, FILE_OPEN_READ, nullptr);
        if (files[i]) {
            // Read access comes first and is replaced when the file also opens for writing. If
            // that is refused, the read handle stays with writable 0, so a working form still
            // loads but a plain file is not rewritten.
            if (HFile rw = FileOpen(name, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr)) {
                HandleClose(files[i]);
                files[i] = rw;
                writable[i] = 1;
            }
        }
    }
    // The atlas and tile list have at least one entry, since an empty list shows the solid tile as
    // id 0.
    TerrainAtlasReset(&tex->atlas, count ? count : 1);
    tex->tileList.SetCount(count ? count : 1);
    if (!count) {
        TerrainTile* solid = TerrainTileCreateSolid();
        tex->tiles.Add(solid);
        tex->tileList[0] = solid;
        TerrainAtlasPlaceTile(&tex->atlas, solid);
    }
    // Holds the named tiles only: with an empty list it has no entries although tileList has one.
    tex->tileColors.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        TerrainTile* tile = found[i];
        if (!tile) {
            tile = TerrainTileCreate(names[i], files[i], writable[i] != 0);
            // Only a new tile is added here; a reused one is already in this owning array and a
            // second entry would make it owned twice.
            tex->tiles.Add(tile);
        }
        tex->tileList[i] = tile;
        TerrainAtlasPlaceTile(&tex->atlas, tile);
        tex->tileColors[i] = tile->color;
    }
    for (HFile f : files)
        HandleCloseSafe(f);
}

// The pointer leads into the live array, so it holds only until the next TerrainSetTileTextures.
// Without a count pointer the result is null, as the caller could not know the length.
const uint16_t* TerrainGetTileColors(ITerrain* terrain, uint32_t* count) {
    if (count)
        *count = 0;
    if (!TerrainCheck(terrain) || !count)
        return nullptr;
    *count = terrain->texMgr.tileColors.Count();
    return terrain->texMgr.tileColors.Ptr();
}
