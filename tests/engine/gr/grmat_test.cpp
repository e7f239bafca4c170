// Materials: layer materials (dropped layers, derived shader flags, sort
// resolution and its messages, sharing), multi-pass and program materials,
// material files from memory and from disk (lazy loads stepped by frame
// ends, missing and damaged files, GRMT checks against the caller's
// textures and transforms, GRSN indices outside the material's tables) and
// the callbacks the back end reads them through.
#include <gtest/gtest.h>
#include <stdio.h>
#include <vector>
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grtex.h"
#include "tests/engine/gr/grtest.h"
#include "tests/engine/gr/zmatwriter.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testsupport.h"

namespace {

// Fixture for the material tests. Every material made through its helpers is recorded in
// m_materials and closed in TearDown, so a test that stops early at an ASSERT still gives its
// handles back. Devices, programs and textures are not recorded; a test that makes a handle to one
// closes it itself.
class GrMat : public GrTest {
protected:
    // The materials are closed before the base fixture tears down, so their handles are given back
    // while what GrTest set up is still in place.
    void TearDown() override {
        for (HGrMaterial m : m_materials)
            HandleClose(m);
        m_materials.clear();
        GrTest::TearDown();
    }
    // Null passes through unrecorded, so a test can wrap any create call and assert on the result
    // afterwards. Each handle must be handed in once, because TearDown closes every entry.
    HGrMaterial Keep(HGrMaterial m) {
        if (m)
            m_materials.push_back(m);
        return m;
    }
    // Builds a layer material without textures. The vectors come by value so that flags and arrays
    // can be resized to the number of ops: missing entries become 0 and surplus ones are cut.
    // Layers({5, 0, 7, 0, 3}) thus passes five zero flags and five zero array indices, and the
    // create call can read one entry per layer from each array.
    HGrMaterial Layers(std::vector<unsigned> ops, std::vector<uint32_t> flags = {}, std::vector<int> arrays = {},
                       uint32_t materialFlags = 0, unsigned sortOrder = 0) {
        flags.resize(ops.size());
        arrays.resize(ops.size());
        return Keep(GrMaterialCreate((unsigned)ops.size(), nullptr, ops.data(), flags.data(), arrays.data(), nullptr,
                                     materialFlags, sortOrder));
    }
    // Creates a material from a file image in memory, without textures. The size of transforms is
    // the count checked against the file's texTransformRange, so an empty list suits only files
    // whose range is 0.
    HGrMaterial FromData(const std::vector<uint8_t>& bytes, std::vector<int> transforms = {}, uint32_t flags = 0) {
        return Keep(GrMaterialCreateFromData((unsigned)bytes.size(), bytes.data(), 0, nullptr,
                                             (unsigned)transforms.size(), transforms.data(), flags));
    }
    struct Info {
        unsigned shaderId, setId, sortOrder;
        uint32_t shaderFlags, materialFlags;
    };
    // Reads through the resolved record rather than the handle. The out arguments are in the order
    // of the call, which is not the order of the fields in Info.
    static Info GetInfo(HGrMaterial m) {
        Info i = {};
        IGrMaterialGetInfo(IGrMaterialResolve(m), &i.shaderId, &i.shaderFlags, &i.setId, &i.materialFlags,
                           &i.sortOrder);
        return i;
    }
    // Pass 0 with a limit of 8.
    static std::vector<GrStage> Pass(HGrMaterial m, uint32_t* result = nullptr) {
        // Element 0 goes in as the capacity of stages and comes back as the number of stages
        // written, terminator included. The initializer leaves the other passes at 0, which does
        // not matter as pass 0 alone is asked for.
        unsigned stageCount[GR_PASSES_MAX] = {8};
        GrStage stages[8];
        uint32_t flags;
        unsigned last;
        uint32_t r = GrDdiMaterialGetPass(GetInfo(m).shaderId, 0, stageCount, stages, &flags, &last);
        if (result)
            *result = r;
        // The returned count includes the terminator, so a material of two layers gives three
        // entries. This is why the sizes expected in the tests are one more than the number of
        // layers.
        return std::vector<GrStage>(stages, stages + stageCount[0]);
    }
    std::vector<HGrMaterial> m_materials;
};

// Puts together a complete material file: the parameters, the layers and a shader chunk. Tests of
// missing or damaged chunks call ZmatFile themselves.
std::vector<uint8_t> LayerFile(const ZmatGrmt& grmt, const std::vector<ZmatGrsnLayer>& layers) {
    return ZmatFile({ZmatGrmtChunk(grmt), ZmatGrsnChunk(layers), ZmatDx9sChunk().bytes});
}

// Binary mode matters, since text mode would expand each 0x0A byte and shift the chunks.
// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test is marked
// failed but runs on.
void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

} // namespace

// A layer with op 0 replaces what lies below it, so the layers before the last such op have no
// effect and are dropped.
TEST_F(GrMat, LayerMaterialKeepsLayersFromTheLastLoad) {
    // Ops {5, 0, 7, 0, 3}: layer 3 becomes the first; two layers remain.
    HGrMaterial m = Layers({5, 0, 7, 0, 3});
    std::vector<GrStage> pass = Pass(m);
    ASSERT_EQ(3u, pass.size());
    EXPECT_EQ(0u, pass[0].colorOp);
    EXPECT_EQ(3u, pass[1].colorOp);
    // The last entry is the terminator. Its alphaOp of GR_TEXOPS, a value outside the ops, marks
    // the end of the pass, and its colorOp holds the op with which the pass goes into the frame
    // buffer, here 0.
    EXPECT_EQ(0u, pass[2].colorOp);
    EXPECT_EQ(GR_TEXOPS, pass[2].alphaOp);
    EXPECT_EQ(0u, GetInfo(m).shaderFlags & (GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_BLEND_ONLY));

    // Equal arguments share one material record; another flag does not.
    HGrMaterial again = Layers({5, 0, 7, 0, 3});
    // The records are compared, not the handles, since sharing takes place in the record behind
    // the handle.
    EXPECT_EQ(IGrMaterialResolve(m), IGrMaterialResolve(again));
    HGrMaterial other = Layers({5, 0, 7, 0, 3}, {}, {}, 0x40);
    EXPECT_NE(IGrMaterialResolve(m), IGrMaterialResolve(other));
    EXPECT_EQ(1u, GrMaterialIsLoaded(m));
}

// Each row gives one layer material and what has to be derived from its ops, flags and array
// indices. TRANSLUCENT and BLEND_ONLY are separate results: ops {3, 3} set both, while {3, 2} set
// BLEND_ONLY alone.
TEST_F(GrMat, DerivedShaderFlagsAndRanges) {
    struct {
        const char* what;
        std::vector<unsigned> ops;
        std::vector<uint32_t> flags;
        std::vector<int> arrays;
        // Bits in set must all be present and bits in clear all absent; a bit in neither is left
        // unchecked. A row whose set is 0 therefore tests its clear bits alone.
        uint32_t set, clear;
        // One more than the largest array index in use: index 1 gives 2 and index 0 gives 1. The
        // negative index -2 stands for generated coordinates and needs no array, so it gives 0.
        unsigned arrayRange;
    } cases[] = {
        {"generated coordinates", {0}, {0}, {-2}, GR_SHADERFLAG_TEXGEN, 0, 0},
        {"diffuse argument", {0}, {0x22}, {1}, GR_SHADERFLAG_LIT, GR_SHADERFLAG_CONSTANT_COLOR, 2},
        {"constant argument", {0}, {0x2 | 0x8}, {0}, GR_SHADERFLAG_CONSTANT_COLOR, GR_SHADERFLAG_LIT, 1},
        {"wireframe layer", {0, 13}, {0, GR_TEXFLAG_WIREFRAME}, {0, 0}, GR_SHADERFLAG_WIREFRAME, 0, 1},
        {"standard translucent blend", {3, 3}, {0, 0}, {0, 0},
         GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_BLEND_ONLY, GR_SHADERFLAG_BLEND_CUSTOM, 1},
        {"custom blend", {3, 5}, {0, 0}, {0, 0}, GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_BLEND_CUSTOM, 0, 1},
        {"last op 2 is opaque", {3, 2}, {0, 0}, {0, 0}, GR_SHADERFLAG_BLEND_ONLY, GR_SHADERFLAG_TRANSLUCENT, 1},
        {"alpha cut-out on every layer is opaque", {4}, {GR_TEXFLAG_ALPHA_CUTOUT}, {0}, 0, GR_SHADERFLAG_TRANSLUCENT,
         1},
        {"cut-out cleared for op 3", {3}, {GR_TEXFLAG_ALPHA_CUTOUT}, {0}, GR_SHADERFLAG_TRANSLUCENT, 0, 1},
    };
    for (auto& k : cases) {
        HGrMaterial m = Layers(k.ops, k.flags, k.arrays);
        ASSERT_TRUE(m) << k.what;
        uint32_t flags = GetInfo(m).shaderFlags;
        EXPECT_EQ(k.set, flags & k.set) << k.what;
        EXPECT_EQ(0u, flags & k.clear) << k.what;
        EXPECT_EQ(k.arrayRange, IGrMaterialGetTexArrayRange(IGrMaterialResolve(m))) << k.what;
    }
}

// An asked order of 0 lets the material choose: 2 when opaque, 11 when translucent, 12 to 14 for
// the stencil flags. An order that does not fit is replaced by that default and logged, so ops {3}
// asking for 2 end at 11. Orders 1 and 15 are kept as asked in the rows that use them.
TEST_F(GrMat, SortOrderResolution) {
    TestLogLines log;
    struct {
        std::vector<unsigned> ops;
        uint32_t materialFlags;
        unsigned asked, sort;
        const wchar_t* message;
    } cases[] = {
        {{0}, 0, 0, 2, nullptr},
        {{3}, 0, 0, 11, nullptr},
        {{0}, GR_MATERIAL_STENCIL_INCREMENT, 0, 12, nullptr},
        {{0}, GR_MATERIAL_STENCIL_DECREMENT, 0, 13, nullptr},
        {{0}, GR_MATERIAL_STENCIL_TEST, 0, 14, nullptr},
        {{3}, 0, 2, 11, L"Sort order 2 not valid for translucent material"},
        {{0}, 0, 11, 2, L"Sort order 11 not valid for opaque material"},
        {{3}, 0, 15, 15, nullptr},
        {{0}, 0, 1, 1, nullptr},
    };
    for (auto& k : cases) {
        HGrMaterial m = Layers(k.ops, {}, {}, k.materialFlags, k.asked);
        EXPECT_EQ(k.sort, GetInfo(m).sortOrder) << k.asked;
        // The log gathers lines over all rows, so this works because each expected text names a
        // different order and kind. Rows without a message make no claim about the log.
        if (k.message) {
            EXPECT_TRUE(log.Saw(k.message));
        }
    }
    // Sort order 0 with flag 0x200000: 13 and reversed culling.
    uint32_t flags = GetInfo(Layers({0}, {}, {}, GR_MATERIAL_STENCIL_DECREMENT)).shaderFlags;
    // CULL_CCW is in the mask but not in the expected value, so the comparison also shows that the
    // usual culling bit was replaced and not merely joined by the other.
    EXPECT_EQ(GR_SHADERFLAG_CULL_CW | GR_SHADERFLAG_STENCIL_DECREMENT,
              flags & (GR_SHADERFLAG_CULL_CW | GR_SHADERFLAG_CULL_CCW | GR_SHADERFLAG_STENCIL_DECREMENT));
    EXPECT_TRUE(GetInfo(Layers({0}, {}, {}, 0, 1)).shaderFlags & GR_SHADERFLAG_SORT_FIRST);
}

TEST_F(GrMat, MultiPassAndProgramMaterials) {
    // Two passes: a load, then an additive pass with buffer op 21 (→ 7).
    const unsigned bufferOp[] = {0, 21};
    // Stages per pass. The per-stage arrays below are flat over all passes, so their length is the
    // sum of these counts, 1 + 1 = 2, and entry 1 of each array is the single stage of pass 1.
    const unsigned stageCount[] = {1, 1};
    const uint32_t argFlags[] = {0x10, 0x4};
    const unsigned colorOp[] = {0, 0};
    const unsigned alphaOp[] = {16, 23};
    HGrMaterial m = Keep(GrMaterialCreateMultiPass(2, bufferOp, stageCount, 2, argFlags, nullptr, colorOp, alphaOp,
                                                   nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(m);
    Info info = GetInfo(m);
    // TRANSLUCENT and BLEND_ONLY are in the mask to show they are absent: the first pass loads the
    // frame buffer, so the material counts as opaque although its second pass adds to it. The sort
    // order of 2 follows from that.
    EXPECT_EQ(GR_SHADERFLAG_BUMP | GR_SHADERFLAG_LIT | GR_SHADERFLAG_CONSTANT_COLOR,
              info.shaderFlags & (GR_SHADERFLAG_BUMP | GR_SHADERFLAG_LIT | GR_SHADERFLAG_CONSTANT_COLOR |
                                  GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_BLEND_ONLY));
    EXPECT_EQ(2u, info.sortOrder);
    // The limits are indexed by pass, so asking for pass 1 needs a capacity in limits[1]. That
    // element is then overwritten with the count, one stage plus the terminator.
    unsigned limits[GR_PASSES_MAX] = {8, 8};
    GrStage stages[8];
    uint32_t flags;
    unsigned last;
    ASSERT_NE(0u, GrDdiMaterialGetPass(info.shaderId, 1, limits, stages, &flags, &last));
    EXPECT_EQ(2u, limits[1]);
    EXPECT_EQ(1u, last);
    EXPECT_EQ(GR_TEXFLAG_BUMP_OP, stages[0].texFlags & GR_TEXFLAG_BUMP_OP);
    // The terminator of pass 1 carries the buffer op after its translation, 7 for the 21 passed
    // in. Its argFlags are filled with 0x7FFFFFFF rather than left over from a real stage.
    EXPECT_EQ(7u, stages[1].colorOp);
    EXPECT_EQ(GR_TEXOPS, stages[1].alphaOp);
    EXPECT_EQ(0x7FFFFFFFu, stages[1].argFlags);
    EXPECT_EQ(0u, GrDdiMaterialIsBinary(info.shaderId));

    // A program material: the pass's programs in its terminator, their
    // bytes and constant names through the callbacks.
    const uint32_t tokens[] = {0xFFFF0101, 0x0000FFFF};
    const char* names[] = {"grStageTestProgramValue"};
    HGrMaterialProgram program = GrMaterialProgramCreate(0, sizeof(tokens), tokens, 1, names);
    ASSERT_TRUE(program);
    const unsigned textureCount[] = {0};
    const unsigned frameBlend[] = {3};
    HGrMaterial pm = Keep(GrMaterialCreateProgram(1, &program, nullptr, textureCount, nullptr, nullptr, nullptr,
                                                  nullptr, frameBlend, 0, 0));
    ASSERT_TRUE(pm);
    Info pinfo = GetInfo(pm);
    EXPECT_EQ(GR_SHADERFLAG_PROGRAM | GR_SHADERFLAG_TRANSLUCENT,
              pinfo.shaderFlags & (GR_SHADERFLAG_PROGRAM | GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_BLEND_CUSTOM));
    EXPECT_EQ(11u, pinfo.sortOrder);
    unsigned plimits[GR_PASSES_MAX] = {8};
    ASSERT_NE(0u, GrDdiMaterialGetPass(pinfo.shaderId, 0, plimits, stages, &flags, &last));
    // Without textures the pass has no stage of its own, so the terminator is entry 0, and that is
    // where the pixel program is read from below.
    ASSERT_EQ(1u, plimits[0]);
    unsigned bytes, constants;
    const void* data;
    const char* const* constantNames;
    GrDdiPixelProgramGetData(stages[0].pixelProgram, &bytes, &data, &constants, &constantNames);
    EXPECT_EQ(sizeof(tokens), bytes);
    EXPECT_EQ(0, memcmp(tokens, data, sizeof(tokens)));
    ASSERT_EQ(1u, constants);
    EXPECT_STREQ("grStageTestProgramValue", constantNames[0]);
    // The program's handle is closed here because the fixture keeps materials alone. The material
    // made from it stays open until TearDown.
    HandleClose(program);
}

TEST_F(GrMat, MaterialFromData) {
    ZmatGrmt grmt;
    grmt.textureCount = 0;
    grmt.texTransformRange = 1;
    // The file's code is not the sort order itself but lies 3 below it: 4 gives 7 here, and 7
    // gives 10 in the test of files on disk.
    grmt.sortCode = 4;                                   // → 7
    grmt.flags = 0x80 | 0x20;                            // translucent, constant colour
    // Layer 0: transform index 0; layer 1: transform index 3 (outside the
    // table) and texture layer 2 (outside the textures).
    std::vector<uint8_t> bytes =
        LayerFile(grmt, {{0, 0, 0, 0, -1}, {13, 1, 3, 0, 2}});
    TestLogLines log;
    // The one transform matches the file's texTransformRange of 1, so the material is valid and
    // the faults in layer 1 can be seen by themselves. The 0x80 here is a material flag, a
    // different set from the 0x80 in grmt.flags.
    HGrMaterial m = FromData(bytes, {42}, 0x80);
    ASSERT_TRUE(m);
    GrMaterial* ptr = IGrMaterialResolve(m);
    EXPECT_TRUE(IGrMaterialIsValid(ptr));
    Info info = GetInfo(m);
    EXPECT_EQ(7u, info.sortOrder);
    // No mask is applied, so a flag beyond these three fails the test as well.
    EXPECT_EQ(GR_SHADERFLAG_TRANSLUCENT | GR_SHADERFLAG_CONSTANT_COLOR | GR_SHADERFLAG_NO_CULL,
              info.shaderFlags);
    EXPECT_EQ(1u, IGrMaterialGetTexTransformRange(ptr));
    EXPECT_EQ(1u, GrDdiMaterialIsBinary(info.shaderId));

    std::vector<GrStage> pass = Pass(m);
    ASSERT_EQ(3u, pass.size());
    EXPECT_EQ(42, pass[0].texTransform);                 // the caller's table entry
    // An index outside a table costs the layer its transform or texture, but the layer stays in
    // the pass and the material stays valid.
    EXPECT_EQ(-1, pass[1].texTransform);                 // index 3: no transform
    EXPECT_EQ(-1, pass[1].texLayer);                     // texture 2: none
    EXPECT_EQ(1, pass[1].texArray);
    EXPECT_TRUE(log.Saw(L"Material layer 1 transform index 3 outside 1 transforms."));
    EXPECT_TRUE(log.Saw(L"Material layer 1 texture 2 outside 0 textures."));

    // The shader chunk comes back in place; other chunks by their id.
    unsigned transformCount;
    const int* transforms;
    uint32_t flags;
    const uint8_t* dx9s = static_cast<const uint8_t*>(
        GrDdiMaterialGetShader(info.shaderId, ZMAT_CHUNK_DX9S, &flags, &transformCount, &transforms));
    ASSERT_TRUE(dx9s);
    // The pointer is to the start of the chunk, its four-byte id included, and not to the data
    // after the header. The id has no terminating zero, hence memcmp with a length.
    EXPECT_EQ(0, memcmp("DX9S", dx9s, 4));
    ASSERT_EQ(1u, transformCount);
    EXPECT_EQ(42, transforms[0]);
    EXPECT_FALSE(GrDdiMaterialGetShader(info.shaderId, ZMAT_FOURCC('N', 'O', 'N', 'E'), nullptr, nullptr, nullptr));
}

// Too few transforms make the material invalid, since the layers could index entries the caller
// did not give. Too many are logged and otherwise accepted, and an exact match is silent.
TEST_F(GrMat, MaterialFileParametersAgainstTheCaller) {
    TestLogLines log;
    ZmatGrmt grmt;
    grmt.textureCount = 0;
    grmt.texTransformRange = 2;
    std::vector<uint8_t> bytes = LayerFile(grmt, {{0, 0, 0xFFFFFFFF, 0, -1}});
    struct {
        std::vector<int> transforms;
        bool valid;
        const wchar_t* message;
    } cases[] = {
        {{1}, false, L"Material (embedded) expected 2 texture transform indices but got 1."},
        {{1, 2, 3}, true, L"Material (embedded) expected 2 texture transform indices but got 3."},
        {{1, 2}, true, nullptr},
    };
    for (auto& k : cases) {
        HGrMaterial m = FromData(bytes, k.transforms);
        EXPECT_EQ(k.valid, IGrMaterialIsValid(IGrMaterialResolve(m)));
        // An invalid material reports 0 even though nothing is left to load, so a caller that
        // waits for 1 would wait without end.
        EXPECT_EQ(k.valid ? 1u : 0u, GrMaterialIsLoaded(m));
        if (k.message) {
            EXPECT_TRUE(log.Saw(k.message));
        }
    }

    // Chunks that fail are not used: a missing GRMT makes the material
    // invalid, a damaged GRSN gives the default pass.
    HGrMaterial noParams = FromData(ZmatFile({ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, -1}})}));
    EXPECT_FALSE(IGrMaterialIsValid(IGrMaterialResolve(noParams)));
    std::vector<uint8_t> damaged = ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, -1}});
    ZmatPatch(damaged, 12, (uint32_t)-100);
    // FromData passes no transforms below. With the range left at 2 the material would be invalid
    // for that reason, and the effect of the damaged layer chunk could not be seen.
    grmt.texTransformRange = 0;
    HGrMaterial noLayers = FromData(ZmatFile({ZmatGrmtChunk(grmt), damaged}));
    EXPECT_TRUE(IGrMaterialIsValid(IGrMaterialResolve(noLayers)));
    // Starts at 1 so that the 0 expected below must come from the call. A result of 0 does not
    // mean an empty pass: the default stage and its terminator are still written.
    uint32_t result = 1;
    std::vector<GrStage> pass = Pass(noLayers, &result);
    EXPECT_EQ(0u, result);
    ASSERT_EQ(2u, pass.size());
    EXPECT_EQ(0x10u, pass[0].argFlags);
    EXPECT_EQ(16u, pass[0].alphaOp);
    EXPECT_EQ(GR_TEXOPS, pass[1].alphaOp);

    // A material without passes is not sent for validation.
    HGrDevice device = static_cast<HGrDevice>(HandleCreate(BareDevice(), "HGrDevice", HandleKey("grdv")));
    EXPECT_FALSE(GrDeviceValidateMaterial(device, noParams));
    EXPECT_TRUE(GrRecords(m_bare[0], GR_QUEUE_RENDER).empty());
    // A material made while the frame is being drawn (a model whose file
    // arrived meanwhile) is checked all the same: what was queued goes out
    // first and the sub-frame closes, without a refusal.
    {
        AssertCapture capture;
        const unsigned black = 0;
        // The clear opens the frame and the sub-frame, which puts the device in the state of being
        // in the middle of drawing.
        GrDeviceClear(device, DDI_CLEAR_DEPTH, &black);
        EXPECT_TRUE(m_bare[0]->InSubFrame());
        // The verdict is not checked, only the device's state afterwards. noLayers is used because
        // it has a pass to validate; noParams would be turned away before the device is touched.
        GrDeviceValidateMaterial(device, noLayers);
        EXPECT_EQ(0u, capture.count());
        EXPECT_FALSE(m_bare[0]->InSubFrame());
        EXPECT_TRUE(m_bare[0]->InFrame());
    }
    HandleClose(device);
}

// Material files from disk and from the default archive, which must be in
// place before the test's context.
class GrMatFiles : public GrMat {
protected:
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the archive
    // outlasts everything the fixtures do in between.
    TestDefaultArchive m_archive;
};

TEST_F(GrMatFiles, MaterialFilesLoadOverFrames) {
    TempDir dir;
    ZmatGrmt grmt;
    grmt.textureCount = 0;
    grmt.sortCode = 7;                                   // → 10
    grmt.flags = 0x80;
    std::wstring good = dir.file(L"good.zmat");
    WriteBytes(good, LayerFile(grmt, {{3, 0, 0xFFFFFFFF, 0, -1}}));
    std::vector<uint8_t> wrong = LayerFile(grmt, {});
    // One changed byte at the very start is enough to spoil the file's signature; the rest of the
    // image stays well formed.
    wrong[0] = 'Q';
    std::wstring bad = dir.file(L"bad.zmat");
    WriteBytes(bad, wrong);

    TestLogLines log;
    HGrDevice device = static_cast<HGrDevice>(HandleCreate(BareDevice(), "HGrDevice", HandleKey("grdv")));
    HGrMaterial a = Keep(GrMaterialCreateFromFile(good.c_str(), 0, nullptr, 0, nullptr, 0));
    HGrMaterial b = Keep(GrMaterialCreateFromFile(good.c_str(), 0, nullptr, 0, nullptr, 0));
    ASSERT_TRUE(a && b);
    // Two creations from the same path with equal arguments share a record, so the file needs
    // loading once for both.
    EXPECT_EQ(IGrMaterialResolve(a), IGrMaterialResolve(b));
    // Until resolved a file material sorts as opaque.
    for (int frame = 0; frame < 50; ++frame)
        GrDeviceEndFrame(device);
    // The values are read after 50 frame ends, an ample number of steps for one small file. Which
    // frame completes the load is left open.
    Info info = GetInfo(a);
    EXPECT_EQ(10u, info.sortOrder);
    EXPECT_TRUE(info.shaderFlags & GR_SHADERFLAG_TRANSLUCENT);
    EXPECT_EQ(2u, Pass(a).size());

    // A material file in the archive, by its pseudo-path.
    wchar_t stored[4];
    ArchiveFileIdToPath(0x2345, stored);
    // Where no default archive can be had this block is skipped, and the rest of the test still
    // runs.
    if (m_archive.available()) {
        HFile file = FileOpenInArchive(nullptr, 0x2345, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(file);
        std::vector<uint8_t> bytes = LayerFile(grmt, {{0, 0, 0xFFFFFFFF, 0, -1}, {13, 0, 0xFFFFFFFF, 0, -1}});
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        // The file is closed before the material is created from it, so the loader finds the
        // finished entry and not one still open for writing.
        HandleClose(file);
        HGrMaterial fromArchive = Keep(GrMaterialCreateFromFile(stored, 0, nullptr, 0, nullptr, 0));
        GrDeviceEndFrame(device);
        EXPECT_TRUE(IGrMaterialIsValid(IGrMaterialResolve(fromArchive)));
        EXPECT_EQ(3u, Pass(fromArchive).size());
    }

    // Missing disk file: logged, invalid; a missing archive file: silent.
    std::wstring missing = dir.file(L"missing.zmat");
    HGrMaterial m = Keep(GrMaterialCreateFromFile(missing.c_str(), 0, nullptr, 0, nullptr, 0));
    // No frame end lies between the creation and this check, so asking for validity has to give a
    // settled answer at once.
    EXPECT_FALSE(IGrMaterialIsValid(IGrMaterialResolve(m)));
    EXPECT_TRUE(log.Saw((L"Material '" + missing + L"' file not found").c_str()));
    wchar_t pseudo[4];
    ArchiveFileIdToPath(0x123456, pseudo);
    // Marks where the lines of the archive case begin. The disk case above has already logged the
    // same words, so searching the whole log would find them.
    size_t before = log.lines.size();
    HGrMaterial archived = Keep(GrMaterialCreateFromFile(pseudo, 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(IGrMaterialIsValid(IGrMaterialResolve(archived)));
    log.Saw(L"");
    for (size_t i = before; i < log.lines.size(); ++i)
        EXPECT_EQ(std::wstring::npos, log.lines[i].find(L"file not found")) << i;
    wchar_t* printable = FileNameFromPath(pseudo);
    EXPECT_STREQ(L"0x123456", printable);
    // The readable name is allocated for the caller, who frees it with MemFree.
    MemFree(printable);

    // A file that is not a material file: its message, and invalid.
    HGrMaterial wrongFile = Keep(GrMaterialCreateFromFile(bad.c_str(), 0, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(IGrMaterialIsValid(IGrMaterialResolve(wrongFile)));
    EXPECT_TRUE(log.Saw((L"Failed to load material from '" + bad + L"': Incorrect signature").c_str()));
    HandleClose(device);
}

TEST_F(GrMat, CallbackTableSlots) {
    const unsigned slots[] = {GR_DDI_MATERIAL_GET_TEXTURES, GR_DDI_MATERIAL_GET_PASS,      GR_DDI_MAT_CONST_LOOKUP,
                              GR_DDI_MAT_CONST_GET_NAME,    GR_DDI_MATERIAL_GET_SHADER,    GR_DDI_PIXEL_PROGRAM_GET_DATA,
                              GR_DDI_VERTEX_PROGRAM_GET_DATA, GR_DDI_MATERIAL_IS_BINARY};
    for (unsigned slot : slots)
        EXPECT_TRUE(g_grDdiCallbacks.proc[slot]) << slot;
    HGrMaterial m = Layers({0});
    // Starts at a value other than 0, so the expected 0 shows that the callback writes the count
    // even when the set has no textures.
    unsigned count = 5;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(GetInfo(m).setId, &count, &ids);
    EXPECT_EQ(0u, count);
}

TEST_F(GrMat, TexturesOfMaterials) {
    std::vector<uint32_t> pixels(16 * 16, 0xFF808080);
    void* levels[1] = {pixels.data()};
    HGrTexture textures[4];
    for (HGrTexture& t : textures) {
        t = GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 1, 0);
        ASSERT_TRUE(t);
    }

    // A material file naming 3 textures: 2 make it invalid, 4 log the count
    // and stay valid.
    TestLogLines log;
    ZmatGrmt grmt;
    grmt.textureCount = 3;
    // Bits 0 and 2 name textures 0 and 2 as those used at shader quality 1. The used count of 2
    // further down comes from this mask, not from the 4 textures given.
    grmt.texUseMask[1] = 0x5;
    std::vector<uint8_t> bytes = LayerFile(grmt, {{0, 0, 0xFFFFFFFF, 0, 2}});
    HGrMaterial two = Keep(GrMaterialCreateFromData((unsigned)bytes.size(), bytes.data(), 2, textures, 0, nullptr, 0));
    EXPECT_FALSE(IGrMaterialIsValid(IGrMaterialResolve(two)));
    EXPECT_TRUE(log.Saw(L"Material expected 3 textures but got 2."));
    HGrMaterial four =
        Keep(GrMaterialCreateFromData((unsigned)bytes.size(), bytes.data(), 4, textures, 0, nullptr, 0));
    EXPECT_TRUE(IGrMaterialIsValid(IGrMaterialResolve(four)));
    EXPECT_TRUE(log.Saw(L"Material expected 3 textures but got 4."));
    // The GRSN layer's texture 2 is the third texture of the set.
    std::vector<GrStage> pass = Pass(four);
    ASSERT_EQ(2u, pass.size());
    EXPECT_EQ(2, pass[0].texLayer);

    // The set's ids go to the back end; the used-texture record takes the
    // textures of the shader quality's mask.
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(GetInfo(four).setId, &count, &ids);
    // The set keeps all four textures of the caller, although the file asked for three.
    ASSERT_EQ(4u, count);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(textures[i])), ids[i]);
    GrDevice* device = BareDevice();
    IGrMaterialMarkTexturesUsed(IGrMaterialResolve(four), device->m_id, 1, 0);
    EXPECT_EQ(2u, GrIdGetUsedCount(device->m_id));

    // Layer materials: the textures in layer order; waiting for textures
    // makes GrMaterialIsLoaded ask them.
    const unsigned ops[] = {0, 13};
    HGrMaterial layered = Keep(GrMaterialCreate(2, textures, ops, nullptr, nullptr, nullptr,
                                                GR_MATERIAL_WAIT_TEXTURES, 0));
    EXPECT_EQ(1u, GrMaterialIsLoaded(layered));
    GrDdiMaterialGetTextures(GetInfo(layered).setId, &count, &ids);
    EXPECT_EQ(2u, count);
    pass = Pass(layered);
    ASSERT_EQ(3u, pass.size());
    EXPECT_EQ(0, pass[0].texLayer);
    EXPECT_EQ(1, pass[1].texLayer);
    // No layer flags were passed in, so this bit was set while the material was being made.
    EXPECT_EQ(0x1u, pass[1].argFlags);

    // The test's own handles go first, while the layered material is still open, so the count read
    // afterwards depends on the references the material took for itself.
    for (HGrTexture t : textures)
        HandleClose(t);
    // The materials hold their textures.
    GrDdiMaterialGetTextures(GetInfo(layered).setId, &count, &ids);
    EXPECT_EQ(2u, count);
}
