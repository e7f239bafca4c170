// Faction frontier benchmark: world 2's frontier rebuilt from its missions'
// control points (the field sampled over the 25-unit grid, the border traced
// and both ribbons built), as the world map does when the alliance client
// reports a change.  Each round dirties both factions by a bias change too
// small to move the border visibly and asks for the models again.  Prints
// milliseconds per rebuild of both factions, and of the trace alone.
// Not a test.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>

#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/map/gmmapfrontier.h"
#include "benchclock.h"

int main() {
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    PropContextSet(prop);
    GuildCliEndLocations(1, 3);
    CMapFrontier frontier;
    frontier.Initialize(MAP_FRONTIER_WORLD);
    MapFrontierRaster raster;
    frontier.CalculateRasterBounds(&raster);
    printf("world 2: %u control points, grid %u x %u samples of %.0f units\n", frontier.ControlPointCount(),
           raster.columns, raster.rows, (double)frontier.CellSize());

    const unsigned ROUNDS = 20;
    TArray<HGrModel> models;
    double start = Now();
    for (unsigned i = 0; i < ROUNDS; ++i) {
        frontier.SetFalloff(20.0f, 500.0f, 1000.0f, (i & 1) ? 0.0002f : 0.0f);
        frontier.BuildModels(&models);
        for (HGrModel m : models)
            HandleClose(m);
        models.Clear();
    }
    double rebuild = (Now() - start) * 1000.0 / ROUNDS;

    unsigned nodes = 0, chains = 0;
    start = Now();
    for (unsigned i = 0; i < ROUNDS; ++i) {
        MapFrontierTrace trace;
        frontier.TraceBorder(i & 1, &trace);
        nodes = trace.nodes.Count();
        chains = trace.chains.Count();
    }
    double trace = (Now() - start) * 1000.0 / ROUNDS;
    printf("frontier rebuild (both factions): %.2f ms\n", rebuild);
    printf("border trace (one faction):       %.2f ms (%u crossings, %u chains)\n", trace, nodes, chains);
    frontier.Destroy();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
