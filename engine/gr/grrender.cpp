// Render order and draw batches: culling, sort groups, the nearest-depth
// tables, batches bounded by the light slots, and the per-device render
// queue of models.  See grrender.h.
#include "engine/gr/grrender.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grint.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtrans.h"

namespace {

// One device's queued models and its triangle tally per render category.
struct RenderRow {
    // The tallies start at zero and only grow in this file; releasing the queue empties models but
    // leaves them alone.
    RenderRow() : models(64), triangles() {}
    TArray<GrModel*> models;
    float triangles[GR_MODEL_CATEGORIES];
};

// Indexed by device id. Rows are made on first use, so an entry can be null and readers must test
// for it.
TArray<RenderRow*> s_renderQueue(4);

// Material flag: the colour is sent at half intensity.
const uint32_t HALF_COLOR = 0x2000;

// Sort types of the groups: 1 front to back by state, 2 back to front by
// depth, 3 by state only; group 0 must stay empty.
const unsigned s_sortType[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};

// The per-call arrays, kept for reuse.
TArray<GrSubmodel*> s_group[GR_SORTS] = {
    TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64),
    TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64),
    TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64),
    TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64), TArray<GrSubmodel*>(64),
    TArray<GrSubmodel*>(64)};
// These two run in parallel: s_sortGroupOf[i] is the group that s_sequence[i] came from, so they
// must be emptied and filled together.
TArray<GrSubmodel*> s_sequence(256);
TArray<unsigned> s_sortGroupOf(256);

// Nearest depth of every material id and shader id drawn in the call.
TArray<float> s_nearestMaterial(64), s_nearestShader(64);

// Readers pass create as false, so asking about a device that has rendered nothing makes no row.
RenderRow* Row(unsigned deviceId, bool create) {
    if (deviceId < s_renderQueue.Count() && s_renderQueue[deviceId])
        return s_renderQueue[deviceId];
    if (!create || !s_renderQueue.GrowToIndex(deviceId))
        return nullptr;
    s_renderQueue[deviceId] = new RenderRow;
    return s_renderQueue[deviceId];
}

// Grows a nearest-depth table to cover id; new entries take fill.
void CoverId(TArray<float>* table, unsigned id, float fill) {
    // The invalid id stands for no material or shader and must not decide the table's size. For
    // other ids the table grows by as many entries as needed: with 3 entries and id 5, it gains 3,
    // 4 and 5.
    if (id == DDI_INVALID_ID)
        return;
    while (table->Count() <= id)
        table->Add(fill);
}

// An id beyond the table counts as infinitely far, so it sorts behind those with a known depth.
float Nearest(const TArray<float>& table, unsigned id) {
    return id < table.Count() ? table[id] : INFINITY;
}

// Compares instead of subtracting, because an unsigned difference can wrap: 1 - 0xFFFFFFFF is 2,
// which would put 1 after the largest id.
int CompareIds(unsigned a, unsigned b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Keeps equal shaders together, and equal materials within them, so that WriteBatch has fewer
// state changes to record.
int CompareState(const GrSubmodel* a, const GrSubmodel* b) {
    if (int c = CompareIds(a->shaderId, b->shaderId))
        return c;
    if (int c = CompareIds(a->materialId, b->materialId))
        return c;
    return CompareIds(a->frustumId, b->frustumId);
}

// Nearer state first: among different shaders the one drawn nearest, then
// the same for materials.
int CompareNearState(const GrSubmodel* a, const GrSubmodel* b) {
    if (a->shaderId != b->shaderId) {
        // Uses the shared depth of the shader, not the submodel's own, so one shader's submodels
        // stay together. If shader 5 is nearest at 2.0 and shader 3 at 10.0, everything with
        // shader 5 comes first, even its far submodels.
        float da = Nearest(s_nearestShader, a->shaderId), db = Nearest(s_nearestShader, b->shaderId);
        if (da != db)
            return da < db ? -1 : 1;
        // Different shaders can share a depth, for instance when both were filled with 0. The id
        // then decides, otherwise their submodels could mix.
        return CompareIds(a->shaderId, b->shaderId);
    }
    if (a->materialId != b->materialId) {
        float da = Nearest(s_nearestMaterial, a->materialId), db = Nearest(s_nearestMaterial, b->materialId);
        if (da != db)
            return da < db ? -1 : 1;
        return CompareIds(a->materialId, b->materialId);
    }
    return CompareIds(a->frustumId, b->frustumId);
}

// Larger depth comes first, so 10 is drawn before 4. State matters only between equal depths.
int CompareDepth(const GrSubmodel* a, const GrSubmodel* b) {
    if (a->depth != b->depth)
        return a->depth > b->depth ? -1 : 1;
    return CompareState(a, b);
}

typedef int (*CompareProc)(const GrSubmodel*, const GrSubmodel*);

// In-place quicksort, middle element as pivot, with an explicit stack.
void Sort(GrSubmodel** items, unsigned count, CompareProc compare) {
    struct Range {
        int low, high;
    } stack[64];
    unsigned top = 0;
    if (count < 2)
        return;
    stack[top++] = {0, (int)count - 1};
    while (top) {
        Range r = stack[--top];
        while (r.low < r.high) {
            // The pivot is held as a pointer value because the swaps below may move its slot.
            // Taking the middle also splits input that is already in order evenly.
            GrSubmodel* pivot = items[r.low + (r.high - r.low) / 2];
            int i = r.low, j = r.high;
            while (i <= j) {
                // Both scans stop at elements equal to the pivot, which keeps them inside the
                // range without a bounds test. This needs a compare that returns 0 for an element
                // against itself. Equal elements may change places, so the sort is not stable.
                while (compare(items[i], pivot) < 0)
                    ++i;
                while (compare(pivot, items[j]) < 0)
                    --j;
                if (i <= j) {
                    GrSubmodel* t = items[i];
                    items[i++] = items[j];
                    items[j--] = t;
                }
            }
            // Loop on the smaller part, stack the larger: the stack stays
            // within log2(count) entries.
            Range left = {r.low, j}, right = {i, r.high};
            // For keys 3, 1, 2 the pivot is 1 and the first pass gives 1, 3, 2 with i = 1 and j =
            // 0. The left part {0, 0} is the smaller and is finished at once; the right part {1,
            // 2} is stacked and sorted next.
            if (j - r.low < r.high - i) {
                stack[top++] = right;
                r = left;
            } else {
                stack[top++] = left;
                r = right;
            }
        }
    }
}

// Culls one queued model's submodels into the sort groups.
void QueueModel(GrDevice* device, RenderRow* row, GrModel* model, unsigned flags) {
    // Culling needs the planes of this snapshot, so a model without one adds nothing to the
    // groups, though it already has its entry in the row.
    if (!model->m_frustum) {
        AssertFail("m_frustum", __FILE__, __LINE__);
        return;
    }
    if (IGrCombinerNeedsUpdate(&model->m_combiner))
        IGrModelUpdateCombiner(model);
    unsigned frustumId, cullCount;
    const MathPlane* planes;
    const MathPlane* cullPlanes;
    float depthExtent;
    GrTransformSnapshotGetInfo(model->m_frustum, &frustumId, &planes, &depthExtent, &cullCount, &cullPlanes);
    unsigned quality = IGrDeviceGetShaderQuality(device->m_id);
    unsigned queued = 0;
    for (GrSubmodel& sub : model->m_submodel) {
        if (!sub.visible || !IGrMaterialIsLoaded(sub.material))
            continue;
        float depth;
        if (!GrBoundTestFrustum(&sub.bound, planes, depthExtent, cullCount, cullPlanes, &depth))
            continue;
        // Written as a negated test because a NaN would slip past depth < 0. CompareDepth could
        // not order a NaN consistently.
        if (!(depth >= 0.0f))
            depth = 0.0f;               // negative or NaN
        // With the flag set only sort order 16 passes, and without it only the other orders do.
        // Two calls, one of each kind, therefore split a model's submodels without drawing any
        // twice.
        if (((flags & GR_RENDER_SORT_16) != 0) != (sub.sortOrder == 16))
            continue;

        unsigned triangles, vertices;
        if (sub.geoset) {
            triangles = IGrGeosetGetIndexCount(sub.geoset) / 3;
            vertices = IGrGeosetGetVertexCount(sub.geoset);
        } else if (sub.geometry) {
            unsigned indexes = sub.geometry->GetIndexCount();
            vertices = sub.geometry->GetVertexCount();
            // Geometry without indexes is counted by its vertices: 0 indexes and 36 vertices make
            // 12 triangles.
            triangles = (indexes ? indexes : vertices) / 3;
        } else {
            continue;
        }
        // The integer division gives 0 for fewer than three indexes, so such a submodel is dropped
        // too.
        if (!triangles)
            continue;
        if (!vertices) {
            AssertFail("vertexCount", __FILE__, __LINE__);
            continue;
        }
        // sortOrder indexes s_group below, so an order out of range must not get past this point.
        if (!(sub.sortOrder < GR_SORTS)) {
            AssertFail("submodel->sortOrder < GR_SORTS", __FILE__, __LINE__);
            continue;
        }
        // The results of this call are stored in the submodel itself, and the group keeps only a
        // pointer to it. The model's submodel array must therefore stay in place until the batches
        // are written.
        sub.frustumId = frustumId;
        sub.lightZone = model->m_lightZone;
        sub.depth = depth;
        s_group[sub.sortOrder].Add(&sub);
        ++queued;
        IGrMaterialMarkTexturesUsed(sub.material, device->m_id, quality, (int)depth);

        // The model's flags value serves directly as the category index; values outside the table
        // are left out of the tally.
        if (model->m_flags < GR_MODEL_CATEGORIES)
            row->triangles[model->m_flags] += (float)triangles;
        g_grCounter[GR_COUNTER_TRIANGLES] += triangles;
        g_grCounter[GR_COUNTER_VERTICES] += vertices;
    }
    // The first counter takes in every submodel of the model, culled or not. The second has only
    // those that reached a group.
    g_grCounter[GR_COUNTER_SUBMODELS] += model->m_submodel.Count();
    g_grCounter[GR_COUNTER_SUBMODELS_QUEUED] += queued;
    g_grCounter[GR_COUNTER_TRANSFORMS] +=
        model->m_textureMatrix.Count() + IGrCombinerGetWorldCount(&model->m_combiner);
}

void ComputeNearestDepths(unsigned flags) {
    bool keep = (flags & GR_RENDER_KEEP_DEPTHS) != 0;
    if (!keep) {
        // The tables outlive the call, so ids left from earlier calls must be reset as well, or an
        // old depth could win the minimum.
        for (float& d : s_nearestMaterial)
            d = INFINITY;
        for (float& d : s_nearestShader)
            d = INFINITY;
    }
    // When depths are kept, none are computed here, so an id seen for the first time gets 0 and
    // counts as nearest. Otherwise infinity is the start for the minimum: a material at depths 12
    // and 4 ends up with 4.
    float fill = keep ? 0.0f : INFINITY;
    for (unsigned group = GR_SORTS - 1; group >= 1; --group)
        for (GrSubmodel* sub : s_group[group]) {
            // Must come before the reads below, as it makes the entries they index.
            CoverId(&s_nearestMaterial, sub->materialId, fill);
            CoverId(&s_nearestShader, sub->shaderId, fill);
            if (keep)
                continue;
            if (sub->materialId != DDI_INVALID_ID && sub->depth < s_nearestMaterial[sub->materialId])
                s_nearestMaterial[sub->materialId] = sub->depth;
            if (sub->shaderId != DDI_INVALID_ID && sub->depth < s_nearestShader[sub->shaderId])
                s_nearestShader[sub->shaderId] = sub->depth;
        }
}

bool SubmodelIsLit(GrDevice* device, const GrSubmodel* sub) {
    // A geoset is taken to have normals, while other geometry must show them in its vertex format.
    bool normals = sub->geoset || (sub->geometry && (sub->geometry->GetVertexFvf() & GR_FVF_NORMAL));
    // A debug object on the device makes everything with normals count as lit, whatever its shader
    // flags say.
    return normals && ((sub->shaderFlags & GR_SHADERFLAG_LIT) || device->m_debugObject);
}

// Appends a record inside the batch and counts its bytes.
template <class T>
T* BatchRecord(GrDevice* device, unsigned type, unsigned* batchBytes) {
    T* record = IGrDeviceAllocRecord<T>(device->m_id, GR_QUEUE_RENDER, type);
    // Only records that were really allocated are counted, so the batch size matches what is in
    // the queue.
    if (record)
        *batchBytes += record->hdr.size;
    return record;
}

// Writes the submodels [first, end) of the sequence as one batch.
void WriteBatch(GrDevice* device, unsigned first, unsigned end) {
    // Records asked for the render queue while it is being sent go to queue
    // 0; the header is found again by its offset, as the queue may move.
    unsigned queue = device->m_queueFlushing == GR_QUEUE_RENDER ? GR_QUEUE_RELEASE : GR_QUEUE_RENDER;
    GrDdiCmdDrawBatch* header =
        IGrDeviceAllocRecord<GrDdiCmdDrawBatch>(device->m_id, GR_QUEUE_RENDER, DDI_CMD_DRAW_BATCH);
    if (!header)
        return;
    header->ambientColor = 0;
    // The new header sits at the end of the queue, so Count() minus its size is where it starts,
    // and the size field to be filled in later lies 12 bytes further. If a 16-byte header brought
    // the queue to 200 bytes, it starts at 184 and the field is at 196.
    unsigned batchBytesOffset = device->m_queue[queue].Count() - header->hdr.size + 12;
    unsigned batchBytes = header->hdr.size;

    uint32_t shaderId = DDI_INVALID_ID, materialId = DDI_INVALID_ID;
    unsigned reorderGroup = 0, lastSortGroup = GR_SORTS;
    for (unsigned i = first; i < end; ++i) {
        GrSubmodel* sub = s_sequence[i];
        unsigned sortGroup = s_sortGroupOf[i];
        // The test for the first submodel is needed because its id may be the invalid one, which
        // equals the starting value and would leave the batch without a shader record. A run of
        // equal shader ids takes the flags of its first submodel.
        if (i == first || sub->shaderId != shaderId) {
            shaderId = sub->shaderId;
            if (GrDdiCmdDrawShader* rec = BatchRecord<GrDdiCmdDrawShader>(device, DDI_CMD_DRAW_SHADER, &batchBytes)) {
                rec->shaderId = sub->shaderId;
                rec->shaderFlags = sub->shaderFlags;
            }
        }
        if (i == first || sub->materialId != materialId) {
            materialId = sub->materialId;
            if (GrDdiCmdDrawMaterial* rec =
                    BatchRecord<GrDdiCmdDrawMaterial>(device, DDI_CMD_DRAW_MATERIAL, &batchBytes)) {
                rec->materialId = sub->materialId;
                // With GR_RENDER_KEEP_DEPTHS this can be the depth from an earlier call.
                rec->nearestDepth = Nearest(s_nearestMaterial, sub->materialId);
            }
        }
        // Submodels of a group sorted by depth each get their own number, while those of other
        // groups share one. Three from group 1 followed by two from group 4 are numbered 1, 1, 1,
        // 2, 3. Numbering starts again in the next batch.
        if (i == first || sortGroup != lastSortGroup || s_sortType[sortGroup] == 2)
            ++reorderGroup;
        lastSortGroup = sortGroup;
        unsigned type = sub->geometry ? DDI_CMD_DRAW_GEOMETRY : DDI_CMD_DRAW_GEOSET;
        GrDdiCmdDrawSubmodel* rec = BatchRecord<GrDdiCmdDrawSubmodel>(device, type, &batchBytes);
        if (!rec)
            continue;
        rec->modelId = sub->modelId;
        rec->submodelIndex = sub->submodelIndex;
        rec->geometryId = sub->geometry ? sub->geometryId : sub->geosetId;
        rec->frustumId = sub->frustumId;
        rec->materialFlags = sub->materialFlags;
        // Halves all four bytes in one shift; the mask clears the bit each byte receives from its
        // neighbour. 0xFF804020 shifts to 0x7FC02010 and is masked to 0x7F402010.
        rec->color = (sub->materialFlags & HALF_COLOR) ? (sub->color >> 1) & 0x7F7F7F7Fu : sub->color;
        rec->reorderGroup = reorderGroup;
        rec->lightMask = sub->lightMask;
        // Points into the submodel's own array, so the constants must stay in place until the
        // record has been read.
        rec->constants = sub->constants.Count() ? sub->constants.Ptr() : nullptr;
        rec->constantCount = sub->constants.Count();
    }
    if (!batchBytesOffset) {
        AssertFail("batchBytesOffset", __FILE__, __LINE__);
        return;
    }
    uint32_t bytes = batchBytes;
    memcpy(device->m_queue[queue].Ptr() + batchBytesOffset, &bytes, 4);
}

} // namespace

void IGrDeviceRenderModels(GrDevice* device, unsigned count, const HGrModel* models, unsigned flags) {
    // 1-3. Frame, counters, empty groups.
    IGrDeviceBeginSubFrame(device);
    g_grCounter[GR_COUNTER_RENDER_CALLS] += 1;
    // Counts the handles passed in, including any that fail to resolve below.
    g_grCounter[GR_COUNTER_MODELS] += count;
    for (TArray<GrSubmodel*>& group : s_group)
        group.Truncate(0);

    // 4. Queue and cull every model.
    RenderRow* row = Row(device->m_id, true);
    if (!row)
        return;
    for (unsigned i = 0; i < count; ++i) {
        GrModel* model = IGrModelResolve(models[i]);
        if (!model)
            continue;
        // The reference count rises only after the entry is in the row, so the two stay in step. A
        // model passed twice has two entries and a count of 2. The row keeps its entries across
        // calls until GrDeviceReleaseRenderQueue.
        if (row->models.Add(model) == 0xFFFFFFFFu)
            continue;
        ++model->m_renderRefCount;
        QueueModel(device, row, model, flags);
    }

    // 5-6. Nearest depths, then every group sorted by its type.
    ComputeNearestDepths(flags);
    if (s_group[GR_SORT_DEFAULT].Count()) {
        AssertFail("!array[GR_SORT_DEFAULT].Count()", __FILE__, __LINE__);
        s_group[GR_SORT_DEFAULT].Truncate(0);
    }
    for (unsigned group = 1; group < GR_SORTS; ++group) {
        TArray<GrSubmodel*>& items = s_group[group];
        switch (s_sortType[group]) {
            // This compare reads the nearest-depth tables, so ComputeNearestDepths has to run
            // before the sort.
            case 1: Sort(items.Ptr(), items.Count(), CompareNearState); break;
            case 2: Sort(items.Ptr(), items.Count(), CompareDepth); break;
            case 3: Sort(items.Ptr(), items.Count(), CompareState); break;
            default:
                AssertFail("No valid case for switch variable 's_sortType[sortGroup]'", __FILE__, __LINE__);
                break;
        }
    }

    // 7. One sequence in group order.
    s_sequence.Truncate(0);
    s_sortGroupOf.Truncate(0);
    for (unsigned group = 1; group < GR_SORTS; ++group)
        for (GrSubmodel* sub : s_group[group]) {
            s_sequence.Add(sub);
            s_sortGroupOf.Add(group);
        }

    // 8. Batches bounded by the light slots: split, never dropped.
    unsigned total = s_sequence.Count();
    for (unsigned first = 0; first < total;) {
        // The mask collects the lights chosen for one batch, so a new batch starts with none.
        uint32_t batchMask = 0;
        unsigned end = first;
        while (end < total) {
            GrSubmodel* sub = s_sequence[end];
            // Cleared on each attempt, so an unlit submodel has no lights and one retried in the
            // next batch does not keep bits from the failed try.
            sub->lightMask = 0;
            // An unlit submodel needs no light slot and so cannot end a batch. If 0 to 4 fit and 5
            // does not, the batch is [0, 5) and 5 is tried again as the first of the next one,
            // with an empty mask.
            if (!SubmodelIsLit(device, sub) ||
                GrLightsChoose(device->m_id, sub->lightZone, &sub->bound, 1, &sub->lightMask, &batchMask)) {
                ++end;
                continue;
            }
            // A submodel that fails even with an empty batch is taken anyway. Without this step
            // end would stay equal to first and the outer loop would not advance.
            if (end == first)
                ++end;                  // drawn with the lights that were placed
            break;
        }
        WriteBatch(device, first, end);
        first = end;
    }
}

void GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    IGrDeviceRenderModels(ptr, count, models, flags);
}

void GrDeviceReleaseRenderQueue(unsigned deviceId) {
    RenderRow* row = Row(deviceId, false);
    if (!row)
        return;
    for (GrModel* model : row->models) {
        // The count is unsigned, so lowering it from 0 would wrap to a huge value.
        if (!model->m_renderRefCount) {
            AssertFail("m_renderRefCount", __FILE__, __LINE__);
            continue;
        }
        --model->m_renderRefCount;
    }
    row->models.Truncate(0);
}

void IGrRenderQueueRemoveModel(GrModel* model) {
    for (RenderRow* row : s_renderQueue) {
        if (!row)
            continue;
        // Going from the end means a removal cannot make the loop skip an entry that has moved
        // down. The test comes before the decrement, so i does not wrap at 0.
        for (unsigned i = row->models.Count(); i-- > 0;)
            if (row->models[i] == model) {
                row->models.RemoveAt(i);
                if (model->m_renderRefCount)
                    --model->m_renderRefCount;
            }
    }
}

// Counts entries, so a model queued twice counts twice.
unsigned IGrRenderQueueGetCount(unsigned deviceId) {
    RenderRow* row = Row(deviceId, false);
    return row ? row->models.Count() : 0;
}

// A device without a row and a category out of range both read as 0.
float IGrRenderGetTriangleTally(unsigned deviceId, unsigned category) {
    RenderRow* row = Row(deviceId, false);
    return row && category < GR_MODEL_CATEGORIES ? row->triangles[category] : 0.0f;
}
