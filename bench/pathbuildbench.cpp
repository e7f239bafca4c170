// Path plane build benchmark.  Builds planes of 1,000 to 100,000 walls with
// PathBuildMap: random walls that do not cross (one per cell of a grid) and
// crossing prop outlines (rotated squares that overlap their neighbours),
// each inside a closed square with an anchor in a corner.  For each size it
// prints walls per second, the build's peak memory (the peak commit of the
// series' process above its start: sizes run in increasing order) and the time over
// n log n relative to the smallest size.  The reference is the randomised
// textbook decomposition: the same build of the walls in shuffled order,
// whose expected time is O(n log n).  A build that gives up (a wall's end
// within the tolerance of another wall) is reported with its reason and
// the size retried with new walls.  Not a test.
#include <windows.h>
#include <psapi.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/rtl/log.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/services/mschunk.h"
#include "benchclock.h"

namespace {

uint32_t s_seed = 20261215;
uint32_t Rand() {
    s_seed = s_seed * 1664525u + 1013904223u;
    return s_seed >> 8;
}
double Unit() { return (Rand() & 0xFFFFFF) / 16777216.0; }

size_t PeakCommit() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.PeakPagefileUsage;
}

PathSegment Wall(double ax, double ay, double bx, double by) {
    ax = (float)ax;
    ay = (float)ay;
    bx = (float)bx;
    by = (float)by;
    if (by > ay || (by == ay && bx > ax)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    PathSegment s = {};
    s.x0 = ax;
    s.y0 = ay;
    s.x1 = bx;
    s.y1 = by;
    s.dx = bx - ax;
    s.dy = by - ay;
    s.portal = -1;
    return s;
}

void Frame(std::vector<PathSegment>* out, double side) {
    out->push_back(Wall(0, side, side, side));
    out->push_back(Wall(side, side, side, 0));
    out->push_back(Wall(0, 0, side, 0));
    out->push_back(Wall(0, side, 0, 0));
}

// One wall inside each cell of a grid of 64-unit cells.
std::vector<PathSegment> Scattered(unsigned n, double* side) {
    const unsigned k = (unsigned)ceil(sqrt((double)n));
    *side = k * 64.0 + 64.0;
    std::vector<PathSegment> walls;
    Frame(&walls, *side);
    for (unsigned i = 0; walls.size() < n; ++i) {
        const double cx = 64.0 + (i % k) * 64.0, cy = 64.0 + (i / k) * 64.0;
        walls.push_back(Wall(cx + 4 + 56 * Unit(), cy + 4 + 56 * Unit(), cx + 4 + 56 * Unit(), cy + 4 + 56 * Unit()));
    }
    return walls;
}

// Prop outlines: rectangles about 84 units wide on a 64-unit grid,
// jittered, so that each crosses and overlaps its neighbours.  Corners lie
// on an eighth of a unit, offset by cell so that overlapping rectangles
// share no edge line: an edge running on an earlier one across a crossing
// makes the build give up (the covered stretch is inserted again over the
// crossing's vertex), and so does an end within 0.01 of another wall.
std::vector<PathSegment> Outlines(unsigned n, double* side) {
    const unsigned k = (unsigned)ceil(sqrt((double)n / 4));
    *side = k * 64.0 + 192.0;
    std::vector<PathSegment> walls;
    Frame(&walls, *side);
    for (unsigned i = 0; walls.size() < n; ++i) {
        const double offset = ((i % k) % 4 + 4 * ((i / k) % 2)) * 0.125;
        const double cx = floor(128.0 + (i % k) * 64.0 + 20 * Unit()) + offset;
        const double cy = floor(128.0 + (i / k) * 64.0 + 20 * Unit()) + offset;
        const double w = 38 + floor(8 * Unit()), h = 38 + floor(8 * Unit());
        const double x[4] = {cx - w, cx + w, cx + w, cx - w}, y[4] = {cy - h, cy - h, cy + h, cy + h};
        for (int c = 0; c < 4; ++c)
            walls.push_back(Wall(x[c], y[c], x[(c + 1) % 4], y[(c + 1) % 4]));
    }
    return walls;
}

// Seconds for one build, or a negative value when it fails.
double Time(const std::vector<PathSegment>& walls, const PathAnchor& anchor, size_t* bytes) {
    PathBuildEdgeTable* table = PathBuildEdgeTableCreate();
    TArray<uint8_t> buffer;
    LogQueue* log = LogQueueOpen(0);     // the reason of a failed build
    const double t0 = Now();
    const bool ok = PathBuildMap(MAP_STAGE_BLOAT, 0, (unsigned)walls.size(), walls.data(), 0, nullptr, 1, &anchor,
                                 nullptr, table, &buffer);
    const double t = Now() - t0;
    PathBuildEdgeTableDestroy(table);
    int severity;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        if (!ok)
            printf("  (%ls)\n", line);
    LogQueueClose(log);
    *bytes = buffer.Count();
    return ok ? t : -1.0;
}

size_t s_base;

void Run(const char* name, std::vector<PathSegment> (*make)(unsigned, double*)) {
    printf("%s\n%8s %14s %14s %10s %12s %14s\n", name, "walls", "walls/s", "shuffled/s", "peak MB", "t/(nlogn)",
           "bytes");
    double unit = 0, unitShuffled = 0;
    for (unsigned n : {1000u, 3000u, 10000u, 30000u, 100000u}) {
        double side;
        std::vector<PathSegment> walls;
        const PathAnchor anchor = {2.0, 2.0, 0};
        size_t bytes = 0, shuffledBytes = 0;
        double t = -1.0;
        // An end of one wall within the 0.01 tolerance of another can make
        // the build give up (the thread leaves the wall's side): new data.
        for (unsigned attempt = 0; attempt < 4 && t < 0; ++attempt) {
            walls = make(n, &side);
            t = Time(walls, anchor, &bytes);
        }
        const size_t peak = PeakCommit() - s_base;
        std::vector<PathSegment> shuffled = walls;
        for (size_t i = shuffled.size(); i > 1; --i)
            std::swap(shuffled[i - 1], shuffled[Rand() % i]);
        const double ts = Time(shuffled, anchor, &shuffledBytes);
        const double nlogn = n * log((double)n);
        if (!unit) {
            unit = t / nlogn;
            unitShuffled = ts / nlogn;
        }
        printf("%8u %14.0f %14.0f %10.1f %6.2f/%-5.2f %14zu%s\n", n, t > 0 ? n / t : 0.0, ts > 0 ? n / ts : 0.0,
               peak / 1048576.0, t / nlogn / unit, ts / nlogn / unitShuffled, bytes, t < 0 || ts < 0 ? " (failed)" : "");
    }
}

}  // namespace

// Each series runs in a process of its own so that its peak memory is its
// own: the program starts itself again with "outlines" for the second.
int main(int argc, char** argv) {
    s_base = PeakCommit();
    if (argc > 1 && !strcmp(argv[1], "outlines")) {
        Run("crossing prop outlines", Outlines);
        return 0;
    }
    Run("random walls that do not cross", Scattered);
    fflush(stdout);
    char self[MAX_PATH], command[MAX_PATH + 16];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    snprintf(command, sizeof(command), "\"%s\" outlines", self);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
