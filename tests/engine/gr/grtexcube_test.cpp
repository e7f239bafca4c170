// Cube textures: creation from faces, DDS cube maps loaded over frames and
// shared per file, the transparent placeholder with each failure's
// message, and the face conversion the back end reads them through.  DDS
// fixtures come from the tests' own writer.
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grtex.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// Runs cube textures through the 2-D tests' fixture, adding what cube handles need. Tests create
// cubes from files or from bits, keep the handles for closing at the end, and inspect the data
// object behind them by face and level. File loads advance by stepping frames or complete at once
// when GetDesc asks for the description. Failures are read from the log, refused arguments from
// captured assertions.
class GrTextureCube : public GrTextureTest {
protected:
    // Cube handles are closed first, while everything the base fixture set up is still there; its
    // own teardown comes last.
    void TearDown() override {
        for (HGrTextureCube c : m_cubes)
            HandleClose(c);
        m_cubes.clear();
        GrTextureTest::TearDown();
    }
    // A null handle is passed through but not stored, so teardown closes only real handles and the
    // caller can still test the result.
    HGrTextureCube KeepCube(HGrTextureCube c) {
        if (c)
            m_cubes.push_back(c);
        return c;
    }
    // Cube and 2-D handles lead to the same texture object type, so the handle is reinterpreted to
    // look it up. The downcast is unchecked and holds only for textures made as cubes.
    static CIGrTextureCubeData* Data(HGrTextureCube c) {
        return static_cast<CIGrTextureCubeData*>(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(c))->m_data);
    }
    std::vector<HGrTextureCube> m_cubes;
};

// Indexed by face. The six colours all differ, so a face stored or read in the wrong place shows
// up.
const uint32_t FACE_COLORS[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

// The index counts 32-bit units from the start of the level, not pixels in general: for a
// compressed format it lands inside a block.
uint32_t Pixel(const CIGrTextureCubeData* data, unsigned face, unsigned level, unsigned index) {
    return static_cast<const uint32_t*>(data->m_bits[face][level])[index];
}

} // namespace

TEST_F(GrTextureCube, CubeMapFilesLoadOverFramesAndAreSharedPerFile) {
    const std::wstring path = m_dir.file(L"sky.dds");
    WriteDiskFile(path, GrTestDdsCube(8, FACE_COLORS));
    HGrTextureCube a = KeepCube(GrTextureCubeCreateFromFile(path.c_str(), 0));
    // The flags differ from the first request, but high priority is not part of what tells files
    // apart, so both handles get one texture.
    HGrTextureCube b = KeepCube(GrTextureCubeCreateFromFile(path.c_str(), GR_TEXTURE_HIGH_PRIORITY));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(a)),
              IGrTextureFromHandle(reinterpret_cast<HGrTexture>(b)));
    CIGrTextureCubeData* data = Data(a);
    EXPECT_EQ(data->GetType(), (unsigned)DDI_TEXTURE_CUBE);
    EXPECT_TRUE(data->GetFlags() & GR_TEXTURE_HIGH_PRIORITY);   // the later request's flags are added

    ASSERT_TRUE(WaitUntil([&] {
        Frames(10);
        return data->IsReady();
    }));
    EXPECT_EQ(data->m_valid, 1u);
    EXPECT_EQ(data->m_format, (unsigned)GR_FORMAT_ARGB_8888);
    EXPECT_EQ(data->m_dims.x, 8u);
    // An edge of 8 gives levels of 8, 4, 2 and 1.
    EXPECT_EQ(data->m_levels, 4u);                 // the chain is generated per face
    for (unsigned face = 0; face < 6; ++face) {
        // Index 63 is the last pixel of the 8 x 8 level, and level 3 is the single pixel at the
        // end of the chain. Together they show that each face was filled and reduced from its own
        // colour.
        EXPECT_EQ(Pixel(data, face, 0, 63), FACE_COLORS[face]) << face;
        EXPECT_EQ(Pixel(data, face, 3, 0), FACE_COLORS[face]) << face;
    }
    // A mip-less request is a file of its own.
    HGrTextureCube flat = KeepCube(GrTextureCubeCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIPMAPS));
    EXPECT_NE(Data(flat), data);
    Coord2u dims{};
    unsigned levels = 0, flags = 0;
    Data(flat)->GetDesc(&dims, &levels, &flags);   // completes the load now
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(dims.x, 8u);
}

TEST_F(GrTextureCube, FailedFilesGiveATransparentCubeAndTheirMessage) {
    // One face and no cube flag make a valid DDS file that is still refused, since a cube needs
    // all six faces.
    std::vector<GrTestDdsFace> plain(1);
    plain[0].levels.push_back(GrTestDdsLevel(8, 8, 0xFFFFFFFF));
    const uint32_t colors[6] = {};
    std::vector<GrTestDdsFace> tall(6);
    for (GrTestDdsFace& face : tall)
        face.levels.push_back(GrTestDdsLevel(8, 16, 0xFFFFFFFF));
    const struct {
        const wchar_t* name;
        std::string contents;   // empty: no file
        const wchar_t* message;
    } cases[] = {
        {L"missing.dds", "", L"file not found"},
        {L"flat.dds", GrTestDds(8, 8, false, false, plain), L"format unrecognized"},
        {L"text.dds", "not an image at all", L"format unrecognized"},
        {L"tiny.dds", GrTestDdsCube(2, colors), L"dimensions too small"},
        {L"odd.dds", GrTestDdsCube(12, colors), L"dimensions not a power of two"},
        {L"tall.dds", GrTestDds(8, 16, false, true, tall), L"format unrecognized"},     // faces must be square
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name, k.name + wcslen(k.name)));
        const std::wstring path = m_dir.file(k.name);
        if (!k.contents.empty())
            WriteDiskFile(path, k.contents);
        // Created before the request so that a message logged during creation is caught as well.
        TestLogLines log;
        HGrTextureCube cube = KeepCube(GrTextureCubeCreateFromFile(path.c_str(), 0));
        ASSERT_NE(cube, nullptr);
        CIGrTextureCubeData* data = Data(cube);
        Coord2u dims{};
        unsigned levels = 0, flags = 0;
        // Each pass asks for the description, which pushes the load on, and then steps ten frames,
        // so one loop serves missing and unreadable files alike.
        ASSERT_TRUE(WaitUntil([&] {
            data->GetDesc(&dims, &levels, &flags);
            Frames(10);
            return data->IsReady();
        }));
        EXPECT_TRUE(log.Saw((L"Cube texture '" + path).c_str()));
        EXPECT_TRUE(log.Saw(k.message));
        EXPECT_EQ(data->m_valid, 0u);
        EXPECT_EQ(data->m_format, (unsigned)GR_FORMAT_DXT1);
        EXPECT_EQ(data->m_dims.x, 4u);
        EXPECT_EQ(data->m_levels, 3u);
        // The placeholder is DXT1, so Pixel returns the first four bytes of a block, its two end
        // colours, and not a pixel value. Each face needs its own block.
        for (unsigned face = 0; face < 6; ++face)
            EXPECT_EQ(Pixel(data, face, 0, 0), 0xFFFFFFFFu) << face;   // transparent block
    }
}

TEST_F(GrTextureCube, FacesFromBitsAndWhatTheBackEndReads) {
    std::vector<std::vector<uint32_t>> store;
    void* tables[6][1];
    void** faces[6];
    // Growing the outer vector may move the inner ones, but a moved vector keeps its heap buffer,
    // so the pointers already stored in the tables stay valid.
    for (unsigned f = 0; f < 6; ++f) {
        store.emplace_back(4 * 4, FACE_COLORS[f]);
        tables[f][0] = store.back().data();
        faces[f] = tables[f];
    }
    // One level per face is handed in, and the chain is completed to 4, 2 and 1.
    HGrTextureCube cube = KeepCube(GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 1, 0));
    ASSERT_NE(cube, nullptr);
    CIGrTextureCubeData* data = Data(cube);
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(data->m_levels, 3u);
    const unsigned id = data->m_id;
    EXPECT_EQ(DdiTextureGetType(id), (unsigned)DDI_TEXTURE_CUBE);

    // Face 4, level 1, converted to ARGB 4444 at a pitch of 8 bytes.
    uint16_t dest[2 * 4] = {};
    // Face 4 is 0xFF00FFFF, so four bits per channel give 0xF0FF. Level 1 is 2 x 2 and a row takes
    // four entries of the array: the pixels land at 0, 1, 4 and 5, while 2 and 3 are padding.
    DdiTextureCubeBlt(id, 4, dest, GR_FORMAT_ARGB_4444, 8, 1);
    EXPECT_EQ(dest[0], 0xF0FFu);
    EXPECT_EQ(dest[5], 0xF0FFu);
    EXPECT_EQ(dest[2], 0u);                        // past the row: untouched

    // Precondition failures are assertions and make nothing.
    AssertCapture capture;
    EXPECT_EQ(GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 1, GR_TEXTURE_ENABLE_MODIFICATION),
              nullptr);
    // 4 x 12 fails the power-of-two check, whereas the 4 x 8 tried later passes it and is stopped
    // only by the rule that faces are square.
    EXPECT_EQ(GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, Coord2u{4, 8 + 4}, 1, 0), nullptr);
    // The name need not exist, because the cursor flag alone makes the request fail.
    EXPECT_EQ(GrTextureCubeCreateFromFile(L"x.dds", GR_TEXTURE_CURSOR), nullptr);
    EXPECT_TRUE(capture.saw("!(flags & GR_TEXTURE_ENABLE_MODIFICATION)"));
    EXPECT_TRUE(capture.saw("!CIGrTextureCubeData::CheckDimsError(dims)"));
    EXPECT_EQ(GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, Coord2u{4, 8}, 1, 0), nullptr);
    EXPECT_TRUE(capture.saw("dims.x == dims.y"));
    EXPECT_TRUE(capture.saw("!(flags & GR_TEXTURE_CURSOR)"));
    // Cube data is never duplicated: copy on write leaves it as it is.
    IGrTextureMakeUnique(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(cube)));
    EXPECT_EQ(Data(cube), data);
}
