// The compass's map markers: the character client's markers that lie in
// explored parts of the map, drawn as small icons faded by their distance
// from the centre, the far ones held on the rim.
//
// Marker ids come from the server, so entries are kept by id in a hash
// table (id 0 is no marker and is refused) rather than in an array grown
// to the largest id.  Icons are copied, colour-adjusted by the marker's
// team colour, into texture pages of sixteen 32 x 32 cells; each page is
// one dynaset of quads rebuilt every frame.  A marker shows when its flags
// ask for it and the explored-map bit of its block is set (an explored
// block outside the grid counts as unexplored).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapquery.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constcolor.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/compass/compassint.h"
#include "qv/ui/game/map/gmmapwindow.h"

namespace {

enum : unsigned {
    MARKER_LAYER = 9,
    // A side of 128 over cells of 32 gives 4 x 4 cells, which must equal
    // COMPASS_MARKER_ICONS_PER_PAGE. The literal 4s in the slot arithmetic and the 0.25 texture
    // step in CompassMarkersRender depend on the same ratio, so change them together.
    MARKER_PAGE_SIDE = 128,
    MARKER_CELL = 32,
    MARKER_TEXTURE_FLAGS = 112,
    MARKER_FVF = 0x109,
    // One bit of the explored map covers 32 x 32 texels, that is 32 * 96 = 3072 world units a
    // side.
    MARKER_BLOCK_TEXELS = 32,
};

struct MarkerInfo {
    float x, y;
    uint32_t colour, flags, icon;
};

// Reads the marker afresh from the character client on every call; entries keep no copy of
// position, colour or flags. On false, info is left untouched, so callers must test the result
// first.
bool MarkerGet(uint32_t id, MarkerInfo* info) {
    CharMarkerOut out;
    if (!id || !CharCliGetMarker(id, &out))
        return false;
    // The location words hold the bits of floats, so they are copied bytewise; an assignment would
    // convert their integer values instead.
    memcpy(&info->x, &out.location[0], 4);
    memcpy(&info->y, &out.location[1], 4);
    info->colour = out.value1;
    info->flags = out.value2;
    info->icon = out.value3;
    return true;
}

MapRect MarkerMapRect() {
    MapRect rect = {0, 0, 0, 0};
    MapGetRect(&rect);
    return rect;
}

// The result is in texels and becomes gridRect, the origin that CompassMarkerVisible adds to a
// marker's offset within the map. An unknown mission gives an empty rectangle, for which that
// function skips the offset.
CompassTexelRect MarkerGridRect() {
    const MapRect rect = MarkerMapRect();
    if (GmMapTestMissionFlag())
        return CompassTexelRect{0, 0, (int)floorf((rect.x1 - rect.x0) / COMPASS_TEXEL_UNITS),
                                (int)floorf((rect.y1 - rect.y0) / COMPASS_TEXEL_UNITS)};
    const uint32_t missionId = MissionCliGetMissionId();
    if (missionId >= MISSIONS)
        return CompassTexelRect{0, 0, 0, 0};
    const ConstMission* mission = ConstMissionGet(missionId);
    // The table holds two rectangles of four words each; the current map selects words 4-7 when it
    // is nonzero, else words 0-3.
    const uint32_t* w = MissionCliGetMap() != 0 ? &mission->mapRects[4] : &mission->mapRects[0];
    return CompassTexelRect{(int)w[0], (int)w[1], (int)w[2], (int)w[3]};
}

bool MarkerPageAdd(CompassMarkers* m) {
    CompassMarkerPage page;
    // One level: the icons are copied into level 0 only.
    page.texture = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{MARKER_PAGE_SIDE, MARKER_PAGE_SIDE}, 1,
                                        MARKER_TEXTURE_FLAGS | GR_TEXTURE_FORCE_MIP_LEVELS);
    page.dynaset = GrDynasetCreate(MARKER_FVF, 0);
    if (page.texture && page.dynaset) {
        const unsigned op = 7;
        const uint32_t layerFlags = 482;
        const int texArray = 0, texTransform = -1;
        HGrMaterial material = GrMaterialCreate(1, &page.texture, &op, &layerFlags, &texArray, &texTransform, 992, 11);
        if (material) {
            const void* geometry = page.dynaset;
            page.model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
            HandleClose(material);
            if (page.model) {
                GrModelSetFlags(page.model, 6);
                GrTransformPush(GR_TRANSFORM_WORLD);
                GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
                GrModelStoreWorldTransform(page.model, 0);
                GrTransformPop(GR_TRANSFORM_WORLD, 1);
            }
        }
    }
    // The page is added even when a step above failed. Slot / 16 must stay a valid page index, and
    // the loop in CompassMarkersUpdate ends only because each call adds one page. Users of a page
    // therefore test its handles for null.
    m->pages.push_back(page);
    return page.model != nullptr;
}

// The page struct has no destructor, so vector growth can copy its handles freely, and they are
// closed here, once, by CompassMarkersDestroy.
void MarkerPageRelease(CompassMarkerPage* page) {
    CompassReleaseModel(&page->model);
    if (page->dynaset) {
        HandleClose(page->dynaset);
        page->dynaset = nullptr;
    }
    HandleCloseSafe(page->texture);
}

// Copies the marker's icon, in its team colour, into its cell.
void MarkerDrawIcon(CompassMarkers* m, const CompassMarkerEntry& e, const MarkerInfo& info) {
    const CompassMarkerPage& page = m->pages[(size_t)e.slot / COMPASS_MARKER_ICONS_PER_PAGE];
    if (!page.texture || !info.icon)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(info.icon, path);
    HGrTexture icon = GrTextureCreateFromFile(path, MARKER_TEXTURE_FLAGS);
    if (!icon)
        return;
    // The adjustment is applied to the freshly loaded copy, before it goes into the page, so
    // neighbouring cells keep their colours. Colour 0 or one without a transform leaves the icon
    // as loaded.
    if (info.colour)
        if (const ConstColorTransform* t = ConstColorGetTeamInfo(info.colour))
            GrTextureAdjustColors(icon, t->offset, t->contrast, t->hue, t->saturation, t->luminance);
    const unsigned slot = (unsigned)e.slot;
    // Slot 21, for example, is cell 5 of page 1: column 21 % 4 = 1 and row (21 / 4) % 4 = 1, so
    // the icon lands at texel (32, 32). CompassMarkersRender must derive its texture coordinates
    // the same way.
    const Coord2u at = {MARKER_CELL * (slot % 4), MARKER_CELL * ((slot / 4) % 4)};
    GrTextureBltTexture(page.texture, at, icon, Rect2u{0, 0, MARKER_CELL, MARKER_CELL}, 0, 0);
    HandleClose(icon);
}

}  // namespace

unsigned CompassMarkerAlpha(float g, bool highlighted) {
    if (highlighted)
        return 255;
    if (g > COMPASS_DISC_RADIUS)
        return 191;
    if (g > 0.328125f)
        return (unsigned)floorf((g - 0.328125f) / 0.078125f * 33.149994f + 158.1f);
    if (g < 0.1015625f)
        return (unsigned)floorf(g * 158.1f / 0.1015625f);
    return 158;
}

bool CompassMarkerVisible(const CompassMarkers* m, uint32_t flags, float x, float y) {
    // This test comes first, so COMPASS_MARKER_ALWAYS skips the explored test but does not show a
    // marker that lacks the shown flag.
    if (!(flags & COMPASS_MARKER_SHOWN))
        return false;
    if ((flags & COMPASS_MARKER_ALWAYS) || GmMapTestMissionFlag())
        return true;
    // Without explored-map dimensions there is nothing to test against, and the marker shows.
    const uint32_t* dims = CharCliGetMapDims();
    if (!dims || dims[0] == 0)
        return true;
    float tx = (float)m->gridRect.x0, ty = (float)m->gridRect.y0;
    if (m->gridRect.x1 != m->gridRect.x0 && m->gridRect.y1 != m->gridRect.y0) {
        const MapRect rect = MarkerMapRect();
        tx += (x - rect.x0) / COMPASS_TEXEL_UNITS;
        // World y grows upwards while texel rows count down from the map's top edge, hence rect.y1
        // - y.
        ty += (rect.y1 - y) / COMPASS_TEXEL_UNITS;
    }
    // floorf rather than a cast: a block coordinate of -0.5 must become -1 and be refused below,
    // where truncation would make it block 0. Example: gridRect.x0 = 100 and a marker 4800 units
    // right of the map's left edge give tx = 150 and block column 4.
    const float bxf = floorf(tx / MARKER_BLOCK_TEXELS), byf = floorf(ty / MARKER_BLOCK_TEXELS);
    // A block outside the explored grid is unexplored.
    if (!(bxf >= 0 && byf >= 0 && bxf < (float)dims[0] && byf < (float)dims[1]))
        return false;
    // Bits run row by row. With dims[0] = 20, column 4 of row 2 is bit 44, found in word 1 at bit
    // 12. The 64-bit product keeps large dimensions from wrapping.
    const uint64_t bit = (uint64_t)bxf + (uint64_t)byf * dims[0];
    const TArray<uint32_t>* bits = static_cast<const TArray<uint32_t>*>(CharCliGetMapBits());
    if (!bits || bit / 32 >= bits->Count())
        return false;
    return (bits->Ptr()[bit / 32] >> (bit % 32) & 1) != 0;
}

CompassMarkers* CompassMarkersCreate(const FrameRectF& disc) {
    CompassMarkers* m = new (std::nothrow) CompassMarkers();
    if (!m)
        return nullptr;
    // Must precede the updates below, which test visibility against gridRect.
    m->gridRect = MarkerGridRect();
    unsigned cursor = 0;
    CharMarkerOut out;
    std::vector<uint32_t> ids;
    // The ids are gathered first, so that the enumeration is finished before CompassMarkersUpdate
    // queries the client for each marker.
    while (CharCliEnumMarkers(&cursor, &out))
        ids.push_back(out.markerId);
    for (uint32_t id : ids)
        CompassMarkersUpdate(m, id);
    CompassMarkersSetRect(m, disc);
    return m;
}

void CompassMarkersSetRect(CompassMarkers* m, const FrameRectF& disc) {
    // Written as a negation so that NaN coordinates are refused as well. An empty rectangle
    // passes, which is why CompassMarkersPickAt checks the height.
    if (!(disc.x1 >= disc.x0 && disc.y1 >= disc.y0)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: marker rectangle (%g, %g)-(%g, %g) is not valid; kept the old one",
               disc.x0, disc.y0, disc.x1, disc.y1);
        return;
    }
    m->disc = disc;
}

void CompassMarkersSetContent(CompassMarkers* m, unsigned frameId) {
    if (!(FrameContentRebuildingLayers() & 1u << MARKER_LAYER))
        return;
    for (CompassMarkerPage& page : m->pages)
        if (page.model)
            FrameSetContentModels(frameId, 1, &page.model, MARKER_LAYER);
}

// Repeats the visibility test for known markers, for use when the explored map or the flags have
// changed. Markers that already own a slot only have their visibility switched; their icon is not
// loaded again.
void CompassMarkersRetestAll(CompassMarkers* m) {
    std::vector<uint32_t> ids;
    for (auto& entry : m->entries)
        ids.push_back(entry.first);
    for (uint32_t id : ids) {
        MarkerInfo info;
        if (!MarkerGet(id, &info))
            continue;
        CompassMarkerEntry& e = m->entries[id];
        e.visible = CompassMarkerVisible(m, info.flags, info.x, info.y);
        // A marker has no slot here if it lacked the shown flag at its last update; the full
        // update gives it one and draws the icon.
        if (e.visible && e.slot < 0)
            CompassMarkersUpdate(m, id);
    }
}

void CompassMarkersUpdate(CompassMarkers* m, uint32_t markerId) {
    if (!markerId)
        return;
    MarkerInfo info;
    if (!MarkerGet(markerId, &info)) {
        auto it = m->entries.find(markerId);
        // The entry keeps its slot while hidden, so a marker that returns under the same id reuses
        // its cell.
        if (it != m->entries.end())
            it->second.visible = false;
        return;
    }
    CompassMarkerEntry& e = m->entries[markerId];
    e.markerId = markerId;
    e.visible = CompassMarkerVisible(m, info.flags, info.x, info.y);
    // A marker that asks to be shown but lies in an unexplored block still goes on to get its slot
    // and icon; CompassMarkersRetestAll then only has to switch it on.
    if (!e.visible && !(info.flags & COMPASS_MARKER_SHOWN))
        return;
    if (e.slot < 0) {
        // Slots are handed out in rising order and never given back. Slot 16 is the first to need
        // a second page.
        e.slot = (int)m->nextSlot++;
        while (m->pages.size() <= (size_t)e.slot / COMPASS_MARKER_ICONS_PER_PAGE)
            MarkerPageAdd(m);
    }
    MarkerDrawIcon(m, e, info);
}

// Takes effect at the next render, where the marker gets alpha 255. Id 0 highlights nothing, as no
// entry has it.
void CompassMarkersSetHighlight(CompassMarkers* m, uint32_t markerId) {
    m->highlight = markerId;
}

// Picks by the positions stored at the last render, so a marker held on the rim is found where it
// is drawn. Returns 0 on a miss and then leaves px and py unwritten; either may be null.
uint32_t CompassMarkersPickAt(const CompassMarkers* m, float x, float y, float* px, float* py) {
    const float h = m->disc.y1 - m->disc.y0;
    if (!(h > 0))
        return 0;
    uint32_t best = 0;
    float bestD = COMPASS_MARKER_PICK;
    for (const auto& entry : m->entries) {
        const CompassMarkerEntry& e = entry.second;
        MarkerInfo info;
        if (!e.visible || !CompassIsFinite(e.px) || !MarkerGet(e.markerId, &info))
            continue;
        const float dx = x - e.px, dy = y - e.py;
        // Dividing by the height squared makes the limit independent of the compass size: its root
        // is 0.046875 of the height, or 12 units on a disc 256 high. On equal distances the lower
        // id wins, since the hash table's order is arbitrary.
        const float d = (dx * dx + dy * dy) / (h * h);
        if (d < bestD || (d == bestD && best && e.markerId < best)) {
            bestD = d;
            best = e.markerId;
            if (px)
                *px = e.px;
            if (py)
                *py = e.py;
        }
    }
    return best;
}

// Works from true world positions, without clamping to the rim or needing an earlier render. The
// limit amounts to about 519 world units, and a distance exactly on it counts.
uint32_t CompassMarkersPickWorld(const CompassMarkers* m, float wx, float wy) {
    uint32_t best = 0;
    float bestD = INFINITY;
    for (const auto& entry : m->entries) {
        const CompassMarkerEntry& e = entry.second;
        MarkerInfo info;
        if (!e.visible || !MarkerGet(e.markerId, &info))
            continue;
        const float ex = CompassToDisc(info.x - wx), ey = CompassToDisc(info.y - wy);
        const float d = ex * ex + ey * ey;
        if (d <= COMPASS_MARKER_PICK && d < bestD) {
            bestD = d;
            best = e.markerId;
        }
    }
    return best;
}

void CompassMarkersRender(CompassMarkers* m, float cx, float cy, float rx, float ry) {
    const float w = m->disc.x1 - m->disc.x0, h = m->disc.y1 - m->disc.y0;
    // q is half an icon's side: on a disc of 256 units an icon spans 32.
    const float s = fminf(w, h), q = s * 16 / 256;
    // Entries in id order, so that overlapping icons stack the same way
    // every frame.
    std::vector<uint32_t> ids;
    ids.reserve(m->entries.size());
    for (const auto& entry : m->entries)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids) {
        CompassMarkerEntry& e = m->entries[id];
        MarkerInfo info;
        if (!e.visible || e.slot < 0 || !MarkerGet(id, &info))
            continue;
        float ex = CompassToDisc(info.x - cx), fy = CompassToDisc(info.y - cy);
        const float g = sqrtf(ex * ex + fy * fy);
        // Only the offset is shortened; g keeps the true distance, so the alpha below is that of a
        // marker beyond the rim. A marker 9000 units east has ex = 0.8125, is moved to 0.40625 and
        // gets alpha 191 unless highlighted.
        if (g > COMPASS_DISC_RADIUS) {
            ex *= COMPASS_DISC_RADIUS / g;
            fy *= COMPASS_DISC_RADIUS / g;
        }
        const uint32_t colour = 0x00FFFFFFu | CompassMarkerAlpha(g, id == m->highlight) << 24;
        // Rotates the offset and moves the origin from the disc's centre to its corner. With
        // rotation (0, 1) and s = 256, the offset (0.40625, 0) gives px = 232.
        // CompassMarkersPickAt reads the stored result.
        e.px = (ry * ex - rx * fy + 0.5f) * s;
        e.py = (rx * ex + ry * fy + 0.5f) * s + m->disc.y0;
        const unsigned slot = (unsigned)e.slot;
        CompassMarkerPage& page = m->pages[slot / COMPASS_MARKER_ICONS_PER_PAGE];
        const float s0 = (float)(MARKER_CELL * (slot % 4)) / MARKER_PAGE_SIDE;
        const float t0 = (float)(MARKER_CELL * ((slot / 4) % 4)) / MARKER_PAGE_SIDE;
        const float s1 = s0 + 0.25f, t1 = t0 + 0.25f;
        // The upper edge (+q) takes t0, because compass y grows upwards and texture rows grow
        // downwards.
        page.vertices.push_back({e.px - q, e.py + q, 0, colour, s0, t0});
        page.vertices.push_back({e.px + q, e.py + q, 0, colour, s1, t0});
        page.vertices.push_back({e.px - q, e.py - q, 0, colour, s0, t1});
        page.vertices.push_back({e.px + q, e.py - q, 0, colour, s1, t1});
    }
    for (CompassMarkerPage& page : m->pages) {
        if (!page.dynaset) {
            // Without this the vertices of a page that has no dynaset would pile up from frame to
            // frame.
            page.vertices.clear();
            continue;
        }
        const unsigned count = (unsigned)page.vertices.size();
        void* vb = GrDynasetLockVertices(page.dynaset, count);
        if (vb && count)
            memcpy(vb, page.vertices.data(), count * sizeof(CompassMarkerVertex));
        const MathVec3 lo = {0, 0, 0}, hi = {256, 256, 256};
        GrDynasetUnlockVertices(page.dynaset, &lo, count ? &hi : &lo);
        const unsigned quads = count / 4;
        if (quads) {
            if (uint16_t* ib = GrDynasetLockIndices(page.dynaset, quads * 6)) {
                for (unsigned k = 0; k < quads; ++k) {
                    // Each slot belongs to one entry, so a page holds at most 16 quads and the
                    // highest index is 63.
                    const uint16_t n = (uint16_t)(k * 4);
                    const uint16_t quad[6] = {n, (uint16_t)(n + 1), (uint16_t)(n + 2), (uint16_t)(n + 2),
                                              (uint16_t)(n + 1), (uint16_t)(n + 3)};
                    memcpy(ib + k * 6, quad, sizeof(quad));
                }
                GrDynasetUnlockIndices(page.dynaset);
            }
        } else {
            // An empty page must drop its indices, or those of an earlier frame would remain.
            GrDynasetSetIndices(page.dynaset, 0, nullptr);
        }
        // The next render appends to this array, so it has to start empty; clearing keeps the
        // storage for reuse.
        page.vertices.clear();
    }
}

void CompassMarkersDestroy(CompassMarkers* m) {
    if (!m)
        return;
    for (CompassMarkerPage& page : m->pages)
        MarkerPageRelease(&page);
    delete m;
}
