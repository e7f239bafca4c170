// The outside path library's interfaces as the map calls them: each one a
// table of virtual operations in the library's slot order.  Only the slots
// the map uses are named; the others are placeholders that keep the order.
// Slot 0 of every object is its destroy operation; no interface has a
// virtual destructor (GCC would put two entries there).  The error handler
// that the map gives the library has the same layout.
//
// The library is "PathEngine.dll"; its one export, by ordinal 1 and
// without a name, takes the error handler and answers the engine.
#pragma once
#include <stdint.h>

#define PE_SLOT(n) virtual void unused##n() = 0

// A point on the mesh: x, y in integer map units and the mesh cell under
// them (-1 when off the mesh).
struct PePosition {
    int32_t x, y, cell;
};

struct PeVector3 {
    int32_t x, y, z;
};

class PeErrorHandler {
public:
    virtual void destroy(int flags) = 0;                                        // 0
    virtual int report(const char* kind, const char* message) = 0;              // 1
};

class PeShape;

class PeCollisionInfo {
public:
    virtual void destroy(int flags) = 0;                                        // 0
    PE_SLOT(1);
    virtual void getCollidingLine(int32_t out[4]) = 0;                          // 2: x0, y0, x1, y1
};

class PePath {
public:
    virtual void destroy(int flags) = 0;                                        // 0
    PE_SLOT(1);
    virtual int size() = 0;                                                     // 2
    PE_SLOT(3);
    PE_SLOT(4);
    virtual PePosition* positionArray() = 0;                                    // 5
};

class PeMesh {
public:
    virtual void destroy(int flags) = 0;                                        // 0
    PE_SLOT(1); PE_SLOT(2); PE_SLOT(3); PE_SLOT(4); PE_SLOT(5); PE_SLOT(6); PE_SLOT(7); PE_SLOT(8);
    PE_SLOT(9); PE_SLOT(10); PE_SLOT(11); PE_SLOT(12); PE_SLOT(13); PE_SLOT(14); PE_SLOT(15); PE_SLOT(16);
    PE_SLOT(17);
    virtual void positionFor3d(PePosition* out, const PeVector3* point) = 0;    // 18
    PE_SLOT(19); PE_SLOT(20); PE_SLOT(21); PE_SLOT(22); PE_SLOT(23); PE_SLOT(24); PE_SLOT(25); PE_SLOT(26);
    PE_SLOT(27); PE_SLOT(28); PE_SLOT(29);
    virtual float heightAtPosition(const PePosition* position) = 0;             // 30
    PE_SLOT(31); PE_SLOT(32); PE_SLOT(33); PE_SLOT(34); PE_SLOT(35); PE_SLOT(36); PE_SLOT(37); PE_SLOT(38);
    PE_SLOT(39); PE_SLOT(40); PE_SLOT(41); PE_SLOT(42); PE_SLOT(43);
    virtual void generateCollisionPreprocess(PeShape* shape, const char** options) = 0;    // 44
    virtual void generatePathfindPreprocess(PeShape* shape, const char** options) = 0;     // 45
    PE_SLOT(46); PE_SLOT(47); PE_SLOT(48); PE_SLOT(49); PE_SLOT(50); PE_SLOT(51); PE_SLOT(52); PE_SLOT(53);
    PE_SLOT(54); PE_SLOT(55); PE_SLOT(56); PE_SLOT(57); PE_SLOT(58); PE_SLOT(59); PE_SLOT(60); PE_SLOT(61);
    PE_SLOT(62);
    // Null when the shape moves straight from `from` to (x, y); *outCell is
    // the cell reached.
    virtual PeCollisionInfo* firstCollision(PeShape* shape, void* context, const PePosition* from, int32_t x,
                                            int32_t y, int32_t* outCell) = 0;   // 63
    PE_SLOT(64); PE_SLOT(65);
    virtual PePath* findShortestPath(PeShape* shape, void* context, const PePosition* start,
                                     const PePosition* goal) = 0;               // 66
    PE_SLOT(67); PE_SLOT(68); PE_SLOT(69);
    virtual PePath* generateCurvedPath(PeShape* shape, PePath* path, void* startVector, void* goalVector,
                                       int32_t sectionLength, int32_t steps, float turnRatio1,
                                       float turnRatio2) = 0;                   // 70
};

class PeEngine {
public:
    virtual void destroy(int flags) = 0;                                        // 0
    PE_SLOT(1); PE_SLOT(2); PE_SLOT(3); PE_SLOT(4); PE_SLOT(5); PE_SLOT(6); PE_SLOT(7);
    virtual PeShape* newShape(int32_t vertexCount, const int32_t* coordinates) = 0;          // 8
    virtual PeMesh* loadMeshFromBuffer(const char* format, const char* data, uint32_t size,
                                       const char** options) = 0;                            // 9
    PE_SLOT(10); PE_SLOT(11); PE_SLOT(12); PE_SLOT(13); PE_SLOT(14); PE_SLOT(15); PE_SLOT(16); PE_SLOT(17);
    virtual void deleteAllObjects() = 0;                                        // 18
};

// Export ordinal 1.
typedef PeEngine* (__cdecl* PeGetEngineProc)(PeErrorHandler* handler);
