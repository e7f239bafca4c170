// Image and image-list controls on the game window, read back from the
// device: a 200 x 100 image of four vertical stripes (in a 256 x 128
// texture) stretched, fitted (100 x 50, centred) and filling (the middle
// half of its width) in frames of 100 x 100; the point mappings of the fitted image; sizes that keep the
// aspect; an image-list image and the list reference the control hands
// out; a button's image from a list.
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/frameimage.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

const uint32_t STRIPES[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

class CtlImg : public ScreenTest {
protected:
    void TearDown() override {
        ScreenTest::TearDown();
        for (void* h : m_handles)
            HandleClose(h);
    }
    HGrTexture Stripes() {
        std::vector<uint32_t> texels(256 * 128, 0xFF000000u);
        for (unsigned y = 0; y < 100; ++y)
            for (unsigned x = 0; x < 200; ++x)
                texels[y * 256 + x] = STRIPES[x / 50];
        void* bits[1] = {texels.data()};
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {256, 128}, 1, 0);
        EXPECT_NE(nullptr, texture);
        if (texture)
            m_handles.push_back(texture);
        return texture;
    }
    // The colour expected at each probe: a stripe index, or -1 for the
    // cleared screen.
    void Expect(const std::vector<uint32_t>& s, const char* what, std::initializer_list<std::pair<FramePointF, int>> probes) {
        for (auto& p : probes) {
            uint32_t got = PixelAt(s, p.first.x, p.first.y);
            uint32_t want = p.second < 0 ? CLEAR : STRIPES[p.second];
            EXPECT_TRUE(TestColourNear(got, want, 24)) << what << " at " << p.first.x << "," << p.first.y << ": " << std::hex << got
                                         << " instead of " << want;
        }
    }
    std::vector<void*> m_handles;
};

}  // namespace

TEST_F(CtlImg, StretchFitAndFillReadBack) {
    HGrTexture texture = Stripes();
    FrameSizeF size = {200, 100};
    FramePointF used = {200.0f / 256, 100.0f / 128}, zero = {0, 0};
    unsigned stretch = Create("stretch", CtlImgProc, {100, 100, 200, 200});
    unsigned fit = Create("fit", CtlImgProc, {300, 100, 400, 200}, CTL_IMG_STYLE_FIT);
    unsigned fill = Create("fill", CtlImgProc, {500, 100, 600, 200}, CTL_IMG_STYLE_FILL);
    for (unsigned id : {stretch, fit, fill})
        CtlImgSetImage(id, texture, &size, &used, &zero);
    Step();
    std::vector<uint32_t> s = Screen();
    SaveScreen(s, "ctl_image.bmp");

    Expect(s, "stretch", {{{112, 105}, 0}, {{137, 195}, 1}, {{162, 150}, 2}, {{188, 150}, 3}});
    // Fitted: 100 x 50 from y 125 to 175, every stripe 25 wide.
    Expect(s, "fit", {{{312, 130}, 0}, {{337, 150}, 1}, {{362, 150}, 2}, {{388, 170}, 3},
                      {{350, 115}, -1}, {{350, 185}, -1}});
    // Filling: the whole frame shows the middle two stripes.
    Expect(s, "fill", {{{505, 105}, 1}, {{545, 195}, 1}, {{555, 105}, 2}, {{595, 195}, 2}});

    // The fitted image's corners in frame coordinates, and back.
    struct {
        FramePointF uv, xy;
    } maps[] = {{{0, 0}, {0, 75}}, {{1, 1}, {100, 25}}, {{0.5f, 0.5f}, {50, 50}}};
    for (auto& m : maps) {
        FramePointF xy = {-1, -1}, uv = {-1, -1};
        FrameSendMessage(fit, CTL_IMG_MSG_IMAGE_TO_FRAME, reinterpret_cast<uintptr_t>(&m.uv),
                         reinterpret_cast<uintptr_t>(&xy));
        EXPECT_FLOAT_EQ(m.xy.x, xy.x);
        EXPECT_FLOAT_EQ(m.xy.y, xy.y);
        FrameSendMessage(fit, CTL_IMG_MSG_FRAME_TO_IMAGE, reinterpret_cast<uintptr_t>(&m.xy),
                         reinterpret_cast<uintptr_t>(&uv));
        EXPECT_FLOAT_EQ(m.uv.x, uv.x);
        EXPECT_FLOAT_EQ(m.uv.y, uv.y);
    }
}

TEST_F(CtlImg, SizeKeepsTheAspect) {
    FrameSizeF size = {200, 100};
    FramePointF used = {200.0f / 256, 100.0f / 128}, zero = {0, 0};
    unsigned img = Create("img", CtlImgProc, {100, 100, 200, 200});
    CtlImgSetImage(img, Stripes(), &size, &used, &zero);
    struct {
        FrameSizeF limits, expected;
    } cases[] = {
        {{0, 0}, {200, 100}},           // unlimited: the image's own size
        {{400, 400}, {200, 100}},       // never scaled up
        {{100, 100}, {100, 50}},
        {{300, 60}, {120, 60}},
    };
    for (auto& k : cases) {
        FrameSizeF got = FrameCalcDims(img, &k.limits);
        EXPECT_FLOAT_EQ(k.expected.w, got.w) << k.limits.w << " x " << k.limits.h;
        EXPECT_FLOAT_EQ(k.expected.h, got.h) << k.limits.w << " x " << k.limits.h;
    }
}

TEST_F(CtlImg, ImageListImage) {
    HFrameImageList list = FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {32, 32}, 0);
    ASSERT_NE(nullptr, list);
    m_handles.push_back(list);
    ASSERT_EQ(0u, FrameImageListAllocImage(list));
    ASSERT_EQ(1u, FrameImageListAllocImage(list));
    HGrTexture texture = Stripes();
    FrameImageListDraw(list, 0, texture, {0, 0}, 0, 0);        // red
    FrameImageListDraw(list, 1, texture, {60, 0}, 0, 0);       // green
    Step();

    CtlImageListImage create = {list, 1};
    unsigned icon = Create("icon", CtlImageListProc, {100, 100, 164, 164}, 0, &create);
    unsigned none = Create("none", CtlImageListProc, {200, 100, 264, 164});
    Step();
    std::vector<uint32_t> s = Screen();
    EXPECT_TRUE(TestColourNear(STRIPES[1], PixelAt(s, 132, 132), 24));
    EXPECT_EQ(CLEAR, PixelAt(s, 232, 132));
    FrameSizeF dims = FrameCalcDims(icon, nullptr);
    EXPECT_EQ(32.0f, dims.w);
    EXPECT_EQ(32.0f, dims.h);
    FrameSizeF nothing = FrameCalcDims(none, nullptr);
    EXPECT_EQ(0.0f, nothing.w);

    FrameSendMessage(icon, CTL_IMGLIST_MSG_SET_INDEX, 0, 0);
    EXPECT_TRUE(TestColourNear(STRIPES[0], PixelAt(Screen(), 132, 132), 24));
    EXPECT_EQ(0u, CtlGetValue71(icon));

    // The control hands out a reference of its own.
    CtlImageListImage got = {nullptr, -1};
    FrameSendMessage(icon, CTL_IMGLIST_MSG_GET_IMAGE, 0, reinterpret_cast<uintptr_t>(&got));
    EXPECT_NE(nullptr, got.imageList);
    EXPECT_EQ(0, got.index);
    if (got.imageList)
        HandleClose(got.imageList);

    // Moved to the other list entry through the pair sender.
    CtlImageListSetImage(none, list, 0);
    EXPECT_TRUE(TestColourNear(STRIPES[0], PixelAt(Screen(), 232, 132), 24));

    // A button shows an image of the list at the left of its client area
    // (inset by 4) and, without a label, is as big as the image.
    unsigned button = Create("button", CtlBtnProc, {300, 100, 400, 164});
    CtlSetValue75(button, reinterpret_cast<uintptr_t>(list));
    CtlSetValue74(button, 1);
    s = Screen();
    EXPECT_TRUE(TestColourNear(STRIPES[1], PixelAt(s, 320, 132), 24));
    EXPECT_FALSE(TestColourNear(STRIPES[1], PixelAt(s, 350, 132), 24));
    FrameSizeF buttonSize = FrameCalcDims(button, nullptr);
    EXPECT_EQ(32.0f + 8, buttonSize.w);
    EXPECT_EQ(32.0f + 8, buttonSize.h);

    // Setting no list is refused.
    AssertCapture capture;
    CtlImageListImage empty = {nullptr, 0};
    FrameSendMessage(icon, CTL_IMGLIST_MSG_SET_IMAGE, reinterpret_cast<uintptr_t>(&empty), 0);
    EXPECT_TRUE(capture.saw("image.imageList"));
}
