// World map view benchmark: the cost of an explored-area change in the
// satellite tiles of world 2 (four DXT3 tiles of 512 x 512, one explored
// cell per DXT block) on a real device.  Prints milliseconds per update for
// a change of one cell and of 50 cells (a 10 x 5 patch), each through the
// view's own change path (the rectangle widened by 16 texels and written in
// power-of-two pieces), against rewriting one whole tile's alpha.  Each
// update is timed until its blits have run and the frame is sent.  The
// target: a one-cell update under a tenth of a whole-tile rewrite.  Then
// milliseconds per rebuild of world 2's faction frontier.  Not a test.
#include <windows.h>

#include <stdio.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtexint.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/map/gmmapfrontier.h"
#include "qv/ui/game/map/gmmapview.h"
#include "benchclock.h"

namespace {

const double MVB_RUN_SECONDS = 2.0;
const unsigned MVB_TILE = 512, MVB_TILES = 2;

void MvbPrintAssert(const char* expression, const char* sourcePath, int line) {
    fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, sourcePath, line);
}

// The property context's clock (the texture module reads it).
void MvbStartClock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    TimeSetContextTime((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime, GetTickCount());
    TimeEnableContextTime();
}

void MvbPump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The explored grid of world 2 (256 x 192 cells) with a checkerboard of
// explored cells, so every block gets a mixed neighbourhood.
void MvbSetExplored() {
    CharClientContext* c = CharCliGetContext();
    c->mapDims[0] = 256;
    c->mapDims[1] = 192;
    std::vector<uint32_t> words(256 * 192 / 32);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned x = 0; x < 256; ++x)
            if ((x + y) % 3 == 0)
                words[(x + y * 256) >> 5] |= 1u << ((x + y * 256) & 31);
    c->mapBits.Set(words.data(), (unsigned)words.size());
}

// Runs step until MVB_RUN_SECONDS have passed; milliseconds per step, each
// step's blits done and its frame sent.
template <class Step>
double MvbMeasure(HGrDevice device, CMapView& view, Step step) {
    for (unsigned warm = 0; warm < 10; ++warm) {
        step(warm);
        for (HGrTexture tile : view.m_satelliteTiles)
            IGrTextureFinish(IGrTextureFromHandle(tile));
        GrDeviceEndFrame(device);
        MvbPump();
    }
    unsigned count = 0;
    double inside = 0;
    const double start = Now();
    do {
        const double t0 = Now();
        step(count);
        for (HGrTexture tile : view.m_satelliteTiles)
            IGrTextureFinish(IGrTextureFromHandle(tile));
        GrDeviceFlush(device);
        inside += Now() - t0;
        GrDeviceEndFrame(device);
        MvbPump();
        ++count;
    } while (Now() - start < MVB_RUN_SECONDS);
    return 1000.0 * inside / count;
}

// World 2's faction frontier rebuilt from its missions' points (the field
// over the 25-unit grid, the border traced, both ribbons built), as the
// view asks after the alliance client reports a change.  The tables give
// every mission one side, which has no border: the points are held west of
// the world's middle by side 0 and east of it by side 1.  Each round
// dirties both factions by a bias change too small to move the border.
void MvbFrontier() {
    CMapFrontier frontier;
    frontier.Initialize(MAP_FRONTIER_WORLD);
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(MAP_FRONTIER_WORLD, &count);
    const float middle = (float)ConstWorldGet(MAP_FRONTIER_WORLD)->width / 2;
    for (unsigned i = 0; i < count; ++i) {
        const ConstMission* m = ConstMissionGet(missions[i]);
        if (m->mapPosition[0] && m->mapPosition[1])
            frontier.SetControlPoint(missions[i], (float)m->mapPosition[0] < middle ? 0 : 1,
                                     (float)m->mapPosition[0], -(float)m->mapPosition[1]);
    }
    MapFrontierRaster raster;
    frontier.CalculateRasterBounds(&raster);
    const unsigned rounds = 10;
    TArray<HGrModel> models;
    const double start = Now();
    for (unsigned i = 0; i < rounds; ++i) {
        frontier.SetFalloff(20.0f, 500.0f, 1000.0f, (i & 1) ? 0.0002f : 0.0f);
        frontier.BuildModels(&models);
        for (HGrModel model : models)
            HandleClose(model);
        models.Clear();
    }
    const double rebuildMs = (Now() - start) * 1000.0 / rounds;
    MapFrontierTrace trace;
    frontier.TraceBorder(0, &trace);
    printf("frontier rebuild, world 2:     %8.3f ms (%u points, %u x %u samples, %u crossings, %u chains)\n",
           rebuildMs, frontier.ControlPointCount(), raster.columns, raster.rows, trace.nodes.Count(),
           trace.chains.Count());
    frontier.Destroy();
}

}  // namespace

int main() {
    AssertSetHook(MvbPrintAssert);
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    PropContextSet(prop);
    MvbStartClock();
    int result = 1;
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (device) {
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 800);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 600);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    }
    if (!device || !GrDeviceValidate(device)) {
        printf("no device\n");
    } else {
        MvbSetExplored();
        // The satellite part of world 2's view: its tiles without pictures
        // (the alpha is written alike with or without them).
        CMapView view;
        view.m_initialized = true;
        view.m_world = 2;
        view.m_chunkCX = 16;
        view.m_chunkCY = 12;
        view.m_satelliteCX = view.m_satelliteCY = MVB_TILES;
        view.m_satelliteTexels = MVB_TILE;
        for (unsigned i = 0; i < MVB_TILES * MVB_TILES; ++i)
            view.m_satelliteTiles.push_back(
                GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{MVB_TILE, MVB_TILE}, 1, 0x170));
        view.MapUpdateExploredTexture(0, 0, MVB_TILES * MVB_TILE, MVB_TILES * MVB_TILE);

        // Cells inside the first tile, away from its edges, moving each time.
        const double oneMs = MvbMeasure(device, view, [&](unsigned i) {
            const float x = (float)(32 * (20 + i % 80)), y = (float)(32 * (20 + (i / 80) % 80));
            view.OnExploredAreaChanged(GrRect{x, y, x + 32, y + 32});
        });
        const double fiftyMs = MvbMeasure(device, view, [&](unsigned i) {
            const float x = (float)(32 * (20 + i % 60)), y = (float)(32 * (20 + (i / 60) % 60));
            view.OnExploredAreaChanged(GrRect{x, y, x + 10 * 32, y + 5 * 32});
        });
        const double tileMs =
            MvbMeasure(device, view, [&](unsigned) { view.MapUpdateExploredTexture(0, 0, MVB_TILE, MVB_TILE); });
        printf("explored update, 1 cell:       %8.3f ms\n", oneMs);
        printf("explored update, 50 cells:     %8.3f ms\n", fiftyMs);
        printf("whole satellite tile rewrite:  %8.3f ms\n", tileMs);
        if (tileMs > 0)
            printf("ratio: a one-cell update costs %.3f of a whole-tile rewrite (target below 0.1)\n",
                   oneMs / tileMs);
        for (HGrTexture tile : view.m_satelliteTiles)
            HandleCloseSafe(tile);
        view.m_satelliteTiles.clear();
        view.m_initialized = false;
        MvbFrontier();
        result = 0;
    }
    if (device)
        HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return result;
}
