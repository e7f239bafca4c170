// Item drops over the real game view on the game window: the player's
// character and another player's stand on a flat green map (boxes for
// bodies), the test game server records what the client sends.  An item
// dropped on the world is dropped at once, or after a question while a
// trade ended less than a minute ago.
//
// The suite takes the pointer (it runs in the client entry, on a display
// of its own).
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framemouse.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdltex.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmselect.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"
#include "tests/support/testmdlwriter.h"

namespace {

enum : uint32_t {
    SELC_AGENT = 5,
    SELC_PLAYER = 3,
    SELC_OTHER_AGENT = 6,
    SELC_OTHER_PLAYER = 4,
    SELC_TEAM = 0x6F776E74,
    SELC_START = 1000,
    SELC_BODY_TEXTURE = 0x7511,
    SELC_BODY_MODEL = 0x7512,
    SELC_GROUND = 0x07E0,
    SELC_MSG_MOVE_TO = 0x45,
    SELC_MSG_SELECT_PLAYER = 75,
    SELC_MSG_DROP = 51,
    SELC_PREF_GROUND_WALK = 23,     // preference flag: a click on the ground walks
};
const uint32_t SELC_BODY = 0xFFC08030u;

bool SelcIsBody(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 60 && r > g && g > b && r > 2 * b;
}

class QvUiGameWalkSelect : public GmViewScreenTest {
protected:
    void BeforeWorld() override {
        m_start = SELC_START;
        m_ground = SELC_GROUND;
        ASSERT_TRUE(TestWriteArt(SELC_BODY_TEXTURE, 8, 8, [](unsigned, unsigned) { return SELC_BODY; }));
        ASSERT_TRUE(TestMdlPutArchive(SELC_BODY_MODEL, 2, GmViewTestBoxModel(SELC_BODY_TEXTURE).Bytes()));
    }
    void OnPrefs() override {
        m_groundWalk = PrefGetFlag(SELC_PREF_GROUND_WALK);
        PrefSetFlag(SELC_PREF_GROUND_WALK, 1);
    }
    void AfterWorld() override { PrefSetFlag(SELC_PREF_GROUND_WALK, m_groundWalk); }

    // A character at (x, y) with the box for a body.
    void EnterChar(uint32_t agent, uint32_t playerId, float x, float y) {
        EnterAgent(agent, playerId, x, y, SELC_TEAM);
        Step();
        GmViewTestPutBody(agent, SELC_BODY_MODEL, x, y);
    }
    // The player's character at the origin, another player's away from it,
    // and the game view, as the Game frame makes it, following the player.
    void EnterAndCreateView() {
        Deliver({0xF3, SELC_TEAM});
        EnterChar(SELC_AGENT, SELC_PLAYER, 0, 0);
        Deliver({0x23, SELC_AGENT, 1});
        DeliverRecord(PlayerRecord(SELC_PLAYER, SELC_AGENT, L"Chooser"));
        CharCliOnAttribStateCreate(SELC_AGENT, 0, 0);
        EnterChar(SELC_OTHER_AGENT, SELC_OTHER_PLAYER, 150, 250);
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        FrameBroadcastMessage(GM_VIEW_UI_CAMERA_AGENT, SELC_AGENT, 0);
        FrameBroadcastMessage(GM_VIEW_UI_WALK_PLAYER, SELC_PLAYER, 0);
        for (unsigned i = 0; i < 12; ++i)
            Step(32);
    }
    // The centre of the other character's box on the screen, in root units.
    FramePointF OtherOnScreen() {
        const std::vector<uint32_t> screen = Screen();
        int sumX = 0, sumY = 0, n = 0;
        for (int y = 0; y < (int)HEIGHT; y += 2)
            for (int x = 0; x < (int)WIDTH; x += 2)
                if ((x < 440 || x > 590) && SelcIsBody(screen[y * WIDTH + x]))
                    sumX += x, sumY += y, ++n;
        if (n < 10) {
            SaveScreen(screen, "gmselect_missing.bmp");
            return FramePointF{-1, -1};
        }
        return FramePointF{(float)sumX / n, (float)(HEIGHT - 1) - (float)sumY / n};
    }
    // How many of a message the server has, after everything sent reached it.
    unsigned Count(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        return m_server.Count(msgId);
    }
    void ClickAt(float x, float y) {
        MouseMove(x, y);
        Step(32);
        MouseDown(0, x, y);
        Step(32);
        MouseUp(0, x, y);
        Step(32);
    }

    unsigned m_groundWalk = 0;
};

}  // namespace

// An item dropped on the world: within a minute of the last trade (the
// view starts 7.5 s after one) a question first, whose yes drops it; later
// at once.  An item the client no longer knows drops nothing.
TEST_F(QvUiGameWalkSelect, ItemDropAsksWithinAMinuteOfATrade) {
    enum : uint32_t { kItem = 60 };
    EnterAndCreateView();
    MissionCliGetContext()->mapKind = 1;
    Deliver({0xF3, SELC_TEAM});
    {
        TestRecord r(354);
        r.U32(kItem).U32(0x1234).U32(2).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1);
        m_server.Send(r);
        ASSERT_TRUE(m_session->RunUntil([&] { return ItemCliValidate(kItem); }));
    }
    auto drop = [&](uint32_t item) {
        int dropKind = GM_VIEW_DRAG_ITEM;
        FrameDragRecord rec = {0.25f, 0.25f, GM_VIEW_DRAG_ITEM, (void*)(uintptr_t)item, (intptr_t)&dropKind, 0, 0};
        void* slot = nullptr;
        FrameMsgHdr hdr = {m_view, FRAME_MSG_DROP, &slot, 0, 0, 0};
        GmViewProc(&hdr, (uintptr_t)&rec, 0);
    };

    const unsigned dropped = Count(SELC_MSG_DROP);
    drop(kItem);
    const unsigned box = FrameGetChild(m_view, GM_VIEW_CODE_ITEM_DROP_QUESTION);
    ASSERT_NE(0u, box) << "a trade less than a minute ago";
    EXPECT_EQ((unsigned)kItem, FrameGetUserData(box));
    EXPECT_EQ(dropped, Count(SELC_MSG_DROP));
    FrameNotify(box, DLG_MSG_NOTIFY_BTN_6, 0, 0);
    EXPECT_EQ(dropped + 1, Count(SELC_MSG_DROP));
    EXPECT_EQ((uint32_t)kItem, m_server.Last(SELC_MSG_DROP).U32(4));
    FrameDestroy(box);

    for (unsigned i = 0; i < 11; ++i)
        Step(5000);
    drop(kItem);
    EXPECT_EQ(0u, FrameGetChild(m_view, GM_VIEW_CODE_ITEM_DROP_QUESTION));
    EXPECT_EQ(dropped + 2, Count(SELC_MSG_DROP)) << "no trade in the last minute: at once";

    TestLogLines log;
    drop(kItem + 1);
    EXPECT_TRUE(log.Saw(L"is not known"));
    EXPECT_EQ(dropped + 2, Count(SELC_MSG_DROP));
}
