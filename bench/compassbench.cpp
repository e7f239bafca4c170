// Compass minimap: a walk over a map of 16 x 16 world tiles (512 x 512
// texels each, held in memory) with the minimap's strip updates, against
// the naive reference that rebuilds the whole 128 x 128 image every frame.
// Frames are split into those that cross a 32-texel strip boundary (the
// minimap fills one or two strips, sometimes loading a tile) and those that
// do not (nothing to fill).  Targets: a frame without a crossing under 1 %
// of a rebuild, one with a crossing under half of one.
#include <windows.h>

#include <stdio.h>

#include <vector>

#include "qv/ui/game/compass/compassint.h"
#include "benchclock.h"

namespace {

bool BenchTiles(unsigned, int tx, int ty, CompassDxtImage* out) {
    if (tx < 0 || ty < 0 || tx >= 16 || ty >= 16)
        return false;
    out->w = out->h = COMPASS_CHUNK_SIZE;
    out->blocks.resize(128 * 128);
    for (int i = 0; i < 128 * 128; ++i)
        out->blocks[i] = (uint64_t)tx << 40 | (uint64_t)ty << 32 | (uint64_t)i;
    return true;
}

CompassMinimapSource BenchSource() {
    CompassMinimapSource s;
    s.wx0 = 0;
    s.wy0 = 0;
    s.wx1 = 16 * 512 * 96.0f;
    s.wy1 = 16 * 512 * 96.0f;
    s.W = {0, 0, 16 * 512, 16 * 512};
    return s;
}

void BenchStart(CompassMinimap* m) {
    m->headless = true;
    m->tileLoader = BenchTiles;
    m->fallback.w = m->fallback.h = 4;
    m->fallback.blocks.assign(1, ~0ull);
    CompassMinimapStart(m, BenchSource());
}

// The walk: a slow diagonal over most of the map, 60 units a frame.
void BenchPoint(unsigned frame, float* x, float* y) {
    const float t = 20000.0f + frame * 60.0f;
    *x = t;
    *y = 16 * 512 * 96.0f - t * 0.75f;
}

// The cost of reading the clock twice, taken off every measured frame.
double BenchClockCost() {
    const unsigned n = 20000;
    const double t0 = Now();
    for (unsigned i = 0; i < n; ++i)
        (void)Now();
    return (Now() - t0) / n;
}

}  // namespace

int main() {
    const unsigned frames = 12000;
    const double clock = BenchClockCost();
    CompassMinimap walk;
    BenchStart(&walk);
    double crossing = 0, quiet = 0, loading = 0;
    unsigned crossings = 0, quiets = 0, loadings = 0;
    for (unsigned f = 0; f < frames; ++f) {
        float x, y;
        BenchPoint(f, &x, &y);
        const unsigned before = walk.rebuilds, loads = walk.tileLoads;
        const double t0 = Now();
        CompassMinimapUpdate(&walk, x, y, 0, 1);
        double dt = Now() - t0 - clock;
        if (dt < 0)
            dt = 0;
        if (walk.tileLoads != loads) {
            // A tile came in: its file's cost, the same for any way of
            // filling the image, reported apart.
            loading += dt;
            ++loadings;
        } else if (walk.rebuilds != before) {
            crossing += dt;
            ++crossings;
        } else {
            quiet += dt;
            ++quiets;
        }
    }
    // The reference: the whole window filled every frame (the same tile
    // slots, so tile loads cost the same).
    CompassMinimap naive;
    BenchStart(&naive);
    double rebuild = 0;
    unsigned rebuilds = 0;
    for (unsigned f = 0; f < frames; ++f) {
        float x, y;
        BenchPoint(f, &x, &y);
        naive.validWindow = CompassTexelRect{0, 0, 0, 0};
        const unsigned loads = naive.tileLoads;
        const double t0 = Now();
        CompassMinimapUpdate(&naive, x, y, 0, 1);
        const double dt = Now() - t0 - clock;
        if (naive.tileLoads == loads) {
            rebuild += dt;
            ++rebuilds;
        }
    }
    const double perRebuild = rebuilds ? rebuild / rebuilds * 1e6 : 0;
    const double perQuiet = quiets ? quiet / quiets * 1e6 : 0;
    const double perCrossing = crossings ? crossing / crossings * 1e6 : 0;
    printf("CompassBench: %u frames over 16 x 16 tiles, %u tile loads (walk), %u (rebuild)\n", frames, walk.tileLoads,
           naive.tileLoads);
    printf("  full rebuild        %9.3f us/frame\n", perRebuild);
    printf("  frame, no crossing  %9.3f us/frame (%u frames, %.3f %% of a rebuild; target < 1 %%)\n", perQuiet,
           quiets, perRebuild > 0 ? perQuiet / perRebuild * 100 : 0.0);
    printf("  frame, crossing     %9.3f us/frame (%u frames, %.1f %% of a rebuild; target < 50 %%)\n", perCrossing,
           crossings, perRebuild > 0 ? perCrossing / perRebuild * 100 : 0.0);
    printf("  frame, tile load    %9.3f us/frame (%u frames; the tile's own cost, outside the targets)\n",
           loadings ? loading / loadings * 1e6 : 0.0, loadings);
    printf("  (clock reading %.3f us taken off each frame)\n", clock * 1e6);
    return 0;
}
