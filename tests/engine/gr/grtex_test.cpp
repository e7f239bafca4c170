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
#include "engine/gr/img/imgmem.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// Exercises 2-D textures through the public creation calls and looks at the results from inside.
// Handles go through Keep, and GrTestData reaches the data behind a handle, which several handles
// may share, so pointer comparisons tell sharing from copying. A pending load is moved on either
// by stepping frames or by a back-end callback such as DdiTextureGetDesc, which needs the texture
// and completes the read on the spot. Changes are observed as records in the device's queues and
// as released ids. Log and assertion captures have to exist before the call whose message they
// catch.
class GrTexture : public GrTextureTest {};

} // namespace

TEST_F(GrTexture, FlagsAreNormalisedAtConstruction) {
    // Each row pairs the flags handed in with those that must remain. Transfer of ownership
    // concerns only the creation call and is dropped, as is the stray bit 0x1, while cursor and
    // render target both pull in the no-mipmap and full-detail flags.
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
        // The data is counted by reference: this reference is the one that Release gives back at
        // the end of the pass.
        data->AddRef();
        EXPECT_EQ(data->GetFlags(), c.kept) << c.given;
        data->Release();
    }
    HGrTexture target = Keep(GrTextureCreateRenderTarget(Coord2u{64, 32}, true));
    EXPECT_EQ(GrTestData(target)->GetFlags(), 0x10130u);
    // A render target gets a single level and no system-memory bits, even though 64 x 32 would
    // allow a longer chain.
    EXPECT_EQ(GrTestData(target)->m_levels, 1u);
    EXPECT_EQ(GrTestData(target)->m_bits, nullptr);
}

TEST_F(GrTexture, CreationFromBitsFillsTheChainOrKeepsTheForcedCount) {
    HGrTexture full = Solid(64, 64, 0xFF102030, 0);
    CIGrTexture2dData* data = GrTestData(full);
    // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2, 1: seven levels, so index 6 below is the
    // last one.
    EXPECT_EQ(data->m_levels, 7u);
    EXPECT_TRUE(data->IsReady());
    EXPECT_EQ(static_cast<const uint32_t*>(data->m_bits[6])[0], 0xFF102030u);   // generated 1 x 1

    // Three levels provided, three kept.
    std::vector<uint32_t> pixels(64 * 64, 0xFF0000FF), pixels1(32 * 32, 0xFF0000FF), pixels2(16 * 16, 0xFF0000FF);
    void* levels[3] = {pixels.data(), pixels1.data(), pixels2.data()};
    // Without GR_TEXTURE_FORCE_MIP_LEVELS the chain would be completed to seven levels, as for the
    // texture above; the flag makes the given count final.
    HGrTexture forced =
        Keep(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 3, GR_TEXTURE_FORCE_MIP_LEVELS));
    EXPECT_EQ(GrTestData(forced)->m_levels, 3u);

    // Handed over: a plain heap buffer is copied and freed, an image block of
    // the texture's layout adopted.
    uint32_t* heap = static_cast<uint32_t*>(ALLOC(64 * 64 * 4, 0));
    for (unsigned i = 0; i < 64 * 64; ++i)
        heap[i] = 0xFF00FF00;
    // The table of level pointers is a heap block of its own, because ownership of it passes to
    // the texture. It must not be used or freed after the call; only its address is compared
    // below.
    void** plain = static_cast<void**>(ALLOC(sizeof(void*), 0));
    plain[0] = heap;
    HGrTexture copied = Keep(GrTextureCreate(plain, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 1,
                                             GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_MIPMAPS));
    EXPECT_NE(GrTestData(copied)->m_bits, plain);
    EXPECT_EQ(GrTestPixel(copied, 5, 5), 0xFF00FF00u);
    MemFree(heap);      // the level the table pointed to stays the caller's

    // The block comes from the image allocator with the same format and size as the texture, which
    // is what allows adoption. From then on it belongs to the texture, so the test does not free
    // it.
    void** block = GrImageAlloc(GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 0, nullptr);
    HGrTexture adopted = Keep(GrTextureCreate(block, GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 1,
                                              GR_TEXTURE_TRANSFER_OWNERSHIP));
    EXPECT_EQ(GrTestData(adopted)->m_bits, block);

    AssertCapture capture;
    // 12 is not a power of two, so the size check fires and no texture is made.
    EXPECT_EQ(GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{12, 16}, 1, 0), nullptr);
    EXPECT_TRUE(capture.saw("!CIGrTexture2dData::CheckDimsError(dims)"));
    // An explicit level count is accepted only together with the force flag; 2 without it is
    // refused.
    EXPECT_EQ(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, Coord2u{16, 16}, 2, 0), nullptr);
    EXPECT_TRUE(capture.saw("!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)"));
}

TEST_F(GrTexture, FileTexturesLoadLazilyAndAreSharedPerNameAndMipVariant) {
    const std::wstring path = m_dir.file(L"Stone.bmp");
    WriteDiskFile(path, GrTestSolidBmp(16, 16, 0x00336699));

    HGrTexture a = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    HGrTexture b = Keep(GrTextureCreateFromFile(path.c_str(), 0));
    HGrTexture flat = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIPMAPS));
    // Equal requests resolve to one texture object, not merely to common data. The mip-less
    // request has to differ, since its data holds another number of levels.
    EXPECT_EQ(IGrTextureFromHandle(a), IGrTextureFromHandle(b));
    EXPECT_NE(GrTestData(a), GrTestData(flat));
    // Creation only queues the read, so size, format and levels are meaningful only after this
    // wait. A 16 x 16 image then has five levels: 16, 8, 4, 2, 1.
    ASSERT_TRUE(FramesUntilReady(a));
    EXPECT_EQ(GrTestData(a)->m_levels, 5u);
    EXPECT_EQ(GrTestData(a)->m_format, GR_FORMAT_RGB_888);
    // The file record outlives the load, but it must have left the queue or the frame step would
    // go on handling it.
    EXPECT_FALSE(GrTestData(a)->m_file->InLoadQueue());

    // Case: the hash is case-sensitive, so another spelling is another entry.
    std::wstring upper = path;
    for (wchar_t& c : upper)
        c = (wchar_t)towupper(c);
    HGrTexture other = Keep(GrTextureCreateFromFile(upper.c_str(), 0));
    // Only the data pointers are compared, so it does not matter whether the upper-case path can
    // be opened on the file system in use.
    EXPECT_NE(GrTestData(other), GrTestData(a));

    // The last handle gone, the file is read again on the next request.
    CIGrTexture2dData* old = GrTestData(flat);
    // The old address is not compared with the new one, because an allocator may hand out the same
    // address again. The file record on the new data is what shows a fresh request.
    Close(flat);
    HGrTexture again = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_NO_MIPMAPS));
    EXPECT_NE(GrTestData(again)->m_file, nullptr);
    (void)old;
}

TEST_F(GrTexture, ArchiveFilesAreRetriedEveryTenFramesUntilTheyArrive) {
    TestLogLines log;
    HGrTexture t = Pending(0x1234, 0);
    HGrTexture flat = Pending(0x1234, GR_TEXTURE_NO_MIPMAPS);
    CIGrTextureFile* record = GrTestData(t)->m_file;
    ASSERT_NE(record, nullptr);
    const unsigned first = record->m_lastAttempt;
    // Nine frames fall one short of the retry interval, so the attempt number must not move; the
    // tenth frame makes it first + 10.
    Frames(9);
    EXPECT_EQ(record->m_lastAttempt, first);
    Frames(1);
    EXPECT_EQ(record->m_lastAttempt, first + 10);
    // This brings the total to 35 frames. Attempts fell due at 20 and 30 and the next is due at
    // 40, so the last one recorded is first + 30.
    Frames(25);
    EXPECT_EQ(record->m_lastAttempt, first + 30);
    // An archive file that has not arrived is not a failure: the texture is not ready, yet it
    // stays valid and queued and nothing is logged. A missing disk file, by contrast, fails at
    // once.
    EXPECT_FALSE(IGrTextureIsReady(IGrTextureFromHandle(t)));
    EXPECT_TRUE(GrTestData(t)->m_valid);
    EXPECT_TRUE(record->InLoadQueue());
    EXPECT_FALSE(log.Saw(L"not found"));

    // The back end needing it meanwhile gets the transparent 4 x 4.
    Coord2u dims;
    unsigned levels, flags, format, bpp;
    const unsigned flatId = IGrTextureGetId(IGrTextureFromHandle(flat));
    DdiTextureGetDesc(flatId, &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 4u);
    ASSERT_EQ(DdiTextureGetFormat(flatId, 0, &format, &bpp), 1u);
    EXPECT_EQ(format, GR_FORMAT_DXT1);

    Arrive(0x1234, GrTestSolidBmp(8, 8, 0x00FF0000));
    ASSERT_TRUE(FramesUntilReady(t));
    EXPECT_TRUE(GrTestData(t)->m_valid);
    EXPECT_EQ(GrTestData(t)->m_dims.x, 8u);
    // The 8 x 8 image gives levels of 8, 4, 2 and 1.
    EXPECT_EQ(GrTestData(t)->m_levels, 4u);

    // Needed by the back end, the other variant is read at once.
    DdiTextureGetDesc(flatId, &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(levels, 1u);
    EXPECT_TRUE(IGrTextureIsReady(IGrTextureFromHandle(flat)));
}

TEST_F(GrTexture, FailedFilesGiveTheTransparentPlaceholderWithTheirMessage) {
    // Empty data means that no file is written, which makes the first row the missing-file case.
    // The last two rows are readable images whose sizes break a rule: a side of 2 is too small,
    // and 12 is no power of two.
    const struct {
        const wchar_t* name;
        std::string data;
        const wchar_t* message;
    } cases[] = {
        {L"Missing.bmp", "", L"file not found"},
        {L"Junk.bmp", "not an image at all", L"format unrecognized"},
        {L"Thin.bmp", GrTestSolidBmp(2, 8, 0), L"dimensions too small"},
        {L"Odd.bmp", GrTestSolidBmp(12, 16, 0), L"dimensions not a power of two"},
    };
    for (const auto& c : cases) {
        const std::wstring path = m_dir.file(c.name);
        if (!c.data.empty())
            WriteDiskFile(path, c.data);
        // The log has to listen before the texture is created, since a missing disk file reports
        // its failure inside the creation call.
        TestLogLines log;
        HGrTexture t = Keep(GrTextureCreateFromFile(path.c_str(), 0));
        CIGrTexture2dData* data = GrTestData(t);
        if (c.data.empty()) {
            // A missing disk file: the placeholder at once, and no record.
            EXPECT_EQ(data->m_file, nullptr);
        } else {
            Coord2u dims;
            unsigned levels, flags;
            // Asking for the description forces the read, so the failure is logged and the
            // placeholder is in place without stepping frames.
            DdiTextureGetDesc(IGrTextureGetId(IGrTextureFromHandle(t)), &dims, &levels, &flags);
        }
        EXPECT_TRUE(log.Saw(c.message)) << c.message;
        EXPECT_FALSE(data->m_valid);
        EXPECT_EQ(data->m_format, GR_FORMAT_DXT1);
        // The placeholder is 4 x 4 with its full chain of 4, 2 and 1.
        EXPECT_EQ(data->m_levels, 3u);
        EXPECT_EQ(static_cast<const uint8_t*>(data->m_bits[0])[3], 0xFF);
    }
}

TEST_F(GrTexture, CopyOnWriteGivesAModifiedHandleItsOwnData) {
    HGrTexture a = Solid(16, 16, 0xFF000000, GR_TEXTURE_ENABLE_MODIFICATION);
    // A duplicate is a texture object of its own that shares the data until one side is modified.
    HGrTexture b = Keep(GrTextureDuplicate(a));
    EXPECT_NE(IGrTextureFromHandle(a), IGrTextureFromHandle(b));
    EXPECT_EQ(GrTestData(a), GrTestData(b));
    // Both counters are read after the duplication, so the differences below come from the
    // adjustment alone.
    const unsigned copies = IGrTextureGetCopyCount();
    const unsigned changes = IGrTextureGetChangeCount();

    // The first change to shared data splits it: b gets one copy and is adjusted there, while a
    // keeps its black pixels. The mask below leaves out alpha, so b passes only if its colour
    // really changed.
    GrTextureAdjustColors(b, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(GrTestData(a), GrTestData(b));
    EXPECT_EQ(IGrTextureGetCopyCount(), copies + 1);
    EXPECT_NE(IGrTextureGetChangeCount(), changes);
    EXPECT_EQ(GrTestPixel(a, 3, 3), 0xFF000000u);
    EXPECT_NE(GrTestPixel(b, 3, 3) & 0xFFFFFF, 0u);

    // A file texture leaves the file table when first modified, so later
    // requests do not share the modified data.
    const std::wstring path = m_dir.file(L"Skin.bmp");
    WriteDiskFile(path, GrTestSolidBmp(8, 8, 0x00808080));
    HGrTexture skin = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    // The load has to finish first; an adjustment of a texture still loading would only be queued.
    ASSERT_TRUE(FramesUntilReady(skin));
    GrTextureAdjustColors(skin, 0.0f, 2.0f, 0.0f, 1.0f, 1.0f);
    HGrTexture fresh = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_ENABLE_MODIFICATION));
    EXPECT_NE(GrTestData(fresh), GrTestData(skin));
}

TEST_F(GrTexture, TransferDeviceTexturesDropTheirBitsAndReloadThem) {
    const std::wstring path = m_dir.file(L"Far.bmp");
    WriteDiskFile(path, GrTestSolidBmp(8, 8, 0x00445566));
    HGrTexture t = Keep(GrTextureCreateFromFile(path.c_str(), DDI_TEXTURE_TRANSFER_DEVICE));
    const unsigned id = IGrTextureGetId(IGrTextureFromHandle(t));
    Coord2u dims;
    unsigned levels, flags;
    DdiTextureGetDesc(id, &dims, &levels, &flags);
    ASSERT_NE(GrTestData(t)->m_bits, nullptr);
    // With the transfer flag set, the back end may drop the system-memory bits once it has taken
    // them, because the file can supply them again.
    DdiTextureReleaseBits(id);
    EXPECT_EQ(GrTestData(t)->m_bits, nullptr);
    // Read again when the back end needs the bits.
    unsigned format, bpp;
    ASSERT_EQ(DdiTextureGetFormat(id, 0, &format, &bpp), 1u);
    // The file's own format proves a real reload; the placeholder would report DXT1.
    EXPECT_EQ(format, GR_FORMAT_RGB_888);
    ASSERT_NE(GrTestData(t)->m_bits, nullptr);

    // Asking for it as a blit source keeps the bits from then on.
    DdiTextureReleaseBits(id);
    HGrTexture source = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_BLIT_SOURCE));
    EXPECT_EQ(GrTestData(source), GrTestData(t));
    EXPECT_FALSE(GrTestData(t)->GetFlags() & DDI_TEXTURE_TRANSFER_DEVICE);
    DdiTextureGetDesc(id, &dims, &levels, &flags);
    EXPECT_NE(GrTestData(t)->m_bits, nullptr);
}

TEST_F(GrTexture, ChangesReachTheDevicesThatMadeTheTexture) {
    HGrTexture dest = Solid(64, 64, 0xFF000000, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture small = Solid(8, 8, 0xFFFFFFFF, 0);
    const unsigned id = IGrTextureGetId(IGrTextureFromHandle(dest));
    // Changes are sent only to devices on which the texture is marked as created, so the bare
    // device is entered by hand.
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
    // The update record from the first half is cleared away, so anything left after the flush
    // would be new.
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
        // The bits are put in directly because a texture without bits would answer with the
        // placeholder's DXT1 instead of its own format.
        GrTestData(t)->m_bits = GrImageAlloc(c.format, Coord2u{8, 8}, 0, nullptr);
        const unsigned id = IGrTextureGetId(IGrTextureFromHandle(t));
        std::vector<unsigned> got;
        unsigned format, bpp;
        // The callback returns zero past the last fallback, which ends the loop. Entry 0 is the
        // texture's own format, and VU_88 has no other.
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
    // The pitch of 16 bytes is four pixels of four bytes, so the 4 x 4 block fills the array
    // exactly. Its first and last pixels are checked for zero alpha.
    DdiTextureBlt(id, argb, GR_FORMAT_ARGB_8888, 16, 0);
    EXPECT_EQ(argb[0] >> 24, 0u);
    EXPECT_EQ(argb[15] >> 24, 0u);
    EXPECT_TRUE(DdiTextureIsValid(id));
    EXPECT_EQ(DdiTextureGetType(id), DDI_TEXTURE_2D);

    // A level of real bits, converted into the back end's format.
    HGrTexture red = Solid(8, 8, 0xFFFF0000, 0);
    uint16_t rgb565[16];
    // Level 1 of the 8 x 8 texture is 4 x 4, hence a pitch of 8 bytes at two bytes a pixel. Full
    // red fills the top five bits of RGB 565, giving 0xF800.
    DdiTextureBlt(IGrTextureGetId(IGrTextureFromHandle(red)), rgb565, GR_FORMAT_RGB_565, 8, 1);
    EXPECT_EQ(rgb565[0], 0xF800);
}

TEST_F(GrTexture, DeviceCommandsCarryTheDataIdAndTheCursorFinishesItsTexture) {
    const std::wstring path = m_dir.file(L"Cursor.bmp");
    WriteDiskFile(path, GrTestSolidBmp(32, 32, 0x00FFFFFF));
    HGrTexture cursor = Keep(GrTextureCreateFromFile(path.c_str(), GR_TEXTURE_CURSOR));
    const int hotSpot[2] = {1, 2};
    GrDeviceSetCursor(m_handle, cursor, hotSpot);
    // No frame has been stepped since the request, so setting the cursor must have completed the
    // load itself.
    EXPECT_TRUE(IGrTextureIsReady(IGrTextureFromHandle(cursor)));
    auto cmd = GrFindRecord<GrDdiCmdCursor>(m_device, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->textureId, IGrTextureGetId(IGrTextureFromHandle(cursor)));

    // A cursor of another size keeps no bits.
    const std::wstring wrong = m_dir.file(L"Big.bmp");
    WriteDiskFile(wrong, GrTestSolidBmp(64, 64, 0));
    TestLogLines log;
    HGrTexture big = Keep(GrTextureCreateFromFile(wrong.c_str(), GR_TEXTURE_CURSOR));
    // Finishing the texture runs the load now, and the size check with it; 64 x 64 is refused and
    // the bits are discarded.
    IGrTextureFinish(IGrTextureFromHandle(big));
    EXPECT_TRUE(log.Saw(L"Cursor dimensions must be 32x32"));
    EXPECT_EQ(GrTestData(big)->m_bits, nullptr);
    GrDeviceSetCursor(m_handle, nullptr, hotSpot);
}

TEST_F(GrTexture, AFrameDecodesAboutSixtyFourKilobytesOfFiles) {
    // Three files of 96 KiB each: every one exceeds the frame's budget on
    // its own, so no frame makes two of them ready.
    HGrTexture t[3];
    for (unsigned i = 0; i < 3; ++i) {
        t[i] = Pending(0x700 + i, GR_TEXTURE_NO_MIPMAPS);
        // 256 x 128 pixels at three bytes each are 98304 bytes, which is 96 KiB.
        Arrive(0x700 + i, GrTestSolidBmp(256, 128, 0x00202020 * (i + 1)));
    }
    unsigned ready = 0;
    bool jumped = false;
    ASSERT_TRUE(WaitUntil([&] {
        Frames(1);
        unsigned now = 0;
        for (HGrTexture h : t)
            now += IGrTextureIsReady(IGrTextureFromHandle(h)) ? 1 : 0;
        // The comparison is with the previous frame's count, so it must come before ready is
        // updated. The flag is sticky: two textures finishing in one frame are still noticed when
        // the loop ends later.
        jumped |= now > ready + 1;
        ready = now;
        return ready == 3;
    }));
    EXPECT_FALSE(jumped);
}
