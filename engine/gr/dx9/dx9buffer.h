// Dynamic vertex and index buffers: every vertex and index of the renderer
// lives in a few Direct3D buffers that the back end sub-allocates (see
// dx9buffer.cpp).
#pragma once
#include <d3d9.h>
#include <stdint.h>

struct Dx9Context;
struct Dx9DrawState;
struct GrDdiCmdDrawSubmodel;


namespace IDx9 {

struct DxLink {
    DxLink* prev;
    DxLink* next;
};

struct DxBuffer;

// One range of a buffer.
struct DxBufferAlloc {
    DxLink ring;             // the buffer's ring of ranges
    DxBuffer* buffer;        // null: the buffer was destroyed or wiped (an orphan)
    uint32_t fvf;            // Direct3D code of the vertices, 0 for indices
    uint32_t guardValue;
    uint32_t offset;         // bytes, a multiple of stride
    uint32_t size;           // bytes taken, alignment gap included
    uint32_t stride;
    uint32_t used;           // count x stride
    DxLink pending;          // on the list of ranges freed at frame end
    DxLink all;              // on the list of all ranges
};

// One Direct3D buffer.
struct DxBuffer {
    IDirect3DIndexBuffer9* index;
    IDirect3DVertexBuffer9* vertex;
    uint32_t top;            // bytes handed out from the start
    uint32_t used;           // bytes held by live ranges
    uint32_t dynamic;        // ranges live for one frame
    DxLink lru;              // most recently drawn last
    DxLink pool;
    uint32_t lastUse;        // frame of the last selection, 0 when never
    uint32_t lastLock;       // frame of the last successful lock
    uint32_t size;
    DxLink ring;             // its ranges
};

struct DxBufferAllocator;

}  // namespace IDx9

enum : uint32_t {
    DX9_BUFFER_SHARED_SIZE = 0x40000,
    DX9_BUFFER_DEDICATED_FROM = 2 * DX9_BUFFER_SHARED_SIZE / 3,   // 174,762 bytes
    DX9_BUFFER_IDLE_FRAMES = 600,
    BUFFER_GUARD_VALUE = 0xB0FFE12Au,
    BUFFER_FREED_VALUE = 0xDEADB0FFu,
};

// Material flags of a draw record that ask for back-to-front triangles.
enum : unsigned {
    DX9_SORT_NEAREST = 0x20000,     // key: the nearest corner
    DX9_SORT_SUM = 0x40000,         // key: the sum of the corners
    DX9_SORT_FARTHEST = 0x80000,    // key: the farthest corner
    DX9_SORT_FLAGS = 0xE0000,
};

// Shader flags that widen a geoset's output format.
enum : unsigned {
    DX9_SHADER_NORMAL_UNLESS_DIFFUSE = 0x80000,
    DX9_SHADER_NORMAL = 0x100000,
    DX9_SHADER_TANGENT_FRAME = 0x200000,
};

IDx9::DxBufferAlloc* Dx9BufferAlloc(Dx9Context* context, int isVertex, unsigned stride, unsigned count, int dynamic);
void* Dx9BufferLock(Dx9Context* context, IDx9::DxBufferAlloc* alloc);
void Dx9BufferUnlock(IDx9::DxBufferAlloc* alloc);
unsigned Dx9BufferGetFvf(const IDx9::DxBufferAlloc* alloc);
void Dx9BufferGetRange(const IDx9::DxBufferAlloc* alloc, unsigned* first, unsigned* count);
// Stream 0 or the index source, set only when it changes; false when the
// range cannot be bound.
bool Dx9BufferSelectVertices(Dx9Context* context, Dx9DrawState* state, IDx9::DxBufferAlloc* alloc);
bool Dx9BufferSelectIndices(Dx9Context* context, Dx9DrawState* state, IDx9::DxBufferAlloc* alloc);

// The ranges of a geoset draw record: converted once per device and cached by
// geoset id, or per frame when skinned in software or sorted.  A range that
// could not be made or filled comes back null.
void Dx9BufferPrepareGeoset(Dx9Context* context, unsigned shaderFlags, const GrDdiCmdDrawSubmodel* record,
                            unsigned* pretransformed, unsigned* fvf, IDx9::DxBufferAlloc** vertexRange,
                            IDx9::DxBufferAlloc** indexRange, unsigned* vertexCount);
// The ranges of a dynamic geometry draw record, written for this frame.
void Dx9BufferPrepareGeometry(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned* pretransformed,
                              unsigned* fvf, IDx9::DxBufferAlloc** vertexRange, IDx9::DxBufferAlloc** indexRange,
                              unsigned* vertexCount);
void Dx9BufferReleaseGeosetIndices(Dx9Context* context, unsigned geosetId);
void Dx9BufferReleaseGeosetVertices(Dx9Context* context, unsigned geosetId);
void Dx9BufferEndFrame(Dx9Context* context);
// Every buffer, range and cache of the device; the draw state forgets the
// buffers and the vertex format.
void Dx9BufferRelease(Dx9Context* context);

// Inspection for tests.
struct Dx9BufferStats {
    unsigned buffers;        // Direct3D buffers alive
    unsigned ranges;         // ranges alive (orphans included)
    unsigned pending;        // ranges freed at frame end
    unsigned frame;          // the allocator's frame counter
};
bool Dx9BufferGetStats(const Dx9Context* context, Dx9BufferStats* stats);
const IDx9::DxBuffer* Dx9BufferOf(const IDx9::DxBufferAlloc* alloc);
// The cached ranges of a geoset id (null when none).
void Dx9BufferGetCached(const Dx9Context* context, unsigned geosetId, IDx9::DxBufferAlloc** vertex,
                        IDx9::DxBufferAlloc** index);
// Orders the triangles of indices back to front by the depths of their
// corners (func: one of DX9_SORT_*).  Fewer than 6 indices stay as they are.
void Dx9BufferSortTriangles(uint16_t* indices, unsigned indexCount, const float* depths, unsigned depthCount,
                            unsigned func);
