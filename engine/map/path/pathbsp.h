// Path BSP: cuts the walls of one path plane against the walls inserted
// before them, so the trapezoid map receives pieces that meet only at their
// ends.  A BSP tree over the supporting lines of the inserted walls keeps
// every wall in each leaf region it passes; a new wall visits only the
// regions it crosses.  All comparisons are exact in double arithmetic.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/blockpool.h"
#include "engine/map/path/pathinput.h"

// A cut of the new wall at parameter t (0 its start, 1 its end); isVertex 0
// when the point is an endpoint of an earlier wall already.
struct PathBspCut {
    double t;
    uint32_t isVertex;
};

struct IPathBspNode {
    double sx, sy, ex, ey, dx, dy;
    uint32_t portal;            // 1 when the wall carries a portal
    IPathBspNode* child[2];
};

struct IPathBspRange {
    double start, end;
};

struct PathBsp {
    IPathBspNode* root = nullptr;
    CBlockPool nodePool;
    TArray<IPathBspRange> ranges;       // covered stretches of the new wall, sorted, disjoint
    TArray<IPathBspNode*> stack;
    TArray<IPathBspNode**> slots;       // empty child slots the new wall reaches
    TArray<PathBspCut> cuts;
};

PathBsp* PathBspCreate();
void PathBspDestroy(PathBsp* bsp);
// Cuts segment against the earlier ones: cuts receives the cuts in
// increasing t, clipped the segment from its first to its last cut; the
// clipped segment is stored.  No cuts: the segment lies wholly on earlier
// ones and was not stored.
void PathBspInsert(PathBsp* bsp, const PathSegment& segment, PathSegment* clipped, TArray<PathBspCut>* cuts);
