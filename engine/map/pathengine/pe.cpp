// The PathEngine mesh (see pe.h).
#include "engine/map/pathengine/pe.h"

#include <windows.h>
#include <math.h>
#include <stdlib.h>

#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/path.h"
#include "engine/map/pathengine/peinterface.h"

namespace {

// Height given with the query points in PeLocate, since callers supply just x and y.
const int32_t PE_HEIGHT_RANGE = 50000;
const unsigned PE_SMOOTH_STEPS = 20;

// The map's error handler: reports from the library go to the log.
class PeLogHandler final : public PeErrorHandler {
public:
    void destroy(int) override { delete this; }
    // Null strings are replaced before formatting, because %s needs a valid pointer.
    int report(const char* kind, const char* message) override {
        LogMsg(LOG_SEVERITY_WARNING, "Path error (%s): %s", kind ? kind : "", message ? message : "");
        return 0;
    }
};

int32_t PeRound(float v) {
    return (int32_t)lrintf(v);
}

}  // namespace

// Members stay null from the point where loading stopped. The queries test mesh before using
// anything else, so an object without library or mesh can still be passed to them.
struct IPathEngine {
    PeEngine* engine;
    PeMesh* mesh;
    PeShape* shape;
    PeLogHandler* handler;
    HMODULE module;
    PeGetEngineProc getEngine;
};

namespace {

// The library from the program's folder, its engine and the agent shape.
IPathEngine* PeObjectCreate() {
    // The parentheses zero the members, which the early returns below depend on.
    IPathEngine* pe = new IPathEngine();
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    PathGetProgramDir(dir, MAX_PATH);
    PathAppend(path, dir, L"PathEngine.dll", MAX_PATH);
    pe->module = LoadLibraryW(path);
    if (!pe->module)
        return pe;
    // The entry point is looked up by ordinal 1 instead of by name.
    pe->getEngine = (PeGetEngineProc)(void*)GetProcAddress(pe->module, MAKEINTRESOURCEA(1));
    if (!pe->getEngine) {
        FreeLibrary(pe->module);
        pe->module = nullptr;
        return pe;
    }
    pe->handler = new PeLogHandler();
    pe->engine = pe->getEngine(pe->handler);
    if (pe->engine) {
        // Six x, y pairs forming a hexagon round the origin, 20 units wide and 20 high. The count
        // passed on is the number of points, not of integers.
        static const int32_t shape[12] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};
        pe->shape = pe->engine->newShape(6, shape);
    }
    return pe;
}

// Needs a loaded mesh, which callers check first. A cell of -1 means the mesh has no position
// there.
bool PeLocate(IPathEngine* pe, float x, float y, PePosition* out) {
    const PeVector3 point = {PeRound(x), PeRound(y), PE_HEIGHT_RANGE};
    pe->mesh->positionFor3d(out, &point);
    return out->cell != -1;
}

// Points beyond maxCount are dropped. Points from the mesh carry plane 0 and no trapezoid.
void PeWritePoint(int32_t x, int32_t y, unsigned maxCount, unsigned* count, PathPoint* out) {
    if (*count >= maxCount)
        return;
    out[*count].point = {(float)x, (float)y, 0};
    out[*count].trapezoid = nullptr;
    *count += 1;
}

// Whether (x, y) lies strictly beyond the wall from (x0, y0) along e.
bool PeBeyond(int64_t x, int64_t y, const int32_t line[4], int64_t ex, int64_t ey) {
    // b greater than a puts the point to the right of e, which is the far side; a point on the
    // line does not count. For e = (10,0) from the origin, (5,-1) gives a = -10 and b = 0, so it
    // is beyond. 64 bits leave room for the products.
    const int64_t a = (y - line[1]) * ex, b = (x - line[0]) * ey;
    return a != b && b >= a;
}

// One unit back toward the near side of the wall.
void PeNudge(int64_t ex, int64_t ey, int64_t* x, int64_t* y) {
    // Steps along the axis that crosses the wall more directly, to the left of e: (10,0) moves y
    // by +1 and (0,10) moves x by -1.
    if (llabs(ex) < llabs(ey))
        *x += ey < 1 ? 1 : -1;
    else
        *y += ex < 0 ? -1 : 1;
}

}  // namespace

IPathEngine* PeCreate() {
    return PeObjectCreate();
}

// True does not prove that a mesh exists: empty data or a missing engine also succeed, so ask
// PeHasMesh. False means a mesh was already there or the data did not load.
bool PeObjectLoadMesh(IPathEngine* pe, unsigned size, const uint8_t* data) {
    if (pe->mesh) {
        LogMsg(LOG_SEVERITY_WARNING, "PathEngine: the layer already holds a mesh; another is not loaded");
        return false;
    }
    if (!size || !pe->engine)
        return true;
    pe->mesh = pe->engine->loadMeshFromBuffer("tok", (const char*)data, size, nullptr);
    if (!pe->mesh)
        return false;
    // Both preparations are made for the agent shape, the same one that PeWalk and PeFindPath pass
    // to their queries, and must come before those.
    pe->mesh->generateCollisionPreprocess(pe->shape, nullptr);
    pe->mesh->generatePathfindPreprocess(pe->shape, nullptr);
    return true;
}

IPathEngine* PeLoad(unsigned size, const uint8_t* data) {
    IPathEngine* pe = PeObjectCreate();
    if (!PeObjectLoadMesh(pe, size, data)) {
        PeDestroy(pe);
        return nullptr;
    }
    return pe;
}

// The order matters: the engine's objects go while the handler and the library's code still exist,
// then the handler, and the library is unloaded last.
void PeDestroy(IPathEngine* pe) {
    if (!pe)
        return;
    if (pe->engine)
        pe->engine->deleteAllObjects();
    delete pe->handler;
    if (pe->module)
        FreeLibrary(pe->module);
    delete pe;
}

bool PeHasMesh(IPathEngine* pe) {
    return pe && pe->mesh;
}

bool PeGetAltitude(IPathEngine* pe, const MapPoint* point, float* outAltitude) {
    float altitude = 0.0f;
    PePosition position;
    const bool found = pe->mesh && PeLocate(pe, point->x, point->y, &position);
    // The library's heights have the opposite sign: 120 there is an altitude of -120 here. Where
    // nothing is found the caller gets 0.
    if (found)
        altitude = -pe->mesh->heightAtPosition(&position);
    if (outAltitude)
        *outAltitude = altitude;
    return found;
}

// The length of dir is the distance to move. One pass goes to the first wall and a second slides
// along it, so at most two points are written.
void PeWalk(IPathEngine* pe, const MapPoint* start, const MathVec2* dir, unsigned firstRunOnly, unsigned maxCount,
            unsigned* outCount, PathPoint* outPath) {
    *outCount = 0;
    PePosition p;
    if (!pe->mesh || !PeLocate(pe, start->x, start->y, &p))
        return;
    const double firstX = dir->x, firstY = dir->y;
    double moveX = firstX, moveY = firstY;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t tx = (int32_t)lrint(p.x + moveX), ty = (int32_t)lrint(p.y + moveY);
        int32_t cell = -1;
        PeCollisionInfo* collision = pe->mesh->firstCollision(pe->shape, nullptr, &p, tx, ty, &cell);
        if (!collision) {
            PeWritePoint(tx, ty, maxCount, outCount, outPath);
            return;
        }
        int32_t line[4];
        // The line is copied out before the collision object is destroyed.
        collision->getCollidingLine(line);
        collision->destroy(1);
        const int64_t ex = (int64_t)line[2] - line[0], ey = (int64_t)line[3] - line[1];
        const int64_t mx = (int64_t)tx - p.x, my = (int64_t)ty - p.y;
        const int64_t h = ex * my - ey * mx;
        int64_t cx = p.x, cy = p.y;
        // Intersects the movement with the wall's line. For a wall from (20,10) to (0,10), a start
        // at (5,0) and a move of (10,20), h is -400 and g is 0.5, giving (10,10). When h is 0
        // there is no single crossing, and the start position is kept.
        if (h) {
            const double g = (double)(mx * ((int64_t)line[1] - p.y) - my * ((int64_t)line[0] - p.x)) / (double)h;
            cx = (int64_t)(line[0] + ex * g);       // truncated toward zero
            cy = (int64_t)(line[1] + ey * g);
        }
        // Truncation can land the point just across the wall, so it is moved one unit back.
        if (PeBeyond(cx, cy, line, ex, ey))
            PeNudge(ex, ey, &cx, &cy);
        PeWritePoint((int32_t)cx, (int32_t)cy, maxCount, outCount, outPath);
        if (firstRunOnly || pass == 1)
            return;
        // Slide: the first movement projected on the wall, kept on its
        // near side.
        if (!PeLocate(pe, (float)cx, (float)cy, &p))
            return;
        const double length2 = (double)(ex * ex + ey * ey);
        if (length2 == 0.0)
            return;
        // Projects the whole first movement, not what was left at the wall. A move of (10,20) on a
        // wall vector (-20,0) gives s = -0.5 and a slide of (10,0).
        const double s = (ex * firstX + ey * firstY) / length2;
        moveX = ex * s;
        moveY = ey * s;
        if (PeBeyond(p.x + lrint(moveX), p.y + lrint(moveY), line, ex, ey)) {
            int64_t nx = 0, ny = 0;
            PeNudge(ex, ey, &nx, &ny);
            moveX += (double)nx;
            moveY += (double)ny;
        }
    }
}

void PeFindPath(IPathEngine* pe, const MapPoint* start, const MapPoint* goal, unsigned smooth, float,
                unsigned maxCount, unsigned* outCount, PathPoint* outPath) {
    *outCount = 0;
    PePosition from, to;
    if (!pe->mesh || !PeLocate(pe, start->x, start->y, &from) || !PeLocate(pe, goal->x, goal->y, &to))
        return;
    PePath* path = pe->mesh->findShortestPath(pe->shape, nullptr, &from, &to);
    if (!path)
        return;
    if (smooth) {
        // The curved path replaces the plain one, which is then destroyed. If no curve comes back,
        // the plain path is used.
        if (PePath* curved = pe->mesh->generateCurvedPath(pe->shape, path, nullptr, nullptr, 0, PE_SMOOTH_STEPS,
                                                          0.3f, 0.4f)) {
            path->destroy(1);
            path = curved;
        }
    }
    const int count = path->size();
    const PePosition* positions = path->positionArray();
    // A route is the points after the start: the library's path begins
    // at the start position itself.
    int first = 0;
    if (count > 0 && positions[0].x == from.x && positions[0].y == from.y)
        first = 1;
    for (int i = first; i < count; ++i)
        PeWritePoint(positions[i].x, positions[i].y, maxCount, outCount, outPath);
    // The positions belong to the path, so it is destroyed after they have been copied.
    path->destroy(1);
}
