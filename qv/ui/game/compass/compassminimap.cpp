// The compass's minimap and face.
//
// The minimap is a disc textured with a 128 x 128 DXT1 image at 96 world
// units a texel, scrolling with the compass centre.  The image is addressed
// with wrap-around (texel (x, y) lives in block ((x mod N) / 4, (y mod N) /
// 4)), so when the window of texels the disc needs moves, only the strips
// that came into it are filled, 32 texels at a time, and nothing else is
// copied; the texture coordinates wrap the same way.  Texel rows count from
// the map's top edge downwards.
//
// Blocks come from the map's own picture (word 26 of the mission record),
// else from the 512 x 512 tiles of the world's map under the map's place W
// in the world picture, held in four slots that the least recently loaded
// gives up; where neither has data (outside the map, missing files, tiles
// of the wrong size, pictures whose sides are 0 or no multiple of 4) the
// fallback pattern is repeated.  Every picture is held in DXT1, so a block
// is copied as one 64-bit word without decoding.
//
// The face is a textured square over the disc whose first texture turns
// with the compass.
#include <math.h>
#include <string.h>

#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapquery.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/compass/compassint.h"

namespace {

// Keeps a CPU-side DXT1 image in step with the compass centre and hands it to the disc model as a
// texture. CompassMinimapUpdate starts the map on first use, works out the window of texels
// wanted, and sends the missing rectangles through MinimapFill, which splits them between the
// map's data and the fallback. The whole image is then uploaded as a new texture, while scrolling
// and turning inside the window need nothing but a new texture transform. CompassMinimapStart must
// run before texels are filled, because it sizes the image and empties the valid window. The face
// is a separate model with its own create, place, rotate and destroy calls.
enum : unsigned {
    MINIMAP_LAYER = 4,
    FACE_LAYER = 5,
    MINIMAP_FACE_TEXTURES = 3,
};
const uint64_t MINIMAP_FALLBACK_BLOCK = ~0ull;

// Rounds towards minus infinity, where C++ division rounds towards zero; b must be positive. For
// example -1 / 32 gives -((1 + 31) / 32) = -1 and not 0, so texels left of or above the map still
// fall into the right strip, block or tile.
int MinimapFloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// The result is in 0..b-1 for negative a as well, for example -4 mod 128 = 124, so it can serve
// directly as an index.
int MinimapMod(int a, int b) {
    const int m = a % b;
    return m < 0 ? m + b : m;
}
int MinimapDown32(float v) {
    return MinimapFloorDiv((int)floorf(v), (int)COMPASS_STRIP) * (int)COMPASS_STRIP;
}
// Rounding up is floor division of the negated value: 75.1 has the ceiling 76, -76 / 32 floors to
// -3, and the result is 96. An edge already on a strip stays where it is.
int MinimapUp32(float v) {
    return -MinimapFloorDiv(-(int)ceilf(v), (int)COMPASS_STRIP) * (int)COMPASS_STRIP;
}

// Rectangles are half open, x1 and y1 lying just outside, so equal edges mean empty. Inverted
// edges count as empty too, which is how MinimapIntersect reports that two rectangles do not meet.
bool MinimapEmpty(const CompassTexelRect& r) {
    return r.x1 <= r.x0 || r.y1 <= r.y0;
}

// Disjoint inputs give a rectangle with x1 < x0 or y1 < y0, so test the result with MinimapEmpty
// before using it.
CompassTexelRect MinimapIntersect(const CompassTexelRect& a, const CompassTexelRect& b) {
    CompassTexelRect r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                          a.y1 < b.y1 ? a.y1 : b.y1};
    return r;
}

bool MinimapInside(const CompassTexelRect& inner, const CompassTexelRect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Texels 128 apart share a block: x = 130 wraps to 2 and so lands in column 0, like x = 2. Filling
// a texel that enters the window therefore overwrites whatever stood 128 texels away.
uint64_t* MinimapBlock(CompassMinimap* m, int x, int y) {
    const int n = (int)COMPASS_MINIMAP_N;
    const int bx = MinimapMod(x, n) / 4, by = MinimapMod(y, n) / 4;
    return &m->image[(size_t)by * (n / 4) + bx];
}

// Zero has to be excluded by hand, since 0 & (0 - 1) is 0 as well.
bool MinimapIsPow2(unsigned v) {
    return v && !(v & (v - 1));
}

// The fallback's block for texel (x, y), repeated over its dimensions.
uint64_t MinimapFallbackAt(const CompassMinimap* m, int x, int y) {
    const CompassDxtImage& f = m->fallback;
    // Covers a minimap whose fallback is not loaded yet; the modulo below would otherwise divide
    // by a side of 0.
    if (f.blocks.empty())
        return MINIMAP_FALLBACK_BLOCK;
    return *f.Block((unsigned)MinimapMod(MinimapFloorDiv(x, 4), (int)f.w / 4),
                    (unsigned)MinimapMod(MinimapFloorDiv(y, 4), (int)f.h / 4));
}

void MinimapFillFallback(CompassMinimap* m, const CompassTexelRect& r) {
    if (MinimapEmpty(r))
        return;
    // The steps are whole blocks, so the corners of r are expected on multiples of 4.
    for (int y = r.y0; y < r.y1; y += 4)
        for (int x = r.x0; x < r.x1; x += 4) {
            *MinimapBlock(m, x, y) = MinimapFallbackAt(m, x, y);
            ++m->blocksWritten;
        }
}

// Copies the blocks of r from an image, its indices taken modulo its sides.
void MinimapCopyFrom(CompassMinimap* m, const CompassTexelRect& r, const CompassDxtImage& src, int offsetX,
                     int offsetY) {
    // Sides in blocks. They are at least 1, because CompassLoadDxt1 refuses pictures with a side
    // of 0 or no multiple of 4.
    const int bw = (int)src.w / 4, bh = (int)src.h / 4;
    for (int y = r.y0; y < r.y1; y += 4)
        for (int x = r.x0; x < r.x1; x += 4) {
            // The offset turns map texels into texels of src. It is added before the division, so
            // that the block is chosen in the picture's own grid.
            const int sx = MinimapMod(MinimapFloorDiv(x + offsetX, 4), bw);
            const int sy = MinimapMod(MinimapFloorDiv(y + offsetY, 4), bh);
            *MinimapBlock(m, x, y) = *src.Block((unsigned)sx, (unsigned)sy);
            ++m->blocksWritten;
        }
}

bool MinimapArchiveTile(unsigned world, int chunkX, int chunkY, CompassDxtImage* out) {
    // The world number is checked before it is used to look up the world's record.
    if (world >= WORLD_MAP_WORLDS)
        return false;
    const ConstWorld* w = ConstWorldGet(world);
    // Negative chunks must be refused before the casts, which would turn them into large unsigned
    // numbers. Chunks outside the world yield no tile, and the caller draws the fallback there.
    if (chunkX < 0 || chunkY < 0 || (uint32_t)chunkX >= w->chunkCX || (uint32_t)chunkY >= w->chunkCY)
        return false;
    const wchar_t* path = ConstWorldMapGetChunkFile(world, ConstWorldMapTile{(unsigned)chunkX, (unsigned)chunkY});
    return path && CompassLoadDxt1(path, out);
}

// The slot holding a chunk, loaded when it is not held yet.
const CompassDxtImage* MinimapFetchTile(CompassMinimap* m, int chunkX, int chunkY) {
    // A failed load keeps its slot with loaded = false, so a missing tile costs one attempt and
    // not one for each strip that touches it; it is tried again only after the slot has been given
    // up.
    for (CompassChunkSlot& slot : m->chunks)
        if (slot.cx == chunkX && slot.cy == chunkY)
            return slot.loaded ? &slot.image : nullptr;
    // The stamp is set at loading and not at use. On equal stamps the first slot in the array
    // wins, because the comparison is strict.
    CompassChunkSlot* oldest = &m->chunks[0];
    for (CompassChunkSlot& slot : m->chunks)
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    oldest->cx = chunkX;
    oldest->cy = chunkY;
    oldest->stamp = m->updateCount;
    // The old picture is dropped before loading, so a failed load cannot leave the previous
    // chunk's blocks under the new coordinates.
    oldest->image = CompassDxtImage();
    CompassTileLoader loader = m->tileLoader ? m->tileLoader : MinimapArchiveTile;
    ++m->tileLoads;
    oldest->loaded = loader(m->source.world, chunkX, chunkY, &oldest->image);
    // A tile of another size would be wrapped by the modulo in MinimapCopyFrom and show repeated
    // map, so it is treated like a missing one.
    if (oldest->loaded && (oldest->image.w != COMPASS_CHUNK_SIZE || oldest->image.h != COMPASS_CHUNK_SIZE)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: world tile (%d, %d) is %u x %u, not %u x %u; the pattern stands in",
               chunkX, chunkY, oldest->image.w, oldest->image.h, (unsigned)COMPASS_CHUNK_SIZE,
               (unsigned)COMPASS_CHUNK_SIZE);
        oldest->loaded = false;
        oldest->image = CompassDxtImage();
    }
    return oldest->loaded ? &oldest->image : nullptr;
}

// The part of r that lies on the map, from the map's picture or the tiles.
void MinimapFillMap(CompassMinimap* m, const CompassTexelRect& r) {
    const CompassMinimapSource& s = m->source;
    // A map that names its own picture never uses the world tiles: when that picture fails to
    // load, the fallback is drawn instead.
    if (s.mapImageFile) {
        if (!m->mapImageTried) {
            // Set before the attempt, so a failure is remembered and the file is not opened again
            // until CompassMinimapStart clears the flag.
            m->mapImageTried = true;
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(s.mapImageFile, path);
            m->mapImageLoaded = CompassLoadDxt1(path, &m->mapImage);
        }
        if (m->mapImageLoaded)
            MinimapCopyFrom(m, r, m->mapImage, 0, 0);
        else
            MinimapFillFallback(m, r);
        return;
    }
    // A place of zero width means that the map has no position in the world picture.
    if (s.W.x0 == s.W.x1) {
        MinimapFillFallback(m, r);
        return;
    }
    // Tile by tile in world-picture texels.
    const int size = (int)COMPASS_CHUNK_SIZE;
    // Adding W's corner turns map texels into world-picture texels. With W.x0 = 1000, map texels
    // 0..128 become 1000..1128, which touch tiles 1 and 2 of 512 texels each.
    const int wx0 = r.x0 + s.W.x0, wy0 = r.y0 + s.W.y0, wx1 = r.x1 + s.W.x0, wy1 = r.y1 + s.W.y0;
    for (int ty = MinimapFloorDiv(wy0, size); ty * size < wy1; ++ty)
        for (int tx = MinimapFloorDiv(wx0, size); tx * size < wx1; ++tx) {
            // The tile's bounds go back into map texels to be cut with r. In the same example tile
            // 1 covers -488..24 and tile 2 covers 24..536, so the parts are 0..24 and 24..128.
            const CompassTexelRect tile = {tx * size - s.W.x0, ty * size - s.W.y0, (tx + 1) * size - s.W.x0,
                                           (ty + 1) * size - s.W.y0};
            const CompassTexelRect part = MinimapIntersect(r, tile);
            if (MinimapEmpty(part))
                continue;
            // The picture belongs to a slot that a later fetch may reuse, so it is copied at once.
            // The offset makes map texel 24 of the example read texel 24 + 1000 - 1024 = 0 of tile
            // 2.
            if (const CompassDxtImage* image = MinimapFetchTile(m, tx, ty))
                MinimapCopyFrom(m, part, *image, s.W.x0 - tx * size, s.W.y0 - ty * size);
            else
                MinimapFillFallback(m, part);
        }
}

void MinimapFill(CompassMinimap* m, const CompassTexelRect& r) {
    // The low two bits test for multiples of 4, for negative coordinates as well. An empty
    // rectangle is refused here too, so callers pass only strips that have an area.
    if ((r.x0 & 3) || (r.y0 & 3) || (r.x1 & 3) || (r.y1 & 3) || MinimapEmpty(r)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: minimap rectangle (%d, %d)-(%d, %d) is not on blocks; skipped", r.x0,
               r.y0, r.x1, r.y1);
        return;
    }
    // Only this part may be asked of the map's data; the four fills below cover the rest of r.
    // Those above and below take the full width, those at the sides only the rows between, and a
    // side that does not stick out gives an empty rectangle, which is ignored.
    const CompassTexelRect on = MinimapIntersect(r, m->mapTexels);
    if (!MinimapEmpty(on)) {
        MinimapFillMap(m, on);
        // Above, below, left and right of the map.
        MinimapFillFallback(m, CompassTexelRect{r.x0, r.y0, r.x1, on.y0});
        MinimapFillFallback(m, CompassTexelRect{r.x0, on.y1, r.x1, r.y1});
        MinimapFillFallback(m, CompassTexelRect{r.x0, on.y0, on.x0, on.y1});
        MinimapFillFallback(m, CompassTexelRect{on.x1, on.y0, r.x1, on.y1});
    } else {
        MinimapFillFallback(m, r);
    }
}

void MinimapLoadFallback(CompassMinimap* m) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(COMPASS_FALLBACK_FILE, path);
    // Should the file be missing or a side be no power of two, a single block is held instead, and
    // the modulo by one block then repeats it everywhere.
    if (!CompassLoadDxt1(path, &m->fallback) || !MinimapIsPow2(m->fallback.w) || !MinimapIsPow2(m->fallback.h)) {
        m->fallback.w = m->fallback.h = 4;
        m->fallback.blocks.assign(1, MINIMAP_FALLBACK_BLOCK);
    }
}

void MinimapPlaceDisc(CompassMinimap* m) {
    if (!m->discModel)
        return;
    const float w = m->disc.x1 - m->disc.x0, h = m->disc.y1 - m->disc.y0;
    // Push, identity, store and pop leave the world stack as it was and keep the caller's
    // transform out of the model. The other placing functions follow the same pattern.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {m->disc.x0 + w / 2, m->disc.y0 + h / 2, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // The smaller side sets the scale, so the disc stays round and centred in a rectangle that is
    // not square.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, fminf(w, h));
    GrModelStoreWorldTransform(m->discModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void MinimapUploadTexture(CompassMinimap* m) {
    if (m->headless || !m->discModel)
        return;
    // The whole image is passed on, not just the new strips. If the texture or the material cannot
    // be made, the disc keeps the material it had.
    void* bits[1] = {m->image.data()};
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT1, Coord2u{COMPASS_MINIMAP_N, COMPASS_MINIMAP_N}, 1, 16);
    if (!texture)
        return;
    // The disc lies under everything else on its content layer: an opaque
    // material sorts before the translucent strokes, agent dots and rings
    // drawn on it (a blended one would sort after them and cover them).
    const unsigned op = GR_TEXOP_LOAD;
    const uint32_t layerFlags = 3584;
    const int texArray = 0, texTransform = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, &texArray, &texTransform, 992, 0);
    // Only the local reference is given up here; the material goes on using the texture, as the
    // model does with the material below.
    HandleClose(texture);
    if (material) {
        GrModelSetMaterial(m->discModel, 0, material);
        HandleClose(material);
    }
}

void FacePlace(CompassFace* f) {
    if (!f->model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {f->disc.x0, f->disc.y0, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // The model is a unit square from (0, 0) to (1, 1), so the corner is its origin and the width
    // alone sets its size.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, f->disc.x1 - f->disc.x0);
    GrModelStoreWorldTransform(f->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

// ---- images ----

bool CompassLoadDxt1(const wchar_t* path, CompassDxtImage* out) {
    void** bits = nullptr;
    uint32_t* palette = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageLoadFile(path, &bits, &palette, &format, &dims, &levels) || !bits)
        return false;
    // DXT1 stores 4 x 4 texels in each 8-byte block. The check comes before out is touched, so a
    // refused picture leaves it unchanged.
    if (!dims.x || !dims.y || (dims.x & 3) || (dims.y & 3)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: minimap picture of %u x %u texels refused (sides must be multiples of 4)",
               dims.x, dims.y);
        GrImageFree(bits);
        return false;
    }
    const size_t blocks = (size_t)(dims.x / 4) * (dims.y / 4);
    out->w = dims.x;
    out->h = dims.y;
    out->blocks.resize(blocks);
    if (format == GR_FORMAT_DXT1) {
        memcpy(out->blocks.data(), bits[0], blocks * 8);
        GrImageFree(bits);
        return true;
    }
    // Other formats are compressed once at loading, so later fills can copy blocks whatever the
    // file held.
    LogMsg(LOG_SEVERITY_NOTE, "Converting world minimap texture to DXT1.\n");
    void** converted = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    if (!converted) {
        GrImageFree(bits);
        // The sides are already set at this point, so callers must go by the return value and not
        // by w and h.
        out->blocks.clear();
        return false;
    }
    GrImageBlt(converted, nullptr, GR_FORMAT_DXT1, bits, palette, format, dims, 1, 0);
    // The source may go only after the conversion has read it.
    GrImageFree(bits);
    memcpy(out->blocks.data(), converted[0], blocks * 8);
    GrImageFree(converted);
    return true;
}

// ---- minimap ----

CompassMinimap* CompassMinimapCreate(const FrameRectF& disc) {
    CompassMinimap* m = new (std::nothrow) CompassMinimap();
    if (!m)
        return nullptr;
    const uint32_t black = 0xFF000000u;
    // The disc starts out solid black and gets its map material with the first upload.
    HGrMaterial solid = GrMaterialCreateSolidEx(&black, 992, 0);
    if (solid) {
        const MathVec3 centre = {0, 0, 0};
        m->discModel = GrBuildDiscModel(&centre, COMPASS_DISC_RADIUS, 16, 0, solid);
        HandleClose(solid);
        if (m->discModel)
            GrModelSetFlags(m->discModel, 6);
    }
    // Runs even without a model, so the rectangle is stored in either case. A missing model does
    // not fail the creation; the functions that draw test for it.
    CompassMinimapSetRect(m, disc);
    return m;
}

void CompassMinimapSetRect(CompassMinimap* m, const FrameRectF& disc) {
    m->disc = disc;
    MinimapPlaceDisc(m);
}

void CompassMinimapSetContent(CompassMinimap* m, unsigned frameId) {
    // The shift binds tighter than the &, so this tests bit 4. The model is handed over only while
    // its layer is being rebuilt.
    if (m->discModel && (FrameContentRebuildingLayers() & 1u << MINIMAP_LAYER))
        FrameSetContentModels(frameId, 1, &m->discModel, MINIMAP_LAYER);
}

void CompassMinimapStart(CompassMinimap* m, const CompassMinimapSource& source) {
    m->started = true;
    m->source = source;
    m->image.assign((size_t)(COMPASS_MINIMAP_N / 4) * (COMPASS_MINIMAP_N / 4), 0);
    // The map's size in texels, rounded to the nearest: a map 9600 units wide gets 9600 / 96 =
    // 100. Texel (0, 0) is the corner at (wx0, wy1).
    m->mapTexels = CompassTexelRect{0, 0, (int)lroundf((source.wx1 - source.wx0) / COMPASS_TEXEL_UNITS),
                                    (int)lroundf((source.wy1 - source.wy0) / COMPASS_TEXEL_UNITS)};
    // The empty window makes the next update fill everything, since nothing in the cleared image
    // is valid.
    m->validWindow = CompassTexelRect{0, 0, 0, 0};
    m->mapImageTried = m->mapImageLoaded = false;
    m->mapImage = CompassDxtImage();
    for (CompassChunkSlot& slot : m->chunks)
        slot = CompassChunkSlot();
    // The fallback does not depend on the map, so it is loaded once and kept over later starts.
    if (m->fallback.blocks.empty())
        MinimapLoadFallback(m);
}

CompassTexelRect CompassMinimapWindow(const CompassMinimap* m, float cx, float cy) {
    const CompassMinimapSource& s = m->source;
    const float r = (float)COMPASS_WORLD_RADIUS;
    // World y grows upwards while texel rows grow downwards, so rows are measured from wy1.
    // Rounding outwards to strips keeps the window unchanged over small moves, and those then copy
    // nothing.
    return CompassTexelRect{MinimapDown32((cx - s.wx0 - r) / COMPASS_TEXEL_UNITS),
                            MinimapDown32((s.wy1 - cy - r) / COMPASS_TEXEL_UNITS),
                            MinimapUp32((cx - s.wx0 + r) / COMPASS_TEXEL_UNITS),
                            MinimapUp32((s.wy1 - cy + r) / COMPASS_TEXEL_UNITS)};
}

const uint64_t* CompassMinimapBlockAt(const CompassMinimap* m, int x, int y) {
    return MinimapBlock(const_cast<CompassMinimap*>(m), x, y);
}

void CompassMinimapUpdate(CompassMinimap* m, float cx, float cy, float rx, float ry) {
    // A caller that has already called CompassMinimapStart keeps its own source; otherwise the
    // source is built from the current map and mission.
    if (!m->started) {
        CompassMinimapSource s;
        MapRect rect = {0, 0, 0, 0};
        MapGetRect(&rect);
        s.wx0 = rect.x0;
        s.wy0 = rect.y0;
        s.wx1 = rect.x1;
        s.wy1 = rect.y1;
        const uint32_t missionId = MissionCliGetMissionId();
        // With a mission number out of range the source keeps its defaults apart from the map's
        // bounds.
        if (missionId < MISSIONS) {
            const ConstMission* mission = ConstMissionGet(missionId);
            const uint32_t* w = MissionCliGetMap() != 0 ? &mission->mapRects[4] : &mission->mapRects[0];
            s.W = CompassTexelRect{(int)w[0], (int)w[1], (int)w[2], (int)w[3]};
            s.mapImageFile = mission->thumbnailFileId;
            s.world = mission->world;
        }
        CompassMinimapStart(m, s);
    }
    // Reset on each call, so the counter tells what this update alone has written.
    m->blocksWritten = 0;
    // A NaN or infinite centre cannot be converted to texels; the picture and the transform stay
    // as they were.
    if (!CompassIsFinite(cx) || !CompassIsFinite(cy))
        return;
    const CompassTexelRect want = CompassMinimapWindow(m, cx, cy);
    if (!MinimapInside(want, m->validWindow) || MinimapEmpty(m->validWindow)) {
        // Advanced before any filling, because tiles loaded during this update take the number as
        // their stamp.
        ++m->updateCount;
        // What the old window shares with the new one is still valid in the image. Moving from x
        // 0..128 to 32..160 leaves 32..128 valid, so only 128..160 is filled, and it wraps onto
        // the columns that 0..32 has left.
        const CompassTexelRect have = MinimapIntersect(want, m->validWindow);
        if (MinimapEmpty(have)) {
            MinimapFill(m, want);
        } else {
            // The strips above and below take the full width and thus the corners. Those at the
            // sides span only the rows of have, so no corner is filled twice.
            if (want.y0 < have.y0)
                MinimapFill(m, CompassTexelRect{want.x0, want.y0, want.x1, have.y0});
            if (have.y1 < want.y1)
                MinimapFill(m, CompassTexelRect{want.x0, have.y1, want.x1, want.y1});
            if (want.x0 < have.x0)
                MinimapFill(m, CompassTexelRect{want.x0, have.y0, have.x0, have.y1});
            if (have.x1 < want.x1)
                MinimapFill(m, CompassTexelRect{have.x1, have.y0, want.x1, have.y1});
        }
        // Set only after the strips are filled, since they were worked out from the old window.
        m->validWindow = want;
        ++m->rebuilds;
        MinimapUploadTexture(m);
    }
    if (m->headless || !m->discModel)
        return;
    // World units in one repeat of the image: 96 * 128 = 12288. The centre may lie several repeats
    // from the map's corner, and wrap-around brings it back to the right texels.
    const float n = COMPASS_TEXEL_UNITS * COMPASS_MINIMAP_N;
    const float tx = (cx - m->source.wx0) / n, ty = (m->source.wy1 - cy) / n;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // For rx = 0, ry = 1 the rows reduce to u = x + tx and v = -y + ty; the minus sign turns
    // upward y into downward texel rows.
    const float r0[4] = {ry, rx, 0, tx}, r1[4] = {rx, -ry, 0, ty}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, r0, r1, r2);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, (float)COMPASS_WORLD_RADIUS / n);
    GrModelStoreTextureTransform(m->discModel, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void CompassMinimapDestroy(CompassMinimap* m) {
    if (!m)
        return;
    CompassReleaseModel(&m->discModel);
    delete m;
}

// ---- face ----

CompassFace* CompassFaceCreate(const FrameRectF& disc) {
    CompassFace* f = new (std::nothrow) CompassFace();
    if (!f)
        return nullptr;
    static const unsigned FACE_FILES[MINIMAP_FACE_TEXTURES] = {143016, 143015, 143017};
    HGrTexture textures[MINIMAP_FACE_TEXTURES] = {};
    bool ok = true;
    for (unsigned i = 0; i < MINIMAP_FACE_TEXTURES; ++i) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(FACE_FILES[i], path);
        textures[i] = GrTextureCreateFromFile(path, 16);
        ok = ok && textures[i];
    }
    // All three textures are needed; if one is missing the face has no model and the other face
    // functions do nothing visible.
    if (ok) {
        const unsigned ops[MINIMAP_FACE_TEXTURES] = {7, 7, 14};
        const uint32_t flags[MINIMAP_FACE_TEXTURES] = {2432, 2432, 1051008};
        const int texArray[MINIMAP_FACE_TEXTURES] = {0, 0, 0};
        // Picks the texture transform for each stage: the first texture uses transform 0, which
        // CompassFaceSetRotation rewrites, and the other two share transform 1, which is set once
        // below and stands still.
        const int texTransform[MINIMAP_FACE_TEXTURES] = {0, 1, 1};
        HGrMaterial material = GrMaterialCreate(MINIMAP_FACE_TEXTURES, textures, ops, flags, texArray, texTransform,
                                                992, 15);
        f->model = CompassRectModel(0, 0, 1, 1, false, material);
        HandleCloseSafe(material);
    }
    // Closes the local references on both paths, including the textures that did load when another
    // failed.
    for (HGrTexture t : textures)
        HandleCloseSafe(t);
    if (f->model) {
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // Maps coordinates -1..1 to 0..1 with v flipped: (1, 1) becomes (1, 0).
        const float r0[4] = {1, 0, 0, 0.5f}, r1[4] = {0, -1, 0, 0.5f}, r2[4] = {0, 0, 1, 0};
        GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, r0, r1, r2);
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 0.5f);
        GrModelStoreTextureTransform(f->model, 1);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    CompassFaceSetRect(f, disc);
    // Direction (0, 1) gives the same matrix as the fixed transform above, so the face starts
    // unturned.
    CompassFaceSetRotation(f, 0, 1);
    return f;
}

void CompassFaceSetRect(CompassFace* f, const FrameRectF& disc) {
    f->disc = disc;
    FacePlace(f);
}

void CompassFaceSetContent(CompassFace* f, unsigned frameId) {
    if (f->model && (FrameContentRebuildingLayers() & 1u << FACE_LAYER))
        FrameSetContentModels(frameId, 1, &f->model, FACE_LAYER);
}

void CompassFaceSetRotation(CompassFace* f, float rx, float ry) {
    if (!f->model)
        return;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // Turns about the texture's middle, as the 0.5 offsets keep coordinate (0, 0) there. (rx, ry)
    // should be a unit vector, or the picture is scaled as well.
    const float r0[4] = {ry, rx, 0, 0.5f}, r1[4] = {rx, -ry, 0, 0.5f}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, r0, r1, r2);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 0.5f);
    GrModelStoreTextureTransform(f->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void CompassFaceDestroy(CompassFace* f) {
    if (!f)
        return;
    CompassReleaseModel(&f->model);
    delete f;
}
