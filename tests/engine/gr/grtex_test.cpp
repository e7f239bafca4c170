// 2-D textures: creation, lazy loading from disk and archive files spread
// over frames, sharing per (name, mip variant), owners and copy on write,
// the change records the back end receives, and the callbacks it reads a
// texture through.  Image files come from a small BMP writer here,
// independent of the library's readers; frames are stepped by ending frames
// of a bare device.
#include "engine/gr/grtex.h"

#include <stdio.h>
#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgmem.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// A bottom-up 24-bit BMP of 0x00RRGGBB pixels, top row first.
std::string BmpFile(unsigned width, unsigned height, const std::vector<uint32_t>& pixels) {
    const unsigned stride = (width * 3 + 3) & ~3u;
    const unsigned size = 54 + stride * height;
    std::string f(size, '\0');
    auto put16 = [&](unsigned at, unsigned v) {
        f[at] = (char)v;
        f[at + 1] = (char)(v >> 8);
    };
    auto put32 = [&](unsigned at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 24);
    put32(34, stride * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t c = pixels[(height - 1 - y) * width + x];
            const unsigned at = 54 + y * stride + x * 3;
            f[at] = (char)(c & 0xFF);
            f[at + 1] = (char)((c >> 8) & 0xFF);
            f[at + 2] = (char)((c >> 16) & 0xFF);
        }
    }
    return f;
}

std::string SolidBmp(unsigned width, unsigned height, uint32_t color) {
    return BmpFile(width, height, std::vector<uint32_t>(width * height, color));
}

void WriteDiskFile(const std::wstring& path, const std::string& data) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

CIGrTexture2dData* DataOf(HGrTexture texture) {
    return static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(texture)->m_data);
}

uint32_t Pixel(HGrTexture texture, unsigned x, unsigned y) {
    CIGrTexture2dData* data = DataOf(texture);
    return static_cast<const uint32_t*>(data->m_bits[0])[y * data->m_dims.x + x];
}

class GrTexture : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        m_device = BareDevice();
        m_device->m_pendingState = 0;
        m_handle = static_cast<HGrDevice>(HandleCreate(m_device, "HGrDevice", HandleKey("grdv")));
        GrTextureSetModifyLimit(true);
        IGrTextureResetModifyCount();
    }
    void TearDown() override {
        for (HGrTexture t : m_textures)
            HandleClose(t);
        HandleClose(m_handle);
        GrTest::TearDown();
    }
    HGrTexture Keep(HGrTexture t) {
        m_textures.push_back(t);
        return t;
    }
    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            GrDeviceEndFrame(m_handle);
    }
    // Steps frames until the texture is ready (the file's read is in flight
    // on the worker; frames retry every 10).
    bool FramesUntilReady(HGrTexture t) {
        return WaitUntil([&] {
            Frames(10);
            return IGrTextureIsReady(IGrTextureFromHandle(t));
        });
    }
    // An ARGB 8888 texture of one colour.
    HGrTexture Solid(unsigned side, uint32_t color, unsigned flags) {
        std::vector<uint32_t> pixels(side * side, color);
        void* levels[1] = {pixels.data()};
        return Keep(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{side, side}, 1, flags));
    }
    std::vector<unsigned> ReleasedTextureIds() {
        std::vector<unsigned> ids;
        for (const GrDdiCommand* cmd : GrRecords(m_device, GR_QUEUE_RELEASE)) {
            auto r = reinterpret_cast<const GrDdiCmdReleaseId*>(cmd);
            if (cmd->type == DDI_CMD_RELEASE_ID && r->type == DDI_TYPE_TEXTURE)
                ids.push_back(r->id);
        }
        return ids;
    }

    TempDir m_dir;
    GrDevice* m_device = nullptr;
    HGrDevice m_handle = nullptr;
    std::vector<HGrTexture> m_textures;
};

} // namespace

TEST_F(GrTexture, FlagsAreNormalisedAtConstruction) {
    const struct {
        unsigned given, kept;
    } cases[] = {
        {GR_TEXTURE_TRANSFER_OWNERSHIP, 0},
        {GR_TEXTURE_CURSOR, GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_FULL_DETAIL},
        {DDI_TEXTURE_RENDER_TARGET, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_FULL_DETAIL},
        {GR_TEXTURE_NO_MIPMAPS, GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_FULL_DETAIL},
        {GR_TEXTURE_ENABLE_MODIFICATION, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_BLIT_SOURCE},
        {GR_TEXTURE_HIGH_PRIORITY | 0x1, GR_TEXTURE_HIGH_PRIORITY},
    };
    for (const auto& c : cases) {
        CIGrTexture2dData* data = new CIGrTexture2dData(c.given);
        data->AddRef();
        EXPECT_EQ(data->GetFlags(), c.kept) << c.given;
        data->Release();
    }
    HGrTexture target = Keep(GrTextureCreateRenderTarget(Coord2u{64, 32}, true));
    EXPECT_EQ(DataOf(target)->GetFlags(), 0x10130u);
    EXPECT_EQ(DataOf(target)->m_levels, 1u);
    EXPECT_EQ(DataOf(target)->m_bits, nullptr);
}

TEST_F(GrTexture, CreationFromBitsFillsTheChainOrKeepsTheForcedCount) {
    HGrTexture full = Solid(64, 0xFF102030, 0);
    CIGrTexture2dData* data = DataOf(full);
    EXPECT_EQ(data->m_levels, 7u);
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(static_cast<const uint32_t*>(data->m_bits[6])[0], 0xFF102030u);   // generated 1 x 1

    std::vector<uint32_t> pixels(64 * 64, 0xFF0000FF);
    void* levels[1] = {pixels.data()};
    HGrTexture forced =
        Keep(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 3, GR_TEXTURE_FORCE_MIP_LEVELS));
    EXPECT_EQ(DataOf(forced)->m_levels, 3u);

    // Handed over: a plain heap buffer is copied and freed, an image block of
    // the texture's layout adopted.
    uint32_t* heap = static_cast<uint32_t*>(ALLOC(64 * 64 * 4, 0));
    for (unsigned i = 0; i < 64 * 64; ++i)
        heap[i] = 0xFF00FF00;
    void** plain = static_cast<void**>(ALLOC(sizeof(void*), 0));
    plain[0] = heap;
    HGrTexture copied = Keep(GrTextureCreate(plain, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 1,
                                             GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_MIPMAPS));
    EXPECT_NE(DataOf(copied)->m_bits, plain);
    EXPECT_EQ(Pixel(copied, 5, 5), 0xFF00FF00u);
    MemFree(heap);      // the level the table pointed to stays the caller's

    void** block = GrImageAlloc(GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 0, nullptr);
    HGrTexture adopted = Keep(GrTextureCreate(block, GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 1,
                                              GR_TEXTURE_TRANSFER_OWNERSHIP));
    EXPECT_EQ(DataOf(adopted)->m_bits, block);

    AssertCapture capture;
    EXPECT_EQ(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{12, 16}, 1, 0), nullptr);
    EXPECT_TRUE(capture.saw("!CIGrTexture2dData::CheckDimsError(dims)"));
    EXPECT_EQ(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 2, 0), nullptr);
    EXPECT_TRUE(capture.saw("!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)"));
}

TEST_F(GrTexture, FileTexturesLoadLazilyAndAreSharedPerNameAndMipVariant) {
    const std::wstring path = m_dir.file(L"Stone.bmp");
    WriteDiskFile(path, SolidBmp(16, 16, 0x00336699));

    HGrTexture a = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    HGrTexture b = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    HGrTexture flat = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIPMAPS));
    EXPECT_EQ(IGrTextureFromHandle(a), IGrTextureFromHandle(b));
    EXPECT_NE(DataOf(a), DataOf(flat));
    // The first attempt does not wait, and the next is 10 frames later.
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(a)));
    Frames(9);
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(a)));
    ASSERT_TRUE(FramesUntilReady(a));
    EXPECT_EQ(DataOf(a)->m_levels, 5u);
    EXPECT_EQ(DataOf(a)->m_format, GR_FORMAT_RGB_888);
    EXPECT_EQ(DataOf(a)->m_file->InLoadQueue(), false);

    // The back end needing a texture completes its load at once.
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(flat)) && DataOf(flat)->m_levels != 1);
    Coord2u dims;
    unsigned levels, flags;
    DdiTextureGetDesc(IGrTextureGetId(IGrTextureFromHandle(flat)), &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 16u);
    EXPECT_EQ(levels, 1u);
    EXPECT_TRUE(IGrTextureIsReady(IGrTextureFromHandle(flat)));

    // Case: the hash is case-sensitive, so another spelling is another entry.
    std::wstring upper = path;
    for (wchar_t& c : upper)
        c = (wchar_t)towupper(c);
    HGrTexture other = Keep(GrTextureCreateFromFile(upper.c_str(), 0));
    EXPECT_NE(DataOf(other), DataOf(a));

    // The last handle gone, the file is read again on the next request.
    for (HGrTexture t : {a, b}) {
        HandleClose(t);
        m_textures.erase(std::find(m_textures.begin(), m_textures.end(), t));
    }
    HGrTexture again = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(again)));
}

TEST_F(GrTexture, FailedFilesGiveTheTransparentPlaceholderWithTheirMessage) {
    const struct {
        const wchar_t* name;
        std::string data;
        const wchar_t* message;
    } cases[] = {
        {L"Missing.bmp", "", L"file not found"},
        {L"Junk.bmp", "not an image at all", L"format unrecognized"},
        {L"Thin.bmp", SolidBmp(2, 8, 0), L"dimensions too small"},
        {L"Odd.bmp", SolidBmp(12, 16, 0), L"dimensions not a power of two"},
    };
    for (const auto& c : cases) {
        const std::wstring path = m_dir.file(c.name);
        if (!c.data.empty())
            WriteDiskFile(path, c.data);
        TestLogLines log;
        HGrTexture t = Keep(GrTextureCreateFromFile(path.c_str(), 0));
        CIGrTexture2dData* data = DataOf(t);
        if (c.data.empty()) {
            // A missing disk file: the placeholder at once, and no record.
            EXPECT_EQ(data->m_file, nullptr);
        } else {
            Coord2u dims;
            unsigned levels, flags;
            DdiTextureGetDesc(IGrTextureGetId(IGrTextureFromHandle(t)), &dims, &levels, &flags);
        }
        EXPECT_TRUE(log.Saw(c.message)) << c.message;
        EXPECT_FALSE(data->m_valid);
        EXPECT_EQ(data->m_format, GR_FORMAT_DXT1);
        EXPECT_EQ(data->m_levels, 3u);
        EXPECT_EQ(static_cast<const uint8_t*>(data->m_bits[0])[3], 0xFF);
    }
}

TEST_F(GrTexture, ArchiveFilesAreRetriedUntilTheyArrive) {
    // The default archive may only change outside a property context.
    PropContextSet(nullptr);
    HArchive archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_NE(archive, nullptr);
    FileSetDefaultArchive(archive);
    PropContextSet(m_prop);

    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(0x1234, path);
    TestLogLines log;
    HGrTexture t = Keep(GrTextureCreateFromFile(path, 0));
    Frames(30);
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(t)));
    EXPECT_TRUE(DataOf(t)->m_valid);
    EXPECT_TRUE(DataOf(t)->m_file->InLoadQueue());
    EXPECT_FALSE(log.Saw(L"not found"));

    const std::string bmp = SolidBmp(8, 8, 0x00FF0000);
    HFile file = FileOpenDefaultArchive(0x1234, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    ASSERT_TRUE(FramesUntilReady(t));
    EXPECT_TRUE(DataOf(t)->m_valid);
    EXPECT_EQ(DataOf(t)->m_dims.x, 8u);

    for (HGrTexture h : m_textures)
        HandleClose(h);
    m_textures.clear();
    PropContextSet(nullptr);
    HandleClose(archive);
    PropContextSet(m_prop);
}

TEST_F(GrTexture, CopyOnWriteGivesAModifiedHandleItsOwnData) {
    HGrTexture a = Solid(16, 0xFF000000, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture b = Keep(GrTextureDuplicate(a));
    EXPECT_NE(IGrTextureFromHandle(a), IGrTextureFromHandle(b));
    EXPECT_EQ(DataOf(a), DataOf(b));
    const unsigned copies = IGrTextureGetCopyCount();
    const unsigned changes = IGrTextureGetChangeCount();

    GrTextureAdjustColors(b, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(DataOf(a), DataOf(b));
    EXPECT_EQ(IGrTextureGetCopyCount(), copies + 1);
    EXPECT_NE(IGrTextureGetChangeCount(), changes);
    EXPECT_EQ(Pixel(a, 3, 3), 0xFF000000u);
    EXPECT_NE(Pixel(b, 3, 3) & 0xFFFFFF, 0u);

    // A file texture leaves the file table when first modified, so later
    // requests do not share the modified data.
    const std::wstring path = m_dir.file(L"Skin.bmp");
    WriteDiskFile(path, SolidBmp(8, 8, 0x00808080));
    HGrTexture skin = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    ASSERT_TRUE(FramesUntilReady(skin));
    GrTextureAdjustColors(skin, 0.0f, 2.0f, 0.0f, 1.0f, 1.0f);
    HGrTexture fresh = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    EXPECT_NE(DataOf(fresh), DataOf(skin));
}

TEST_F(GrTexture, TransferDeviceTexturesDropTheirBitsAndReloadThem) {
    const std::wstring path = m_dir.file(L"Far.bmp");
    WriteDiskFile(path, SolidBmp(8, 8, 0x00445566));
    HGrTexture t = Keep(GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE));
    const unsigned id = IGrTextureGetId(IGrTextureFromHandle(t));
    Coord2u dims;
    unsigned levels, flags;
    DdiTextureGetDesc(id, &dims, &levels, &flags);
    ASSERT_NE(DataOf(t)->m_bits, nullptr);
    DdiTextureReleaseBits(id);
    EXPECT_EQ(DataOf(t)->m_bits, nullptr);
    // Read again when the back end needs the bits.
    unsigned format, bpp;
    ASSERT_EQ(DdiTextureGetFormat(id, 0, &format, &bpp), 1u);
    EXPECT_EQ(format, GR_FORMAT_RGB_888);
    ASSERT_NE(DataOf(t)->m_bits, nullptr);

    // Asking for it as a blit source keeps the bits from then on.
    DdiTextureReleaseBits(id);
    HGrTexture source = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE));
    EXPECT_EQ(DataOf(source), DataOf(t));
    EXPECT_FALSE(DataOf(t)->GetFlags() & DDI_TEXTURE_TRANSFER_DEVICE);
    DdiTextureGetDesc(id, &dims, &levels, &flags);
    EXPECT_NE(DataOf(t)->m_bits, nullptr);
}

TEST_F(GrTexture, ChangesReachTheDevicesThatMadeTheTexture) {
    HGrTexture dest = Solid(64, 0xFF000000, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture small = Solid(8, 0xFFFFFFFF, 0);
    const unsigned id = IGrTextureGetId(IGrTextureFromHandle(dest));
    GrDdiIdMarkCreated(m_device->m_id, DDI_TYPE_TEXTURE, id);
    Coord2u dims;
    unsigned levels, flags;
    DdiTextureGetDesc(id, &dims, &levels, &flags);      // the back end has it now

    // Two rectangles merge into one update record at the flush.
    GrTextureBlt(dest, Coord2u{4, 8}, small, 0);
    GrTextureBlt(dest, Coord2u{32, 2}, small, 0);
    IGrTextureFlushUpdates();
    auto update = GrFindRecord<GrDdiCmdTextureUpdate>(m_device, GR_QUEUE_RESOURCE, DDI_CMD_TEXTURE_UPDATE);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->textureId, id);
    EXPECT_EQ(std::vector<unsigned>(update->rect, update->rect + 4), (std::vector<unsigned>{4, 2, 40, 16}));
    EXPECT_EQ(GrRecordTypes(m_device, GR_QUEUE_RESOURCE).size(), 1u);
    EXPECT_TRUE(ReleasedTextureIds().empty());

    // A whole change releases the device's copy instead; no rectangle then.
    GrTextureRemoveLevel(dest, true);
    GrTextureBlt(dest, Coord2u{0, 0}, small, 0);
    EXPECT_EQ(ReleasedTextureIds(), std::vector<unsigned>{id});
    m_device->m_queue[GR_QUEUE_RESOURCE].Truncate(0);
    IGrTextureFlushUpdates();
    EXPECT_TRUE(GrRecords(m_device, GR_QUEUE_RESOURCE).empty());
}

TEST_F(GrTexture, BackEndCallbacksDescribeAndConvertTheTexture) {
    // The format fallbacks the back end tries, in order.
    const struct {
        unsigned format;
        std::vector<unsigned> list;
    } cases[] = {
        {GR_FORMAT_ARGB_8888, {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_4444}},
        {GR_FORMAT_XRGB_8888,
         {GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_565, GR_FORMAT_RGB_555, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444,
          GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888}},
        {GR_FORMAT_DXT1, {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444,
                          GR_FORMAT_ARGB_8888}},
        {GR_FORMAT_DXT5, {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888}},
        {GR_FORMAT_A_8, {GR_FORMAT_A_8, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888}},
        {GR_FORMAT_VU_88, {GR_FORMAT_VU_88}},
    };
    for (const auto& c : cases) {
        HGrTexture t = Keep(GrTextureCreateEmpty(c.format, Coord2u{8, 8}, 0, 0));
        DataOf(t)->m_bits = GrImageAlloc(c.format, Coord2u{8, 8}, 0, nullptr);
        const unsigned id = IGrTextureGetId(IGrTextureFromHandle(t));
        std::vector<unsigned> got;
        unsigned format, bpp;
        for (unsigned i = 0; DdiTextureGetFormat(id, i, &format, &bpp); ++i)
            got.push_back(format);
        EXPECT_EQ(got, c.list) << c.format;
    }

    // A texture without bits hands out the transparent block.
    HGrTexture empty = Keep(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 0, 0));
    const unsigned id = IGrTextureGetId(IGrTextureFromHandle(empty));
    Coord2u dims;
    unsigned levels, flags, format, bpp;
    DdiTextureGetDesc(id, &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 4u);
    EXPECT_EQ(levels, 1u);
    ASSERT_EQ(DdiTextureGetFormat(id, 0, &format, &bpp), 1u);
    EXPECT_EQ(format, GR_FORMAT_DXT1);
    uint32_t argb[16];
    DdiTextureBlt(id, argb, GR_FORMAT_ARGB_8888, 16, 0);
    EXPECT_EQ(argb[0] >> 24, 0u);
    EXPECT_EQ(argb[15] >> 24, 0u);
    EXPECT_TRUE(DdiTextureIsValid(id));
    EXPECT_EQ(DdiTextureGetType(id), DDI_TEXTURE_2D);

    // A level of real bits, converted into the back end's format.
    HGrTexture red = Solid(8, 0xFFFF0000, 0);
    uint16_t rgb565[16];
    DdiTextureBlt(IGrTextureGetId(IGrTextureFromHandle(red)), rgb565, GR_FORMAT_RGB_565, 8, 1);
    EXPECT_EQ(rgb565[0], 0xF800);
}

TEST_F(GrTexture, DeviceCommandsCarryTheDataIdAndTheCursorFinishesItsTexture) {
    const std::wstring path = m_dir.file(L"Cursor.bmp");
    WriteDiskFile(path, SolidBmp(32, 32, 0x00FFFFFF));
    HGrTexture cursor = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_CURSOR));
    const int hotSpot[2] = {1, 2};
    GrDeviceSetCursor(m_handle, cursor, hotSpot);
    EXPECT_TRUE(IGrTextureIsReady(IGrTextureFromHandle(cursor)));
    auto cmd = GrFindRecord<GrDdiCmdCursor>(m_device, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->textureId, IGrTextureGetId(IGrTextureFromHandle(cursor)));

    // A cursor of another size keeps no bits.
    const std::wstring wrong = m_dir.file(L"Big.bmp");
    WriteDiskFile(wrong, SolidBmp(64, 64, 0));
    TestLogLines log;
    HGrTexture big = Keep(GrTextureCreateFromFile(wrong.c_str(), GR_TEXTURE_CURSOR));
    IGrTextureFinish(IGrTextureFromHandle(big));
    EXPECT_TRUE(log.Saw(L"Cursor dimensions must be 32x32"));
    EXPECT_EQ(DataOf(big)->m_bits, nullptr);
    GrDeviceSetCursor(m_handle, nullptr, hotSpot);
}
