// The map window and its layers: see gmmapwindow.h.
//
// Drawing happens in the frame's own render message (the class asks for
// style 0x40): the window saves the three transform stacks, each layer
// loads the camera's projection and draws its models, the arrow goes last.
//
// Server data: marker ids, marker and flag points and the explored grid
// come from the game server.  A marker id past the character client's
// limit is logged and ignored, a point outside the explored grid reads as
// not explored, and a selected marker the server has already removed gets
// no highlight.
#include "qv/ui/game/map/gmmapwindow.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimarker.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constcolor.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    // Each format must match the struct whose vertices it describes: the first goes with
    // GmMapWinVertexTex, the colour format with GmMapWinVertex. A field added to one side only
    // would make the renderer step through the vertex array with the wrong stride.
    GMMAPWIN_FVF_TEX = GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    GMMAPWIN_FVF_COLOR_TEX = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0,
    GMMAPWIN_MATERIAL_FLAGS = 0x3E0,
    GMMAPWIN_MODEL_FLAGS = 6,
    GMMAPWIN_MISSION_FLAG_OWN_PICTURE = 0x40000,
    GMMAPWIN_TEXT_TITLE = 699,
    GMMAPWIN_TEXT_TITLE_REGION = 55784,
    GMMAPWIN_UI_FOLLOWED_AGENT = 0x10000022,
    GMMAPWIN_UI_EXPLORED = 0x1000008E,
    GMMAPWIN_UI_MARKER = 0x1000008F,
    GMMAPWIN_UI_HERO_FLAG = 0x1000009E,
    GMMAPWIN_UI_PARTY_FLAG = 0x1000009F,
    GMMAPWIN_UI_FRONTIER = 0x100000CB,
    GMMAPWIN_UI_QUEST_SET = 0x10000149,
    GMMAPWIN_UI_QUEST_CLEARED = 0x1000014B,
    GMMAPWIN_UI_QUEST_MOVED = 0x1000014C,
    GMMAPWIN_UI_QUEST_REMOVED = 0x1000014D,
    GMMAPWIN_UI_QUEST_ACTIVE = 0x1000014E,
    GMMAPWIN_UI_QUEST_MARKER = 0x1000014F,
    GMMAPWIN_PARTY_OWN = 0,
};

// GmMapWinCreate registers this list on the frame for the layers. The marker message and the
// followed-agent message are missing on purpose of layout: CMapMarkerLayer and CMapAgentLayer
// register those themselves, so a window without an agent layer never asks for the latter.
const unsigned s_gmMapWinMessages[] = {
    GMMAPWIN_UI_EXPLORED,     GMMAPWIN_UI_HERO_FLAG,     GMMAPWIN_UI_PARTY_FLAG,   GMMAPWIN_UI_FRONTIER,
    GMMAPWIN_UI_QUEST_SET,    GMMAPWIN_UI_QUEST_CLEARED, GMMAPWIN_UI_QUEST_MOVED,  GMMAPWIN_UI_QUEST_ACTIVE,
    GMMAPWIN_UI_QUEST_REMOVED, GMMAPWIN_UI_QUEST_MARKER,
};

// Agent categories of the agent layer, in drawing order: view-type mask
// and kind (bit 0 halves the name colour, bit 1 the right half of the dot
// texture).
const struct {
    unsigned mask, kind;
} s_gmMapWinAgentCategories[] = {
    {0x00FC0008, 1}, {0x00140900, 1}, {0x00040001, 1}, {0x0001F8D0, 2},
    {0x0001F808, 0}, {0x0005F900, 0}, {0x00000801, 0},
};

// Field order follows the vertex format (position, diffuse colour, texture coordinates) because
// these structs are handed over as raw memory. The colour is ARGB, so an alpha of zero hides a
// vertex without removing it.
struct GmMapWinVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GmMapWinVertex) == 24, "position, colour, one texture coordinate pair");

struct GmMapWinVertexTex {
    float x, y, z, u, v;
};
static_assert(sizeof(GmMapWinVertexTex) == 20, "position, one texture coordinate pair");

// Two triangles that share the diagonal between vertices 1 and 2. With the vertex order of
// GmMapWinQuad both run clockwise when y points up. Index buffers for many quads repeat this
// pattern with 4 added per quad, so quad 2 uses 8, 9, 10, 10, 9, 11.
const uint16_t s_gmMapWinQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Lookup list for GmMapWindowFind. It owns nothing: the frame's parameter slot holds the pointer
// that GmMapWinDestroy deletes, and that function also takes the window off this list.
std::vector<CMapWindow*> s_gmMapWindows;

// An unset point is marked by infinity in both coordinates, so (0, 0) stays a usable place. A
// point with only one infinite coordinate still counts as set.
bool GmMapWinIsSet(const MathVec2& p) { return !(isinf(p.x) && isinf(p.y)); }

float GmMapWinClampZoom(float z) { return std::min(std::max(z, GM_MAP_ZOOM_MIN), GM_MAP_ZOOM_MAX); }

// Returns null for an id out of range, and the caller owns the texture otherwise. Callers either
// test for null or pass the result on and release it with HandleCloseSafe.
HGrTexture GmMapWinTexture(unsigned fileId, unsigned flags) {
    // A marker's icon is a file the server names: one the archive cannot
    // name has no texture.
    if (!fileId || fileId > ARCHIVE_FILE_ID_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMapWindow: file id 0x%x names no file; no icon", fileId);
        return nullptr;
    }
    wchar_t path[3];
    ArchiveFileIdToPath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

// Builds a material with a single texture layer, which is why the addresses of the by-value
// parameters can serve as arrays of one. The caller keeps its own texture handle and closes it
// afterwards.
HGrMaterial GmMapWinMaterial(HGrTexture texture, unsigned op, uint32_t layerFlags, unsigned sort = 0) {
    return GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, GMMAPWIN_MATERIAL_FLAGS, sort);
}

// A quad around (x, -y) with half size s: vertices top left, top right,
// bottom left, bottom right; texture coordinates (u0, v0) to (u1, v1).
void GmMapWinQuad(GmMapWinVertex* out, float x, float y, float s, uint32_t color, float u0, float v0, float u1,
                  float v1) {
    // Map y grows downwards while drawing y grows upwards, hence the minus sign. For x 10, y 20, s
    // 2 the top left corner is (8, -18) and the bottom right corner (12, -22).
    out[0] = {x - s, -y + s, 0, color, u0, v0};
    out[1] = {x + s, -y + s, 0, color, u1, v0};
    out[2] = {x - s, -y - s, 0, color, u0, v1};
    out[3] = {x + s, -y - s, 0, color, u1, v1};
}

// A one-quad model of a texture file (the model keeps what it needs).
HGrModel GmMapWinUnitQuadModel(unsigned fileId, unsigned op, uint32_t layerFlags, unsigned sort) {
    // The half size of 0.5 gives a quad with side 1, so the scale given when the model is placed
    // is directly its side length in map units.
    GmMapWinVertex v[4];
    GmMapWinQuad(v, 0, 0, 0.5f, 0xFFFFFFFF, 0, 0, 1, 1);
    uint16_t idx[6];
    memcpy(idx, s_gmMapWinQuadIndices, sizeof idx);
    HGrGeoset geoset = GrGeosetCreate(4, GMMAPWIN_FVF_COLOR_TEX, v, 6, idx, 0);
    HGrTexture texture = GmMapWinTexture(fileId, 0x20);
    HGrMaterial material = GmMapWinMaterial(texture, op, layerFlags, sort);
    // Without a geoset no model is made and the result is null. The handles below are closed on
    // that path too, so nothing is left behind whichever step failed.
    const void* geometry = geoset;
    HGrModel model = geoset ? GrModelCreate(1, &geometry, &material, nullptr, nullptr) : nullptr;
    if (model)
        GrModelSetFlags(model, GMMAPWIN_MODEL_FLAGS);
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    HandleCloseSafe(geoset);
    return model;
}

// Draws a model with the current world transform.
void GmMapWinRender(HGrModel model) {
    // For models whose vertices are already in map coordinates. It stores the current world
    // transform on the model, normally the identity left by ApplyProjection, and would therefore
    // wipe out a position stored by GmMapWinPlace.
    if (!model)
        return;
    GrModelStoreWorldTransform(model, 0);
    GrModelBindTransform(model);
    GrDeviceRenderModels(nullptr, 1, &model, 0);
}

// Places a model at map point p (drawn at (x, -y, 0)) with a uniform scale.
void GmMapWinPlace(HGrModel model, const MathVec2& p, float scale) {
    // Works on a pushed identity, so the result does not depend on what the caller has loaded, and
    // the stack is back as it was afterwards. Nothing is drawn here: the transform stays with the
    // model until GmMapWinRenderPlaced uses it. The model must not be null; callers check first.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {p.x, -p.y, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Counterpart of GmMapWinPlace: it binds the transform already stored on the model instead of
// storing the current one. Null is accepted, so a model that failed to build is just not drawn.
void GmMapWinRenderPlaced(HGrModel model) {
    if (!model)
        return;
    GrModelBindTransform(model);
    GrDeviceRenderModels(nullptr, 1, &model, 0);
}

// Marker locations arrive as 32-bit words that hold float bits. Copying the bytes keeps the
// pattern without a numeric conversion, so 0x3F800000 becomes 1.0 and not 1065353216.
float GmMapWinFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// The current map's world rectangle.
MapRect GmMapWinWorldRect() {
    MapRect rect = {0, 0, 0, 0};
    MapGetRect(&rect);
    return rect;
}

// Null when the current id is not below MISSIONS, which keeps the table lookup in range. Callers
// have to handle null.
const ConstMission* GmMapWinCurrentMission() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
}

// The comparisons are strict, so rectangles that only touch do not overlap: for x ranges 0 to 10
// and 10 to 20 the test is 10 < 10. A rectangle without area overlaps nothing, even when it lies
// inside the other.
bool GmMapWinRectsOverlap(const GmMapRect& a, const GmMapRect& b) {
    return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

}  // namespace

// ---- the mission-picture and explored tests -------------------------------------

bool GmMapTestMissionFlag() {
    // Observers get true before the mission record is looked at, so a true result does not promise
    // that a picture file exists. CMapImageLayer checks the record again for that reason.
    if (MissionCliIsObserver())
        return true;
    // For players three things must hold together: the record names a picture, the map's flags
    // carry the own-picture bit, and the map is not an outpost.
    const ConstMission* record = GmMapWinCurrentMission();
    if (!record || record->thumbnailFileId == 0)
        return false;
    if (!(MissionCliGetCurrentMapFlags() & GMMAPWIN_MISSION_FLAG_OWN_PICTURE))
        return false;
    return MissionCliGetMap() != MISSION_MAP_OUTPOST;
}

bool GmMapIsExplored(const MathVec2& p) {
    // A grid with a zero dimension means there is nothing to test against, and each point then
    // reads as explored.
    const uint32_t* dims = CharCliGetMapDims();
    if (!dims[0] || !dims[1])
        return true;
    // Points come from the server: outside the grid (negative or past its
    // size) is not explored.
    if (!(p.x >= 0) || !(p.y >= 0))
        return false;
    // The comparison with the grid size is done in float, before the conversion to unsigned. A
    // huge or infinite coordinate is turned away there instead of being converted out of range.
    // The negated tests above also catch NaN, which fails each ordinary comparison.
    const float cx = floorf(p.x / MAP_CELL_UNITS), cy = floorf(p.y / MAP_CELL_UNITS);
    if (cx >= (float)dims[0] || cy >= (float)dims[1])
        return false;
    // The grid is one bit per cell, row after row, packed into 32-bit words. In a grid 100 cells
    // wide, cell (3, 2) is bit number 203: word 6, bit 11.
    const unsigned n = (unsigned)cx + (unsigned)cy * dims[0];
    const TArray<uint32_t>* words = static_cast<const TArray<uint32_t>*>(CharCliGetMapBits());
    // The bit array can be shorter than the dimensions promise, so its own length decides whether
    // the word may be read.
    if (n / 32 >= words->Count())
        return false;
    return ((*words)[n / 32] >> (n % 32) & 1) != 0;
}

// Selects one cell of the flag art by texture coordinates: column 2 highlighted covers u 0.5 to
// 0.75 and v 0.5 to 1. The quad is 32 units wide and centred on the origin; CMapFlagLayer scales
// it by 1 / zoom, which makes it 32 pixels on screen. The caller owns the geoset.
HGrGeoset GmMapBuildFlagQuad(unsigned column, bool highlighted) {
    const float u0 = (float)column * 0.25f, v0 = highlighted ? 0.5f : 0.0f;
    GmMapWinVertex v[4];
    GmMapWinQuad(v, 0, 0, 16, 0xFFFFFFFF, u0, v0, u0 + 0.25f, v0 + 0.5f);
    uint16_t idx[6];
    memcpy(idx, s_gmMapWinQuadIndices, sizeof idx);
    return GrGeosetCreate(4, GMMAPWIN_FVF_COLOR_TEX, v, 6, idx, 0);
}

// ---- camera ----------------------------------------------------------------------

CMapCamera::CMapCamera(unsigned frame) : frameId(frame) {
    const ConstMission* record = GmMapWinCurrentMission();
    world = record ? record->world : 0;
    // Two coordinate systems are possible. With a picture of its own the map starts at (0, 0) and
    // its size is the world rectangle divided by GM_MAP_WORLD_UNITS, partial units dropped.
    // Otherwise mapRect is the mission's place on the map of its whole world.
    if (GmMapTestMissionFlag()) {
        const MapRect r = GmMapWinWorldRect();
        const float w = floorf((r.x1 - r.x0) / GM_MAP_WORLD_UNITS), h = floorf((r.y1 - r.y0) / GM_MAP_WORLD_UNITS);
        // The sizes are unsigned, so a negative difference is turned into 0 before the conversion.
        mapRect = {0, 0, w > 0 ? (uint32_t)w : 0, h > 0 ? (uint32_t)h : 0};
        bounds = mapRect;
    } else {
        if (record)
            GmMapGetMissionRect(&mapRect, MissionCliGetMissionId());
        // A mission without a rectangle is reduced to a single point at its mapPosition, so the
        // camera still has a place to centre on.
        if (!mapRect.x0 && !mapRect.y0 && !mapRect.x1 && !mapRect.y1 && record)
            mapRect = {record->mapPosition[0], record->mapPosition[1], record->mapPosition[0],
                       record->mapPosition[1]};
        const ConstWorld* w = world < WORLDS ? ConstWorldGet(world) : nullptr;
        if (w)
            bounds = {w->offsetX, w->offsetY, w->offsetX + w->width, w->offsetY + w->height};
        // If the mission does not lie within its world's area, the world area is no use as a limit
        // and the mission's own rectangle replaces it. The point fallback has no area, so it ends
        // up here as well, and Clamp then holds the centre on that point.
        if (!GmMapWinRectsOverlap(bounds, mapRect))
            bounds = mapRect;
    }
    // The starting value for GetFocus, used until an agent or a marker has been found.
    lastFocus = {(float)(mapRect.x0 + mapRect.x1) / 2, (float)(mapRect.y0 + mapRect.y1) / 2};
}

// The zoom is kept in the GmContext, so without a context the new value is dropped. The target is
// set again because the range Clamp allows depends on the zoom; doing it at once avoids showing
// area outside the bounds while the spring catches up. Layers are not told: GmMapWinMouseMove
// calls GmMapWinZoomChanged after this.
void CMapCamera::SetZoom(float z) {
    z = GmMapWinClampZoom(z);
    if (GmContext* context = GmContextGet())
        context->worldMapZoom = z;
    SetTarget(Target(), true);
}

// Mouse coordinates run from -1 to 1 with y up; the visible area is width / zoom map units wide.
// With width 800, zoom 2 and centre x 100, sx 0.5 gives 0.5 * 400 / 2 + 100 = 200. The sign of sy
// turns because map y grows downwards.
MathVec2 CMapCamera::ScreenToMap(float sx, float sy) {
    const float z = GetZoom();
    const MathVec2 c = Centre();
    return {sx * (width / z) / 2 + c.x, -sy * (height / z) / 2 + c.y};
}

// World y grows upwards, so rows are counted from the world's top edge r.y1, while x is counted
// from the left edge r.x0.
MathVec2 CMapCamera::MapToWorld(const MathVec2& m) {
    const MapRect r = GmMapWinWorldRect();
    return {(m.x - (float)mapRect.x0) * GM_MAP_WORLD_UNITS + r.x0, r.y1 - (m.y - (float)mapRect.y0) * GM_MAP_WORLD_UNITS};
}

MathVec2 CMapCamera::WorldToMap(const MathVec2& w) {
    MathVec2 out;
    GmMapWorldToMap(&out, mapRect, w);
    return out;
}

// Picks the focus in order: the selected agent, the selected marker, then the last place found.
// Since each success is remembered in lastFocus, the map stays where it was when the selection
// disappears instead of jumping away.
MathVec2 CMapCamera::GetFocus() {
    const unsigned agent = AgentViewGetSelectedAgent();
    if (agent && AgentViewIsAgentValid(agent)) {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        lastFocus = WorldToMap({p.x, p.y});
        return lastFocus;
    }
    const uint32_t markerId = AgentViewGetManagerValue();
    CharMarkerOut marker;
    if (markerId && CharCliGetMarker(markerId, &marker)) {
        lastFocus = WorldToMap({GmMapWinFloat(marker.location[0]), GmMapWinFloat(marker.location[1])});
        return lastFocus;
    }
    return lastFocus;
}

// Keeps the visible area inside the bounds where it fits. With bounds 0 to 1000 and 400 visible
// units the centre stays within 200 and 800, so 950 becomes 800. When the view is as wide as the
// bounds or wider, the two limits would cross, and the middle is used instead. Each axis is
// decided alone.
MathVec2 CMapCamera::Clamp(const MathVec2& p) {
    const float z = GetZoom();
    const float w = width / z, h = height / z;
    const float bx0 = (float)bounds.x0, by0 = (float)bounds.y0, bx1 = (float)bounds.x1, by1 = (float)bounds.y1;
    MathVec2 out;
    out.x = w < bx1 - bx0 ? std::max(std::min(p.x, bx1 - w / 2), bx0 + w / 2) : (bx0 + bx1) / 2;
    out.y = h < by1 - by0 ? std::max(std::min(p.y, by1 - h / 2), by0 + h / 2) : (by0 + by1) / 2;
    return out;
}

// Loads all three transforms and restores none, so the caller must have saved them, as
// GmMapWinDraw does. Layers draw after calling this and rely on the world transform being the
// identity.
void CMapCamera::ApplyProjection() {
    const float z = GetZoom();
    float w = width / z, h = height / z;
    // Uses the spring's current position, not its target, so what is drawn follows the damped
    // movement.
    float cx = spring.current[0], cy = spring.current[1];
    Fit(&w, &h, &cx, &cy);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // The models lie at z 0: the view puts them half-way into the depth
    // range, as the renderer culls what lies on the near plane.
    const MathVec3 shift = {w / 2 - cx, cy + h / 2, 0.5f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &shift);
    const GrRect box = {0, 0, w, h};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &box, 1.0f);
}

// Clamped again on reading, because the context's value is not under this camera's control. The
// fallback of 1 matters: callers divide by the result.
float CMapCameraFree::GetZoom() {
    const GmContext* context = GmContextGet();
    return context ? GmMapWinClampZoom(context->worldMapZoom) : 1.0f;
}

// Without the immediate flag only the target moves, and MathSpringDamp2 in GmMapWinRenderTick
// brings the current position after it. Dragging, zooming and resizing pass true so that the map
// does not lag behind.
void CMapCameraFree::SetTarget(const MathVec2& point, bool immediate) {
    const MathVec2 c = Clamp(point);
    spring.target[0] = c.x;
    spring.target[1] = c.y;
    if (immediate) {
        spring.current[0] = c.x;
        spring.current[1] = c.y;
    }
}

// The inset does not follow anything: it ignores the point it is given and always rests on the
// middle of the mission's rectangle, without spring movement.
void CMapCameraInset::SetTarget(const MathVec2&, bool) {
    const MathVec2 c = Clamp({(float)(mapRect.x0 + mapRect.x1) / 2, (float)(mapRect.y0 + mapRect.y1) / 2});
    spring.target[0] = spring.current[0] = c.x;
    spring.target[1] = spring.current[1] = c.y;
}

// Replaces the visible size by that of the frame's actual rectangle and moves the centre so that
// one edge of the map stays put. The changes must be the same for drawing and for the view's
// visible area, which is why ApplyProjection and CMapViewLayer::Update both call it.
void CMapCameraInset::Fit(float* w, float* h, float* cx, float* cy) {
    const FrameRectF r = FrameGetRect(frameId);
    const float newW = r.x1 - r.x0, newH = r.y1 - r.y0;
    const float cxBefore = *cx;
    // With a view 200 wide and a frame of 150 at the left border, cx gains 50 here and loses 25
    // below: the visible range becomes cx - 50 to cx + 100, so the right edge stays. Away from the
    // border only the -25 applies and the left edge stays.
    if (r.x0 < 1)
        *cx += *w - newW;
    // The same for height, with the sign turned because map y grows downwards: 200 against 150
    // moves cy by -50 here and by +25 below, which keeps the map's upper edge. Otherwise the lower
    // edge is kept.
    if (r.y0 < 1)
        *cy -= *h - newH;
    if (*w > newW)
        *cx += (newW - *w) * (cxBefore > *cx ? -1.5f : 0.5f);
    if (*h > newH)
        *cy += (newH - *h) * -0.5f;
    *w = newW;
    *h = newH;
}

// ---- image layer -----------------------------------------------------------------

CMapImageLayer::CMapImageLayer(CMapCamera* camera) : IMapLayer(camera) {
    // Cuts the area picture into square pages and joins them into one tiled model. A failure is
    // logged and m_picture is left unset, but the edge frame is built all the same by the Update
    // call at the end.
    const ConstMission* record = GmMapWinCurrentMission();
    if (record && record->thumbnailFileId) {
        wchar_t path[3];
        ArchiveFileIdToPath(record->thumbnailFileId, path);
        void** bits = nullptr;
        unsigned format = 0, levels = 0;
        Coord2u dims = {0, 0};
        if (!GrImageLoadFile(path, &bits, nullptr, &format, &dims, &levels)) {
            LogMsg(LOG_SEVERITY_WARNING, "Map window: the area picture %u is missing or unreadable",
                   record->thumbnailFileId);
        } else if (format != GR_FORMAT_DXT1 || !dims.x || !dims.y || !bits || !bits[0]) {
            LogMsg(LOG_SEVERITY_WARNING, "Map window: the area picture %u is not DXT1 (format %u)",
                   record->thumbnailFileId, format);
        } else {
            // Pages of 64 x 64 blocks; the source has one block per four
            // texels started, so a width that is no multiple of 4 keeps
            // its rows apart.
            const unsigned pageBlocks = GM_MAP_IMAGE_PAGE_SIZE / 4;
            // Rounded up to whole blocks and whole pages. With pages of 256 texels, a picture of
            // 600 x 300 has 150 x 75 blocks and needs 3 x 2 pages.
            const unsigned srcBlocksX = (dims.x + 3) / 4, srcBlocksY = (dims.y + 3) / 4;
            const size_t levelBytes = (size_t)srcBlocksX * srcBlocksY * 8;
            const unsigned cols = (dims.x + GM_MAP_IMAGE_PAGE_SIZE - 1) / GM_MAP_IMAGE_PAGE_SIZE;
            const unsigned rows = (dims.y + GM_MAP_IMAGE_PAGE_SIZE - 1) / GM_MAP_IMAGE_PAGE_SIZE;
            const uint8_t* src = static_cast<const uint8_t*>(bits[0]);
            std::vector<HGrMaterial> materials;
            std::vector<uint8_t> page((size_t)pageBlocks * pageBlocks * 8);
            for (unsigned pr = 0; pr < rows; ++pr) {
                for (unsigned pc = 0; pc < cols; ++pc) {
                    // One buffer serves all pages, so it is cleared first; otherwise a border page
                    // would show blocks of the page before it. A zeroed DXT1 block decodes to
                    // opaque black, which fills the part beyond the picture.
                    std::fill(page.begin(), page.end(), 0);
                    const unsigned bx = pc * pageBlocks, by = pr * pageBlocks;
                    // The last column and row may be only partly covered. For 150 source blocks
                    // the third page starts at block 128 and takes the remaining 22 of its 64.
                    const unsigned nx = std::min(pageBlocks, srcBlocksX - bx);
                    const unsigned ny = std::min(pageBlocks, srcBlocksY - by);
                    for (unsigned r = 0; r < ny; ++r) {
                        // Source rows are srcBlocksX apart, page rows pageBlocks apart, so the
                        // copy goes one block row at a time. The check keeps a read from passing
                        // the end of the level.
                        const size_t from = ((size_t)(by + r) * srcBlocksX + bx) * 8;
                        if (from + (size_t)nx * 8 > levelBytes)
                            break;
                        memcpy(&page[(size_t)r * pageBlocks * 8], src + from, (size_t)nx * 8);
                    }
                    void* pageBits[1] = {page.data()};
                    HGrTexture texture =
                        GrTextureCreate(pageBits, GR_FORMAT_DXT1,
                                        Coord2u{GM_MAP_IMAGE_PAGE_SIZE, GM_MAP_IMAGE_PAGE_SIZE}, 1, 0x20);
                    // Materials are collected row by row, from left to right, in the order the
                    // loops run. The material holds on to the texture, so the handle is closed
                    // straight away.
                    materials.push_back(GmMapWinMaterial(texture, 7, 410));
                    HandleCloseSafe(texture);
                }
            }
            // The drawn rectangle covers whole pages, padding included, so one texel stays one map
            // unit. It lies below y 0 because map y is negated for drawing.
            const GrRect rect = {0, -(float)(rows * GM_MAP_IMAGE_PAGE_SIZE), (float)(cols * GM_MAP_IMAGE_PAGE_SIZE),
                                 0};
            const unsigned grid[2] = {cols, rows}, tile[2] = {GM_MAP_IMAGE_PAGE_SIZE, GM_MAP_IMAGE_PAGE_SIZE};
            m_picture = MapBuildTileGrid(rect, grid, tile, false, materials.data());
            m_pages[0] = cols;
            m_pages[1] = rows;
            for (HGrMaterial m : materials)
                HandleCloseSafe(m);
        }
        // Reached from the failed load, the refused format and the finished picture alike.
        GrImageFree(bits);
    }
    // The camera's zoom must already be set at this point, because Update reads it to size the
    // edge frame.
    Update(0);
}

CMapImageLayer::~CMapImageLayer() {
    HandleCloseSafe(m_edgeFrame);
    HandleCloseSafe(m_picture);
}

// Rebuilds the frame around the map only when the visible area leaves the rectangle it was last
// built for. Zooming in stays inside and costs nothing; panning or zooming out builds a new one.
void CMapImageLayer::Update(float) {
    const float z = m_camera->GetZoom();
    const float w = m_camera->width / z, h = m_camera->height / z;
    const MathVec2 c = m_camera->Centre();
    // In drawing coordinates, so the vertical range is mirrored: centre y 100 with a height of 40
    // gives -120 to -80. The bounds are turned the same way below, with y1 becoming the lower
    // edge.
    const GrRect visible = {c.x - w / 2, -c.y - h / 2, c.x + w / 2, h / 2 - c.y};
    if (m_edgeBuilt && visible.x0 >= m_edgeRect.x0 && visible.y0 >= m_edgeRect.y0 && visible.x1 <= m_edgeRect.x1 &&
        visible.y1 <= m_edgeRect.y1)
        return;
    m_edgeRect = visible;
    m_edgeBuilt = true;
    const GmMapRect& b = m_camera->bounds;
    const GrRect inner = {(float)b.x0, -(float)b.y1, (float)b.x1, -(float)b.y0};
    MapBuildEdgeFrame(inner, 32, m_edgeRect, &m_edgeFrame);
}

void CMapImageLayer::Draw() {
    m_camera->ApplyProjection();
    // The picture goes first so that the edge frame covers its border.
    GmMapWinRender(m_picture);
    GmMapWinRender(m_edgeFrame);
}

// ---- view layer ------------------------------------------------------------------

CMapViewLayer::CMapViewLayer(CMapCamera* camera) : IMapLayer(camera), m_view(new CMapView) {
    // The layer owns the CMapView and sets it up from the camera's rectangles. These use map
    // coordinates with y down, not the mirrored ones of the image layer.
    m_view->Initialize(camera->world, 0);
    m_view->SetMapRect(camera->mapRect);
    const GmMapRect& b = camera->bounds;
    m_view->SetBounds(GrRect{(float)b.x0, (float)b.y0, (float)b.x1, (float)b.y1});
    m_view->ShowFootprints(MissionCliGetMap() != MISSION_MAP_OUTPOST &&
                           !(MissionCliGetCurrentMapFlags() & GMMAPWIN_MISSION_FLAG_OWN_PICTURE));
    m_view->SetDetailBlend(1.0f);
    m_view->SetTransparency(1.0f);
    // The quest may have been chosen before the window was opened, and no message would announce
    // it again, so the current one is fetched here. An infinite x means the quest has no place,
    // which is passed on as an unset point and not converted.
    uint32_t quest = 0, mission = MISSIONS;
    CharPosition marker;
    if (CharCliGetCurrentChallenge(&quest, &marker, &mission)) {
        const MathVec2 unset = {INFINITY, INFINITY};
        MathVec2 at = unset;
        if (!isinf(marker.x))
            at = camera->WorldToMap({marker.x, marker.y});
        m_view->SetMarkers((int)quest, unset, at);
    }
}

CMapViewLayer::~CMapViewLayer() {
    // The view releases its contents in Destroy before the object itself is deleted.
    m_view->Destroy();
    delete m_view;
}

void CMapViewLayer::Update(float dt) {
    const float z = m_camera->GetZoom();
    // Goes through the same Fit as ApplyProjection, so the area the view prepares is the one that
    // will be projected.
    float w = m_camera->width / z, h = m_camera->height / z;
    MathVec2 c = m_camera->Centre();
    m_camera->Fit(&w, &h, &c.x, &c.y);
    const GrRect visible = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    m_view->SetVisibleArea(visible);
    m_view->SetViewRect(visible);
    m_view->SetFocus(m_camera->GetFocus());
    m_view->Update(dt);
}

void CMapViewLayer::OnUiMessage(unsigned msgId, uintptr_t param) {
    switch (msgId) {
    // The message carries no position that is used here, so the square around the focus is
    // refreshed: 52.083332 map units to each side, a little over 104 across.
    case GMMAPWIN_UI_EXPLORED: {
        const MathVec2 f = m_camera->GetFocus();
        const float half = 52.083332f;
        m_view->OnExploredAreaChanged(GrRect{f.x - half, f.y - half, f.x + half, f.y + half});
        break;
    }
    case GMMAPWIN_UI_FRONTIER:
        m_view->RebuildFrontier();
        break;
    case GMMAPWIN_UI_QUEST_SET:
    case GMMAPWIN_UI_QUEST_MOVED:
    case GMMAPWIN_UI_QUEST_ACTIVE:
    case GMMAPWIN_UI_QUEST_MARKER: {
        // These messages pass a pointer to the quest record. The quest is ignored if another one
        // is current; with no current quest, it is taken as it comes.
        const CharUiChallenge* quest = reinterpret_cast<const CharUiChallenge*>(param);
        if (!quest)
            break;
        uint32_t active = 0, mission = MISSIONS;
        CharPosition marker;
        if (CharCliGetCurrentChallenge(&active, &marker, &mission) && active != quest->challengeId)
            break;
        const MathVec2 unset = {INFINITY, INFINITY};
        MathVec2 at = unset;
        if (!isinf(quest->x))
            at = m_camera->WorldToMap({quest->x, quest->y});
        m_view->SetMarkers((int)quest->challengeId, unset, at);
        break;
    }
    case GMMAPWIN_UI_QUEST_REMOVED: {
        // Here the parameter points to the bare quest id. The markers are cleared only if they
        // belong to that quest, so removing another quest leaves the shown one alone.
        const uint32_t* quest = reinterpret_cast<const uint32_t*>(param);
        if (quest && m_view->m_markerIndex == (int)*quest)
            m_view->ClearMarkers();
        break;
    }
    case GMMAPWIN_UI_QUEST_CLEARED:
        m_view->ClearMarkers();
        break;
    default:
        break;
    }
}

void CMapViewLayer::Draw() { m_view->Draw(); }

// Drawn in the window's second pass, after Draw of each layer, so that the marker is not covered
// by icons or flags.
void CMapViewLayer::DrawOver() { m_view->DrawMarker(); }

// ---- flag layer ------------------------------------------------------------------

CMapFlagLayer::CMapFlagLayer(CMapCamera* camera) : IMapLayer(camera) {
    // One art of four columns (the flags) by two rows (plain, highlighted).
    HGrTexture texture = GmMapWinTexture(GM_MAP_FILE_FLAGS, 0x20);
    HGrMaterial material = GmMapWinMaterial(texture, 7, 402);
    // One material serves all the flags; each model differs only in its quad's texture
    // coordinates. The local handles are closed once the models have been created.
    for (unsigned i = 0; i < FLAGS; ++i) {
        HGrGeoset geoset = GmMapBuildFlagQuad(i, false);
        const void* geometry = geoset;
        if (geoset)
            m_flags[i].model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (m_flags[i].model)
            GrModelSetFlags(m_flags[i].model, GMMAPWIN_MODEL_FLAGS);
        HandleCloseSafe(geoset);
    }
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    // Slot 0 is the party's flag and slot i belongs to hero i - 1. OnUiMessage uses the same
    // numbering. A slot without a hero gets infinities, which SetFlag treats as not placed.
    CharPosition party;
    CharCliGetPartyFlag(&party);
    SetFlag(0, {party.x, party.y});
    for (unsigned i = 1; i < FLAGS; ++i) {
        const ActiveHero* hero = CharCliEnumHeroes(i - 1);
        SetFlag(i, hero ? MathVec2{hero->commandPoint.x, hero->commandPoint.y} : MathVec2{INFINITY, INFINITY});
    }
}

CMapFlagLayer::~CMapFlagLayer() {
    for (Flag& flag : m_flags)
        HandleCloseSafe(flag.model);
}

// Stores the point, hides or shows the model, chooses the highlight and places the quad. The point
// is kept even if the model is missing, as Draw and OnZoomChanged consult it.
void CMapFlagLayer::SetFlag(unsigned i, const MathVec2& point) {
    if (i >= FLAGS)
        return;
    Flag& flag = m_flags[i];
    flag.point = point;
    if (!flag.model)
        return;
    if (!GmMapWinIsSet(point)) {
        // A flag that is not set is switched off in its model and leaves here, before the
        // infinities could get into distances or a transform.
        GrModelSetSubmodelsValue(flag.model, 0);
        return;
    }
    GrModelSetSubmodelsValue(flag.model, 1);
    // Highlighted by a marker that is itself shown within 384 world units.
    bool highlighted = false;
    const bool missionImage = GmMapTestMissionFlag();
    CharMarkerOut marker;
    // The search stops at the first match. The limit is 384 squared: a marker off by 300 and 200
    // gives 130000 and highlights the flag, one off by 300 and 240 gives 147600 and does not.
    for (unsigned cursor = 0; !highlighted && CharCliEnumMarkers(&cursor, &marker);) {
        const MathVec2 w = {GmMapWinFloat(marker.location[0]), GmMapWinFloat(marker.location[1])};
        const bool shown = (marker.value2 & 1) || missionImage || GmMapIsExplored(m_camera->WorldToMap(w));
        const float dx = w.x - point.x, dy = w.y - point.y;
        highlighted = shown && dx * dx + dy * dy < 147456.0f;
    }
    flag.highlighted = highlighted;
    // The highlight is a different row of the art, so the quad is rebuilt with other texture
    // coordinates and swapped into the model. The local handle is closed after the model has taken
    // the geoset.
    if (HGrGeoset geoset = GmMapBuildFlagQuad(i, highlighted)) {
        GrModelSetGeometry(flag.model, 0, geoset);
        HandleClose(geoset);
    }
    // The scale of 1 / zoom cancels the camera's zoom, which keeps the flag the same size on
    // screen.
    GmMapWinPlace(flag.model, m_camera->WorldToMap(point), 1.0f / m_camera->GetZoom());
}

void CMapFlagLayer::OnUiMessage(unsigned msgId, uintptr_t param) {
    if (msgId == GMMAPWIN_UI_PARTY_FLAG) {
        if (const CharPosition* p = reinterpret_cast<const CharPosition*>(param))
            SetFlag(0, {p->x, p->y});
    } else if (msgId == GMMAPWIN_UI_HERO_FLAG) {
        // {hero agent, x, y, plane, value} in pointer-sized words.
        const uintptr_t* r = reinterpret_cast<const uintptr_t*>(param);
        if (!r)
            return;
        float x, y;
        // The coordinates are float bits stored in pointer-sized words; copying the first four
        // bytes takes the float out without converting the word as an integer.
        memcpy(&x, &r[1], sizeof x);
        memcpy(&y, &r[2], sizeof y);
        // count is the flag slot and one more than the hero's index. If the second hero matches,
        // the loop stops with 2. If no hero matches, it ends one past the list.
        unsigned count = 1;
        for (const ActiveHero* hero; (hero = CharCliEnumHeroes(count - 1)) != nullptr; ++count)
            if (hero->agent == (uint32_t)r[0])
                break;
        // Turns away both a hero beyond the available flags and an agent that is not in the hero
        // list, where the lookup at the final index gives null.
        if (count >= FLAGS || !CharCliEnumHeroes(count - 1))
            return;
        SetFlag(count, {x, y});
    }
}

void CMapFlagLayer::OnZoomChanged() {
    // The stored transforms contain 1 / zoom, so each placed flag must get a new one or it would
    // grow and shrink with the map.
    for (unsigned i = 0; i < FLAGS; ++i)
        if (GmMapWinIsSet(m_flags[i].point) && m_flags[i].model)
            GmMapWinPlace(m_flags[i].model, m_camera->WorldToMap(m_flags[i].point), 1.0f / m_camera->GetZoom());
}

void CMapFlagLayer::Draw() {
    m_camera->ApplyProjection();
    // Each flag brings its own stored transform, so the placed variant is needed. Unset flags are
    // skipped.
    for (Flag& flag : m_flags)
        if (GmMapWinIsSet(flag.point))
            GmMapWinRenderPlaced(flag.model);
}

// ---- marker layer ----------------------------------------------------------------

CMapMarkerLayer::CMapMarkerLayer(CMapCamera* camera, unsigned frameId) : IMapLayer(camera), m_frameId(frameId) {
    // Registration and a first pass over the existing markers together fill the layer.
    // UpdateMarker gives each marker a fixed cell in a page texture; the geometry is left to
    // Update.
    m_highlight = GmMapWinUnitQuadModel(GM_MAP_FILE_MARKER_HIGHLIGHT, 4, 0, 0);
    FrameRegisterMessage(frameId, GMMAPWIN_UI_MARKER);
    CharMarkerOut marker;
    for (unsigned cursor = 0; CharCliEnumMarkers(&cursor, &marker);)
        UpdateMarker(marker.markerId);
}

CMapMarkerLayer::~CMapMarkerLayer() {
    // The shared model is closed before the geosets and materials of the pages it was built from.
    HandleCloseSafe(m_highlight);
    HandleCloseSafe(m_pagesModel);
    for (Page& page : m_pages) {
        HandleCloseSafe(page.geoset);
        HandleCloseSafe(page.material);
        HandleCloseSafe(page.texture);
    }
}

MathVec2 CMapMarkerLayer::MarkerPoint(const uint32_t location[4]) {
    return m_camera->WorldToMap({GmMapWinFloat(location[0]), GmMapWinFloat(location[1])});
}

// A null geoset is the sign that a page must be rebuilt, and Update acts on it. Closing it here is
// therefore how a change of visibility or a new entry reaches the screen. A slot outside the
// existing pages is ignored.
void CMapMarkerLayer::ClosePageGeoset(uint32_t slot) {
    const unsigned p = slot / GM_MAP_MARKER_PAGE_IMAGE_COUNT;
    if (p < m_pages.Count() && m_pages[p].geoset) {
        HandleClose(m_pages[p].geoset);
        m_pages[p].geoset = nullptr;
    }
}

void CMapMarkerLayer::AddPage() {
    Page page = {nullptr, nullptr, nullptr};
    page.texture = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{GM_MAP_MARKER_PAGE_SIZE, GM_MAP_MARKER_PAGE_SIZE},
                                        0, 0x70);
    page.material = GmMapWinMaterial(page.texture, 7, 66);
    m_pages.Add(page);
    // The combined model has one geometry per page, fixed when it is created, so one more page
    // needs a new model and not just a new geometry.
    m_pagesModelRebuild = true;
}

void CMapMarkerLayer::UpdateMarker(uint32_t m) {
    // Marker ids are server data: the entries grow to the id, so an id
    // past the character client's limit never gets an entry.
    if (m == 0 || m >= CHAR_MARKER_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "Map window: marker id %u is outside 1..%u; ignored", m,
               (unsigned)CHAR_MARKER_ID_LIMIT - 1);
        return;
    }
    if (m_entries.Count() <= m) {
        const unsigned from = m_entries.Count();
        m_entries.SetCount(m + 1);
        // The new entries are set explicitly, since a markerId of 0 is what marks an entry as
        // unused. Ids may arrive with gaps: id 9 as the first one creates ten entries, of which
        // only the last is used.
        for (unsigned i = from; i <= m; ++i)
            m_entries[i] = Entry{0, 0, 0};
    }
    // Taken after the array has grown, because growing may move the elements and leave an earlier
    // reference dangling.
    Entry& entry = m_entries[m];
    CharMarkerOut marker;
    if (!CharCliGetMarker(m, &marker)) {
        // A marker that has gone is hidden but keeps its entry and slot, so it finds the same cell
        // if it comes back. It also means that a page never loses its quads.
        if (entry.markerId) {
            entry.shown = 0;
            ClosePageGeoset(entry.slot);
        }
        return;
    }
    const MathVec2 point = MarkerPoint(marker.location);
    // Three ways to be shown: the marker's own flag bit, a map with its own picture or an
    // observer, or a place that has been explored.
    const uint32_t shown = ((marker.value2 & 1) || GmMapTestMissionFlag() || GmMapIsExplored(point)) ? 1 : 0;
    if (entry.markerId) {
        if (entry.shown != shown) {
            entry.shown = shown;
            ClosePageGeoset(entry.slot);
        }
    } else {
        // Slots are handed out in order and not given back. The first slot of each page finds no
        // page yet, so one is added before anything refers to it.
        const uint32_t slot = m_nextSlot++;
        if (slot % GM_MAP_MARKER_PAGE_IMAGE_COUNT == 0)
            AddPage();
        entry = Entry{m, slot, shown};
        // A slot in an existing page needs that page's geometry rebuilt, or the new quad would be
        // missing from it.
        ClosePageGeoset(slot);
    }
    // The icon into its cell, team-tinted.
    HGrTexture icon = GmMapWinTexture(marker.value3, 0x70);
    // Without an icon the cell is left as it was; the entry above stays in place.
    if (!icon)
        return;
    if (marker.value1) {
        if (const ConstColorTransform* t = ConstColorGetTeamInfo(marker.value1))
            GrTextureAdjustColors(icon, t->offset, t->contrast, t->hue, t->saturation, t->luminance);
    }
    const unsigned p = entry.slot / GM_MAP_MARKER_PAGE_IMAGE_COUNT;
    if (p < m_pages.Count() && m_pages[p].texture) {
        // The cell is found from the slot, four to a row: slot 6 is column 2, row 1. Update
        // derives the texture coordinates from the slot in the same way, so the two must be
        // changed together.
        const Coord2u at = {GM_MAP_MARKER_CELL * (entry.slot % 4), GM_MAP_MARKER_CELL * ((entry.slot / 4) % 4)};
        GrTextureBlt(m_pages[p].texture, at, icon, 0);
    }
    HandleClose(icon);
}

void CMapMarkerLayer::Update(float) {
    bool rebuild = false;
    // One missing geoset is enough to collect the vertices again. They are collected for each
    // page, but only pages without a geoset are rebuilt below.
    for (const Page& page : m_pages)
        rebuild |= page.geoset == nullptr;
    if (rebuild) {
        std::vector<std::vector<GmMapWinVertex>> vertices(m_pages.Count());
        const float s = 16.0f / m_camera->GetZoom();
        const float cell = (float)GM_MAP_MARKER_CELL / GM_MAP_MARKER_PAGE_SIZE;
        for (const Entry& entry : m_entries) {
            if (!entry.markerId)
                continue;
            const unsigned p = entry.slot / GM_MAP_MARKER_PAGE_IMAGE_COUNT;
            if (p >= vertices.size())
                continue;
            std::vector<GmMapWinVertex>& v = vertices[p];
            // Checked before four more vertices are added, so a page may end up full but not
            // beyond it.
            if (v.size() > 4 * (GM_MAP_MARKER_PAGE_IMAGE_COUNT - 1)) {
                AssertFail("vertices->Count() <= (4 * (MARKER_PAGE_IMAGE_COUNT - 1))", __FILE__, __LINE__);
                continue;
            }
            CharMarkerOut marker;
            // A marker that no longer exists still gets a quad, at the origin and with zero alpha
            // because its entry is not shown. That keeps the number of quads in step with the
            // slots.
            MathVec2 at = CharCliGetMarker(entry.markerId, &marker) ? MarkerPoint(marker.location)
                                                                   : MathVec2{0, 0};
            // A marker whose place from the server is no finite point
            // (infinities, NaN, or numbers past the map's) keeps its slot,
            // unseen: a page's geometry takes finite corners only.
            const bool placed = isfinite(at.x) && isfinite(at.y) && isfinite(at.x + s) && isfinite(at.y + s);
            if (!placed)
                at = {0, 0};
            const float u0 = (float)(entry.slot % 4) * cell, v0 = (float)((entry.slot / 4) % 4) * cell;
            v.resize(v.size() + 4);
            GmMapWinQuad(&v[v.size() - 4], at.x, at.y, s, entry.shown && placed ? 0xFFFFFFFFu : 0x00FFFFFFu, u0, v0,
                         u0 + cell, v0 + cell);
        }
        for (unsigned p = m_pages.Count(); p-- > 0;) {
            Page& page = m_pages[p];
            if (page.geoset)
                continue;
            std::vector<GmMapWinVertex>& v = vertices[p];
            // A page is created together with its first entry and entries are kept, so an empty
            // page here means the bookkeeping is broken. It is reported and left without geometry.
            if (v.empty() || v.size() % 4) {
                AssertFail(v.empty() ? "vertices->Count()" : "0 == (vertices->Count() % 4)", __FILE__, __LINE__);
                continue;
            }
            const unsigned quads = (unsigned)v.size() / 4;
            std::vector<uint16_t> idx(quads * 6);
            for (unsigned q = 0; q < quads; ++q)
                for (unsigned k = 0; k < 6; ++k)
                    idx[q * 6 + k] = (uint16_t)(q * 4 + s_gmMapWinQuadIndices[k]);
            page.geoset = GrGeosetCreate((unsigned)v.size(), GMMAPWIN_FVF_COLOR_TEX, v.data(), (unsigned)idx.size(),
                                         idx.data(), 0);
            // If the set of pages is unchanged, the new geometry simply replaces the old one in
            // the model. When a new model is due, that step is left to the block below.
            if (page.geoset && m_pagesModel && !m_pagesModelRebuild)
                GrModelSetGeometry(m_pagesModel, p, page.geoset);
        }
    }
    // The new model needs a geoset and a material for each page. If one is missing, the flag stays
    // set and the next Update tries again, while the old model remains in use. The old model is
    // closed only after the new one exists.
    if (m_pagesModelRebuild) {
        std::vector<const void*> geometries;
        std::vector<HGrMaterial> materials;
        bool complete = true;
        for (const Page& page : m_pages) {
            if (!page.geoset || !page.material) {
                AssertFail(!page.geoset ? "page->geoset" : "page->material", __FILE__, __LINE__);
                complete = false;
                break;
            }
            geometries.push_back(page.geoset);
            materials.push_back(page.material);
        }
        if (complete && !geometries.empty()) {
            HGrModel model = GrModelCreate((unsigned)geometries.size(), geometries.data(), materials.data(), nullptr,
                                           nullptr);
            if (model) {
                GrModelSetFlags(model, GMMAPWIN_MODEL_FLAGS);
                HandleCloseSafe(m_pagesModel);
                m_pagesModel = model;
                m_pagesModelRebuild = false;
            }
        }
    }
    // The selected marker may be gone already (the server removes it before
    // the selection clears): no highlight then.
    m_highlightShown = false;
    if (const uint32_t selected = AgentViewGetManagerValue()) {
        CharMarkerOut marker;
        if (CharCliGetMarker(selected, &marker) && m_highlight) {
            // The highlight is a quad with side 1, so this scale makes it 32 pixels wide, the same
            // as an icon with its half size of 16.
            GmMapWinPlace(m_highlight, MarkerPoint(marker.location), 32.0f / m_camera->GetZoom());
            m_highlightShown = true;
        }
    }
}

// Finds the nearest shown marker within 13 pixels, or 0. At zoom 2 the radius is 6.5 map units and
// the limit 42.25; a marker off by (3, 4) scores 25 and lowers the limit to that, so a later one
// must be closer still. At equal distance the earlier entry wins.
uint32_t CMapMarkerLayer::HitTest(float sx, float sy) {
    const MathVec2 p = m_camera->ScreenToMap(sx, sy);
    const float r = 13.0f / m_camera->GetZoom();
    float best = r * r;
    uint32_t hit = 0;
    for (const Entry& entry : m_entries) {
        if (!entry.markerId || !entry.shown)
            continue;
        CharMarkerOut marker;
        if (!CharCliGetMarker(entry.markerId, &marker))
            continue;
        const MathVec2 at = MarkerPoint(marker.location);
        const float d = (at.x - p.x) * (at.x - p.x) + (at.y - p.y) * (at.y - p.y);
        if (d < best) {
            best = d;
            hit = entry.markerId;
        }
    }
    return hit;
}

// Returning 1 ends the click, so pressing on a marker does not start a drag, even for a player who
// is not observing and for whom nothing is sent.
int CMapMarkerLayer::OnMouseButton(const FrameMouseRecord* record) {
    const uint32_t hit = HitTest(record->x, record->y);
    if (!hit)
        return 0;
    if (MissionCliIsObserver())
        CharCliSendMsg74(hit);
    return 1;
}

void CMapMarkerLayer::OnMouseMove(const FrameMouseRecord* record) {
    const uint32_t hit = HitTest(record->x, record->y);
    // The tip is only touched when the marker under the mouse changes, not on each movement.
    if (hit == m_hover)
        return;
    m_hover = hit;
    CharMarkerOut marker;
    if (hit && CharCliGetMarker(hit, &marker) && marker.text && *marker.text) {
        // The size is in bytes and includes the terminating zero.
        FrameSetTip(m_frameId, 0, UiTipTextProc, marker.text, (unsigned)((wcslen(marker.text) + 1) * sizeof(wchar_t)));
        // Turns the -1 to 1 mouse position into an offset in pixels. In a window of 800 x 600 the
        // middle gives x 400 + 32 = 432 and y 300 - 600 - 32 = -332.
        FrameSetTipPlacement(m_frameId, 10, 10, (record->x + 1) / 2 * m_camera->width + 32,
                             (record->y + 1) / 2 * m_camera->height - m_camera->height - 32);
    } else if (FrameHasTip(m_frameId)) {
        FrameClearTip(m_frameId);
    }
}

void CMapMarkerLayer::OnUiMessage(unsigned msgId, uintptr_t param) {
    if (msgId == GMMAPWIN_UI_MARKER) {
        UpdateMarker((uint32_t)param);
    } else if (msgId == GMMAPWIN_UI_EXPLORED) {
        // Newly explored ground can reveal markers anywhere, so each used entry is tested again.
        // UpdateMarker does not grow the array here, as m is already within it.
        for (unsigned m = 0; m < m_entries.Count(); ++m)
            if (m_entries[m].markerId)
                UpdateMarker(m);
    }
}

void CMapMarkerLayer::OnZoomChanged() {
    for (Page& page : m_pages) {
        // The icon quads are built in map units with a half size of 16 / zoom, so a new zoom makes
        // each page's geometry stale. Update rebuilds them on the next tick.
        HandleCloseSafe(page.geoset);
        page.geoset = nullptr;
    }
}

void CMapMarkerLayer::Draw() {
    m_camera->ApplyProjection();
    // The highlight is drawn first and so lies behind the icons. The icon vertices are already in
    // map coordinates, which is why the pages use GmMapWinRender.
    if (m_highlightShown)
        GmMapWinRenderPlaced(m_highlight);
    GmMapWinRender(m_pagesModel);
}

// ---- agent layer -----------------------------------------------------------------

CMapAgentLayer::CMapAgentLayer(CMapCamera* camera, unsigned frameId) : IMapLayer(camera), m_frameId(frameId) {
    // The dots share one dynamic geoset that Update refills on each tick, so the model is created
    // once and never rebuilt.
    m_dots = GrDynasetCreate(GMMAPWIN_FVF_COLOR_TEX, 0);
    HGrTexture texture = GmMapWinTexture(GM_MAP_FILE_AGENT_DOT, 0x20);
    HGrMaterial material = GmMapWinMaterial(texture, 7, 482, 10);
    const void* geometry = m_dots;
    if (m_dots)
        m_dotModel = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    if (m_dotModel)
        GrModelSetFlags(m_dotModel, GMMAPWIN_MODEL_FLAGS);
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    m_ring = GmMapWinUnitQuadModel(GM_MAP_FILE_AGENT_RING, 4, 2458, 11);
    if (m_ring) {
        // A colour with zero alpha hides the ring until Update finds the followed agent.
        const uint32_t none = 0;
        GrModelSetColor(m_ring, &none);
    }
    FrameRegisterMessage(frameId, GMMAPWIN_UI_FOLLOWED_AGENT);
}

CMapAgentLayer::~CMapAgentLayer() {
    HandleCloseSafe(m_ring);
    HandleCloseSafe(m_dotModel);
    HandleCloseSafe(m_dots);
}

void CMapAgentLayer::Update(float) {
    // Collects the agents anew on each tick, writes one quad per agent and places the ring on the
    // followed one. The ring is hidden first, so it does not stay behind when that agent is no
    // longer found.
    m_followed = AgentViewGetSelectedAgent();
    const uint32_t none = 0;
    if (m_ring)
        GrModelSetColor(m_ring, &none);
    m_boundsMin = {INFINITY, INFINITY, 0};
    m_boundsMax = {-INFINITY, -INFINITY, 0};
    m_agents.SetCount(0);
    m_points.SetCount(0);
    m_kinds.SetCount(0);
    for (const auto& category : s_gmMapWinAgentCategories) {
        m_scratch.SetCount(0);
        AgentViewEnumAgents(category.mask, &m_scratch);
        for (unsigned agent : m_scratch) {
            AgentPoint p;
            // An agent without a position is left out before anything is added, so the three
            // arrays keep the same length and index i means the same agent in each.
            if (!AgentGetTargetPosition(&p, agent))
                continue;
            m_agents.Add(agent);
            m_points.Add(m_camera->WorldToMap({p.x, p.y}));
            m_kinds.Add((uint8_t)category.kind);
        }
    }
    const unsigned count = m_agents.Count();
    if (!m_dots)
        return;
    const float s = 7.0f / m_camera->GetZoom();
    GmMapWinVertex* vertex = static_cast<GmMapWinVertex*>(GrDynasetLockVertices(m_dots, count * 4));
    GmMapWinVertex* v = vertex;
    for (unsigned i = 0; i < count && vertex; ++i) {
        uint32_t color = AgentViewGetNameColor(m_agents[i], 0);
        if (m_kinds[i] & 1)
            color = (color & 0xFF000000u) | ((color >> 1) & 0x7F7F7F);
        const float u0 = (m_kinds[i] & 2) ? 0.5f : 0.0f;
        const MathVec2 at = m_points[i];
        // The dot takes the left or right half of the art. The lower limit 0.484375 is 31/64, just
        // short of the middle, which keeps texels of the lower half out.
        GmMapWinQuad(v, at.x, at.y, s, color, u0, 0, u0 + 0.5f, 0.484375f);
        v += 4;
        // The bounds are in drawing coordinates, hence -at.y. Starting from infinities lets the
        // first quad set both corners.
        m_boundsMin = {std::min(m_boundsMin.x, at.x - s), std::min(m_boundsMin.y, -at.y - s), 0};
        m_boundsMax = {std::max(m_boundsMax.x, at.x + s), std::max(m_boundsMax.y, -at.y + s), 0};
        if (m_agents[i] == m_followed && m_ring) {
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            const MathVec3 pos = {at.x, -at.y, 0};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &pos);
            // The ring has side 3 * s, which is 21 pixels, around a dot of 2 * s, or 14 pixels.
            GrTransformScaleUniform(GR_TRANSFORM_WORLD, 3 * s);
            GrModelStoreWorldTransform(m_ring, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            GrTransformPush(GR_TRANSFORM_TEXTURE);
            GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
            // The texture transform shrinks the ring's coordinates to half and shifts them by u0,
            // so the ring uses the side of its art that matches the dot's.
            const MathVec3 shift = {u0, 0, 0}, half = {0.5f, 0.5f, 1};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
            GrTransformScale(GR_TRANSFORM_TEXTURE, &half);
            GrModelStoreTextureTransform(m_ring, 0);
            GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
            const uint32_t yellow = 0xFFFFFF00u;
            GrModelSetColor(m_ring, &yellow);
        }
    }
    if (vertex && v != vertex + count * 4)
        AssertFail("v == vertex + targetCount * 4", __FILE__, __LINE__);
    // With no agents the bounds would still be infinite, so they are replaced by a point.
    if (!count)
        m_boundsMin = m_boundsMax = {0, 0, 0};
    GrDynasetUnlockVertices(m_dots, &m_boundsMin, &m_boundsMax);
    if (uint16_t* idx = GrDynasetLockIndices(m_dots, count * 6)) {
        for (unsigned q = 0; q < count; ++q)
            for (unsigned k = 0; k < 6; ++k)
                idx[q * 6 + k] = (uint16_t)(q * 4 + s_gmMapWinQuadIndices[k]);
    }
    GrDynasetUnlockIndices(m_dots);
}

// Works on the positions of the last Update. An agent may have gone since then, so each is checked
// for validity before it can be hit. The radius of 7 pixels equals the dot's half size.
uint32_t CMapAgentLayer::HitTest(float sx, float sy) {
    const MathVec2 p = m_camera->ScreenToMap(sx, sy);
    const float r = 7.0f / m_camera->GetZoom();
    float best = r * r;
    uint32_t hit = 0;
    for (unsigned i = 0; i < m_agents.Count() && i < m_points.Count(); ++i) {
        if (!AgentViewIsAgentValid(m_agents[i]))
            continue;
        const MathVec2 at = m_points[i];
        const float d = (at.x - p.x) * (at.x - p.x) + (at.y - p.y) * (at.y - p.y);
        if (d < best) {
            best = d;
            hit = m_agents[i];
        }
    }
    return hit;
}

int CMapAgentLayer::OnMouseButton(const FrameMouseRecord* record) {
    const uint32_t hit = HitTest(record->x, record->y);
    if (!hit)
        return 0;
    // Makes OnUiMessage ignore the next change of the followed agent, so a click on a dot does not
    // pull the map away from under the mouse. It is set before the broadcast in case the change is
    // announced during it.
    m_skip = true;
    // Two 32-bit words, as the agent texts' selection record.
    const uint32_t message[2] = {(record->flag & 1) ? 3u : 6u, hit};
    // The record is a local array, so a receiver may read it only while the broadcast runs.
    FrameBroadcastMessage(GM_MAP_WINDOW_UI_AGENT_CLICK, (uintptr_t)message, 0);
    return 1;
}

void CMapAgentLayer::OnMouseMove(const FrameMouseRecord* record) {
    const uint32_t hit = HitTest(record->x, record->y);
    // As with markers, the tip changes only when another agent comes under the mouse. An agent
    // that is invalid or has no name clears an existing tip.
    if (hit == m_hover)
        return;
    m_hover = hit;
    const wchar_t* name = hit && AgentViewIsAgentValid(hit) ? CharCliGetAgentName(hit) : nullptr;
    if (name && *name) {
        FrameSetTip(m_frameId, 0, UiTipTextProc, name, (unsigned)((wcslen(name) + 1) * sizeof(wchar_t)));
        FrameSetTipPlacement(m_frameId, 10, 10, (record->x + 1) / 2 * m_camera->width + 32,
                             (record->y + 1) / 2 * m_camera->height - m_camera->height - 32);
    } else if (FrameHasTip(m_frameId)) {
        FrameClearTip(m_frameId);
    }
}

void CMapAgentLayer::OnUiMessage(unsigned msgId, uintptr_t) {
    if (msgId != GMMAPWIN_UI_FOLLOWED_AGENT)
        return;
    // The flag covers one message and is used up here; any other change of the followed agent
    // glides the camera to the new focus.
    if (m_skip)
        m_skip = false;
    else
        m_camera->SetTarget(m_camera->GetFocus(), false);
}

void CMapAgentLayer::Draw() {
    m_camera->ApplyProjection();
    // The dots carry map coordinates and take the identity transform; the ring has its own stored
    // placement. When no agent was followed, the ring is drawn with zero alpha.
    if (m_agents.Count())
        GmMapWinRender(m_dotModel);
    GmMapWinRenderPlaced(m_ring);
}

// ---- the window ------------------------------------------------------------------

namespace {

HGrModel GmMapWinBuildArrow(bool observing) {
    // The texture coordinates stop 1/64 short of each edge. The quad is 32 x 32 but its origin
    // lies 11.5 above the lower edge, and this is the point that sits on the map position and
    // about which the arrow turns.
    const float t0 = 1.0f / 64, t1 = 63.0f / 64;
    GmMapWinVertexTex v[4] = {
        {-16, 20.5f, 0, t0, t0}, {16, 20.5f, 0, t1, t0}, {-16, -11.5f, 0, t0, t1}, {16, -11.5f, 0, t1, t1}};
    uint16_t idx[6];
    memcpy(idx, s_gmMapWinQuadIndices, sizeof idx);
    HGrGeoset geoset = GrGeosetCreate(4, GMMAPWIN_FVF_TEX, v, 6, idx, 0);
    HGrTexture texture = GmMapWinTexture(observing ? GM_MAP_FILE_ARROW_OBSERVING : GM_MAP_FILE_ARROW, 0x10);
    HGrMaterial material = GmMapWinMaterial(texture, 7, 402);
    const void* geometry = geoset;
    HGrModel model = geoset ? GrModelCreate(1, &geometry, &material, nullptr, nullptr) : nullptr;
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    HandleCloseSafe(geoset);
    return model;
}

// Puts the arrow on the camera's eye for an observer and on the focus for a player, turned to the
// view direction. It runs on each tick and again just before drawing.
void GmMapWinArrowUpdate(CMapWindow* w) {
    if (!w->arrow)
        return;
    const bool observing = MissionCliIsObserver() != 0;
    MathVec2 at;
    if (observing) {
        MathVec3 eye, target;
        float fov;
        GmCamGetView(&eye, &target, &fov);
        at = w->camera->WorldToMap({eye.x, eye.y});
    } else {
        at = w->camera->GetFocus();
    }
    const MathVec3 d = GmCamGetTargetDelta(observing);
    float hx = d.x, hy = d.y;
    const float len2 = hx * hx + hy * hy;
    // The direction is brought to length 1, since the basis below would otherwise also scale the
    // arrow. A view straight up or down has no direction on the map, so (0, 1) is used, which
    // makes the basis the identity.
    if (len2 > 0) {
        const float r = 1.0f / sqrtf(len2);
        hx *= r;
        hy *= r;
    } else {
        hx = 0;
        hy = 1;
    }
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 pos = {at.x, -at.y, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &pos);
    const float r0[4] = {hy, hx, 0, 0}, r1[4] = {-hx, hy, 0, 0}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, r0, r1, r2);
    // Cancels the camera's zoom, so the arrow keeps its size on screen.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 1.0f / w->camera->GetZoom());
    GrModelStoreWorldTransform(w->arrow, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The opacity goes into the alpha byte over white: 0.5 * 1 * 255 is floored to 127, giving
    // 0x7FFFFFFF. It is clamped before the conversion because a float outside the range of the
    // integer type has no defined result.
    const float a = floorf(FrameGetOpacity(w->frameId) * w->arrowOpacity * 255);
    const uint32_t colour = (uint32_t)std::min(std::max(a, 0.0f), 255.0f) << 24 | 0xFFFFFF;
    GrModelSetColor(w->arrow, &colour);
}

void GmMapWinCreate(const FrameMsgHdr* hdr) {
    const unsigned frame = hdr->frameId;
    // The window is stored in the frame's slot, where GmMapWindowProc picks it up for later
    // messages. The camera comes next because each layer takes a pointer to it.
    CMapWindow* w = new CMapWindow;
    *hdr->param = w;
    s_gmMapWindows.push_back(w);
    w->frameId = frame;
    if (FrameTestStyles(frame, GM_MAP_WINDOW_STYLE_INSET))
        w->camera = new CMapCameraInset(frame);
    else
        w->camera = new CMapCameraFree(frame);
    CMapCamera* camera = w->camera;
    w->missionImage = GmMapTestMissionFlag();
    if (w->missionImage) {
        // The zoom has to be set before the image layer is built, since that layer's constructor
        // already reads it.
        camera->SetZoom(GM_MAP_ZOOM_MISSION_IMAGE);
        w->layers.Add(new CMapImageLayer(camera));
    } else {
        w->layers.Add(new CMapViewLayer(camera));
    }
    const bool flags = PartyCliGetFlagBit7() && PartyCliGetPartyList2Count(GMMAPWIN_PARTY_OWN) != 0;
    // The order of the layers matters twice: they are drawn from first to last, and clicks are
    // offered from last to first. Agents therefore lie on top of markers and are also hit before
    // them.
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST && (flags || CharCliGetHeroCount() != 0))
        w->layers.Add(new CMapFlagLayer(camera));
    w->layers.Add(new CMapMarkerLayer(camera, frame));
    if (MissionCliIsObserver())
        w->layers.Add(new CMapAgentLayer(camera, frame));
    // The wheel and the right button (button 2 here: 0 left, 1 middle).
    FrameSetMouseFlags(frame, FRAME_MOUSE_WHEEL | FRAME_MOUSE_BUTTON2, 0);
    const ConstMission* record = GmMapWinCurrentMission();
    if (record && record->nameTextId) {
        // inner holds the encoded title text that the outer call refers to, so it must live until
        // the whole title has been put together.
        TextWordArray inner;
        const wchar_t* title = TextEncodeIdArgs(GMMAPWIN_TEXT_TITLE_REGION, (unsigned)TEXT_PARAM_CODED1,
                                                TextEncodeIdToBuffer(&inner, GMMAPWIN_TEXT_TITLE),
                                                (unsigned)TEXT_PARAM_CODED1 + 1, TextEncodeId(record->nameTextId), 0u);
        FrameSetTitle(frame, title);
    } else {
        FrameSetTitle(frame, TextEncodeId(GMMAPWIN_TEXT_TITLE));
    }
    FrameSetMouseFlags(frame, 0x8, 0);
    FrameRegisterMessage(frame, FRAME_MSG_RENDER);
    for (unsigned id : s_gmMapWinMessages)
        FrameRegisterMessage(frame, id);
    w->arrow = GmMapWinBuildArrow(MissionCliIsObserver() != 0);
    GmMapWinArrowUpdate(w);
    // Moves there at once, so the map opens on the focus instead of gliding to it.
    camera->SetTarget(camera->GetFocus(), true);
}

void GmMapWinDestroy(const FrameMsgHdr* hdr) {
    CMapWindow* w = static_cast<CMapWindow*>(*hdr->param);
    // The slot is cleared before anything is taken apart, so a message that arrives meanwhile
    // finds no window and goes to FrameDefProc.
    if (!w)
        return;
    *hdr->param = nullptr;
    s_gmMapWindows.erase(std::remove(s_gmMapWindows.begin(), s_gmMapWindows.end(), w), s_gmMapWindows.end());
    HandleCloseSafe(w->arrow);
    // The layers go before the camera, because they hold a pointer to it.
    for (IMapLayer* layer : w->layers)
        layer->Destroy(1);
    w->layers.Clear();
    w->camera->Destroy();
    delete w;
}

// The step made for each rendered frame: it decides whether the camera follows the focus, then
// updates the layers and the arrow. The spring moves before the layers are updated, so they work
// with the centre that will be drawn.
void GmMapWinRenderTick(CMapWindow* w, float dt) {
    CMapCamera* camera = w->camera;
    const MathVec2 f = camera->GetFocus();
    const float dx = f.x - w->lastFocus.x, dy = f.y - w->lastFocus.y;
    // The limit is 0.02 map units squared, which keeps tiny jitter of the focus from counting as
    // movement.
    const bool moved = dx * dx + dy * dy > 0.0004f;
    w->lastFocus = f;
    // followHold is the time left in which the camera does not follow. It is stopped at exactly 0,
    // which the comparisons below depend on.
    if (w->followHold != 0)
        w->followHold = std::max(0.0f, w->followHold - dt);
    MathSpringDamp2(&camera->spring, dt);
    const bool observing = MissionCliIsObserver() != 0;
    // A drag suspends following. For an observer the hold is renewed to 6 as long as the drag
    // lasts; for a player it is set to 1 only while the focus moves, so a player standing still
    // keeps the dragged view until the next step.
    if (w->dragging) {
        if (observing)
            w->followHold = 6;
        else if (moved)
            w->followHold = 1.0f;
    } else if (observing) {
        // An observer's map moves only when the focus nears the edge. The margin is an eighth of
        // the shorter side: with 800 x 600 visible units it is 75, so the focus may stray 325
        // sideways and 225 up or down from the centre.
        const float z = camera->GetZoom();
        const float vw = camera->width / z, vh = camera->height / z, m = std::min(vw, vh) * 0.125f;
        const MathVec2 c = camera->Centre();
        const bool inside = f.x > c.x - vw / 2 + m && f.x < c.x + vw / 2 - m && f.y > c.y - vh / 2 + m &&
                            f.y < c.y + vh / 2 - m;
        if (!inside && w->followHold == 0)
            camera->SetTarget(f, false);
    } else if (moved && w->followHold == 0) {
        camera->SetTarget(f, false);
    }
    for (IMapLayer* layer : w->layers)
        layer->Update(dt);
    GmMapWinArrowUpdate(w);
}

void GmMapWinZoomChanged(CMapWindow* w) {
    for (IMapLayer* layer : w->layers)
        layer->OnZoomChanged();
}

void GmMapWinMouseButton(CMapWindow* w, const FrameMouseRecord* r) {
    CMapCamera* camera = w->camera;
    // Both modifier bits must be set, not just one. The click is then an order to move to that
    // place, and neither the layers nor dragging see it.
    if (MissionCliGetPlayerFlagBit2() && (r->modifiers & 0x6) == 0x6) {
        const MathVec2 world = camera->MapToWorld(camera->ScreenToMap(r->x, r->y));
        CharCliSendMoveToPoint(MapPoint{world.x, world.y, 0});
        return;
    }
    // From the topmost layer down; the first one that accepts the click ends the search. Only a
    // click on bare map starts a drag.
    for (unsigned i = w->layers.Count(); i-- > 0;)
        if (w->layers[i]->OnMouseButton(r))
            return;
    w->dragging = true;
    w->lastMouse[0] = r->x;
    w->lastMouse[1] = r->y;
    wchar_t path[3];
    ArchiveFileIdToPath(GM_MAP_FILE_DRAG_CURSOR, path);
    FrameSetCursorFile(w->frameId, path, 6, 6);
}

void GmMapWinMouseMove(CMapWindow* w, const FrameMouseRecord* r) {
    CMapCamera* camera = w->camera;
    // While dragging, the layers get no movement, so tips do not change under the moving map.
    if (!w->dragging) {
        for (IMapLayer* layer : w->layers)
            layer->OnMouseMove(r);
        return;
    }
    if (r->buttonState & 1) {
        // Both points are converted before the camera moves, since the conversion depends on the
        // centre. Adding their difference keeps the same map point under the mouse: from 200 to
        // 210 with centre 500 gives 490.
        const MathVec2 from = camera->ScreenToMap(w->lastMouse[0], w->lastMouse[1]);
        const MathVec2 to = camera->ScreenToMap(r->x, r->y);
        const MathVec2 c = camera->Centre();
        camera->SetTarget({c.x + from.x - to.x, c.y + from.y - to.y}, true);
    }
    if (r->buttonState & FRAME_MOUSE_BUTTON2) {     // the right button zooms
        // Moving over the full height is a change of 2 in y and so 0.5 in zoom. The layers are
        // told afterwards because their stored sizes depend on it.
        camera->SetZoom(camera->GetZoom() + (r->y - w->lastMouse[1]) * 0.25f);
        GmMapWinZoomChanged(w);
    }
    w->lastMouse[0] = r->x;
    w->lastMouse[1] = r->y;
}

// The world point of a drop position, and whether it lies on the map.
bool GmMapWinDropPoint(CMapWindow* w, float sx, float sy, MathVec2* world) {
    *world = w->camera->MapToWorld(w->camera->ScreenToMap(sx, sy));
    // The left and lower edges belong to the map, the right and upper ones do not. The point is
    // written in either case; the result tells whether it counts.
    const MapRect r = GmMapWinWorldRect();
    return world->x >= r.x0 && world->x < r.x1 && world->y >= r.y0 && world->y < r.y1;
}

// The inset's callout: a translucent wedge from its frame to the anchor.
void GmMapWinCallout(CMapWindow* w, const FrameContentRecord* rec) {
    const FrameRectF& c = rec->frameRect;
    const float L = c.x0 + 5, T = c.y0 + 4, R = c.x1 - 4, B = c.y1 + 3;
    FramePointF anchor = {w->anchor[0], w->anchor[1]}, a;
    // The anchor is given in the parent's coordinates and has to be in this frame's own before it
    // can be compared with the rectangle.
    FrameMapPoint(&a, FrameGetParentId(w->frameId), &anchor, w->frameId);
    // near is the corner on the anchor's side and far the opposite one, for each axis separately.
    // The wedge starts at the anchor and spans the edges that meet in the near corner.
    const float nearX = a.x >= (c.x0 + c.x1) / 2 ? R : L, farX = nearX == R ? L : R;
    const float nearY = a.y >= (c.y0 + c.y1) / 2 ? B : T, farY = nearY == B ? T : B;
    const float v[4][3] = {{a.x, a.y, 0}, {nearX, nearY, 0}, {farX, nearY, 0}, {nearX, farY, 0}};
    uint16_t idx[6];
    unsigned n = 0;
    // An anchor above or below gives a triangle to the horizontal edge, one to the side a triangle
    // to the vertical edge, and one off a corner gives both.
    if (a.y < T || a.y > B) {
        idx[n++] = 0, idx[n++] = 2, idx[n++] = 1;
    }
    if (a.x < L || a.x > R) {
        idx[n++] = 0, idx[n++] = 1, idx[n++] = 3;
    }
    if (!n)
        return;     // the anchor lies inside: no callout
    // The interface draws clockwise triangles (y up): turn the others.
    for (unsigned t = 0; t < n; t += 3) {
        const float* p0 = v[idx[t]];
        const float* p1 = v[idx[t + 1]];
        const float* p2 = v[idx[t + 2]];
        // A positive cross product means counterclockwise: (0, 0), (1, 0), (0, 1) gives 1.
        // Swapping two corners turns the triangle round without changing its shape.
        if ((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0]) > 0)
            std::swap(idx[t + 1], idx[t + 2]);
    }
    float vertices[12];
    memcpy(vertices, v, sizeof vertices);
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION, vertices, n, idx, 0);
    // Black with alpha 0x60, which is 96 of 255, a little over a third opaque.
    const uint32_t colour = 0x60000000u;
    HGrTexture texture = GrTextureCreateSolid(&colour);
    unsigned op = 7;
    const uint32_t layerFlags = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, GMMAPWIN_MATERIAL_FLAGS, 0);
    const void* geometry = geoset;
    HGrModel model = geoset ? GrModelCreate(1, &geometry, &material, nullptr, nullptr) : nullptr;
    if (model) {
        // A frame content model: the frame binds its transforms to it, and its
        // own world transform is the identity (a new model's is all zero,
        // which drew the callout nowhere).
        GrModelSetUserValue(model, FRAME_MODEL_TAG);
        GrModelSetFlags(model, FRAME_MODEL_FLAGS);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        // The frame takes the model over for its content, so the local handles can be closed
        // below.
        FrameSetContentModels(w->frameId, 1, &model, 0);
    }
    HandleCloseSafe(model);
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    HandleCloseSafe(geoset);
}

void GmMapWinDraw(CMapWindow* w) {
    // Each layer overwrites these three transforms through the camera, so they are saved once here
    // and taken back in reverse order at the end.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_WORLD);
    for (IMapLayer* layer : w->layers)
        layer->Draw();
    // A second pass over the layers, so that what must stay visible lies above the ordinary
    // drawing of each of them.
    for (IMapLayer* layer : w->layers)
        layer->DrawOver();
    if (!w->camera->MapRectIsEmpty() && w->arrow) {
        // The projection is loaded again because the layers before may have left other transforms.
        // The arrow is then placed anew, since the camera may have moved since the last tick.
        w->camera->ApplyProjection();
        GmMapWinArrowUpdate(w);
        GmMapWinRenderPlaced(w->arrow);
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

}  // namespace

// A linear search, enough for the few windows open at a time; null if no map window belongs to the
// frame.
CMapWindow* GmMapWindowFind(unsigned frameId) {
    for (CMapWindow* w : s_gmMapWindows)
        if (w->frameId == frameId)
            return w;
    return nullptr;
}

int GmMapWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned msg = hdr->msgId;
    // Answered before the checks below, because this question concerns the class and needs no
    // window.
    if (msg == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, nullptr, FRAME_STYLE_CLIP);
        return 1;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    if (msg == FRAME_MSG_CREATE) {
        GmMapWinCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    }
    CMapWindow* w = static_cast<CMapWindow*>(*hdr->param);
    // Covers messages before creation and after GmMapWinDestroy has cleared the slot. Below this
    // line w is valid until the destroy message is handled.
    if (!w)
        return FrameDefProc(hdr, param1, param2);
    // This range goes to each layer in turn, and each picks what concerns it. The default
    // procedure does not see these messages.
    if (msg >= GM_MAP_WINDOW_MSG_FIRST && msg <= GM_MAP_WINDOW_MSG_LAST) {
        for (unsigned i = 0; i < w->layers.Count(); ++i)
            w->layers[i]->OnUiMessage(msg, param1);
        return 1;
    }
    switch (msg) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // Only the inset has a callout to its anchor, and only the content layer of bit 0 carries
        // it.
        if (rec && !w->camera->IsFreeStanding() && (rec->layerMask & 1))
            GmMapWinCallout(w, rec);
        break;
    }
    case FRAME_MSG_DESTROY:
        GmMapWinDestroy(hdr);
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            GmMapWinMouseButton(w, r);
        return 1;
    case FRAME_MSG_DROP:
        if (const FrameDragRecord* r = reinterpret_cast<const FrameDragRecord*>(param1)) {
            MathVec2 world;
            // A drop outside the map is swallowed without a notification. The point handed over is
            // a local variable, so the receiver must copy it during the call.
            if (GmMapWinDropPoint(w, r->x, r->y, &world))
                FrameNotify(w->frameId, GM_MAP_WINDOW_NOTIFY_DROP, (uintptr_t)&world, 0);
        }
        return 1;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* r = reinterpret_cast<const FrameDragRecord*>(param1)) {
            if (r->kind == 0) {
                MathVec2 world;
                // Answers whether a drop would be accepted here, by the same test that the drop
                // itself uses.
                if (int* answer = reinterpret_cast<int*>(r->dropResult))
                    *answer = GmMapWinDropPoint(w, r->x, r->y, &world) ? 1 : 0;
                return 1;
            }
        }
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            GmMapWinMouseMove(w, r);
        return 1;
    case FRAME_MSG_BUTTON_UP:
        // Any button release ends the drag and gives back the cursor that GmMapWinMouseButton set.
        if (w->dragging) {
            w->dragging = false;
            FrameReleaseCursor(w->frameId);
        }
        return 1;
    case FRAME_MSG_WHEEL:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            // The wheel's movement arrives in the unsigned button field and may be negative, so it
            // is read as signed first. A value of 120 adds 0.5 to the zoom and -120 takes 0.5
            // away; without the cast, -120 would be a huge positive number.
            const float z = GmMapWinClampZoom(w->camera->GetZoom() + (float)(int32_t)r->button / 240.0f);
            if (GmContext* context = GmContextGet())
                context->worldMapZoom = z;
            w->camera->SetTarget(w->camera->Target(), true);
            GmMapWinZoomChanged(w);
        }
        return 1;
    case FRAME_MSG_CUSTOM_RENDER:
        GmMapWinDraw(w);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            w->width = w->camera->width = r->clientWidth;
            w->height = w->camera->height = r->clientHeight;
            // The clamping depends on the window's size, so the target is set again as soon as the
            // new size is stored.
            w->camera->SetTarget(w->camera->Target(), true);
        }
        break;
    // Only advances the window's state; the drawing is done in the custom render case. The message
    // then goes on to the default procedure as well.
    case FRAME_MSG_RENDER:
        if (const FrameRenderRecord* r = reinterpret_cast<const FrameRenderRecord*>(param1))
            GmMapWinRenderTick(w, r->elapsed);
        break;
    case GM_MAP_WINDOW_MSG_SET_ANCHOR:
        if (const float* p = reinterpret_cast<const float*>(param1)) {
            w->anchor[0] = p[0];
            w->anchor[1] = p[1];
            // The callout is built from the anchor while content is made, so the frame has to be
            // asked for new content.
            FrameInvalidate(w->frameId);
        }
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
