// Icon caches, tabards and the art helpers on a real device: a cache
// subclass whose loads make textures of their own shows the eviction order
// and that flushed places are filled before anything is evicted; tabard
// views of one design share one id; the art helpers draw fixture art
// written under their archive ids, a distinct colour each.
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtex.h"
#include "qv/const/constitempvp.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uicharmodel.h"
#include "qv/ui/uiicon.h"
#include "qv/ui/uitabard.h"
#include "support/testbmp.h"
#include "support/screentest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// A cache whose textures are solid colours of their keys; it counts loads.
class TestIconCache : public UiIconCache {
public:
    TestIconCache() : UiIconCache(UI_ICON_ITEM_MAX) {}
    ~TestIconCache() override { Clear(); }
    HGrTexture Load(unsigned key) override {
        ++loads[key];
        const uint32_t colour = 0xFF000000u | key;
        return GrTextureCreateSolid(&colour);
    }
    std::map<unsigned, unsigned> loads;
};

std::vector<unsigned> s_dropped;
int DroppedListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_ITEM_ICON_DROPPED)
        s_dropped.push_back((unsigned)param1);
    return FrameDefProc(hdr, param1, param2);
}

// What the art probe draws on its next content build.
struct ArtProbe {
    bool band;
    bool selected, highlighted;
    bool drew;
};
ArtProbe s_probe;
int ArtProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT && param1) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record->layerMask & 4) {
            if (s_probe.band) {
                UiArtDraw(hdr->frameId, record->width, 2);
            } else {
                const FrameRectF rect = {10, 10, record->width - 10, record->height - 10};
                HGrModel model = nullptr;
                s_probe.drew = UiArtDrawHighlight(hdr->frameId, &rect, 2, s_probe.selected, s_probe.highlighted,
                                                  &model);
                HandleCloseSafe(model);
            }
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiIcon : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s_dropped.clear();
        s_probe = {};
    }
    void TearDown() override {
        UiIconShutdown();
        ScreenTest::TearDown();
    }
    void WriteArt(unsigned id, unsigned w, unsigned h, const std::vector<uint32_t>& texels) {
        std::string bmp = GrTestBmp(w, h, texels);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }
    void WriteSolid(unsigned id, unsigned w, unsigned h, uint32_t colour) {
        WriteArt(id, w, h, std::vector<uint32_t>(w * h, colour));
    }
};

}  // namespace

TEST_F(QvUiIcon, TheFiftyFifthIconEvictsTheLeastRecentlyUsed) {
    TestIconCache cache;
    for (unsigned key = 1; key <= UI_ICON_ITEM_MAX; ++key)
        ASSERT_NE(nullptr, cache.Get(key));
    HGrTexture first = cache.Get(1);            // now the most recent
    EXPECT_EQ(1u, cache.loads[1]);
    cache.Get(100);                             // evicts 2, the least recent
    EXPECT_EQ(UI_ICON_ITEM_MAX, cache.Count());
    EXPECT_EQ(first, cache.Get(1)) << "key 1 stayed cached";
    EXPECT_EQ(1u, cache.loads[1]);
    cache.Get(2);                               // loaded anew, evicting 3
    EXPECT_EQ(2u, cache.loads[2]);
    cache.Get(3);
    EXPECT_EQ(2u, cache.loads[3]);
    EXPECT_EQ(UI_ICON_ITEM_MAX, cache.Count());
}

// After drops the cache refills the freed places before it evicts, and a
// cache emptied after being full takes new icons without asking its empty
// list for a victim.
TEST_F(QvUiIcon, DroppedPlacesFillBeforeAnythingIsEvicted) {
    TestIconCache cache;
    for (unsigned key = 1; key <= UI_ICON_ITEM_MAX; ++key)
        cache.Get(key);
    for (unsigned key = 1; key <= 10; ++key)
        cache.Drop(key);
    EXPECT_EQ(UI_ICON_ITEM_MAX - 10, cache.Count());
    for (unsigned key = 101; key <= 110; ++key)
        cache.Get(key);
    EXPECT_EQ(UI_ICON_ITEM_MAX, cache.Count());
    for (unsigned key = 11; key <= UI_ICON_ITEM_MAX; ++key)
        cache.Get(key);
    for (unsigned key = 11; key <= UI_ICON_ITEM_MAX; ++key)
        EXPECT_EQ(1u, cache.loads[key]) << "key " << key << " was evicted";

    cache.Clear();
    AssertCapture asserts;
    cache.Get(200);
    EXPECT_EQ(1u, cache.Count());
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvUiIcon, FlushingAnItemIconTellsTheWindowsAndLoadsItAnew) {
    unsigned listener = Create("listener", DroppedListenerProc, {0, 0, 1, 1});
    FrameRegisterMessage(listener, UI_MSG_ITEM_ICON_DROPPED);
    HGrTexture icon = UiIconGetItemIcon(7);
    ASSERT_NE(nullptr, icon);
    HGrTexture again = UiIconGetItemIcon(7);
    EXPECT_EQ(IGrTextureFromHandle(icon), IGrTextureFromHandle(again)) << "one cached texture";
    HandleClose(again);
    UiIconFlushItem(7);
    EXPECT_EQ(std::vector<unsigned>{7}, s_dropped);
    HGrTexture reloaded = UiIconGetItemIcon(7);
    EXPECT_NE(nullptr, reloaded);
    HandleClose(icon);
    HandleClose(reloaded);
    UiIconDropItem(7);
    EXPECT_EQ(1u, s_dropped.size()) << "a plain drop tells nobody";

    AssertCapture asserts;
    EXPECT_EQ(nullptr, UiIconGetItemIcon(0));
    EXPECT_TRUE(asserts.saw("itemId"));
}

// An unlock record's words hold its type, chapter and kind mask and name no
// picture: an unlock has no icon texture, and no small chapter number is
// taken for an archive file (file 3 is the machine profile).
TEST_F(QvUiIcon, UnlocksHaveNoPictureOfTheirOwn) {
    unsigned index = 1;
    while (index < ITEM_PVP_UNLOCK_COUNT && ConstItemPvpGetUnlock(index)->chapter != 3)
        ++index;
    ASSERT_LT(index, (unsigned)ITEM_PVP_UNLOCK_COUNT);
    AssertCapture asserts;
    EXPECT_EQ(nullptr, UiIconGetUnlockIcon(index));
    EXPECT_EQ(nullptr, UiIconGetUnlockIcon(index)) << "cached as none";
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvUiIcon, EqualTabardsShareOneIdAndFreedIdsComeBackLastFirst) {
    GuildTabard design = {{0xFF0000u, 0x00FF00u, 0x0000FFu, 3, 7, 12, 2}};
    UiTabardShow show = {5, &design};
    unsigned a = Create("a", UiTabardProc, {100, 100, 164, 228}, 0, &show);
    unsigned b = Create("b", UiTabardProc, {200, 100, 264, 228}, 0, &show);
    const unsigned id = FrameGetUserData(a);
    ASSERT_NE(0u, id);
    EXPECT_EQ(id, FrameGetUserData(b));
    EXPECT_EQ(2u, UiTabardGet(id)->refCount);

    // Another owner, or another look, is another tabard.
    UiTabardShow other = {6, &design};
    unsigned c = Create("c", UiTabardProc, {300, 100, 364, 228}, UI_TABARD_STYLE_HALF, &show);
    const unsigned halfId = FrameGetUserData(c);
    EXPECT_NE(id, halfId);
    FrameSendMessage(c, UI_TABARD_MSG_SHOW, (uintptr_t)&other, 0);
    const unsigned otherId = FrameGetUserData(c);
    EXPECT_NE(id, otherId);
    Step();

    FrameDestroy(a);
    EXPECT_EQ(1u, UiTabardGet(id)->refCount);
    FrameDestroy(b);
    {
        AssertCapture asserts;
        EXPECT_EQ(nullptr, UiTabardGet(id));
        EXPECT_TRUE(asserts.saw("m_idMgr.Validate(tabardId)"));
    }
    // The id freed last is the first reused.
    UiTabardShow third = {9, nullptr};
    FrameSendMessage(c, UI_TABARD_MSG_SHOW, (uintptr_t)&third, 0);
    EXPECT_EQ(id, FrameGetUserData(c));
    FrameDestroy(c);
    Step();
}

TEST_F(QvUiIcon, TabardViewKeepsTheTabardShape) {
    unsigned view = Create("view", UiTabardProc, {100, 100, 200, 200}, 0);
    struct {
        float w, h;
        FrameSizeF expected;
    } cases[] = {
        {100, 300, {64, 128}},      // room enough: the natural size
        {32, 300, {32, 64}},        // narrow: half as wide as high
        {100, 100, {50, 100}},      // low: fits the height
    };
    for (auto& k : cases) {
        const FrameSizeF limits = {k.w, k.h};
        const FrameSizeF size = FrameCalcDims(view, &limits);
        EXPECT_FLOAT_EQ(k.expected.w, size.w) << k.w << " x " << k.h;
        EXPECT_FLOAT_EQ(k.expected.h, size.h) << k.w << " x " << k.h;
    }
    FrameDestroy(view);
}

TEST_F(QvUiIcon, ArtHelpersDrawTheirArt) {
    // The band: left half and right half in two colours, stretched over
    // the given width.
    std::vector<uint32_t> band(256 * 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 256; ++x)
            band[y * 256 + x] = x < 128 ? 0xFFC02020u : 0xFF20C020u;
    WriteArt(UI_ART_BAND_FILE, 256, 64, band);
    WriteSolid(UI_ART_HIGHLIGHT_FILE, 16, 16, 0xFF2040E0u);
    WriteSolid(UI_ART_SELECTED_FILE, 16, 16, 0xFFE0E020u);
    WriteSolid(UI_ART_SELECTED_HIGHLIGHT_FILE, 16, 16, 0xFFE020E0u);

    s_probe.band = true;
    unsigned frame = Create("band", ArtProbeProc, {100, 300, 612, 364});
    std::vector<uint32_t> screen;
    EXPECT_TRUE(StepUntil([&] {
        screen = Screen();
        return TestColourNear(PixelAt(screen, 150, 332), 0xFFC02020u, 12) && TestColourNear(PixelAt(screen, 560, 332), 0xFF20C020u, 12);
    })) << "band art over 512 units";
    FrameDestroy(frame);

    struct {
        bool selected, highlighted;
        uint32_t colour;    // 0: nothing drawn
    } cases[] = {
        {true, true, 0xFFE020E0u},
        {true, false, 0xFFE0E020u},
        {false, true, 0xFF2040E0u},
        {false, false, 0},
    };
    for (auto& k : cases) {
        s_probe = {false, k.selected, k.highlighted, false};
        frame = Create("highlight", ArtProbeProc, {100, 100, 200, 160});
        Step();
        EXPECT_EQ(k.colour != 0, s_probe.drew);
        if (k.colour) {
            EXPECT_TRUE(StepUntil([&] {
                screen = Screen();
                // 2 units outside the 10-unit inset rectangle, and its middle.
                return TestColourNear(PixelAt(screen, 109, 130), k.colour, 12) && TestColourNear(PixelAt(screen, 150, 130), k.colour, 12);
            })) << k.selected << k.highlighted;
            screen = Screen();
            EXPECT_FALSE(TestColourNear(PixelAt(screen, 104, 130), k.colour, 12)) << "nothing further out";
        }
        FrameDestroy(frame);
    }
    Step();
}

TEST(QvUiCharModel, IdleSequenceIdsAndOrders) {
    struct {
        char letter;
        uint32_t id;
    } ids[] = {
        {'a', 0x8985FC25u}, {'j', 0x8985FC2Eu}, {'k', 0x8985FC2Eu}, {'l', 0x8985FC2Fu}, {'q', 0x8985FC34u},
        {'v', 0x8985FC34u}, {'w', 0x8985FC39u}, {'x', 0x8985FC3Au}, {'z', 0x8985FC3Au}, {'y', 0x8985FC3Bu},
    };
    for (auto& k : ids)
        EXPECT_EQ(k.id, UiCharModelIdleSequenceId(k.letter)) << k.letter;
    EXPECT_STREQ("wstuhcr", UiCharModelIdleOrder(27));
    EXPECT_STREQ("atrswch", UiCharModelIdleOrder(36));
    EXPECT_STREQ("usthbcr", UiCharModelIdleOrder(46)) << "no item";
}

TEST_F(QvUiIcon, CharacterLightLivesWhileAViewHoldsIt) {
    UiCharModelLightAcquire();
    HGrLightZone zone = UiCharModelLightGetZone();
    ASSERT_NE(nullptr, zone);
    UiCharModelLightAcquire();
    EXPECT_EQ(zone, UiCharModelLightGetZone()) << "shared";
    UiCharModelLightRelease();
    EXPECT_EQ(zone, UiCharModelLightGetZone());
    UiCharModelLightRelease();
    EXPECT_EQ(nullptr, UiCharModelLightGetZone());
    AssertCapture asserts;
    UiCharModelLightRelease();
    EXPECT_TRUE(asserts.saw("s_charLightRefCount"));
}
