// Mission image: the thumbnail of the mission's record, the default
// picture of mission 0, and a square frame whatever it is offered.
#include <stdlib.h>

#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framerect.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"
#include "qv/ui/uimissionimage.h"
#include "support/testbmp.h"
#include "support/screentest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

class QvUiMissionImage : public ScreenTest {
protected:
    // The pictures come from the test's archive; the download manager is
    // off so that no request outlives the test (there is no file client to
    // take it).
    void SetUp() override {
        ScreenTest::SetUp();
        DownloadEnable(false);
    }
    void TearDown() override {
        DownloadEnable(true);
        ScreenTest::TearDown();
    }
    void WriteArt(unsigned id, uint32_t color) {
        std::string bmp = GrTestSolidBmp(32, 32, color);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }
};

TEST_F(QvUiMissionImage, ThumbnailOfTheMissionInASquare) {
    SetStrings(0, {L"", L"a"});
    WriteArt(ConstMissionGet(3)->thumbnailFileId, 0xFF20C040u);
    WriteArt(UI_MISSION_IMAGE_DEFAULT_ART, 0xFFC0A020u);
    unsigned frame = Create("mission", UiMissionImageProc, {100, 100, 400, 300},
                            UI_MISSION_IMAGE_STYLE_NO_TEXT, (void*)(uintptr_t)3);
    FrameSizeF avail = {300, 200};
    FrameSizeF size = FrameCalcDims(frame, &avail);
    EXPECT_FLOAT_EQ(size.w, 200);
    EXPECT_FLOAT_EQ(size.h, 200);
    EXPECT_TRUE(StepUntil([&] { return TestColourNear(PixelAt(Screen(), 250, 200), 0xFF20C040u, 40); }, 60));
    FrameSendMessage(frame, UI_MISSION_IMAGE_MSG_SET, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return TestColourNear(PixelAt(Screen(), 250, 200), 0xFFC0A020u, 40); }, 60));
    EXPECT_FALSE(FrameGetChild(frame, 1));
    FrameDestroy(frame);

    // With its caption.
    frame = Create("captioned", UiMissionImageProc, {100, 100, 400, 300}, 0, (void*)(uintptr_t)MISSIONS);
    EXPECT_TRUE(FrameGetChild(frame, 1));
    FrameDestroy(frame);
}

}  // namespace
