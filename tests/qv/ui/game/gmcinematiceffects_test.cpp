// The cinematic overlay on the game window, driven by the cinematic script
// player with scripts of the test writer: bars, skip button and count,
// subtitles and fades, laid out on the real device and read back from the
// picture; the skip request over the test game server; and the messages the
// server's order of events can bring in a state the overlay did not expect.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/cinematic/cinecli.h"
#include "qv/cinematic/cineclimsg.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmcinematiceffects.h"
#include "support/screentest.h"
#include "support/testcinescript.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

enum : unsigned {
    CINE_TEST_STR_SUBTITLE = 900,
    CINE_TEST_SCAN_B = 0x30,
};

// The words of a cinematic message record {id, values...}.
std::vector<uint32_t> CineTestMsg(uint32_t id, const std::vector<uint32_t>& values) {
    std::vector<uint32_t> m = {id};
    m.insert(m.end(), values.begin(), values.end());
    return m;
}

// A data chunk (262): {id, count, bytes...} with the bytes padded to words.
std::vector<uint32_t> CineTestChunk(const uint8_t* data, unsigned count) {
    std::vector<uint32_t> m = {262, count};
    std::vector<uint32_t> words((count + 3) / 4 + 256, 0);
    if (count)
        memcpy(words.data(), data, count);
    m.insert(m.end(), words.begin(), words.end());
    return m;
}

bool CineTestBlack(uint32_t argb) {
    return (argb & 0x00FFFFFFu) == 0;
}

class QvUiGameCinematic : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(1000);
        strings[755] = L"Skip";
        strings[756] = L"%num1% of %num2% voted to skip";
        strings[CINE_TEST_STR_SUBTITLE] = L"The gate opens";
        SetStrings(0, strings);
        MissionCliGetContext()->playerFlags = 0;
    }
    void TearDown() override {
        CineCliReset();
        if (m_overlay && FrameIsValid(m_overlay))
            FrameDestroy(m_overlay);
        MissionCliGetContext()->playerFlags = 0;
        ScreenTest::TearDown();
    }

    // The overlay filling the root, as the game view makes it.
    void MakeOverlay(unsigned styles = 0) {
        m_overlay = Create("cinematic", GmCinematicEffectsProc, {0, 0, (float)WIDTH, (float)HEIGHT}, styles);
        ASSERT_NE(0u, m_overlay);
        Step();
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_overlay, code); }

    // Builds a script from the writer's bytes through the script player's
    // chunk messages.
    void LoadScript(const TestCineScript& s) {
        std::vector<uint32_t> chunk = CineTestChunk(s.Data(), s.Size());
        CineCliRecv262(chunk.data(), nullptr);
        std::vector<uint32_t> build = CineTestChunk(nullptr, 0);
        CineCliRecv262(build.data(), nullptr);
        ASSERT_TRUE(CineCliIsRunning());
    }
    void Start() {
        std::vector<uint32_t> start = CineTestMsg(261, {});
        CineCliRecv261(start.data(), nullptr);
    }
    void Play(uint32_t sequence) {
        std::vector<uint32_t> play = CineTestMsg(258, {sequence});
        CineCliRecv258(play.data(), nullptr);
    }
    void SkipCount(uint32_t count, uint32_t total) {
        std::vector<uint32_t> m = CineTestMsg(257, {count, total});
        CineCliRecv257(m.data(), nullptr);
    }
    // The script's clock advanced as the game camera advances it.
    void Advance(float seconds) {
        MathVec3 position, lookAt;
        float fov;
        uint32_t flags;
        CineCliGetCamera(seconds, &position, &lookAt, &fov, &flags);
    }

    unsigned m_overlay = 0;
};

}  // namespace

// Bar height by screen size: the height a 1.85 : 1 picture leaves, between
// an eighth and a half of the height, split over the two bars.
TEST_F(QvUiGameCinematic, BarHeightBySize) {
    const struct {
        float w, h, bar;
    } cases[] = {
        {1024, 768, 107.24f},   // 768 - 553.51
        {1280, 1024, 166.05f},
        {1920, 1080, 67.5f},    // 42.16 left: the eighth applies
        {768, 2000, 500.0f},    // a very tall window: half its height
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.bar, GmCinematicBarHeight(c.w, c.h), 0.01f) << c.w << " x " << c.h;
    FrameRectF margins = {-1, -1, -1, -1};
    GmCinematicBarsLayout(&margins);
    EXPECT_EQ(0.0f, margins.x0);
    EXPECT_NEAR(107.24f, margins.y0, 0.01f);
    EXPECT_EQ(0.0f, margins.x1);
    EXPECT_NEAR(107.24f, margins.y1, 0.01f);
}

// A script of the writer: started with a parameter (no black screen), a
// skip count, a subtitle and a fade in of black over a second; the picture
// half way through the fade has both bars over their rows, the skip button
// at the bottom right, the count centred in the top bar and the subtitle in
// the bottom bar.  The end takes the skip and count away, the bars and the
// subtitle, and fades the overlay out.
TEST_F(QvUiGameCinematic, ScriptDrivesBarsTextsAndFades) {
    MakeOverlay();
    TestCineScript s;
    s.Head(34, 1, 0).Str(TextEncodeId(CINE_TEST_STR_SUBTITLE)).U8(30);
    s.Head(12, 1, 0).U16(1000).U8(0);      // colour entry 0: opaque black, blended
    s.Head(10, 1, 4000).U16(500);          // fade out
    s.Head(1, 1, 4500).U32(0);
    LoadScript(s);
    Start();
    ASSERT_NE(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));
    ASSERT_NE(0u, Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));
    ASSERT_NE(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    ASSERT_NE(0u, Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_FADE));   // a parameter: no black screen
    EXPECT_FALSE(FrameIsShown(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));
    SkipCount(2, 5);
    Play(1);
    Advance(0.0f);
    ASSERT_NE(0u, Child(GM_CINE_CHILD_SUBTITLE));
    ASSERT_NE(0u, Child(GM_CINE_CHILD_FADE));
    EXPECT_TRUE(FrameIsShown(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));
    ASSERT_TRUE(StepUntil([&] { return TextOf(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)) == L"2 of 5 voted to skip"; }));
    for (unsigned i = 0; i < 31; ++i)      // half of the one-second fade
        Step(16);
    std::vector<uint32_t> screen = Screen();
    ASSERT_EQ((size_t)WIDTH * HEIGHT, screen.size());
    EXPECT_TRUE(SaveScreen(screen, "cinematic_overlay.bmp"));

    // Bars: 107.24 units each.  Rows counted from the top of the picture.
    const float bar = GmCinematicBarHeight(WIDTH, HEIGHT);
    const unsigned column = 40;
    for (unsigned row = 0; row < HEIGHT; ++row) {
        const float fromTop = row + 0.5f;
        const bool inBar = fromTop < bar - 1 || fromTop > HEIGHT - bar + 1;
        const bool outside = fromTop > bar + 1 && fromTop < HEIGHT - bar - 1;
        const uint32_t p = screen[(size_t)row * WIDTH + column];
        if (inBar) {
            EXPECT_TRUE(CineTestBlack(p)) << "row " << row << std::hex << " " << p;
        }
        if (outside) {
            // The half-faded black overlay: darker than the clear colour,
            // not black.
            EXPECT_FALSE(CineTestBlack(p)) << "row " << row << std::hex << " " << p;
            EXPECT_LT(p & 0xFF, CLEAR & 0xFF) << "row " << row;
        }
    }
    const float opacity = FrameGetOpacity(Child(GM_CINE_CHILD_FADE));
    EXPECT_GT(opacity, 0.3f);
    EXPECT_LT(opacity, 0.7f);

    const FrameRectF skip = RectOf(Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_NEAR((float)WIDTH, skip.x1, 1.0f);
    EXPECT_NEAR(0.0f, skip.y0, 1.0f);
    const FrameRectF count = RectOf(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));
    EXPECT_GT(count.x1 - count.x0, 0.0f);
    EXPECT_NEAR(WIDTH / 2.0f, (count.x0 + count.x1) / 2, 1.0f);
    EXPECT_NEAR(HEIGHT - bar / 2, (count.y0 + count.y1) / 2, 1.0f);
    const FrameRectF subtitle = RectOf(Child(GM_CINE_CHILD_SUBTITLE));
    EXPECT_GT(subtitle.x1 - subtitle.x0, 0.0f);
    EXPECT_LE(subtitle.x1 - subtitle.x0, 0.8f * WIDTH + 0.5f);
    EXPECT_NEAR(WIDTH / 2.0f, (subtitle.x0 + subtitle.x1) / 2, 1.0f);
    EXPECT_NEAR(bar / 2, (subtitle.y0 + subtitle.y1) / 2, 1.0f);

    // The fade out at 4 s, the end after it.
    Advance(4.0f);
    Advance(0.6f);
    std::vector<uint32_t> end = CineTestMsg(263, {});
    CineCliRecv263(end.data(), nullptr);
    Advance(0.1f);
    EXPECT_FALSE(CineCliIsRunning());
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_SUBTITLE));
    // The overlay fades out in half a second and goes with its fade.
    EXPECT_TRUE(StepUntil([&] { return Child(GM_CINE_CHILD_FADE) == 0; }, 60));
}

// A start without a parameter (message 259) shows the opaque black screen
// at once with the title label over it; the skip disabled by the server's
// flag stays disabled.
TEST_F(QvUiGameCinematic, StartWithoutParameterShowsTheBlackScreen) {
    MakeOverlay();
    std::vector<uint32_t> start = CineTestMsg(259, {1});
    CineCliRecv259(start.data(), nullptr);
    const unsigned fade = Child(GM_CINE_CHILD_FADE);
    ASSERT_NE(0u, fade);
    EXPECT_EQ(1.0f, FrameGetOpacity(fade));
    EXPECT_NE(0u, Child(GM_CINE_CHILD_LABEL));
    ASSERT_NE(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_FALSE(FrameIsEnabled(Child(GM_CINE_CHILD_BUTTON_SKIP)));
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(CineTestBlack(PixelAt(screen, WIDTH / 2.0f, HEIGHT / 2.0f)));
    FrameBroadcastMessage(GM_CINE_UI_ENDED, 0, 0);
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_TRUE(StepUntil([&] { return Child(GM_CINE_CHILD_FADE) == 0; }, 60));

    // The black style of the frame shows the black screen from the start.
    FrameDestroy(m_overlay);
    MakeOverlay(GM_CINE_STYLE_BLACK);
    ASSERT_NE(0u, Child(GM_CINE_CHILD_FADE));
    EXPECT_EQ(1.0f, FrameGetOpacity(Child(GM_CINE_CHILD_FADE)));
}

// Messages straight from the script player's table: a count of 0 hides the
// count; a second subtitle replaces the first and restarts its time; a
// subtitle goes when its time is up; the bar message turns the bars on and
// off.
TEST_F(QvUiGameCinematic, CountSubtitleAndBarMessages) {
    MakeOverlay();
    FrameBroadcastMessage(GM_CINE_UI_STARTED, 1, 0);
    const GmCineSkipCount hidden = {0, 4};
    FrameBroadcastMessage(GM_CINE_UI_SKIP_COUNT, (uintptr_t)&hidden, 0);
    EXPECT_FALSE(FrameIsShown(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));
    const GmCineSkipCount shown = {1, 4};
    FrameBroadcastMessage(GM_CINE_UI_SKIP_COUNT, (uintptr_t)&shown, 0);
    EXPECT_TRUE(FrameIsShown(Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));

    const GmCineSubtitle first = {TextEncodeId(CINE_TEST_STR_SUBTITLE), 1000};
    FrameBroadcastMessage(GM_CINE_UI_SUBTITLE, (uintptr_t)&first, 0);
    ASSERT_NE(0u, Child(GM_CINE_CHILD_SUBTITLE));
    for (unsigned i = 0; i < 40; ++i)
        Step(16);
    const GmCineSubtitle second = {TextEncodeId(CINE_TEST_STR_SUBTITLE), 1000};
    FrameBroadcastMessage(GM_CINE_UI_SUBTITLE, (uintptr_t)&second, 0);
    // 0.64 s after the first: a subtitle still shows at 1.2 s (the second's
    // time), and is gone after 1.64 s.
    for (unsigned i = 0; i < 35; ++i)
        Step(16);
    EXPECT_NE(0u, Child(GM_CINE_CHILD_SUBTITLE));
    EXPECT_TRUE(StepUntil([&] { return Child(GM_CINE_CHILD_SUBTITLE) == 0; }, 40));

    FrameBroadcastMessage(GM_CINE_UI_BARS, 0, 0);
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    FrameBroadcastMessage(GM_CINE_UI_BARS, 1, 0);
    EXPECT_NE(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    EXPECT_NE(0u, Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    FrameBroadcastMessage(GM_CINE_UI_ENDED, 0, 0);
}

// The server's order of events: a start repeated without an end keeps the
// children (the same frames) and takes the new parameter; an end, a count
// or a skip disable without the children, and a bottom bar without its top
// bar, do nothing but log.  None of them stops the program.
TEST_F(QvUiGameCinematic, UnexpectedOrderIsLoggedNotFatal) {
    MakeOverlay();
    AssertCapture asserts;
    const GmCineSkipCount count = {1, 2};
    FrameBroadcastMessage(GM_CINE_UI_SKIP_COUNT, (uintptr_t)&count, 0);
    FrameBroadcastMessage(GM_CINE_UI_SKIP_DISABLED, 0, 0);
    FrameBroadcastMessage(GM_CINE_UI_ENDED, 0, 0);
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));

    FrameBroadcastMessage(GM_CINE_UI_STARTED, 1, 0);
    const unsigned skip = Child(GM_CINE_CHILD_BUTTON_SKIP), text = Child(GM_CINE_CHILD_TEXT_SKIP_COUNT);
    ASSERT_NE(0u, skip);
    FrameBroadcastMessage(GM_CINE_UI_STARTED, 0, 0);
    EXPECT_EQ(skip, Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_EQ(text, Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));
    EXPECT_NE(0u, Child(GM_CINE_CHILD_FADE));   // the new parameter 0: the black screen
    FrameBroadcastMessage(GM_CINE_UI_ENDED, 0, 0);
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BUTTON_SKIP));

    // A lone bottom bar.
    ASSERT_NE(0u, FrameCreate(m_overlay, 0, GM_CINE_CHILD_BAR_BOTTOM, CtlTextProc, nullptr, nullptr));
    FrameBroadcastMessage(GM_CINE_UI_BARS, 0, 0);
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    EXPECT_EQ(0u, asserts.count());
}

// The bar key (Ctrl+Shift+B) only with the mission client's player flag bit
// 2, and renewed when the mission client renews the player flags.
TEST_F(QvUiGameCinematic, BarKeyFollowsThePlayerFlag) {
    MakeOverlay();
    Key(CINE_TEST_SCAN_B, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));

    MissionCliGetContext()->playerFlags |= 0x4;
    FrameBroadcastMessage(GM_CINE_UI_PLAYER_FLAGS, 0, 0);
    Key(CINE_TEST_SCAN_B, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    EXPECT_NE(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    Key(CINE_TEST_SCAN_B, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
    Key(CINE_TEST_SCAN_B);      // B alone is not the bar key
    Step();
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));

    MissionCliGetContext()->playerFlags &= ~0x4u;
    FrameBroadcastMessage(GM_CINE_UI_PLAYER_FLAGS, 0, 0);
    Key(CINE_TEST_SCAN_B, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    EXPECT_EQ(0u, Child(GM_CINE_CHILD_BAR_BOTTOM));
}

// Clicking the skip button twice over the game connection: the first click
// disables the button before the request goes, so the server hears one.
TEST_F(QvUiGameCinematic, SkipPressSendsOneRequest) {
    TestGameServer server;
    TestGameSession session(m_context->Get(), server.Port());
    ASSERT_TRUE(session.Connect(server));
    MakeOverlay();
    TestCineScript s;
    s.Head(1, 1, 60000).U32(0);
    LoadScript(s);
    Start();
    const unsigned skip = Child(GM_CINE_CHILD_BUTTON_SKIP);
    ASSERT_NE(0u, skip);
    Step();
    Click(skip);
    Step();
    EXPECT_FALSE(FrameIsEnabled(skip));
    Click(skip);
    Step();
    ASSERT_TRUE(session.RunUntil([&] {
        MsgFlushQueueFlush(session.flushQueue);
        return server.Has(106);
    }));
    session.RunUntil([&] {
        MsgFlushQueueFlush(session.flushQueue);
        return false;
    }, 200);
    EXPECT_EQ(1u, server.Count(106));
    CineCliReset();
}
