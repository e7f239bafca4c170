// The vs_1_1 generator without a device: the program of a key token for
// token where the layout is fixed, and otherwise the instruction runs that
// lighting, texture-coordinate generation, skinning and literal packing
// must produce, read through a disassembler written from the token format.
#include <gtest/gtest.h>
#include <vector>

#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/dx9/dx9vsdis.h"
#include "support/testsupport.h"

namespace {

const unsigned KEY_NO_FOG = 2u << VS_HAZE_SHIFT;
const unsigned FVF_XYZ = 0x2, FVF_SKINNED = 0x8006, FVF_NORMAL = 0x10, FVF_DIFFUSE = 0x40;

struct Program {
    bool made = false;
    std::vector<uint32_t> tokens;
    std::vector<uint32_t> constants;
    std::vector<std::string> lines;
    std::string text;

    // The register of a slot code, or -1.
    int Reg(unsigned code) const {
        for (size_t i = 0; i + 1 < constants.size(); i += 2)
            if (constants[i] == code)
                return (int)(constants[i + 1] & 0xFFFF);
        return -1;
    }
    std::string C(unsigned code) const { return "c" + std::to_string(Reg(code)); }
};

Program Gen(unsigned lighting, unsigned fvf, std::vector<unsigned> texGen = {}, unsigned bones = 1) {
    TArray<uint32_t> tokens(64), constants(64);
    Program p;
    p.made = Dx9ShaderGenerateTokens(&tokens, &constants, lighting, fvf, (unsigned)texGen.size(), texGen.data(), bones);
    p.tokens.assign(tokens.begin(), tokens.end());
    p.constants.assign(constants.begin(), constants.end());
    p.lines = DisVs(p.tokens.data(), (unsigned)p.tokens.size());
    p.text = DisJoin(p.lines);
    return p;
}

}  // namespace

TEST(DxShaderGen, PositionOnlyKeyIsTokenForToken) {
    Program p = Gen(KEY_NO_FOG, FVF_XYZ);
    ASSERT_TRUE(p.made);
    std::vector<uint32_t> want = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014,
                                  0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF};
    EXPECT_EQ(want, p.tokens);
    EXPECT_EQ((std::vector<uint32_t>{5, 0x00040000}), p.constants);

    // The same key with fog by view depth reads the third row of the
    // object-to-view transform and the fog parameters.
    Program fog = Gen(0, FVF_XYZ);
    ASSERT_TRUE(fog.made);
    std::string wv = fog.C(VS_SLOT_WORLD_VIEW), hp = fog.C(VS_SLOT_HAZE_PARAMS);
    int wvReg = fog.Reg(VS_SLOT_WORLD_VIEW);
    EXPECT_TRUE(DisHasRun(fog.lines, {"dp4 r0.z, v0, c" + std::to_string(wvReg + 2),
                                      "mad oFog.x, -r0.z, " + hp + ".z, " + hp + ".w", "end"}))
        << fog.text;
}

TEST(DxShaderGen, SkinnedKeyReadsTheBonePaletteThroughA0) {
    Program p = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | 1, FVF_SKINNED | FVF_NORMAL, {}, 5);
    ASSERT_TRUE(p.made) << p.text;
    EXPECT_EQ(53, p.Reg(VS_SLOT_BONES));
    for (size_t i = 0; i < p.constants.size(); i += 2) {
        if (p.constants[i] == VS_SLOT_BONES) {
            EXPECT_EQ(Dx9ConstRegWord(53, 15), p.constants[i + 1]);
        }
    }

    // 768.0 is the first literal (x of the first def), then 1.0 for the
    // world position's w; the literals follow every slot register and stay
    // below the palette.
    int top = 0;
    for (size_t i = 0; i < p.constants.size(); i += 2)
        if (p.constants[i] != VS_SLOT_BONES)
            top = std::max(top, (int)((p.constants[i + 1] & 0xFFFF) + (p.constants[i + 1] >> 16)));
    std::string lit = "c" + std::to_string(top);
    ASSERT_GE(p.lines.size(), 3u);
    EXPECT_EQ("def " + lit + ", 768, 1, 0, 0", p.lines[0]) << p.text;
    EXPECT_LT(top, 53);
    EXPECT_TRUE(DisHasRun(p.lines, {"dcl_position v0", "dcl_blendindices v1", "dcl_normal v2",
                                    "mul r0.x, v1.z, " + lit + ".x", "mov a0.x, r0.x",
                                    "m4x3 r0.xyz, v0, c[a0.x+53]", "mov r0.w, " + lit + ".y",
                                    "m4x4 oPos, r0, " + p.C(VS_SLOT_VIEW_PROJ)}))
        << p.text;
    EXPECT_NE(std::string::npos, p.text.find("m3x3 r2.xyz, v2, c[a0.x+53]")) << p.text;
}

TEST(DxShaderGen, DiffuseLightingRuns) {
    // One directional light: ambient, N.L clamped at 0, colour, output.
    Program one = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | 1, FVF_XYZ | FVF_NORMAL);
    ASSERT_TRUE(one.made);
    std::string amb = one.C(VS_SLOT_LIGHT_AMBIENT), dir = one.C(VS_SLOT_LIGHT_DIR_DIR),
                col = one.C(VS_SLOT_LIGHT_DIR_DIFFUSE), w = one.C(VS_SLOT_WORLD);
    EXPECT_TRUE(DisHasRun(one.lines, {"mov r0, " + amb, "m3x3 r1.xyz, v2, " + w, "dp3 r1.w, r1, r1",
                                      "rsq r1.w, r1.w", "mul r1.xyz, r1, r1.w"}))
        << one.text;
    std::string lit = "c" + std::to_string(one.Reg(VS_SLOT_LIGHT_DIR_DIFFUSE) + 1);
    EXPECT_TRUE(DisHasRun(one.lines, {"dp3 r2.x, r1, -" + dir, "max r2.x, r2.x, " + lit + ".x",
                                      "mad r0, r2.x, " + col + ", r0", "mov oD0.xyz, r0", "mov oD0.w, " + lit + ".y",
                                      "end"}))
        << one.text;

    // Dual lighting without diffuse skips directional light 0; light 1 and
    // the point light go to oD1 only.
    Program dual = Gen(KEY_NO_FOG | VS_LIGHT_DUAL | 2 | 1 << VS_LIGHT_POINT_SHIFT, FVF_XYZ | FVF_NORMAL);
    ASSERT_TRUE(dual.made);
    EXPECT_EQ(-1, dual.Reg(VS_SLOT_LIGHT_DIR_DIR + 0));
    EXPECT_NE(-1, dual.Reg(VS_SLOT_LIGHT_DIR_DIR + 1));
    EXPECT_NE(-1, dual.Reg(VS_SLOT_LIGHT_PT_POS + 0));
    EXPECT_EQ(std::string::npos, dual.text.find("oD0")) << dual.text;
    EXPECT_NE(std::string::npos, dual.text.find("mov oD1.xyz, r0")) << dual.text;

    // Vertex colours win over every light; no colour and no normal give white.
    Program coloured = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_DUAL | 3, FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE);
    EXPECT_TRUE(DisHasRun(coloured.lines, {"mov oD0, v5", "mov oD1, v5", "end"})) << coloured.text;
    EXPECT_EQ(-1, coloured.Reg(VS_SLOT_LIGHT_DIR_DIR));
    Program bare = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | 3, FVF_XYZ);
    EXPECT_NE(std::string::npos, bare.text.find("mov oD0, c")) << bare.text;

    // Wrap and half.
    Program wrap = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_WRAP | VS_LIGHT_HALF | 1, FVF_XYZ | FVF_NORMAL);
    EXPECT_NE(std::string::npos, wrap.text.find("mul r2.x, r2.x, r2.x")) << wrap.text;
    EXPECT_NE(std::string::npos, wrap.text.find("mul oD0.xyz, r0, c")) << wrap.text;
}

TEST(DxShaderGen, TextureCoordinateOutputs) {
    const unsigned TWO_SETS = FVF_XYZ | 0x200;
    // Zero entry, an input set, a missing set, then two colour-packed entries.
    Program p = Gen(KEY_NO_FOG, TWO_SETS, {VS_TEXGEN_ZERO, 1, 3, 0 | VS_TEXGEN_TO_COLOR, 1 | VS_TEXGEN_TO_COLOR});
    ASSERT_TRUE(p.made) << p.text;
    std::string zero = p.lines[0].substr(4, p.lines[0].find(',') - 4);
    EXPECT_EQ(0u, p.lines[0].find("def ")) << p.text;
    EXPECT_TRUE(DisHasRun(p.lines, {"dcl_texcoord v7", "dcl_texcoord1 v8"})) << p.text;
    EXPECT_TRUE(DisHasRun(p.lines, {"mov oT0.xy, " + zero + ".x", "mov oT1.xy, v8", "mov oT2.xy, " + zero + ".x",
                                    "mad oD0, v7, " + zero + ".y, " + zero + ".y",
                                    "mad oD1, v8, " + zero + ".y, " + zero + ".y", "end"}))
        << p.text;

    // Vectors by space, with the flags that shape them.
    struct Case {
        unsigned entry;
        unsigned fvf;
        const char* want;   // a line of the program
    } cases[] = {
        {VS_TEXGEN_NORMAL | VS_SPACE_VIEW << 4 | VS_TEXGEN_XYZW, FVF_XYZ | FVF_NORMAL, "mov oT0, r0"},
        {VS_TEXGEN_POSITION | VS_SPACE_OBJECT << 4 | VS_TEXGEN_XYZ, FVF_XYZ, "mov oT0.xyz, v0"},
        {VS_TEXGEN_LIGHT | VS_SPACE_WORLD << 4, FVF_XYZ, "mov r0, -r0"},
        {VS_TEXGEN_EYE | VS_SPACE_VIEW << 4 | VS_TEXGEN_SCALE_BIAS, FVF_XYZ, "mul r1.xyz, -r0, r1.w"},
        {VS_TEXGEN_NORMAL | VS_SPACE_WORLD << 4 | VS_TEXGEN_REFLECT, FVF_XYZ | FVF_NORMAL, "add r1, r1, r1"},
        {VS_TEXGEN_HALF_ANGLE | VS_SPACE_TANGENT << 4, FVF_XYZ | FVF_NORMAL | VS_FVF_TANGENT | VS_FVF_BINORMAL,
         "mov oT0.xyz, r4"},
        {VS_TEXGEN_NORMAL | VS_SPACE_TANGENT << 4 | VS_TEXGEN_TRANSFORM_2D, FVF_XYZ, "mov oT0.xy, r2"},
        {0 | VS_TEXGEN_TRANSFORM | VS_TEXGEN_XYZW, FVF_XYZ | 0x100, "dp4 r1.zw, r0, c"},
        {0 | VS_TEXGEN_TO_COLOR | VS_TEXGEN_COLOR_SWIZZLE, FVF_XYZ | 0x100, "mad oD0, v7.wyzx, c"},
    };
    for (const Case& k : cases) {
        Program q = Gen(KEY_NO_FOG, k.fvf, {k.entry});
        ASSERT_TRUE(q.made) << std::hex << k.entry;
        bool found = false;
        for (const std::string& line : q.lines)
            found = found || line.compare(0, strlen(k.want), k.want) == 0;
        EXPECT_TRUE(found) << std::hex << k.entry << "\n" << q.text;
    }

    // An unhandled vector and space writes zeros with a log line.
    TestLogLines log;
    Program unhandled = Gen(KEY_NO_FOG, FVF_XYZ, {VS_TEXGEN_EYE | VS_SPACE_OBJECT << 4});
    EXPECT_TRUE(unhandled.made);
    EXPECT_TRUE(log.Saw(L"Unhandled vector / space combination 8, 0."));
}

TEST(DxShaderGen, ProjectedDepthIsChosenByTheSourceField) {
    // The position is routed through a temporary for any entry whose
    // source field is 13, whatever flags the entry carries.
    for (unsigned entry : {13u, 13u | VS_TEXGEN_XYZ, 13u | VS_SPACE_VIEW << 4}) {
        AssertCapture asserts;
        Program p = Gen(KEY_NO_FOG, FVF_XYZ, {VS_TEXGEN_ZERO, entry});
        ASSERT_TRUE(p.made) << std::hex << entry;
        EXPECT_EQ(0u, asserts.count()) << std::hex << entry;
        EXPECT_TRUE(DisHasRun(p.lines, {"m4x4 r0, v0, c0", "mov oPos, r0"})) << p.text;
        EXPECT_TRUE(DisHasRun(p.lines, {"rcp r1.y, r0.w", "mul r1.x, r0.z, r1.y", "mov oT1.xy, r1"})) << p.text;
    }

    // Sources 14 and 15 name nothing: the key is refused, not fatal.
    for (unsigned entry : {14u, 15u | VS_TEXGEN_TO_COLOR}) {
        AssertCapture asserts;
        TestLogLines log;
        EXPECT_FALSE(Gen(KEY_NO_FOG, FVF_XYZ, {entry}).made);
        EXPECT_EQ(0u, asserts.count());
        EXPECT_TRUE(log.Saw(L"names no vector"));
    }
}

TEST(DxShaderGen, LiteralsArePackedFourToARegister) {
    // Packed tangent frame, wrap lighting and scale-bias: 2, -1, 0.5, 0, 1
    // make two literal registers, in order, each value once.
    Program p = Gen(KEY_NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_WRAP | 1, FVF_XYZ | VS_FVF_PACKED_FRAME,
                    {VS_TEXGEN_NORMAL | VS_SPACE_OBJECT << 4 | VS_TEXGEN_SCALE_BIAS});
    ASSERT_TRUE(p.made) << p.text;
    int top = 0;
    for (size_t i = 0; i < p.constants.size(); i += 2)
        top = std::max(top, (int)((p.constants[i + 1] & 0xFFFF) + (p.constants[i + 1] >> 16)));
    std::string c0 = "c" + std::to_string(top), c1 = "c" + std::to_string(top + 1);
    EXPECT_EQ("def " + c0 + ", 2, -1, 0.5, 0", p.lines[0]) << p.text;
    EXPECT_EQ("def " + c1 + ", 1, 0, 0, 0", p.lines[1]) << p.text;
    EXPECT_EQ(0u, p.lines[2].find("dcl_")) << p.text;
    // Literal reads are replicated scalars.
    EXPECT_TRUE(DisHasRun(p.lines, {"mad r0.xyz, v3, " + c0 + ".x, " + c0 + ".y"})) << p.text;
    EXPECT_NE(std::string::npos, p.text.find("mad r3.y, -r2.y, " + c0 + ".z, " + c0 + ".z")) << p.text;
    EXPECT_NE(std::string::npos, p.text.find("mov oD0.w, " + c1 + ".x")) << p.text;
    // No placeholder register survives.
    for (size_t i = 1; i < p.tokens.size(); ++i) {
        if ((p.tokens[i] & 0xF0000000) == 0xA0000000) {
            EXPECT_LT(p.tokens[i] & 0x7FF, 512u);
        }
    }
}

TEST(DxShaderGen, SkinnedKeysNeverOverlapThePalette) {
    // Slots and literals that would reach c53 refuse the key; smaller
    // keys keep every register below it.
    unsigned transforms[7];
    for (unsigned i = 0; i < 7; ++i)
        transforms[i] = VS_TEXGEN_NORMAL | VS_SPACE_WORLD << 4 | VS_TEXGEN_TRANSFORM;
    unsigned refused = 0;
    for (unsigned points = 0; points <= 7; ++points) {
        for (unsigned haze : {0u, 1u, 2u}) {
            unsigned lighting = haze << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE | 7 | points << VS_LIGHT_POINT_SHIFT;
            Program p = Gen(lighting, FVF_SKINNED | FVF_NORMAL, std::vector<unsigned>(transforms, transforms + 7), 8);
            if (!p.made) {
                ++refused;
                continue;
            }
            for (size_t i = 1; i < p.tokens.size(); ++i) {
                if ((p.tokens[i] & 0xF0002000) == 0xA0000000) {
                    EXPECT_LT(p.tokens[i] & 0x7FF, 53u) << p.text;
                }
            }
        }
    }
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, 24u);
}
