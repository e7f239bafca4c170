// Fixed-function stages.  Each pass of a material is kept as a run of
// words: the frame op, the pass flags, whether the diffuse colour is read,
// per stage the texture-coordinate source, the texture layer and the
// transform, then per stage its texture-stage and sampler lists, then the
// render-state block of the pass.  Lists hold only the states that differ
// from the table defaults, so replaying a pass costs only what changed.
#include "engine/gr/dx9/dx9shader.h"

#include <stdlib.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grstage.h"

namespace {

// Word offsets within a pass.
enum : unsigned {
    WORD_FRAME_OP = 0,
    WORD_PASS_FLAGS = 1,
    WORD_DIFFUSE = 2,
    // The per-stage words start here as three arrays of c entries, where c counts the texture
    // stages plus the terminator. With c = 3 the sources are words 3 to 5, the layers 6 to 8, the
    // transforms 9 to 11, and the state lists start at word 12. TranslatePass pushes in this order
    // and BeginPass computes the same offsets, so both must change together.
    WORD_STAGES = 3,
};

// Source word for the terminator and for a stage without a texture.
enum : uint32_t { NO_TEXTURE = 0xFFFFFFFFu };

// One op: the frame blend and the texture op.
struct OpEntry {
    // The blend factors and alphaTest apply when the op is the frame op of a pass; textureOp, swap
    // and complement apply when it is the colour or alpha op of a stage.
    uint8_t srcBlend;
    uint8_t destBlend;
    uint8_t alphaTest;
    uint8_t textureOp;   // 0: no fixed-function form
    uint8_t swap;
    uint8_t complement;
};

// Indexed by op number, so the row order is fixed. A row with textureOp 0, such as 4, still works
// as a frame op, but a stage using it makes StageOp fail and the pass is retried with fewer
// stages.
const OpEntry s_ops[GR_TEXOPS] = {
    {D3DBLEND_ONE, D3DBLEND_ZERO, 0, D3DTOP_SELECTARG1, 0, 0},                 // 0
    {D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0, 0, 0},                                 // 1
    {D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0, 0, 0},                                 // 2
    {D3DBLEND_ONE, D3DBLEND_ONE, 0, D3DTOP_ADD, 0, 0},                         // 3
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1, 0, 0, 0},                             // 4
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, 1, D3DTOP_MODULATEALPHA_ADDCOLOR, 0, 0}, // 5
    {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0, D3DTOP_ADDSMOOTH, 0, 0},           // 6
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, D3DTOP_BLENDTEXTUREALPHA, 0, 0}, // 7
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 1, 0, 0, 0},                     // 8
    {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, 0, 0, 0, 0},                     // 9
    {D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCCOLOR, 0, 0, 0, 0},                     // 10
    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 0, D3DTOP_BLENDTEXTUREALPHAPM, 0, 0}, // 11
    {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, 1, 0, 0, 0},                          // 12
    {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0, D3DTOP_MODULATE, 0, 0},             // 13
    {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0, D3DTOP_MODULATE2X, 0, 0},       // 14
    {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, D3DTOP_MODULATE, 0, 1},           // 15
    {D3DBLEND_ZERO, D3DBLEND_ONE, 0, D3DTOP_SELECTARG2, 0, 0},                 // 16
    {D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0, 0, 0},                                 // 17
    {D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0, 0, 0},                                 // 18
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1, D3DTOP_MODULATEALPHA_ADDCOLOR, 1, 0}, // 19
    {D3DBLEND_ONE, D3DBLEND_SRCALPHA, 1, 0, 0, 0},                             // 20
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, D3DTOP_BLENDCURRENTALPHA, 0, 0}, // 21
    {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 1, D3DTOP_BLENDCURRENTALPHA, 1, 0}, // 22
    {D3DBLEND_ZERO, D3DBLEND_ZERO, 0, D3DTOP_BUMPENVMAP, 0, 0},                // 23
};

const unsigned OP_BUMP = 23;
const uint32_t COMPAT_NO_BUMP = 0x400;    // the adapter cannot bump-map

// Appends the states of values that differ from their defaults as a list:
// the mask, then the values in ascending order.
template <typename DefaultFn>
void ListFrom(uint32_t (&values)[32], DefaultFn defaultOf, uint32_t* out, unsigned* count) {
    // Entry 0 is kept for the mask, so values start at index 1. If only states 1 and 4 differ, the
    // list is 0x12, value 1, value 4 and the count is 3; if none differ, it is a single 0 word.
    // The output therefore needs room for 33 words.
    uint32_t mask = 0;
    unsigned n = 1;
    for (unsigned state = 0; state < 32; ++state) {
        if (values[state] == SHADER_NODEF || values[state] == defaultOf(state))
            continue;
        mask |= 1u << state;
        out[n++] = values[state];
    }
    out[0] = mask;
    *count = n;
}

// Colour or alpha arguments of a stage from its argument flags.
struct ArgBits {
    uint32_t texture, diffuse, constant, complement, diffuse2, constant2, complement2;
};
// Each alpha bit is the matching colour bit shifted left by one, so one argFlags word carries both
// sets.
const ArgBits COLOR_ARGS = {0x1, 0x10, 0x4, 0x40, 0x400, 0x100, 0x1000};
const ArgBits ALPHA_ARGS = {0x2, 0x20, 0x8, 0x80, 0x800, 0x200, 0x2000};

// Fills op and both arguments; false when the op has no fixed-function
// form or the first stage would read the previous stage's result.
bool StageOp(unsigned op, uint32_t argFlags, const ArgBits& bits, unsigned stage, uint32_t* textureOp,
             uint32_t* arg1, uint32_t* arg2) {
    // The range test has to come first, because op indexes the table.
    if (op >= GR_TEXOPS || !s_ops[op].textureOp)
        return false;
    const OpEntry& entry = s_ops[op];
    uint32_t a1;
    // When several source bits are set, the first match wins: texture, then diffuse, then
    // constant. With none set, the argument is the previous stage's result, which stage 0 does not
    // have.
    if (argFlags & bits.texture)
        a1 = D3DTA_TEXTURE;
    else if (argFlags & bits.diffuse)
        a1 = D3DTA_DIFFUSE;
    else if (argFlags & bits.constant)
        a1 = D3DTA_TFACTOR;
    else if (stage)
        a1 = D3DTA_CURRENT;
    else {
        LogMsg(2, "Stage 0 reads the result of no stage.\n");
        return false;
    }
    // The flag and the table entry cancel each other. Op 15 complements its first argument by
    // default, matching its frame blend of destination times one minus source; with the complement
    // flag also set, the argument is read as it is.
    if (((argFlags & bits.complement) != 0) != (entry.complement != 0))
        a1 |= D3DTA_COMPLEMENT;
    uint32_t a2 = (argFlags & bits.diffuse2) ? D3DTA_DIFFUSE
                  : (argFlags & bits.constant2) ? D3DTA_TFACTOR : D3DTA_CURRENT;
    // Modifiers are attached before the swap below, so a complement moves with its argument when
    // ops 19 and 22 exchange the two.
    if (argFlags & bits.complement2)
        a2 |= D3DTA_COMPLEMENT;
    *textureOp = entry.textureOp;
    *arg1 = entry.swap ? a2 : a1;
    *arg2 = entry.swap ? a1 : a2;
    return true;
}

// The texture-coordinate source word of a stage; false for a source the
// vertex shader generator cannot make.
bool SourceWord(const GrStage& stage, uint32_t* word) {
    // Values 0 to 7 name a coordinate array and become the low part of the word unchanged; -1 to
    // -3 select generated sources. The additions below then mark the variant: array 2 with a
    // transform gives 0x8002, and -1 without a transform gives 0x22C.
    int array = stage.texArray;
    uint32_t source;
    if (array >= 0 && array <= 7)
        source = (uint32_t)array;
    else if (array == -1)
        source = 0x2C;
    else if (array == -2)
        source = 0x2B;
    else if (array == -3)
        source = 0x2028;
    else {
        LogMsg(2, "No valid case for switch variable 'texArray' (%d).\n", array);
        return false;
    }
    bool procedural = (stage.texFlags & DDI_TEXFLAG_PROCEDURAL_3D) != 0;
    if (stage.texFlags & GR_TEXFLAG_TEXCOORD_3D) {
        // Both conditions are needed: a stage marked procedural that still names a real array is
        // refused too.
        if (!procedural || array >= 0) {
            LogMsg(2, "Three-component coordinates need a generated source (texArray %d).\n", array);
            return false;
        }
        source += 0x100;
    }
    // The 0x200 mark goes to generated sources without a transform; a plain array without one
    // keeps its bare number.
    if (stage.texTransform >= 0)
        source += procedural ? 0x10000 : 0x8000;
    else if (array < 0)
        source += 0x200;
    *word = source;
    return true;
}

bool HasTexture(const GrStage& stage) { return stage.texArray != GR_STAGE_NO_TEXARRAY; }

}  // namespace

// Picks the fog colour that leaves the frame buffer as it is under the blend of the op, so fully
// fogged geometry fades out of a blended pass instead of adding fog again. Adding ops need black,
// op 13 multiplies by the source and needs white, and op 14 multiplies by twice the source, so
// half grey gives about 1. The remaining ops use the context's colour.
uint32_t Dx9ShaderStageFogColor(unsigned frameOp, uint32_t contextColor) {
    switch (frameOp) {
        case 3: case 4: case 5: case 6: case 9: case 11: case 12: case 15: case 19: case 20:
            return 0x00000000;
        case 10: case 13:
            return 0xFFFFFFFF;
        case 14:
            return 0xFF7F7F7F;
        default:
            return contextColor;
    }
}

// Translates the passes in order until the core reports the last one. The result is all or
// nothing: m_passCount is set only when the last pass has been accepted, so if a pass cannot be
// translated at any stage count, the shader ends with no passes and BeginPass returns 0.
Dx9ShaderStage::Dx9ShaderStage(Dx9Context* context, unsigned shaderId)
    : Dx9Shader(context, shaderId),
      m_passCount(0),
      m_stageCount(),
      m_stateOffset(),
      m_stateEnd(),
      m_words(nullptr),
      m_wordCount(0),
      m_wordCapacity(0) {
    unsigned deviceStages = context->adapter.textureStages;
    // Limits count the terminator, hence the extra one. The minimum of 2 is one texture stage plus
    // the terminator.
    unsigned startLimit = deviceStages + 1 < SHADER_MAX_PASS_STAGES ? deviceStages + 1 : SHADER_MAX_PASS_STAGES;
    if (startLimit < 2)
        startLimit = 2;
    unsigned limits[GR_PASSES_MAX] = {};
    for (unsigned pass = 0; pass < SHADER_MAX_PASSES; ++pass) {
        unsigned limit = startLimit;
        bool accepted = false;
        unsigned last = 1;
        for (;;) {
            // Offsets are kept as indices rather than pointers because Push may move the array
            // when it grows.
            m_stateOffset[pass] = m_wordCount;
            // The entry goes in as the most stages allowed and is read back below as the number
            // delivered. Entries of earlier passes keep their accepted counts and are handed to
            // the core again.
            limits[pass] = limit;
            GrStage stages[SHADER_MAX_PASS_STAGES + 1];
            uint32_t shaderFlags = 0;
            uint32_t result = GrDdiMaterialGetPass(shaderId, pass, limits, stages, &shaderFlags, &last);
            // The core answers 0 with its default pass when the pass cannot
            // be built; a shader whose flags are 0 also answers 0, so only
            // a missing shader or set flags tell the failure apart.
            bool failed = result == 0 && (shaderFlags != 0 || !GrIdLookup(DDI_TYPE_MATERIAL, shaderId));
            unsigned count = limits[pass];
            if (failed || count < 2 || count > limit)
                break;
            // Since count never exceeds the limit, the second test matters only when an adapter
            // with no texture stages had its limit raised to 2.
            if (TranslatePass(stages, count, shaderFlags, pass) && count - 1 <= deviceStages) {
                accepted = true;
                break;
            }
            // A failed translation may already have pushed part of the pass, so the words are
            // rewound before the next try.
            m_wordCount = m_stateOffset[pass];
            if (count - 1 < 2)
                break;
            // The next try allows one stage fewer than was just delivered, so the loop must end.
            // If 4 entries fail, the limit becomes 3, then 2, and a failure at 2 gives up.
            limit = count - 1;
        }
        if (!accepted) {
            m_wordCount = 0;
            break;
        }
        m_stageCount[pass] = limits[pass];
        m_stateEnd[pass] = m_wordCount;
        if (last) {
            m_passCount = pass + 1;
            break;
        }
    }
    if (!m_passCount) {
        free(m_words);
        m_words = nullptr;
        m_wordCount = m_wordCapacity = 0;
    } else if (m_wordCapacity > m_wordCount) {
        // If the shrink fails, realloc leaves the old block valid and it stays in use with its
        // larger capacity.
        if (uint32_t* trimmed = static_cast<uint32_t*>(realloc(m_words, m_wordCount * sizeof(uint32_t)))) {
            m_words = trimmed;
            m_wordCapacity = m_wordCount;
        }
    }
    GrDdiIdMarkCreated(context->deviceId, DDI_TYPE_MATERIAL, shaderId);
}

Dx9ShaderStage::~Dx9ShaderStage() { free(m_words); }

// Appends one word, growing the array by 64 at a time. It never reports failure: without memory
// the process aborts, so callers do not check.
void Dx9ShaderStage::Push(uint32_t word) {
    if (m_wordCount == m_wordCapacity) {
        unsigned capacity = m_wordCapacity + 64;
        uint32_t* grown = static_cast<uint32_t*>(realloc(m_words, capacity * sizeof(uint32_t)));
        if (!grown) {
            LogMsg(2, "Out of memory for the stage states of shader %u.\n", m_shaderId);
            abort();
        }
        m_words = grown;
        m_wordCapacity = capacity;
    }
    m_words[m_wordCount++] = word;
}

// Appends one pass to m_words in the layout BeginPass reads. The last entry of r is the
// terminator, which supplies the frame op and frame flags rather than a texture stage. On false,
// words may already have been pushed and the caller must rewind m_wordCount.
bool Dx9ShaderStage::TranslatePass(const GrStage* r, unsigned count, uint32_t shaderFlags, unsigned pass) {
    const GrStage& terminator = r[count - 1];
    // A pass that carries a program cannot be expressed as fixed-function states.
    if (terminator.pixelProgram != DDI_INVALID_ID || terminator.altProgram != DDI_INVALID_ID)
        return false;
    unsigned textureStages = count - 1;
    if (!textureStages) {
        LogMsg(2, "Shader %u pass %u has no texture stage.\n", m_shaderId, pass);
        return false;
    }
    uint32_t flags = 0;
    if (pass && (shaderFlags & (GR_SHADERFLAG_WIREFRAME | GR_SHADERFLAG_TRANSLUCENT)))
        flags |= DX9_PASSFLAG_DEPTH_EQUAL;
    if (shaderFlags & (GR_SHADERFLAG_VS_VARIANT_A | GR_SHADERFLAG_STENCIL_INCREMENT | GR_SHADERFLAG_STENCIL_DECREMENT))
        flags |= DX9_PASSFLAG_VS_VARIANT_A;
    else if (shaderFlags & GR_SHADERFLAG_VS_VARIANT_B)
        flags |= DX9_PASSFLAG_VS_VARIANT_B;
    uint32_t diffuse = 0;
    for (unsigned i = 0; i < textureStages; ++i) {
        // One carrying stage is enough to drop the equal-depth flag for the whole pass.
        if (r[i].texFlags & GR_TEXFLAG_CARRY)
            flags &= ~DX9_PASSFLAG_DEPTH_EQUAL;
        if (r[i].texTransform >= 0) {
            flags |= DX9_PASSFLAG_TEX_TRANSFORM;
            if (r[i].texFlags & GR_TEXFLAG_BUMP_OP)
                flags |= DX9_PASSFLAG_BUMP_TRANSFORM;
        }
        // The argFlags mask joins the diffuse bits of COLOR_ARGS (0x10) and ALPHA_ARGS (0x20).
        if ((r[i].texFlags & 0x60) || (r[i].argFlags & 0x30))
            diffuse = 1;
    }
    Push(terminator.colorOp);
    Push(flags);
    Push(diffuse);
    // Per stage: source, layer, transform.  The terminator has no texture.
    for (unsigned i = 0; i < count; ++i) {
        uint32_t source = NO_TEXTURE;
        if (i < textureStages && HasTexture(r[i]) && !SourceWord(r[i], &source))
            return false;
        Push(source);
    }
    for (unsigned i = 0; i < count; ++i)
        Push((uint32_t)r[i].texLayer);
    // The bump mark is added on top of the transform number: transform 2 on a bump stage is stored
    // as 0x102.
    for (unsigned i = 0; i < count; ++i)
        Push((uint32_t)r[i].texTransform + ((r[i].texFlags & GR_TEXFLAG_BUMP_OP) ? 0x100 : 0));
    bool cutout = false;
    for (unsigned i = 0; i < textureStages; ++i)
        if (!BuildStageLists(r[i], i, &cutout))
            return false;
    // Two empty lists, one for stage states and one for sampler states. Replaying them sets the
    // stage after the last texture back to its defaults, clearing what an earlier, longer pass
    // left there.
    Push(0);   // terminator: every stage state and sampler state at its default
    Push(0);
    AppendRenderBlock(terminator, shaderFlags, cutout);
    return true;
}

// Pushes the stage-state list, then the sampler list, of one texture stage. Nothing is pushed
// until both ops are accepted. cutout is written by each stage that has its own alpha op, so the
// last such stage decides it for the pass.
bool Dx9ShaderStage::BuildStageLists(const GrStage& stage, unsigned index, bool* cutout) {
    const Dx9AdapterRecord& adapter = m_context->adapter;
    bool bump = stage.colorOp == OP_BUMP || stage.alphaOp == OP_BUMP;
    if (bump && (adapter.compatFlags & COMPAT_NO_BUMP))
        return false;

    // SHADER_NODEF marks a state nobody set; ListFrom leaves it out, just like a value equal to
    // the default.
    uint32_t tss[32];
    for (unsigned s = 0; s < 32; ++s)
        tss[s] = SHADER_NODEF;
    if (!StageOp(stage.colorOp, stage.argFlags, COLOR_ARGS, index, &tss[D3DTSS_COLOROP], &tss[D3DTSS_COLORARG1],
                 &tss[D3DTSS_COLORARG2]))
        return false;
    if (stage.alphaOp == GR_TEXOP_KEEP) {
        // Selecting the second argument passes alpha through: ALPHAARG2 is left unset, and the
        // Direct3D 9 default for it is the previous stage's result. cutout is also left untouched
        // here.
        tss[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
    } else if (!StageOp(stage.alphaOp, stage.argFlags, ALPHA_ARGS, index, &tss[D3DTSS_ALPHAOP],
                        &tss[D3DTSS_ALPHAARG1], &tss[D3DTSS_ALPHAARG2])) {
        return false;
    } else {
        *cutout = (stage.texFlags & GR_TEXFLAG_ALPHA_CUTOUT) != 0;
    }

    uint32_t sampler[32];
    for (unsigned s = 0; s < 32; ++s)
        sampler[s] = SHADER_NODEF;
    unsigned quality = 0, extra = 0;
    Dx9GetMetric(m_context, GR_METRIC_QUALITY_HIGH, &quality);
    Dx9GetMetric(m_context, GR_METRIC_QUALITY_EXTRA, &extra);
    bool linearMip = extra && (adapter.caps & DX9_CAP_TRILINEAR);
    uint32_t f = stage.texFlags;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_LINEAR;
    // Anisotropic filtering needs a request, from the stage flag or from quality 1, as well as
    // adapter support, and is never used on a bump stage. The level is the highest of 16, 8 and 4
    // that the caps report.
    if (((f & 0x2000) || quality == 1) && (adapter.caps & DX9_CAP_ANISOTROPY_4) && !bump) {
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_ANISOTROPIC;
        sampler[D3DSAMP_MAXANISOTROPY] = (adapter.caps & DX9_CAP_ANISOTROPY_16) ? 16
                                         : (adapter.caps & DX9_CAP_ANISOTROPY_8) ? 8 : 4;
    } else {
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_LINEAR;
    }
    // Flag 0x10000 forces point mip filtering over everything else. Otherwise linear needs one of
    // linearMip, flag 0x20000 or quality 1; with none of them the result is point.
    bool pointMip = (!linearMip && !(f & 0x20000) && quality != 1) || (f & 0x10000);
    sampler[D3DSAMP_MIPFILTER] = pointMip ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    // Direct3D 9 takes this state as the bits of a float, here -0.5 and 0.5. If both flags are
    // set, the negative bias wins.
    if (f & 0x8000)
        sampler[D3DSAMP_MIPMAPLODBIAS] = 0xBF000000;
    else if (f & 0x4000)
        sampler[D3DSAMP_MIPMAPLODBIAS] = 0x3F000000;
    if (HasTexture(stage)) {
        if (f & GR_TEXFLAG_TEXCOORD_3D)
            tss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_PROJECTED;
        if (f & 0x80)
            sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_CLAMP;
        if (f & 0x100)
            sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_CLAMP;
    }

    uint32_t list[33];
    unsigned n;
    // The stage defaults depend on the stage number, so the list holds good only for this index.
    ListFrom(tss, [index](unsigned s) { return Dx9ShaderGetStageStateDefault(index, s); }, list, &n);
    for (unsigned i = 0; i < n; ++i)
        Push(list[i]);
    ListFrom(sampler, [](unsigned s) { return Dx9ShaderGetSamplerStateDefault(s); }, list, &n);
    for (unsigned i = 0; i < n; ++i)
        Push(list[i]);
    return true;
}

// Pushes the render states of a pass: two mask words covering states 0 to 63, then the listed
// values in ascending state order. State s is bit s & 31 of word s >> 5, so D3DRS_CULLMODE, state
// 22, is bit 22 of the first word.
void Dx9ShaderStage::AppendRenderBlock(const GrStage& terminator, uint32_t shaderFlags, bool cutout) {
    uint32_t rs[64];
    for (unsigned s = 0; s < 64; ++s)
        rs[s] = SHADER_NODEF;
    // An op outside the table falls back to 0, which sets no blend or alpha-test state and so
    // draws opaque.
    unsigned f = terminator.colorOp < GR_TEXOPS ? terminator.colorOp : 0;
    if (terminator.colorOp >= GR_TEXOPS)
        LogMsg(2, "Shader %u: frame op %u has no blend.\n", m_shaderId, terminator.colorOp);
    if (f) {
        const OpEntry& op = s_ops[f];
        rs[D3DRS_ALPHABLENDENABLE] = TRUE;
        rs[D3DRS_SRCBLEND] = op.srcBlend;
        rs[D3DRS_DESTBLEND] = op.destBlend;
        if (op.alphaTest) {
            rs[D3DRS_ALPHATESTENABLE] = TRUE;
            // Op 5 scales the destination by source alpha, so a pixel with alpha 0 still darkens
            // it and must be kept. Comparing with at least 0 passes every pixel, and cutout has no
            // effect.
            if (f == 5) {
                rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
                rs[D3DRS_ALPHAREF] = 0;
            } else {
                // d is the distance of the threshold from the rejected end of the range. Op 1
                // keeps alpha of at least 128, and op 2 mirrors it, keeping at most 255 - 128 =
                // 127. Op 8 keeps at most 254, or at most 63 with cutout; other tested ops keep at
                // least 1, or 192 with cutout.
                uint32_t d = cutout ? 192 : (f == 1 || f == 2) ? 128 : 1;
                bool lessEqual = f == 2 || f == 8;
                rs[D3DRS_ALPHAFUNC] = lessEqual ? D3DCMP_LESSEQUAL : D3DCMP_GREATEREQUAL;
                rs[D3DRS_ALPHAREF] = lessEqual ? 255 - d : d;
            }
        }
    }
    uint32_t cull = (shaderFlags & GR_SHADERFLAG_CULL_CCW) ? D3DCULL_CCW
                    : (shaderFlags & GR_SHADERFLAG_CULL_CW) ? D3DCULL_CW : D3DCULL_NONE;
    // The branches exclude one another, with increment first. The test branch sets only the
    // compare function and leaves the pass operation at its default.
    if (shaderFlags & GR_SHADERFLAG_STENCIL_INCREMENT)
        rs[D3DRS_STENCILPASS] = D3DSTENCILOP_INCRSAT;
    else if (shaderFlags & GR_SHADERFLAG_STENCIL_DECREMENT)
        rs[D3DRS_STENCILPASS] = D3DSTENCILOP_DECRSAT;
    else if (shaderFlags & GR_SHADERFLAG_STENCIL_TEST)
        rs[D3DRS_STENCILFUNC] = D3DCMP_LESS;
    else
        rs[D3DRS_STENCILPASS] = D3DSTENCILOP_REPLACE;
    if (terminator.texFlags & GR_TEXFLAG_WIREFRAME)
        rs[D3DRS_FILLMODE] = D3DFILL_WIREFRAME;
    uint32_t masks[2] = {};
    uint32_t values[64];
    unsigned n = 0;
    for (unsigned s = 0; s < 64; ++s) {
        // The cull mode is always listed: every pass states its own.
        bool listed = s == D3DRS_CULLMODE ||
                      (rs[s] != SHADER_NODEF && rs[s] != Dx9ShaderGetRenderStateDefault(s));
        if (!listed)
            continue;
        masks[s >> 5] |= 1u << (s & 31);
        values[n++] = s == D3DRS_CULLMODE ? cull : rs[s];
    }
    Push(masks[0]);
    Push(masks[1]);
    for (unsigned i = 0; i < n; ++i)
        Push(values[i]);
}

// Replays a stored pass on the device and returns 0 for a pass that does not exist. The pointers
// put in state refer directly into m_words, so they are valid only while this shader lives.
int Dx9ShaderStage::BeginPass(unsigned pass, Dx9PassState* state) {
    if (pass >= m_passCount)
        return 0;
    const uint32_t* w = m_words + m_stateOffset[pass];
    unsigned c = m_stageCount[pass];
    if (state) {
        state->psConstants = nullptr;
        state->psConstantWords = 0;
        // The arrays hold c entries, but the terminator has no texture, so the counts leave it
        // out.
        state->samplerCount = c - 1;
        state->texLayers = w + WORD_STAGES + c;
        state->texCoordCount = c - 1;
        state->texCoordSources = w + WORD_STAGES;
        state->texTransforms = w + WORD_STAGES + 2 * c;
        state->passFlags = w[WORD_PASS_FLAGS];
    }
    // The lists have no stored length. Each one is 1 plus the number of set mask bits, and mask &=
    // mask - 1 clears one bit per step: 0x12 has two bits, so its list is 3 words and the next
    // begins right after it.
    const uint32_t* list = w + WORD_STAGES + 3 * c;
    for (unsigned i = 0; i < c; ++i) {
        unsigned n = 1;
        for (uint32_t mask = list[0]; mask; mask &= mask - 1)
            ++n;
        Dx9ShaderSetStageStates(m_context, i, n, list);
        list += n;
        n = 1;
        for (uint32_t mask = list[0]; mask; mask &= mask - 1)
            ++n;
        Dx9ShaderSetSamplerStates(m_context, i, n, list);
        list += n;
    }
    unsigned n = 2;
    for (unsigned k = 0; k < 2; ++k)
        for (uint32_t mask = list[k]; mask; mask &= mask - 1)
            ++n;
    if (m_context->fogEnabled) {
        // The fog colour goes into the block, so that the block does not
        // put it back to its default and an unchanged colour costs nothing.
        uint32_t block[2 + SHADER_RS_COUNT];
        const unsigned fogState = D3DRS_FOGCOLOR;
        block[0] = list[0];
        block[1] = list[1];
        // in walks the stored values and out the merged ones. Values are matched to mask bits by
        // order alone, so the fog colour has to land exactly between the lower and the higher
        // states.
        unsigned in = 2, out = 2;
        for (unsigned s = 0; s < SHADER_RS_COUNT; ++s) {
            bool listed = (list[s >> 5] >> (s & 31)) & 1;
            if (s == fogState) {
                block[out++] = Dx9ShaderStageFogColor(w[WORD_FRAME_OP], m_context->fogColorArgb);
                block[s >> 5] |= 1u << (s & 31);
                // A fog colour already in the list is replaced, so its stored value is skipped to
                // keep the later values aligned.
                if (listed)
                    ++in;
            } else if (listed) {
                block[out++] = list[in++];
            }
        }
        Dx9ShaderSetRenderStates(m_context, out, block);
    } else {
        Dx9ShaderSetRenderStates(m_context, n, list);
    }
    if (IDirect3DDevice9* device = m_context->device) {
        IDirect3DPixelShader9* shader = nullptr;
        // A bound pixel shader would override the texture-stage states just set, so it is removed.
        // GetPixelShader adds a reference, which is released at once because only the presence of
        // a shader matters.
        if (SUCCEEDED(device->GetPixelShader(&shader)) && shader) {
            shader->Release();
            HRESULT hr = device->SetPixelShader(nullptr);
            DX9_ASSERT_RESULT(hr);
        }
    }
    return 1;
}

bool Dx9ShaderStage::GetPassVertexInfo(unsigned pass, Dx9PassVertexInfo* info) const {
    if (pass >= m_passCount)
        return false;
    const uint32_t* w = m_words + m_stateOffset[pass];
    info->vertexShaderId = -1;
    // The stored word is 1 when a stage reads the diffuse colour and 0 otherwise.
    info->vertexFlags = w[WORD_DIFFUSE];
    info->texCoordCount = m_stageCount[pass] - 1;
    info->texCoordSources = w + WORD_STAGES;
    return true;
}

// Gives read access to the raw words of a pass, or null past the last pass. stageCount includes
// the terminator, and either output may be null.
const uint32_t* Dx9ShaderStage::GetPassWords(unsigned pass, unsigned* stageCount, unsigned* wordCount) const {
    if (pass >= m_passCount)
        return nullptr;
    if (stageCount)
        *stageCount = m_stageCount[pass];
    if (wordCount)
        *wordCount = m_stateEnd[pass] - m_stateOffset[pass];
    return m_words + m_stateOffset[pass];
}
