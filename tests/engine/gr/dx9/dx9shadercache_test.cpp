// The shader cache: what vs_1_1 allows on Windows (checked before Direct3D
// sees a program, because the platform's runtime accepts more), records
// shared by content, generated variants made once per key and simplified
// when refused, registered programs and their variants, and generated keys
// drawn on a real device with the colours their formulas give.
#include <gtest/gtest.h>
#include <math.h>
#include <map>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/dx9/dx9vsdis.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtest.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

// Haze mode 2 switches fog off. Mode 0, the value of a lighting word with nothing set there, is
// fog by depth, and mode 1 adds the height haze. A key that leaves this out therefore gets fog
// code in its program and fog slots in its constant list.
const unsigned NO_FOG = 2u << VS_HAZE_SHIFT;
// Raw Direct3D format codes, not the engine's own. 0x8006 is D3DFVF_XYZB1 with
// D3DFVF_LASTBETA_D3DCOLOR: a position followed by one 4-byte element that carries the group
// index. The drawing tests check that Dx9FvfFromGrFvf arrives at these same codes.
const unsigned XYZ = 0x2, SKINNED = 0x8006, NORMAL = 0x10, DIFFUSE = 0x40;

// ---- hand-written programs ----
struct Asm {
    // The vs_1_1 version token comes first, so an Asm with nothing added is already a headed
    // program. Tests that append raw words take t itself, which has no end token yet.
    std::vector<uint32_t> t{0xFFFE0101};
    // Three words: opcode 31 (dcl), the usage with bit 31 set as on every parameter token, and
    // input register v with all four components. Usage 0 is position and 10 is colour, so Dcl(10,
    // 5) makes v5 the vertex colour.
    Asm& Dcl(unsigned usage, unsigned v) {
        t.insert(t.end(), {31u, 0x80000000u | usage, 0x900F0000u | v});
        return *this;
    }
    // Shader model 1 opcodes carry no length, so nothing here says how many parameters follow. A
    // reader has to know that from the opcode, and a wrong number of parameters puts it out of
    // step with the rest of the program.
    Asm& Op(unsigned op, std::vector<uint32_t> params) {
        t.push_back(op);
        t.insert(t.end(), params.begin(), params.end());
        return *this;
    }
    // Works on a copy, so the builder stays open: more can be added after a call, and t never
    // holds the end token.
    std::vector<uint32_t> End() {
        std::vector<uint32_t> out = t;
        out.push_back(0xFFFF);
        return out;
    }
};
// In a destination token the 0xF is the write mask for xyzw; in the source tokens below, 0xE4 is
// the swizzle that leaves xyzw in place. The top digit picks the register file: 8 temporaries, 9
// inputs, A constants, C the rasterizer outputs, whose register 0 is oPos.
uint32_t Rd(unsigned n) { return 0x800F0000u | n; }            // r dest
uint32_t Rs(unsigned n) { return 0x80E40000u | n; }            // r source
uint32_t Vs(unsigned n) { return 0x90E40000u | n; }
uint32_t Cs(unsigned n) { return 0xA0E40000u | n; }
const uint32_t OPOS = 0xC00F0000u;

// extent is how many registers past its written index a relatively addressed constant may reach; 0
// suits programs without a palette. The statistics are not asked for.
bool Check(const std::vector<uint32_t>& t, unsigned consts = 96, unsigned extent = 0) {
    return Dx9ShaderCheckVs11(t.data(), (unsigned)t.size(), consts, extent, nullptr);
}

// ---- shader records in the material file's layout ----
std::vector<uint32_t> Record(const std::vector<uint32_t>& tokens, const std::vector<uint32_t>& regs,
                             const std::vector<std::string>& names) {
    // Header (7 words), tokens, registers, name offsets, then the names.
    std::vector<uint8_t> bytes(28);
    // Takes a byte offset. It indexes the vector anew on each call, so it stays valid after a
    // resize has moved the storage.
    auto put = [&](size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); };
    size_t tokAt = bytes.size();
    bytes.resize(tokAt + tokens.size() * 4);
    memcpy(&bytes[tokAt], tokens.data(), tokens.size() * 4);
    size_t regAt = bytes.size();
    bytes.resize(regAt + regs.size() * 4);
    // An empty vector has no element to take the address of, and programs without constants pass
    // one here.
    if (!regs.empty())
        memcpy(&bytes[regAt], regs.data(), regs.size() * 4);
    size_t nameTab = bytes.size();
    bytes.resize(nameTab + names.size() * 4);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t at = bytes.size();
        bytes.insert(bytes.end(), names[i].begin(), names[i].end());
        bytes.push_back(0);
        // Name offsets count from the table entry that holds them, not from the start of the
        // record. With one name the table is 4 bytes long and the text follows it at once, so
        // entry 0 holds 4.
        put(nameTab + 4 * i, (uint32_t)(at - (nameTab + 4 * i)));
    }
    // The names end at any byte, while the record is handed back as whole words. Padding must come
    // before the size is written, as the size includes it.
    while (bytes.size() % 4)
        bytes.push_back(0);
    // The size leaves out the first two words. Word 0 stays 0.
    put(4, (uint32_t)(bytes.size() - 8));
    put(8, (uint32_t)tokens.size());
    // Like the name offsets, the three offsets in the header count from their own word: the tokens
    // start at byte 28 and this word is at byte 12, so it holds 16.
    put(12, (uint32_t)(tokAt - 12));
    put(16, (uint32_t)names.size());
    put(20, (uint32_t)(regAt - 20));
    put(24, (uint32_t)(nameTab - 24));
    // Returned as words rather than bytes so that the storage is aligned for the cast in R().
    std::vector<uint32_t> words(bytes.size() / 4);
    memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}
// Borrows the vector's storage: the pointer is good only while the vector lives and is not
// resized.
const Dx9ShaderRecord* R(const std::vector<uint32_t>& words) {
    return reinterpret_cast<const Dx9ShaderRecord*>(words.data());
}

}  // namespace

// Each limit is tried from both sides, with the last program that fits and the first that does
// not. A matrix opcode costs one slot per row: 32 m4x4 take 32 x 4 = 128 and pass, 43 m4x3 take 43
// x 3 = 129 and fail.
TEST(DxShaderCache, Vs11LimitsAsOnWindows) {
    // n copies of one instruction reading v0 and constant c. The declaration must cost no slot, or
    // the case of 128 mov would not fit. Nothing writes oPos, so the check does not ask for a
    // position output either.
    auto repeat = [](unsigned op, unsigned n, unsigned c) {
        Asm a;
        a.Dcl(0, 0);
        for (unsigned i = 0; i < n; ++i)
            a.Op(op, {Rd(0), Vs(0), Cs(c)});
        return a.End();
    };
    // consts is the number of constant registers on the adapter, extent the reach of relative
    // addressing. In the palette cases 0x2000 marks c53 as relative and m4x3 reads three rows, up
    // to c55: extent 40 ends at c95, the last of 96, and 41 at c96.
    struct Case {
        const char* what;
        std::vector<uint32_t> program;
        unsigned consts, extent;
        bool ok;
    } cases[] = {
        {"32 m4x4 fill 128 slots", repeat(20, 32, 0), 96, 0, true},
        {"33 m4x4 need 132", repeat(20, 33, 0), 96, 0, false},
        {"42 m4x3 fill 126", repeat(21, 42, 0), 96, 0, true},
        {"43 m4x3 need 129", repeat(21, 43, 0), 96, 0, false},
        {"43 m3x3 need 129", repeat(23, 43, 0), 96, 0, false},
        {"128 mov", repeat(1, 128, 0), 96, 0, true},
        {"r11 is the last temporary", Asm().Dcl(0, 0).Op(1, {Rd(11), Vs(0)}).End(), 96, 0, true},
        {"r12 is a 13th", Asm().Dcl(0, 0).Op(1, {Rd(12), Vs(0)}).End(), 96, 0, false},
        {"c95 of 96", Asm().Op(1, {OPOS, Cs(95)}).End(), 96, 0, true},
        {"c96 of 96", Asm().Op(1, {OPOS, Cs(96)}).End(), 96, 0, false},
        {"m4x4 rows c92-c95", repeat(20, 1, 92), 96, 0, true},
        {"m4x4 rows c93-c96", repeat(20, 1, 93), 96, 0, false},
        {"c96 of 256", Asm().Op(1, {OPOS, Cs(96)}).End(), 256, 0, true},
        {"two constant registers", Asm().Op(2, {OPOS, Cs(0), Cs(1)}).End(), 96, 0, false},
        {"one constant twice", Asm().Op(2, {OPOS, Cs(1), Cs(1)}).End(), 96, 0, true},
        {"undeclared input", Asm().Dcl(0, 0).Op(2, {OPOS, Vs(0), Vs(1)}).End(), 96, 0, false},
        {"palette within the count", Asm().Dcl(0, 0).Op(21, {Rd(0), Vs(0), Cs(53) | 0x2000}).End(), 96, 40, true},
        {"palette past the count", Asm().Dcl(0, 0).Op(21, {Rd(0), Vs(0), Cs(53) | 0x2000}).End(), 96, 41, false},
        {"no end token", {0xFFFE0101, 1, OPOS, Cs(0)}, 96, 0, false},
        {"pixel program", {0xFFFF0101, 0xFFFF}, 96, 0, false},
        {"unknown opcode", Asm().Op(66, {Rd(0), Rs(0)}).End(), 96, 0, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.ok, Check(k.program, k.consts, k.extent)) << k.what;

    // The generator's own programs pass, fog with height haze included.
    TArray<uint32_t> tokens(64), constants(64);
    ASSERT_TRUE(Dx9ShaderGenerateTokens(&tokens, &constants, 1u << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE | 1,
                                        XYZ | NORMAL, 0, nullptr, 1));
    EXPECT_TRUE(Dx9ShaderCheckVs11(tokens.Ptr(), tokens.Count(), 96, 0, nullptr));
}

// Records alone need no device, so the cache is made with null. A register word holds the first
// register in its low half and the row count in its high half: 0x40000 is four rows from c0,
// 0x40004 four rows from c4.
TEST(DxShaderCache, RecordsAreSharedByContent) {
    Dx9ShaderCache* cache = Dx9ShaderCacheCreate(nullptr, 256);
    std::vector<uint32_t> vsTokens = Asm().Dcl(0, 0).Op(20, {OPOS, Vs(0), Cs(0)}).End();
    std::vector<uint32_t> a = Record(vsTokens, {0x40000}, {"grWorldViewProj"});
    std::vector<uint32_t> a2 = a;
    std::vector<uint32_t> b = Record(vsTokens, {0x40000}, {"grWorldViewProJ"});   // one name differs
    // The smallest pixel program, a version and an end token. Pixel and vertex records draw their
    // ids from the same set, which is why its id is compared with a vertex program's below.
    std::vector<uint32_t> ps = Record({0xFFFF0101, 0xFFFF}, {}, {});

    unsigned ia = Dx9ShaderCacheAdd(cache, R(a));
    // a2 is equal to a but lives at another address, so this id can only come from comparing
    // contents. It also takes a second reference, which the two releases below rely on.
    EXPECT_EQ(ia, Dx9ShaderCacheAdd(cache, R(a2)));
    unsigned ib = Dx9ShaderCacheAdd(cache, R(b));
    unsigned ip = Dx9ShaderCacheAdd(cache, R(ps));
    EXPECT_NE(ia, ib);
    EXPECT_NE(ip, ib);
    EXPECT_EQ(3u, Dx9ShaderCacheRecordCount(cache));

    // Two references: the first release keeps the record, the second frees
    // the id for the next record added.
    Dx9ShaderCacheRelease(cache, ia);
    EXPECT_EQ(3u, Dx9ShaderCacheRecordCount(cache));
    Dx9ShaderCacheRelease(cache, ia);
    EXPECT_EQ(2u, Dx9ShaderCacheRecordCount(cache));
    std::vector<uint32_t> c = Record(vsTokens, {0x40004}, {"grWorldViewProj"});
    EXPECT_EQ(ia, Dx9ShaderCacheAdd(cache, R(c)));

    // A record whose offsets leave it is refused with a log line.
    TestLogLines log;
    std::vector<uint32_t> bad = a;
    // Word 6 is the offset of the name table, counted from byte 24, so the table would begin at
    // byte 24 + 4096 of a record far shorter than that.
    bad[6] = 0x1000;   // names table far outside
    EXPECT_EQ(0xFFFFFFFFu, Dx9ShaderCacheAdd(cache, R(bad)));
    EXPECT_TRUE(log.Saw(L"lie outside it"));
    // Three records still hold references here; destroying the cache does not wait for them to be
    // released. Null is accepted as well.
    Dx9ShaderCacheDestroy(cache);
    Dx9ShaderCacheDestroy(nullptr);
}

// The codes are positions in one fixed list: 0 to 6 for the first names, then five families of
// eight (7, 15, 23, 31 and 39 onwards), then 47 to 53. The code 54, one past the end, means not
// found. Inserting a name shifts each code after it, and the tests further down use 5, 6 and 48 as
// plain numbers.
TEST(DxShaderCache, BuiltinConstantNames) {
    static const char* names[] = {"grProjection", "grView", "grViewProj", "grWorld", "grWorldView",
                                  "grWorldViewProj", "grLightAmbient"};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(i, Dx9ShaderFindBuiltinConstant(names[i])) << names[i];
    char name[32];
    for (unsigned i = 0; i < 8; ++i) {
        snprintf(name, sizeof(name), "grLightDirDiffuse%u", i);
        EXPECT_EQ(7 + i, Dx9ShaderFindBuiltinConstant(name));
        snprintf(name, sizeof(name), "grLightDirDir%u", i);
        EXPECT_EQ(15 + i, Dx9ShaderFindBuiltinConstant(name));
        snprintf(name, sizeof(name), "grLightPtDiffuse%u", i);
        EXPECT_EQ(23 + i, Dx9ShaderFindBuiltinConstant(name));
        snprintf(name, sizeof(name), "grLightPtPos%u", i);
        EXPECT_EQ(31 + i, Dx9ShaderFindBuiltinConstant(name));
        snprintf(name, sizeof(name), "grTexTrans%u", i);
        EXPECT_EQ(39 + i, Dx9ShaderFindBuiltinConstant(name));
    }
    static const char* later[] = {"grCameraPosition", "grModelColor", "grTime", "grHazeColor", "grHazeHeight",
                                  "grHazeParams", "grBones"};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(47 + i, Dx9ShaderFindBuiltinConstant(later[i])) << later[i];
    // Matching is on the whole name and on case: a small letter, a missing prefix, the prefix
    // alone, an extra letter at the end and an empty name are all unknown.
    for (const char* other : {"grworld", "world", "gr", "grWorldViewProjX", ""})
        EXPECT_EQ(54u, Dx9ShaderFindBuiltinConstant(other)) << other;
}

namespace {

// Also the size of the pixel vector that Draw returns, row after row without padding.
const unsigned W = 64, H = 64;

// Opens a device behind the proxy, gives it a shader cache and draws single triangles whose colour
// shows what a vertex program computed. Get asks for a generated variant, Draw binds its constants
// and reads the picture back, and Centre, Rgb and ExpectNear compare one pixel with the formula's
// value.
class DxShaderDevice : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        // Calls GrTest directly, past the immediate base class, and opens the device here at W x
        // H. If that fails, SetUp must stop, since the next line reads m_context.
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(W, H));
        m_context->shaderCache = Dx9ShaderCacheCreate(m_context->device, m_context->adapter.vsConstants);
        // A second pointer to the context's cache. A test that replaces the cache must set both,
        // or Get would go on using a destroyed one.
        m_cache = m_context->shaderCache;
    }
    void TearDown() override {
        Dx9ProxyDeviceTest::TearDown();
    }

    // Asks for a variant by key. The list handed back through constants is the cache's own, and a
    // repeated request yields the same pointer, so it must not be freed or used after the cache is
    // destroyed.
    IDirect3DVertexShader9* Get(unsigned lighting, unsigned fvf, std::vector<unsigned> texGen = {},
                                unsigned bones = 1, const TArray<uint32_t>** constants = nullptr) {
        const TArray<uint32_t>* list = nullptr;
        IDirect3DVertexShader9* vs = Dx9ShaderCacheGetVertexShader(m_cache, &list, DX9_GENERATED_SHADER, lighting,
                                                                    fvf, (unsigned)texGen.size(), texGen.data(), bones);
        if (constants)
            *constants = list;
        return vs;
    }

    // Draws one triangle with a generated key; slot values by code (rows
    // for matrices); returns the pixels.
    std::vector<uint32_t> Draw(IDirect3DVertexShader9* vs, const TArray<uint32_t>* constants,
                               std::map<unsigned, std::vector<float>> values, unsigned fvf, const void* vertices,
                               unsigned stride) {
        IDirect3DDevice9* d = m_context->device;
        EXPECT_EQ(0, Dx9BeginScene(m_context));
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // A fog colour of 0 means no fog, so even opaque black has to be given with its alpha to
        // be blended.
        d->SetRenderState(D3DRS_FOGENABLE, m_fogColor ? TRUE : FALSE);
        d->SetRenderState(D3DRS_FOGCOLOR, m_fogColor);
        // With both fixed fog modes off, the fog factor is the one the vertex program writes. A
        // table or vertex mode left on by earlier state would compute its own.
        d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetTexture(0, nullptr);
        // The stage passes the interpolated diffuse colour through unchanged, and without a pixel
        // shader that stage is what runs. So a pixel shows the program's oD0 directly, apart from
        // fog.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d->SetPixelShader(nullptr);
        d->SetVertexShader(vs);
        // The list is made of pairs: a slot code, then the first register in the low 16 bits and
        // the row count in the high 16. The pair (5, 0x40004) puts the four rows of slot 5 into c4
        // to c7.
        for (unsigned i = 0; i + 1 < constants->Count(); i += 2) {
            unsigned code = (*constants)[i], reg = (*constants)[i + 1] & 0xFFFF, count = (*constants)[i + 1] >> 16;
            // values is the function's own copy, so looking up a missing code adds an empty entry
            // only here. The resize then fills it with zeros: a slot the test did not set is bound
            // as 0. Longer data is cut to the rows the program asks for.
            std::vector<float> v = values[code];
            v.resize(count * 4, 0.0f);
            d->SetVertexShaderConstantF(reg, v.data(), count);
        }
        Dx9FvfSet(m_context, fvf);
        EXPECT_EQ(D3D_OK, d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, stride));
        // The fill differs from the black of the clear, so pixels that were not read back cannot
        // pass for an empty picture.
        std::vector<uint32_t> pixels(W * H, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{W, H}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }

    static uint32_t Centre(const std::vector<uint32_t>& p) { return p[(H / 2) * W + W / 2] & 0xFFFFFF; }
    // Clamps each channel to 0..1 and rounds to 8 bits, as the render target does: 0.5 becomes
    // 128. The result has no alpha, to match Centre.
    static uint32_t Rgb(float r, float g, float b) {
        auto c = [](float v) { return (uint32_t)lroundf((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f); };
        return c(r) << 16 | c(g) << 8 | c(b);
    }
    // Compares channel by channel with a tolerance of 3 levels in 255, about 0.012. Comparing the
    // packed words would let a small step in red outweigh any error in blue.
    static void ExpectNear(uint32_t want, uint32_t got, const char* what) {
        for (unsigned shift : {0u, 8u, 16u}) {
            int a = (want >> shift) & 0xFF, b = (got >> shift) & 0xFF;
            EXPECT_LE(abs(a - b), 3) << what << std::hex << ": want " << want << ", got " << got;
        }
    }

    D3DCOLOR m_fogColor = 0;             // fog blended when not 0
    Dx9ShaderCache* m_cache = nullptr;
};

// One register per row, each dotted with the position, so a translation sits in the fourth float
// of a row. IDENTITY3 leaves out the last row, for slots that take three.
const std::vector<float> IDENTITY4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const std::vector<float> IDENTITY3 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

}  // namespace

// Every key in the table must compile as asked, with no lights or fog taken away. The keys must
// also be distinct: the variant count at the end is compared with the length of the table, so a
// repeated row would fail there.
TEST_F(DxShaderDevice, KeyTableIsCreatedOnTheDevice) {
    const unsigned TB = VS_FVF_TANGENT | VS_FVF_BINORMAL;
    struct Key {
        unsigned lighting, fvf;
        std::vector<unsigned> texGen;
        unsigned bones;
    } keys[] = {
        {NO_FOG, XYZ, {}, 1},
        {0, XYZ | NORMAL, {}, 1},
        {1u << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE | 2, XYZ | NORMAL, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | 3 | 3 << VS_LIGHT_POINT_SHIFT, XYZ | NORMAL, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_DUAL | 2 | 1 << VS_LIGHT_POINT_SHIFT, XYZ | NORMAL, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_DUAL | VS_LIGHT_HALF | 1, XYZ | NORMAL, {}, 1},
        {NO_FOG | VS_LIGHT_DUAL | 2, XYZ | NORMAL, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_WRAP | VS_LIGHT_EYE_NORMAL | 2 | 1 << VS_LIGHT_POINT_SHIFT,
         XYZ | NORMAL, {}, 1},
        {0, XYZ | NORMAL | DIFFUSE, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_EYE_NORMAL | 1, XYZ | DIFFUSE, {}, 1},
        {NO_FOG | VS_LIGHT_DIFFUSE | 1, SKINNED | NORMAL, {}, 20},
        {1u << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE | 2, SKINNED | NORMAL | 0x100, {0}, 8},
        {NO_FOG | VS_LIGHT_DIFFUSE | 1, XYZ | VS_FVF_PACKED_FRAME | 0x100,
         {VS_TEXGEN_LIGHT | VS_SPACE_TANGENT << 4, VS_TEXGEN_EYE | VS_SPACE_TANGENT << 4, 0}, 1},
        {NO_FOG, SKINNED | VS_FVF_PACKED_FRAME, {VS_TEXGEN_HALF_ANGLE | VS_SPACE_TANGENT << 4}, 4},
        {NO_FOG, XYZ | 0x200, {VS_TEXGEN_ZERO, 1, 3, 0 | VS_TEXGEN_TRANSFORM_2D}, 1},
        {0, XYZ | NORMAL | TB,
         {VS_TEXGEN_EYE | VS_SPACE_VIEW << 4, VS_TEXGEN_EYE | VS_SPACE_WORLD << 4 | VS_TEXGEN_REFLECT,
          VS_TEXGEN_HALF_ANGLE | VS_SPACE_VIEW << 4, VS_TEXGEN_HALF_ANGLE | VS_SPACE_WORLD << 4 | VS_TEXGEN_SCALE_BIAS},
         1},
        {NO_FOG, XYZ | NORMAL | TB,
         {VS_TEXGEN_LIGHT | VS_SPACE_OBJECT << 4, VS_TEXGEN_LIGHT | VS_SPACE_WORLD << 4 | VS_TEXGEN_TRANSFORM,
          VS_TEXGEN_NORMAL | VS_SPACE_OBJECT << 4 | VS_TEXGEN_XYZW, VS_TEXGEN_NORMAL | VS_SPACE_TANGENT << 4,
          VS_TEXGEN_NORMAL | VS_SPACE_VIEW << 4 | VS_TEXGEN_REFLECT, VS_TEXGEN_NORMAL | VS_SPACE_WORLD << 4 | VS_TEXGEN_XYZ},
         1},
        {1u << VS_HAZE_SHIFT, XYZ,
         {VS_TEXGEN_POSITION | VS_SPACE_OBJECT << 4, VS_TEXGEN_POSITION | VS_SPACE_VIEW << 4,
          VS_TEXGEN_POSITION | VS_SPACE_WORLD << 4 | VS_TEXGEN_TRANSFORM | VS_TEXGEN_XYZW, VS_TEXGEN_DEPTH},
         1},
        {NO_FOG, XYZ | NORMAL,
         {VS_TEXGEN_NORMAL | VS_SPACE_VIEW << 4 | VS_TEXGEN_TO_COLOR,
          VS_TEXGEN_NORMAL | VS_SPACE_WORLD << 4 | VS_TEXGEN_TO_COLOR | VS_TEXGEN_COLOR_SWIZZLE},
         1},
    };
    for (const Key& k : keys) {
        const TArray<uint32_t>* constants = nullptr;
        // Made anew for each key, so a line logged for an earlier key cannot fail a later one.
        TestLogLines log;
        IDirect3DVertexShader9* vs = Get(k.lighting, k.fvf, k.texGen, k.bones, &constants);
        EXPECT_NE(nullptr, vs) << std::hex << k.lighting << " " << k.fvf;
        EXPECT_EQ(k.lighting, Dx9ShaderCacheLastLighting(m_cache)) << std::hex << k.lighting << " " << k.fvf;
        EXPECT_FALSE(log.Saw(L"reducing complexity")) << std::hex << k.lighting << " " << k.fvf;
        // The created program is the one that was checked: read it back.
        if (vs) {
            // With a null buffer GetFunction only reports the size in bytes; the second call fills
            // the buffer.
            UINT bytes = 0;
            ASSERT_EQ(D3D_OK, vs->GetFunction(nullptr, &bytes));
            std::vector<uint32_t> tokens(bytes / 4);
            ASSERT_EQ(D3D_OK, vs->GetFunction(tokens.data(), &bytes));
            Dx9Vs11Stats stats;
            // The index of the last bone moves a constant read by 3 registers for each bone before
            // it: 20 bones reach 3 x 19 = 57 past the palette's first rows, and 1 bone reaches 0.
            EXPECT_TRUE(Dx9ShaderCheckVs11(tokens.data(), (unsigned)tokens.size(), m_context->adapter.vsConstants,
                                           3 * (k.bones - 1), &stats));
            EXPECT_LE(stats.slots, 128u);
            EXPECT_LE(stats.temps, 12u);
        }
        // A second request finds the variant.
        const TArray<uint32_t>* again = nullptr;
        EXPECT_EQ(vs, Get(k.lighting, k.fvf, k.texGen, k.bones, &again));
        EXPECT_EQ(constants, again);
    }
    EXPECT_EQ(sizeof(keys) / sizeof(keys[0]), Dx9ShaderCacheVariantCount(m_cache));

    // Entries past the count are not part of the key.
    unsigned a[2] = {0, 1}, b[2] = {0, 2};
    const TArray<uint32_t>* list;
    IDirect3DVertexShader9* first =
        Dx9ShaderCacheGetVertexShader(m_cache, &list, DX9_GENERATED_SHADER, NO_FOG, XYZ | 0x100, 1, a, 1);
    EXPECT_EQ(first, Dx9ShaderCacheGetVertexShader(m_cache, &list, DX9_GENERATED_SHADER, NO_FOG, XYZ | 0x100, 1, b, 1));
}

TEST_F(DxShaderDevice, RefusedProgramsAreSimplifiedUnderTheirKey) {
    // Every light and fog with height haze: far over 128 slots.
    const unsigned big = 1u << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE | VS_LIGHT_DUAL | 7 | 7 << VS_LIGHT_POINT_SHIFT;
    TestLogLines log;
    unsigned created = g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER];
    IDirect3DVertexShader9* vs = Get(big, XYZ | NORMAL);
    ASSERT_NE(nullptr, vs);
    EXPECT_TRUE(log.Saw(L"Failed to create vertex shader, reducing complexity."));
    unsigned used = Dx9ShaderCacheLastLighting(m_cache);
    EXPECT_LT(used & VS_LIGHT_POINT_MASK, 7u << VS_LIGHT_POINT_SHIFT);
    // The low six bits hold the two light counts, three bits for directional and three for point
    // lights. Everything above them must come back as requested.
    EXPECT_EQ(big & ~0x3Fu, used & ~0x3Fu);   // flags and fog kept
    EXPECT_EQ(7u, used & VS_LIGHT_DIR_MASK);
    // One call in all: the attempts with more point lights failed in the check and never reached
    // the device.
    EXPECT_EQ(created + 1, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER]);   // refused by the check alone
    // The simplified program is filed under the key that was asked for, so the second request
    // finds it and does not go through the reductions again.
    EXPECT_EQ(vs, Get(big, XYZ | NORMAL));
    EXPECT_EQ(created + 1, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER]);

    // A device that refuses long programs: point lights go first, then
    // directional lights, then fog.
    unsigned key = VS_LIGHT_DIFFUSE | 2 | 2 << VS_LIGHT_POINT_SHIFT;   // fog by depth
    // The point count sits three bits up, so taking 8 off the key removes one point light and
    // taking 1 off removes a directional one. The last entry has no lights and 0x80 in the haze
    // bits, which is fog off.
    const unsigned steps[] = {key, key - 8, key - 16, key - 17, key - 18, ((key - 18) & ~0x7Fu) | 0x80};
    std::vector<unsigned> sizes;
    for (unsigned lighting : steps) {
        TArray<uint32_t> tokens(64), constants(64);
        ASSERT_TRUE(Dx9ShaderGenerateTokens(&tokens, &constants, lighting, XYZ | NORMAL, 0, nullptr, 1));
        sizes.push_back(tokens.Count());
    }
    // The limit is the exact length of the step's program, so that one fits and each longer one
    // before it is refused. This works only because the programs get shorter from step to step.
    // Step 0 is left out, as it needs no reduction.
    for (unsigned step = 1; step < sizes.size(); ++step) {
        g_dx9Proxy.vsTokenLimit = sizes[step];
        IDirect3DVertexShader9* got = Get(key, XYZ | NORMAL);
        EXPECT_NE(nullptr, got) << step;
        EXPECT_EQ(steps[step], Dx9ShaderCacheLastLighting(m_cache)) << step;
        // Each step is a new cache: variants are never evicted.
        Dx9ShaderCacheDestroy(m_cache);
        // Destroying the cache frees its shaders, so both pointers are replaced before the next
        // request.
        m_context->shaderCache = m_cache = Dx9ShaderCacheCreate(m_context->device, m_context->adapter.vsConstants);
    }

    // Nothing left to remove: no shader, and the variant remembers that.
    g_dx9Proxy.vsTokenLimit = 5;
    EXPECT_EQ(nullptr, Get(key, XYZ | NORMAL));
    unsigned calls = g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER];
    EXPECT_EQ(nullptr, Get(key, XYZ | NORMAL));
    // No new call to the device: a failed variant is kept with a null shader, so a draw that
    // repeats the key does not pay for the whole series of attempts again.
    EXPECT_EQ(calls, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER]);
    // The proxy's settings are global and would otherwise reach the tests that follow.
    g_dx9Proxy.vsTokenLimit = 0;
}

TEST_F(DxShaderDevice, RegisteredProgramsAndTheirVariants) {
    // Position through the four rows at c4, and the vertex colour from v5 copied to oD0. The
    // record below lists its constants in the opposite order to their slot codes, so the sorting
    // shows.
    std::vector<uint32_t> tokens = Asm().Dcl(0, 0).Dcl(10, 5).Op(20, {OPOS, Vs(0), Cs(4)}).Op(1, {0xD00F0000, Vs(5)}).End();
    std::vector<uint32_t> rec = Record(tokens, {0x10008, 0x40004}, {"grLightAmbient", "grWorldViewProj"});
    unsigned id = Dx9ShaderCacheAdd(m_cache, R(rec));
    const TArray<uint32_t>* list = nullptr;
    IDirect3DVertexShader9* vs = Dx9ShaderCacheGetVertexShader(m_cache, &list, id, 0x123, 0x456, 0, nullptr, 1);
    ASSERT_NE(nullptr, vs);
    // Sorted by slot code; the lighting and format words play no part.
    ASSERT_NE(nullptr, list);
    // grWorldViewProj is slot 5 and grLightAmbient slot 6, so the matrix moves to the front
    // although the record names it second. Each register word travels with its name.
    EXPECT_EQ((std::vector<uint32_t>{5, 0x40004, 6, 0x10008}), std::vector<uint32_t>(list->begin(), list->end()));
    EXPECT_EQ(vs, Dx9ShaderCacheGetVertexShader(m_cache, &list, id, 0x789, 0xABC, 0, nullptr, 1));
    EXPECT_EQ(1u, Dx9ShaderCacheVariantCount(m_cache));

    // The variants go with the program's last reference.
    Dx9ShaderCacheRelease(m_cache, id);
    EXPECT_EQ(0u, Dx9ShaderCacheVariantCount(m_cache));
    unsigned again = Dx9ShaderCacheAdd(m_cache, R(rec));
    EXPECT_EQ(id, again);
    EXPECT_NE(nullptr, Dx9ShaderCacheGetVertexShader(m_cache, &list, again, 0, 0, 0, nullptr, 1));
    EXPECT_EQ(1u, Dx9ShaderCacheVariantCount(m_cache));

    // A program from a file that vs_1_1 refuses (a 13th temporary) leaves
    // its variant without a shader: a log line, no assertion.
    std::vector<uint32_t> wide = Asm().Dcl(0, 0).Op(1, {Rd(12), Vs(0)}).Op(1, {OPOS, Rs(12)}).End();
    std::vector<uint32_t> wideRec = Record(wide, {}, {});
    // Adding the record succeeds even though its program cannot be used: the limits are applied
    // when a shader is requested, not when the record is added.
    unsigned wideId = Dx9ShaderCacheAdd(m_cache, R(wideRec));
    // A generated program that is refused can be simplified, but a program from a file can only be
    // reported. Bad content must give a null shader and a log line, never stop the engine.
    AssertCapture asserts;
    TestLogLines log;
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertexShader(m_cache, &list, wideId, 0, 0, 0, nullptr, 1));
    EXPECT_EQ(0u, asserts.count());
    EXPECT_TRUE(log.Saw(L"more than 12 temporaries"));
    EXPECT_TRUE(log.Saw(L"was refused"));
    // So does one that Direct3D itself refuses.
    std::vector<uint32_t> other = Asm().Dcl(0, 0).Op(1, {OPOS, Vs(0)}).End();
    std::vector<uint32_t> otherRec = Record(other, {}, {});
    unsigned otherId = Dx9ShaderCacheAdd(m_cache, R(otherRec));
    // Makes just the next creation fail. The program itself is within the limits, so the refusal
    // comes from the device and not from the check.
    Dx9ProxyFail(DX9P_CREATE_VERTEX_SHADER, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(nullptr, Dx9ShaderCacheGetVertexShader(m_cache, &list, otherId, 0, 0, 0, nullptr, 1));
    EXPECT_EQ(0u, asserts.count());

    // Pixel programs: created on first request.
    std::vector<uint32_t> ps = Record({0xFFFF0101, 0x00000001, 0x800F0000, 0xB0E40000, 0xFFFF}, {0x10000},
                                      {"grModelColor"});
    unsigned psId = Dx9ShaderCacheAdd(m_cache, R(ps));
    IDirect3DPixelShader9* pixel = Dx9ShaderCacheGetPixelShader(m_cache, psId, &list);
    EXPECT_NE(nullptr, pixel);
    // 48 is the code of grModelColor, and 0x10000 is one row at c0. Pixel programs use the same
    // slot codes as vertex programs.
    EXPECT_EQ((std::vector<uint32_t>{48, 0x10000}), std::vector<uint32_t>(list->begin(), list->end()));
    EXPECT_EQ(pixel, Dx9ShaderCacheGetPixelShader(m_cache, psId, &list));
}

TEST_F(DxShaderDevice, DrawnKeysGiveTheFormulasColours) {
    // Directional and point lights on a normal-only format.
    struct VN {
        float p[3], n[3];
    };
    // 0.6 and 0.8 make a unit normal, so N . L needs no further scaling in the expected values.
    const float nz = 0.8f, ny = 0.6f;
    // With identity matrices these are clip coordinates, and a triangle with corners at 3 covers
    // the whole -1..1 square. The centre pixel is therefore always drawn.
    VN tri[3] = {{{-1, -1, 0.5f}, {0, ny, nz}}, {{-1, 3, 0.5f}, {0, ny, nz}}, {{3, -1, 0.5f}, {0, ny, nz}}};
    const unsigned fvfN = Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_NORMAL);
    ASSERT_EQ(XYZ | NORMAL, fvfN);

    std::map<unsigned, std::vector<float>> base = {
        {VS_SLOT_WORLD_VIEW_PROJ, IDENTITY4}, {VS_SLOT_WORLD, IDENTITY3}, {VS_SLOT_WORLD_VIEW, IDENTITY3},
        {VS_SLOT_VIEW, IDENTITY3},           {VS_SLOT_LIGHT_AMBIENT, {0.1f, 0.1f, 0.1f, 1}},
    };
    {
        const TArray<uint32_t>* list;
        IDirect3DVertexShader9* vs = Get(NO_FOG | VS_LIGHT_DIFFUSE | 1, fvfN, {}, 1, &list);
        ASSERT_NE(nullptr, vs);
        auto values = base;
        // Only the normal's z part counts against this direction: N . -dir is 0.8. Red is then 0.1
        // + 0.8 x 0.5 = 0.5, green 0.3 and blue 0.9, all below 1 so that no clamping hides an
        // error.
        values[VS_SLOT_LIGHT_DIR_DIR] = {0, 0, -1, 0};            // travelling towards -z
        values[VS_SLOT_LIGHT_DIR_DIFFUSE] = {0.5f, 0.25f, 1.0f, 1};
        // ambient + max(N . -dir, 0) x colour
        ExpectNear(Rgb(0.1f + nz * 0.5f, 0.1f + nz * 0.25f, 0.1f + nz * 1.0f),
                   Centre(Draw(vs, list, values, fvfN, tri, sizeof(VN))), "directional");
        // With half: the output halves.
        IDirect3DVertexShader9* half = Get(NO_FOG | VS_LIGHT_DIFFUSE | VS_LIGHT_HALF | 1, fvfN, {}, 1, &list);
        ExpectNear(Rgb((0.1f + nz * 0.5f) / 2, (0.1f + nz * 0.25f) / 2, (0.1f + nz) / 2),
                   Centre(Draw(half, list, values, fvfN, tri, sizeof(VN))), "half");
    }
    {
        const TArray<uint32_t>* list;
        IDirect3DVertexShader9* vs = Get(NO_FOG | VS_LIGHT_DIFFUSE | 1 << VS_LIGHT_POINT_SHIFT, fvfN, {}, 1, &list);
        ASSERT_NE(nullptr, vs);
        // Lit per vertex: colour x N.L / distance x intensity within
        // range, interpolated to the centre pixel.
        auto values = base;
        const float light[3] = {0, 0, 2.5f}, intensity = 0.5f;
        values[VS_SLOT_LIGHT_AMBIENT] = {0, 0, 0, 1};
        // The intensity travels in the w of the position, and the range in the w of the colour.
        values[VS_SLOT_LIGHT_PT_POS] = {light[0], light[1], light[2], intensity};
        values[VS_SLOT_LIGHT_PT_DIFFUSE] = {1.0f, 0.5f, 0.25f, 10};   // w: range
        float lit[3];
        for (unsigned v = 0; v < 3; ++v) {
            // From vertex to light. Vertex 0 gives (1, 1, 2), d squared 6 and N . l 2.2, so lit is
            // 2.2 / 6 x 0.5 = 0.183. Vertex 1 gives (1, -3, 2) and N . l of -0.2, which is clamped
            // to 0. Vertex 2 gives 2.2 / 14 x 0.5 = 0.079.
            float l[3] = {light[0] - tri[v].p[0], light[1] - tri[v].p[1], light[2] - tri[v].p[2]};
            float d = sqrtf(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
            float ndotl = (tri[v].n[0] * l[0] + tri[v].n[1] * l[1] + tri[v].n[2] * l[2]) / d;
            lit[v] = (ndotl > 0 ? ndotl : 0) / d * intensity;
        }
        // The centre pixel's centre in clip space, by barycentric weights of
        // the triangle (-1, -1), (-1, 3), (3, -1).
        float x = (W / 2 + 0.5f) / W * 2 - 1, y = 1 - (H / 2 + 0.5f) / H * 2;
        // The weights come to about 0.246, 0.254 and 0.5, so f is 0.5 x 0.183 + 0.254 x 0.079 =
        // 0.112. The average has to be taken over lit vertices: lighting the centre point itself
        // would give another value.
        float wb = (y + 1) / 4, wc = (x + 1) / 4, wa = 1 - wb - wc;
        float f = wa * lit[0] + wb * lit[1] + wc * lit[2];
        ExpectNear(Rgb(f, f * 0.5f, f * 0.25f), Centre(Draw(vs, list, values, fvfN, tri, sizeof(VN))), "point");
        // The nearest vertex is sqrt(6) = 2.45 away, so a range of 1.9 leaves out all three and
        // the ambient colour of 0 is what remains.
        values[VS_SLOT_LIGHT_PT_DIFFUSE][3] = 1.9f;                  // out of range: nothing
        ExpectNear(0, Centre(Draw(vs, list, values, fvfN, tri, sizeof(VN))), "point out of range");
    }
}

// Fog is read through the blend: white x f + blue x (1 - f) leaves f in red and green and 1 in
// blue. With identity matrices the z of 0.5 serves as both view depth and world height.
TEST_F(DxShaderDevice, DrawnFogFollowsViewDepthAndHeightHaze) {
    // Unlit white vertices at view depth 0.5, world height 0.5, blended
    // with blue fog by the vertex fog value f: (f, f, 1).
    struct V {
        float p[3];
    } tri[3] = {{{-1, -1, 0.5f}}, {{-1, 3, 0.5f}}, {{3, -1, 0.5f}}};
    std::map<unsigned, std::vector<float>> values = {
        {VS_SLOT_WORLD_VIEW_PROJ, IDENTITY4}, {VS_SLOT_WORLD, IDENTITY3}, {VS_SLOT_WORLD_VIEW, IDENTITY3},
        {VS_SLOT_HAZE_PARAMS, {0, 0, 1.0f, 1.0f}},       // start 0, end 1: f = 1 - depth
        {VS_SLOT_HAZE_HEIGHT, {0, 1.6f, 1.0f, 0.8f}},
    };
    m_fogColor = 0xFF0000FF;
    struct Case {
        unsigned haze;
        float f;   // the formula's value
    } cases[] = {
        {0, 1.0f - 0.5f},
        // max(min(1 - 0.5, 0.8 - 1 x 0.5), 1 - 1.6 x 0.5)
        {1, std::max(std::min(0.5f, 0.3f), 0.2f)},
    };
    for (const Case& k : cases) {
        const TArray<uint32_t>* list;
        IDirect3DVertexShader9* vs = Get(k.haze << VS_HAZE_SHIFT | VS_LIGHT_DIFFUSE, XYZ, {}, 1, &list);
        ASSERT_NE(nullptr, vs);
        ExpectNear(Rgb(k.f, k.f, 1.0f), Centre(Draw(vs, list, values, XYZ, tri, sizeof(V))),
                   k.haze ? "height haze" : "fog");
    }
    m_fogColor = 0;
}

TEST_F(DxShaderDevice, SkinnedGroupIndexPicksItsBoneByFloor) {
    // Group 43: 43 / 255 x 768 = 129.506, floor 129 = 3 x 43.  Rounding
    // would read the rows 130-132, which straddle two bones.
    const unsigned group = 43, groups = 45;
    // The palette starts at c53 with three rows per bone, so 45 bones end before c188. An adapter
    // with 96 constants cannot hold that, and the test is skipped there.
    if (53 + 3 * groups > m_context->adapter.vsConstants)
        GTEST_SKIP() << "the adapter has " << m_context->adapter.vsConstants << " constants";
    struct VG {
        float p[3];
        uint32_t group;
        uint32_t colour;
    };
    const unsigned fvf = Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE);
    ASSERT_EQ(SKINNED | DIFFUSE, fvf);
    // A triangle in the left half of the screen's width at x -1..-0.2.
    VG tri[3] = {{{-0.9f, -0.9f, 0.5f}, group, 0xFF20C040},
                 {{-0.9f, 0.9f, 0.5f}, group, 0xFF20C040},
                 {{-0.1f, 0.0f, 0.5f}, group, 0xFF20C040}};
    const TArray<uint32_t>* list;
    IDirect3DVertexShader9* vs = Get(NO_FOG | VS_LIGHT_DIFFUSE, fvf, {}, groups, &list);
    ASSERT_NE(nullptr, vs);
    // Every bone collapses its vertices to nothing except bone 43, which
    // moves them right by 1.
    std::vector<float> palette(3 * groups * 4, 0.0f);
    const float move[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
    // Bone 43 begins at row 129, which is float 516 of the palette. The rows hold x + 1, y and z.
    memcpy(&palette[3 * group * 4], move, sizeof(move));
    std::map<unsigned, std::vector<float>> values = {
        {VS_SLOT_VIEW_PROJ, IDENTITY4}, {VS_SLOT_BONES, palette}};
    std::vector<uint32_t> pixels = Draw(vs, list, values, fvf, tri, sizeof(VG));
    // Moved into the right half: x 0.1..0.9 -> pixel columns 35..60.
    EXPECT_EQ(0x20C040u, pixels[(H / 2) * W + W * 3 / 4] & 0xFFFFFF);
    EXPECT_EQ(0u, pixels[(H / 2) * W + W / 4] & 0xFFFFFF);
}

TEST_F(DxShaderDevice, DeclarationsAreMadeOncePerCodeUntilReset) {
    // A plain code goes to SetFVF; codes with the back end's bits get a
    // declaration that follows the vertex layout.
    Dx9FvfSet(m_context, 0x8116);
    DWORD fvf = 0;
    m_context->device->GetFVF(&fvf);
    EXPECT_EQ(0x8116u, fvf);
    EXPECT_EQ(0u, Dx9FvfCachedDeclarations(m_context));

    Dx9FvfSet(m_context, 0x40102);
    // Setting the same code again must find the declaration made by the line above, which the
    // creation count further down also depends on.
    Dx9FvfSet(m_context, 0x40102);
    EXPECT_EQ(1u, Dx9FvfCachedDeclarations(m_context));
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(D3D_OK, m_context->device->GetVertexDeclaration(&decl));
    ASSERT_NE(nullptr, decl);
    D3DVERTEXELEMENT9 elements[16];
    // In and out: the room in the array going in, the number of elements coming back.
    UINT count = 16;
    ASSERT_EQ(D3D_OK, decl->GetDeclaration(elements, &count));
    decl->Release();   // the cache holds it
    // Five elements and the end marker, which GetDeclaration counts too.
    ASSERT_EQ(6u, count);
    const BYTE usages[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL,
                           D3DDECLUSAGE_TEXCOORD};
    // The position takes 12 bytes; the normal, tangent and binormal take 4 each, as packed
    // vectors, so the texture coordinates start at 24. Full float vectors would put them at 48.
    const WORD offsets[] = {0, 12, 16, 20, 24};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(usages[i], elements[i].Usage) << i;
        EXPECT_EQ(offsets[i], elements[i].Offset) << i;
    }
    EXPECT_EQ(D3DDECLTYPE_D3DCOLOR, elements[3].Type);

    // A refused declaration sets nothing, caches nothing and is retried.
    const unsigned other = 0x30112;
    Dx9ProxyFail(DX9P_CREATE_VERTEX_DECLARATION, E_OUTOFMEMORY, 1);
    Dx9FvfSet(m_context, other);
    EXPECT_EQ(1u, Dx9FvfCachedDeclarations(m_context));
    IDirect3DVertexDeclaration9* still = nullptr;
    ASSERT_EQ(D3D_OK, m_context->device->GetVertexDeclaration(&still));
    // decl was released above and is used here only as an address to compare. It still names a
    // live object because the cache kept its own reference.
    EXPECT_EQ(decl, still);
    if (still)
        still->Release();
    Dx9FvfSet(m_context, other);
    EXPECT_EQ(2u, Dx9FvfCachedDeclarations(m_context));
    EXPECT_EQ(3u, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_DECLARATION]);   // 0x40102, refused, retried

    // A reset releases them all; the next use builds them again.
    Dx9ReleaseResources(m_context, false);
    // Every cached declaration has to go before a device reset, so the count drops to 0 and the
    // next use of a code creates it again.
    EXPECT_EQ(0u, Dx9FvfCachedDeclarations(m_context));
    Dx9FvfSet(m_context, 0x40102);
    EXPECT_EQ(1u, Dx9FvfCachedDeclarations(m_context));
}

// The fog step of a registered program: replaced before Direct3D sees the
// program, one variant per haze mode, its constants bound above the
// program's own; drawn, the step's destination (here the whole diffuse
// colour) holds the fog factor of the generated programs' formula, and 1
// with fog off.
TEST_F(DxShaderDevice, FogStepLeavesTheFogFactor) {
    // An opcode that Direct3D does not know, followed by two words, the second being the
    // destination to write. It has to be replaced by real instructions before the program is
    // created.
    const uint32_t STEP[3] = {0x0000F000, 2, 0xD00F0000};          // oD0, all components
    // Takes t without the end token, since the step has to stand before it.
    std::vector<uint32_t> tokens = Asm().Dcl(0, 0).Op(20, {OPOS, Vs(0), Cs(0)}).t;
    tokens.insert(tokens.end(), STEP, STEP + 3);
    tokens.push_back(0xFFFF);
    std::vector<uint32_t> rec = Record(tokens, {0x40000}, {"grWorldViewProj"});
    unsigned id = Dx9ShaderCacheAdd(m_cache, R(rec));
    struct V {
        float p[3];
    } tri[3] = {{{-1, -1, 0.5f}}, {{-1, 3, 0.5f}}, {{3, -1, 0.5f}}};
    std::map<unsigned, std::vector<float>> values = {
        {VS_SLOT_WORLD_VIEW_PROJ, IDENTITY4}, {VS_SLOT_WORLD, IDENTITY3}, {VS_SLOT_WORLD_VIEW, IDENTITY3},
        {VS_SLOT_HAZE_PARAMS, {0, 0, 1.0f, 1.0f}}, {VS_SLOT_HAZE_HEIGHT, {0, 1.6f, 1.0f, 0.8f}},
    };
    // Clears the proxy's counters, so the creation count at the end covers this test's requests
    // alone.
    Dx9ProxyClear();
    struct Case {
        unsigned haze;
        float f;
        unsigned constants;   // pairs in the variant's list
    } cases[] = {
        {0, 0.5f, 3},                                      // 1 - depth
        {1, std::max(std::min(0.5f, 0.3f), 0.2f), 5},      // as the generated height haze
        {2, 1.0f, 1},                                      // no fog
    };
    std::vector<IDirect3DVertexShader9*> made;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.haze);
        const TArray<uint32_t>* list = nullptr;
        // 0x123 adds bits outside the haze field. For a registered program only the haze mode may
        // select the variant, so they must change nothing.
        IDirect3DVertexShader9* vs =
            Dx9ShaderCacheGetVertexShader(m_cache, &list, id, k.haze << VS_HAZE_SHIFT | 0x123, 0, 0, nullptr, 1);
        ASSERT_NE(nullptr, vs);
        made.push_back(vs);
        EXPECT_EQ(2 * k.constants, list->Count());
        for (unsigned i = 0; i + 1 < list->Count(); i += 2) {
            if ((*list)[i] != VS_SLOT_WORLD_VIEW_PROJ) {
                // The program's matrix fills c0 to c3. A fog constant bound below c4 would
                // overwrite one of its rows and move the vertices.
                EXPECT_GE((*list)[i + 1] & 0xFFFF, 4u) << "slot " << (*list)[i];
            }
        }
        // m_fogColor is 0 here, so nothing is blended and the grey level is the factor itself:
        // 0.5, 0.3 and 1.
        ExpectNear(Rgb(k.f, k.f, k.f), Centre(Draw(vs, list, values, XYZ, tri, sizeof(V))), "fog factor");
    }
    EXPECT_EQ(3u, Dx9ShaderCacheVariantCount(m_cache));
    EXPECT_NE(made[0], made[1]);
    // The same haze mode under other lighting bits is the same variant.
    const TArray<uint32_t>* list = nullptr;
    EXPECT_EQ(made[0], Dx9ShaderCacheGetVertexShader(m_cache, &list, id, 0x3F, 0, 0, nullptr, 1));
    // No program that still held the step reached the device.
    EXPECT_EQ(0u, g_dx9Proxy.vsFogSteps);
    EXPECT_EQ(3u, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_SHADER]);
}

// Steps the resolver cannot place: cut short (the program is not used), no
// position declared or no temporaries left (the factor is 1, logged).
TEST(DxShaderCache, FogStepEdges) {
    TArray<uint32_t> constants, out;
    const uint32_t cut[] = {0xFFFE0101, 31, 0x80000000, 0x900F0000, 0x0000F000, 2};
    TestLogLines log;
    // The arguments after the count are the haze mode and the number of constant registers. The
    // step here has one word after its opcode where two are needed, so there is no destination to
    // write to.
    EXPECT_FALSE(Dx9ShaderResolveFogStep(cut, 6, 0, 96, &constants, &out));
    EXPECT_TRUE(log.Saw(L"cut short"));
    // The search looks only for the opcode, so it finds the step even when its words are missing,
    // and the program still goes through the resolver that refuses it.
    EXPECT_TRUE(Dx9ShaderHasFogStep(cut, 6));

    // Without a position input: one definition of 1.0 and a move of it.
    const uint32_t noPosition[] = {0xFFFE0101, 0x0000F000, 2, 0xD0080000, 0xFFFF};
    ASSERT_TRUE(Dx9ShaderResolveFogStep(noPosition, 5, 0, 96, &constants, &out));
    EXPECT_TRUE(log.Saw(L"declares no position"));
    EXPECT_EQ(0u, constants.Count());
    // Opcode 81 (def) comes right after the version and sets c0 to 1.0, which is free because the
    // program uses no constants. The mov that takes the step's place keeps its destination, here
    // the w of oD0 alone, and reads c0.x.
    const uint32_t want[] = {0xFFFE0101, 81, 0xA00F0000, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000,
                             1,          0xD0080000, 0xA0000000, 0xFFFF};
    ASSERT_EQ(sizeof(want) / 4, (size_t)out.Count());
    for (unsigned i = 0; i < out.Count(); ++i)
        EXPECT_EQ(want[i], out[i]) << i;
    EXPECT_TRUE(Dx9ShaderCheckVs11(out.Ptr(), out.Count(), 96, 0, nullptr));

    // Eleven temporaries in use leave one: not enough for the formula.
    std::vector<uint32_t> busy = Asm().Dcl(0, 0).Op(1, {Rd(10), Vs(0)}).Op(1, {OPOS, Rs(10)}).t;
    busy.insert(busy.end(), {0x0000F000, 2, 0xD00F0000, 0xFFFF});
    ASSERT_TRUE(Dx9ShaderResolveFogStep(busy.data(), (unsigned)busy.size(), 1, 96, &constants, &out));
    EXPECT_TRUE(log.Saw(L"no temporary is free"));
    EXPECT_TRUE(Dx9ShaderCheckVs11(out.Ptr(), out.Count(), 96, 0, nullptr));
    // No constant register free even for 1.0: not used.
    std::vector<uint32_t> full = Asm().Dcl(0, 0).Op(1, {OPOS, Cs(95)}).t;
    full.insert(full.end(), {0x0000F000, 2, 0xD00F0000, 0xFFFF});
    EXPECT_FALSE(Dx9ShaderResolveFogStep(full.data(), (unsigned)full.size(), 2, 96, &constants, &out));
    // A program without the step has none.
    std::vector<uint32_t> plain = Asm().Dcl(0, 0).Op(1, {OPOS, Vs(0)}).End();
    EXPECT_FALSE(Dx9ShaderHasFogStep(plain.data(), (unsigned)plain.size()));
}
