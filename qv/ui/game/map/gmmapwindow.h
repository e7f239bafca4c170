// The in-game map window "MapWindow" and the world map's inset.
//
// The window shows the area the character is in, either on the world
// picture of its continent (world-picture mode, through a CMapView) or as
// the area's own picture (mission-image mode: while observing, or when the
// area's mission record names a picture and its map flags hold 0x40000
// outside an outpost).  Over it lie the party and hero flags, the
// character client's map markers, the agents of an observed match and an
// arrow for the point the map follows.
//
// The window is a stack of layers (IMapLayer) owned by the frame procedure
// GmMapWindowProc together with its camera.  Layers are created and drawn
// in the order image or view, flag, marker, agent; mouse buttons are
// offered to them in reverse, and every global UI message that reaches the
// window reaches every layer.  A frame created with style bit
// GM_MAP_WINDOW_STYLE_INSET is the world map's inset: a fixed 1:1 camera on
// the middle of the area and a callout from its frame to the anchor point
// set by GM_MAP_WINDOW_MSG_SET_ANCHOR.
//
// Units: the camera works in map units (x right, y down; 96 world units
// each).  Models place a map point (x, y) at (x, -y, 0); one map unit is z
// pixels at zoom z, so a model scaled by 1 / z keeps its size in pixels.
#pragma once
#include <math.h>
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/ui/game/map/gmmaphelpers.h"

struct FrameMouseRecord;
class CMapView;

enum : unsigned {
    GM_MAP_WINDOW_STYLE_INSET = 0x1000,     // the world map's inset camera
    GM_MAP_WINDOW_MSG_SET_ANCHOR = 70,      // param1 -> two floats, the parent's coordinates
    GM_MAP_WINDOW_NOTIFY_DROP = 6,          // param1 -> the dropped world point (two floats)
    GM_MAP_WINDOW_MSG_FIRST = 0x10000000,   // global UI messages forwarded to every layer
    GM_MAP_WINDOW_MSG_LAST = 0x10000166,
    GM_MAP_WINDOW_UI_AGENT_CLICK = 0x100000B1,  // {3 or 6, agent id}: an agent dot was clicked

    GM_MAP_MARKER_PAGE_IMAGE_COUNT = 16,    // marker icons on one 128 x 128 page
    GM_MAP_MARKER_CELL = 32,                // texels of one icon on its page
    GM_MAP_MARKER_PAGE_SIZE = 128,
    GM_MAP_IMAGE_PAGE_SIZE = 256,           // texels of one page of an area picture

    // Archive files of the window's own art.
    GM_MAP_FILE_DRAG_CURSOR = 89821,
    GM_MAP_FILE_ARROW = 23867,
    GM_MAP_FILE_ARROW_OBSERVING = 158487,
    GM_MAP_FILE_MARKER_HIGHLIGHT = 191421,
    GM_MAP_FILE_FLAGS = 256682,
    GM_MAP_FILE_AGENT_DOT = 50465,
    GM_MAP_FILE_AGENT_RING = 50466,
};

const float GM_MAP_ZOOM_MIN = 1.0f;
const float GM_MAP_ZOOM_MAX = 3.5f;
const float GM_MAP_ZOOM_MISSION_IMAGE = 2.5f;

// ---- camera ----------------------------------------------------------------------

class CMapCamera {
public:
    CMapCamera(unsigned frameId);
    virtual ~CMapCamera() = default;
    virtual void Destroy() { delete this; }
    // Adjusts the visible size (map units) and the centre before drawing.
    virtual void Fit(float* width, float* height, float* cx, float* cy) = 0;
    virtual float GetZoom() = 0;
    virtual int IsFreeStanding() { return 0; }
    virtual void SetTarget(const MathVec2& point, bool immediate) = 0;

    // Clamps z to 1..3.5, stores it as the game-UI context's map zoom and
    // re-clamps the centre for the new visible size.
    void SetZoom(float z);
    // A frame point (-1..1 across the frame, y up) in map units.
    MathVec2 ScreenToMap(float sx, float sy);
    MathVec2 MapToWorld(const MathVec2& map);
    MathVec2 WorldToMap(const MathVec2& world);
    // The followed agent, else the selected marker, else the last focus.
    MathVec2 GetFocus();
    // Projection and view of the map in map units (the layers' Draw).
    void ApplyProjection();
    // The point the centre may take: inside the bounds, or the bounds'
    // middle on an axis where the visible size is wider.
    MathVec2 Clamp(const MathVec2& point);
    MathVec2 Centre() const { return {spring.current[0], spring.current[1]}; }
    MathVec2 Target() const { return {spring.target[0], spring.target[1]}; }
    bool MapRectIsEmpty() const { return mapRect.x0 >= mapRect.x1 || mapRect.y0 >= mapRect.y1; }

    MathVec2 lastFocus = {0, 0};
    unsigned frameId;
    float width = 0, height = 0;            // frame pixels
    MathSpring2 spring = {1.0f, {0, 0}, {0, 0}, {0, 0}};
    GmMapRect bounds = {};
    unsigned world = 0;
    GmMapRect mapRect = {};
};

// The in-game window's camera: the zoom of the game-UI context.
class CMapCameraFree : public CMapCamera {
public:
    using CMapCamera::CMapCamera;
    void Fit(float*, float*, float*, float*) override {}
    float GetZoom() override;
    int IsFreeStanding() override { return 1; }
    void SetTarget(const MathVec2& point, bool immediate) override;
};

// The world map's inset: zoom 1 on the middle of the map rectangle.
class CMapCameraInset : public CMapCamera {
public:
    using CMapCamera::CMapCamera;
    void Fit(float* width, float* height, float* cx, float* cy) override;
    float GetZoom() override { return 1.0f; }
    void SetTarget(const MathVec2& point, bool immediate) override;
};

// ---- layers ----------------------------------------------------------------------

class IMapLayer {
public:
    explicit IMapLayer(CMapCamera* camera) : m_camera(camera) {}
    virtual ~IMapLayer() = default;
    virtual void Destroy(unsigned flags) {
        (void)flags;
        delete this;
    }
    virtual void Update(float dt) { (void)dt; }
    virtual int OnMouseButton(const FrameMouseRecord* record) {
        (void)record;
        return 0;
    }
    virtual void OnMouseMove(const FrameMouseRecord* record) { (void)record; }
    virtual void OnUiMessage(unsigned msgId, uintptr_t param) {
        (void)msgId;
        (void)param;
    }
    virtual void OnZoomChanged() {}
    virtual void Draw() {}
    virtual void DrawOver() {}

protected:
    CMapCamera* m_camera;
};

// The area's own picture, cut into 256 x 256 DXT1 pages, and the edge
// frame around the camera's bounds.
class CMapImageLayer : public IMapLayer {
public:
    explicit CMapImageLayer(CMapCamera* camera);
    ~CMapImageLayer() override;
    void Update(float dt) override;
    void Draw() override;

    HGrModel m_edgeFrame = nullptr;
    GrRect m_edgeRect = {0, 0, 0, 0};
    bool m_edgeBuilt = false;
    HGrModel m_picture = nullptr;
    unsigned m_pages[2] = {0, 0};           // columns, rows
};

// The world picture (CMapView) of world-picture mode.
class CMapViewLayer : public IMapLayer {
public:
    explicit CMapViewLayer(CMapCamera* camera);
    ~CMapViewLayer() override;
    void Update(float dt) override;
    void OnUiMessage(unsigned msgId, uintptr_t param) override;
    void Draw() override;
    void DrawOver() override;

    CMapView* m_view;
};

// The party flag (slot 0) and the first three heroes' flags.
class CMapFlagLayer : public IMapLayer {
public:
    enum : unsigned { FLAGS = 4 };
    explicit CMapFlagLayer(CMapCamera* camera);
    ~CMapFlagLayer() override;
    void OnUiMessage(unsigned msgId, uintptr_t param) override;
    void OnZoomChanged() override;
    void Draw() override;
    // Stores the world point; a flag at (infinity, infinity) is hidden.
    void SetFlag(unsigned index, const MathVec2& point);

    struct Flag {
        HGrModel model = nullptr;
        MathVec2 point = {INFINITY, INFINITY};
        bool highlighted = false;
    };
    Flag m_flags[FLAGS];
};

// The character client's map markers: icons on shared 128 x 128 pages.
class CMapMarkerLayer : public IMapLayer {
public:
    explicit CMapMarkerLayer(CMapCamera* camera, unsigned frameId);
    ~CMapMarkerLayer() override;
    void Update(float dt) override;
    int OnMouseButton(const FrameMouseRecord* record) override;
    void OnMouseMove(const FrameMouseRecord* record) override;
    void OnUiMessage(unsigned msgId, uintptr_t param) override;
    void OnZoomChanged() override;
    void Draw() override;
    // The marker's entry follows the character client's marker m.
    void UpdateMarker(uint32_t markerId);
    // The shown marker nearest to a frame point within 13 pixels, else 0.
    uint32_t HitTest(float sx, float sy);

    struct Entry {
        uint32_t markerId;                  // 0: free
        uint32_t slot;
        uint32_t shown;
    };
    struct Page {
        HGrGeoset geoset;                   // null: rebuild
        HGrMaterial material;
        HGrTexture texture;
    };
    unsigned m_frameId;
    TArray<Entry> m_entries{21};
    HGrModel m_pagesModel = nullptr;
    bool m_pagesModelRebuild = false;
    TArray<Page> m_pages{21};
    uint32_t m_nextSlot = 0;
    HGrModel m_highlight = nullptr;
    bool m_highlightShown = false;
    uint32_t m_hover = 0;

private:
    MathVec2 MarkerPoint(const uint32_t location[4]);
    void AddPage();
    void ClosePageGeoset(uint32_t slot);
};

// The agents of an observed match as dots, the followed one ringed.
class CMapAgentLayer : public IMapLayer {
public:
    explicit CMapAgentLayer(CMapCamera* camera, unsigned frameId);
    ~CMapAgentLayer() override;
    void Update(float dt) override;
    int OnMouseButton(const FrameMouseRecord* record) override;
    void OnMouseMove(const FrameMouseRecord* record) override;
    void OnUiMessage(unsigned msgId, uintptr_t param) override;
    void Draw() override;
    uint32_t HitTest(float sx, float sy);

    unsigned m_frameId;
    TArray<unsigned> m_agents{64};
    TArray<unsigned> m_scratch{64};
    TArray<MathVec2> m_points{32};
    TArray<uint8_t> m_kinds{64};
    bool m_skip = false;
    MathVec3 m_boundsMin = {0, 0, 0}, m_boundsMax = {0, 0, 0};
    HGrDynaset m_dots = nullptr;
    HGrModel m_dotModel = nullptr;
    unsigned m_followed = 0;
    HGrModel m_ring = nullptr;
    unsigned m_hover = 0;
};

// ---- the window ------------------------------------------------------------------

class CMapWindow {
public:
    float width = 0, height = 0;            // frame pixels (message 51)
    bool dragging = false;
    float lastMouse[2] = {0, 0};
    unsigned frameId = 0;
    TArray<IMapLayer*> layers{64};
    MathVec2 lastFocus = {0, 0};
    float arrowOpacity = 1.0f;
    HGrModel arrow = nullptr;
    float followHold = 0;
    CMapCamera* camera = nullptr;
    float anchor[2] = {0, 0};
    bool missionImage = false;              // the mode chosen at creation
};

// The map window's frame procedure (the game view's window row "MapWindow",
// and the world map's inset with style GM_MAP_WINDOW_STYLE_INSET).
int GmMapWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The window record of a live map window frame, else null.
CMapWindow* GmMapWindowFind(unsigned frameId);

// Whether the current area is shown as its own picture: while observing;
// otherwise when the current mission record names a picture, the current
// map's flags hold 0x40000 and the map is not an outpost.
bool GmMapTestMissionFlag();

// Whether the 32 x 32 cell of a map point is explored: true while the
// explored grid is empty; a point outside the grid (the markers and flags
// come from the server) reads as not explored.
bool GmMapIsExplored(const MathVec2& mapPoint);

// The geometry of flag column (0-3) of the flag art: a 32 x 32 quad around
// the origin, the upper row of the art or, highlighted, the lower one.
HGrGeoset GmMapBuildFlagQuad(unsigned column, bool highlighted);
