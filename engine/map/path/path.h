// Path data (the Path layer, layer 8): the walkable ground of a map as
// trapezoid maps, one per path plane, with the search, the straight walk
// and the plane switches the map's queries use (see path.cpp for the
// design).
//
// Plane 0 is the terrain; every further plane is one walkable surface of a
// placed prop.  A plane is a set of horizontal-sided trapezoids (the upper
// edge has the greater y), their neighbours across the upper and lower
// edges, a point-location graph of query nodes ending in sink nodes, and
// portals that join a side of a trapezoid run on one plane to the sides of
// a run on another plane.  Everything below is read once from the layer's
// Bloated data and never changes afterwards; the search state beside it is
// reset by every search to what it was before.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/priqueue.h"
#include "base/services/idset.h"
#include "engine/map/mapdata.h"
#include "engine/map/path/pathobstacles.h"

enum : uint32_t {
    PATH_MAGIC = 0xEEFE704C,
    PATH_VERSION = 12,
    PATH_SEQUENCE_FAST_SAVE = 0xFFFFFFFF,
    PATH_NONE = 0xFFFFFFFF,             // no trapezoid, node or prop
    PATH_NO_PORTAL = 0xFFFF,
    PATH_PORTAL_CLOSED = 0x4,           // Portal::flags: the search does not cross it
    PATH_PLANE_DISABLED = 0x1,          // IPath::mapFlags
    FIRST_X_NODE_INDEX = 0,
    FIRST_Y_NODE_INDEX = 0x40000000,
    FIRST_SINK_NODE_INDEX = 0x80000000,
};

// Orders the open list: the largest priority (the smallest estimated total)
// on top.
struct PathPriQKey {
    typedef float Key;
    template <class T>
    static bool Precedes(const T*, Key keyA, const T*, Key keyB) { return keyA > keyB; }
};

struct IPath {
    struct Edge {
        float xLeft, xRight, y;
    };
    struct Trapezoid {
        uint32_t id;                    // over all planes, from 0 in read order
        Trapezoid* upper[2];            // left, right neighbour across the upper edge
        Trapezoid* lower[2];
        uint16_t portalLeft, portalRight;   // PATH_NO_PORTAL when the side is no portal
        Edge upperEdge, lowerEdge;
    };
    enum : uint32_t { X_NODE = 0, Y_NODE = 1, SINK_NODE = 2 };
    struct Node {
        uint32_t type;
        uint32_t id;                    // over all planes, from 1
    };
    struct XNode : Node {
        float x, y, dx, dy;             // origin and second point minus first
        Node* child[2];
    };
    struct YNode : Node {
        float x, y;
        Node* child[2];
    };
    struct SinkNode : Node {
        Trapezoid* trapezoid;
    };
    struct Portal {
        uint16_t map;                   // the plane holding it
        uint16_t otherMap;
        uint8_t flags;
        Portal* pair;
        uint32_t trapezoidCount;
        Trapezoid** trapezoids;         // the run in the plane's portalTrapezoids
    };
    struct PathMap {
        uint32_t propIndex, propLayer;  // PATH_NONE for plane 0
        uint8_t* block;                 // every array below
        uint32_t anchorCount;
        MathVec2* anchors;
        uint32_t trapezoidCount;
        Trapezoid* trapezoids;
        uint32_t sinkNodeCount;
        SinkNode* sinkNodes;
        uint32_t xNodeCount;
        XNode* xNodes;
        uint32_t yNodeCount;
        YNode* yNodes;
        uint32_t portalTrapezoidCount;
        Trapezoid** portalTrapezoids;
        uint32_t portalCount;
        Portal* portals;
        Node* root;
    };
    struct PlaneRecord : THashTableNode<PlaneRecord, THashKeyVal<uint32_t>> {
        uint32_t mapIndex;
    };
    struct StaticData {
        uint32_t guid[4];
        unsigned mapCount;
        PathMap* map;
        ObstacleSet obstacles;
        THashTable<PlaneRecord, THashKeyVal<uint32_t>> planeTable;
        PlaneRecord* planeRecords;
        uint32_t dataChanged;
        TArray<MathVec2> startPoints;
        uint32_t totalTrapezoidCount;
    };

    // A search node: where the route enters a trapezoid.
    struct PathNode {
        uint32_t closed;
        float g;
        TPriQueueLink<float> link;
        PathPoint entry;
        PathNode* parent;
    };
    struct Crossing {
        float x, y, dx, dy;
        uint32_t plane;
        const Trapezoid* trapezoid;
    };

    // The search state; mapFlags and the outline display as well.
    StaticData* staticData;
    TArray<uint32_t> mapFlags;
    HGrModel debugModel;
    TArray<PathNode*> nodeOfTrapezoid;
    IdSet nodeCache;
    TPriQueue<PathNode, PathPriQKey> open;
    CBlockPool nodePool;
    TArray<PathNode*> createdNodes;
    TArray<Crossing> crossings{10};
    TArray<const Node*> nodeStack{64};
    uint32_t expanded;          // trapezoids the latest search expanded (for measurement)
};

// ---- lifecycle (the layer catalogue's handlers) ----
// An object without planes: every query answers "not found".
IPath* PathCreate(const uint32_t guid[4], unsigned startCount, const MapPoint* starts);
// Imports Bloated data; null when the data cannot be used.
IPath* PathLoad(const uint32_t guid[4], unsigned size, const uint8_t* data, MsProgress* progress);
void PathDestroy(IPath* path);
// Converts Stripped data into Bloated data appended to dst.
bool PathBloat(unsigned contentLevel, MapBloatState* state, uint32_t mapFlags, unsigned size, const uint8_t* data,
               ITerrain* terrain, IProps* props, IZones* zones, ICollision* collision, MsProgress* progress,
               TArray<uint8_t>* dst);

// ---- queries ----
// The route from start to goal: up to maxCount points after the start, the
// last being the goal (or where the route ends).
void PathFind(IPath* path, const MapPoint* start, const MapPoint* goal, float maxDistance, unsigned maxCount,
              unsigned* pathCount, PathPoint* pathArray);
// A straight walk along the unit vector dir; flags 1 stops at the first
// wall, 0 slides along walls.
void PathWalk(IPath* path, const MapPoint* start, const MathVec2* dir, float distance, unsigned flags,
              unsigned maxCount, unsigned* pathCount, PathPoint* pathArray);
// Test access: a walk past the crossing limit is logged once a run; this
// lets the next one be logged again.
void PathWalkResetLimitLog();
// Fraction of move at which a circle of agentRadius meets an obstacle
// first (+infinity for none), with that obstacle.  clip: the rectangle the
// movement is clipped to (null: the map rectangle).
float PathFindObstacle(IPath* path, const MapRect* rect, const MapPoint* start, const MathVec2* move,
                       float agentRadius, const MapRect* clip, MathVec2* outCenter, float* outRadius);
bool PathIsPointPathable(IPath* path, const MapRect* rect, const MapPoint* point);
bool PathIsPositionOnPath(IPath* path, const MapPoint* point);
bool PathIsDataInSync(IPath* path);

// ---- planes of props ----
unsigned PathGetPlaneIndex(IPath* path, unsigned propIndex, unsigned propLayer);
void PathEnablePlane(IPath* path, unsigned plane);
void PathDisablePlane(IPath* path, unsigned plane);
// The prop and surface of a plane; false ("no prop") for plane 0 and for a
// plane the data do not hold (logged).
bool PathGetProp(IPath* path, unsigned plane, unsigned* outPropIndex, unsigned* outLayer);

// ---- debug aids ----
void PathToggleDebugDisplay(IPath* path, uint32_t argbColour);
void PathSetDebugDisplay(IPath* path, bool on, uint32_t argbColour);
void PathAddDebugModel(IPath* path, TArray<HGrModel>* models);
// One byte per 96-unit tile of the map rectangle: 0 where a trapezoid of
// plane 0 lies, 1 elsewhere.
void PathGetTileMap(IPath* path, uint32_t tileDims[2], TArray<uint8_t>* tileMap);

// ---- search internals shared with the walk ----
const IPath::Trapezoid* FindTrapezoid(IPath* path, const MapPoint& p);
const IPath::Trapezoid* FindBufferTrapezoid(IPath* path, const MapPoint& p);
const IPath::Trapezoid* PathLocateGoal(IPath* path, const MapPoint& p, PathPoint* out);
float PathTrapezoidDistance2(const MapPoint& p, const IPath::Trapezoid* trapezoid);
bool PathTrapezoidContains(const IPath::Trapezoid* t, float x, float y);
void PathDir(IPath* path, const PathPoint& start, const MathVec2& dir, float distance, unsigned firstRunOnly,
             unsigned maxCount, unsigned* pathCount, PathPoint* pathArray);
// The plane holding a trapezoid (by its id), or PATH_NONE.
unsigned PathPlaneOfTrapezoid(const IPath* path, const IPath::Trapezoid* t);
