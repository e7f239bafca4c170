// Agent engine benchmark: agents updated per second.  2,000 and 8,000
// pathing agents of two teams walk between random points of a world 14,336
// units square and of one 26,624 units square (four densities), each
// re-ordered to a new point when it arrives (a second after it was stopped
// by another agent: the default map has no path data, so no detour point is
// ever walkable and crowds stop where they touch); the client world
// advances in 16 ms frames and the server world by a time step every
// 100 ms, its agents ordered with their twins.  The same
// loop runs again in AgentBenchBare.exe, built from the same sources with
// the cell, obstacle and contact steps compiled out (AGENT_BENCH_BARE); this
// program starts it and prints both rates and their ratio by density.
// Not a test.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/map/map.h"
#include "benchclock.h"

namespace {

const unsigned SIM_SECONDS = 10;
const unsigned FRAME_MS = 16, STEP_MS = 100;

struct BenchCase {
    unsigned agents;
    float half;         // the map rectangle's half side
};
const BenchCase kCases[] = {{2000, 6144}, {8000, 6144}, {2000, 12288}, {8000, 12288}};

std::vector<uint32_t> s_reorder;     // arrived: a new point at once
std::vector<uint32_t> s_blocked;     // stopped by another agent: a new point a second later
uint32_t s_random = 12345;

uint32_t Next() {
    s_random = s_random * 1664525u + 1013904223u;
    return s_random >> 8;
}

float RandomIn(float half) {
    return ((float)(Next() & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * half;
}

void BenchNotify(const AgentNotification* n) {
    if (n->kind == AGENT_NOTIFY_MOVE_REACHED)
        s_reorder.push_back(n->agentId);
    else if (n->kind == AGENT_NOTIFY_MOVE_STOPPED)
        s_blocked.push_back(n->agentId);
}

void BenchFactory(uint32_t, uint32_t, uint32_t, AgentNotifyProc* outProc, void** outUser, float*, uint32_t*) {
    *outProc = BenchNotify;
    *outUser = nullptr;
}

void PrintAssert(const char* expression, const char* path, int line) {
    printf("assertion %s (%s:%d)\n", expression, path, line);
}

void Order(uint32_t id, float half) {
    const AgentPoint target = {RandomIn(half), RandomIn(half), 0, 0};
    if (!AgentIsActive(id))
        return;
    AgentMoveToPoint(id, target, 1.0f, 1, 0);
    if (CAgent* sync = AgentFind(WORLD_SYNC, id))
        sync->OrderMove(target, 0, -1);
}

// Agent updates per second of wall time for one case.
double Run(const BenchCase& c) {
    PropContext* prop = PropContextCreate(0);
    PropContextSet(prop);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    TimeSetContextTime((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime, GetTickCount());
    MapLoad(L"(null)", 0, nullptr, nullptr);
    AgentSetWorldDims(AgentRect{-c.half, -c.half, c.half, c.half});
    AgentDefRegister(6, BenchFactory);
    s_random = 12345;
    s_reorder.clear();
    s_blocked.clear();
    for (uint32_t id = 1; id <= c.agents; ++id) {
        AgentCreateParams params = {};
        params.agentId = id;
        params.agentDef = 6;
        params.flags = AGENT_FLAG_PATHING;
        params.point = AgentPoint{RandomIn(c.half), RandomIn(c.half), 0, 0};
        params.facing = AgentVec2{1, 0};
        params.facingCode = 1;
        params.maxSpeed = 150.0f + (float)(Next() % 150);
        params.moveSpeed = 1.0f;
        params.boundingRadius = 30.0f;
        params.teamToken = (id & 1) ? 0x746D3031u : 0x746D3032u;
        params.teamRadius = 20.0f;
        params.targetPoint = AgentPointInvalid();
        params.segmentPoint = AgentPointInvalid();
        AgentCreate(WORLD_SYNC, params);
        AgentCreate(WORLD_ASYNC, params);
    }
    AgentUpdate(0);
    for (uint32_t id = 1; id <= c.agents; ++id)
        Order(id, c.half);

    const unsigned frames = SIM_SECONDS * 1000 / FRAME_MS;
    unsigned sinceStep = 0;
    const unsigned waitFrames = 1000 / FRAME_MS;
    std::vector<std::vector<uint32_t>> waiting(waitFrames);    // by frame, round robin
    const double start = Now();
    for (unsigned f = 0; f < frames; ++f) {
        AgentUpdate(FRAME_MS);
        sinceStep += FRAME_MS;
        if (sinceStep >= STEP_MS) {
            AgentTimerAdvance(WORLD_SYNC, sinceStep);
            sinceStep = 0;
        }
        std::vector<uint32_t> ids;
        ids.swap(s_reorder);
        std::vector<uint32_t>& due = waiting[f % waitFrames];
        ids.insert(ids.end(), due.begin(), due.end());
        due.swap(s_blocked);
        s_blocked.clear();
        for (uint32_t id : ids)
            Order(id, c.half);
    }
    const double seconds = Now() - start;
    AgentDestroyAll(true);
    MapClose();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return (double)c.agents * frames / (seconds > 0 ? seconds : 1e-9);
}

}  // namespace

int main(int argc, char** argv) {
    AssertSetHook(PrintAssert);
    TimeEnableContextTime();
    const bool figuresOnly = argc > 1 && !strcmp(argv[1], "--figures");
    double rates[sizeof(kCases) / sizeof(kCases[0])];
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        rates[i] = Run(kCases[i]);
        if (figuresOnly) {
            printf("%.0f\n", rates[i]);
            fflush(stdout);
        }
    }
    if (figuresOnly)
        return 0;
#ifdef AGENT_BENCH_BARE
    printf("without cells, obstacles and contacts:\n");
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i)
        printf("  %5u agents on %5.0f units square: %12.0f agent updates/s\n", kCases[i].agents,
               2 * kCases[i].half + 2048, rates[i]);
    return 0;
#else
    // The bare build beside this program gives the reference.
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        strcpy(slash + 1, "AgentBenchBare.exe --figures");
    double bare[sizeof(kCases) / sizeof(kCases[0])] = {};
    if (FILE* pipe = _popen(path, "r")) {
        for (double& b : bare)
            if (fscanf(pipe, "%lf", &b) != 1)
                break;
        _pclose(pipe);
    }
    printf("%u s of world time in %u ms frames, a server step every %u ms\n", SIM_SECONDS, FRAME_MS, STEP_MS);
    printf("agents  world side  per 1000^2  updates/s full  updates/s bare  full/bare\n");
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const float side = 2 * kCases[i].half + 2048;
        printf("%6u  %10.0f  %10.1f  %14.0f  %14.0f  %9.5f\n", kCases[i].agents, side,
               kCases[i].agents / (side * side) * 1e6f, rates[i], bare[i], bare[i] > 0 ? rates[i] / bare[i] : 0.0);
    }
    return 0;
#endif
}
