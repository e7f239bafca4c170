// The item icon and colour-pick controls on the real device: the rules of
// the digits, key labels and rarity colours; what a control draws for its
// flags; the fetch overlay that waits for an item's model file and fades
// once it is in the archive; the colour grid's layout, its choice and its
// empty first swatch.  The art files are written into the test archive,
// each cell a colour of its own, so the screenshot "item_icons.bmp" shows
// which cells were drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "qv/const/constitempvp.h"
#include "qv/download/dnapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlcolorpick.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testfilesrv.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/net/filecli/fcsrvfixture.h"

namespace {

std::string ItemIconBmp(unsigned w, unsigned h, const std::function<uint32_t(unsigned, unsigned)>& texel) {
    const unsigned header = 14 + 56;
    std::string f(header + 4 * w * h, '\0');
    auto put32 = [&](unsigned at, uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            f[at + i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (uint32_t)f.size());
    put32(10, header);
    put32(14, 56);
    put32(18, w);
    put32(22, h);
    f[26] = 1;
    f[28] = 32;
    put32(30, 3);
    put32(34, 4 * w * h);
    put32(54, 0x00FF0000u);
    put32(58, 0x0000FF00u);
    put32(62, 0x000000FFu);
    put32(66, 0xFF000000u);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            put32(header + 4 * ((h - 1 - y) * w + x), texel(x, y));
    return f;
}

std::vector<uint8_t> ItemIconBmpBytes(unsigned w, unsigned h, uint32_t colour) {
    const std::string bmp = ItemIconBmp(w, h, [=](unsigned, unsigned) { return colour; });
    return std::vector<uint8_t>(bmp.begin(), bmp.end());
}

bool ItemIconWrite(unsigned fileId, unsigned w, unsigned h, const std::function<uint32_t(unsigned, unsigned)>& texel) {
    const std::string bmp = ItemIconBmp(w, h, texel);
    HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    FileWrite(file, bmp.data(), (unsigned)bmp.size());
    HandleClose(file);
    return true;
}

const uint32_t ITEM_ICON_IMAGE = 0xFF20C0A0u;
const uint32_t ITEM_ICON_SWATCH_BASE = 0xFFC04040u;

// A colour per cell index, bright and apart.
uint32_t ItemIconCellColour(unsigned cell) {
    static const uint32_t colours[] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u, 0xFFE040E0u, 0xFF40E0E0u,
                                       0xFFF08000u, 0xFF8000F0u, 0xFF00F080u, 0xFFF0F0F0u, 0xFF808080u, 0xFFFF0080u};
    return colours[cell % (sizeof(colours) / sizeof(colours[0]))];
}

// Art of cells w x h in an art of artW: each cell its own colour, with a
// transparent inner part when hollow (frames).
bool ItemIconWriteCells(unsigned fileId, unsigned artW, unsigned artH, unsigned w, unsigned h, bool hollow) {
    return ItemIconWrite(fileId, artW, artH, [=](unsigned x, unsigned y) -> uint32_t {
        const unsigned columns = artW / w;
        const unsigned cx = x / w, cy = y / h;
        if (cx >= columns || cy >= artH / h)
            return 0;
        const unsigned ix = x % w, iy = y % h;
        if (hollow && ix >= 4 && iy >= 4 && ix < w - 4 && iy < h - 4)
            return 0;
        return ItemIconCellColour(cy * columns + cx);
    });
}

class QvUiItemIcon : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        ASSERT_TRUE(ItemIconWriteCells(108152, 128, 128, 52, 64, true));        // frames
        ASSERT_TRUE(ItemIconWrite(108154, 128, 128, [](unsigned, unsigned) { return 0u; }));  // state: clear
        ASSERT_TRUE(ItemIconWriteCells(143031, 128, 128, 24, 24, false));       // key labels
        ASSERT_TRUE(ItemIconWriteCells(107278, 128, 64, 20, 20, false));        // digits and mark A
        ASSERT_TRUE(ItemIconWrite(337391, 32, 32, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
        ASSERT_TRUE(ItemIconWrite(197730, 64, 64, [](unsigned, unsigned) { return 0xFF2060A0u; }));
        ASSERT_TRUE(ItemIconWrite(257172, 64, 64, [](unsigned, unsigned) { return 0xFF00C0FFu; }));
        // Swatch art: images 0 and 2 a rim, image 3 the base the colours
        // tint (a dye turns the hue and scales the chroma: a grey base
        // would stay grey).
        ASSERT_TRUE(ItemIconWrite(175123, 128, 32, [](unsigned x, unsigned y) -> uint32_t {
            const unsigned image = x / 32, ix = x % 32;
            const bool rim = ix < 2 || y < 2 || ix >= 30 || y >= 30;
            if (image == 3)
                return ITEM_ICON_SWATCH_BASE;
            return rim ? (image == 2 ? 0xFFFFFFFFu : 0xFF606060u) : 0u;
        }));
    }
    // An icon for a PvP item (its model file id is 0x70000 + index).
    unsigned Icon(FrameRectF rect, uint32_t flags, uint32_t pvpIndex) {
        GmCtlItemCreate create = {flags, 0, pvpIndex, GM_CTL_ITEM_TYPE_PVP};
        return Create("item", GmCtlItemImageProc, rect, 0, &create);
    }
    static GmCtlItemDrawn Drawn(unsigned frame) {
        GmCtlItemDrawn d = {};
        EXPECT_TRUE(GmCtlItemGetDrawn(frame, &d));
        return d;
    }
    // The model file of a PvP item with its interface image (stream 1) in
    // the icon colour.
    static void WriteModel(unsigned pvpIndex) {
        const uint32_t file = ConstItemPvpGet(pvpIndex)->fileId;
        ASSERT_TRUE(ItemIconWrite(file, 8, 8, [](unsigned, unsigned) { return 0xFFu; }));
        const std::vector<uint8_t> image = ItemIconBmpBytes(64, 64, ITEM_ICON_IMAGE);
        HFile f = FileOpenInArchive(nullptr, file, 1, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(nullptr, f);
        FileWrite(f, image.data(), (unsigned)image.size());
        HandleClose(f);
    }
};

}  // namespace

TEST(QvUiItemIconRules, DigitsKeyLabelsAndRarity) {
    struct {
        unsigned count;
        std::vector<unsigned> digits;
    } counts[] = {{0, {}}, {1, {}}, {2, {2}}, {9, {9}}, {10, {1, 0}}, {99, {9, 9}}, {100, {1, 0, 0}},
                  {250, {2, 5, 0}}, {1000, {1, 0, 0, 0}}, {4321, {4, 3, 2, 1}}, {123456, {9, 9, 9, 9}}};
    for (const auto& k : counts) {
        unsigned d[4];
        const unsigned n = GmCtlItemCountDigits(k.count, d);
        EXPECT_EQ(k.digits, std::vector<unsigned>(d, d + n)) << k.count;
    }
    struct {
        unsigned code;
        int cell;
    } keys[] = {{49, 0}, {57, 8}, {48, 9}, {95, 9}, {32, 10}, {43, 21}, {96, 0}, {104, 8},
                {31, -1}, {44, -1}, {58, -1}, {105, -1}, {0, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(k.cell, GmCtlItemKeyCell(k.code)) << k.code;
    struct {
        uint32_t flags, colour;
    } rarity[] = {{0x10 | 0x10000000, 0xFFED1C24u}, {0x10, 0xFF00FF00u}, {0x400000, 0xFFAF78FFu},
                  {0x20000, 0xFFFFD232u}, {0x400000 | 0x20000, 0xFFAF78FFu}, {0x10000000, 0xFFFFFFFFu},
                  {0, 0xFFFFFFFFu}};
    for (const auto& k : rarity)
        EXPECT_EQ(k.colour, GmCtlItemRarityColor(k.flags)) << std::hex << k.flags;
}

// What the control draws for its flags, the count override's bounds, and
// the screenshot of icons and a colour pick.
TEST_F(QvUiItemIcon, FlagsCountsAndScreenshot) {
    for (unsigned i = 1; i <= 4; ++i)
        WriteModel(i);
    const unsigned plain = Icon({100, 500, 152, 564}, GM_CTL_ITEM_FLAG_COUNT, 1);
    const unsigned ten = Icon({200, 500, 252, 564}, GM_CTL_ITEM_FLAG_COUNT | GM_CTL_ITEM_FLAG_MARK_A, 2);
    const unsigned pushed = Icon({300, 500, 352, 564}, GM_CTL_ITEM_FLAG_PUSHED | GM_CTL_ITEM_FLAG_DIMMED, 3);
    const unsigned bare = Icon({400, 500, 452, 564}, GM_CTL_ITEM_FLAG_NO_FRAME_A | GM_CTL_ITEM_FLAG_MARK_B, 4);
    const unsigned empty = Icon({500, 500, 552, 564}, GM_CTL_ITEM_FLAG_COUNT, 0);
    FrameSendMessage(ten, GM_CTL_ITEM_MSG_SET_COUNT, 10, 0);
    FrameSendMessage(plain, GM_CTL_ITEM_MSG_SET_KEY, 49, 0);
    FrameSendMessage(pushed, GM_CTL_ITEM_MSG_SET_KEY, 200, 0);
    Step();
    Step();

    GmCtlItemDrawn d = Drawn(plain);
    EXPECT_TRUE(d.frameShown);
    EXPECT_EQ(0u, d.frameCell);
    EXPECT_EQ(0xFFFFFFFFu, d.frameColor);      // preference 88 clear: white
    EXPECT_EQ(0u, d.digitCount);                // a PvP item counts 1: no digits
    EXPECT_EQ(0, d.keyCell);
    EXPECT_TRUE(d.iconShown);
    EXPECT_EQ(255u, d.iconAlpha);
    d = Drawn(ten);
    EXPECT_EQ((std::vector<unsigned>{1, 0}), std::vector<unsigned>(d.digits, d.digits + d.digitCount));
    EXPECT_EQ(4u, d.mark);
    d = Drawn(pushed);
    EXPECT_EQ(3u, d.frameCell);
    EXPECT_EQ(3u, d.stateCell);
    EXPECT_EQ(192u, d.iconAlpha);
    EXPECT_EQ(-1, d.keyCell);
    d = Drawn(bare);
    EXPECT_FALSE(d.frameShown);
    EXPECT_EQ(5u, d.mark);
    d = Drawn(empty);
    EXPECT_FALSE(d.iconShown);
    EXPECT_EQ(0u, d.digitCount);
    EXPECT_EQ(0u, d.mark);

    // Messages 70 and 71; the override's bounds.
    unsigned item = 0, count = 0;
    FrameSendMessage(ten, GM_CTL_ITEM_MSG_GET_ITEM, 0, (uintptr_t)&item);
    FrameSendMessage(ten, GM_CTL_ITEM_MSG_GET_COUNT, 0, (uintptr_t)&count);
    EXPECT_EQ(2u, item);
    EXPECT_EQ(10u, count);
    FrameSendMessage(ten, GM_CTL_ITEM_MSG_SET_COUNT, 250, 0);
    FrameSendMessage(empty, GM_CTL_ITEM_MSG_GET_COUNT, 0, (uintptr_t)&count);
    EXPECT_EQ(0u, count);
    {
        AssertCapture asserts;
        EXPECT_EQ(0, FrameSendMessage(ten, GM_CTL_ITEM_MSG_SET_COUNT, 251, 0));
        EXPECT_EQ(1u, asserts.count());
    }
    FrameSendMessage(ten, GM_CTL_ITEM_MSG_GET_COUNT, 0, (uintptr_t)&count);
    EXPECT_EQ(250u, count);
    // A PvP index beyond the table shows no item (logged), rather than asserting.
    {
        TestLogLines log;
        const GmCtlItemSet set = {0, ITEM_PVP_ITEM_COUNT + 5, GM_CTL_ITEM_TYPE_PVP};
        FrameSendMessage(empty, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
        FrameSendMessage(empty, GM_CTL_ITEM_MSG_GET_ITEM, 0, (uintptr_t)&item);
        EXPECT_EQ(0u, item);
        EXPECT_TRUE(log.Saw(L"has no model file"));
    }

    // A colour pick beside the icons, second colour chosen.
    const uint32_t colours[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    GmCtlColorPickCreate pick = {colours, false, true, 9, 3, 1};
    Create("pick", GmCtlColorPickProc, {100, 300, 196, 340}, 0, &pick);

    // The icons' images come from their model files' interface streams,
    // which load a few frames later: the screenshot waits for them, inside
    // the frames and on the frameless icon (below its mark).
    const FramePointF images[] = {{126, 532}, {226, 532}, {426, 520}};
    std::vector<uint32_t> screen;
    EXPECT_TRUE(StepUntil([&] {
        screen = Screen();
        bool shown = TestColourNear(PixelAt(screen, 101, 502), ItemIconCellColour(0), 24);
        for (const FramePointF& p : images)
            shown = shown && TestColourNear(PixelAt(screen, p.x, p.y), ITEM_ICON_IMAGE, 24);
        return shown;
    }, 60));
    for (const FramePointF& p : images)
        EXPECT_TRUE(TestColourNear(PixelAt(screen, p.x, p.y), ITEM_ICON_IMAGE, 24))
            << p.x << "," << p.y << " " << std::hex << PixelAt(screen, p.x, p.y);
    // The frame's lower-left rim is cell 0 of the frames art; the pushed one cell 3.
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 101, 502), ItemIconCellColour(0), 24));
    EXPECT_TRUE(TestColourNear(PixelAt(screen, 301, 502), ItemIconCellColour(3), 24));
    // The swatches show their colours: the tinted base has a hue (a chroma
    // the grey of an untinted swatch lacks), and two dyes differ.
    auto chroma = [](uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
    };
    const uint32_t swatch1 = PixelAt(screen, 148, 324), swatch4 = PixelAt(screen, 148, 292);
    EXPECT_GT(chroma(swatch1), 40) << std::hex << swatch1;
    EXPECT_GT(chroma(swatch4), 40) << std::hex << swatch4;
    EXPECT_FALSE(TestColourNear(swatch1, swatch4, 24)) << std::hex << swatch1 << " " << swatch4;
    EXPECT_TRUE(SaveScreen(screen, "item_icons.bmp"));
}

// Preference 88 colours the frame by rarity; the PvP table's items carry no
// rarity flags, so they stay white, as every frame does with the
// preference clear.
TEST_F(QvUiItemIcon, RarityNeedsThePreference) {
    WriteModel(1);
    const unsigned icon = Icon({100, 500, 152, 564}, 0, 1);
    PrefSetFlag(88, 1);
    FrameInvalidate(icon);
    Step();
    EXPECT_EQ(GmCtlItemRarityColor(ConstItemPvpGet(1)->itemFlags), Drawn(icon).frameColor);
    PrefSetFlag(88, 0);
    FrameInvalidate(icon);
    Step();
    EXPECT_EQ(0xFFFFFFFFu, Drawn(icon).frameColor);
}

// The model file is missing: the fetch overlay covers the icon and polls;
// once the file is written it fades out over 0.75 s, goes, and the icon
// is drawn again.
TEST_F(QvUiItemIcon, FetchOverlayFadesOnceTheFileArrives) {
    const unsigned index = 7;
    ASSERT_FALSE(ArchiveFileExists(nullptr, ConstItemPvpGet(index)->fileId, 0));
    const unsigned icon = Icon({100, 500, 152, 564}, 0, index);
    Step();
    Step();
    const unsigned fetch = FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH);
    ASSERT_NE(0u, fetch);
    for (int i = 0; i < 10; ++i)
        Step(100);
    EXPECT_EQ(fetch, FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH));
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(fetch));

    // From the write: at most one poll (0.1 s) until the fade starts, then
    // 0.75 s of fading on the harness's render clock (whose steps run a
    // little ahead of the 50 ms the test asks for): well under a second,
    // and over several frames.
    WriteModel(index);
    auto opacity = [&] {
        const unsigned child = FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH);
        return child && !FrameIsDestroying(child) ? FrameGetOpacity(child) : 0.0f;
    };
    unsigned ms = 0;
    bool partial = false;
    while (ms < 3000 && opacity() > 0.0f) {
        Step(50);
        ms += 50;
        partial = partial || (opacity() > 0.0f && opacity() < 1.0f);
    }
    EXPECT_TRUE(partial);
    EXPECT_GE(ms, 550u);
    EXPECT_LE(ms, 950u);
    Step();
    EXPECT_EQ(0u, FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH));
    // Setting an item destroys an overlay at once.
    const unsigned other = Icon({200, 500, 252, 564}, 0, 8);
    Step();
    ASSERT_NE(0u, FrameGetChild(other, GM_CTL_ITEM_CHILD_FETCH));
    const GmCtlItemSet none = {0, 0, GM_CTL_ITEM_TYPES};
    FrameSendMessage(other, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&none, 0);
    Step();
    EXPECT_EQ(0u, FrameGetChild(other, GM_CTL_ITEM_CHILD_FETCH));
}

// Nine colours in three rows over 96 x 40: three columns of cells of 32,
// the first row on top; a choice checks its swatch and tells the parent.
TEST_F(QvUiItemIcon, ColorPickGridChoiceAndEmptyFirst) {
    struct {
        unsigned index;
        GmCtlColorPickCell cell;
    } cells[] = {{0, {0, 8, 32}}, {2, {64, 8, 32}}, {3, {0, -24, 32}}, {8, {64, -56, 32}}};
    for (const auto& k : cells) {
        const GmCtlColorPickCell c = GmCtlColorPickCellOf(k.index, 9, 3, 96, 40);
        EXPECT_FLOAT_EQ(k.cell.x, c.x) << k.index;
        EXPECT_FLOAT_EQ(k.cell.y, c.y) << k.index;
        EXPECT_FLOAT_EQ(32.0f, c.side) << k.index;
    }
    // A wide control: the height limits the cell.
    EXPECT_FLOAT_EQ(20.0f, GmCtlColorPickCellOf(0, 4, 1, 400, 20).side);

    const uint32_t colours[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    GmCtlColorPickCreate create = {colours, false, true, 9, 3, -1};
    const unsigned pick = Create("pick", GmCtlColorPickProc, {100, 300, 196, 396}, 0, &create);
    Record(m_dialog);
    Step();
    Step();
    int selected = 5;
    FrameSendMessage(pick, GM_CTL_COLOR_PICK_MSG_GET_SELECTED, 0, (uintptr_t)&selected);
    EXPECT_EQ(-1, selected);
    const FrameRectF r4 = RectOf(FrameGetChild(pick, 4));
    EXPECT_FLOAT_EQ(32.0f, r4.x1 - r4.x0);
    EXPECT_FLOAT_EQ(32.0f, r4.y1 - r4.y0);
    GmCtlColorSwatchState s;
    ASSERT_TRUE(GmCtlColorSwatchGetState(FrameGetChild(pick, 0), &s));
    EXPECT_TRUE(s.empty);
    ASSERT_TRUE(GmCtlColorSwatchGetState(FrameGetChild(pick, 1), &s));
    EXPECT_FALSE(s.empty);
    EXPECT_FLOAT_EQ(0.85f, s.scale);

    // A click on swatch 4: checked, grown, the parent told.
    Trace();
    Click(FrameGetChild(pick, 4));
    Step();
    FrameSendMessage(pick, GM_CTL_COLOR_PICK_MSG_GET_SELECTED, 0, (uintptr_t)&selected);
    EXPECT_EQ(4, selected);
    EXPECT_NE(std::string::npos, Trace().find("pick:6:4"));
    for (int i = 0; i < 30; ++i)
        Step(16);
    ASSERT_TRUE(GmCtlColorSwatchGetState(FrameGetChild(pick, 4), &s));
    EXPECT_NEAR(1.0f, s.scale, 0.01f);
    EXPECT_TRUE(s.childShown);
    EXPECT_EQ(2u, s.artImage);
    // Message 71 moves the selection; an index past the colours asserts.
    FrameSendMessage(pick, GM_CTL_COLOR_PICK_MSG_SELECT, 7, 0);
    Step();
    FrameSendMessage(pick, GM_CTL_COLOR_PICK_MSG_GET_SELECTED, 0, (uintptr_t)&selected);
    EXPECT_EQ(7, selected);
    int checked = 1;
    FrameSendMessage(FrameGetChild(pick, 4), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(0, checked);
    {
        AssertCapture asserts;
        FrameSendMessage(pick, GM_CTL_COLOR_PICK_MSG_SELECT, 9, 0);
        EXPECT_TRUE(asserts.saw("colorIndex < m_colorCount"));
    }
}


namespace {

// The icon with the whole file client on the test's data archive and a test
// file server on 127.0.0.2 that holds the item's model file, on a clock the
// test moves.
class QvUiItemIconServer : public QvUiItemIcon {
protected:
    void SetUp() override {
        QvUiItemIcon::SetUp();
        if (HasFatalFailure())
            return;
        DownloadEnable(true);
        DownloadSetBatchMode(false);
        DownloadSetGameState(0);
        TestFilePortPair(&m_port1, &m_port2);
        FcSrvSetPorts(m_port1, m_port2);
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, L"");
    }
    void TearDown() override {
        DownloadCancelAll();
        DownloadTrackReset();
        if (m_cliStarted)
            FileCliStop();
        FileCliReleaseContext();
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
        QvUiItemIcon::TearDown();
    }
    // A file as the file client expects it: compressed, with the CRC of its
    // data followed by its id.
    static void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> packed(data.size() + 64);
        unsigned bytes = (unsigned)packed.size();
        CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        packed.resize(bytes);
        const uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16),
                               (uint8_t)(fileId >> 24)};
        srv.AddFile(fileId, packed, (uint32_t)data.size(),
                    Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
    }
    // One frame of ms with the file client's timers run.
    void Frame(unsigned ms) {
        FakeTime::Run(5);
        Step(ms);
        TestSleepMs(2);
    }

    FakeTime m_time{50000};
    unsigned m_port1 = 0, m_port2 = 0;
    bool m_cliStarted = false;
};

}  // namespace

// The model file is not in the archive: the overlay covers the icon until
// the file, requested as a window does, comes from the file server; then it
// fades out over 0.75 s, goes, and the control is redrawn.
TEST_F(QvUiItemIconServer, FetchOverlayFadesOnceTheServerDeliversTheFile) {
    const unsigned index = 9;
    const uint32_t model = ConstItemPvpGet(index)->fileId;
    ASSERT_FALSE(ArchiveFileExists(nullptr, model, 0));
    const uint32_t DEP_FILE = 0x1003, MODEL_VERSION = 0x7F00000 + index;
    TestFileServer srv(2, {m_port1, m_port2});
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, WordBytes({0, MODEL_VERSION, model, 0}));
    Serve(srv, MODEL_VERSION, ItemIconBmpBytes(8, 8, 0xFF0000FFu));
    srv.SetStall(true);                 // the file is late
    FcSrvSetHostName(0, srv.Name(false).c_str());
    FileCliStart(m_strings.Archive(), 0);
    m_cliStarted = true;

    const unsigned icon = Icon({100, 500, 152, 564}, 0, index);
    ASSERT_NE(0u, DownloadRequestFiles(1, &model, DOWNLOAD_FLAG_HIGH_PRIORITY));
    for (int i = 0; i < 8; ++i)
        Frame(100);
    const unsigned fetch = FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH);
    ASSERT_NE(0u, fetch);
    EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(fetch));
    EXPECT_FALSE(ArchiveFileExists(nullptr, model, 0));

    // The file goes out: once it is in the archive the fade begins within
    // a poll (0.1 s) and takes 0.75 s of frame time.
    srv.SetStall(false);
    unsigned frames = 0;
    while (frames < 400 && !ArchiveFileExists(nullptr, model, 0)) {
        Frame(20);
        ++frames;
    }
    ASSERT_TRUE(ArchiveFileExists(nullptr, model, 0)) << "the file came";
    auto opacity = [&] {
        const unsigned child = FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH);
        return child && !FrameIsDestroying(child) ? FrameGetOpacity(child) : 0.0f;
    };
    unsigned ms = 0;
    bool partial = false;
    while (ms < 3000 && opacity() > 0.0f) {
        Frame(50);
        ms += 50;
        partial = partial || (opacity() > 0.0f && opacity() < 1.0f);
    }
    EXPECT_TRUE(partial);
    EXPECT_GE(ms, 650u);
    EXPECT_LE(ms, 950u);
    Frame(16);
    EXPECT_EQ(0u, FrameGetChild(icon, GM_CTL_ITEM_CHILD_FETCH));
    EXPECT_TRUE(Drawn(icon).iconShown);
}
