// Items shown alone: stand-alone models of composite items (the entry's own
// model file, the controlled sex's geometry with the other sex as fallback,
// the failures that give the empty model) and interface textures (archive
// streams 1 and 12, the stored form's images expanded, the fallback icon,
// dyed icons, composites without geometry, chunk 4003 of a model file on
// disk with its bounds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/model/mdlquery.h"
#include "qv/char/chardata.h"
#include "qv/composite/compint.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testcompdata.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/engine/model/mdltest.h"

namespace {

enum : unsigned {
    ITEM_TEST_SKELETON = 0x7600,     // + sex
    ITEM_TEST_GEOMETRY = 0x7610,     // + sex
    ITEM_TEST_OWN_MODEL = 0x7620,
    ITEM_TEST_ICON_BOTH = 0x7630,    // streams 1 and 12
    ITEM_TEST_ICON_IMAGE = 0x7631,   // stream 1 only
    ITEM_TEST_ICON_MASK = 0x7632,    // stream 12 only
    ITEM_TEST_ICON_STORED = 0x7633,  // stored form with the images
    ITEM_TEST_ICON_NONE = 0x7634,
    ITEM_TEST_ICON_PLAIN = 0x7635,   // streams 1 and 12, not block-compressed
    ITEM_TEST_FALLBACK = 54560,
};

// Composite ids of ItemTestData.
enum : unsigned {
    ITEM_ID_SKELETON = 1,
    ITEM_ID_BOTH = 2,           // type 16, geometry for both sexes
    ITEM_ID_SEX1 = 3,           // type 15, geometry for sex 1 only
    ITEM_ID_OWN = 4,            // type 14, its own model (file 10)
    ITEM_ID_BODY = 5,           // type 3: no item
    ITEM_ID_DEVELOPMENT = 6,    // type 17, development, geometry for sex 0
    ITEM_ID_NO_SKELETON = 7,    // type 18 of profession 2 (no skeleton there)
    ITEM_ID_NO_GEOMETRY = 8,    // type 19
};

uint32_t ItemTestHeader(unsigned type, unsigned profession, uint32_t bits) {
    return (uint32_t)type << 22 | (uint32_t)profession << 18 | bits;
}

// One race; profession 1 has a skeleton for both sexes, profession 2 none.
std::string ItemTestData() {
    TestCompositeDataWriter w;
    w.lists.resize(11 * 20);
    w.lists[1 * 20 + 1] = {ITEM_ID_SKELETON};
    w.Lists();
    w.Entry(0, {});
    w.Entry(ItemTestHeader(1, 1, 0x1 | 0x20), {ITEM_TEST_SKELETON, ITEM_TEST_SKELETON + 1});
    w.Entry(ItemTestHeader(16, 1, 0x1 | 0x20), {ITEM_TEST_GEOMETRY, ITEM_TEST_GEOMETRY + 1});
    w.Entry(ItemTestHeader(15, 1, 0x20), {ITEM_TEST_GEOMETRY + 1});
    w.Entry(ItemTestHeader(14, 1, 0x400), {ITEM_TEST_OWN_MODEL});
    w.Entry(ItemTestHeader(3, 1, 0x1), {ITEM_TEST_GEOMETRY});
    w.Entry(ItemTestHeader(17, 1, 0x1 | COMPOSITE_HEADER_DEVELOPMENT), {ITEM_TEST_GEOMETRY});
    w.Entry(ItemTestHeader(18, 2, 0x1), {ITEM_TEST_GEOMETRY});
    w.Entry(ItemTestHeader(19, 1, 0), {});
    return w.bytes;
}

// A player composite of a sex without any assets: its model is empty but
// it carries the sex the item models are fitted to.
HComposite ItemTestComposite(unsigned sex) {
    const uint32_t appearance = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) |
                                CharDataAppearancePack(CHAR_SLOT_SEX, sex);
    return CompositeMakeHandle(new CICompositePlayer(0, 0, appearance, nullptr));
}

void ItemTestDefine(uint32_t id, uint32_t fileId, unsigned colour = 57400, uint32_t flags = ITEM_FLAG_COMPOSITE) {
    bool existed = false;
    ItemClient::ItemDefine(ItemCliGetContext(), id, fileId, 2, 0, colour, 0, 0, flags, 1, &existed);
}

std::wstring ItemTestFileName(HModel model) {
    wchar_t name[260] = {0};
    ModelGetFileName(model, name, 260);
    return name;
}

class QvCompositeItemModel : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        const std::string data = ItemTestData();
        ASSERT_TRUE(CompositeParseData(data.data(), (unsigned)data.size()));
        TestMdlFile skeleton;
        skeleton.hasGeometry = false;
        skeleton.skeleton.flags |= 0x1;
        WriteArchive(ITEM_TEST_SKELETON, 2, skeleton.Bytes());
        WriteArchive(ITEM_TEST_SKELETON + 1, 2, skeleton.Bytes());
        for (unsigned file : {(unsigned)ITEM_TEST_GEOMETRY, ITEM_TEST_GEOMETRY + 1u, (unsigned)ITEM_TEST_OWN_MODEL}) {
            TestMdlFile part = Drawable();
            if (file != ITEM_TEST_OWN_MODEL)
                part.hasSkeleton = false;
            WriteArchive(file, 2, part.Bytes());
        }
    }
    void TearDown() override {
        CompositeSetControlledPlayer(nullptr);
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
        MdlModelTest::TearDown();
    }
    void Controlled(unsigned sex) {
        HComposite c = ItemTestComposite(sex);
        CompositeSetControlledPlayer(c);
        HandleClose(c);
    }
};

}  // namespace

// The model of each kind of item for a controlled character of sex 0 and of
// sex 1: the entry's own file, the sex's geometry on its skeleton, the
// other sex's when the sex has none; the failures give the empty model and
// their log line.
TEST_F(QvCompositeItemModel, ModelsBySexAndTheirFailures) {
    const std::wstring skeleton0 = ArchiveName(ITEM_TEST_SKELETON), skeleton1 = ArchiveName(ITEM_TEST_SKELETON + 1);
    const struct {
        unsigned sex, compositeId;
        std::wstring file;          // the model's file; empty: the empty model
        const wchar_t* logged;
    } cases[] = {
        {0, ITEM_ID_BOTH, skeleton0, nullptr},
        {1, ITEM_ID_BOTH, skeleton1, nullptr},
        {0, ITEM_ID_SEX1, skeleton1, nullptr},       // sex and skeleton switch
        {1, ITEM_ID_SEX1, skeleton1, nullptr},
        {0, ITEM_ID_OWN, ArchiveName(ITEM_TEST_OWN_MODEL), nullptr},
        {0, ITEM_ID_DEVELOPMENT, skeleton0, nullptr},
        {0, ITEM_ID_BODY, L"", L"CICompositePlayer::CreateItemModel(): Composite id 5 is not an item."},
        {0, 999, L"", L"CICompositePlayer::CreateItemModel(): Composite id 999 is not an item."},
        {0, ITEM_ID_NO_GEOMETRY, L"", L"CICompositePlayer::CreateItemModel(): No geometry defined for composite id 8."},
        {0, ITEM_ID_NO_SKELETON, L"", L"Composite: Failed to find skeleton for composite item 7"},
    };
    unsigned itemId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << " composite " << c.compositeId);
        Controlled(c.sex);
        ItemTestDefine(++itemId, c.compositeId);
        TestLogLines log;
        AssertCapture asserts;
        const MathVec3 at = {10, 20, 0};
        HModel model = CompositeCreateItemModel(itemId, &at);
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(c.file, ItemTestFileName(model));
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged));
        }
        EXPECT_EQ(0u, asserts.count());
        HandleClose(model);
    }
    // Not a composite item: an assertion of the caller's mistake, no model.
    ItemTestDefine(++itemId, ITEM_TEST_OWN_MODEL, 57400, 0);
    AssertCapture asserts;
    EXPECT_EQ(nullptr, CompositeCreateItemModel(itemId, nullptr));
    EXPECT_TRUE(asserts.saw("ItemCliGetData(itemId).flags & ITEM_FLAG_COMPOSITE"));
}

// The geometry lookup does not fall back to the other sex.
TEST_F(QvCompositeItemModel, GeometryLookupHasNoFallback) {
    Controlled(0);
    TestLogLines log;
    EXPECT_EQ((unsigned)ITEM_TEST_GEOMETRY, CompositeGetItemGeometry(ITEM_ID_BOTH));
    EXPECT_EQ((unsigned)ITEM_TEST_OWN_MODEL, CompositeGetItemGeometry(ITEM_ID_OWN));
    EXPECT_EQ(0u, CompositeGetItemGeometry(ITEM_ID_SEX1));
    EXPECT_TRUE(log.Saw(L"CICompositePlayer::GetCompositeGeometry(): Composite id 3 does not have a geometry file."));
    EXPECT_EQ(0u, CompositeGetItemGeometry(ITEM_ID_BODY));
    EXPECT_TRUE(log.Saw(L"CICompositePlayer::GetCompositeGeometry(): Composite id 5 is not an item."));
    Controlled(1);
    EXPECT_EQ((unsigned)ITEM_TEST_GEOMETRY + 1, CompositeGetItemGeometry(ITEM_ID_SEX1));
}

namespace {

class QvCompositeIcon : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        const std::string data = ItemTestData();
        ASSERT_TRUE(CompositeParseData(data.data(), (unsigned)data.size()));
        Stream(ITEM_TEST_ICON_BOTH, 1, m_image);
        Stream(ITEM_TEST_ICON_BOTH, 12, m_mask);
        Stream(ITEM_TEST_ICON_IMAGE, 1, m_image);
        Stream(ITEM_TEST_ICON_MASK, 12, m_mask);
        Stream(ITEM_TEST_ICON_STORED, 0,
               Chars(TestRiffBytes(5, {{4003, Bytes(m_image)}, {4010, Bytes(m_mask)}})));
        Stream(ITEM_TEST_GEOMETRY, 1, m_image);
        Arrive(ITEM_TEST_FALLBACK, GrTestDdsSolidDxt3(8, 8, 0x0000FF));
        Arrive(ITEM_TEST_FALLBACK + 1, GrTestDdsSolidDxt3(8, 8, 0xFFFFFF));
    }
    void TearDown() override {
        CompositeParseData(nullptr, 0);
        GrTextureTest::TearDown();
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
    static std::string Chars(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
    void Stream(unsigned fileId, unsigned stream, const std::string& bytes) {
        HFile file = FileOpenInArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, file);
        FileWrite(file, bytes.data(), (unsigned)bytes.size());
        HandleClose(file);
    }
    // Level 0's dimensions and a pixel (as ARGB) once the texture is ready.
    Coord2u Dims(HGrTexture t) {
        EXPECT_TRUE(FramesUntilReady(t));
        return GrTestData(t)->m_dims;
    }
    uint32_t Pixel(HGrTexture t, unsigned x, unsigned y) {
        EXPECT_TRUE(FramesUntilReady(t));
        CIGrTexture2dData* data = GrTestData(t);
        void** argb = GrImageAlloc(GR_FORMAT_ARGB_8888, data->m_dims, 1, nullptr);
        GrImageBlt(argb, nullptr, GR_FORMAT_ARGB_8888, data->m_bits, nullptr, data->m_format, data->m_dims, 1, 0);
        const uint32_t pixel = static_cast<const uint32_t*>(argb[0])[y * data->m_dims.x + x] & 0xFFFFFF;
        GrImageFree(argb);
        return pixel;
    }
    // A model file on disk holding chunk 4003 {1, 0, 1, offset} + bytes.
    std::wstring DiskModel(const wchar_t* name, uint32_t offset, const std::string& image, uint8_t type = 2) {
        std::vector<uint8_t> chunk(16);
        const uint32_t header[4] = {1, 0, 1, offset};
        memcpy(chunk.data(), header, 16);
        chunk.insert(chunk.end(), image.begin(), image.end());
        const std::vector<uint8_t> file = TestRiffBytes(type, {{4003, chunk}});
        const std::wstring path = m_dir.file(name);
        WriteDiskFile(path, Chars(file));
        return path;
    }

    // The default archive opened again for reading only: nothing can be
    // written into it any more.
    void ReadOnlyArchive() {
        PropContextSet(nullptr);
        HandleClose(m_archive);
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ, nullptr, nullptr);
        if (m_archive)
            FileSetDefaultArchive(m_archive);
        PropContextSet(m_prop);
        ASSERT_NE(nullptr, m_archive);
    }

    const std::string m_image = GrTestDdsSolidDxt3(16, 16, 0x808080);
    const std::string m_mask = GrTestDdsSolidDxt3(16, 16, 0xFFFFFF);
};

}  // namespace

// Icons of model files: streams 1 and 12; the stored form's images
// expanded into them; the fallback icon (also for a mask without its
// image, which is dropped); an image without a mask stays as it is.
TEST_F(QvCompositeIcon, StreamsStoredFormAndFallback) {
    const struct {
        unsigned fileId;
        bool fallback;
        const wchar_t* logged;
    } cases[] = {
        {ITEM_TEST_ICON_BOTH, false, nullptr},
        {ITEM_TEST_ICON_IMAGE, false, nullptr},
        {ITEM_TEST_ICON_STORED, false, nullptr},
        {ITEM_TEST_ICON_NONE, true, L"LoadUiTexture(): Model (fileId = 0x7634) missing ui texture."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileId);
        TestLogLines log;
        AssertCapture asserts;
        HGrTexture icon = Keep(CompositeLoadFileTexture(c.fileId, 0));
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(c.fallback ? 0x0000FFu : 0x848284u, Pixel(icon, 1, 1));     // 0x808080 in 5-6-5 bits
        EXPECT_EQ(c.fallback ? 8u : 16u, Dims(icon).x);
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged));
        }
        EXPECT_EQ(0u, asserts.count());
    }
    EXPECT_TRUE(ArchiveFileExists(nullptr, ITEM_TEST_ICON_STORED, 1));
    EXPECT_TRUE(ArchiveFileExists(nullptr, ITEM_TEST_ICON_STORED, 12));
}

// A mask whose image cannot be had (the stored form names one, but the
// archive takes no writes, which the file layer reports): the mask is
// dropped and the fallback icon shown, logged, without an assertion of
// its own.
TEST_F(QvCompositeIcon, MaskWithoutImageShowsTheFallback) {
    Stream(ITEM_TEST_ICON_MASK, 0, Chars(TestRiffBytes(5, {{4003, Bytes(m_image)}})));
    ASSERT_NO_FATAL_FAILURE(ReadOnlyArchive());
    TestLogLines log;
    AssertCapture asserts;
    HGrTexture icon = Keep(CompositeLoadFileTexture(ITEM_TEST_ICON_MASK, 0));
    ASSERT_NE(nullptr, icon);
    EXPECT_TRUE(log.Saw(L"LoadUiTexture(): Model (fileId = 0x7632) has a ui mask without its image."));
    EXPECT_TRUE(log.Saw(L"LoadUiTexture(): Model (fileId = 0x7632) missing ui texture."));
    EXPECT_FALSE(ArchiveFileExists(nullptr, ITEM_TEST_ICON_MASK, 1));
    EXPECT_EQ(0x0000FFu, Pixel(icon, 1, 1));
    for (const auto& e : asserts.entries())
        EXPECT_NE(std::string::npos, e.path.find("file.cpp")) << e.expression;
}

// Dyes: 57400 without 0x20000000 is undyed, with it a dye, which rebuilds
// the icon as a 64 x 64 DXT3 of another colour; an image without a mask
// is returned as it is even when dyed.
TEST_F(QvCompositeIcon, DyedIcons) {
    ItemTestDefine(50, ITEM_TEST_ICON_BOTH, 57400, 0);
    HGrTexture plain = Keep(CompositeLoadItemTexture(50));
    EXPECT_EQ(16u, Dims(plain).x);
    const uint32_t plainPixel = Pixel(plain, 4, 4);
    EXPECT_EQ(0x848284u, plainPixel);

    HGrTexture dyed = Keep(CompositeLoadFileTextureSized(ITEM_TEST_ICON_BOTH, 0, 57400, 0));
    EXPECT_EQ(64u, Dims(dyed).x);
    EXPECT_EQ(64u, Dims(dyed).y);
    EXPECT_EQ((unsigned)GR_FORMAT_DXT3, GrTestData(dyed)->m_format);
    EXPECT_NE(plainPixel, Pixel(dyed, 4, 4));

    HGrTexture unmasked = Keep(CompositeLoadFileTextureSized(ITEM_TEST_ICON_IMAGE, 0, 57400, 0));
    EXPECT_EQ(16u, Dims(unmasked).x);
    EXPECT_EQ(plainPixel, Pixel(unmasked, 4, 4));
}

// Icon files are outside data: a dyed icon whose image and mask are not
// block-compressed (bitmaps, here) is rebuilt all the same, without an
// assertion of the image library's blit (the mask's alpha, which no
// routine moves into a bitmap, is left out with a log line).
TEST_F(QvCompositeIcon, DyedIconOfAnUncompressedImage) {
    Stream(ITEM_TEST_ICON_PLAIN, 1, GrTestSolidBmp(16, 16, 0x808080));
    Stream(ITEM_TEST_ICON_PLAIN, 12, GrTestSolidBmp(16, 16, 0xFFFFFF));
    TestLogLines log;
    AssertCapture asserts;
    HGrTexture plain = Keep(CompositeLoadFileTexture(ITEM_TEST_ICON_PLAIN, 0));
    HGrTexture dyed = Keep(CompositeLoadFileTextureSized(ITEM_TEST_ICON_PLAIN, 0, 57400, 0));
    EXPECT_EQ(16u, Dims(plain).x);
    EXPECT_EQ(64u, Dims(dyed).x);
    EXPECT_NE(Pixel(plain, 4, 4), Pixel(dyed, 4, 4));
    EXPECT_TRUE(log.Saw(L"ProcessBlt(): no blit from format"));     // the mask's alpha
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " at " << e.path << ":" << e.line;
}

// Composite items: the icon of the controlled sex's geometry file; a
// composite without geometry for that sex is a white 4 x 4.
TEST_F(QvCompositeIcon, CompositeItemIcons) {
    ItemTestDefine(60, ITEM_ID_BOTH);
    ItemTestDefine(61, ITEM_ID_SEX1);
    HGrTexture both = Keep(CompositeLoadItemTexture(60));
    EXPECT_EQ(0x848284u, Pixel(both, 1, 1));
    TestLogLines log;
    HGrTexture white = Keep(CompositeLoadItemTexture(61));
    EXPECT_TRUE(log.Saw(L"LoadUiTexture(): Composite 3 does not have geometry."));
    EXPECT_EQ(4u, Dims(white).x);
    EXPECT_EQ(0xFFFFFFu, Pixel(white, 1, 1));
}

// Chunk 4003 of a model file on disk: its header's bounds, undecodable
// bytes and other containers; nothing asserts.
TEST_F(QvCompositeIcon, DiskModelInterfaceImage) {
    const std::string bmp = GrTestSolidBmp(8, 8, 0x00FF00);
    const struct {
        const wchar_t* name;
        uint32_t offset;
        std::string image;
        uint8_t type;
        unsigned width;             // 0: no image
    } cases[] = {
        {L"valid.mdl", 16, bmp, 2, 8},
        {L"type5.mdl", 16, bmp, 5, 8},
        {L"offset15.mdl", 15, bmp, 2, 0},
        {L"pastend.mdl", 16 + (uint32_t)bmp.size() + 1, bmp, 2, 0},
        {L"atend.mdl", 16 + (uint32_t)bmp.size(), bmp, 2, 4},       // nothing to decode: the stand-in
        {L"garbage.mdl", 16, std::string(40, 'x'), 2, 4},
        {L"type1.mdl", 16, bmp, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        AssertCapture asserts;
        const std::wstring path = DiskModel(c.name, c.offset, c.image, c.type);
        HGrTexture image = reinterpret_cast<HGrTexture>(1), mask = reinterpret_cast<HGrTexture>(1);
        LoadModelUiImage(path.c_str(), &image, 0x70, &mask, 2);
        EXPECT_EQ(nullptr, mask);
        if (!c.width) {
            EXPECT_EQ(nullptr, image);
        } else {
            ASSERT_NE(nullptr, image);
            Keep(image);
            EXPECT_EQ(c.width, Dims(image).x);
        }
        EXPECT_EQ(0u, asserts.count());
    }
    HGrTexture none = reinterpret_cast<HGrTexture>(1);
    LoadModelUiImage(m_dir.file(L"missing.mdl").c_str(), &none, 0x70, nullptr, 2);
    EXPECT_EQ(nullptr, none);
}
