// Dynamic vertex and index buffers.
//
// All vertex and index data of the renderer lives in a few Direct3D buffers
// per device, each cut into ranges by a bump allocator.  Requests below
// two thirds of the shared size (0x40000 bytes) share buffers of that size;
// larger ones get a dedicated buffer of exactly their size.  Ranges are
// either static (a geoset converted once per device and cached by its id
// until the core releases the id, command 28 type 4) or dynamic (dynamic
// geometry, software-skinned geosets, sorted translucent index lists),
// which live until the end of the frame.  Shared dynamic buffers start again
// at offset 0 every frame: their first lock of the frame discards, every
// later one promises not to overwrite what the frame already drew from.
//
// At the end of a frame the ranges on the pending list are freed, buffers
// nobody drew from for 600 frames are destroyed, and a static shared buffer
// that is mostly handed out but little used is wiped: its ranges become
// orphans (no buffer), which the geoset's next draw notices and rebuilds.
//
// A range whose lock fails is never returned nor cached: the draw skips it
// and the next frame tries again.
#include "engine/gr/dx9/dx9buffer.h"

#include <float.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtrans.h"

using IDx9::DxBuffer;
using IDx9::DxBufferAlloc;
using IDx9::DxLink;

namespace IDx9 {

// One of these hangs off each context, created on first use. A buffer sits in lru and in one of
// the four pool lists; a range sits in all, in its buffer's ring and, once it is due to be freed,
// in pending. The heads are circular, so the struct must not be moved or copied after its lists
// are set up.
struct DxBufferAllocator {
    DxLink all;              // every range
    DxLink lru;              // every buffer, most recently drawn last
    // The shared lists are searched for room by Dx9BufferAlloc. The dedicated lists just hold
    // their buffers, since one range fills such a buffer completely.
    DxLink indexShared;
    DxLink indexDedicated;
    DxLink vertexShared;
    DxLink vertexDedicated;
    DxLink pending;          // ranges freed at the end of the frame
    uint32_t frame;          // from 1, never 0
    // Memory for the DxBufferAlloc records. Clearing it invalidates every range pointer at once,
    // including those in the geoset caches.
    CBlockPool records;
};

}  // namespace IDx9

using IDx9::DxBufferAllocator;

// Cache entry at the index of the geoset id. The fvf here is the Direct3D code, not the renderer's
// own format. GrowCaches may move the array, so a reference to an entry holds only until the next
// call of it.
struct Dx9GeosetVb {
    DxBufferAlloc* vertex;
    unsigned fvf;
    unsigned pretransformed;
};

// Parallel to Dx9GeosetVb, same index and same length. The used vertex count is kept because a
// draw with cached indices still has to report it and may need it to size skinned vertices.
struct Dx9GeosetIb {
    DxBufferAlloc* index;
    unsigned usedVertexCount;
};

namespace {

// ---- intrusive lists (circular, with a head) ----

void LinkInit(DxLink* head) { head->prev = head->next = head; }
// A null next means "in no list". Zeroed records therefore start out unlinked, while a head must
// go through LinkInit before use.
bool LinkLinked(const DxLink* link) { return link->next != nullptr; }
// Does nothing on an unlinked link, so callers may remove a record from lists it might not be in.
// FreeRecord and DestroyBuffer rely on this.
void LinkRemove(DxLink* link) {
    if (!link->next)
        return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->prev = link->next = nullptr;
}
// The link must not be in a list already: its old neighbours would keep pointing at it. That is
// why MarkUsed removes first and Drop tests first.
void LinkAddTail(DxLink* head, DxLink* link) {
    link->prev = head->prev;
    link->next = head;
    head->prev->next = link;
    head->prev = link;
}
void LinkAddHead(DxLink* head, DxLink* link) {
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
}

// Steps back from an embedded link to the record that holds it. The member named must be the one
// the list runs through; a range has three links at different offsets, and the wrong one yields a
// wrong pointer without any error.
#define DX_OWNER(link, Type, member) reinterpret_cast<Type*>(reinterpret_cast<char*>(link) - offsetof(Type, member))

// Program-wide scratch for sorting.
std::vector<uint16_t> s_sortIndices;
// Both vectors keep their capacity between draws, which saves an allocation per sorted geoset.
// They are shared by all contexts, so two sorts must not run at the same time.
std::vector<float> s_sortDepths;

DxBufferAllocator* GetAllocator(Dx9Context* context) {
    if (context->bufferAllocator)
        return context->bufferAllocator;
    // The memory comes zeroed from the heap without any constructor, so the pool is constructed in
    // place here and destroyed by hand in Dx9BufferRelease.
    DxBufferAllocator* allocator = static_cast<DxBufferAllocator*>(ALLOC(sizeof(DxBufferAllocator), MEM_FLAG_ZERO));
    if (!allocator)
        return nullptr;
    new (&allocator->records) CBlockPool();
    LinkInit(&allocator->all);
    LinkInit(&allocator->lru);
    LinkInit(&allocator->indexShared);
    LinkInit(&allocator->indexDedicated);
    LinkInit(&allocator->vertexShared);
    LinkInit(&allocator->vertexDedicated);
    LinkInit(&allocator->pending);
    allocator->frame = 1;
    // Stored only once all lists are set up, so a non-null pointer means a usable allocator.
    context->bufferAllocator = allocator;
    return allocator;
}

void ReleaseD3D(DxBuffer* buffer) {
    if (buffer->vertex)
        buffer->vertex->Release();
    if (buffer->index)
        buffer->index->Release();
    buffer->vertex = nullptr;
    buffer->index = nullptr;
}

// Every range of the buffer loses its buffer.
void OrphanRanges(DxBuffer* buffer) {
    DxLink* head = &buffer->ring;
    while (head->next != head) {
        DxLink* link = head->next;
        DX_OWNER(link, DxBufferAlloc, ring)->buffer = nullptr;
        LinkRemove(link);
    }
}

// Frees the buffer whatever its ranges are. The comparison with the draw state has to come before
// ReleaseD3D, which sets the pointers to null; a stale match could otherwise make a later select
// skip binding a new object that got the same address.
void DestroyBuffer(Dx9Context* context, DxBuffer* buffer) {
    // The draw state must not keep naming a released object.
    if (buffer->vertex && context->drawState.vertexBuffer == buffer->vertex) {
        context->drawState.vertexBuffer = nullptr;
        context->drawState.stride = 0;
    }
    if (buffer->index && context->drawState.indexBuffer == buffer->index)
        context->drawState.indexBuffer = nullptr;
    ReleaseD3D(buffer);
    // The ring's head lies inside the buffer, so the ranges must be unlinked before the memory is
    // freed. FreeRecord may then remove the same ring link again without touching the freed head.
    OrphanRanges(buffer);
    LinkRemove(&buffer->lru);
    LinkRemove(&buffer->pool);
    FREE(buffer);
}

// Returns an empty buffer linked into lru and the given pool, or null with nothing left allocated.
// Exactly one of vertex and index is set, and the rest of the code tells the two kinds apart by
// that.
DxBuffer* CreateBuffer(Dx9Context* context, DxBufferAllocator* allocator, bool isVertex, unsigned bytes,
                       bool dynamic, DxLink* pool, bool atHead) {
    IDirect3DDevice9* device = context->device;
    if (!device)
        return nullptr;
    // Static buffers are created dynamic as well: the flag called dynamic on the buffer is only
    // the allocator's own distinction. Direct3D accepts discard and no-overwrite locks only on
    // buffers with this usage, and both kinds are locked that way.
    DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (context->softwareVp)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    IDirect3DVertexBuffer9* vertex = nullptr;
    IDirect3DIndexBuffer9* index = nullptr;
    // The first try uses the default pool, the second the same pool after evicting managed
    // resources, the third falls back to system memory.
    static const D3DPOOL POOLS[3] = {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM};
    HRESULT hr = E_FAIL;
    for (unsigned attempt = 0; attempt < 3; ++attempt) {
        if (attempt == 1)
            device->EvictManagedResources();
        // No vertex format is tied to the buffer (the 0), which lets ranges of different strides
        // share it.
        if (isVertex)
            hr = device->CreateVertexBuffer(bytes, usage, 0, POOLS[attempt], &vertex, nullptr);
        else
            hr = device->CreateIndexBuffer(bytes, usage, D3DFMT_INDEX16, POOLS[attempt], &index, nullptr);
        if (SUCCEEDED(hr))
            break;
        // Further tries are pointless after a driver error, so the loop ends and the context is
        // marked for a reset. Running out of system memory ends it too; other errors go on to the
        // next pool.
        if (hr == D3DERR_DRIVERINTERNALERROR) {
            context->resetPending = 1;
            break;
        }
        if (hr == E_OUTOFMEMORY) {
            MemOutOfMemory(__FILE__, __LINE__);
            break;
        }
    }
    if (FAILED(hr) || (!vertex && !index)) {
        LogMsgOnceA(2, __FILE__, __LINE__, "%s buffer of %u bytes not created: 0x%08x\n",
                    isVertex ? "Vertex" : "Index", bytes, (unsigned)hr);
        return nullptr;
    }
    DxBuffer* buffer = static_cast<DxBuffer*>(ALLOC(sizeof(DxBuffer), MEM_FLAG_ZERO));
    if (!buffer) {
        if (vertex)
            vertex->Release();
        if (index)
            index->Release();
        return nullptr;
    }
    buffer->vertex = vertex;
    buffer->index = index;
    buffer->dynamic = dynamic ? 1 : 0;
    buffer->size = bytes;
    LinkInit(&buffer->ring);
    LinkAddTail(&allocator->lru, &buffer->lru);
    if (atHead)
        LinkAddHead(pool, &buffer->pool);
    else
        LinkAddTail(pool, &buffer->pool);
    return buffer;
}

// Takes the record out of every list and returns it to the pool. It does not touch the buffer's
// counters; FreeRange does that first. The changed guard value lets later checks recognise a stale
// pointer.
void FreeRecord(DxBufferAllocator* allocator, DxBufferAlloc* alloc) {
    alloc->guardValue = BUFFER_FREED_VALUE;
    LinkRemove(&alloc->ring);
    LinkRemove(&alloc->pending);
    LinkRemove(&alloc->all);
    BlockPoolFree(&allocator->records, alloc);
}

// Frees one range of the pending list (end of frame).
void FreeRange(Dx9Context* context, DxBufferAllocator* allocator, DxBufferAlloc* alloc) {
    if (alloc->guardValue != BUFFER_GUARD_VALUE) {
        AssertFail("alloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        return;
    }
    DxBuffer* buffer = alloc->buffer;
    if (buffer) {
        // Equal sizes mean the range fills the whole buffer, which is the dedicated case, so the
        // buffer goes with it. A shared range stays below two thirds of its buffer and never
        // matches.
        if (buffer->size == alloc->size) {
            DestroyBuffer(context, buffer);
        } else {
            // Only used shrinks; top stays, so the hole is not handed out again until the buffer
            // is wiped or reset. The gap between top and used is what Dx9BufferEndFrame looks at.
            // The subtraction is clamped at 0.
            buffer->used -= alloc->size < buffer->used ? alloc->size : buffer->used;
        }
    }
    FreeRecord(allocator, alloc);
}

// Moves a range to the pending list: it is freed at the end of the frame.
void Drop(DxBufferAllocator* allocator, DxBufferAlloc* alloc) {
    if (!LinkLinked(&alloc->pending))
        LinkAddTail(&allocator->pending, &alloc->pending);
}

// Makes both cache arrays long enough for the id, with new entries zeroed. Growth is exact: id 9
// in an empty cache gives 10 entries.
bool GrowCaches(Dx9Context* context, unsigned id) {
    if (id < context->geosetCacheCount)
        return true;
    // Keeps a wild id from asking for a huge array and the byte counts below from overflowing 32
    // bits.
    if (id >= 0x1000000u) {
        LogMsgOnceA(2, __FILE__, __LINE__, "Geoset id %u out of range\n", id);
        return false;
    }
    unsigned count = id + 1;
    Dx9GeosetVb* vb = static_cast<Dx9GeosetVb*>(REALLOC(context->geosetVb, count * sizeof(Dx9GeosetVb), 0));
    if (!vb)
        return false;
    // Stored at once, since the old block may be gone. If the second array then fails to grow, the
    // count stays as it was: the longer first array is simply not used beyond it, and the next
    // call tries again.
    context->geosetVb = vb;
    Dx9GeosetIb* ib = static_cast<Dx9GeosetIb*>(REALLOC(context->geosetIb, count * sizeof(Dx9GeosetIb), 0));
    if (!ib)
        return false;
    context->geosetIb = ib;
    unsigned old = context->geosetCacheCount;
    memset(vb + old, 0, (count - old) * sizeof(Dx9GeosetVb));
    memset(ib + old, 0, (count - old) * sizeof(Dx9GeosetIb));
    context->geosetCacheCount = count;
    return true;
}

// Fills a new range: locked, written, unlocked.  On a failed lock the range
// goes to the pending list and nothing is returned.
DxBufferAlloc* Fill(Dx9Context* context, DxBufferAlloc* alloc, void (*write)(void* dest, void* user), void* user) {
    if (!alloc)
        return nullptr;
    void* dest = Dx9BufferLock(context, alloc);
    if (!dest) {
        Drop(context->bufferAllocator, alloc);
        return nullptr;
    }
    write(dest, user);
    Dx9BufferUnlock(alloc);
    return alloc;
}

// The vertex order within a triangle is kept, so sorting never changes its winding.
struct Triangle {
    float key;
    uint16_t v[3];
};

}  // namespace

// ---------------------------------------------------------------------------
// Ranges
// ---------------------------------------------------------------------------

DxBufferAlloc* Dx9BufferAlloc(Dx9Context* context, int isVertex, unsigned stride, unsigned count, int dynamic) {
    DxBufferAllocator* allocator = GetAllocator(context);
    if (!allocator || !stride)
        return nullptr;
    // Multiplied in 64 bits, so that a large count cannot wrap to a small size and pass the test
    // below.
    uint64_t bytes64 = (uint64_t)stride * count;
    if (bytes64 > 0x7FFFFFFFu) {
        LogMsgOnceA(2, __FILE__, __LINE__, "Buffer request of %u x %u bytes refused\n", count, stride);
        return nullptr;
    }
    unsigned bytes = (unsigned)bytes64;
    DxBufferAlloc* alloc =
        static_cast<DxBufferAlloc*>(BlockPoolAlloc(&allocator->records, sizeof(DxBufferAlloc), "DxBufferAlloc"));
    if (!alloc)
        return nullptr;
    memset(alloc, 0, sizeof(*alloc));
    alloc->guardValue = BUFFER_GUARD_VALUE;
    alloc->stride = stride;
    // used is what the caller asked for, while size also counts the padding in front. Locks and
    // vertex counts go by used, the buffer's bookkeeping by size.
    alloc->used = bytes;
    LinkAddTail(&allocator->all, &alloc->all);
    if (dynamic)
        LinkAddTail(&allocator->pending, &alloc->pending);

    DxBuffer* buffer = nullptr;
    if (bytes >= DX9_BUFFER_DEDICATED_FROM) {
        buffer = CreateBuffer(context, allocator, isVertex != 0, bytes, dynamic != 0,
                              isVertex ? &allocator->vertexDedicated : &allocator->indexDedicated, false);
        if (buffer) {
            alloc->offset = 0;
            alloc->size = bytes;
            buffer->top = buffer->used = bytes;
        }
    } else {
        DxLink* pool = isVertex ? &allocator->vertexShared : &allocator->indexShared;
        // First fit. Static and dynamic ranges never share a buffer, since dynamic ones start over
        // each frame and would overwrite static data.
        for (DxLink* link = pool->next; link != pool; link = link->next) {
            DxBuffer* candidate = DX_OWNER(link, DxBuffer, pool);
            if (candidate->dynamic != (dynamic ? 1u : 0u))
                continue;
            // Direct3D addresses a range by its first vertex or index, so the offset must be a
            // multiple of the stride. With top 100 and stride 12, 100 % 12 is 4, the padding is 8
            // and the range starts at 108, which is vertex 9. If top is already a multiple, the
            // outer remainder turns 12 into 0.
            unsigned pad = (stride - candidate->top % stride) % stride;
            // top never exceeds size, so the subtraction cannot wrap, and the sum is taken in 64
            // bits.
            if (candidate->size - candidate->top >= (uint64_t)bytes + pad) {
                buffer = candidate;
                alloc->offset = candidate->top + pad;
                alloc->size = bytes + pad;
                break;
            }
        }
        if (!buffer) {
            // The new buffer goes to the head of the pool, so the next request looks first where
            // there is most likely room. A request that gets here is smaller than the shared size,
            // so it fits.
            buffer = CreateBuffer(context, allocator, isVertex != 0, DX9_BUFFER_SHARED_SIZE, dynamic != 0, pool,
                                  true);
            if (buffer) {
                alloc->offset = 0;
                alloc->size = bytes;
            }
        }
        if (buffer) {
            buffer->used += alloc->size;
            buffer->top += alloc->size;
        }
    }
    if (!buffer) {
        // This also takes a dynamic range off the pending list again.
        FreeRecord(allocator, alloc);
        return nullptr;
    }
    alloc->buffer = buffer;
    LinkAddTail(&buffer->ring, &alloc->ring);
    return alloc;
}

// Maps the used bytes of a range for writing. The buffers are write-only, so the caller must not
// read from the pointer, and each successful lock needs a Dx9BufferUnlock.
void* Dx9BufferLock(Dx9Context* context, DxBufferAlloc* alloc) {
    if (!alloc) {
        AssertFail("alloc", __FILE__, __LINE__);
        return nullptr;
    }
    DxBuffer* buffer = alloc->buffer;
    if (!buffer) {
        AssertFail("buffer", __FILE__, __LINE__);
        return nullptr;
    }
    DxBufferAllocator* allocator = context->bufferAllocator;
    DWORD flags;
    if (context->adapter.compatFlags & COMPAT_LOCK_NO_FLAGS)
        flags = 0;
    else if (buffer->dynamic && buffer->lastLock != allocator->frame)
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    else
        flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    void* data = nullptr;
    HRESULT hr = buffer->vertex ? buffer->vertex->Lock(alloc->offset, alloc->used, &data, flags)
                                : buffer->index->Lock(alloc->offset, alloc->used, &data, flags);
    if (FAILED(hr) || !data) {
        if (hr == D3DERR_DRIVERINTERNALERROR)
            context->resetPending = 1;
        LogMsgOnceA(2, __FILE__, __LINE__, "Buffer lock failed: 0x%08x\n", (unsigned)hr);
        return nullptr;
    }
    // Set only after success: if the first lock of the frame fails, the next one still discards.
    buffer->lastLock = allocator->frame;
    return data;
}

// Ignores null and orphaned ranges, which have nothing to unlock.
void Dx9BufferUnlock(DxBufferAlloc* alloc) {
    if (!alloc || !alloc->buffer)
        return;
    if (alloc->buffer->vertex)
        alloc->buffer->vertex->Unlock();
    else
        alloc->buffer->index->Unlock();
}

// 0 marks an index range; the vertex paths set the code right after allocating, and
// Dx9BufferSelectVertices and Dx9BufferPrepareGeoset check for it.
unsigned Dx9BufferGetFvf(const DxBufferAlloc* alloc) { return alloc->fvf; }

// Turns bytes into elements for the draw call: offset 108, used 240 and stride 12 give first 9 and
// count 20. Both outputs stay 0 when a check fails.
void Dx9BufferGetRange(const DxBufferAlloc* alloc, unsigned* first, unsigned* count) {
    *first = *count = 0;
    if (alloc->guardValue != BUFFER_GUARD_VALUE) {
        AssertFail("alloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        return;
    }
    if (alloc->offset % alloc->stride) {
        AssertFail("(alloc->offset % alloc->stride) == 0", __FILE__, __LINE__);
        return;
    }
    if (alloc->used % alloc->stride) {
        AssertFail("(alloc->used % alloc->stride) == 0", __FILE__, __LINE__);
        return;
    }
    *first = alloc->offset / alloc->stride;
    *count = alloc->used / alloc->stride;
}

namespace {

// Called on selecting for a draw, not on locking, so it is drawing that keeps a buffer from going
// idle.
void MarkUsed(DxBufferAllocator* allocator, DxBuffer* buffer) {
    buffer->lastUse = allocator->frame;
    LinkRemove(&buffer->lru);
    LinkAddTail(&allocator->lru, &buffer->lru);
}

}  // namespace

// Binds the range's buffer as stream 0, unless the draw state says it is bound already. False
// means the draw has to be left out.
bool Dx9BufferSelectVertices(Dx9Context* context, Dx9DrawState* state, DxBufferAlloc* alloc) {
    if (alloc->guardValue != BUFFER_GUARD_VALUE) {
        AssertFail("alloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        return false;
    }
    if (!context->bufferAllocator) {
        AssertFail("context->bufferAllocator", __FILE__, __LINE__);
        return false;
    }
    DxBuffer* vertexBuffer = alloc->buffer;
    if (!vertexBuffer) {
        AssertFail("vertexBuffer", __FILE__, __LINE__);
        return false;
    }
    if (!vertexBuffer->vertex) {
        AssertFail("vertexBuffer->vertex", __FILE__, __LINE__);
        return false;
    }
    if (!alloc->fvf) {
        AssertFail("alloc->fvf", __FILE__, __LINE__);
        return false;
    }
    MarkUsed(context->bufferAllocator, vertexBuffer);
    // The stride is compared too, since ranges in one shared buffer can have different strides.
    // The stream offset stays 0; the start of the range reaches the draw through
    // Dx9BufferGetRange, so ranges of equal stride need no rebinding.
    if (state->vertexBuffer != vertexBuffer->vertex || state->stride != alloc->stride) {
        HRESULT result = context->device->SetStreamSource(0, vertexBuffer->vertex, 0, alloc->stride);
        if (FAILED(result)) {
            AssertFail("!FAILED(result), result = 0x%x", __FILE__, __LINE__);
            LogMsg(2, "SetStreamSource failed: 0x%x", (unsigned)result);
            return false;
        }
        // Recorded only after success, so that a failed call is not mistaken for a bound buffer
        // next time.
        state->vertexBuffer = vertexBuffer->vertex;
        state->stride = alloc->stride;
    }
    return true;
}

// As for vertices, but without a stride to compare: all index buffers are 16-bit.
bool Dx9BufferSelectIndices(Dx9Context* context, Dx9DrawState* state, DxBufferAlloc* indexAlloc) {
    if (indexAlloc->guardValue != BUFFER_GUARD_VALUE) {
        AssertFail("indexAlloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        return false;
    }
    if (!context->bufferAllocator) {
        AssertFail("context->bufferAllocator", __FILE__, __LINE__);
        return false;
    }
    DxBuffer* indexBuffer = indexAlloc->buffer;
    if (!indexBuffer || !indexBuffer->index) {
        AssertFail("indexBuffer", __FILE__, __LINE__);
        return false;
    }
    MarkUsed(context->bufferAllocator, indexBuffer);
    if (state->indexBuffer != indexBuffer->index) {
        HRESULT result = context->device->SetIndices(indexBuffer->index);
        if (FAILED(result)) {
            AssertFail("!FAILED(result), result = 0x%x", __FILE__, __LINE__);
            LogMsg(2, "SetIndices failed: 0x%x", (unsigned)result);
            return false;
        }
        state->indexBuffer = indexBuffer->index;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

void Dx9BufferSortTriangles(uint16_t* indices, unsigned indexCount, const float* depths, unsigned depthCount,
                            unsigned func) {
    if (indexCount < 6)
        return;
    unsigned count = indexCount / 3;
    std::vector<Triangle> triangles(count);
    for (unsigned t = 0; t < count; ++t) {
        Triangle& tri = triangles[t];
        float d[3];
        for (unsigned k = 0; k < 3; ++k) {
            tri.v[k] = indices[3 * t + k];
            // A vertex without a depth counts as 0. With depthCount 0 all keys are equal, the
            // depths are never read, and the triangles end up ordered by vertex number.
            d[k] = tri.v[k] < depthCount ? depths[tri.v[k]] : 0.0f;
        }
        if (func & DX9_SORT_NEAREST)
            tri.key = std::min(d[0], std::min(d[1], d[2]));
        else if (func & DX9_SORT_SUM)
            tri.key = d[0] + d[1] + d[2];
        else
            tri.key = std::max(d[0], std::max(d[1], d[2]));
        // A vertex at no depth (NaN) would break the order; it goes last.
        if (tri.key != tri.key)
            tri.key = -FLT_MAX;
    }
    // Equal keys are settled by the vertex numbers. std::sort is not stable, so without this
    // coplanar triangles could change places between frames and flicker.
    std::sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) {
        if (a.key != b.key)
            return a.key > b.key;
        if (a.v[0] != b.v[0])
            return a.v[0] < b.v[0];
        if (a.v[1] != b.v[1])
            return a.v[1] < b.v[1];
        return a.v[2] < b.v[2];
    });
    for (unsigned t = 0; t < count; ++t)
        memcpy(indices + 3 * t, triangles[t].v, sizeof(triangles[t].v));
}

// ---------------------------------------------------------------------------
// Preparing draws
// ---------------------------------------------------------------------------

namespace {

// Arguments for WriteVertices, passed through Fill's untyped pointer. They live on the caller's
// stack, which is enough because Fill calls back before it returns. The matrices are null unless
// the vertices are skinned here.
struct VertexWrite {
    unsigned destFvf;
    const void* source;
    unsigned sourceFvf;
    unsigned count;
    const GrMatrix* matrices;
};

void WriteVertices(void* dest, void* user) {
    VertexWrite* w = static_cast<VertexWrite*>(user);
    GrFvfConvertVertices(dest, w->destFvf, w->source, w->sourceFvf, w->count, w->matrices);
}

struct IndexWrite {
    const uint16_t* indices;
    unsigned count;
};

void WriteIndices(void* dest, void* user) {
    IndexWrite* w = static_cast<IndexWrite*>(user);
    if (w->count)
        memcpy(dest, w->indices, w->count * sizeof(uint16_t));
}

}  // namespace

// Finds or builds both ranges of a geoset draw. The outputs are independent: either range may come
// back null while the other is valid, so the caller has to check both.
void Dx9BufferPrepareGeoset(Dx9Context* context, unsigned shaderFlags, const GrDdiCmdDrawSubmodel* record,
                            unsigned* pretransformed, unsigned* fvf, DxBufferAlloc** vertexRange,
                            DxBufferAlloc** indexRange, unsigned* vertexCount) {
    *pretransformed = 0;
    *fvf = 0;
    *vertexRange = nullptr;
    *indexRange = nullptr;
    *vertexCount = 0;
    DxBufferAllocator* allocator = GetAllocator(context);
    unsigned id = record->geometryId;
    if (!allocator || !GrowCaches(context, id))
        return;
    // Taken after GrowCaches, which may have moved the arrays.
    Dx9GeosetVb& vb = context->geosetVb[id];
    Dx9GeosetIb& ib = context->geosetIb[id];
    bool sorting = (record->materialFlags & DX9_SORT_FLAGS) != 0;

    // Step 1: what the caches still hold.
    if (DxBufferAlloc* vbAlloc = vb.vertex) {
        if (vbAlloc->guardValue != BUFFER_GUARD_VALUE)
            AssertFail("vbAlloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        if (!vbAlloc->fvf)
            AssertFail("vbAlloc->fvf != 0", __FILE__, __LINE__);
        if (vbAlloc->buffer) {
            *vertexRange = vbAlloc;
            *fvf = vb.fvf;
            *pretransformed = vb.pretransformed;
        } else {
            // The buffer was destroyed or wiped, so the record is given up and the vertices are
            // built anew below.
            Drop(allocator, vbAlloc);
            vb.vertex = nullptr;
        }
    }
    if (DxBufferAlloc* ibAlloc = ib.index) {
        if (ibAlloc->guardValue != BUFFER_GUARD_VALUE)
            AssertFail("ibAlloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
        if (ibAlloc->fvf)
            AssertFail("ibAlloc->fvf == 0", __FILE__, __LINE__);
        // Sorted indices depend on the view and are made for each draw, so a cached unsorted list
        // is of no use here and is dropped. It is rebuilt once the geoset is drawn unsorted again.
        if (!sorting && ibAlloc->buffer) {
            *indexRange = ibAlloc;
            *vertexCount = ib.usedVertexCount;
        } else {
            Drop(allocator, ibAlloc);
            ib.index = nullptr;
        }
    }
    bool cached = false;
    bool needVertices = *vertexRange == nullptr;
    bool needIndices = *indexRange == nullptr;

    // Step 2: the geoset's data.
    unsigned indexCount = 0, usedVertices = 0, geosetVertices = 0, geosetFvf = 0;
    const uint16_t* indices = nullptr;
    const void* vertices = nullptr;
    if (needVertices || needIndices) {
        IGrGeosetGetIndexData(id, &indexCount, &indices, &usedVertices);
        // Cached indices go with the count stored beside them, which then also limits the vertices
        // skinned below.
        if (!needIndices)
            usedVertices = ib.usedVertexCount;
    }
    if (needVertices)
        IGrGeosetGetVertexData(id, &geosetVertices, &vertices, &geosetFvf);

    if (needVertices && vertices && geosetVertices) {
        // Step 3: the output format.
        unsigned outFvf = geosetFvf;
        if ((shaderFlags & DX9_SHADER_NORMAL_UNLESS_DIFFUSE) && !(geosetFvf & GR_FVF_DIFFUSE))
            outFvf |= GR_FVF_NORMAL;
        if (shaderFlags & DX9_SHADER_NORMAL)
            outFvf |= GR_FVF_NORMAL;
        const unsigned frame3 = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
        // A geoset with just a normal gets the combined frame in place of it. One that already has
        // the combined frame is left alone, unless it carries normal, tangent and bitangent as
        // well; then those three are removed.
        if ((shaderFlags & DX9_SHADER_TANGENT_FRAME) &&
            (!(geosetFvf & GR_FVF_TANGENT_FRAME) || (geosetFvf & frame3) == frame3))
            outFvf = (outFvf & ~frame3) | GR_FVF_TANGENT_FRAME;

        // Step 4: software skinning.
        bool dynamicVertices = false;
        if (outFvf & GR_FVF_GROUP) {
            unsigned palette = 0;
            // Without vertex shaders, or with 53 constants or fewer, the palette stays 0 and every
            // grouped geoset is skinned in software. With 256 constants it is (256 - 53) / 3 = 67,
            // so group 66 stays on the hardware and 67 does not.
            if ((context->adapter.caps & DX9_CAP_VS) && context->adapter.vsConstants > 53)
                palette = (context->adapter.vsConstants - 53) / 3;
            unsigned stride = GrFvfGetVertexSize(geosetFvf);
            uint32_t group;
            // Only the last vertex is looked at, and its group stands for the whole geoset. The
            // value lies 12 bytes into the vertex and is copied out, so its alignment does not
            // matter.
            memcpy(&group, static_cast<const uint8_t*>(vertices) + (size_t)(geosetVertices - 1) * stride + 12,
                   sizeof(group));
            if ((context->adapter.compatFlags & COMPAT_SOFTWARE_SKINNING) || (group & 0xFF) >= palette) {
                // Without the group the output vertices are already transformed by this frame's
                // matrices. The range must therefore be dynamic and must not enter the cache.
                outFvf &= ~GR_FVF_GROUP;
                dynamicVertices = true;
            }
        }
        const GrMatrix* matrices = nullptr;
        if (dynamicVertices)
            GrDdiModelGetSubmodelTransform(record->modelId, record->submodelIndex, &matrices);

        // Step 5: the vertex range.
        unsigned d3dFvf = Dx9FvfFromGrFvf(outFvf);
        if (!d3dFvf) {
            // Skinning without matrices is impossible, so in that case no vertex range is made,
            // and the next draw tries again.
            AssertFail("fvf", __FILE__, __LINE__);
        } else if (!dynamicVertices || matrices) {
            // Skinned vertices are paid for on every draw, so only those the indices use are
            // converted. A cached range gets all of them.
            unsigned count = dynamicVertices ? std::min(usedVertices, geosetVertices) : geosetVertices;
            DxBufferAlloc* alloc =
                Dx9BufferAlloc(context, 1, GrFvfGetVertexSize(outFvf), count, dynamicVertices ? 1 : 0);
            if (alloc) {
                // Must be set before the range is cached or selected, as both paths treat 0 as an
                // error.
                alloc->fvf = d3dFvf;
                VertexWrite w = {outFvf, vertices, geosetFvf, count, matrices};
                alloc = Fill(context, alloc, WriteVertices, &w);
            }
            if (alloc) {
                *vertexRange = alloc;
                *fvf = d3dFvf;
                *pretransformed = (geosetFvf & GR_FVF_GROUP) && !(outFvf & GR_FVF_GROUP);
                if (!dynamicVertices) {
                    vb.vertex = alloc;
                    vb.fvf = d3dFvf;
                    vb.pretransformed = *pretransformed;
                    cached = true;
                }
            }
        }
    }

    // Step 6: the index range.
    if (needIndices) {
        const uint16_t* source = indices;
        if (sorting && indexCount >= 6) {
            // The geoset's own indices are shared by all its draws, so a copy is sorted.
            s_sortIndices.assign(indices, indices + indexCount);
            unsigned depthCount = 0;
            const float* planes = nullptr;
            GrDdiTransformGetDepthPlanes(record->frustumId, record->modelId, record->submodelIndex, &planes);
            const void* sortVertices = vertices;
            unsigned sortFvf = geosetFvf;
            // The vertices were not fetched if the cached range was good, but the sort needs them
            // in system memory.
            if (!sortVertices) {
                unsigned total = 0;
                IGrGeosetGetVertexData(id, &total, &sortVertices, &sortFvf);
                geosetVertices = total;
            }
            if (planes && sortVertices) {
                depthCount = std::min(usedVertices, geosetVertices);
                // At least one element, so that data() is a valid pointer even with no depths.
                s_sortDepths.resize(depthCount ? depthCount : 1);
                GrFvfPlaneDistances(s_sortDepths.data(), sortVertices, sortFvf, depthCount,
                                    reinterpret_cast<const float(*)[4]>(planes));
            }
            unsigned func = (record->materialFlags & DX9_SORT_NEAREST) ? DX9_SORT_NEAREST
                            : (record->materialFlags & DX9_SORT_SUM) ? DX9_SORT_SUM
                                                                      : DX9_SORT_FARTHEST;
            Dx9BufferSortTriangles(s_sortIndices.data(), indexCount, s_sortDepths.data(), depthCount, func);
            source = s_sortIndices.data();
        }
        // Stride 2 for 16-bit indices. A sorted list lasts for this frame only; an unsorted one is
        // static and is cached below.
        DxBufferAlloc* alloc = Dx9BufferAlloc(context, 0, 2, indexCount, sorting ? 1 : 0);
        IndexWrite w = {source, indexCount};
        alloc = Fill(context, alloc, WriteIndices, &w);
        if (alloc) {
            *indexRange = alloc;
            *vertexCount = usedVertices;
            if (!sorting) {
                ib.index = alloc;
                ib.usedVertexCount = usedVertices;
                cached = true;
            }
        }
    }

    // Step 7: the core tells this device when the geoset goes.
    if (cached)
        GrDdiIdMarkCreated(context->deviceId, DDI_TYPE_GEOSET, id);

    // Step 8: counters.
    if (*vertexRange)
        GrPerfAddCounter(*pretransformed ? GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM
                                         : GR_COUNTER_VERTICES_HARDWARE_TRANSFORM,
                         (*vertexRange)->used / (*vertexRange)->stride);
}

// Dynamic geometry is rebuilt on every draw and never cached. Vertices and indices are locked
// together so that the core can write both in one pass straight into the buffers. All outputs stay
// empty unless everything needed was locked.
void Dx9BufferPrepareGeometry(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned* pretransformed,
                              unsigned* fvf, DxBufferAlloc** vertexRange, DxBufferAlloc** indexRange,
                              unsigned* vertexCount) {
    *pretransformed = 0;
    *fvf = 0;
    *vertexRange = nullptr;
    *indexRange = nullptr;
    *vertexCount = 0;
    unsigned id = record->geometryId;
    unsigned grFvf = GrDdiGeometryGetVertexFvf(id);
    unsigned count = GrDdiGeometryGetVertexCount(id);
    unsigned d3dFvf = Dx9FvfFromGrFvf(grFvf);
    if (!d3dFvf) {
        AssertFail("fvf", __FILE__, __LINE__);
        return;
    }
    DxBufferAlloc* vertex = Dx9BufferAlloc(context, 1, GrFvfGetVertexSize(grFvf), count, 1);
    if (!vertex)
        return;
    vertex->fvf = d3dFvf;
    void* vertexBytes = Dx9BufferLock(context, vertex);
    const GrMatrix* matrices = nullptr;
    GrDdiModelGetSubmodelTransform(record->modelId, record->submodelIndex, &matrices);
    unsigned indexCount = GrDdiGeometryGetIndexCount(id);
    DxBufferAlloc* index = nullptr;
    void* indexBytes = nullptr;
    if (indexCount) {
        index = Dx9BufferAlloc(context, 0, 2, indexCount, 1);
        if (index)
            indexBytes = Dx9BufferLock(context, index);
    }
    // Geometry without indices is valid: it needs just the vertices and returns a null index
    // range.
    bool filled = vertexBytes && (!indexCount || indexBytes);
    unsigned pre = 0;
    if (filled)
        GrDdiGeometryOutputVertices(count, vertexBytes, grFvf, indexCount, static_cast<uint16_t*>(indexBytes), id,
                                    record->frustumId, matrices, &pre, record->materialFlags);
    // Each lock is undone on its own, since one may have succeeded while the other failed.
    if (indexBytes)
        Dx9BufferUnlock(index);
    if (vertexBytes)
        Dx9BufferUnlock(vertex);
    // Both ranges are on the pending list already; an unfilled one is
    // simply not handed out.
    if (!filled || (indexCount && !index))
        return;
    *pretransformed = pre;
    *fvf = d3dFvf;
    *vertexRange = vertex;
    *indexRange = index;
    *vertexCount = count;
}

// ---------------------------------------------------------------------------
// Releasing
// ---------------------------------------------------------------------------

void Dx9BufferReleaseGeosetIndices(Dx9Context* context, unsigned geosetId) {
    if (geosetId >= context->geosetCacheCount || !context->bufferAllocator)
        return;
    Dx9GeosetIb& ib = context->geosetIb[geosetId];
    if (ib.index)
        Drop(context->bufferAllocator, ib.index);
    ib.index = nullptr;
    ib.usedVertexCount = 0;
}

void Dx9BufferReleaseGeosetVertices(Dx9Context* context, unsigned geosetId) {
    if (geosetId >= context->geosetCacheCount || !context->bufferAllocator)
        return;
    Dx9GeosetVb& vb = context->geosetVb[geosetId];
    if (vb.vertex)
        Drop(context->bufferAllocator, vb.vertex);
    memset(&vb, 0, sizeof(vb));
}

// Must run after the last draw of the frame, as it invalidates all dynamic ranges. The pending
// list comes first: the buffers below are judged by their used counters, and dynamic ones may
// start over only when none of their ranges is left.
void Dx9BufferEndFrame(Dx9Context* context) {
    DxBufferAllocator* allocator = context->bufferAllocator;
    if (!allocator)
        return;
    while (allocator->pending.next != &allocator->pending) {
        DxBufferAlloc* alloc = DX_OWNER(allocator->pending.next, DxBufferAlloc, pending);
        if (alloc->guardValue != BUFFER_GUARD_VALUE) {
            AssertFail("alloc->guardValue == BUFFER_GUARD_VALUE", __FILE__, __LINE__);
            // Without unlinking it, the loop would meet the same record forever.
            LinkRemove(&alloc->pending);
            continue;
        }
        FreeRange(context, allocator, alloc);
    }
    for (DxLink* link = allocator->lru.next; link != &allocator->lru;) {
        DxBuffer* buffer = DX_OWNER(link, DxBuffer, lru);
        // Advanced before the buffer can be destroyed, because the link lies inside it.
        link = link->next;
        if (allocator->frame - buffer->lastUse > DX9_BUFFER_IDLE_FRAMES) {
            DestroyBuffer(context, buffer);
        } else if (buffer->dynamic) {
            buffer->top = buffer->used = 0;
        } else if (buffer->size == DX9_BUFFER_SHARED_SIZE && buffer->top > buffer->size / 4 * 3 &&
                   buffer->used < buffer->size / 4) {
            OrphanRanges(buffer);
            buffer->top = buffer->used = 0;
            void* data = nullptr;
            // A size of 0 locks the whole buffer. The discard gives it fresh memory: the next
            // static ranges start again at offset 0 with no-overwrite locks, and the GPU may still
            // be reading the old data there.
            HRESULT hr = buffer->vertex ? buffer->vertex->Lock(0, 0, &data, D3DLOCK_DISCARD)
                                        : buffer->index->Lock(0, 0, &data, D3DLOCK_DISCARD);
            if (SUCCEEDED(hr)) {
                if (buffer->vertex)
                    buffer->vertex->Unlock();
                else
                    buffer->index->Unlock();
            }
        }
    }
    // On wrapping, 0 is skipped, because new buffers carry it in lastLock and lastUse.
    if (++allocator->frame == 0)
        allocator->frame = 1;
}

// Gives up everything the context holds here, for instance before the device goes. Later calls
// start afresh, as GetAllocator creates a new allocator on demand.
void Dx9BufferRelease(Dx9Context* context) {
    if (context->drawInBatch)
        AssertFail("!context->drawInBatch", __FILE__, __LINE__);
    if (DxBufferAllocator* allocator = context->bufferAllocator) {
        while (allocator->lru.next != &allocator->lru)
            DestroyBuffer(context, DX_OWNER(allocator->lru.next, DxBuffer, lru));
        // The buffers are gone by now, so no ring head refers to a record. The cached geoset
        // pointers die with the pool, which is why the cache arrays have to be freed in this same
        // function.
        BlockPoolClear(&allocator->records);
        allocator->records.~CBlockPool();
        FREE(allocator);
        context->bufferAllocator = nullptr;
    }
    FREE(context->geosetVb);
    FREE(context->geosetIb);
    context->geosetVb = nullptr;
    context->geosetIb = nullptr;
    context->geosetCacheCount = 0;
    context->drawState.fvf = 0;
    context->drawState.vertexBuffer = nullptr;
    context->drawState.stride = 0;
    context->drawState.indexBuffer = nullptr;
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

bool Dx9BufferGetStats(const Dx9Context* context, Dx9BufferStats* stats) {
    // Zeroed first, so the numbers are defined even when false is returned for a context without
    // an allocator. Pending ranges are counted among the ranges as well, and so are orphans.
    memset(stats, 0, sizeof(*stats));
    const DxBufferAllocator* allocator = context->bufferAllocator;
    if (!allocator)
        return false;
    for (const DxLink* l = allocator->lru.next; l != &allocator->lru; l = l->next)
        ++stats->buffers;
    for (const DxLink* l = allocator->all.next; l != &allocator->all; l = l->next)
        ++stats->ranges;
    for (const DxLink* l = allocator->pending.next; l != &allocator->pending; l = l->next)
        ++stats->pending;
    stats->frame = allocator->frame;
    return true;
}

// Null for an orphaned range.
const DxBuffer* Dx9BufferOf(const DxBufferAlloc* alloc) { return alloc->buffer; }

// Reports the entries as they stand, without checking them: a returned range may be an orphan that
// the next draw will replace.
void Dx9BufferGetCached(const Dx9Context* context, unsigned geosetId, DxBufferAlloc** vertex,
                        DxBufferAlloc** index) {
    *vertex = *index = nullptr;
    if (geosetId < context->geosetCacheCount) {
        *vertex = context->geosetVb[geosetId].vertex;
        *index = context->geosetIb[geosetId].index;
    }
}
