// Model transform combiner.
//
// Every model carries one.  The owner stores one world transform per world
// index (a bone, or the single placement of a rigid model); the geometry of
// each submodel is cut into groups, and every group names 1 to 4 world
// indexes.  The combiner turns the stored transforms into one matrix per
// group: the transform itself for a one-index group, the average of the
// named transforms for a blend.
//
// Slots.  The combined table has one slot per group, numbered across all
// submodels in submodel order (the "range"), then extra slots.  Each world
// index has a home slot that receives its stored transform: the slot of a
// group that uses it alone when there is one, else the slot of the smallest
// blend that uses it; an index without a home of its own (unused, or sharing
// a blend slot with a lower index) gets an extra slot after the range.  A
// blend whose slot is also some index's home overwrites that stored
// transform when the program runs, so owners store every world transform
// again before the next update.
//
// Program.  Building writes the combine program: four sections, for blends
// of 4, 3, 2 and 1 transforms in that order, each a run of entries
// {destination slot, n source slots} ended by 0xFFFFFFFF.  A one-transform
// group whose transform already lives in its own slot emits nothing.
// Running it (on update, only when a transform was stored) averages or
// copies the slots; then every group's model-space bound is carried into a
// world sphere and every submodel gets its world bound.
//
// Stored transforms are checked: an infinite or NaN row, or a translation
// of magnitude 1000000 or more, is replaced by the identity (the first 8
// refusals of the run are logged).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/grbound.h"
#include "engine/gr/grmatrix.h"

class GrGeoset;

// What the geometry of one submodel reports to a build.
struct GrCombinerSource {
    unsigned groupCount;
    const uint32_t* transformCounts;  // groupCount entries, 1 to 4 each
    const uint32_t* transforms;       // the groups' world indexes, in group order
    unsigned transformListLength;     // entries readable at transforms
    GrGeoset* geoset;                 // per-group bounds come from the geoset, or
    const GrBound* dynamicBound;      // from the dynamic geometry's current bound
};

// A dynamic geometry's bound and the combined slot that mirrors it.
struct GrCombinerDynamicBound {
    const GrBound* source;            // lives in the geometry object the model holds
    unsigned slot;
};

class GrCombiner {
public:
    GrCombiner();

    TArray<GrCombinerDynamicBound> m_dynasetToBound;
    TArray<GrBound> m_combinedBound;              // model space, one per slot
    unsigned m_combinedDirty;
    TArray<uint32_t> m_groupRange;                // submodel count + 1 entries
    TArray<GrMatrix> m_combinedTransform;         // one per slot
    TArray<GrSphere> m_combinedTransformedBound;  // world space, one per slot
    TArray<uint32_t> m_instruction;
    TArray<uint32_t> m_worldToCombined;           // world index -> home slot
};

enum : uint32_t { GR_COMBINE_END = 0xFFFFFFFFu };

// Builds the slots, program and model-space bounds of count submodels.  A
// model without groups asserts "combinedTransformRange" and gets the empty
// combiner (program -1, -1, -1, -1); group data that is not usable (a group
// of 0 or more than 4 transforms, a list shorter than its counts) is logged
// and gives the empty combiner too.  False for the empty combiner.
bool IGrCombinerBuild(GrCombiner* combiner, unsigned count, const GrCombinerSource* sources, unsigned userValue);
// Deep copy (a model clone); dynamic bounds keep pointing at the shared
// geometry objects.
bool IGrCombinerCopy(GrCombiner* dest, const GrCombiner* source);
void IGrCombinerFree(GrCombiner* combiner);

// Runs the program (when dirty), refreshes dynamic bounds, world spheres and
// the submodels' world bounds (count of them, stride bytes apart).  False
// when the program held an invalid instruction: it was logged and the
// caller must rebuild the combiner, which ends the update.
bool IGrCombinerUpdate(GrCombiner* combiner, unsigned submodelCount, GrBound* submodelBounds, size_t stride,
                       unsigned userValue);
// True when an update has work to do.
inline bool IGrCombinerNeedsUpdate(const GrCombiner* combiner) {
    return combiner->m_combinedDirty || combiner->m_dynasetToBound.Count();
}

// Validates the current world matrix (transform stack 2) and stores it for
// index.
void IGrCombinerStoreWorldTransform(GrCombiner* combiner, unsigned index, unsigned userValue);
// Validates matrix and stores it for index (the stack-free core of the above).
void IGrCombinerStoreMatrix(GrCombiner* combiner, unsigned index, const GrMatrix* matrix, unsigned userValue);
// Test access: the first refusals of a run are logged; this starts the
// count again.
void IGrCombinerResetRefusalLog();
// Loads the stored transform of index onto transform stack 2.
void IGrCombinerSetWorldToCombined(GrCombiner* combiner, unsigned index);
// Stores the identity for index.
void IGrCombinerResetWorldTransform(GrCombiner* combiner, unsigned index);
// The slot matrix that receives index, or null (asserted).
const GrMatrix* IGrCombinerGetWorldTransform(const GrCombiner* combiner, unsigned index);
// The first matrix and count of a submodel's group slots (after an update);
// null and 0 when the submodel is out of range (asserted).
const GrMatrix* IGrCombinerGetSubmodelRange(const GrCombiner* combiner, unsigned submodel, unsigned* count);
// The world spheres (after an update).
const GrSphere* IGrCombinerGetSpheres(const GrCombiner* combiner, unsigned* count);
// Number of world indexes.
inline unsigned IGrCombinerGetWorldCount(const GrCombiner* combiner) {
    return combiner->m_worldToCombined.Count();
}

// Around a geometry replacement: the stored transform of every world index
// is saved, and after the rebuild written into the new home slots of the
// indexes that exist before and after.
void IGrCombinerSaveTransforms(const GrCombiner* combiner);
void IGrCombinerRestoreTransforms(GrCombiner* combiner);
