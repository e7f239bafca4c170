// The string-file loader that the UI languages hand to the text system
// asks the download manager for exactly the file the text system names, at
// high priority, as a task of the file client.
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "qv/ui/uilanguage.h"
#include "tests/engine/event/eventtest.h"

TEST(QvUiTextFile, LoaderRequestsTheOneFile) {
    EventTestContext client;
    DownloadEnable(true);
    DownloadSetGameState(0);
    EXPECT_EQ(UI_TEXT_FILE_DOWNLOAD_FLAGS, (unsigned)DOWNLOAD_FLAG_HIGH_PRIORITY);
    uint32_t before = (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID);
    UiTextFileLoader(185424);
    uint32_t task = (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID);
    EXPECT_NE(task, before);
    EXPECT_NE(task, 0u);
    DownloadCancelAll();
    FileCliReleaseContext();
}
