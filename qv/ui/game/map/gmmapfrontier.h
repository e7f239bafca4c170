// Faction frontier overlay of the world map.
//
// One world (world 2) is split between two factions.  Each mission with a
// point on the world picture is a control point of the side that holds it;
// every control point spreads an influence around it (1 / (k d + 1) near,
// falling linearly to 0 at the falloff end).  For a faction F the field
// value at a point is (1 - 1 / (S_own + 1)) - (1 - 1 / (S_other + 1)) - bias,
// and the border is where that value changes sign.
//
// The border is traced by marching squares over a grid of samples that
// covers every control point widened by the falloff end distance.  Samples
// go row by row (towards larger y); each crossing of a cell edge is a node,
// and the cell links its crossings into chains (open chains, or rings that
// close when a chain's two ends meet).  Each chain then becomes a textured
// ribbon on the faction's side of the border: alpha follows the other
// factions' summed influence at the node, the ribbon's inner edge is the
// border and its outer edge 32 units along the falling field.
//
// Models are rebuilt lazily: a change of a control point or of the field
// parameters only marks the factions dirty; the next BuildModels traces the
// dirty factions again.  Moving a point by less than 0.001 marks nothing.
//
// The map view (gmmapview) owns one frontier: Initialize at the view's
// start, BuildModels for its frontier group, Reset when the alliance client
// reports a change, Destroy at its end.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    MAP_FRONTIER_WORLD = 2,            // the one world with faction territories
    MAP_FRONTIER_SIDES = 2,            // faction sides 0 and 1
    MAP_FRONTIER_FVF = 0x109,          // position, ARGB colour, one (u, v)
    // Grids of more samples than this build no ribbon (logged once): at the
    // cell of 25 units it is a square of 51,200 units on a side, eight
    // times the widest world picture, while a traced grid of the cap costs
    // 64 MB of row data and crossings at worst.
    MAP_FRONTIER_MAX_SAMPLES = 1u << 22,
};

// How a faction's ribbon material was made (reported by tests).
enum MapFrontierMaterialKind : unsigned {
    MAP_FRONTIER_MATERIAL_NONE = 0,
    MAP_FRONTIER_MATERIAL_TWO_STAGE = 1,   // the device took the two-stage material
    MAP_FRONTIER_MATERIAL_ONE_LAYER = 2,   // the device refused it: one-layer fallback
};

// Vertex of a ribbon (MAP_FRONTIER_FVF).
struct MapFrontierVertex {
    float x, y, z;
    uint32_t color;        // alpha << 24 | 0xFFFFFF
    float u, v;
};
static_assert(sizeof(MapFrontierVertex) == 24, "frontier vertex layout");

struct MapFrontierControlPoint : THashTableNode<MapFrontierControlPoint, THashKeyVal<unsigned>> {
    unsigned mission = 0;
    unsigned side = 0;
    float x = 0, y = 0;    // map units, y negated from the mission record
};

struct MapFrontierFaction : THashTableNode<MapFrontierFaction, THashKeyVal<unsigned>> {
    unsigned side = 0;
    HGrMaterial material = nullptr;
    MapFrontierMaterialKind materialKind = MAP_FRONTIER_MATERIAL_NONE;
    float textureScale = 1.0f;
    HGrModel model = nullptr;
    bool dirty = true;
};

// One crossing of the border (a node of a chain); links are node indices
// of the trace, MAP_FRONTIER_NO_NODE for none.
enum : uint32_t { MAP_FRONTIER_NO_NODE = 0xFFFFFFFFu };
struct MapFrontierCrossing {
    uint32_t prev, next;
    float x, y;
    float dx, dy;          // field gradient D
    float other;           // the other factions' summed influence S_other
    bool IsHead() const { return prev == MAP_FRONTIER_NO_NODE; }
    bool IsTail() const { return next == MAP_FRONTIER_NO_NODE; }
    bool IsLinked() const { return prev != MAP_FRONTIER_NO_NODE || next != MAP_FRONTIER_NO_NODE; }
};

// The result of one trace: the crossing nodes and, per chain, the index of
// its listed (canonical) node: an open chain's head, a ring's lowest node.
struct MapFrontierTrace {
    TArray<MapFrontierCrossing> nodes;
    TArray<uint32_t> chains;
};

// The raster of a trace.
struct MapFrontierRaster {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned columns = 0, rows = 0;
};

// One field sample.
struct MapFrontierSample {
    float value;
    float dx, dy;
    float other;
};

class CMapFrontier {
public:
    CMapFrontier();
    ~CMapFrontier();
    CMapFrontier(const CMapFrontier&) = delete;
    CMapFrontier& operator=(const CMapFrontier&) = delete;

    // Builds the frontier of a world: for world 2 both factions with their
    // textures and materials, the world's falloff, cell and thresholds, and
    // the control points of its missions.
    void Initialize(unsigned world);
    // Closes every material and model and frees every record.
    void Destroy();
    // Appends a new handle of each faction's model (world 2 only), tracing
    // the dirty factions first.  frontierModels must be empty.
    void BuildModels(TArray<HGrModel>* frontierModels);
    // Reads the control points again (the view's RebuildFrontier).
    void Reset();

    // Field parameters; a change beyond 0.01 (bias 0.0001) dirties all.
    void SetFalloff(float scale, float start, float end, float bias);
    void SetCellSize(float cell);
    void SetAlphaThresholds(float low, float high);

    // Control points: the world's missions, or set one by one.
    void UpdateControlPoints();
    void SetControlPoint(unsigned mission, unsigned side, float x, float y);
    void RemoveControlPoint(unsigned mission);

    // The field of faction side at (x, y).
    MapFrontierSample SampleField(unsigned side, float x, float y) const;
    // The raster over the control points; false when it is NaN or past
    // MAP_FRONTIER_MAX_SAMPLES (nothing is traced then).
    bool CalculateRasterBounds(MapFrontierRaster* raster) const;
    // Traces the border of a faction side; false (trace empty) when the
    // raster is refused.
    bool TraceBorder(unsigned side, MapFrontierTrace* trace) const;
    // The ribbon of a trace for a faction side.
    void BuildRibbon(unsigned side, const MapFrontierTrace& trace, TArray<MapFrontierVertex>* vertices,
                     TArray<uint16_t>* indices) const;

    // Replaces a faction's texture (the archive's pictures, or a test's):
    // its material is made again as at initialisation and it is dirtied.
    void SetFactionTexture(unsigned side, HGrTexture texture);

    // State read by the view's tests and the benchmark.
    unsigned World() const { return m_world; }
    bool IsDirty(unsigned side) const;
    MapFrontierMaterialKind MaterialKind(unsigned side) const;
    unsigned ControlPointCount() const { return m_points.Count(); }
    float CellSize() const { return m_cell; }
    float AlphaLow() const { return m_alphaLow; }
    float AlphaHigh() const { return m_alphaHigh; }

private:
    MapFrontierFaction* FindFaction(unsigned side) const;
    MapFrontierFaction* AddFaction(unsigned side);
    void MarkAllDirty();
    HGrModel BuildFactionModel(MapFrontierFaction* faction);

    THashTable<MapFrontierControlPoint, THashKeyVal<unsigned>> m_points;
    THashTable<MapFrontierFaction, THashKeyVal<unsigned>> m_factions;
    // The field of falloff (scale 1, start 0, end 1000, bias 0).
    float m_k = 1.0f;
    float m_start = 0.0f;
    float m_end = 1000.0f;
    float m_bias = 0.0f;
    float m_near = 1.0f;
    float m_endSq = 1000000.0f;
    float m_slope = 0.001f;
    float m_slopeEnd = 1.0f;
    float m_cell = 100.0f;
    float m_alphaLow = 0.0f;
    float m_alphaHigh = 0.0f;
    unsigned m_world = 0;
    bool m_badGridLogged = false;
};
