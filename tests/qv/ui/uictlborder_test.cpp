// Border class on the game window: pushed on a control it draws its line
// in the colour of the chosen look and keeps the control's children inside
// the border.
#include <vector>

#include "engine/frame/framerect.h"
#include "qv/ui/uictlborder.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

class QvUiCtlBorder : public ScreenTest {};

int PlainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

TEST_F(QvUiCtlBorder, LooksColourTheArtAndInsetTheClientArea) {
    const unsigned looks[] = {UI_CTL_BORDER_PLAIN, UI_CTL_BORDER_GOLD, UI_CTL_BORDER_DARK, 77};
    std::vector<unsigned> frames;
    for (unsigned k = 0; k < 4; ++k) {
        const float x = 100 + 200.0f * k;
        unsigned frame = Create("box", PlainProc, {x, 300, x + 150, 450});
        FramePushClass(frame, UiCtlBorderProc, looks[k]);
        frames.push_back(frame);
    }
    Step();
    std::vector<uint32_t> screen = Screen();
    for (unsigned k = 0; k < 4; ++k) {
        const FrameRectF r = RectOf(frames[k]);
        const uint32_t pixel = PixelAt(screen, r.x0 + 1, (r.y0 + r.y1) / 2);
        EXPECT_TRUE(TestColourNear(UiCtlBorderColor(looks[k]), pixel, 8)) << k << " " << std::hex << pixel;
        // The client insets {left, bottom, right, top}.
        const FrameRectF insets = FrameGetClientRect(frames[k]);
        EXPECT_NEAR(UI_CTL_BORDER_WIDTH, insets.x0, 0.01f) << k;
        EXPECT_NEAR(UI_CTL_BORDER_WIDTH, insets.y1, 0.01f) << k;
    }
    EXPECT_EQ(UiCtlBorderColor(UI_CTL_BORDER_PLAIN), UiCtlBorderColor(77));
}

}  // namespace
