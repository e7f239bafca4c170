// Texture stages: the stage record of material passes, layer ops and the
// packer that turns a list of layers into passes of fixed-function stages
// under a per-pass stage limit.
#pragma once
#include <stdint.h>

// Layer ops.  An op is both a frame blend (as the op of a pass's first
// layer) and a stage combine (as the op of a later layer).  Ops from
// GR_TEXOP_FIRST_EFFECT on are stage-only effects.  GR_TEXOPS means none
// and, as an alpha op, marks the terminator of a pass.
enum : unsigned {
    GR_TEXOP_LOAD = 0,
    GR_TEXOP_FIRST_EFFECT = 16,
    GR_TEXOP_KEEP = 16,               // as an alpha op: keep the previous stage's alpha
    GR_TEXOPS = 24,
};

enum : unsigned {
    GR_PASSES_MAX = 8,                // passes of the stage-limit table
};

// One stage of a pass.  A pass is its stage records followed by one
// terminator (alphaOp GR_TEXOPS) whose colorOp is the pass's frame blend.
struct GrStage {
    uint32_t argFlags;
    uint32_t colorOp;
    uint32_t alphaOp;
    uint32_t texFlags;
    int32_t texLayer;                 // index into the texture set, -1 none
    int32_t texArray;                 // 0x7FFFFFFF without a texture
    int32_t texTransform;             // -1 none
    uint32_t pixelProgram;            // DDI_INVALID_ID none
    uint32_t altProgram;              // DDI_INVALID_ID none
};
static_assert(sizeof(GrStage) == 36, "stage record: nine words");

enum : int32_t { GR_STAGE_NO_TEXARRAY = 0x7FFFFFFF };

// Reversed op of a layer op (0-15): the op giving the same result with its
// inputs swapped; GR_TEXOPS when there is none.
unsigned GrStageReversedOp(unsigned op);
// True when a stage with this op must also load the alpha.
bool CheckLoadOp(unsigned op);

// Packs layers (ops 0-15 and GR_TEXFLAG_ layer flags, layerCount <= 32)
// into passes and writes the records of pass `pass` into stages.  On entry
// stageCount[pass] is the largest stage count allowed (terminator
// included) and stageCount[0 .. pass-1] are the counts the earlier passes
// got; on success stageCount[pass] holds the pass's count and *lastPass
// whether it is the last one.  Only colorOp, alphaOp, texFlags, texLayer
// (the layer index) and the program fields are written.  False when the
// pass does not exist or cannot be built within its limit.
bool GrStageBuildPass(unsigned layerCount, const unsigned* ops, const uint32_t* layerFlags, unsigned pass,
                      unsigned* stageCount, GrStage* stages, bool* lastPass);

// Completes the records of a packed pass (count includes the terminator):
// argument flags, programs, and the texture data of the layer each record
// names (texArray, texTransform and, when texIndex is given, the layer's
// texture index in place of the layer index).  A layer without a texture
// gives texArray 0x7FFFFFFF and no transform.
void GrStageCompletePass(GrStage* stages, unsigned count, const int* texArray, const int* texTransform,
                         const int* texIndex);
