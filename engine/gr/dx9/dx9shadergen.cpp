// The vs_1_1 generator.  A key becomes a program in one pass, emitted as
// Direct3D shader tokens: declarations, skinning set-up, position, lighting
// into oD0/oD1, texture-coordinate generation into oTn (or packed into the
// colour outputs), fog into oFog.
//
// Operands are register tokens without the parameter bit: r (type 0), v (1),
// c (2), a0 (3), oPos/oFog (4), oD (5), oT (6).  Constant slots take their
// registers in the order in which the program first reads them; the bone
// palette alone is fixed at c53 and read relative to a0.x.  Float literals
// go into a pool and are written as placeholder registers from 512 on; when
// the program is complete the pool is packed four to a register after the
// slot registers, every placeholder becomes a replicated scalar read of its
// component, and one def per literal register follows the version token.
//
// Derived vectors (world and view position, normals, eye, half-angle and
// light vectors) are computed once, on first use, and keep their
// temporary until the end; scratch values are released after use.  The
// program is not trimmed to vs_1_1's limits here: the cache checks the
// result and simplifies the key when the program is too large.
#include "engine/gr/dx9/dx9shadergen.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

// Values are Direct3D's own shader opcodes. An instruction token here is the bare opcode: vs_1_1
// has no length field to fill in, so the operand count is fixed by the choice of Op1, Op2 or Op3.
enum : unsigned {
    OP_MOV = 1, OP_ADD = 2, OP_MAD = 4, OP_MUL = 5, OP_RCP = 6, OP_RSQ = 7, OP_DP3 = 8, OP_DP4 = 9,
    OP_MIN = 10, OP_MAX = 11, OP_SLT = 12, OP_M4X4 = 20, OP_M4X3 = 21, OP_M3X3 = 23, OP_DCL = 31,
    OP_DEF = 81, OP_END = 0xFFFF, VS_VERSION_11 = 0xFFFE0101,
};

// Register type sits in bits 28 to 30 and the number in the low 11 bits, so adding 1 or 2 to a
// token names the next rows of a matrix without disturbing type or REG_RELATIVE. PARAM, bit 31,
// separates operand tokens from opcodes; PackLiterals relies on that to find its operands.
enum : unsigned {
    REG_TEMP = 0x00000000, REG_INPUT = 0x10000000, REG_CONST = 0x20000000, REG_ADDR = 0x30000000,
    REG_RASTOUT = 0x40000000, REG_COLOROUT = 0x50000000, REG_TEXOUT = 0x60000000,
    REG_TYPE_MASK = 0x70000000, REG_NUM_MASK = 0x7FF, REG_RELATIVE = 0x2000, PARAM = 0x80000000,
    NEGATE = 0x01000000,
};

// One bit per written component; Dst shifts the mask up to bit 16.
enum : unsigned { M_X = 1, M_Y = 2, M_Z = 4, M_W = 8, M_XY = 3, M_XYZ = 7, M_ZW = 12, M_ALL = 15 };
// Two bits per destination component, lowest pair for x. A replicated component is its number
// times 0x55, so z is 2 * 0x55 = 0xAA. S_WYZX, 0x27, reads w into x and x into w and leaves y and
// z in place.
enum : unsigned { S_X = 0x00, S_Y = 0x55, S_Z = 0xAA, S_W = 0xFF, S_ID = 0xE4, S_WYZX = 0x27 };

// Literal k is operand 512 + k until PackLiterals runs. Real constant registers have to stay below
// this value, or the two could not be told apart.
const unsigned CONST_FLOAT_OFFSET = 512;
// All bits set, so that the constructor's memset with 0xFF marks every field of Temp as not yet
// computed.
const unsigned SHADERGEN_NONE = 0xFFFFFFFF;

// Both are write-only in vs_1_1; a value that is needed again has to be kept in a temporary.
const unsigned OPOS = REG_RASTOUT | 0, OFOG = REG_RASTOUT | 1;

// A source operand: register, swizzle, negation.
struct Src {
    unsigned reg;
    unsigned swizzle;
    bool negate;
};
inline Src S(unsigned reg, unsigned swizzle = S_ID) { return Src{reg, swizzle, false}; }
inline Src Neg(unsigned reg, unsigned swizzle = S_ID) { return Src{reg, swizzle, true}; }

// Register tokens of the values computed so far, or SHADERGEN_NONE. The fields must all stay
// unsigned, because the constructor fills the whole struct bytewise. A register recorded here must
// not be freed while its field still names it.
struct Temp {
    unsigned binormalSource, eyeNormal, eyeTangent, eyeView, eyeDirWorld, halfAngleTangent, halfAngleView,
        halfAngleWorld, lightAccum, lightAccumDual, lightObject, lightTangent, lightWorld, normalSource,
        tangentNormal, viewNormal, worldNormal, oPos, viewPosition, worldPosition, tangentSource;
};

class Dx9ShaderGen {
public:
    Dx9ShaderGen(TArray<uint32_t>* tokens, TArray<uint32_t>* constants, unsigned lighting, unsigned fvf,
                 unsigned boneGroups)
        : m_literals(64), m_constants(constants), m_boneGroups(boneGroups), m_tokens(tokens), m_fvf(fvf),
          m_lighting(lighting) {
        for (unsigned& t : m_slots)
            t = SHADERGEN_NONE;
        memset(&m_temp, 0xFF, sizeof(m_temp));
        // Decides throughout whether positions and normals pass through the bone palette or
        // through the object's own matrices.
        m_skinned = (fvf & VS_FVF_POSITION_MASK) == VS_FVF_SKINNED;
    }

    bool Generate(unsigned texGenCount, const unsigned* texGen);

private:
    // ---- emission ----
    void Token(uint32_t t) { m_tokens->Add(t); }
    void Dst(unsigned reg, unsigned mask) { Token(PARAM | reg | mask << 16); }
    // Adds the parameter bit itself, so callers pass plain register tokens. Negation applies after
    // the swizzle, to each component read.
    void Source(const Src& s) { Token(PARAM | s.reg | s.swizzle << 16 | (s.negate ? (unsigned)NEGATE : 0u)); }
    void Op1(unsigned op, unsigned d, unsigned mask, Src a) {
        Token(op);
        Dst(d, mask);
        Source(a);
    }
    void Op2(unsigned op, unsigned d, unsigned mask, Src a, Src b) {
        Token(op);
        Dst(d, mask);
        Source(a);
        Source(b);
    }
    void Op3(unsigned op, unsigned d, unsigned mask, Src a, Src b, Src c) {
        Token(op);
        Dst(d, mask);
        Source(a);
        Source(b);
        Source(c);
    }
    // The usage is Direct3D's declaration usage and the index tells apart several inputs of one
    // usage. The last token is an input register with a full write mask: PARAM, REG_INPUT and
    // M_ALL << 16 make 0x900F0000.
    void Declare(unsigned usage, unsigned index, unsigned input) {
        Token(OP_DCL);
        Token(PARAM | usage | index << 16);
        Token(0x900F0000 | input);
    }

    // ---- registers ----
    unsigned Slot(unsigned code, unsigned size);
    unsigned Literal(float value);
    unsigned NewTemp();
    void FreeTemp(unsigned reg);
    static unsigned R(unsigned n) { return REG_TEMP | n; }
    // The three rows of the object-to-world transform: the bone group's
    // rows when skinned.
    unsigned WorldRows() {
        // The relative flag makes each read add a0.x, so Generate has to load the address register
        // before any caller emits code. A bone group count of zero still reserves one group of
        // three rows.
        if (m_skinned)
            return Slot(VS_SLOT_BONES, 3 * (m_boneGroups ? m_boneGroups : 1)) | REG_RELATIVE;
        return Slot(VS_SLOT_WORLD, 3);
    }
    // Normalises xyz in place and uses w as scratch, so x must be a temporary and afterwards holds
    // the reciprocal of the old length in w, not 0 or 1.
    void Normalize(unsigned x) {
        Op2(OP_DP3, x, M_W, S(x), S(x));
        Op1(OP_RSQ, x, M_W, S(x, S_W));
        Op2(OP_MUL, x, M_XYZ, S(x), S(x, S_W));
    }

    // ---- derived vectors ----
    unsigned WorldPosition();
    unsigned ViewPosition();
    unsigned ViewDepth(bool* scratch);
    unsigned WorldNormal();
    unsigned ViewNormal();
    unsigned TangentNormal();
    unsigned EyeDirWorld();
    unsigned HalfAngleWorld();
    unsigned EyeView();
    unsigned ToTangent(unsigned vector, unsigned* slot);
    unsigned WorldToObject(Src a);
    unsigned LightTangent();
    unsigned LightObject();
    unsigned LightWorld();
    unsigned HalfAngleView();
    unsigned EyeNormal();

    // ---- program parts ----
    void Position();
    void Lighting();
    void Fog();
    bool TexGen(unsigned index, unsigned entry, unsigned* n, unsigned* m);
    bool PackLiterals();

    // Register token for each slot code once it has been assigned, which keeps a slot to one
    // register range and one entry in m_constants.
    unsigned m_slots[VS_SLOTS];
    TArray<float> m_literals;
    // Next free constant register. Slots advance it while code is emitted, and the literals are
    // appended from its final value.
    unsigned m_constRegIndex = 0;
    TArray<uint32_t>* m_constants;
    unsigned m_boneGroups;
    TArray<uint32_t>* m_tokens;
    unsigned m_skinned;
    // Bit n is set while r(n) is in use.
    unsigned m_tempRegisters = 0;
    unsigned m_fvf;
    unsigned m_lighting;
    Temp m_temp;
    // Once set it stays set. Emission may go on with meaningless registers, but Generate then
    // returns false.
    bool m_failed = false;
    // Tangent frame sources: input registers or their unpacked temporaries.
    unsigned m_T = REG_INPUT | 3, m_B = REG_INPUT | 4, m_N = REG_INPUT | 2;
};

// Assigns registers on first use and appends a pair to m_constants: the slot code and a word made
// from its register and size. A later call returns the recorded register and ignores size, so all
// callers of a slot must agree on its size.
unsigned Dx9ShaderGen::Slot(unsigned code, unsigned size) {
    if (m_slots[code] != SHADERGEN_NONE)
        return m_slots[code];
    unsigned regIndex;
    // SHADER_MAX_VS_CONST is both the base of the palette and the limit for the other slots. The
    // palette leaves m_constRegIndex alone, as it takes nothing from the lower range.
    if (code == VS_SLOT_BONES) {
        regIndex = SHADER_MAX_VS_CONST;
    } else {
        regIndex = m_constRegIndex;
        // With the palette at c53, four registers starting at c49 end at c52 and fit; starting at
        // c50 they would need c53 and the program fails. Numbering goes on after a failure so that
        // the callers need no error path.
        if (regIndex + size > SHADER_MAX_VS_CONST) {
            // More slot registers than fit below the palette: the key is
            // too large (the cache simplifies it).
            if (!m_failed)
                LogMsg(2, "Vertex shader constants reach c%u.\n", regIndex + size);
            m_failed = true;
        }
        m_constRegIndex += size;
    }
    m_constants->Add(code);
    m_constants->Add(Dx9ConstRegWord(regIndex, size));
    m_slots[code] = REG_CONST | regIndex;
    return m_slots[code];
}

// Returns a placeholder, not a real register: its number is only settled by PackLiterals. Every
// literal is a scalar, read by all components alike.
unsigned Dx9ShaderGen::Literal(float value) {
    unsigned count = m_literals.Count();
    // Compares bit patterns, not values, so 0.0 and -0.0 get separate entries and a repeated
    // constant shares one.
    for (unsigned k = 0; k < count; ++k)
        if (memcmp(&m_literals[k], &value, sizeof(float)) == 0)
            return REG_CONST | (CONST_FLOAT_OFFSET + k);
    m_literals.Add(value);
    return REG_CONST | (CONST_FLOAT_OFFSET + count);
}

// Hands out the lowest free register, which keeps the highest register number small. The check for
// a full mask must come first, since the search below would otherwise shift past bit 31.
unsigned Dx9ShaderGen::NewTemp() {
    if (m_tempRegisters == 0xFFFFFFFFu) {
        AssertFail("m_tempRegisters != (unsigned)-1", __FILE__, __LINE__);
        m_failed = true;
        return R(31);
    }
    unsigned n = 0;
    while (m_tempRegisters & (1u << n))
        ++n;
    m_tempRegisters |= 1u << n;
    return R(n);
}

// Takes the token NewTemp returned. Releasing a register that is not in use asserts and changes
// nothing.
void Dx9ShaderGen::FreeTemp(unsigned reg) {
    unsigned bit = 1u << (reg & 31);
    if (!(bit & m_tempRegisters)) {
        AssertFail("bit & m_tempRegisters", __FILE__, __LINE__);
        return;
    }
    m_tempRegisters &= ~bit;
}

// ---- derived vectors ----

unsigned Dx9ShaderGen::WorldPosition() {
    // The matrix writes only xyz. Setting w to 1 lets the result feed the four-component products
    // with the view and view-projection rows, whose translation is in w.
    if (m_temp.worldPosition == SHADERGEN_NONE) {
        unsigned w = NewTemp();
        unsigned rows = WorldRows();
        Op2(OP_M4X3, w, M_XYZ, S(REG_INPUT | 0), S(rows));
        Op1(OP_MOV, w, M_W, S(Literal(1.0f)));
        m_temp.worldPosition = w;
    }
    return m_temp.worldPosition;
}

unsigned Dx9ShaderGen::ViewPosition() {
    if (m_temp.viewPosition == SHADERGEN_NONE) {
        // The palette leads to world space, so a skinned vertex needs a second step through the
        // view matrix. An unskinned one goes there directly with the combined matrix and does not
        // force a world position into being.
        if (m_skinned) {
            unsigned w = WorldPosition();
            unsigned v = NewTemp();
            unsigned view = Slot(VS_SLOT_VIEW, 3);
            Op2(OP_M4X3, v, M_XYZ, S(w), S(view));
            m_temp.viewPosition = v;
        } else {
            unsigned v = NewTemp();
            unsigned wv = Slot(VS_SLOT_WORLD_VIEW, 3);
            Op2(OP_M4X3, v, M_XYZ, S(REG_INPUT | 0), S(wv));
            m_temp.viewPosition = v;
        }
        Op1(OP_MOV, m_temp.viewPosition, M_W, S(Literal(1.0f)));
    }
    return m_temp.viewPosition;
}

// A register whose z is the view depth; *scratch says whether the caller
// releases it.
unsigned Dx9ShaderGen::ViewDepth(bool* scratch) {
    // Picks the cheapest route: an existing view position costs nothing, otherwise one dp4 with
    // the third matrix row gives z alone. The scratch result is not recorded in m_temp, because
    // its other components are undefined.
    if (m_temp.viewPosition != SHADERGEN_NONE) {
        *scratch = false;
        return m_temp.viewPosition;
    }
    *scratch = true;
    unsigned t = NewTemp();
    // Position has already made the world position of a skinned vertex by the time Fog asks, so
    // the branch below, which reads the untransformed input, serves unskinned programs only.
    if (m_temp.worldPosition != SHADERGEN_NONE) {
        unsigned view = Slot(VS_SLOT_VIEW, 3);
        Op2(OP_DP4, t, M_Z, S(m_temp.worldPosition), S(view + 2));
    } else {
        unsigned wv = Slot(VS_SLOT_WORLD_VIEW, 3);
        Op2(OP_DP4, t, M_Z, S(REG_INPUT | 0), S(wv + 2));
    }
    return t;
}

// Uses m_N rather than v2 directly, so a packed normal arrives here already expanded. Only the 3x3
// part of the rows applies, and w ends up as Normalize's leftover.
unsigned Dx9ShaderGen::WorldNormal() {
    if (m_temp.worldNormal == SHADERGEN_NONE) {
        unsigned n = NewTemp();
        unsigned rows = WorldRows();
        Op2(OP_M3X3, n, M_XYZ, S(m_N), S(rows));
        Normalize(n);
        m_temp.worldNormal = n;
    }
    return m_temp.worldNormal;
}

unsigned Dx9ShaderGen::ViewNormal() {
    if (m_temp.viewNormal == SHADERGEN_NONE) {
        unsigned n;
        // Same split as in ViewPosition: skinned normals go by way of world space, others use the
        // combined matrix.
        if (m_skinned) {
            unsigned nw = WorldNormal();
            n = NewTemp();
            unsigned view = Slot(VS_SLOT_VIEW, 3);
            Op2(OP_M3X3, n, M_XYZ, S(nw), S(view));
        } else {
            n = NewTemp();
            unsigned wv = Slot(VS_SLOT_WORLD_VIEW, 3);
            Op2(OP_M3X3, n, M_XYZ, S(m_N), S(wv));
        }
        Normalize(n);
        m_temp.viewNormal = n;
    }
    return m_temp.viewNormal;
}

// The constant (0, 0, 1, 1). It is held in a temporary so that an instruction using it as a normal
// can still read a constant register as its other operand.
unsigned Dx9ShaderGen::TangentNormal() {
    if (m_temp.tangentNormal == SHADERGEN_NONE) {
        unsigned k = NewTemp();
        Op1(OP_MOV, k, M_XY, S(Literal(0.0f)));
        Op1(OP_MOV, k, M_ZW, S(Literal(1.0f)));
        m_temp.tangentNormal = k;
    }
    return m_temp.tangentNormal;
}

unsigned Dx9ShaderGen::EyeDirWorld() {
    if (m_temp.eyeDirWorld == SHADERGEN_NONE) {
        unsigned w = WorldPosition();
        unsigned e = NewTemp();
        unsigned camera = Slot(VS_SLOT_CAMERA_POSITION, 1);
        // Points from the vertex to the camera.
        Op2(OP_ADD, e, M_XYZ, S(camera), Neg(w));
        Normalize(e);
        m_temp.eyeDirWorld = e;
    }
    return m_temp.eyeDirWorld;
}

// Serves the first directional light only. Its constant points the way the light travels, so
// subtracting it adds the direction towards the light to the eye vector.
unsigned Dx9ShaderGen::HalfAngleWorld() {
    if (m_temp.halfAngleWorld == SHADERGEN_NONE) {
        unsigned e = EyeDirWorld();
        unsigned h = NewTemp();
        unsigned dir = Slot(VS_SLOT_LIGHT_DIR_DIR, 1);
        Op2(OP_ADD, h, M_XYZ, S(e), Neg(dir));
        Normalize(h);
        m_temp.halfAngleWorld = h;
    }
    return m_temp.halfAngleWorld;
}

// The camera is the origin of view space, so the eye vector is the negated position. Normalize
// cannot be used here: it works in place and would destroy the cached view position, which is
// still needed.
unsigned Dx9ShaderGen::EyeView() {
    if (m_temp.eyeView == SHADERGEN_NONE) {
        unsigned v = ViewPosition();
        unsigned t = NewTemp();
        Op2(OP_DP3, t, M_W, S(v), S(v));
        Op1(OP_RSQ, t, M_W, S(t, S_W));
        Op2(OP_MUL, t, M_XYZ, Neg(v), S(t, S_W));
        m_temp.eyeView = t;
    }
    return m_temp.eyeView;
}

// b = a.x R0 + a.y R1 + a.z R2 with R the object-to-world rows: a world
// direction taken back to object space.  b is a new temporary.
unsigned Dx9ShaderGen::WorldToObject(Src a) {
    unsigned rows = WorldRows();
    unsigned b = NewTemp();
    Op2(OP_MUL, b, M_ALL, Src{a.reg, S_X, a.negate}, S(rows));
    Op3(OP_MAD, b, M_ALL, Src{a.reg, S_Y, a.negate}, S(rows + 1), S(b));
    Op3(OP_MAD, b, M_ALL, Src{a.reg, S_Z, a.negate}, S(rows + 2), S(b));
    return b;
}

// A world direction in tangent space, normalised, in a new temporary.
unsigned Dx9ShaderGen::ToTangent(unsigned vector, unsigned* slot) {
    unsigned o = WorldToObject(S(vector));
    unsigned t = NewTemp();
    Op2(OP_DP3, t, M_X, S(m_T), S(o));
    Op2(OP_DP3, t, M_Y, S(m_B), S(o));
    Op2(OP_DP3, t, M_Z, S(m_N), S(o));
    Normalize(t);
    FreeTemp(o);
    *slot = t;
    return t;
}

unsigned Dx9ShaderGen::LightTangent() {
    if (m_temp.lightTangent == SHADERGEN_NONE) {
        unsigned l = NewTemp();
        unsigned dir = Slot(VS_SLOT_LIGHT_DIR_DIR, 1);
        // The copy lets WorldToObject read the direction beside a matrix row, as an instruction
        // may read only one constant register. The same temporary then takes the result, which
        // works because o is complete before l is overwritten.
        Op1(OP_MOV, l, M_ALL, S(dir));
        unsigned o = WorldToObject(Neg(l));
        Op2(OP_DP3, l, M_X, S(m_T), S(o));
        Op2(OP_DP3, l, M_Y, S(m_B), S(o));
        Op2(OP_DP3, l, M_Z, S(m_N), S(o));
        Normalize(l);
        FreeTemp(o);
        m_temp.lightTangent = l;
    }
    return m_temp.lightTangent;
}

unsigned Dx9ShaderGen::LightObject() {
    if (m_temp.lightObject == SHADERGEN_NONE) {
        unsigned s = NewTemp();
        unsigned dir = Slot(VS_SLOT_LIGHT_DIR_DIR, 1);
        Op1(OP_MOV, s, M_ALL, S(dir));
        // WorldToObject's new temporary becomes the cached vector itself, so only the copy of the
        // direction is released.
        m_temp.lightObject = WorldToObject(Neg(s));
        FreeTemp(s);
    }
    return m_temp.lightObject;
}

// Turns the light's travel direction into the direction towards it. The length is that of the
// constant, as nothing normalises it here.
unsigned Dx9ShaderGen::LightWorld() {
    if (m_temp.lightWorld == SHADERGEN_NONE) {
        unsigned l = NewTemp();
        unsigned dir = Slot(VS_SLOT_LIGHT_DIR_DIR, 1);
        Op1(OP_MOV, l, M_ALL, S(dir));
        Op1(OP_MOV, l, M_ALL, Neg(l));
        m_temp.lightWorld = l;
    }
    return m_temp.lightWorld;
}

// Rotates the half-angle vector by the three view rows. Using dp3 leaves the translation out, and
// the length is not renormalised.
unsigned Dx9ShaderGen::HalfAngleView() {
    if (m_temp.halfAngleView == SHADERGEN_NONE) {
        unsigned h = HalfAngleWorld();
        unsigned t = NewTemp();
        unsigned view = Slot(VS_SLOT_VIEW, 3);
        Op2(OP_DP3, t, M_X, S(h), S(view));
        Op2(OP_DP3, t, M_Y, S(h), S(view + 1));
        Op2(OP_DP3, t, M_Z, S(h), S(view + 2));
        m_temp.halfAngleView = t;
    }
    return m_temp.halfAngleView;
}

unsigned Dx9ShaderGen::EyeNormal() {
    if (m_temp.eyeNormal == SHADERGEN_NONE) {
        unsigned e = EyeDirWorld();
        unsigned nw = WorldNormal();
        unsigned t = NewTemp();
        // Only x is written, so users must read the result with S_X.
        Op2(OP_DP3, t, M_X, S(e), S(nw));
        m_temp.eyeNormal = t;
    }
    return m_temp.eyeNormal;
}

// ---- program parts ----

void Dx9ShaderGen::Position() {
    unsigned out = OPOS;
    if (m_temp.oPos != SHADERGEN_NONE)
        out = m_temp.oPos;
    if (m_skinned) {
        unsigned w = WorldPosition();
        unsigned vp = Slot(VS_SLOT_VIEW_PROJ, 4);
        Op2(OP_M4X4, out, M_ALL, S(w), S(vp));
    } else {
        unsigned wvp = Slot(VS_SLOT_WORLD_VIEW_PROJ, 4);
        Op2(OP_M4X4, out, M_ALL, S(REG_INPUT | 0), S(wvp));
    }
    if (out != OPOS)
        Op1(OP_MOV, OPOS, M_ALL, S(out));
}

// Chooses among three sources: the vertex colour if there is one, white if there is no normal to
// light with, and otherwise the lights. Without either output flag nothing is written to the
// colour registers here.
void Dx9ShaderGen::Lighting() {
    bool diffuse = (m_lighting & VS_LIGHT_DIFFUSE) != 0;
    bool dual = (m_lighting & VS_LIGHT_DUAL) != 0;
    if (!diffuse && !dual)
        return;
    bool eyeNormal = (m_lighting & VS_LIGHT_EYE_NORMAL) != 0;
    const unsigned OD0 = REG_COLOROUT | 0, OD1 = REG_COLOROUT | 1;

    if (m_fvf & VS_FVF_DIFFUSE) {
        if (diffuse)
            Op1(OP_MOV, OD0, M_ALL, S(REG_INPUT | 5));
        if (dual)
            Op1(OP_MOV, OD1, M_ALL, S(REG_INPUT | 5));
        return;
    }
    if (!(m_fvf & (VS_FVF_NORMAL | VS_FVF_PACKED_FRAME))) {
        if (diffuse)
            Op1(OP_MOV, OD0, M_ALL, S(Literal(1.0f)));
        if (dual)
            Op1(OP_MOV, OD1, M_ALL, S(Literal(1.0f)));
        return;
    }

    // The eye.normal term needs the normal, so only lit vertices compute
    // it: a coloured vertex without a normal stays a valid program.
    unsigned e = eyeNormal ? EyeNormal() : SHADERGEN_NONE;

    // Accumulators.
    if (diffuse && !dual) {
        // With a single output, ambient goes into its accumulator. With both, ambient goes to the
        // dual one and the diffuse one starts from zero, so that it holds the first directional
        // light alone.
        m_temp.lightAccum = NewTemp();
        Op1(OP_MOV, m_temp.lightAccum, M_ALL, S(Slot(VS_SLOT_LIGHT_AMBIENT, 1)));
    } else if (dual && !diffuse) {
        m_temp.lightAccumDual = NewTemp();
        Op1(OP_MOV, m_temp.lightAccumDual, M_ALL, S(Slot(VS_SLOT_LIGHT_AMBIENT, 1)));
    } else {
        m_temp.lightAccum = NewTemp();
        m_temp.lightAccumDual = NewTemp();
        Op1(OP_MOV, m_temp.lightAccum, M_ALL, S(Literal(0.0f)));
        Op1(OP_MOV, m_temp.lightAccumDual, M_ALL, S(Slot(VS_SLOT_LIGHT_AMBIENT, 1)));
    }

    unsigned dirCount = m_lighting & VS_LIGHT_DIR_MASK;
    unsigned ptCount = (m_lighting & VS_LIGHT_POINT_MASK) >> VS_LIGHT_POINT_SHIFT;
    // Light 0 belongs to the diffuse output. For three lights: diffuse alone sums 0, 1 and 2; both
    // outputs put 0 in the diffuse accumulator and 1 and 2 in the dual one; dual alone skips 0 and
    // sums 1 and 2.
    for (unsigned i = diffuse ? 0 : 1; i < dirCount; ++i) {
        unsigned target = (dual && i >= 1) ? m_temp.lightAccumDual : m_temp.lightAccum;
        unsigned nw = WorldNormal();
        unsigned s = NewTemp();
        unsigned dir = Slot(VS_SLOT_LIGHT_DIR_DIR + i, 1);
        Op2(OP_DP3, s, M_X, S(nw), Neg(dir));
        // Wrapped lighting squares 0.5 * d + 0.5: a cosine of -1 gives 0, 0 gives 0.25 and 1 gives
        // 1, so light reaches past the terminator.
        if (m_lighting & VS_LIGHT_WRAP) {
            unsigned half = Literal(0.5f);
            Op3(OP_MAD, s, M_X, S(s, S_X), S(half), S(half));
            Op2(OP_MUL, s, M_X, S(s, S_X), S(s, S_X));
        }
        // The eye term replaces the clamp at zero, so the product may be negative and take light
        // away from the accumulator. That is where a negative part of the dual accumulator can
        // come from.
        if (eyeNormal)
            Op2(OP_MUL, s, M_X, S(s, S_X), S(e, S_X));
        else
            Op2(OP_MAX, s, M_X, S(s, S_X), S(Literal(0.0f)));
        unsigned colour = Slot(VS_SLOT_LIGHT_DIR_DIFFUSE + i, 1);
        Op3(OP_MAD, target, M_ALL, S(s, S_X), S(colour), S(target));
        FreeTemp(s);
    }

    if (ptCount) {
        // Point lights go to the dual accumulator whenever there is one, even if a diffuse output
        // is written too.
        unsigned target = dual ? m_temp.lightAccumDual : m_temp.lightAccum;
        if (target == SHADERGEN_NONE) {
            AssertFail("outReg != (unsigned)-1", __FILE__, __LINE__);
            m_failed = true;
            return;
        }
        // One set of scratch registers serves all the point lights, as each pass overwrites l, n
        // and s from the start.
        unsigned l = NewTemp(), n = NewTemp(), s = NewTemp();
        for (unsigned i = 0; i < ptCount; ++i) {
            unsigned pos = Slot(VS_SLOT_LIGHT_PT_POS + i, 1);
            unsigned w = WorldPosition();
            Op2(OP_ADD, l, M_ALL, S(pos), Neg(w));
            // From here l.w holds the squared distance, then its reciprocal root, and after the
            // rcp further down the distance itself. The attenuation must therefore be applied
            // before the rcp, and the range test must follow it.
            Op2(OP_DP3, l, M_W, S(l), S(l));
            Op1(OP_RSQ, l, M_W, S(l, S_W));
            Op2(OP_MUL, l, M_XYZ, S(l), S(l, S_W));
            unsigned nw = WorldNormal();
            Op2(OP_DP3, n, M_ALL, S(nw), S(l));
            if (eyeNormal)
                Op2(OP_MUL, n, M_ALL, S(n), S(e, S_X));
            else
                Op2(OP_MAX, n, M_ALL, S(n), S(Literal(0.0f)));
            Op2(OP_MUL, n, M_ALL, S(n), S(l, S_W));
            Op1(OP_RCP, l, M_W, S(l, S_W));
            // The position's w scales the 1 / distance falloff. A cosine of 0.5 at distance 5 with
            // w = 10 gives 0.5 * 0.2 * 10 = 1.
            Op2(OP_MUL, n, M_ALL, S(n), S(pos, S_W));
            unsigned colour = Slot(VS_SLOT_LIGHT_PT_DIFFUSE + i, 1);
            // The colour's w is the range: s is 1 while the distance is below it and 0 from there
            // on. At distance 5 a range of 4 gives 0 and the light adds nothing.
            Op2(OP_SLT, s, M_X, S(l, S_W), S(colour, S_W));
            Op2(OP_MUL, n, M_ALL, S(n), S(s, S_X));
            Op3(OP_MAD, target, M_ALL, S(n), S(colour), S(target));
        }
        FreeTemp(s);
        FreeTemp(n);
        FreeTemp(l);
    }

    // Halves the colour on output only; alpha is written separately and stays 1. The w that the
    // accumulators gather from the light constants is never output.
    bool half = (m_lighting & VS_LIGHT_HALF) != 0;
    const unsigned A = m_temp.lightAccum, D = m_temp.lightAccumDual;
    if (!dual) {
        if (A == SHADERGEN_NONE) {
            AssertFail("m_temp.lightAccum != (unsigned)-1", __FILE__, __LINE__);
            m_failed = true;
            return;
        }
        if (half)
            Op2(OP_MUL, OD0, M_XYZ, S(A), S(Literal(0.5f)));
        else
            Op1(OP_MOV, OD0, M_XYZ, S(A));
        Op1(OP_MOV, OD0, M_W, S(Literal(1.0f)));
    } else {
        if (D == SHADERGEN_NONE) {
            AssertFail("m_temp.lightAccumDual != (unsigned)-1", __FILE__, __LINE__);
            m_failed = true;
            return;
        }
        if (diffuse) {
            if (dirCount + ptCount == 1) {
                if (half)
                    Op2(OP_MUL, OD0, M_XYZ, S(A), S(Literal(0.5f)));
                else
                    Op1(OP_MOV, OD0, M_XYZ, S(A));
            } else {
                // The dual accumulator's negative part darkens the diffuse
                // output.
                unsigned t = NewTemp();
                // Keeps only what is below zero. With A = 0.8, D = -0.3 gives 0.5, while D = 0.4
                // leaves 0.8 unchanged.
                Op2(OP_MIN, t, M_ALL, S(D), S(Literal(0.0f)));
                if (half) {
                    // The sum stays in t until it is halved, because a colour output cannot be
                    // read back.
                    Op2(OP_ADD, t, M_XYZ, S(A), S(t));
                    Op2(OP_MUL, OD0, M_XYZ, S(t), S(Literal(0.5f)));
                } else {
                    Op2(OP_ADD, OD0, M_XYZ, S(A), S(t));
                }
                FreeTemp(t);
            }
            Op1(OP_MOV, OD0, M_W, S(Literal(1.0f)));
        }
        if (half)
            Op2(OP_MUL, OD1, M_XYZ, S(D), S(Literal(0.5f)));
        else
            Op1(OP_MOV, OD1, M_XYZ, S(D));
        Op1(OP_MOV, OD1, M_W, S(Literal(1.0f)));
    }
    if (A != SHADERGEN_NONE)
        FreeTemp(A);
    if (D != SHADERGEN_NONE)
        FreeTemp(D);
    // The registers have been released, so their fields must not go on naming them: NewTemp may
    // hand them out again for something else.
    m_temp.lightAccum = m_temp.lightAccumDual = SHADERGEN_NONE;
}

// Mode 2 writes no fog at all, mode 0 fades with depth and mode 1 adds a height term.
void Dx9ShaderGen::Fog() {
    unsigned hazeMode = (m_lighting & VS_HAZE_MASK) >> VS_HAZE_SHIFT;
    if (hazeMode == 2)
        return;
    if (hazeMode == 3) {
        // The lighting word is the back end's own; an invalid mode is a
        // programming fault, and the program goes without fog.
        AssertFail("No valid case for switch variable 'hazeMode'", __FILE__, __LINE__);
        return;
    }
    bool scratch = false;
    unsigned d = ViewDepth(&scratch);
    unsigned params = Slot(VS_SLOT_HAZE_PARAMS, 1);
    if (hazeMode == 0) {
        // Linear in depth: w - depth * z. With z = 0.01 and w = 1.5, a depth of 100 gives 0.5.
        Op3(OP_MAD, OFOG, M_X, Neg(d, S_Z), S(params, S_Z), S(params, S_W));
    } else {
        // Here a is the depth fog, b the same form of line over world z, and c = 1 - depth *
        // height.y. The output is max(min(a, b), c), so c is a floor under the stronger of the two
        // fogs: 0.6, 0.2 and 0.5 give 0.5.
        unsigned a = NewTemp(), b = NewTemp(), c = NewTemp();
        Op3(OP_MAD, a, M_X, Neg(d, S_Z), S(params, S_Z), S(params, S_W));
        unsigned w = WorldPosition();
        unsigned height = Slot(VS_SLOT_HAZE_HEIGHT, 1);
        Op3(OP_MAD, b, M_X, Neg(w, S_Z), S(height, S_Z), S(height, S_W));
        // vs_1_1 reads one constant register per instruction: the 1.0
        // reaches c through a move.
        Op1(OP_MOV, c, M_X, S(Literal(1.0f)));
        Op3(OP_MAD, c, M_X, Neg(d, S_Z), S(height, S_Y), S(c, S_X));
        Op2(OP_MIN, a, M_X, S(a, S_X), S(b, S_X));
        Op2(OP_MAX, OFOG, M_X, S(a, S_X), S(c, S_X));
        FreeTemp(c);
        FreeTemp(b);
        FreeTemp(a);
    }
    if (scratch)
        FreeTemp(d);
}

// The counters n and m are the next free texture and colour outputs, and index picks the texture
// matrix. They differ once an entry goes to a colour: if only the second of three does, the
// entries write oT0, oD0 and oT1, yet the third still uses matrix 2. Returning false fails the
// whole program.
bool Dx9ShaderGen::TexGen(unsigned index, unsigned entry, unsigned* n, unsigned* m) {
    const unsigned zero = Literal(0.0f);
    // Compared as a whole word before any field is taken apart, so its bits are not read as a
    // source or flags.
    if (entry == VS_TEXGEN_ZERO) {
        Op1(OP_MOV, REG_TEXOUT | (*n)++, M_XY, S(zero));
        return true;
    }
    unsigned source = entry & VS_TEXGEN_SOURCE_MASK;
    unsigned space = (entry >> VS_TEXGEN_SPACE_SHIFT) & 0xF;
    bool toColor = (entry & VS_TEXGEN_TO_COLOR) != 0;
    // Depth, reflection, scale-bias and transform can each add one entry, so four is the most an
    // entry can need. Cached vectors must not be put here, as everything in the list is released
    // at the end.
    unsigned temps[4];
    unsigned tempCount = 0;
    unsigned a;
    unsigned components;   // 2, 3 or 4

    if (source < 8) {
        unsigned sets = (m_fvf >> 8) & 0xF;
        // A set the vertex does not have yields zeros instead of an error. It still takes up an
        // output, so the entries after it keep their numbers.
        if (source >= sets) {
            if (toColor)
                Op1(OP_MOV, REG_COLOROUT | (*m)++, M_ALL, S(zero));
            else
                Op1(OP_MOV, REG_TEXOUT | (*n)++, M_XY, S(zero));
            return true;
        }
        a = REG_INPUT | (7 + source);
        components = 2;
    } else if (source == VS_TEXGEN_DEPTH) {
        if (m_temp.oPos == SHADERGEN_NONE) {
            AssertFail("m_temp.oPos != (unsigned)-1", __FILE__, __LINE__);
            return false;
        }
        unsigned t = NewTemp();
        temps[tempCount++] = t;
        // Leaves (z / w, 1 / w) in xy: a clip position with z = 9 and w = 10 gives (0.9, 0.1).
        Op1(OP_RCP, t, M_Y, S(m_temp.oPos, S_W));
        Op2(OP_MUL, t, M_X, S(m_temp.oPos, S_Z), S(t, S_Y));
        a = t;
        components = 2;
    } else if (source <= VS_TEXGEN_POSITION) {
        // The space fits in four bits, so each pair of source and space has its own code.
        unsigned code = source << 4 | space;
        components = 4;
        switch (code) {
        case VS_TEXGEN_EYE << 4 | VS_SPACE_TANGENT:
            // The conditional keeps ToTangent from running twice, as that function does not check
            // the cache itself.
            a = m_temp.eyeTangent != SHADERGEN_NONE ? m_temp.eyeTangent : ToTangent(EyeDirWorld(), &m_temp.eyeTangent);
            components = 3;
            break;
        case VS_TEXGEN_EYE << 4 | VS_SPACE_VIEW: a = EyeView(); break;
        case VS_TEXGEN_EYE << 4 | VS_SPACE_WORLD: a = EyeDirWorld(); break;
        case VS_TEXGEN_HALF_ANGLE << 4 | VS_SPACE_TANGENT:
            a = m_temp.halfAngleTangent != SHADERGEN_NONE ? m_temp.halfAngleTangent
                                                : ToTangent(HalfAngleWorld(), &m_temp.halfAngleTangent);
            components = 3;
            break;
        case VS_TEXGEN_HALF_ANGLE << 4 | VS_SPACE_VIEW: a = HalfAngleView(); components = 3; break;
        case VS_TEXGEN_HALF_ANGLE << 4 | VS_SPACE_WORLD: a = HalfAngleWorld(); components = 3; break;
        case VS_TEXGEN_LIGHT << 4 | VS_SPACE_OBJECT: a = LightObject(); components = 3; break;
        case VS_TEXGEN_LIGHT << 4 | VS_SPACE_TANGENT: a = LightTangent(); components = 3; break;
        case VS_TEXGEN_LIGHT << 4 | VS_SPACE_WORLD: a = LightWorld(); components = 3; break;
        case VS_TEXGEN_NORMAL << 4 | VS_SPACE_OBJECT: a = m_N; break;
        case VS_TEXGEN_NORMAL << 4 | VS_SPACE_TANGENT: a = TangentNormal(); break;
        case VS_TEXGEN_NORMAL << 4 | VS_SPACE_VIEW: a = ViewNormal(); break;
        case VS_TEXGEN_NORMAL << 4 | VS_SPACE_WORLD: a = WorldNormal(); break;
        case VS_TEXGEN_POSITION << 4 | VS_SPACE_OBJECT:
        case VS_TEXGEN_POSITION << 4 | VS_SPACE_TANGENT: a = REG_INPUT | 0; break;
        case VS_TEXGEN_POSITION << 4 | VS_SPACE_VIEW: a = ViewPosition(); break;
        case VS_TEXGEN_POSITION << 4 | VS_SPACE_WORLD: a = WorldPosition(); break;
        default:
            // An unknown pair is logged and replaced by zero; the program is still completed,
            // unlike for an unknown source below.
            LogMsg(2, "Unhandled vector / space combination %u, %u.", source, space);
            a = zero;
            break;
        }
    } else {
        // Sources 14 and 15 name nothing.  The entry comes from a material
        // file: the key is refused rather than the process ended.
        LogMsg(2, "Texture coordinate source %u of entry 0x%x names no vector.\n", source, entry);
        return false;
    }
    // A count of 4 means the width was left open: such a source writes xyz with this flag, all
    // four with VS_TEXGEN_XYZW and otherwise only xy.
    if (components == 4 && (entry & VS_TEXGEN_XYZ))
        components = 3;

    if (entry & VS_TEXGEN_REFLECT) {
        unsigned normal;
        switch (space) {
        case VS_SPACE_OBJECT: normal = REG_INPUT | 0; break;
        case VS_SPACE_TANGENT: normal = TangentNormal(); break;
        case VS_SPACE_VIEW: normal = ViewNormal(); break;
        default: normal = WorldNormal(); break;
        }
        unsigned r = NewTemp();
        temps[tempCount++] = r;
        // Builds 2 (a.n) n - a. For a = (1, 0, 1) and n = (0, 0, 1) the dot product of -a is -1,
        // doubled -2, and the result is (-1, 0, 1). The negated first operand is made up for by
        // the negated r in the mad.
        Op2(OP_DP3, r, M_ALL, Neg(a), S(normal));
        Op2(OP_ADD, r, M_ALL, S(r), S(r));
        Op3(OP_MAD, r, M_XYZ, Neg(r), S(normal), Neg(a));
        a = r;
    }
    if (entry & VS_TEXGEN_SCALE_BIAS) {
        unsigned t = NewTemp();
        temps[tempCount++] = t;
        unsigned half = Literal(0.5f);
        // Maps -1..1 to 0..1 and turns y over: (1, 1) becomes (1, 0) and (-1, -1) becomes (0, 1).
        Op3(OP_MAD, t, M_X, S(a, S_X), S(half), S(half));
        Op3(OP_MAD, t, M_Y, Neg(a, S_Y), S(half), S(half));
        a = t;
        components = 2;
    }
    if (entry & (VS_TEXGEN_TRANSFORM_2D | VS_TEXGEN_TRANSFORM)) {
        bool twoD = (entry & VS_TEXGEN_TRANSFORM_2D) != 0;
        unsigned q = NewTemp();
        unsigned s = NewTemp();
        temps[tempCount++] = s;
        unsigned one = Literal(1.0f);
        // Two-dimensional input is extended to (x, y, 1, 1), so the third and fourth matrix
        // columns both act as offsets. The other form keeps z and sets only w to 1.
        if (twoD) {
            Op1(OP_MOV, q, M_XY, S(a));
            Op1(OP_MOV, q, M_ZW, S(one));
        } else {
            Op1(OP_MOV, q, M_XYZ, S(a));
            Op1(OP_MOV, q, M_W, S(one));
        }
        unsigned matrix = Slot(VS_SLOT_TEX_TRANS + index, 3);
        Op2(OP_DP4, s, M_X, S(q), S(matrix));
        Op2(OP_DP4, s, M_Y, S(q), S(matrix + 1));
        if ((entry & VS_TEXGEN_XYZW) || (!twoD && components == 3)) {
            // The third row's result goes into both z and w, so w is defined when all four
            // components are output. The other branch leaves zw unwritten and therefore has to
            // reduce the count to 2.
            Op2(OP_DP4, s, M_ZW, S(q), S(matrix + 2));
        } else {
            components = 2;
        }
        FreeTemp(q);
        a = s;
    }

    if (!toColor) {
        unsigned mask = (entry & VS_TEXGEN_XYZW) ? M_ALL : components == 3 ? M_XYZ : M_XY;
        Op1(OP_MOV, REG_TEXOUT | (*n)++, mask, S(a));
    } else {
        // Colour outputs are limited to 0..1, so a signed vector is packed as 0.5 * a + 0.5: -1
        // becomes 0 and 1 becomes 1. The swizzle exchanges x and w on the way.
        unsigned swizzle = (entry & VS_TEXGEN_COLOR_SWIZZLE) ? S_WYZX : S_ID;
        unsigned half = Literal(0.5f);
        Op3(OP_MAD, REG_COLOROUT | (*m)++, M_ALL, S(a, swizzle), S(half), S(half));
    }
    while (tempCount)
        FreeTemp(temps[--tempCount]);
    return true;
}

// Must run once, after all code is emitted: only then is the number of slot registers final.
// Operands are rewritten before the defs are inserted, so the raw float bits of a def cannot be
// mistaken for a placeholder.
bool Dx9ShaderGen::PackLiterals() {
    // Fills the last register with zeros, because a def always sets four components.
    while (m_literals.Count() % 4)
        m_literals.Add(0.0f);
    unsigned registers = m_literals.Count() / 4;
    unsigned first = m_constRegIndex;
    uint32_t* t = m_tokens->Ptr();
    unsigned count = m_tokens->Count();
    for (unsigned i = 1; i < count; ++i) {
        uint32_t tok = t[i];
        if ((tok & PARAM) && (tok & REG_TYPE_MASK) == REG_CONST && (tok & REG_NUM_MASK) >= CONST_FLOAT_OFFSET &&
            !(tok & REG_RELATIVE)) {
            unsigned k = (tok & REG_NUM_MASK) - CONST_FLOAT_OFFSET;
            unsigned component = k % 4;
            // With first = 20, literal 6 becomes c21.z: 6 / 4 is 1 and the remainder 2 gives
            // swizzle 0xAA. The whole token is rebuilt, so a swizzle or negation on the
            // placeholder is lost; a negative constant needs its own literal, as -1.0 has.
            t[i] = PARAM | REG_CONST | (first + k / 4) | (component * 0x55u) << 16;
        }
    }
    m_constRegIndex += registers;
    if (m_constRegIndex > CONST_FLOAT_OFFSET) {
        AssertFail("m_constRegIndex <= CONST_FLOAT_OFFSET", __FILE__, __LINE__);
        return false;
    }
    // An unskinned program has no palette, so its literals may run on past this limit.
    if (m_skinned && m_constRegIndex > SHADER_MAX_VS_CONST) {
        // The literals would overlap the bone palette read at c53.
        LogMsg(2, "Vertex shader literals reach the bone palette (c%u).\n", m_constRegIndex - 1);
        return false;
    }
    if (!registers)
        return true;
    TArray<uint32_t> block(64);
    for (unsigned r = 0; r < registers; ++r) {
        block.Add(OP_DEF);
        // A constant register with a full write mask. With the opcode and four floats each def is
        // six tokens. These registers do not appear in m_constants, since the program sets them
        // itself.
        block.Add(0xA00F0000 | (first + r));
        for (unsigned c = 0; c < 4; ++c) {
            uint32_t bits;
            memcpy(&bits, &m_literals[r * 4 + c], 4);
            block.Add(bits);
        }
    }
    // Insert right after the version token.
    unsigned insert = block.Count();
    if (!m_tokens->Grow(insert))
        return false;
    // Fetched again because growing may move the buffer. The tail moves by memmove as the ranges
    // can overlap, and count is still the length before growth.
    t = m_tokens->Ptr();
    memmove(t + 1 + insert, t + 1, (size_t)(count - 1) * sizeof(uint32_t));
    memcpy(t + 1, block.Ptr(), (size_t)insert * sizeof(uint32_t));
    return true;
}

bool Dx9ShaderGen::Generate(unsigned texGenCount, const unsigned* texGen) {
    m_tokens->Reserve(512);
    Token(VS_VERSION_11);

    // Declarations.
    Declare(0, 0, 0);
    if (m_skinned)
        Declare(2, 0, 1);
    if (m_fvf & (VS_FVF_NORMAL | VS_FVF_PACKED_FRAME))
        Declare(3, 0, 2);
    if (m_fvf & (VS_FVF_TANGENT | VS_FVF_PACKED_FRAME))
        Declare(6, 0, 3);
    if (m_fvf & (VS_FVF_BINORMAL | VS_FVF_PACKED_FRAME))
        Declare(7, 0, 4);
    if (m_fvf & VS_FVF_DIFFUSE)
        Declare(10, 0, 5);
    unsigned sets = (m_fvf >> 8) & 0xF;
    // The field can hold up to 15, but TexGen can name only sets 0 to 7, which end at v14.
    for (unsigned i = 0; i < sets && i < 8; ++i)
        Declare(5, i, 7 + i);

    if (m_skinned) {
        // Must precede any palette read. The move into a0.x rounds down, so an input z of 0.0118
        // gives 9.06, then 9, and the rows read are c62 to c64. The product needs a temporary
        // because vs_1_1 writes a0 only with mov.
        unsigned t = NewTemp();
        Op2(OP_MUL, t, M_X, S(REG_INPUT | 1, S_Z), S(Literal(768.0f)));
        Op1(OP_MOV, REG_ADDR | 0, M_X, S(t, S_X));
        FreeTemp(t);
    }
    // Expands 0..1 to -1..1 and points the frame at the temporaries, which are never released
    // because any later step may read them.
    if (m_fvf & VS_FVF_PACKED_FRAME) {
        m_T = NewTemp();
        m_B = NewTemp();
        m_N = NewTemp();
        // Requested this early, the two literals are entries 0 and 1 of the pool, or 1 and 2 after
        // the skinning factor, and so share a register. Each mad below reads both, and vs_1_1
        // allows one constant register per instruction; a few literals placed before them could
        // split the pair.
        unsigned two = Literal(2.0f), minusOne = Literal(-1.0f);
        Op3(OP_MAD, m_T, M_XYZ, S(REG_INPUT | 3), S(two), S(minusOne));
        Op3(OP_MAD, m_B, M_XYZ, S(REG_INPUT | 4), S(two), S(minusOne));
        Op3(OP_MAD, m_N, M_XYZ, S(REG_INPUT | 2), S(two), S(minusOne));
    }
    m_temp.tangentSource = m_T;
    m_temp.binormalSource = m_B;
    m_temp.normalSource = m_N;

    // Projected depth reads the clip position back, so the position goes
    // through a temporary when any entry's source field asks for it.
    for (unsigned i = 0; i < texGenCount; ++i) {
        if (texGen[i] != VS_TEXGEN_ZERO && (texGen[i] & VS_TEXGEN_SOURCE_MASK) == VS_TEXGEN_DEPTH) {
            m_temp.oPos = NewTemp();
            break;
        }
    }
    // Position comes first because it decides whether a world position exists. Fog comes last so
    // that ViewDepth can reuse a view position made for a texture coordinate.
    Position();
    Lighting();
    unsigned n = 0, m = 0;
    for (unsigned i = 0; i < texGenCount && !m_failed; ++i)
        if (!TexGen(i, texGen[i], &n, &m))
            m_failed = true;
    Fog();
    Token(OP_END);
    // On failure the token array holds an unfinished program with placeholders still in it, so the
    // caller must not use it.
    if (m_failed)
        return false;
    return PackLiterals();
}

}  // namespace

// Both arrays are appended to and not cleared. The token array has to arrive empty, since
// PackLiterals takes element 0 for the version token and inserts the defs after it. A false result
// means the key gave no usable program.
bool Dx9ShaderGenerateTokens(TArray<uint32_t>* tokens, TArray<uint32_t>* constants, unsigned lighting,
                             unsigned fvf, unsigned texGenCount, const unsigned* texGen, unsigned boneGroups) {
    if (texGenCount > VS_TEXGEN_MAX) {
        AssertFail("texGenCount < arrsize(key.texGen)", __FILE__, __LINE__);
        texGenCount = VS_TEXGEN_MAX;
    }
    Dx9ShaderGen gen(tokens, constants, lighting, fvf, boneGroups);
    return gen.Generate(texGenCount, texGen);
}
