// The banner on the real device: art file 205455, written into the default
// archive with a colour per column, drawn at the top of a 1024-unit frame
// and read back.  The left 384 units show the art's left three quarters,
// the right 384 the same part mirrored, and the middle the one column at
// three quarters stretched; nothing is drawn below the banner's 128 units.
#include <gtest/gtest.h>

#include <math.h>

#include "base/rtl/file.h"
#include "qv/ui/uiapi.h"
#include "tests/engine/frame/framedevtest.h"

namespace {

const unsigned ART_W = 1024, ART_H = 256;

// Red grows with the column; the other channels are fixed.
uint32_t ColumnColour(double column) {
    unsigned red = (unsigned)lround(column * 255.0 / (ART_W - 1));
    return 0xFF000000u | red << 16 | 0x20u << 8 | 0x80u;
}

class QvUiBanner : public FrameDrawDevice {
protected:
    void SetUp() override {
        FrameDrawDevice::SetUp();
        // The default archive changes only outside a property context.
        PropContextSet(nullptr);
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        if (m_archive)
            FileSetDefaultArchive(m_archive);
        PropContextSet(m_prop);
        ASSERT_NE(m_archive, nullptr);
    }
    void TearDown() override {
        FrameDrawDevice::TearDown();   // ends the test's property context
        if (m_archive)
            HandleClose(m_archive);
    }
    HArchive m_archive = nullptr;
};

}  // namespace

TEST_F(QvUiBanner, LeftThreeQuartersMirroredRightStretchedMiddle) {
    std::vector<uint32_t> texels(ART_W * ART_H);
    for (unsigned y = 0; y < ART_H; ++y)
        for (unsigned x = 0; x < ART_W; ++x)
            texels[y * ART_W + x] = ColumnColour(x);
    std::string bmp = GrTestBmp(ART_W, ART_H, texels);
    HFile file = FileOpenDefaultArchive(UI_BANNER_ART_FILE, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    // Loaded once here, so the banner's texture is ready when it draws.
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(UI_BANNER_ART_FILE, path);
    HGrTexture texture = Keep(GrTextureCreateFromFile(path, 0x20));
    ASSERT_TRUE(WaitUntil([&] {
        GrDeviceEndFrame(m_device);
        return IGrTextureIsReady(IGrTextureFromHandle(texture));
    }));

    m_scripts.emplace_back(new FrameScript);
    FrameScript* script = m_scripts.back().get();
    script->name = "B";
    script->logBroadcasts = false;
    script->handler = [&](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (rec->layerMask & 1u << 1)
            UiArtDrawBanner(hdr->frameId, {(float)WIDTH, (float)HEIGHT}, 1);
        return true;
    };
    unsigned frame = FrameCreate(0, 0, 0, TestProc, script, nullptr);
    ASSERT_NE(0u, frame);
    Place(frame, {0, 0, (float)WIDTH, (float)HEIGHT});
    std::vector<uint32_t> pixels = Render();

    // The art column a screen column shows, at the pixel's centre.
    auto artColumn = [](unsigned x) {
        double c = x + 0.5, u;
        if (c < 384)
            u = 1.0 / ART_W + (0.75 - 1.0 / ART_W) * c / 384;
        else if (c < WIDTH - 384)
            u = 0.75;
        else
            u = 0.75 * (WIDTH - c) / 384;
        return u * ART_W - 0.5;
    };
    unsigned wrong = 0;
    for (unsigned row : {2u, 64u, 125u}) {
        for (unsigned x = 0; x < WIDTH - 2; x += 7) {
            uint32_t got = pixels[row * WIDTH + x];
            uint32_t want = ColumnColour(artColumn(x));
            if (!Near(got, want, 3) && wrong++ < 10)
                ADD_FAILURE() << "row " << row << " column " << x << std::hex << ": 0x" << got << ", expected 0x"
                              << want;
        }
    }
    // The middle is one column; the two sides mirror each other.
    EXPECT_TRUE(Near(pixels[64 * WIDTH + 400], pixels[64 * WIDTH + 600], 1));
    EXPECT_TRUE(Near(pixels[64 * WIDTH + 100], pixels[64 * WIDTH + WIDTH - 101], 3));
    // Below the banner the clear colour stays.
    for (unsigned row : {129u, 400u, 767u})
        for (unsigned x : {0u, 500u, 1023u})
            EXPECT_EQ(pixels[row * WIDTH + x], CLEAR) << row << " " << x;
}

// The banner panel draws art file 164437 over the whole frame as a
// nine-slice; its client area keeps inside the art's borders.
TEST_F(QvUiBanner, PanelDrawsItsArtAndKeepsItsBorders) {
    const unsigned side = 128;
    std::vector<uint32_t> texels(side * side, 0xFF3060A0u);
    std::string bmp = GrTestBmp(side, side, texels);
    HFile file = FileOpenDefaultArchive(UI_PANEL_ART_FILE, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(UI_PANEL_ART_FILE, path);
    HGrTexture texture = Keep(GrTextureCreateFromFile(path, FRAME_ART_TEXTURE_FLAGS));
    ASSERT_TRUE(WaitUntil([&] {
        GrDeviceEndFrame(m_device);
        return IGrTextureIsReady(IGrTextureFromHandle(texture));
    }));

    unsigned panel = FrameCreate(0, 0, 0, UiPanelProc, nullptr, nullptr);
    ASSERT_NE(0u, panel);
    Place(panel, {100, 100, 400, 300});
    std::vector<uint32_t> pixels = Render();
    // Frame y grows upward: the panel covers rows 468 to 667.
    for (unsigned row : {470u, 560u, 665u})
        for (unsigned x : {102u, 250u, 398u})
            EXPECT_TRUE(Near(pixels[row * WIDTH + x], 0xFF3060A0u, 3)) << row << " " << x << std::hex << " 0x"
                                                                       << pixels[row * WIDTH + x];
    EXPECT_EQ(pixels[300 * WIDTH + 250], CLEAR);

    FrameMsgHdr hdr = {panel, FRAME_MSG_CLIENT_INSETS, nullptr, 0, 0, 0};
    FrameRectF insets = {};
    UiPanelProc(&hdr, 0, (uintptr_t)&insets);
    EXPECT_EQ(insets.x0, 8.0f);
    EXPECT_EQ(insets.y0, 14.0f);
    EXPECT_EQ(insets.x1, 16.0f);
    EXPECT_EQ(insets.y1, 10.0f);
}
