// Model transform combiner: building the slots and the program, running it,
// and the world bounds that culling reads.  See grcombine.h.
#include "engine/gr/grcombine.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grtrans.h"

namespace {

// Keys of the home-slot choice: n x KEY_UNIT - group.  A key at or below
// KEY_UNIT belongs to a one-transform group.
const uint32_t KEY_UNIT = 0x1000000u;
// Stands for "none" in three places: an index without a home, the starting key that any real key
// undercuts, and the result of a program run that met no bad word.
const uint32_t NO_SLOT = 0xFFFFFFFFu;
// Refused matrices reported before the log goes quiet. The count is shared between combiners and
// starts again with IGrCombinerResetRefusalLog.
const unsigned REFUSALS_LOGGED = 8;
// Exclusive bound on each translation component: 999999 passes, 1000000 is refused.
const float TRANSLATION_LIMIT = 1000000.0f;

// Program-wide scratch, reused between builds and replacements.
TArray<uint32_t> s_homeKey(64);
// Indexed by world index, not by slot, so that matrices saved from one combiner can be restored
// into another whose slots are numbered differently. There is one buffer: a second save replaces
// the first.
TArray<GrMatrix> s_savedTransform(64);
unsigned s_refusalCount;

// The empty combiner of a model without usable groups.
void BuildEmpty(GrCombiner* c, unsigned count) {
    c->m_dynasetToBound.Truncate(0);
    c->m_combinedBound.Truncate(0);
    c->m_combinedTransform.Truncate(0);
    c->m_combinedTransformedBound.Truncate(0);
    c->m_worldToCombined.Truncate(0);
    c->m_groupRange.Truncate(0);
    // One more entry than submodels, each 0, so every submodel reads as an empty range and gets a
    // cleared bound.
    c->m_groupRange.GrowZero(count + 1);
    c->m_instruction.Truncate(0);
    // RunProgram expects one end word for each blend size from 4 down to 1, so four of them make a
    // valid program that does nothing.
    uint32_t* words = c->m_instruction.Grow(4);
    if (words)
        for (unsigned i = 0; i < 4; ++i)
            words[i] = GR_COMBINE_END;
    c->m_combinedDirty = 1;
}

// Group data comes from model files: a group list that cannot be combined is
// refused here rather than read out of bounds.
bool CheckSources(unsigned count, const GrCombinerSource* sources, unsigned userValue) {
    // Must pass before any walk over the transform lists, since those walks trust the counts. The
    // limit of 4 matches the block sizes and the scale table of RunProgram. A list longer than the
    // groups need is accepted and its tail is not used.
    for (unsigned s = 0; s < count; ++s) {
        const GrCombinerSource& src = sources[s];
        unsigned listed = 0;
        for (unsigned g = 0; g < src.groupCount; ++g) {
            unsigned n = src.transformCounts[g];
            if (n < 1 || n > 4) {
                LogMsg(LOG_SEVERITY_WARNING,
                       "GrCombiner: group %u of submodel %u blends %u transforms (model 0x%x).\n", g, s, n,
                       userValue);
                return false;
            }
            listed += n;
        }
        if (listed > src.transformListLength) {
            LogMsg(LOG_SEVERITY_WARNING,
                   "GrCombiner: submodel %u names %u transforms but lists %u (model 0x%x).\n", s, listed,
                   src.transformListLength, userValue);
            return false;
        }
    }
    return true;
}

// lengths receives the squared lengths of the three rows, filled in even after a row has failed
// because the caller logs them. Finite entries can be refused too: 2e19 squares to 4e38, which is
// beyond the float range and becomes infinite.
bool MatrixRefused(const GrMatrix* m, float lengths[3]) {
    bool refused = false;
    for (unsigned r = 0; r < 3; ++r) {
        lengths[r] = m->m[r][0] * m->m[r][0] + m->m[r][1] * m->m[r][1] + m->m[r][2] * m->m[r][2];
        // NaN fails both tests, so it is refused like an infinite row.
        if (!(lengths[r] <= 3.4028235e38f))
            refused = true;
        if (!(fabsf(m->m[r][3]) < TRANSLATION_LIMIT))
            refused = true;
    }
    return refused;
}

// A program of 8 words or more is shown from the bad position on, at most 8 words: position 15 of
// 20 prints words 15 to 19. A shorter one is printed whole. The position may equal the length when
// the program ran out, and then a long program prints no words.
void LogInvalidInstruction(const GrCombiner* c, unsigned position, unsigned userValue) {
    unsigned length = c->m_instruction.Count();
    LogMsg(LOG_SEVERITY_WARNING, "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", position,
           length, userValue);
    char line[160];
    unsigned first = 0, words = length;
    const char* lead = "GrCombiner: All instructions: ";
    if (length >= 8) {
        lead = "GrCombiner: Instructions: ";
        first = position;
        words = length - position < 8 ? length - position : 8;
    }
    // snprintf returns the length it wanted to write, so the loop tests used against the buffer
    // size before it forms the next write position.
    int used = snprintf(line, sizeof(line), "%s", lead);
    for (unsigned i = 0; i < words && used > 0 && (size_t)used < sizeof(line); ++i)
        used += snprintf(line + used, sizeof(line) - used, "%08x ", (unsigned)c->m_instruction[first + i]);
    LogMsg(LOG_SEVERITY_WARNING, "%s", line);
}

// Runs the program; the position of the first bad word, or NO_SLOT.
unsigned RunProgram(GrCombiner* c) {
    static const float s_scale[5] = {0.0f, 1.0f, 0.5f, 0.33333334f, 0.25f};
    const uint32_t* code = c->m_instruction.Ptr();
    unsigned length = c->m_instruction.Count();
    unsigned slots = c->m_combinedTransform.Count();
    GrMatrix* table = c->m_combinedTransform.Ptr();
    unsigned pc = 0;
    // The program is four blocks, for blends of 4, 3, 2 and 1 transforms, each closed by an end
    // word. An instruction is the destination slot followed by n source slots. Larger blends must
    // run first, because a smaller one may overwrite a slot that they still read.
    for (unsigned n = 4; n >= 1; --n) {
        for (;;) {
            if (pc >= length)
                return pc;
            if (code[pc] == GR_COMBINE_END) {
                ++pc;
                break;
            }
            // The instruction occupies words pc to pc + n, so its last word must lie below length.
            if (pc + n >= length)
                return pc;
            for (unsigned k = 0; k <= n; ++k)
                if (code[pc + k] >= slots)
                    return pc + k;
            // Built in a local because the destination is often one of the sources: a blend
            // group's slot can hold the world matrix of one of its own transforms until the result
            // replaces it.
            GrMatrix result;
            if (n == 1) {
                result = table[code[pc + 1]];
            } else {
                result.flags = 0;
                for (unsigned r = 0; r < 3; ++r)
                    for (unsigned col = 0; col < 4; ++col) {
                        float sum = 0.0f;
                        for (unsigned k = 1; k <= n; ++k)
                            sum += table[code[pc + k]].m[r][col];
                        result.m[r][col] = sum * s_scale[n];
                    }
                // A blend counts as rotated or scaled as soon as one source does, so Update cannot
                // take its translation shortcut for it by mistake.
                for (unsigned k = 1; k <= n; ++k)
                    result.flags |= table[code[pc + k]].flags;
            }
            table[code[pc]] = result;
            pc += n + 1;
        }
    }
    return NO_SLOT;
}

} // namespace

// The dirty flag starts at 0, so Update does not try to run a program before a build has made one.
GrCombiner::GrCombiner()
    : m_dynasetToBound(4),
      m_combinedBound(16),
      m_combinedDirty(0),
      m_groupRange(16),
      m_combinedTransform(16),
      m_combinedTransformedBound(16),
      m_instruction(32),
      m_worldToCombined(16) {}

// Slots 0 to groups - 1 belong to the groups in submodel order; extra slots for world matrices
// follow. On failure the combiner is left empty and the result is false. The source lists are read
// during the build and not kept, but the dynamicBound pointers are, so those bounds must outlive
// the combiner's use.
bool IGrCombinerBuild(GrCombiner* c, unsigned count, const GrCombinerSource* sources, unsigned userValue) {
    // 1. Group ranges.
    c->m_groupRange.Truncate(0);
    uint32_t* range = c->m_groupRange.GrowZero(count + 1);
    if (!range) {
        BuildEmpty(c, 0);
        return false;
    }
    unsigned worldCount = 0, total = 0;
    // Running sums: group counts 2, 0, 3 give 0, 2, 2, 5, so submodel s owns slots range[s] up to
    // but not including range[s + 1].
    for (unsigned s = 0; s < count; ++s)
        range[s + 1] = range[s] + sources[s].groupCount;
    unsigned groups = range[count];
    if (!groups) {
        AssertFail("combinedTransformRange", __FILE__, __LINE__);
        BuildEmpty(c, count);
        return false;
    }
    if (!CheckSources(count, sources, userValue)) {
        BuildEmpty(c, count);
        return false;
    }
    for (unsigned s = 0; s < count; ++s) {
        const GrCombinerSource& src = sources[s];
        for (unsigned i = 0, listed = 0; i < src.groupCount; listed += src.transformCounts[i++])
            for (unsigned k = 0; k < src.transformCounts[i]; ++k)
                if (src.transforms[listed + k] + 1 > worldCount)
                    worldCount = src.transforms[listed + k] + 1;
    }

    // 2. Every world index starts without a home.
    c->m_worldToCombined.Truncate(0);
    s_homeKey.Truncate(0);
    uint32_t* home = c->m_worldToCombined.Grow(worldCount);
    uint32_t* key = s_homeKey.Grow(worldCount);
    if (worldCount && (!home || !key)) {
        BuildEmpty(c, count);
        return false;
    }
    for (unsigned w = 0; w < worldCount; ++w)
        home[w] = key[w] = NO_SLOT;

    // 3. Home slots: a group that uses the index alone wins, else the
    // smallest blend; among equals the highest-numbered group.
    for (unsigned s = 0, g = 0; s < count; ++s) {
        const GrCombinerSource& src = sources[s];
        for (unsigned i = 0, listed = 0; i < src.groupCount; listed += src.transformCounts[i++], ++g) {
            unsigned n = src.transformCounts[i];
            total += n;
            // The blend size outweighs the group number, and a later group gets the smaller key: a
            // pair in group 5 has 0x1FFFFFB and beats a pair in group 2 with 0x1FFFFFE. This holds
            // while there are fewer than KEY_UNIT groups.
            uint32_t k = n * KEY_UNIT - g;
            for (unsigned t = 0; t < n; ++t) {
                unsigned w = src.transforms[listed + t];
                // A blend overwrites its group's slot, so a matrix may live there only if that
                // group is its last reader. The program runs from large blends to small and by
                // rising group number within a size, which makes the smallest, latest group the
                // last reader.
                if (k < key[w]) {
                    key[w] = k;
                    home[w] = g;
                }
            }
        }
    }

    // 4. Extra slots, numbered upward while walking the indexes downward.
    unsigned extra = 0, direct = 0;
    for (unsigned w = worldCount; w-- > 0;) {
        // The index lives in the slot of a one-transform group. That group names no other index,
        // so the slot cannot be shared.
        if (key[w] <= KEY_UNIT) {
            ++direct;
            continue;
        }
        // Several indexes of one blend can choose the same slot; the lowest keeps it and the
        // others move out. A single group blending 0 and 1 leaves index 0 in slot 0 and puts index
        // 1 in slot 1. Lower homes are still unchanged here because the walk runs downward.
        // Indexes that no group names also get an extra slot, so storing them disturbs nothing.
        bool shared = false;
        if (home[w] != NO_SLOT)
            for (unsigned lower = 0; lower < w && !shared; ++lower)
                shared = home[lower] == home[w];
        if (home[w] == NO_SLOT || shared)
            home[w] = groups + extra++;
    }

    // 5. The combined table.
    unsigned slots = groups + extra;
    c->m_combinedTransform.Truncate(0);
    c->m_combinedBound.Truncate(0);
    c->m_combinedTransformedBound.Truncate(0);
    if (!c->m_combinedTransform.GrowZero(slots) || !c->m_combinedBound.GrowZero(slots) ||
        !c->m_combinedTransformedBound.GrowZero(slots)) {
        BuildEmpty(c, count);
        return false;
    }
    ASSERT_MSG(groups >= direct, "combinedTransformRange >= directPlacements");
    ASSERT_MSG(total >= groups, "totalTransformCount >= combinedTransformRange");

    // 6. The program.
    unsigned expected = groups + total - 2 * direct + 4;
    c->m_instruction.Truncate(0);
    uint32_t* code = c->m_instruction.Grow(expected);
    if (!code) {
        BuildEmpty(c, count);
        return false;
    }
    unsigned pc = 0;
    for (unsigned n = 4; n >= 1; --n) {
        for (unsigned s = 0, g = 0; s < count; ++s) {
            const GrCombinerSource& src = sources[s];
            for (unsigned i = 0, listed = 0; i < src.groupCount; listed += src.transformCounts[i++], ++g) {
                if (src.transformCounts[i] != n)
                    continue;
                const uint32_t* list = src.transforms + listed;
                // The world matrix is stored straight into this group's slot, so there is nothing
                // to copy. Other one-transform groups of the same index do get a copy instruction.
                if (n == 1 && home[list[0]] == g)
                    continue;
                if (pc + n + 1 > expected)
                    break;
                code[pc++] = g;
                for (unsigned t = 0; t < n; ++t)
                    code[pc++] = home[list[t]];
            }
        }
        if (pc < expected)
            code[pc++] = GR_COMBINE_END;
    }
    if (pc != expected) {
        AssertFail("instruction == instructionCount", __FILE__, __LINE__);
        BuildEmpty(c, count);
        return false;
    }

    // 7. Model-space bounds.
    c->m_dynasetToBound.Truncate(0);
    for (unsigned s = 0; s < count; ++s) {
        const GrCombinerSource& src = sources[s];
        if (src.geoset) {
            IGrGeosetGetGroupBounds(src.geoset, &c->m_combinedBound[range[s]]);
        } else if (src.dynamicBound && src.groupCount) {
            c->m_combinedBound[range[s]] = *src.dynamicBound;
            GrCombinerDynamicBound entry = {src.dynamicBound, range[s]};
            c->m_dynasetToBound.Add(entry);
        }
    }
    // Until the first Update the spheres are the model-space ones, as if each group had an
    // identity matrix.
    for (unsigned slot = 0; slot < groups; ++slot) {
        const GrBound& b = c->m_combinedBound[slot];
        GrSphere sphere = {b.m_center.x, b.m_center.y, b.m_center.z, b.m_sphereRadius};
        c->m_combinedTransformedBound[slot] = sphere;
    }
    c->m_combinedDirty = 1;
    return true;
}

// Stops at the first array that cannot be copied and returns false, leaving dest partly filled.
// The two must be different combiners, since dest is emptied before source is read. Dynamic bounds
// are copied as pointers, so both then follow the same source.
bool IGrCombinerCopy(GrCombiner* dest, const GrCombiner* source) {
    auto copy = [](auto& to, const auto& from) {
        to.Truncate(0);
        return !from.Count() || to.Append(from.Ptr(), from.Count()) != nullptr;
    };
    bool ok = copy(dest->m_dynasetToBound, source->m_dynasetToBound) &&
              copy(dest->m_combinedBound, source->m_combinedBound) &&
              copy(dest->m_groupRange, source->m_groupRange) &&
              copy(dest->m_combinedTransform, source->m_combinedTransform) &&
              copy(dest->m_combinedTransformedBound, source->m_combinedTransformedBound) &&
              copy(dest->m_instruction, source->m_instruction) &&
              copy(dest->m_worldToCombined, source->m_worldToCombined);
    dest->m_combinedDirty = source->m_combinedDirty;
    return ok;
}

void IGrCombinerFree(GrCombiner* c) {
    c->m_dynasetToBound.Clear();
    c->m_combinedBound.Clear();
    c->m_groupRange.Clear();
    c->m_combinedTransform.Clear();
    c->m_combinedTransformedBound.Clear();
    c->m_instruction.Clear();
    c->m_worldToCombined.Clear();
}

// False means a bad instruction; the bounds are then left as they were.
bool IGrCombinerUpdate(GrCombiner* c, unsigned submodelCount, GrBound* submodelBounds, size_t stride,
                       unsigned userValue) {
    // 1. The program.
    if (c->m_combinedDirty) {
        // Cleared before the run, so a bad program is logged once per change and not on every
        // call. It also keeps an unchanged table from being blended a second time, with results
        // taken for sources.
        c->m_combinedDirty = 0;
        unsigned bad = RunProgram(c);
        if (bad != NO_SLOT) {
            LogInvalidInstruction(c, bad, userValue);
            return false;
        }
    }
    // 2. Dynamic geometry moves on its own.
    for (const GrCombinerDynamicBound& d : c->m_dynasetToBound)
        if (d.slot < c->m_combinedBound.Count())
            c->m_combinedBound[d.slot] = *d.source;

    // 3. World spheres.
    unsigned slots = c->m_combinedBound.Count();
    for (unsigned slot = 0; slot < slots; ++slot) {
        const GrBound& b = c->m_combinedBound[slot];
        const GrMatrix& m = c->m_combinedTransform[slot];
        GrSphere& s = c->m_combinedTransformedBound[slot];
        // Without rotation or scale, adding the translation column is enough: centre (1, 2, 3)
        // moved by (10, 0, 0) becomes (11, 2, 3) and the radius stays.
        if (m.flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE)) {
            MathVec3 centre;
            GrMatrixTransformPoint(&centre, &m, &b.m_center);
            s.x = centre.x;
            s.y = centre.y;
            s.z = centre.z;
            s.radius = b.m_sphereRadius * GrMatrixGetMaxScale(&m);
        } else {
            s.x = b.m_center.x + m.m[0][3];
            s.y = b.m_center.y + m.m[1][3];
            s.z = b.m_center.z + m.m[2][3];
            s.radius = b.m_sphereRadius;
        }
    }

    // 4. The submodels' world bounds.
    if (c->m_groupRange.Count() < submodelCount + 1)
        return true;
    for (unsigned sub = 0; sub < submodelCount; ++sub) {
        // The bounds sit inside larger records, stride bytes apart: with a stride of 64, submodel
        // 2 is written at byte 128.
        GrBound* out = reinterpret_cast<GrBound*>(reinterpret_cast<uint8_t*>(submodelBounds) + sub * stride);
        unsigned first = c->m_groupRange[sub], n = c->m_groupRange[sub + 1] - first;
        if (!n || first + n > slots) {
            GrBoundClear(out);
            continue;
        }
        const GrMatrix& m = c->m_combinedTransform[first];
        // A single group that is merely translated keeps its full model-space bound with the
        // centre shifted. Otherwise the bound is rebuilt from the world spheres of the submodel's
        // groups.
        if (n == 1 && !(m.flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE))) {
            *out = c->m_combinedBound[first];
            out->m_center.x += m.m[0][3];
            out->m_center.y += m.m[1][3];
            out->m_center.z += m.m[2][3];
        } else {
            GrBoundFromSpheres(out, n, &c->m_combinedTransformedBound[first]);
        }
    }
    return true;
}

void IGrCombinerResetRefusalLog() {
    s_refusalCount = 0;
}

// index is the model's world index, not a slot. A run of the program replaces matrices that live
// in blend slots by the blend, so those must be stored again before the next run.
void IGrCombinerStoreMatrix(GrCombiner* c, unsigned index, const GrMatrix* matrix, unsigned userValue) {
    if (matrix->flags & GR_MATRIX_SHEAR)
        AssertFail("!(m.flags & GR_MATRIX_SHEAR)", __FILE__, __LINE__);
    if (!(index < c->m_worldToCombined.Count())) {
        AssertFail("index < m_worldToCombined.Count()", __FILE__, __LINE__);
        return;
    }
    GrMatrix stored = *matrix;
    float lengths[3];
    if (MatrixRefused(matrix, lengths)) {
        if (s_refusalCount < REFUSALS_LOGGED) {
            ++s_refusalCount;
            LogMsg(LOG_SEVERITY_WARNING, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)", (int)index,
                   userValue, lengths[0], lengths[1], lengths[2]);
            for (unsigned r = 0; r < 3; ++r)
                LogMsg(LOG_SEVERITY_WARNING, "(%f, %f, %f, %f)", matrix->m[r][0], matrix->m[r][1], matrix->m[r][2],
                       matrix->m[r][3]);
        }
        // The identity stands in for a refused matrix, so that infinities and NaN do not spread
        // through the blends into the bounds.
        GrMatrixIdentity(&stored);
    }
    unsigned slot = c->m_worldToCombined[index];
    if (slot < c->m_combinedTransform.Count())
        c->m_combinedTransform[slot] = stored;
    c->m_combinedDirty = 1;
}

void IGrCombinerStoreWorldTransform(GrCombiner* c, unsigned index, unsigned userValue) {
    IGrCombinerStoreMatrix(c, index, GrTransformGetMatrix(GR_TRANSFORM_WORLD), userValue);
}

void IGrCombinerSetWorldToCombined(GrCombiner* c, unsigned index) {
    const GrMatrix* m = IGrCombinerGetWorldTransform(c, index);
    if (m)
        GrTransformLoadMatrix(GR_TRANSFORM_WORLD, m);
}

void IGrCombinerResetWorldTransform(GrCombiner* c, unsigned index) {
    if (!(index < c->m_worldToCombined.Count())) {
        AssertFail("index < m_worldToCombined.Count()", __FILE__, __LINE__);
        return;
    }
    unsigned slot = c->m_worldToCombined[index];
    if (slot < c->m_combinedTransform.Count())
        GrMatrixIdentity(&c->m_combinedTransform[slot]);
    c->m_combinedDirty = 1;
}

// Points into the combined table, so a later store or program run changes what the caller sees,
// and a build or copy can invalidate it. After Update, an index that lives in a blend slot yields
// the blend and not the matrix that was stored.
const GrMatrix* IGrCombinerGetWorldTransform(const GrCombiner* c, unsigned index) {
    if (!(index < c->m_worldToCombined.Count())) {
        AssertFail("index < m_worldToCombined.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    unsigned slot = c->m_worldToCombined[index];
    return slot < c->m_combinedTransform.Count() ? &c->m_combinedTransform[slot] : nullptr;
}

const GrMatrix* IGrCombinerGetSubmodelRange(const GrCombiner* c, unsigned submodel, unsigned* count) {
    *count = 0;
    // The range table has one entry more than there are submodels, hence the + 1.
    if (!(submodel + 1 < c->m_groupRange.Count())) {
        AssertFail("submodel < m_submodel.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    unsigned offset = c->m_groupRange[submodel], n = c->m_groupRange[submodel + 1] - offset;
    if (!(offset + n <= c->m_combinedBound.Count())) {
        AssertFail("offset + count <= m_combinedBound.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    *count = n;
    // Null with a count of 0 is also the normal answer for a submodel without groups. While the
    // dirty flag is set, these matrices are not yet blended.
    return n ? &c->m_combinedTransform[offset] : nullptr;
}

// Indexed by slot, like the combined table; the count includes the extra slots after the groups.
const GrSphere* IGrCombinerGetSpheres(const GrCombiner* c, unsigned* count) {
    *count = c->m_combinedTransformedBound.Count();
    return c->m_combinedTransformedBound.Ptr();
}

// Call before Update runs the program, as afterwards the blend slots no longer hold the stored
// matrices.
void IGrCombinerSaveTransforms(const GrCombiner* c) {
    unsigned n = c->m_worldToCombined.Count();
    s_savedTransform.Truncate(0);
    GrMatrix* saved = s_savedTransform.GrowZero(n);
    if (!saved)
        return;
    for (unsigned w = 0; w < n; ++w) {
        unsigned slot = c->m_worldToCombined[w];
        if (slot < c->m_combinedTransform.Count())
            saved[w] = c->m_combinedTransform[slot];
        else
            GrMatrixIdentity(&saved[w]);
    }
}

void IGrCombinerRestoreTransforms(GrCombiner* c) {
    unsigned n = s_savedTransform.Count();
    // The combiner may have been rebuilt with another number of indexes, so the smaller count is
    // used: 20 saved matrices restored into 12 indexes fill those 12.
    if (c->m_worldToCombined.Count() < n)
        n = c->m_worldToCombined.Count();
    for (unsigned w = 0; w < n; ++w) {
        unsigned slot = c->m_worldToCombined[w];
        if (slot < c->m_combinedTransform.Count())
            c->m_combinedTransform[slot] = s_savedTransform[w];
    }
    // The restored matrices are unblended sources, so the program has to run again.
    c->m_combinedDirty = 1;
}
