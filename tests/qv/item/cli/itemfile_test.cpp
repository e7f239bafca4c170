// The item file table through item messages: a definition or message 318
// holding a file not asked for before requests the files with the download
// manager (one file-client task per request), a request of known files goes
// nowhere, items wait for the completion notice only once notices are on,
// and a reset forgets the known files and the pending completion.
#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "net/filecli/fcapi.h"
#include "qv/download/dnapi.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testsupport.h"
#include "tests/qv/item/cli/itemclitest.h"

namespace {

class QvItemFile : public QvItemCli {
protected:
    void SetUp() override {
        QvItemCli::SetUp();
        DownloadEnable(true);
        DownloadSetGameState(0);
    }
    void TearDown() override {
        ItemCliReset();
        DownloadCancelAll();
        FileCliReleaseContext();
        QvItemCli::TearDown();
    }
    // File-client tasks made in this context so far.
    static uint32_t Tasks() { return (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID); }
    void DefineWithFile(uint32_t item, uint32_t fileWord, uint32_t flags = 0) {
        ItemTestDef d;
        d.item = item;
        d.fileId = fileWord;
        d.flags = flags;
        Deliver(QvItemCli::Define(354, d));
    }
    static std::vector<uint32_t> Waiting() { return ItemCliGetContext()->fileWaiting; }
};

TEST_F(QvItemFile, NewFilesAreRequestedOnce) {
    const uint32_t start = Tasks();
    struct {
        const char* what;
        std::function<void()> send;
        uint32_t tasks;             // made by the step
    } steps[] = {
        {"bit 31 asks for the file", [&] { DefineWithFile(1, 0x80003000u); }, 1},
        {"the same file again", [&] { DefineWithFile(2, 0x80003000u); }, 0},
        {"without bit 31", [&] { DefineWithFile(3, 0x3001u); }, 0},
        {"a composite model", [&] { DefineWithFile(4, 0x80003002u, ITEM_FLAG_COMPOSITE); }, 0},
        {"message 318", [&] { Words({318, 5, 0x3003}); }, 1},
        {"318, a known file", [&] { Words({318, 5, 0x3000}); }, 0},
    };
    uint32_t expected = start;
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.send();
        expected += s.tasks;
        EXPECT_EQ(expected, Tasks());
    }
    EXPECT_EQ(0x3000u, ItemCliGetData(1).fileId);
    // Notices are off: nobody waits.
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(0u, ItemCliGetContext()->fileCallbackSet);

    // A reset forgets the files: the first one is asked for again.
    ItemCliReset();
    DefineWithFile(1, 0x80003000u);
    EXPECT_EQ(expected + 1, Tasks());
}

// With notices on, an item whose files go out waits for the completion; an
// item whose files were all asked for while that completion is pending
// waits for it too; a reset drops the waiters and the callback, and turns
// the notices off again.
TEST_F(QvItemFile, ItemsWaitForTheCompletion) {
    ItemCliEnableFileNotify();
    DefineWithFile(1, 0x80003100u);
    ASSERT_TRUE(DownloadIsBusy());                 // no file server: it stays pending
    EXPECT_EQ((std::vector<uint32_t>{1}), Waiting());
    EXPECT_EQ(1u, ItemCliGetContext()->fileCallbackSet);
    DefineWithFile(2, 0x80003100u);
    Words({318, 3, 0x3101});
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), Waiting());
    EXPECT_EQ(std::vector<ItemUiMsg>{}, Take());

    ItemCliReset();
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(0u, ItemCliGetContext()->fileCallbackSet);
    DefineWithFile(4, 0x80003100u);
    EXPECT_TRUE(Waiting().empty());                // notices are off again
}

}  // namespace
