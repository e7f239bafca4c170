// The compass's parts and the geometry they share.  The compass record owns
// six parts, each in its own file: the flag buttons (compassbuttons), the
// drawing canvas with pings and flag icons (compasscanvas), the minimap and
// the face (compassminimap), the markers (compassmarkers) and the agents
// with the quest target (compasstargets).  Everything here runs inside the
// compass's frame procedure on the interface thread.
#pragma once
#include <math.h>
#include <stdint.h>

#include <deque>
#include <unordered_map>
#include <vector>

#include "base/rtl/mathutil.h"
#include "engine/frame/frame.h"
#include "qv/char/charclimsg.h"
#include "qv/ui/game/compass/compass.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;
struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;
struct HSound__;
typedef HSound__* HSound;

// ---- shared geometry and queries (compass.cpp) ----

enum : unsigned {
    COMPASS_PREF_LOCK = 92,             // preference flag: north stays up
    COMPASS_WORLD_RADIUS = 4500,        // world units out to the disc's rim
};
// 0.40625 of the disc side shows 4500 world units.
constexpr float COMPASS_DISC_RADIUS = 0.40625f;
// World units to disc units (multiplied first, so that 4500 units give
// exactly the rim).
inline float CompassToDisc(float d) { return d * COMPASS_DISC_RADIUS / 4500.0f; }

// The disc: its rectangle in compass units (x0 is 0), the compass centre in
// world units and the rotation (a unit vector).
struct CompassDisc {
    FrameRectF rect;
    float cx, cy;
    float rx, ry;
};
// A world point projected onto the disc: the local point (y without the
// disc's y0) and whether it lies within clamp radius r.  Outside points
// keep their direction and are moved onto the circle of radius r when
// clamp is set.
struct CompassProjection {
    float x, y;
    bool inside;
};
CompassProjection CompassProject(const CompassDisc& disc, float wx, float wy, float r, bool clamp);
// The flags a position word pair stands for.
inline bool CompassIsFinite(float v) { return v == v && v != INFINITY && v != -INFINITY; }

// Size query: the largest box of aspect 1 : 1.1 inside (w, h).
void CompassFitSize(float w, float h, float out[2]);
// The disc rectangle of a content size.
FrameRectF CompassDiscRect(float w, float h);

// The agent id of the k-th hero (1-7); false (logged) when the hero list is
// shorter, as it may be when the server removed a hero meanwhile.
bool CompassHeroAgent(unsigned flag, uint32_t* agent);
// The position flag 0-7 is stored at; false when it is not placed.
bool CompassFlagPosition(unsigned flag, float* x, float* y);
bool CompassFlagIsPlaced(unsigned flag);
// Whether flag 0-7 can be commanded here.
bool CompassFlagIsUsable(unsigned flag);
// Whether the flag buttons belong to the compass at all.
bool CompassWantsButtons();
// Sends the flag command; +infinity in x removes the flag.  False (logged)
// for a hero no longer in the list.
bool CompassSendFlag(unsigned flag, float x, float y, uint32_t plane);
// Whether the compass lock preference holds the disc north-up.
bool CompassLocked();
// The normalised camera direction on the ground, or false when degenerate.
bool CompassCameraDirection(float out[2]);
// Whether observer mode is on.
bool CompassObserving();
// A material of one layer on an archive texture.
HGrMaterial CompassMaterial(unsigned fileId, unsigned texFlags, unsigned op, uint32_t layerFlags,
                            uint32_t materialFlags, unsigned sort, int texTransform);
// A rectangle model from (x0, y0) to (x1, y1), the texture upright when
// upright, else spread -1..1 both ways.
HGrModel CompassRectModel(float x0, float y0, float x1, float y1, bool upright, HGrMaterial material);
void CompassReleaseModel(HGrModel* model);
// Plays an archive sound file through the interface's sound.
HSound CompassPlaySound(unsigned fileId);

// ---- flag buttons (compassbuttons.cpp) ----

enum : unsigned {
    COMPASS_BUTTONS = 4,
    COMPASS_BUTTON_ART = 256681,
    COMPASS_RING_TEXTURE = 256680,
};

struct CompassButtons {
    unsigned hoverButton = COMPASS_FLAG_NONE;
    unsigned tipKind = 7;
    HFrameImageList art = nullptr;
    bool overClear = false;
    float size[2] = {0, 0};
    HGrModel ringModel = nullptr;
};

CompassButtons* CompassButtonsCreate(float side, HFrameImageList art);
void CompassButtonsResize(CompassButtons* b, float side);
void CompassButtonsDestroy(CompassButtons* b);
// Adds the ring (layer 4) and the button images (layers 5 and 2) during a
// content rebuild; then the tip.
void CompassButtonsDraw(CompassButtons* b, unsigned frameId);
// The ring test: button 0-3, or 8 with *overClear set over the clear
// button when anyPlaced.  *onRing: the point lies in the ring's upper half.
unsigned CompassButtonsRingTest(const float size[2], float x, float y, bool anyPlaced, bool* overClear,
                                bool* onRing);
// The image index of button i.
unsigned CompassButtonImage(unsigned i, bool usable, bool hovered, bool placed, bool current);
unsigned CompassButtonsHitButton(const CompassButtons* b, float x, float y, bool* overClear);
unsigned CompassButtonsHitTest(const CompassButtons* b, float x, float y, bool* overClear, bool* unusable);
bool CompassButtonsIsOn(const CompassButtons* b, float x, float y);
void CompassButtonsUpdateHover(CompassButtons* b, unsigned frameId, float x, float y);
void CompassButtonsResetHover(CompassButtons* b, unsigned frameId);
// Whether any of flags 0-7 is placed.
bool CompassAnyPlaced();

// ---- canvas (compasscanvas.cpp) ----

enum : unsigned {
    COMPASS_PINGS = 8,
    COMPASS_STROKE_TEXTURE = 50465,
    COMPASS_PING_SOUND = 63533,
    COMPASS_FLAG_SOUND = 50466,
    COMPASS_SEND_MS = 250,
    COMPASS_KNOT_MS = 25,
    // Strokes whose geometry would pass 16-bit indices are left out.
    COMPASS_STROKE_MAX_VERTICES = 65536,
    COMPASS_MAX_DRAW_KNOTS = 16,
};
constexpr float COMPASS_KNOT_UNITS = 96.0f;
constexpr float COMPASS_STROKE_RADIUS = 0.375f;
constexpr float COMPASS_STROKE_SECONDS = 5.0f;
constexpr float COMPASS_PING_SECONDS = 3.0f;

struct CompassStrokePoint {
    uint32_t stamp;
    float age;
    float x, y;
};
struct CompassStroke {
    int32_t player;
    int32_t strokeId;
    uint32_t colour;
    std::vector<CompassStrokePoint> points;
};
struct CompassPing {
    float age = 0;
    uint32_t agent = 0;
    uint32_t colour = 0;
    HGrModel dot = nullptr;
    HGrModel ring = nullptr;
    float x = 0, y = 0;
    HSound sound = nullptr;
    bool follows = false;
};
struct CompassFlagIcon {
    HGrModel model = nullptr;
    float x = 0, y = 0;
    bool onMarker = false;
};

struct CompassCanvas {
    unsigned frameId = 0;
    FrameRectF disc = {};
    HFrameImageList flagArt = nullptr;
    CompassFlagIcon flagIcons[COMPASS_FLAGS];
    HGrDynaset strokeDynaset = nullptr;
    HGrModel strokeModel = nullptr;
    std::deque<int32_t> freeStrokeIds;
    int32_t nextStrokeId = 8;
    uint32_t lastPointMs = 0;
    bool drawing = false;
    int32_t currentStrokeId = 0;
    std::vector<CompassPing> pings;
    std::unordered_map<uint64_t, CompassStroke> strokes;
    std::vector<CharKnot> sendQueue;
    uint32_t sendCountdownMs = COMPASS_SEND_MS;
    uint32_t lastUpdateMs = 0;
    bool updated = false;
    // Per-frame work arrays.
    std::vector<float> projected;
    std::vector<float> intensities;
    std::vector<uint32_t> colours;
    std::vector<unsigned> knotCounts;
    // What the last update drew (tests and the picture).
    unsigned vertexCount = 0;
    unsigned indexCount = 0;
    // The last disc and centre the update used.
    CompassDisc view = {};
};

CompassCanvas* CompassCanvasCreate(unsigned frameId, const FrameRectF& disc, HFrameImageList flagArt);
void CompassCanvasSetRect(CompassCanvas* c, const FrameRectF& disc);
void CompassCanvasDestroy(CompassCanvas* c);
void CompassCanvasSetContent(CompassCanvas* c, unsigned frameId);
// Compass point to world: the inverse of the projection the disc was last
// drawn with (its centre and rotation), so a point drawn or dropped lands
// on the ground under the pointer.
void CompassScreenToWorld(const CompassDisc& view, float x, float y, float out[2]);
// The same for a given agent position and rotation.
void CompassScreenToWorldAt(const FrameRectF& disc, float x, float y, float ax, float ay, float rx, float ry,
                            float out[2]);
bool CompassIsInsideDisc(const FrameRectF& disc, float x, float y);
void CompassCanvasBeginStroke(CompassCanvas* c, float x, float y);
void CompassCanvasExtendStroke(CompassCanvas* c, float x, float y);
void CompassCanvasEndStroke(CompassCanvas* c, float x, float y);
void CompassCanvasPlaceCurrentFlag(CompassCanvas* c, float x, float y, unsigned frameId);
void CompassCanvasClearFlag(unsigned frameId, unsigned flag);
void CompassCanvasAddRemoteStroke(CompassCanvas* c, int32_t player, int32_t strokeId, unsigned knotCount,
                                  const CharKnot* knots);
void CompassCanvasAddPing(CompassCanvas* c, float x, float y, uint32_t colour);
void CompassCanvasAddAgentPing(CompassCanvas* c, uint32_t agent);
void CompassCanvasSetRoute(CompassCanvas* c, unsigned knotCount, const CharKnot* knots);
// heroAgent 0: the party flag.
void CompassCanvasSetFlagIcon(CompassCanvas* c, uint32_t heroAgent, float x, float y, uint32_t plane,
                              bool onMarker);
void CompassCanvasUpdate(CompassCanvas* c, float cx, float cy, float rx, float ry, float dt);
// The vertex and index counts of strokes of the given knot counts, and how
// many of them fit under 16-bit indices (in order).
void CompassStrokeCounts(const unsigned* knots, unsigned strokes, unsigned* vertices, unsigned* indices,
                         unsigned* fitting);

// ---- minimap and face (compassminimap.cpp) ----

enum : unsigned {
    COMPASS_MINIMAP_N = 128,            // texels a side
    COMPASS_CHUNK_SIZE = 512,           // texels of a world tile a side
    COMPASS_CHUNK_SLOTS = 4,
    COMPASS_FALLBACK_FILE = 9153,
    COMPASS_STRIP = 32,
};
constexpr float COMPASS_TEXEL_UNITS = 96.0f;

struct CompassTexelRect {
    int x0, y0, x1, y1;
};

// A DXT1 image held in memory: its dimensions in texels (multiples of 4)
// and its blocks, row by row.
struct CompassDxtImage {
    unsigned w = 0, h = 0;
    std::vector<uint64_t> blocks;
    const uint64_t* Block(unsigned bx, unsigned by) const { return &blocks[by * (w / 4) + bx]; }
};

struct CompassChunkSlot {
    int cx = -1, cy = -1;
    bool loaded = false;
    CompassDxtImage image;
    uint32_t stamp = 0;
};

// Where the minimap takes its pictures from: the map's own image (word 26
// of the mission record), else the world's tiles under W.
struct CompassMinimapSource {
    float wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;   // the map's world rectangle
    unsigned mapImageFile = 0;                  // 0: none
    CompassTexelRect W = {};                    // the map's place in the world image
    unsigned world = 0;
};

// Loads a world tile as DXT1 (false: no image).  Null: the archive files of
// the world map's tiles.
typedef bool (*CompassTileLoader)(unsigned world, int chunkX, int chunkY, CompassDxtImage* out);

struct CompassMinimap {
    bool started = false;
    CompassTileLoader tileLoader = nullptr;
    std::vector<uint64_t> image;                // N x N texels as blocks, wrapped
    CompassMinimapSource source;
    CompassTexelRect mapTexels = {};
    CompassTexelRect validWindow = {};
    uint32_t updateCount = 0;
    bool mapImageTried = false;
    bool mapImageLoaded = false;
    CompassDxtImage mapImage;
    CompassChunkSlot chunks[COMPASS_CHUNK_SLOTS];
    CompassDxtImage fallback;
    HGrModel discModel = nullptr;
    FrameRectF disc = {};
    // Counters for tests and the bench: blocks written by the last update,
    // tile loads so far, texture rebuilds so far.
    unsigned blocksWritten = 0;
    unsigned tileLoads = 0;
    unsigned rebuilds = 0;
    // Without a device (the bench): no texture, no model.
    bool headless = false;
};

struct CompassFace {
    HGrModel model = nullptr;
    FrameRectF disc = {};
};

CompassMinimap* CompassMinimapCreate(const FrameRectF& disc);
void CompassMinimapSetRect(CompassMinimap* m, const FrameRectF& disc);
void CompassMinimapSetContent(CompassMinimap* m, unsigned frameId);
// Reads the map's rectangle and the mission's picture words; the first
// update does it on its own.
void CompassMinimapStart(CompassMinimap* m, const CompassMinimapSource& source);
void CompassMinimapUpdate(CompassMinimap* m, float cx, float cy, float rx, float ry);
void CompassMinimapDestroy(CompassMinimap* m);
// The wanted window around a centre.
CompassTexelRect CompassMinimapWindow(const CompassMinimap* m, float cx, float cy);
// The block holding texel (x, y) of the wrapped image.
const uint64_t* CompassMinimapBlockAt(const CompassMinimap* m, int x, int y);
// Loads an image as DXT1 (converting other formats, logged); false when it
// cannot be read or its sides are 0 or no multiple of 4.
bool CompassLoadDxt1(const wchar_t* path, CompassDxtImage* out);

CompassFace* CompassFaceCreate(const FrameRectF& disc);
void CompassFaceSetRect(CompassFace* f, const FrameRectF& disc);
void CompassFaceSetContent(CompassFace* f, unsigned frameId);
void CompassFaceSetRotation(CompassFace* f, float rx, float ry);
void CompassFaceDestroy(CompassFace* f);

// ---- markers (compassmarkers.cpp) ----

enum : unsigned {
    COMPASS_MARKER_ICONS_PER_PAGE = 16,
    COMPASS_MARKER_SHOWN = 0x2,
    COMPASS_MARKER_ALWAYS = 0x1,
};
constexpr float COMPASS_MARKER_PICK = 0.002197265625f;

struct CompassMarkerEntry {
    uint32_t markerId = 0;
    bool visible = false;
    int slot = -1;
    float px = INFINITY, py = INFINITY;
};
struct CompassMarkerVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CompassMarkerVertex) == 24, "vertex format 0x109: 24 bytes");
struct CompassMarkerPage {
    std::vector<CompassMarkerVertex> vertices;
    HGrDynaset dynaset = nullptr;
    HGrModel model = nullptr;
    HGrTexture texture = nullptr;
};

struct CompassMarkers {
    FrameRectF disc = {};
    CompassTexelRect gridRect = {};
    std::unordered_map<uint32_t, CompassMarkerEntry> entries;
    std::vector<CompassMarkerPage> pages;
    unsigned nextSlot = 0;
    uint32_t highlight = 0;
};

CompassMarkers* CompassMarkersCreate(const FrameRectF& disc);
void CompassMarkersSetRect(CompassMarkers* m, const FrameRectF& disc);
void CompassMarkersSetContent(CompassMarkers* m, unsigned frameId);
void CompassMarkersRetestAll(CompassMarkers* m);
void CompassMarkersUpdate(CompassMarkers* m, uint32_t markerId);
void CompassMarkersSetHighlight(CompassMarkers* m, uint32_t markerId);
uint32_t CompassMarkersPickAt(const CompassMarkers* m, float x, float y, float* px, float* py);
uint32_t CompassMarkersPickWorld(const CompassMarkers* m, float wx, float wy);
void CompassMarkersRender(CompassMarkers* m, float cx, float cy, float rx, float ry);
void CompassMarkersDestroy(CompassMarkers* m);
// The alpha of a marker g disc units from the centre (highlight: 255).
unsigned CompassMarkerAlpha(float g, bool highlighted);
// Whether a marker of these flags at (x, y) shows on the compass.
bool CompassMarkerVisible(const CompassMarkers* m, uint32_t flags, float x, float y);

// ---- agents and quest target (compasstargets.cpp) ----

enum : unsigned {
    COMPASS_QUEST_EFFECT_CHILD = 0,
    COMPASS_AGENT_GROUPS = 7,
};
constexpr float COMPASS_AGENT_RADIUS2 = 0.1650390625f;   // 0.40625 squared

struct CompassTargets {
    unsigned frameId = 0;
    FrameRectF disc = {};
    std::vector<uint32_t> agentIds;
    std::vector<unsigned> enumBuffer;
    std::vector<float> projections;
    HGrDynaset agentDynaset = nullptr;
    HGrModel agentModel = nullptr;
    float centre[2] = {0, 0};
    float facing[2] = {0, 1};
    uint32_t targetAgent = 0;
    HGrModel ringModel = nullptr;
    bool ringShown = false;
    HGrModel arrowModel = nullptr;
    bool arrowShown = false;
    int32_t questId = -1;
    float questPosition[2] = {INFINITY, INFINITY};
    float spin = 0;
    HGrModel questModel = nullptr;
    // What the last update drew.
    unsigned dotCount = 0;
    bool questOnRim = false;
    float questPoint[2] = {0, 0};
};

CompassTargets* CompassTargetsCreate(unsigned frameId, const FrameRectF& disc);
void CompassTargetsSetRect(CompassTargets* t, const FrameRectF& disc);
void CompassTargetsSetContent(CompassTargets* t, unsigned frameId);
void CompassTargetsSetQuestTarget(CompassTargets* t, int32_t questId, float x, float y, bool withEffect);
void CompassTargetsClearQuestTarget(CompassTargets* t);
void CompassTargetsUpdate(CompassTargets* t, float cx, float cy, float rx, float ry, const float facing[2],
                          float dt);
void CompassTargetsDestroy(CompassTargets* t);

// ---- the compass record (compass.cpp) ----

struct CompassRecord {
    unsigned currentFlag = COMPASS_FLAG_NONE;
    float facing[2] = {0, 1};
    unsigned pendingFlag = COMPASS_FLAG_NONE;
    unsigned frameId = 0;
    uint32_t hoverMarker = 0;
    MathSpring2 centre = {};
    bool dragRequested = false;
    bool dragging = false;
    CompassButtons* buttons = nullptr;
    CompassCanvas* canvas = nullptr;
    CompassFace* face = nullptr;
    CompassMinimap* minimap = nullptr;
    CompassMarkers* markers = nullptr;
    CompassTargets* targets = nullptr;
    HFrameImageList buttonArt = nullptr;
    HFrameImageList flagArt = nullptr;
    FrameRectF disc = {};
    float size[2] = {0, 0};
    float rotation[2] = {0, 1};
};

// The record of a compass frame (tests), or null.
CompassRecord* CompassGetRecord(unsigned frameId);
