// Texture-stage packer.
//
// A layer description (an op and flags per layer) is cut into groups of
// layers that can be combined in one run of stages, and the groups are laid
// into passes of at most a given number of stages, terminator included.
// The back end asks for one pass at a time, with the limits it settled on
// for the earlier passes; the packer keeps no state between calls and
// replays the earlier passes to find where the requested one starts.
//
// Inside a group the stages come in a fixed order: a load stage for a layer
// whose argument must be combined before anything else (loaded first with
// the reversed op of its own when it is not the group's first layer), then
// one texture stage per layer, then one argument stage per layer whose
// result is combined once more with its argument.  A pass ends at its limit,
// at a wireframe layer, or when its frame blend cannot take more.
#include "engine/gr/grstage.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grmat.h"

namespace {

// Indexed by layer op, one entry for each of ops 0-15. Ops 3, 6, 13 and 14 are their own reverse,
// 9 and 10 swap, as do 11 and 12. Entries from 16 up are stage-only effects, so such a reversal
// can serve as a stage combine but never as a frame blend.
const unsigned s_reversedOp[16] = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, GR_TEXOPS};

bool Groupable(unsigned op) {
    return op == 3 || op == 4 || op == 6 || op == 13;
}

// Stricter than Groupable: a group whose first layer already uses the shared op needs this. Ops
// {0, 4, 4} make one group, but {4, 4} make two, as 4 is groupable and not associative.
bool Associative(unsigned op) {
    return op == 3 || op == 13;
}

// The op that combines a layer's result once more with its argument.
unsigned ArgOp(uint32_t flags) {
    // The tests run in priority order, so a layer with both 0x1 and 0x4 set gets op 3. GR_TEXOPS
    // tells the callers that the layer has no argument to combine.
    if (flags & 0x1)
        return 3;
    if (flags & GR_TEXFLAG_DXTL)
        return 7;
    if (flags & 0x2)
        return 13;
    if (flags & 0x4)
        return 14;
    return GR_TEXOPS;
}

// The mask must not be zero, or the shift would run past bit 31; each caller tests its mask first.
// A mask of 12 gives 2.
unsigned LowestBit(uint32_t mask) {
    unsigned index = 0;
    while (!(mask & (1u << index)))
        ++index;
    return index;
}

// One group: its layers (bits relative to base) by role.
struct Group {
    unsigned base;
    unsigned count;
    // Set when a wireframe layer cut the group short, so that the pass ends with the group and the
    // wireframe layer opens the next one.
    bool wireBreak;
    uint32_t texture;
    uint32_t identity;
    uint32_t arg;
    // At most one bit: the layer whose argument op differs from the group's op and so has to be
    // combined before the other layers join in. Its bit is in arg too.
    uint32_t nonCommutativeColor;
};

// Collects the longest run of layers from base that share one op. The first layer joins whatever
// its op, so a successful scan has count 1 or more and the caller's base moves on.
bool ScanGroup(unsigned layerCount, const unsigned* ops, const uint32_t* flags, unsigned base, Group* g) {
    unsigned n = layerCount - base;
    // An op of 0 to 2 on the first layer does not bind the rest: the shared op is then taken from
    // the second layer. With {0, 3, 3} refOp is 3 and all three layers join.
    unsigned skip = ops[base] <= 2 ? 1 : 0;
    unsigned refOp = base + skip < layerCount ? ops[base + skip] : GR_TEXOPS;
    g->base = base;
    g->count = 0;
    g->wireBreak = false;
    g->texture = g->identity = g->arg = g->nonCommutativeColor = 0;
    for (unsigned i = 0; i < n; ++i) {
        unsigned layer = base + i;
        uint32_t f = flags[layer];
        if (i > 0 && (f & GR_TEXFLAG_WIREFRAME)) {
            g->wireBreak = true;
            break;
        }
        unsigned argOp = ArgOp(f);
        bool nonCommutative = false;
        if (argOp != GR_TEXOPS) {
            // When the argument op equals the shared op, the argument is just one more operand and
            // may wait for a later stage. With ops {0, 3}, flag 0x1 on layer 0 gives argument op 3
            // and qualifies; an argument op of 7 does not.
            bool groups = skip < n && argOp == refOp && Groupable(refOp);
            if (!groups) {
                // Only one layer can be loaded first, so a second such layer ends the group. A
                // later layer also needs a reversed op, since loading it first swaps the inputs.
                if (g->nonCommutativeColor || (i > 0 && GrStageReversedOp(ops[layer]) == GR_TEXOPS))
                    break;
                nonCommutative = true;
            }
        }
        if (i > 0 && (ops[layer] != refOp || !Groupable(refOp) || (!skip && !Associative(refOp))))
            break;
        uint32_t bit = 1u << i;
        if (f & GR_TEXFLAG_TEXTURE_IDENTITY) {
            if (argOp == GR_TEXOPS) {
                AssertFail("colorOp != GR_TEXOPS", __FILE__, __LINE__);
                return false;
            }
            g->identity |= bit;
        } else {
            g->texture |= bit;
        }
        if (argOp != GR_TEXOPS)
            g->arg |= bit;
        if (nonCommutative)
            g->nonCommutativeColor |= bit;
        g->count = i + 1;
    }
    return true;
}

} // namespace

unsigned GrStageReversedOp(unsigned op) {
    return op < 16 ? s_reversedOp[op] : GR_TEXOPS;
}

// GR_TEXOPS also lies above GR_TEXOP_FIRST_EFFECT, so op 15, which has no reverse, counts as true.
// Among the layer ops the result is false just for 0, 3, 6, 9, 10, 13 and 14.
bool CheckLoadOp(unsigned op) {
    return op >= GR_TEXOP_FIRST_EFFECT || GrStageReversedOp(op) >= GR_TEXOP_FIRST_EFFECT || op == 11 || op == 12;
}

bool GrStageBuildPass(unsigned layerCount, const unsigned* ops, const uint32_t* layerFlags, unsigned pass,
                      unsigned* stageCount, GrStage* stages, bool* lastPass) {
    if (!ops || !layerFlags || !stageCount || !stages || !lastPass) {
        AssertFail("ops && layerFlags && stageCount && stages && lastPass", __FILE__, __LINE__);
        return false;
    }
    // The layer masks are 32 bits wide, hence the bound of 32 layers.
    if (pass >= GR_PASSES_MAX || !layerCount || layerCount > 32)
        return false;
    for (unsigned i = 0; i < layerCount; ++i)
        if (ops[i] >= GR_TEXOP_FIRST_EFFECT)
            return false;

    const unsigned limit = stageCount[pass];
    unsigned currentPass = 0;
    unsigned currentStage = 0;
    unsigned frameOp = 0;
    unsigned loadReversedOp = GR_TEXOP_LOAD;
    uint32_t seen = 0;                       // wireframe and carried bits of this pass

    // Replayed passes use their recorded count as limit, which makes them break off at the same
    // layer as when they were built.
    auto passLimit = [&]() { return currentPass == pass ? limit : stageCount[currentPass]; };
    auto emit = [&](unsigned layer, bool hasTexture, unsigned colorOp, unsigned alphaOp) {
        // Wireframe and carry flags stick: once a stage has one, the later stages and the
        // terminator of the pass get it too.
        uint32_t f = layerFlags[layer] | seen;
        // Stages of replayed passes, or beyond the limit, are counted but not written.
        if (currentPass == pass && currentStage < limit) {
            GrStage& s = stages[currentStage];
            s.colorOp = colorOp;
            s.alphaOp = alphaOp;
            s.texFlags = f;
            s.texLayer = hasTexture ? (int32_t)layer : -1;
            s.pixelProgram = DDI_INVALID_ID;
            s.altProgram = DDI_INVALID_ID;
        }
        seen = f & (GR_TEXFLAG_WIREFRAME | GR_TEXFLAG_CARRY);
        ++currentStage;
    };

    for (unsigned base = 0; base < layerCount;) {
        Group g;
        if (!ScanGroup(layerCount, ops, layerFlags, base, &g))
            return false;
        // A pass already under way keeps its frame blend when a new group joins it.
        if (!currentStage)
            frameOp = ops[base];
        loadReversedOp = GR_TEXOP_LOAD;
        const bool reachedLast = base + g.count == layerCount;

        while (g.texture | g.identity | g.arg) {
            const unsigned before = currentStage;

            // Load stage.
            if (!currentStage && (g.texture & g.arg)) {
                // The layer that must be combined first takes precedence; otherwise the lowest
                // textured layer with an argument is loaded.
                uint32_t bit = g.nonCommutativeColor ? g.nonCommutativeColor : 1u << LowestBit(g.texture & g.arg);
                unsigned i = LowestBit(bit);
                unsigned layer = base + i;
                bool load = true;
                // Example: ops {0, 4} with layer 1 to be loaded first. Stage 0 loads layer 1 with
                // its argument, loadReversedOp becomes 20, and layer 0 follows in stage 1 with op
                // 20 in place of its own op 0.
                if (i && frameOp <= 2) {
                    unsigned reversed = GrStageReversedOp(ops[layer]);
                    if (reversed == GR_TEXOPS) {
                        AssertFail("loadReversedOp != GR_TEXOPS", __FILE__, __LINE__);
                        return false;
                    }
                    if (passLimit() < 2 && reversed >= GR_TEXOP_FIRST_EFFECT)
                        load = false;
                    else
                        loadReversedOp = reversed;
                }
                if (load) {
                    unsigned colorOp = ArgOp(layerFlags[layer]);
                    unsigned check = loadReversedOp != GR_TEXOP_LOAD ? loadReversedOp : frameOp;
                    emit(layer, (g.texture & bit) != 0, colorOp, CheckLoadOp(check) ? colorOp : GR_TEXOP_KEEP);
                    g.texture &= ~bit;
                    g.arg &= ~bit;
                    g.nonCommutativeColor &= ~bit;
                }
            }

            // Texture stage.
            uint32_t candidates = (g.texture | g.identity) & ~g.nonCommutativeColor;
            // The + 1 keeps a slot for the terminator. Ops {0, 3} with plain textures and limit 3
            // give layer 0, layer 1 and the terminator in one pass. With limit 2, layer 1 moves to
            // a second pass whose frame blend is 3.
            if (currentStage + 1 < passLimit() && candidates) {
                unsigned i = LowestBit(candidates);
                unsigned layer = base + i;
                uint32_t bit = 1u << i;
                bool hasTexture = (g.texture & bit) != 0;
                unsigned colorOp, alphaOp;
                // The first stage has nothing before it to combine with, so it loads, and the
                // layer's op goes to the terminator as frame blend.
                if (!currentStage) {
                    colorOp = GR_TEXOP_LOAD;
                    alphaOp = CheckLoadOp(frameOp) ? GR_TEXOP_LOAD : GR_TEXOP_KEEP;
                } else {
                    colorOp = ops[layer];
                    if (colorOp == GR_TEXOP_LOAD) {
                        colorOp = loadReversedOp;
                    } else if (colorOp != 1 && colorOp != 2 &&
                               !(CheckLoadOp(colorOp) || currentStage != 1 || loadReversedOp == GR_TEXOP_LOAD)) {
                        AssertFail("CheckLoadOp(colorOp) || state->currentStage != 1 || state->loadReversedOp == "
                                   "GR_TEXOP_LOAD",
                                   __FILE__, __LINE__);
                        return false;
                    }
                    // Only the first stage of a pass may get an alpha op other than keep.
                    alphaOp = GR_TEXOP_KEEP;
                }
                emit(layer, hasTexture, colorOp, alphaOp);
                if (hasTexture)
                    g.texture &= ~bit;
                else
                    g.identity &= ~bit;
            }

            // Argument stage.
            uint32_t args = g.arg & ~g.nonCommutativeColor;
            // Arguments wait until the group's ordinary textures are placed. After a reversed
            // load, stage 1 is not given to an argument either.
            if (currentStage + 1 < passLimit() && !(g.texture & ~g.nonCommutativeColor) && args &&
                !(loadReversedOp != GR_TEXOP_LOAD && currentStage == 1)) {
                unsigned i = LowestBit(args);
                unsigned layer = base + i;
                uint32_t bit = 1u << i;
                unsigned argOp = ArgOp(layerFlags[layer]);
                unsigned colorOp = argOp;
                // An argument that opens a pass is loaded, and its own op becomes the frame blend.
                if (!currentStage) {
                    frameOp = argOp;
                    colorOp = GR_TEXOP_LOAD;
                }
                unsigned alphaOp = !currentStage && CheckLoadOp(frameOp) ? colorOp : GR_TEXOP_KEEP;
                emit(layer, false, colorOp, alphaOp);
                g.identity &= ~bit;
                g.arg &= ~bit;
                g.nonCommutativeColor &= ~bit;
            }

            // Does the pass go on?
            const uint32_t left = g.texture | g.arg;
            // What remains can only be loaded as a first stage, so the pass must end to let the
            // next one start with it.
            const bool onlyNonCommutative =
                g.nonCommutativeColor && !((g.texture | g.identity | g.arg) & ~g.nonCommutativeColor);
            // Going on takes progress in this round, which keeps the loop from spinning, and room
            // for a stage and the terminator. Frame blends 0 to 2 may run on into the next group;
            // 3 and 13 continue only while this group has layers left.
            bool goOn = currentStage != before && currentStage + 1 < passLimit() && !onlyNonCommutative &&
                        (frameOp <= 3 || frameOp == 13) && (frameOp <= 2 || left) &&
                        (!(reachedLast || g.wireBreak) || left) && !(seen & GR_TEXFLAG_WIREFRAME);
            if (goOn)
                continue;

            // The pass ends with its terminator.
            if (!currentStage)
                return false;                 // nothing fits within the limit
            if (currentPass == pass && currentStage < limit) {
                GrStage& s = stages[currentStage];
                s.colorOp = frameOp;
                s.alphaOp = GR_TEXOPS;
                s.texFlags = seen;
                s.texLayer = -1;
                s.texArray = GR_STAGE_NO_TEXARRAY;
                s.texTransform = -1;
                s.pixelProgram = DDI_INVALID_ID;
                s.altProgram = DDI_INVALID_ID;
            }
            ++currentStage;
            g.identity &= ~1u;
            if (currentPass != pass) {
                // A replayed pass that ends at another count would make the requested pass start
                // at the wrong layer.
                if (currentStage != stageCount[currentPass]) {
                    AssertFail("(state.currentPass == state.pass) || (state.currentStage == "
                               "stageCount[state.currentPass])",
                               __FILE__, __LINE__);
                    return false;
                }
            } else {
                // Stored before the limit check below, so the caller's limit is overwritten even
                // when that check returns false.
                stageCount[pass] = currentStage;
            }
            bool last = !left && reachedLast;
            if (currentPass == pass) {
                *lastPass = last;
                return currentStage <= limit;
            }
            if (last)
                return false;                 // the requested pass does not exist
            // Matters only when the group was split: its remaining layers blend into the frame
            // with the group's op. If the group is finished, the next one sets frameOp afresh.
            frameOp = ops[base + g.count - 1];
            ++currentPass;
            currentStage = 0;
            loadReversedOp = GR_TEXOP_LOAD;
            seen = 0;
        }
        base += g.count;
    }
    return false;
}

// Run once per pass: with texIndex given, texLayer stops being a layer index, and a second run
// would look up the wrong entries.
void GrStageCompletePass(GrStage* stages, unsigned count, const int* texArray, const int* texTransform,
                         const int* texIndex) {
    for (unsigned s = 0; s < count; ++s) {
        GrStage& r = stages[s];
        r.pixelProgram = DDI_INVALID_ID;
        r.altProgram = DDI_INVALID_ID;
        r.argFlags = 0;
        if (r.alphaOp == GR_TEXOPS)
            continue;                         // the terminator
        const uint32_t f = r.texFlags;
        const bool first = s == 0;
        const bool hasTexture = r.texLayer >= 0;
        if (hasTexture) {
            r.argFlags = 0x1;
            // Only the first stage names a second input beside its texture. Without one there is
            // nothing to combine, and the op falls back to a plain load.
            if (first) {
                if (f & GR_TEXFLAG_ARG_COLOR_DIFFUSE)
                    r.argFlags |= 0x400;
                else if (f & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_DXTL))
                    r.argFlags |= 0x100;
                else
                    r.colorOp = GR_TEXOP_LOAD;
            }
        } else if (f & GR_TEXFLAG_ARG_COLOR_DIFFUSE) {
            r.argFlags = 0x10;
        } else if (f & GR_TEXFLAG_ARG_COLOR_CONSTANT) {
            r.argFlags = 0x4;
        } else {
            // With neither texture nor argument the stage has no input of its own, so it passes
            // the previous colour on.
            r.colorOp = GR_TEXOP_KEEP;
        }
        // Each alpha bit is the matching colour bit shifted left by one. A first textured stage
        // with diffuse colour and constant alpha gets 0x1 + 0x400 + 0x2 + 0x200 = 0x603.
        if (r.alphaOp != GR_TEXOP_KEEP) {
            if (hasTexture) {
                r.argFlags |= 0x2;
                if (first) {
                    if (f & GR_TEXFLAG_ARG_ALPHA_DIFFUSE)
                        r.argFlags |= 0x800;
                    else if (f & GR_TEXFLAG_ARG_ALPHA_CONSTANT)
                        r.argFlags |= 0x200;
                    else
                        r.alphaOp = GR_TEXOP_LOAD;
                }
            } else if (f & GR_TEXFLAG_ARG_ALPHA_DIFFUSE) {
                r.argFlags |= 0x20;
            } else if (f & GR_TEXFLAG_ARG_ALPHA_CONSTANT) {
                r.argFlags |= 0x8;
            } else {
                r.alphaOp = GR_TEXOP_KEEP;
            }
        }
        if (hasTexture) {
            // Saved first, because texLayer may be replaced below while the layer index is still
            // the key to all three tables.
            unsigned layer = (unsigned)r.texLayer;
            r.texArray = texArray ? texArray[layer] : 0;
            r.texTransform = texTransform ? texTransform[layer] : -1;
            if (texIndex)
                r.texLayer = texIndex[layer];
        } else {
            r.texArray = GR_STAGE_NO_TEXARRAY;
            r.texTransform = -1;
        }
    }
}
