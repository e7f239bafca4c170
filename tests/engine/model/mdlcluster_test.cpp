// Cluster geometry: which files qualify for instancing (one geoset, one
// material drawn with op 7), the failure and culling log lines, and the
// textures shared by name, ignoring case, only within one folder.
#include "engine/model/mdlcluster.h"

#include "base/rtl/handle.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlCluster : public MdlModelTest {
protected:
    // One triangle whose single layered material draws texture `texture`
    // with op 7; culling off unless told otherwise.
    static TestMdlFile Plant(const wchar_t* texture, bool noCulling = true) {
        TestMdlFile f;
        f.textures = {texture};
        TestMdlLayeredMtl mtl;
        // Bit 0x1 of the material turns culling off. A file without it still qualifies, but the
        // call logs a line about it.
        mtl.flags = noCulling ? 0x1 : 0;
        TestMdlLayer l;
        l.stageOp = 4;                  // texture op 7
        mtl.layers.push_back(l);
        f.geometry.layered = {mtl};
        f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
        return f;
    }
    std::wstring Put(const wchar_t* name, const TestMdlFile& f) { return WriteDisk(name, f.Bytes()); }

    // Owns the handles of one call and closes them at the end of the test. Run fills every slot
    // with a dummy value of 1 first, so the call has to overwrite each slot, with a handle or with
    // null, before this destructor runs.
    struct Result {
        std::vector<HGrGeoset> geosets;
        std::vector<HGrTexture> textures;
        std::vector<uint32_t> indices, flags;
        // Differs from every count the tests expect, so a call that never writes the count is
        // noticed.
        uint32_t textureCount = 99;
        ~Result() {
            for (HGrGeoset g : geosets)
                HandleCloseSafe(g);
            for (HGrTexture t : textures)
                HandleCloseSafe(t);
        }
    };
    // The names are pointers into the strings of files, which must stay unchanged until the call
    // returns. All arrays have one slot per file, enough for textures too, as a file adds at most
    // one.
    static void Run(const std::vector<std::wstring>& files, Result* r) {
        std::vector<const wchar_t*> names;
        for (const std::wstring& f : files)
            names.push_back(f.c_str());
        size_t n = files.size();
        // The dummies 1 and 77 make an untouched slot differ from the null or 0 that the call must
        // write for a failed file.
        r->geosets.assign(n, reinterpret_cast<HGrGeoset>(1));
        r->textures.assign(n, reinterpret_cast<HGrTexture>(1));
        r->indices.assign(n, 77);
        r->flags.assign(n, 77);
        ModelGetClusterInfo((uint32_t)n, names.data(), r->geosets.data(), &r->textureCount, r->indices.data(),
                            r->textures.data(), r->flags.data());
    }
};

TEST_F(MdlCluster, TexturesSharedWithinAFolderAndFailuresLogged) {
    CreateDirectoryW(m_dir.file(L"a").c_str(), nullptr);
    CreateDirectoryW(m_dir.file(L"b").c_str(), nullptr);
    TestMdlFile twoGeosets = Plant(L"leaf.dds");
    twoGeosets.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    TestMdlFile blended = Plant(L"leaf.dds");
    // The layer still uses op 7, but these two flag bits alone disqualify the file.
    blended.geometry.layered[0].layers[0].flags = 0x1 | 0x4;
    std::vector<std::wstring> files = {
        Put(L"a\\one.mdl", Plant(L"Leaf.dds")),
        Put(L"a\\two.mdl", Plant(L"LEAF.DDS", false)),
        Put(L"a\\double.mdl", twoGeosets),
        m_dir.file(L"a\\absent.mdl"),
        Put(L"b\\three.mdl", Plant(L"leaf.dds")),
        Put(L"a\\blended.mdl", blended),
        Put(L"a\\bark.mdl", Plant(L"bark.dds")),
    };
    MdlLogLines log;
    Result r;
    Run(files, &r);

    // Leaf.dds and LEAF.DDS in folder a are one texture, leaf.dds in folder b is a second one
    // despite its equal name, and bark.dds is the third.
    EXPECT_EQ(3u, r.textureCount);
    const struct {
        bool geoset;
        // Failed files get index 0, which is also the number of the first texture, so only a null
        // geoset tells a failure. Texture numbers follow the order of first use and skip failed
        // files: b\three.mdl gets 1 after two failures.
        uint32_t index;
    } want[] = {{true, 0}, {true, 0}, {false, 0}, {false, 0}, {true, 1}, {false, 0}, {true, 2}};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(want[i].geoset, r.geosets[i] != nullptr) << i;
        EXPECT_EQ(want[i].index, r.indices[i]) << i;
    }
    // Textures are packed at the front of the array, one per distinct texture, and the slots
    // behind them are cleared.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(nullptr, r.textures[i]) << i;
    for (size_t i = 3; i < files.size(); ++i)
        EXPECT_EQ(nullptr, r.textures[i]) << i;
    EXPECT_NE(r.textures[0], r.textures[1]);
    // Geosets of one file would be duplicates of one object; these are
    // handles of each file's own.
    EXPECT_NE(reinterpret_cast<HandleRec*>(r.geosets[0])->object, reinterpret_cast<HandleRec*>(r.geosets[1])->object);

    EXPECT_TRUE(log.saw(L"Model: GetClusterInfo failed on '"));
    EXPECT_TRUE(log.saw(L"double.mdl' (undefined)"));
    EXPECT_TRUE(log.saw(L"blended.mdl' (undefined)"));
    EXPECT_TRUE(log.saw(L"two.mdl' doesn't use GR_MATERIAL_DISABLE_CULLING"));
    EXPECT_FALSE(log.saw(L"one.mdl' doesn't use"));

    // Nothing is left loaded by the call.
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, files[0].c_str()));
}

// Each file breaks another condition: a binary material beside the layered one, a slot code, a
// stage op of 0 in place of 4, and a file that does not exist. With no texture to hand out, the
// count must be 0 and every slot cleared.
TEST_F(MdlCluster, NoValidFileGivesNoTextures) {
    TestMdlFile binaryAndLayered = Plant(L"x.dds");
    binaryAndLayered.geometry.binary.push_back(TestMdlBinaryMtl());
    TestMdlFile slots = Plant(L"x.dds");
    slots.geometry.slotCodes = 1;
    TestMdlFile wrongOp = Plant(L"x.dds");
    wrongOp.geometry.layered[0].layers[0].stageOp = 0;
    std::vector<std::wstring> files = {Put(L"m1.mdl", binaryAndLayered), Put(L"m2.mdl", slots),
                                       Put(L"m3.mdl", wrongOp), m_dir.file(L"none.mdl")};
    Result r;
    Run(files, &r);
    EXPECT_EQ(0u, r.textureCount);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(nullptr, r.geosets[i]) << i;
        EXPECT_EQ(nullptr, r.textures[i]) << i;
        EXPECT_EQ(0u, r.indices[i]) << i;
    }
}

}  // namespace
