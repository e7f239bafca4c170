// World map.
//
// The frame keeps one CMapWorld in its class data slot.  The camera is a
// spring toward a target centre; the visible rectangle follows the centre
// and the detail blend m (1 detail, 0 overview) and is recomputed when
// marked invalid.  Tags are children 8 + mission, created and destroyed by
// the tag refresh (all missions of the world, or only those within a
// margin around the visible rectangle) and placed on their missions'
// locations after every change of the visible rectangle; they take clicks
// only in the idle states.
//
// Large worlds zoom: a short left click in the detail view zooms out when
// timer 1 fires (moving 3 pixels first pans instead), a click in the
// overview zooms in to the clicked point; both run 0.4 s with the eased
// blend and fade the tags out and back in.
//
// Travel goes out as the UI state machine's global UI messages, after
// which the close button is clicked half a second later.
#include "qv/ui/game/map/gmmapworld.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmapinfo.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/game/map/gmmapwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"

namespace {

// Child frames are stacked by the layer numbers passed to FrameSetLayer, not by values here: tags
// 0, arrow and inset 1, buttons and caption 2, info panel 3. The gaps, button width and edge at
// the end are pixels and turn into float where they meet frame sizes.
enum : unsigned {
    WORLDMAP_STR_CLOSE = 40,
    WORLDMAP_STR_LEAVE_HALL = 512,
    WORLDMAP_STR_INSET = 699,
    WORLDMAP_STR_CAPTION = 688,
    WORLDMAP_STR_CAPTION_OBSERVING = 689,
    WORLDMAP_STR_BREAK = 2,
    WORLDMAP_STR_HINT = 698,

    WORLDMAP_CLOSE_STYLES = 0x22100,
    WORLDMAP_BUTTON_STYLES = 0x20100,
    WORLDMAP_CAPTION_STYLES = 0x4100,
    WORLDMAP_TAG_STYLES = 0x100,
    WORLDMAP_INSET_STYLES = 0x1300,
    WORLDMAP_INSET_DLG_STYLES = 7,
    WORLDMAP_TEXT_STYLE = 8,
    WORLDMAP_MOUSE_FLAGS = 0x15,

    WORLDMAP_MAP_TYPE_GUILD_HALL = 4,
    WORLDMAP_FLAG_PORTS = 0x10000,
    WORLDMAP_FLAG_OWN_PICTURE = 0x40000,
    WORLDMAP_FLAG_VARIANT = 0x8000000,
    WORLDMAP_PLAYER_FLAG_MOVE = 0x8,
    WORLDMAP_RESTRICTED_WORLD = 3,
    WORLDMAP_CHAR_FLAG_11 = 11,
    WORLDMAP_KEY_MOVE_FLAGS = 41,
    WORLDMAP_KEY_INSET_FLAGS = 4,
    WORLDMAP_MODIFIERS_MOVE = 0x6,
    WORLDMAP_ARROW_TEX_FLAGS = 0x10,
    WORLDMAP_ARROW_TEX_OP = 7,
    // The texture's colour, its alpha times the control's: the map window's
    // arrow of the same art draws so.  (An added constant colour and an
    // added vertex alpha drew the art as an opaque white square.)
    WORLDMAP_ARROW_LAYER_FLAGS = 402,
    WORLDMAP_ARROW_MATERIAL_FLAGS = 0x3E0,
    WORLDMAP_MAP_ACCESS_VISIBLE = GM_MAP_ACCESS_SHOW | GM_MAP_ACCESS_QUEST,
    WORLDMAP_INSET_GAP = 28,
    WORLDMAP_INFO_GAP = 28,
    WORLDMAP_BUTTON_WIDTH = 120,
    WORLDMAP_EDGE = 4,
};

// WorldMapRefreshTags turns these pixels into map units with the current scale. At full detail one
// pixel is one map unit, so the margin is 200 by 100 units; when the rectangle shows 4 units per
// pixel it is 800 by 400.
const float WORLDMAP_MARGIN_X = 200.0f;       // pixels beyond the visible rectangle
const float WORLDMAP_MARGIN_Y = 100.0f;
// The fades are matched to the phase thresholds of the 0.4 s zoom: 0.08 s is 0.2 of the progress
// and 0.16 s is 0.4 of it. Zooming out fades over 0 to 0.2 and back over 0.6 to 1; zooming in
// fades over 0 to 0.4 and back over 0.8 to 1. Changing the zoom time or a threshold alone breaks
// this match.
const float WORLDMAP_FADE_SHORT = 0.08f;
const float WORLDMAP_FADE_LONG = 0.16f;
// Half the side, in map units, of the square around the character that is reported as newly
// explored. 5000 / 52.083332 gives 96 world units per map unit.
const float WORLDMAP_EXPLORED_HALF = 52.083332f;    // 5000 world units

// WorldMapCreate registers each id on the frame. The tick is answered in GmMapWorldProc's switch,
// while ids from 0x10000000 up go to WorldMapUiMessage, so a new id needs an entry here and a case
// there.
const unsigned s_worldMapMessages[] = {
    FRAME_MSG_TICK,          0x1000008E, 0x100000C9, 0x100000CA, 0x100000D9, 0x100000CB,
    CHAR_UI_CHALLENGE_SET,   0x1000014B, CHAR_UI_CHALLENGE_MOVED, CHAR_UI_CHALLENGE_CURRENT,
    CHAR_UI_CHALLENGE_REMOVED,
};

// Lookup list for GmMapWorldGet. It does not own the maps: WorldMapCreate adds an entry, and
// WorldMapDestroy takes it out before deleting the object.
std::vector<CMapWorld*> s_worldMaps;
// Shared by all world maps and kept after one is closed, so a map opened while the agent is not
// valid still gets a position. The starting value (0, 0) is what WorldMapCreate reads as an
// unknown position.
MathVec2 s_worldMapLastFocus = {0, 0};      // the last point the character was seen at

// A rectangle with no width or no height counts as empty. That includes the single-point rectangle
// WorldMapCreate builds for a mission without a rectangle of its own, so such a mission gets no
// visible arrow.
bool WorldMapRectEmpty(const GmMapRect& r) { return !(r.x0 < r.x1) || !(r.y0 < r.y1); }

unsigned WorldMapChild(const CMapWorld* w, unsigned code) { return FrameGetChild(w->frameId, code); }

// Returns null when the mission id is out of range, so callers have to test the result before
// reading the record.
const ConstMission* WorldMapCurrentMission() {
    const unsigned mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
}

// ---- coordinates --------------------------------------------------------------------

MathVec2 WorldMapToPixels(const CMapWorld* w, const MathVec2& p) {
    const GrRect& r = w->visible;
    const float rw = r.x1 - r.x0, rh = r.y1 - r.y0;
    // An empty rectangle would divide by zero below.
    if (rw <= 0 || rh <= 0)
        return {0, 0};
    return {(p.x - r.x0) / rw * w->width, (1 - (p.y - r.y0) / rh) * w->height};
}

// The inverse of WorldMapToPixels, with the same need for an up-to-date rectangle and a frame size
// that is not zero. In the example there, pixel (100, 150) leads back to (150, 125).
MathVec2 WorldMapFromPixels(const CMapWorld* w, float px, float py) {
    const GrRect& r = w->visible;
    return {r.x0 + px / w->width * (r.x1 - r.x0), r.y0 + (1 - py / w->height) * (r.y1 - r.y0)};
}

// Blends centre and size between detail, where one pixel is one map unit around the spring's
// position, and overview, where v units per pixel fit the bounds to the shorter frame side. For an
// 800 by 600 frame and bounds 3000 by 2400, v = 2400 / 600 = 4: the width is 800 at m = 1, 3200 at
// m = 0 and 2000 at m = 0.5. The longer side need not match the bounds.
void WorldMapComputeVisible(CMapWorld* w) {
    const float W = w->width, H = w->height;
    const float bx0 = (float)w->bounds.x0, by0 = (float)w->bounds.y0;
    const float bx1 = (float)w->bounds.x1, by1 = (float)w->bounds.y1;
    const float v = W < H ? (bx1 - bx0) / W : (by1 - by0) / H;
    const float m = w->m, o = 1 - m;
    const float cx = w->spring.current[0] * m + (bx0 + bx1) / 2 * o;
    const float cy = w->spring.current[1] * m + (by0 + by1) / 2 * o;
    const float hw = (W * v * o + W * m) / 2, hh = (H * m + H * v * o) / 2;
    w->visible = {cx - hw, cy - hh, cx + hw, cy + hh};
    w->visibleValid = true;
}

// Recomputes only after visibleValid was cleared, so code that changes m, the spring or the frame
// size must clear the flag or call WorldMapComputeVisible itself. The result refers to w->visible
// and changes with the next computation.
const GrRect& WorldMapVisible(CMapWorld* w) {
    if (!w->visibleValid)
        WorldMapComputeVisible(w);
    return w->visible;
}

// Keeps the detail rectangle inside the bounds, using half the frame size directly because detail
// shows one unit per pixel. For a width of 800 and bounds 0 to 3000, a target x of 100 becomes 400
// and one of 2900 becomes 2600. An axis on which the frame is at least as large as the bounds is
// centred instead.
MathVec2 WorldMapClamp(const CMapWorld* w, const MathVec2& t) {
    const float bx0 = (float)w->bounds.x0, by0 = (float)w->bounds.y0;
    const float bx1 = (float)w->bounds.x1, by1 = (float)w->bounds.y1;
    MathVec2 c;
    c.x = w->width < bx1 - bx0 ? std::max(std::min(t.x, bx1 - w->width / 2), bx0 + w->width / 2) : (bx0 + bx1) / 2;
    c.y = w->height < by1 - by0 ? std::max(std::min(t.y, by1 - w->height / 2), by0 + w->height / 2)
                                : (by0 + by1) / 2;
    return c;
}

// Takes any point and stores it clamped. Without immediate, the spring carries the centre there
// over the following ticks; with it, the centre jumps and the velocity is cleared, as leftover
// speed would push the camera off the new point on the next tick.
void WorldMapSetTarget(CMapWorld* w, const MathVec2& t, bool immediate) {
    const MathVec2 c = WorldMapClamp(w, t);
    w->spring.target[0] = c.x;
    w->spring.target[1] = c.y;
    if (immediate) {
        w->spring.current[0] = c.x;
        w->spring.current[1] = c.y;
        w->spring.velocity[0] = w->spring.velocity[1] = 0;
    }
    w->visibleValid = false;
}

void WorldMapSetCursor(CMapWorld* w, unsigned fileId) {
    wchar_t path[3];
    ArchiveFileIdToPath(fileId, path);
    FrameSetCursorFile(w->frameId, path, GM_MAP_WORLD_CURSOR_HOT, GM_MAP_WORLD_CURSOR_HOT);
}

// The character's point in map units.
MathVec2 WorldMapFocus(const CMapWorld* w) {
    // An observer has no character to follow; WorldMapCreate takes (0, 0) as an unknown point.
    if (MissionCliIsObserver())
        return {0, 0};
    // An area outside the world's bounds cannot place the agent on this map, so the mission's own
    // location stands in for it. The point stays (0, 0) if the mission id is out of range.
    if (w->outsideBounds) {
        MathVec2 p = {0, 0};
        const unsigned mission = MissionCliGetMissionId();
        if (mission < MISSIONS)
            GmMapGetMissionLocation(&p, mission);
        return p;
    }
    // Without a valid agent the stored point is left alone and returned, so the arrow stays where
    // it last was instead of jumping.
    const uint32_t agent = CharCliGetControlledAgent();
    if (agent && AgentViewIsAgentValid(agent)) {
        MathVec3 at = {0, 0, 0};
        AgentViewGetPosition(&at, agent);
        GmMapWorldToMap(&s_worldMapLastFocus, w->areaRect, MathVec2{at.x, at.y});
    }
    return s_worldMapLastFocus;
}

// ---- tags -------------------------------------------------------------------------------

bool WorldMapOverviewFlag(const CMapWorld* w) {
    return w->state == MAP_WORLD_STATE_OVERVIEW || (w->state == MAP_WORLD_STATE_ZOOM_IN && w->phase == 2) ||
           (w->state == MAP_WORLD_STATE_ZOOM_OUT && (w->phase == 1 || w->phase == 2));
}

bool WorldMapTagsEnabled(const CMapWorld* w) {
    return w->state != MAP_WORLD_STATE_PAN && w->state != MAP_WORLD_STATE_PAN_UNUSED &&
           w->state != MAP_WORLD_STATE_ZOOM_IN && w->state != MAP_WORLD_STATE_ZOOM_OUT;
}

// Walks the world's mission list and looks each tag up by its child code, so no separate tag list
// has to be kept in step with creation and destruction. Missions that have no tag at the moment
// are passed over, and a null list calls nothing.
template <class F>
void WorldMapForEachTag(const CMapWorld* w, F f) {
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(w->world, &count);
    for (unsigned i = 0; missions && i < count; ++i)
        if (missions[i] < MISSIONS)
            if (unsigned tag = WorldMapChild(w, GM_MAP_WORLD_CHILD_TAG_FIRST + missions[i]))
                f(tag, missions[i]);
}

// Centres the tag on its mission and rounds down to whole pixels: at x = 100 a tag 25 wide starts
// at floor(87.5) = 87. The visible rectangle must be up to date, since only WorldMapToPixels is
// called here.
void WorldMapPlaceTag(CMapWorld* w, unsigned tag, unsigned mission) {
    if (!tag) {
        AssertFail("locationTagFrameId", __FILE__, __LINE__);
        return;
    }
    MathVec2 at;
    GmMapGetMissionLocation(&at, mission);
    const MathVec2 px = WorldMapToPixels(w, at);
    const FrameSizeF dims = FrameCalcDims(tag, nullptr);
    const FramePointF pos = {floorf(px.x - dims.w / 2), floorf(px.y - dims.h / 2)};
    FrameSetPlacementEx(tag, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

void WorldMapPlaceTags(CMapWorld* w) {
    // Called for its side effect: WorldMapPlaceTag reads the stored rectangle without checking
    // whether it is valid.
    WorldMapVisible(w);
    WorldMapForEachTag(w, [w](unsigned tag, unsigned mission) { WorldMapPlaceTag(w, tag, mission); });
}

// Pushes the look and the enabled state that follow from the map's current state and phase. A tag
// does not pick these up by itself, which is why new tags get this call as well.
void WorldMapUpdateTag(const CMapWorld* w, unsigned tag) {
    FrameSendMessage(tag, GM_MAP_TAG_MSG_SET_OVERVIEW, WorldMapOverviewFlag(w) ? 1 : 0, 0);
    FrameEnable(tag, WorldMapTagsEnabled(w) ? 1 : 0);
}

void WorldMapUpdateTags(const CMapWorld* w) {
    WorldMapForEachTag(w, [w](unsigned tag, unsigned) { WorldMapUpdateTag(w, tag); });
}

void WorldMapFadeTags(const CMapWorld* w, float from, float to, float seconds) {
    WorldMapForEachTag(w, [=](unsigned tag, unsigned) { FrameFadeOpacity(tag, from, to, seconds, 0); });
}

// Brings the set of tags in line with what is wanted: missing ones are created, and unwanted ones
// destroyed. With visibleOnly, a tag outside the margin counts as unwanted, so panning both adds
// and removes tags; without it, the whole world's missions are considered.
void WorldMapRefreshTags(CMapWorld* w, bool visibleOnly) {
    // Before the first size message there is no frame size to divide by; WorldMapSize refreshes
    // the tags once there is one.
    if (!w->sized)
        return;
    const GrRect& r = WorldMapVisible(w);
    const float mx = WORLDMAP_MARGIN_X / w->width * (r.x1 - r.x0);
    const float my = WORLDMAP_MARGIN_Y / w->height * (r.y1 - r.y0);
    const GrRect margin = {r.x0 - mx, r.y0 - my, r.x1 + mx, r.y1 + my};
    TArray<uint32_t> ports{8};
    GmMapGetWorldPorts(w->world, &ports);
    const bool hasPorts = ports.Count() != 0;
    // In world 3, without flag 11 and without ports, GmMapWorldTagWanted lets only guild halls
    // through.
    const bool restricted = w->world == WORLDMAP_RESTRICTED_WORLD && !CharCliIsControlledFlag11() && !hasPorts;
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(w->world, &count);
    for (unsigned i = 0; missions && i < count; ++i) {
        const unsigned mission = missions[i];
        if (!(mission < MISSIONS))
            continue;
        bool wanted = GmMapWorldTagWanted(mission, hasPorts, restricted);
        if (wanted && visibleOnly) {
            MathVec2 at;
            GmMapGetMissionLocation(&at, mission);
            // The test is half-open: a point on the left or top edge is inside, one on the right
            // or bottom edge is not.
            wanted = at.x >= margin.x0 && at.x < margin.x1 && at.y >= margin.y0 && at.y < margin.y1;
        }
        const unsigned code = GM_MAP_WORLD_CHILD_TAG_FIRST + mission;
        unsigned tag = WorldMapChild(w, code);
        if (wanted && !tag) {
            // The mission id itself travels in the pointer-sized create parameter; it is not an
            // address. The child code also holds the mission, as the first tag code plus the id.
            tag = FrameCreate(w->frameId, WORLDMAP_TAG_STYLES, code, GmMapLocationMarkerProc,
                              reinterpret_cast<void*>((uintptr_t)mission), nullptr);
            // A tag that could not be created is skipped; as no child exists for it, the next
            // refresh tries again.
            if (!tag)
                continue;
            FrameSetLayer(tag, 0);
            // A tag may be created during a zoom or a pan, so it gets its look, enabled state and
            // place at once rather than waiting for the next pass over the tags.
            WorldMapUpdateTag(w, tag);
            WorldMapPlaceTag(w, tag, mission);
        } else if (!wanted && tag) {
            FrameDestroy(tag);
        }
    }
}

// ---- arrow, inset, markers ------------------------------------------------------------

void WorldMapUpdateArrow(CMapWorld* w) {
    const MathVec2 f = WorldMapFocus(w);
    if (w->view)
        w->view->SetFocus(f);
    const unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW);
    if (!arrow || WorldMapRectEmpty(w->areaRect))
        return;
    WorldMapVisible(w);
    const MathVec2 px = WorldMapToPixels(w, f);
    const FramePointF pos = {px.x - GM_MAP_WORLD_ARROW_SIZE / 2, px.y - GM_MAP_WORLD_ARROW_SIZE / 2};
    FrameSetPosition(arrow, &pos);
    // The camera's direction on the ground is scaled to length 1 and becomes the turn of the
    // image. A camera with no horizontal part would divide by zero, so (0, 1) is used, which
    // leaves the image unturned. For (1, 0) the formulas give u' = v and v' = 1 - u, a quarter
    // turn that keeps (0.5, 0.5) in place.
    MathVec3 d = GmCamGetTargetDelta(false);
    float hx = d.x, hy = d.y;
    const float len2 = hx * hx + hy * hy;
    if (len2 > 0) {
        const float r = 1.0f / sqrtf(len2);
        hx *= r;
        hy *= r;
    } else {
        hx = 0;
        hy = 1;
    }
    // u' = hy u + hx v + (1 - hy - hx) / 2, v' = -hx u + hy v + (1 + hx - hy) / 2: a turn about (0.5, 0.5).
    CtlImgTransform t = {0, {{hy, -hx, 0, 0}, {hx, hy, 0, 0}, {(1 - hy - hx) / 2, (1 + hx - hy) / 2, 1, 0}}};
    const CtlImgTransforms transforms = {1, &t};
    FrameSendMessage(arrow, CTL_IMG_MSG_SET_TRANSFORMS, reinterpret_cast<uintptr_t>(&transforms), 0);
}

MathVec2 WorldMapAreaPoint() {
    const ConstMission* record = WorldMapCurrentMission();
    if (!record)
        return {0, 0};
    return {(float)record->mapPosition[0], (float)record->mapPosition[1]};
}

// Converts the size of the loaded map to map units and lets GmMapWorldInsetRect choose the place
// beside the area's point. The bounds come from the current mission's world, not from w->world,
// and stay all zero when the mission or its world is out of range.
GmMapRect WorldMapInsetMapRect() {
    MapRect world = {0, 0, 0, 0};
    MapGetRect(&world);
    const float aw = std::max(0.0f, (world.x1 - world.x0) / GM_MAP_WORLD_UNITS);
    const float ah = std::max(0.0f, (world.y1 - world.y0) / GM_MAP_WORLD_UNITS);
    const unsigned mission = MissionCliGetMissionId();
    GmMapRect bounds = {};
    if (mission < MISSIONS) {
        const ConstMission* record = ConstMissionGet(mission);
        if (record->world < WORLD_MAP_WORLDS) {
            const ConstWorld* cw = ConstWorldGet(record->world);
            bounds = {cw->offsetX, cw->offsetY, cw->offsetX + cw->width, cw->offsetY + cw->height};
        }
    }
    return GmMapWorldInsetRect(WorldMapAreaPoint(), aw, ah, bounds);
}

// Map y grows downward, so the corner (x0, y0) is the top left on screen and (x1, y1) the bottom
// right; the lower left corner of the frame is therefore a.x with b.y. Each side is held to at
// least one pixel so that a tiny area still gives a usable frame. The anchor is the area's own
// point in pixels.
void WorldMapUpdateInset(CMapWorld* w) {
    const unsigned inset = WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET);
    if (!inset)
        return;
    WorldMapVisible(w);
    const GmMapRect r = WorldMapInsetMapRect();
    const MathVec2 a = WorldMapToPixels(w, {(float)r.x0, (float)r.y0});
    const MathVec2 b = WorldMapToPixels(w, {(float)r.x1, (float)r.y1});
    const FramePointF pos = {a.x, b.y};
    const FrameSizeF size = {std::max(1.0f, b.x - a.x), std::max(1.0f, a.y - b.y)};
    FrameSetPlacementEx(inset, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    const MathVec2 anchor = WorldMapToPixels(w, WorldMapAreaPoint());
    const float words[2] = {anchor.x, anchor.y};
    FrameSendMessage(inset, GM_MAP_WINDOW_MSG_SET_ANCHOR, reinterpret_cast<uintptr_t>(words), 0);
}

// The arrow is hidden while the inset is open, and WorldMapCloseInset brings it back. The stored
// preference makes WorldMapCreate open the inset again next time.
void WorldMapOpenInset(CMapWorld* w) {
    if (WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET))
        return;
    if (unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW))
        FrameShow(arrow, 0);
    const unsigned inset =
        FrameCreate(w->frameId, WORLDMAP_INSET_STYLES, GM_MAP_WORLD_CHILD_INSET, GmMapWindowProc, nullptr, L"Inset");
    if (inset) {
        FramePushClass(inset, UiCtlDlgProc, WORLDMAP_INSET_DLG_STYLES);
        FrameSetLayer(inset, 1);
    }
    WorldMapUpdateInset(w);
    PrefSetFlag(GM_MAP_WORLD_PREF_INSET, 1);
    const GmMapRect r = WorldMapInsetMapRect();
    const MathVec2 centre = {((float)r.x0 + (float)r.x1) / 2, ((float)r.y0 + (float)r.y1) / 2};
    const GrRect& v = WorldMapVisible(w);
    // The camera moves only if the inset's centre is out of sight and not already the camera's
    // centre. The spring takes it there, so the map glides instead of jumping.
    const bool visible = centre.x >= v.x0 && centre.x < v.x1 && centre.y >= v.y0 && centre.y < v.y1;
    const bool current = centre.x == w->spring.current[0] && centre.y == w->spring.current[1];
    if (!visible && !current)
        WorldMapSetTarget(w, centre, false);
}

void WorldMapCloseInset(CMapWorld* w) {
    if (unsigned inset = WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET))
        FrameDestroy(inset);
    // The arrow comes back only when the area has a rectangle to place the character in.
    if (unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW))
        FrameShow(arrow, WorldMapRectEmpty(w->areaRect) ? 0 : 1);
    PrefSetFlag(GM_MAP_WORLD_PREF_INSET, 0);
}

void WorldMapToggleInset(CMapWorld* w) {
    if (WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET))
        WorldMapCloseInset(w);
    else
        WorldMapOpenInset(w);
}

// Hides rather than destroys, so an inset that was open before zooming out is there again, with
// its preference untouched, when the zoom in ends.
void WorldMapShowInset(CMapWorld* w, bool show) {
    if (unsigned inset = WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET))
        FrameShow(inset, show ? 1 : 0);
    if (unsigned button = WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET_BUTTON))
        FrameShow(button, show ? 1 : 0);
}

// Infinity in x marks a point that is not set; y is not looked at, so an unset point must carry it
// in x.
bool WorldMapIsSet(const MathVec2& p) { return !isinf(p.x); }

// A quest aimed at the current mission, or at no mission (MISSIONS), yields one marker at the
// converted point. A quest aimed at another mission yields two: m1 at the quest's location for
// that mission and m0 at the converted point.
void WorldMapSetQuestMarkers(CMapWorld* w, uint32_t quest, const MathVec2& worldPoint, uint32_t mission) {
    const MathVec2 unset = {INFINITY, INFINITY};
    MathVec2 converted = unset;
    if (WorldMapIsSet(worldPoint))
        GmMapWorldToMap(&converted, w->areaRect, worldPoint);
    MathVec2 m0 = unset, m1 = unset;
    if (mission == MISSIONS || mission == MissionCliGetMissionId()) {
        m1 = converted;
    } else {
        GmMapGetQuestLocation(&m1, w->areaRect, mission);
        m0 = converted;
    }
    if (w->view)
        w->view->SetMarkers((int)quest, m0, m1);
    // GmMapWorldTagWanted also accepts missions for their quest access, so the set of tags is
    // checked again across the whole world and not just near the visible rectangle.
    WorldMapRefreshTags(w, false);
}

// ---- travel -----------------------------------------------------------------------

void WorldMapTravel(CMapWorld* w, unsigned mission, uint32_t v0, uint32_t v1, uint32_t v2, bool followSuccessor) {
    if (!(mission < MISSIONS)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMapWorld: travel to mission %u refused", mission);
        return;
    }
    const ConstMission* record = ConstMissionGet(mission);
    // Replaces a variant mission by its related one, a single step without following a chain. The
    // flag and type tests below then apply to the replacement. The mission dialog passes false, so
    // its choice is used as it is.
    if (followSuccessor && (record->flags & WORLDMAP_FLAG_VARIANT)) {
        if (!(record->relatedMission < MISSIONS)) {
            AssertFail("MISSIONS != testMissionData.successor", __FILE__, __LINE__);
            return;
        }
        mission = record->relatedMission;
        record = ConstMissionGet(mission);
    }
    if (record->flags & WORLDMAP_FLAG_PORTS)
        return;
    // A guild hall is addressed by the guild's context record, not by mission and district, so it
    // goes out as a different message and the three values are not used.
    if (record->type == WORLDMAP_MAP_TYPE_GUILD_HALL) {
        FrameBroadcastMessage(UI_MSG_PLAY_LOCATION, 0, reinterpret_cast<uintptr_t>(GuildCliGetContextRecord()));
    } else {
        const uint32_t words[4] = {mission, v0, v1, v2};
        FrameBroadcastMessage(UI_MSG_CHANGE_DISTRICT, 0, reinterpret_cast<uintptr_t>(words));
    }
    if (FrameIsValid(w->frameId))
        FrameSetTimer(w->frameId, GM_MAP_WORLD_TIMER_CLOSE, GM_MAP_WORLD_CLOSE_SECONDS);
}

// Opens the travel panel for a clicked tag. The mission variable starts at MISSIONS, so a tag that
// leaves it untouched is refused like a mission without travel access.
void WorldMapOpenInfo(CMapWorld* w, unsigned tag) {
    uint32_t mission = MISSIONS;
    FrameSendMessage(tag, GM_MAP_TAG_MSG_GET_MISSION, 0, reinterpret_cast<uintptr_t>(&mission));
    if (!(mission < MISSIONS) || !(GmMapGetMissionAccess(mission) & GM_MAP_ACCESS_TRAVEL))
        return;
    // A click on another tag replaces the panel, since only one child can be found under this
    // code.
    if (unsigned old = WorldMapChild(w, GM_MAP_WORLD_CHILD_INFO))
        FrameDestroy(old);
    const ConstMission* record = ConstMissionGet(mission);
    WorldMapVisible(w);
    const MathVec2 px = WorldMapToPixels(w, {(float)record->mapPosition[0], (float)record->mapPosition[1]});
    GmMapInfoCreate create = {mission, px.x, px.y};
    const unsigned info = FrameCreate(w->frameId, 0, GM_MAP_WORLD_CHILD_INFO, GmMapInfoProc, &create, L"MapInfo");
    if (!info)
        return;
    FrameSetLayer(info, 3);
    const FrameSizeF dims = FrameCalcDims(info, nullptr);
    // The panel opens toward the middle of the frame, so it tends to stay inside. In a frame 800
    // wide, a point at x = 100 puts it at 128; a point at 700 with a panel 200 wide puts it at 700
    // - 200 - 28 = 472.
    const FramePointF pos = {px.x < w->width / 2 ? px.x + WORLDMAP_INFO_GAP : px.x - dims.w - WORLDMAP_INFO_GAP,
                             px.y < w->height / 2 ? px.y + WORLDMAP_INFO_GAP : px.y - dims.h - WORLDMAP_INFO_GAP};
    FrameSetPlacementEx(info, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// ---- states -------------------------------------------------------------------------

void WorldMapStartPan(CMapWorld* w) {
    w->state = MAP_WORLD_STATE_PAN;
    if (unsigned info = WorldMapChild(w, GM_MAP_WORLD_CHILD_INFO))
        FrameDestroy(info);
    WorldMapUpdateTags(w);
    wchar_t path[3];
    ArchiveFileIdToPath(GM_MAP_FILE_DRAG_CURSOR, path);
    FrameSetCursorFile(w->frameId, path, 6, 6);
}

// After a change of the blend or the centre during the animations.
void WorldMapAfterStep(CMapWorld* w) {
    if (w->view)
        w->view->SetDetailBlend(w->m);
    // Computed directly and not through WorldMapVisible, because the zoom steps change m without
    // clearing visibleValid and the old rectangle would be reused.
    WorldMapComputeVisible(w);
    const GrRect& r = w->visible;
    if (w->view)
        w->view->SetMarkerScale(std::min(1.0f, (r.x1 - r.x0) / w->width));
    WorldMapPlaceTags(w);
    WorldMapUpdateArrow(w);
    WorldMapUpdateInset(w);
    if (w->view)
        w->view->SetViewRect(r);
}

// Tags are created for the whole world first, since the growing rectangle soon shows missions
// beyond the margin. Only then are they disabled and faded, so the new ones take part in both.
void WorldMapZoomOut(CMapWorld* w) {
    w->state = MAP_WORLD_STATE_ZOOM_OUT;
    w->progress = 0;
    w->phase = 0;
    WorldMapShowInset(w, false);
    WorldMapRefreshTags(w, false);
    WorldMapUpdateTags(w);
    WorldMapFadeTags(w, 1, 0, WORLDMAP_FADE_SHORT);
    if (unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW))
        FrameFadeOpacity(arrow, 1, 0, WORLDMAP_FADE_SHORT, 0);
    if (unsigned info = WorldMapChild(w, GM_MAP_WORLD_CHILD_INFO)) {
        FrameFadeOpacity(info, 1, 0, WORLDMAP_FADE_SHORT, 0);
        FrameEnable(info, 0);
    }
}

// The camera can jump to the clicked point without a visible jump: at m = 0 the spring's position
// has no weight in the rectangle and gains it only as m grows. WorldMapSetTarget clamps the point,
// so a click near the edge ends with the map's edge at the frame's edge.
void WorldMapZoomIn(CMapWorld* w, const MathVec2& clicked) {
    w->state = MAP_WORLD_STATE_ZOOM_IN;
    w->phase = 2;
    w->progress = 0;
    WorldMapUpdateTags(w);
    if (clicked.x != w->spring.current[0] || clicked.y != w->spring.current[1])
        WorldMapSetTarget(w, clicked, true);
    if (w->view) {
        const float cx = w->spring.current[0], cy = w->spring.current[1];
        // The view is given the rectangle the zoom will end on, one unit per pixel around the new
        // centre, before the animation reaches it.
        w->view->SetVisibleArea(
            GrRect{cx - w->width / 2, cy - w->height / 2, cx + w->width / 2, cy + w->height / 2});
    }
    WorldMapFadeTags(w, 1, 0, WORLDMAP_FADE_LONG);
}

// A step of 0.1 s adds 0.1 / 0.4 = 0.25 to the progress. The phase runs 2, 1, 0, and the two tests
// follow each other without an else, so a long frame can pass both thresholds in one call and no
// tag change or fade is skipped.
void WorldMapZoomInStep(CMapWorld* w, float dt) {
    w->progress += dt / GM_MAP_WORLD_ZOOM_SECONDS;
    if (w->phase == 2 && w->progress >= 0.4f) {
        w->phase = 1;
        WorldMapUpdateTags(w);
    }
    if (w->phase == 1 && w->progress >= 0.8f) {
        WorldMapFadeTags(w, 0, 1, WORLDMAP_FADE_SHORT);
        if (unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW))
            FrameFadeOpacity(arrow, 0, 1, WORLDMAP_FADE_SHORT, 0);
        w->phase = 0;
        WorldMapUpdateTags(w);
    }
    if (w->progress >= 1) {
        // The state becomes detail before WorldMapUpdateTags, or the tags would stay disabled.
        // Setting m to 1 and clearing the flag before the refresh makes it use the final
        // rectangle, and tags beyond the margin are dropped.
        w->state = MAP_WORLD_STATE_DETAIL;
        WorldMapShowInset(w, true);
        w->m = 1;
        w->visibleValid = false;
        WorldMapRefreshTags(w, true);
        WorldMapUpdateTags(w);
        WorldMapSetCursor(w, GM_MAP_WORLD_CURSOR_ZOOM_OUT);
    } else {
        w->m = GmMapWorldEase(w->progress);
    }
    WorldMapAfterStep(w);
}

// The mirror of WorldMapZoomInStep: the phase runs 0, 1, 2 and the ease is fed the remaining part.
// At progress 0.25, m is the ease of 0.75, about 0.84; at the end m is set to exactly 0 so no
// rounding is left in the overview.
void WorldMapZoomOutStep(CMapWorld* w, float dt) {
    w->progress += dt / GM_MAP_WORLD_ZOOM_SECONDS;
    if (w->phase == 0 && w->progress >= 0.2f) {
        w->phase = 1;
        WorldMapUpdateTags(w);
    }
    if (w->phase == 1 && w->progress >= 0.6f) {
        WorldMapFadeTags(w, 0, 1, WORLDMAP_FADE_LONG);
        w->phase = 2;
        WorldMapUpdateTags(w);
    }
    if (w->progress >= 1) {
        w->state = MAP_WORLD_STATE_OVERVIEW;
        w->m = 0;
        WorldMapUpdateTags(w);
        WorldMapSetCursor(w, GM_MAP_WORLD_CURSOR_ZOOM_IN);
    } else {
        w->m = GmMapWorldEase(1 - w->progress);
    }
    WorldMapAfterStep(w);
}

void WorldMapTick(CMapWorld* w, float dt) {
    // Tested before the spring moves, so the step that lands exactly on the target still marks the
    // rectangle for a new computation.
    if (w->spring.target[0] != w->spring.current[0] || w->spring.target[1] != w->spring.current[1])
        w->visibleValid = false;
    MathSpringDamp2(&w->spring, dt);
    if (!w->visibleValid) {
        WorldMapComputeVisible(w);
        if (w->view) {
            w->view->SetVisibleArea(w->visible);
            w->view->SetViewRect(w->visible);
        }
        WorldMapRefreshTags(w, true);
        WorldMapPlaceTags(w);
    }
    // The zoom steps place the arrow and inset themselves through WorldMapAfterStep, and panning
    // does so on each mouse move, so only the detail state needs it here.
    if (w->state == MAP_WORLD_STATE_DETAIL) {
        WorldMapUpdateArrow(w);
        WorldMapUpdateInset(w);
    } else if (w->state == MAP_WORLD_STATE_ZOOM_IN) {
        WorldMapZoomInStep(w, dt);
    } else if (w->state == MAP_WORLD_STATE_ZOOM_OUT) {
        WorldMapZoomOutStep(w, dt);
    }
    if (w->view) {
        w->view->Update(dt);
        // The view is drawn by this frame's custom render and not as a child, so the frame's
        // opacity is handed to it on each tick.
        w->view->SetTransparency(FrameGetOpacity(w->frameId));
    }
}

// ---- input --------------------------------------------------------------------------

MathVec2 WorldMapMousePixels(const CMapWorld* w, const FrameMouseRecord* r) {
    return {(r->x + 1) / 2 * w->width, (r->y + 1) / 2 * w->height};
}

// A left press on a large world decides nothing yet: it stores the point and starts the timer.
// WorldMapMouseMove may cancel the timer and pan; otherwise the zoom out starts when it fires.
// Button 2 pans at once, on small worlds too.
void WorldMapMouseButton(CMapWorld* w, const FrameMouseRecord* r) {
    const MathVec2 px = WorldMapMousePixels(w, r);
    if (w->state == MAP_WORLD_STATE_DETAIL) {
        if (r->button == 0 && w->large) {
            w->press[0] = px.x;
            w->press[1] = px.y;
            FrameSetTimer(w->frameId, GM_MAP_WORLD_TIMER_ZOOM_OUT, GM_MAP_WORLD_CLICK_SECONDS);
        } else if (r->button == 2) {
            WorldMapStartPan(w);
        }
    } else if (w->state == MAP_WORLD_STATE_OVERVIEW && r->button == 0) {
        // The pixel is turned into a map point with the overview's rectangle, so that rectangle
        // must be current before the zoom begins to change it.
        WorldMapVisible(w);
        WorldMapZoomIn(w, WorldMapFromPixels(w, px.x, px.y));
    }
}

void WorldMapMouseMove(CMapWorld* w, const FrameMouseRecord* r) {
    const MathVec2 px = WorldMapMousePixels(w, r);
    // Infinity means that no move has been seen yet. Without this, the first difference between
    // two mouse positions would be infinite.
    if (isinf(w->lastMouse[0])) {
        w->lastMouse[0] = px.x;
        w->lastMouse[1] = px.y;
        // A press before the first move keeps its own position.
        if (isinf(w->press[0])) {
            w->press[0] = px.x;
            w->press[1] = px.y;
        }
    }
    if (w->state == MAP_WORLD_STATE_DETAIL && (r->buttonState & FRAME_MOUSE_BUTTON0)) {
        const float dx = px.x - w->press[0], dy = px.y - w->press[1];
        // Compares squared lengths, which avoids a root. The pending timer has to be stopped here,
        // or the drag would be followed by a zoom out.
        if (!(dx * dx + dy * dy < GM_MAP_WORLD_PAN_DISTANCE2)) {
            FrameKillTimer(w->frameId, GM_MAP_WORLD_TIMER_ZOOM_OUT);
            WorldMapStartPan(w);
        }
    } else if (w->state == MAP_WORLD_STATE_PAN || w->state == MAP_WORLD_STATE_PAN_UNUSED) {
        WorldMapVisible(w);
        // Both positions are converted with the same rectangle, and their difference is taken off
        // the centre so that the grabbed point stays under the cursor. In detail, moving 10 pixels
        // right lowers the centre's x by 10. Clamping may stop the centre at the edge while the
        // mouse goes on.
        const MathVec2 a = WorldMapFromPixels(w, w->lastMouse[0], w->lastMouse[1]);
        const MathVec2 b = WorldMapFromPixels(w, px.x, px.y);
        WorldMapSetTarget(w, {w->spring.current[0] - (b.x - a.x), w->spring.current[1] - (b.y - a.y)}, true);
        WorldMapComputeVisible(w);
        if (w->view) {
            w->view->SetVisibleArea(w->visible);
            w->view->SetViewRect(w->visible);
        }
        WorldMapRefreshTags(w, true);
        WorldMapPlaceTags(w);
        WorldMapUpdateArrow(w);
        WorldMapUpdateInset(w);
    }
    // Stored in every state: panning measures from it, and WorldMapKey uses it as the point to
    // move to.
    w->lastMouse[0] = px.x;
    w->lastMouse[1] = px.y;
}

void WorldMapMouseUp(CMapWorld* w, const FrameMouseRecord* r) {
    if (w->state != MAP_WORLD_STATE_PAN && w->state != MAP_WORLD_STATE_PAN_UNUSED)
        return;
    // Panning goes on while either of the two buttons that can start it is still down.
    if (r->buttonState & (FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_BUTTON2))
        return;
    w->state = MAP_WORLD_STATE_DETAIL;
    WorldMapUpdateTags(w);
    // A small world cannot zoom and sets no cursor of its own, so the drag cursor is released
    // instead of being replaced.
    if (w->large)
        WorldMapSetCursor(w, GM_MAP_WORLD_CURSOR_ZOOM_OUT);
    else
        FrameReleaseCursor(w->frameId);
}

void WorldMapKey(CMapWorld* w, const FrameKeyRecord* k) {
    if (k->key == GM_MAP_WORLD_KEY_MOVE) {
        // The move key needs the player flag, both modifier bits together, a player who is not
        // observing and a known mouse position; a single modifier is not enough.
        if (!(MissionCliGetContext()->playerFlags & WORLDMAP_PLAYER_FLAG_MOVE) ||
            (k->modifiers & WORLDMAP_MODIFIERS_MOVE) != WORLDMAP_MODIFIERS_MOVE || MissionCliIsObserver() ||
            isinf(w->lastMouse[0]))
            return;
        const unsigned mission = MissionCliGetMissionId();
        if (!(mission < MISSIONS))
            return;
        GmMapRect rect;
        GmMapGetMissionRect(&rect, mission);
        MapRect world = {0, 0, 0, 0};
        MapGetRect(&world);
        WorldMapVisible(w);
        // Goes from pixels to map units to world units. World y grows upward and map y downward,
        // so y is measured back from the top: the rectangle's corner (x0, y0) becomes world.x0 and
        // world.y1.
        const MathVec2 p = WorldMapFromPixels(w, w->lastMouse[0], w->lastMouse[1]);
        const float wx = (p.x - (float)rect.x0) * GM_MAP_WORLD_UNITS + world.x0;
        const float wy = world.y1 - (p.y - (float)rect.y0) * GM_MAP_WORLD_UNITS;
        CharCliSendMoveToPoint(MapPoint{wx, wy, 0});
    } else if (k->key == GM_MAP_WORLD_KEY_INSET && w->state == MAP_WORLD_STATE_DETAIL) {
        WorldMapToggleInset(w);
    }
}

void WorldMapChildNotify(CMapWorld* w, const FrameNotifyRecord* n) {
    const unsigned child = n->childId;
    // Codes from the first tag code up are tags, whatever the mission; the fixed children lie
    // below it and are handled in the switch. A new fixed child must keep to that lower range.
    if (child >= GM_MAP_WORLD_CHILD_TAG_FIRST) {
        const unsigned tag = WorldMapChild(w, child);
        if (!tag)
            return;
        if (n->notifyId == GM_MAP_TAG_NOTIFY_CLICK) {
            WorldMapOpenInfo(w, tag);
        } else if (n->notifyId == GM_MAP_TAG_NOTIFY_DOUBLE_CLICK) {
            // A double click travels directly with the preferred district, under the same access
            // test that a single click has to pass for the panel.
            uint32_t mission = MISSIONS;
            FrameSendMessage(tag, GM_MAP_TAG_MSG_GET_MISSION, 0, reinterpret_cast<uintptr_t>(&mission));
            if (mission < MISSIONS && (GmMapGetMissionAccess(mission) & GM_MAP_ACCESS_TRAVEL)) {
                unsigned territory = 0, language = 0;
                UiGetPreferredDistrict(mission, &territory, &language);
                WorldMapTravel(w, mission, territory, language, 0, true);
            }
        }
        return;
    }
    switch (child) {
    case GM_MAP_WORLD_CHILD_CLOSE:
        // The map does not close itself: it tells its parent, which decides. The close timer
        // reaches the same place by way of the button.
        if (n->notifyId == FRAME_NOTIFY_EX)
            FrameNotify(w->frameId, GM_MAP_WORLD_NOTIFY_CLOSE, 0, 0);
        break;
    case GM_MAP_WORLD_CHILD_LEAVE_HALL:
        if (n->notifyId == FRAME_NOTIFY_EX)
            FrameBroadcastMessage(UI_MSG_PLAY_NO_TARGET, 0, 0);
        break;
    case GM_MAP_WORLD_CHILD_INSET_BUTTON:
        if (n->notifyId == FRAME_NOTIFY_EX)
            WorldMapToggleInset(w);
        break;
    case GM_MAP_WORLD_CHILD_DIALOG:
        if (n->notifyId == GM_MAP_WORLD_DIALOG_NOTIFY_CHOSEN) {
            // The array starts with MISSIONS, so a dialog that writes nothing is refused by the
            // check below.
            uint32_t chosen[4] = {MISSIONS, 0, 0, 0};
            FrameSendMessage(WorldMapChild(w, child), GM_MAP_WORLD_DIALOG_MSG_GET_MISSION,
                             reinterpret_cast<uintptr_t>(chosen), 0);
            // The dialog is another window's: a choice of no mission is
            // refused rather than trusted.
            if (!(chosen[0] < MISSIONS)) {
                LogMsg(LOG_SEVERITY_WARNING, "GmMapWorld: the mission dialog chose no mission (%u); ignored",
                       chosen[0]);
                break;
            }
            WorldMapTravel(w, chosen[0], chosen[1], chosen[2], chosen[3], false);
        }
        break;
    case GM_MAP_WORLD_CHILD_INFO:
        if (n->notifyId == GM_MAP_INFO_NOTIFY_TRAVEL) {
            const unsigned info = WorldMapChild(w, child);
            GmMapTravelDestination d = {0, 0, MISSIONS, 0};
            FrameSendMessage(info, GM_MAP_INFO_MSG_GET_DESTINATION, reinterpret_cast<uintptr_t>(&d), 0);
            const unsigned frame = w->frameId;
            WorldMapTravel(w, d.mission, d.territory, d.language, (uint32_t)d.district, true);
            if (FrameIsValid(frame) && FrameIsValid(info))
                FrameDestroy(info);
        }
        break;
    case GM_MAP_WORLD_CHILD_INSET:
        // The inset is closing on its own, so the arrow and the preference are restored as in
        // WorldMapCloseInset but the frame is not destroyed from here.
        if (n->notifyId == FRAME_NOTIFY_CLOSE) {
            if (unsigned arrow = WorldMapChild(w, GM_MAP_WORLD_CHILD_ARROW))
                FrameShow(arrow, WorldMapRectEmpty(w->areaRect) ? 0 : 1);
            PrefSetFlag(GM_MAP_WORLD_PREF_INSET, 0);
        }
        break;
    default:
        break;
    }
}

// ---- layout -------------------------------------------------------------------------

void WorldMapLayoutChildren(CMapWorld* w) {
    float right = w->width - WORLDMAP_EDGE, buttonsHeight = 0;
    for (unsigned code : {GM_MAP_WORLD_CHILD_CLOSE, GM_MAP_WORLD_CHILD_LEAVE_HALL}) {
        const unsigned button = WorldMapChild(w, code);
        if (!button)
            continue;
        FrameSizeF dims = FrameCalcDims(button, nullptr);
        dims.w = WORLDMAP_BUTTON_WIDTH;
        const FramePointF pos = {right - dims.w, (float)WORLDMAP_EDGE};
        FrameSetPlacementEx(button, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        right -= dims.w;
        buttonsHeight = std::max(buttonsHeight, dims.h);
    }
    if (unsigned caption = WorldMapChild(w, GM_MAP_WORLD_CHILD_CAPTION)) {
        const FrameSizeF limits = {w->width, w->height};
        const FrameSizeF dims = FrameCalcDims(caption, &limits);
        FramePointF pos = {floorf((w->width - dims.w) / 2), w->height - dims.h};
        if (pos.y < WORLDMAP_EDGE + buttonsHeight && pos.x + dims.w > right)
            pos.y -= buttonsHeight;
        FrameSetPlacementEx(caption, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    if (unsigned button = WorldMapChild(w, GM_MAP_WORLD_CHILD_INSET_BUTTON)) {
        FrameSizeF dims = FrameCalcDims(button, nullptr);
        dims.w = std::max(dims.w, (float)WORLDMAP_BUTTON_WIDTH);
        const FramePointF pos = {(float)WORLDMAP_EDGE, (float)WORLDMAP_EDGE};
        FrameSetPlacementEx(button, &pos, &dims, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

void WorldMapSize(CMapWorld* w, float width, float height) {
    // A size of zero would lead to divisions by zero in the scale, so the last usable size is
    // kept.
    if (width == 0 || height == 0)
        return;
    if (width != w->width || height != w->height || !w->sized) {
        w->width = width;
        w->height = height;
        w->sized = true;
        w->visibleValid = false;
        // Setting the same target again clamps it for the new size. With bounds 0 to 3000, a
        // centre of 2600 is right for a width of 800 but becomes 2400 when the frame grows to
        // 1200.
        WorldMapSetTarget(w, {w->spring.target[0], w->spring.target[1]}, true);
    }
    const GrRect& r = WorldMapVisible(w);
    if (w->view) {
        w->view->SetViewRect(r);
        w->view->SetMarkerScale(std::min(1.0f, (r.x1 - r.x0) / w->width));
    }
    // Relies on the order of the state values: those up to detail keep only the tags near the
    // rectangle, and later ones keep tags for the whole world.
    if (w->state <= MAP_WORLD_STATE_DETAIL) {
        if (w->view)
            w->view->SetVisibleArea(r);
        WorldMapRefreshTags(w, true);
    } else {
        WorldMapRefreshTags(w, false);
    }
    WorldMapPlaceTags(w);
    WorldMapLayoutChildren(w);
    WorldMapUpdateArrow(w);
    WorldMapUpdateInset(w);
}

// ---- life cycle ---------------------------------------------------------------------

unsigned WorldMapCreateButton(unsigned frame, unsigned styles, unsigned code, unsigned text, const wchar_t* name) {
    const unsigned button = FrameCreate(frame, styles, code, UiCtlBtnProc, nullptr, name);
    if (button) {
        CtlBtnSetCodedText(button, TextEncodeId(text));
        FrameSetLayer(button, 2);
    }
    return button;
}

// If the texture cannot be loaded, the material stays null and the frame is still created. The
// local handles are released on every path once FrameCreate has returned.
unsigned WorldMapCreateArrow(unsigned frame) {
    wchar_t path[3];
    ArchiveFileIdToPath(GM_MAP_FILE_ARROW, path);
    HGrTexture texture = GrTextureCreateFromFile(path, WORLDMAP_ARROW_TEX_FLAGS);
    HGrMaterial material = nullptr;
    if (texture) {
        unsigned op = WORLDMAP_ARROW_TEX_OP;
        const uint32_t layerFlags = WORLDMAP_ARROW_LAYER_FLAGS;
        material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, WORLDMAP_ARROW_MATERIAL_FLAGS, 0);
    }
    CtlImgImage image = {texture, {1, 1}, {0, 0}, {GM_MAP_WORLD_ARROW_SIZE, GM_MAP_WORLD_ARROW_SIZE}, material};
    const unsigned arrow = FrameCreate(frame, 0, GM_MAP_WORLD_CHILD_ARROW, CtlImgProc, &image, L"Arrow");
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    if (arrow) {
        // The arrow only shows where the character is: clicks go through it
        // to the map.
        FrameSetMouseFlags(arrow, 0, 0xFFFFFFFFu);
        FrameSetLayer(arrow, 1);
        const FramePointF pos = {0, 0};
        const FrameSizeF size = {GM_MAP_WORLD_ARROW_SIZE, GM_MAP_WORLD_ARROW_SIZE};
        FrameSetPlacementEx(arrow, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    return arrow;
}

// The create parameter, if there is one, points to a word holding the world number; none means
// world 0. A number outside the table is logged and also shows world 0, so the record lookups
// below stay in range.
void WorldMapCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned frame = hdr->frameId;
    const uintptr_t requested = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : 0;
    unsigned world = (unsigned)requested;
    if (!(world < WORLD_MAP_WORLDS)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmMapWorld: world %u has no world map; world 0 shown", world);
        world = 0;
    }
    CMapWorld* w = new CMapWorld;
    *hdr->param = w;
    s_worldMaps.push_back(w);
    w->frameId = frame;
    w->world = world;
    w->view = new CMapView;
    w->view->Initialize(world, MAP_VIEW_FLAG_ANIMATED);
    const ConstWorld* record = ConstWorldGet(world);
    w->worldSize[0] = (float)(record->chunkCX * MAP_CHUNK_UNITS);
    w->worldSize[1] = (float)(record->chunkCY * MAP_CHUNK_UNITS);
    w->bounds = {record->offsetX, record->offsetY, record->offsetX + record->width, record->offsetY + record->height};
    w->view->SetBounds(GrRect{(float)w->bounds.x0, (float)w->bounds.y0, (float)w->bounds.x1, (float)w->bounds.y1});
    FrameSetStateBit4000(frame, false);

    TextWordArray caption{64};
    const ConstMission* mission = WorldMapCurrentMission();
    // Observers, and players without a valid mission, get an empty area rectangle, which in turn
    // keeps the arrow hidden.
    if (MissionCliIsObserver() || !mission) {
        TextEncodeIdToBuffer(&caption, WORLDMAP_STR_CAPTION_OBSERVING);
        w->areaRect = {};
    } else {
        GmMapGetMissionRect(&w->areaRect, MissionCliGetMissionId());
        // A mission whose rectangle is all zero is reduced to its map position. The result has no
        // area, but its y can still be used in the outsideBounds test.
        if (!w->areaRect.x0 && !w->areaRect.y0 && !w->areaRect.x1 && !w->areaRect.y1)
            w->areaRect = {mission->mapPosition[0], mission->mapPosition[1], mission->mapPosition[0],
                           mission->mapPosition[1]};
        TextWordArray region{16};
        TextEncodeIdArgsToBuffer(&caption, WORLDMAP_STR_CAPTION, (unsigned)TEXT_PARAM_CODED1,
                                 TextEncodeIdToBuffer(&region, mission->nameTextId), 0u);
        // Map y grows downward, so an area whose top lies past the bounds' bottom edge is outside
        // the drawn world. This must be set before WorldMapFocus is called below, which chooses
        // its source by it.
        w->outsideBounds = w->bounds.y1 < w->areaRect.y0;
        w->hasPoint = mission->mapPosition[0] || mission->mapPosition[1];
    }
    w->large = w->bounds.x1 - w->bounds.x0 > GM_MAP_WORLD_LARGE || w->bounds.y1 - w->bounds.y0 > GM_MAP_WORLD_LARGE;
    const MathVec2 focus = WorldMapFocus(w);
    // A coordinate near zero on either axis counts as unknown. A large world then opens in the
    // overview, as there is no point to start the detail view on; a small one opens in detail at
    // its middle.
    const bool known = fabsf(focus.x) > 0.0001f && fabsf(focus.y) > 0.0001f;
    if (!w->large || known) {
        w->state = MAP_WORLD_STATE_DETAIL;
        w->m = 1;
        w->view->SetDetailBlend(1);
        w->view->SetMarkerScale(1);
        const MathVec2 middle = {((float)w->bounds.x0 + (float)w->bounds.x1) / 2,
                                 ((float)w->bounds.y0 + (float)w->bounds.y1) / 2};
        // The frame has no size yet, so the centre is clamped again when WorldMapSize runs for the
        // first time.
        WorldMapSetTarget(w, known ? focus : middle, true);
        if (w->large)
            WorldMapSetCursor(w, GM_MAP_WORLD_CURSOR_ZOOM_OUT);
    } else {
        w->state = MAP_WORLD_STATE_OVERVIEW;
        w->m = 0;
        w->view->SetDetailBlend(0);
        w->view->SetMarkerScale(1);
        WorldMapSetCursor(w, GM_MAP_WORLD_CURSOR_ZOOM_IN);
    }
    w->view->SetMapRect(w->areaRect);
    w->view->ShowFootprints(GmMapShowsFootprints(MissionCliGetMap(), MissionCliGetCurrentMapFlags()));

    uint32_t quest = 0, questMission = MISSIONS;
    CharPosition marker;
    // A challenge that is already current sends no new message when the map opens, so its markers
    // are fetched here.
    if (CharCliGetCurrentChallenge(&quest, &marker, &questMission))
        WorldMapSetQuestMarkers(w, quest, MathVec2{marker.x, marker.y}, questMission);

    if (unsigned arrow = WorldMapCreateArrow(frame)) {
        WorldMapUpdateArrow(w);
        FrameShow(arrow, WorldMapRectEmpty(w->areaRect) ? 0 : 1);
    }
    TextAppendIdToBuffer(&caption, WORLDMAP_STR_BREAK);
    TextAppendIdToBuffer(&caption, WORLDMAP_STR_HINT);
    // The text is passed as a pointer into the local caption buffer, so the buffer must be
    // complete, with break and hint added, before this call.
    if (unsigned text = FrameCreate(frame, WORLDMAP_CAPTION_STYLES, GM_MAP_WORLD_CHILD_CAPTION, CtlTextProc,
                                    const_cast<wchar_t*>(caption.Ptr()), L"Caption")) {
        FrameSetTextStyle(text, WORLDMAP_TEXT_STYLE);
        FrameSetLayer(text, 2);
    }
    WorldMapCreateButton(frame, WORLDMAP_CLOSE_STYLES, GM_MAP_WORLD_CHILD_CLOSE, WORLDMAP_STR_CLOSE, L"BtnClose");
    if (mission && mission->type == WORLDMAP_MAP_TYPE_GUILD_HALL)
        WorldMapCreateButton(frame, WORLDMAP_BUTTON_STYLES, GM_MAP_WORLD_CHILD_LEAVE_HALL, WORLDMAP_STR_LEAVE_HALL,
                             L"BtnLeaveHall");
    if (MissionCliGetContext()->playerFlags & WORLDMAP_PLAYER_FLAG_MOVE)
        FrameRegisterKey(frame, GM_MAP_WORLD_KEY_MOVE, WORLDMAP_KEY_MOVE_FLAGS);
    for (unsigned id : s_worldMapMessages)
        FrameRegisterMessage(frame, id);
    // The inset's key and button exist only when the area lies outside the drawn world and the
    // mission has a position on it to attach the inset to. A stored preference is not applied in
    // other cases.
    if (w->outsideBounds && w->hasPoint) {
        FrameRegisterKey(frame, GM_MAP_WORLD_KEY_INSET, WORLDMAP_KEY_INSET_FLAGS);
        WorldMapCreateButton(frame, WORLDMAP_BUTTON_STYLES, GM_MAP_WORLD_CHILD_INSET_BUTTON, WORLDMAP_STR_INSET,
                             L"BtnInset");
        if (PrefGetFlag(GM_MAP_WORLD_PREF_INSET))
            WorldMapOpenInset(w);
    }
}

// The slot is cleared before anything is torn down; GmMapWorldProc hands messages to the default
// procedure when it finds no object there.
void WorldMapDestroy(const FrameMsgHdr* hdr) {
    CMapWorld* w = static_cast<CMapWorld*>(*hdr->param);
    if (!w)
        return;
    *hdr->param = nullptr;
    s_worldMaps.erase(std::remove(s_worldMaps.begin(), s_worldMaps.end(), w), s_worldMaps.end());
    if (w->view) {
        w->view->Destroy();
        delete w->view;
    }
    delete w;
}

// Uses w->view without a test because WorldMapCreate makes it and only WorldMapDestroy removes it,
// together with the object.
void WorldMapUiMessage(CMapWorld* w, unsigned msg, uintptr_t param1) {
    switch (msg) {
    case 0x1000008E: {
        const MathVec2 f = WorldMapFocus(w);
        const float h = WORLDMAP_EXPLORED_HALF;
        w->view->OnExploredAreaChanged(GrRect{f.x - h, f.y - h, f.x + h, f.y + h});
        break;
    }
    case 0x100000C9:
    case 0x100000CA:
    case 0x100000D9:
        WorldMapRefreshTags(w, false);
        break;
    case 0x100000CB:
        w->view->RebuildFrontier();
        break;
    case CHAR_UI_CHALLENGE_SET:
    case CHAR_UI_CHALLENGE_MOVED:
    case CHAR_UI_CHALLENGE_CURRENT: {
        const CharUiChallenge* c = reinterpret_cast<const CharUiChallenge*>(param1);
        if (!c)
            break;
        uint32_t active = 0;
        // Markers follow the current challenge: a message about another one is ignored, unless no
        // challenge is current.
        if (!CharCliGetCurrentChallenge(&active, nullptr, nullptr) || active == c->challengeId)
            WorldMapSetQuestMarkers(w, c->challengeId, MathVec2{c->x, c->y}, c->missionId);
        break;
    }
    case 0x1000014B:
        w->view->ClearMarkers();
        break;
    case CHAR_UI_CHALLENGE_REMOVED:
        // The parameter points to the removed challenge's id; the markers are cleared only if they
        // belong to that challenge.
        if (const uint32_t* id = reinterpret_cast<const uint32_t*>(param1))
            if (w->view->m_markerIndex == (int)*id)
                w->view->ClearMarkers();
        break;
    default:
        break;
    }
}

}  // namespace

// Holds the rules for which missions get a tag, leaving position to WorldMapRefreshTags. A mission
// needs a non-zero map position or map rectangle value, as it could not be placed otherwise.
bool GmMapWorldTagWanted(unsigned mission, bool ports, bool restricted) {
    if (!(mission < MISSIONS))
        return false;
    const ConstMission* r = ConstMissionGet(mission);
    bool anyPoint = r->mapPosition[0] || r->mapPosition[1];
    for (unsigned i = 0; i < 8 && !anyPoint; ++i)
        anyPoint = r->mapRects[i] != 0;
    if (!anyPoint)
        return false;
    if ((r->flags & WORLDMAP_FLAG_PORTS) && !ports)
        return false;
    if (restricted && r->type != WORLDMAP_MAP_TYPE_GUILD_HALL)
        return false;
    // Of the guild halls, only the player's own guild's hall passes.
    if (r->type == WORLDMAP_MAP_TYPE_GUILD_HALL && GuildCliGetOwnGuildValue() != mission)
        return false;
    return (GmMapGetMissionAccess(mission) & WORLDMAP_MAP_ACCESS_VISIBLE) != 0;
}

// Puts the rectangle 28 units from the point, on the side facing the middle. With bounds 0 to 1000
// and an area of 200, a point at 100 gives 128 to 328, and one at 900 gives 672 to 872.
GmMapRect GmMapWorldInsetRect(const MathVec2& point, float areaWidth, float areaHeight, const GmMapRect& bounds) {
    // The side faces the middle of the bounds (not half their size, which
    // is the middle only for bounds that start at 0).
    const float midX = ((float)bounds.x0 + (float)bounds.x1) / 2;
    const float midY = ((float)bounds.y0 + (float)bounds.y1) / 2;
    const float x0 = midX > point.x ? point.x + WORLDMAP_INSET_GAP : point.x - areaWidth - WORLDMAP_INSET_GAP;
    const float y0 = midY > point.y ? point.y + WORLDMAP_INSET_GAP : point.y - areaHeight - WORLDMAP_INSET_GAP;
    // A start below zero cannot be converted to an unsigned value, so it is moved to 0. The size
    // is kept: an area of 700 beside a point at 600 would start at -128 and becomes 0 to 700. The
    // far side is not limited to the bounds.
    const float cx0 = std::max(0.0f, x0), cy0 = std::max(0.0f, y0);
    return {(uint32_t)cx0, (uint32_t)cy0, (uint32_t)(cx0 + areaWidth), (uint32_t)(cy0 + areaHeight)};
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with no slope at either end, so the zoom starts and stops
// gently; 0.25 gives about 0.16. The progress must lie between 0 and 1, which the zoom steps
// ensure by handling the end separately.
float GmMapWorldEase(float p) { return 3 * p * p - 2 * p * p * p; }

// Returns null for a frame without a world map. The object belongs to the frame, so the pointer is
// good only until that frame is destroyed.
const CMapWorld* GmMapWorldGet(unsigned frameId) {
    for (const CMapWorld* w : s_worldMaps)
        if (w->frameId == frameId)
            return w;
    return nullptr;
}

int GmMapWorldProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned msg = hdr->msgId;
    // Answered before the slot is looked at, because a class query needs no map object.
    if (msg == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, nullptr, FRAME_STYLE_CLIP);
        return 1;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    if (msg == FRAME_MSG_CREATE) {
        // The default procedure runs before the map is built on the frame; for destruction the
        // order is reversed, and the map is torn down first.
        const int result = FrameDefProc(hdr, param1, param2);
        WorldMapCreate(hdr, param1);
        return result;
    }
    CMapWorld* w = static_cast<CMapWorld*>(*hdr->param);
    if (!w)
        return FrameDefProc(hdr, param1, param2);
    // Global UI messages are passed on to the default procedure after the map has handled them.
    if (msg >= 0x10000000u) {
        WorldMapUiMessage(w, msg, param1);
        return FrameDefProc(hdr, param1, param2);
    }
    switch (msg) {
    case FRAME_MSG_DESTROY:
        // The object is deleted in this call, so w must not be used on the way from here to the
        // default procedure.
        WorldMapDestroy(hdr);
        break;
    case FRAME_MSG_KEY_DOWN:
        if (const FrameKeyRecord* k = reinterpret_cast<const FrameKeyRecord*>(param1))
            WorldMapKey(w, k);
        return 1;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            WorldMapMouseButton(w, r);
        return 1;
    case FRAME_MSG_MOUSE_MOVE:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            WorldMapMouseMove(w, r);
        return 1;
    case FRAME_MSG_BUTTON_UP:
        if (const FrameMouseRecord* r = reinterpret_cast<const FrameMouseRecord*>(param1))
            WorldMapMouseUp(w, r);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            WorldMapChildNotify(w, n);
        return 1;
    case FRAME_MSG_CUSTOM_RENDER:
        w->view->Draw();
        w->view->DrawMarker();
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            WorldMapSize(w, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Asks for all the space offered, so the map fills its parent.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result)
                *q->result = {q->availWidth, q->availHeight};
            return 1;
        }
        break;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
            if (t->code == GM_MAP_WORLD_TIMER_CLOSE) {
                // Each timer is stopped as it fires, so one start leads to one action.
                FrameKillTimer(w->frameId, GM_MAP_WORLD_TIMER_CLOSE);
                CtlSend70(WorldMapChild(w, GM_MAP_WORLD_CHILD_CLOSE));
            } else if (t->code == GM_MAP_WORLD_TIMER_ZOOM_OUT) {
                FrameKillTimer(w->frameId, GM_MAP_WORLD_TIMER_ZOOM_OUT);
                // The state is tested again because it may have changed since the press: button 2
                // starts a pan without stopping this timer.
                if (w->state == MAP_WORLD_STATE_DETAIL && w->large)
                    WorldMapZoomOut(w);
            }
        }
        return 1;
    case FRAME_MSG_TICK:
        if (const FrameTimeStepRecord* t = reinterpret_cast<const FrameTimeStepRecord*>(param1))
            WorldMapTick(w, t->step);
        break;
    case GM_MAP_WORLD_MSG_MOUSE_ENABLE:
        if (param1)
            FrameSetMouseFlags(w->frameId, WORLDMAP_MOUSE_FLAGS, 0);
        else
            FrameSetMouseFlags(w->frameId, 0, WORLDMAP_MOUSE_FLAGS);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
