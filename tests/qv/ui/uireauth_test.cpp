// Re-authentication frame: its button opens one credentials dialog and is
// disabled while it is open; a cancelled dialog gives the button back.
// Web links: the root frame's opener hands a link to the shell only when it
// is a web address; a "file:" link opens nothing.
#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/frame/framerect.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actdlgauth.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uireauth.h"
#include "qv/ui/uiroot.h"
#include "support/screentest.h"

namespace {

// The credentials dialog reads the remembered security name.
class QvUiReauth : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
    }
};

TEST_F(QvUiReauth, ButtonOpensOneDialogAndComesBackOnCancel) {
    SetStrings(0, std::vector<std::wstring>(500, L"text"));
    unsigned frame = Create("reauth", UiReauthProc, {200, 200, 800, 600});
    Step();
    Step();
    unsigned button = FrameGetChild(frame, UI_REAUTH_CHILD_BUTTON);
    unsigned text = FrameGetChild(frame, UI_REAUTH_CHILD_TEXT);
    ASSERT_TRUE(button && text);
    // The text in the upper middle, the button centred a quarter up.
    FrameRectF t = RectOf(text), b = RectOf(button);
    EXPECT_FLOAT_EQ(t.x0, 200 + 0.125f * 600);
    EXPECT_FLOAT_EQ(t.y0, 200 + 0.45f * 400);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 500, 1);
    EXPECT_NEAR((b.y0 + b.y1) / 2, 300, 1);

    for (int round = 0; round < 2; ++round) {
        Click(button);
        Step();
        unsigned dialog = FrameGetChild(frame, UI_REAUTH_CHILD_DIALOG);
        ASSERT_TRUE(dialog) << round;
        EXPECT_FALSE(FrameIsEnabled(button));
        unsigned auth = FrameGetChild(dialog, 0);
        ASSERT_TRUE(auth && FrameHasClass(auth, ActDlgAuthProc));
        // The player cancels the credentials dialog.
        FrameNotify(auth, 7, 0, 0);
        Step();
        EXPECT_FALSE(FrameGetChild(frame, UI_REAUTH_CHILD_DIALOG));
        EXPECT_TRUE(FrameIsEnabled(button));
    }
    FrameDestroy(frame);
}

std::vector<std::wstring> s_opened;
bool RecordOpen(const wchar_t* address) {
    s_opened.push_back(address);
    return true;
}

// On the game window, as the root frame opens links (a full-screen device
// is minimised first).
class QvUiWebLink : public ScreenTest {};

TEST_F(QvUiWebLink, OnlyWebAddressesReachTheShell) {
    s_opened.clear();
    UrlShellOpenProc previous = UrlSetShellOpen(RecordOpen);
    for (const char* refused : {"file:///C:/windows/win.ini", "file://server/share/run.txt",
                                "C:\\windows\\system32\\calc.exe", "javascript:alert(1)"})
        UiRootOpenUrl(refused);
    EXPECT_TRUE(s_opened.empty());
    UiRootOpenUrl("https://example.invalid/page");
    UrlSetShellOpen(previous);
    EXPECT_EQ(s_opened, std::vector<std::wstring>{L"https://example.invalid/page"});
}

}  // namespace
