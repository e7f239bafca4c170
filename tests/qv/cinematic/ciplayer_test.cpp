// The cinematic script player: camera keys, blending and the timed list.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/frame/frameint.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/cinematic/ciscript.h"
#include "qv/pref/prapi.h"
#include "support/testcinescript.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/testloginsrv.h"

namespace {
const float kPlayerPi = 3.14159265f;
float PlayerDeg(float d) { return d * kPlayerPi / 180.0f; }
float PlayerWrap(float a) {
    while (a > kPlayerPi)
        a -= 2 * kPlayerPi;
    while (a < -kPlayerPi)
        a += 2 * kPlayerPi;
    return a;
}

// The agent-view layer with a character view for agent 77, the agent the
// tests bind their character token to (made after the default archive with
// the bar's and the effects' files, and the event context).
class CineCharViewLayer {
public:
    CineCharViewLayer() {
        AvTestResetSelection();
        PrefInitialize();
        MapLoad(L"(null)", 0, nullptr, nullptr);
        AgentViewInitialize();
        CharCliPrepareAgentView(77);
        m_view = new IAgentView::CCharView(77, 0x20000000u | 4000u, 1, 0);
        if (!ManagerRegisterView(m_view)) {
            delete m_view;
            m_view = nullptr;
        }
    }
    ~CineCharViewLayer() {
        AgentViewShutdown();
        MapClose();
    }
    IAgentView::CCharView* View() const { return m_view; }

private:
    IAgentView::CCharView* m_view = nullptr;
};
}  // namespace

TEST(QvCinePlayer, YawTakesTheShorterOrTheAskedWay) {
    struct {
        uint8_t options;
        float yawAtOne;
    } cases[] = {{0x01, kPlayerPi}, {0x02, 0.0f}, {0x04, kPlayerPi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        TestCineScript s;
        s.Angle(0, 0, 500, 170, -20, 0).Angle(0, 2000, 500, -170, -20, c.options);
        CineScript script(s.Size(), s.Data());
        script.PlaySequence(0);
        script.Advance(0.0f);
        EXPECT_NEAR(PlayerDeg(170), script.GetAngle().yaw, 1e-4);
        script.Advance(1.0f);
        EXPECT_NEAR(c.yawAtOne, fabsf(PlayerWrap(script.GetAngle().yaw)), 1e-4);
        EXPECT_NEAR(PlayerDeg(-20), script.GetAngle().pitch, 1e-5);
        script.Advance(1.5f);
        EXPECT_NEAR(PlayerDeg(-170), PlayerWrap(script.GetAngle().yaw), 1e-4);
    }
}

// Options 0x09: blended and eased in; half way the factor is 0.125.
TEST(QvCinePlayer, EasingAndFieldOfView) {
    TestCineScript s;
    s.Angle(0, 0, 0, 0, 0, 0).Angle(0, 2000, 800, 0, 0, 0x09);
    s.Fov(0, 0, 20, 0).Fov(0, 1000, 127, 0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    script.Advance(0.0f);
    EXPECT_NEAR(1.308997f, script.GetFov(), 1e-6);   // 20 degrees is below the range
    script.Advance(1.0f);
    EXPECT_NEAR(100.0f, script.GetAngle().distance, 1e-3);
    EXPECT_NEAR(PlayerDeg(127), script.GetFov(), 1e-5);
    MathVec3 position, lookAt;
    float fov = 0;
    script.GetCamera(&position, &lookAt, &fov);
    EXPECT_NEAR(PlayerDeg(127), fov, 1e-5);
    EXPECT_NEAR(100.0f, position.x, 1e-3);

    // Stopping returns to the start camera with the end pending.
    script.StopTimeline();
    EXPECT_TRUE(script.GetState() & CINE_STATE_END_PENDING);
    EXPECT_NEAR(1.308997f, script.GetFov(), 1e-6);
    EXPECT_EQ(0u, script.GetTimedCount());
}

// A zero distance logs and keeps the last camera; nothing asserts.
TEST(QvCinePlayer, ZeroDistanceKeepsTheLastCamera) {
    EventTestContext context;
    TestCineScript s;
    s.Angle(0, 0, 10, 0, 0, 0).Angle(0, 1000, 0, 0, 0, 0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    script.Advance(0.0f);
    MathVec3 position, lookAt;
    float fov;
    script.GetCamera(&position, &lookAt, &fov);
    EXPECT_NEAR(10.0f, position.x, 1e-5);
    AssertCapture asserts;
    TestLogLines log;
    script.Advance(1.0f);
    MathVec3 again;
    script.GetCamera(&again, &lookAt, &fov);
    EXPECT_EQ(position.x, again.x);
    EXPECT_TRUE(log.Saw(L"Cinematic Camera: mission="));
    EXPECT_EQ(0u, asserts.count());
}

// Code 90 with n 2 replays its group twice more; repeats that would grow
// without end stop at the timeline's bound.
TEST(QvCinePlayer, RepeatsReplayTheGroup) {
    TestCineScript s(1);
    s.Head(1, 0, 100, 5).U32(0);
    s.Head(90, 0, 1000, 5).U8(2);
    s.Head(1, 0, 100, 6).U32(0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    EXPECT_EQ(3u, script.GetTimedCount());
    script.Advance(0.1f);             // group 6's statement waits behind the repeat
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(0.9f);             // the repeat: 1 at 1.1 s, 90 (n 1) at 2 s; then group 6's
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(1.0f);             // 1, then the repeat: 1 at 2.1 s, 90 (n 0) at 3 s
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(1.0f);
    EXPECT_EQ(0u, script.GetTimedCount());

    TestCineScript grow(1);
    grow.Head(90, 0, 0, 1).U8(255).Head(90, 0, 0, 1).U8(255);
    CineScript bounded(grow.Size(), grow.Data());
    TestLogLines log;
    bounded.PlaySequence(0);
    for (int i = 0; i < 3; ++i)
        bounded.Advance(0.0f);
    EXPECT_LE(bounded.GetTimedCount(), (unsigned)CINE_TIMED_MAX);
    EXPECT_TRUE(log.Saw(L"Cinematic timeline full"));
}

// ---- look-at resolution, timed statements, sounds and destruction ----

namespace {

std::vector<std::wstring> s_playerCaptions;

int PlayerCaptionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != 0x10000076)
        return 0;
    const uintptr_t* v = (const uintptr_t*)param1;
    s_playerCaptions.push_back((const wchar_t*)v[0]);
    EXPECT_EQ(10000u, v[1]);
    return 1;
}

std::wstring PlayerCoded(unsigned id) {
    return TextEncodeId(id);
}

}  // namespace

// Look-at events: a position token resolves; a character token without a
// binding, a relative token without one and a character whose view is not
// valid leave the point where it was, each with its log line.
TEST(QvCinePlayer, LookAtResolution) {
    EventTestContext context;
    TestCineScript s;
    s.Position(1, 100, 200, 300);
    s.Head(30, 0, 0).U8(1).U8(0);
    s.Head(29, 0, 1000).U8(5).U8(0);
    s.Head(31, 0, 2000).U8(1).U8(0).U8(6);
    s.Head(33, 0, 3000).U8(7);
    s.Head(32, 0, 4000).U8(0);
    CineScript script(s.Size(), s.Data());
    script.SetStartCamera({100, 0, 0, 0}, {1, 2, 3});
    script.Bind(7, 77, L"Ana");
    TestLogLines log;
    script.PlaySequence(0);
    const struct {
        float step;
        const wchar_t* line;
        MathVec3 lookAt;
    } steps[] = {
        {0.0f, nullptr, {100, 200, 300}},
        {1.0f, L"Character token 5 unavailable for resolution", {100, 200, 300}},
        {1.0f, L"Relative token 6 unavailable for resolution", {100, 200, 300}},
        {1.0f, nullptr, {100, 200, 300}},      // agent 77 has no view
        {1.0f, nullptr, {1, 2, 3}},
    };
    for (const auto& step : steps) {
        script.Advance(step.step);
        SCOPED_TRACE(script.GetClock());
        if (step.line) {
            EXPECT_TRUE(log.Saw(step.line));
        }
        EXPECT_EQ(step.lookAt.x, script.GetLookAt().x);
        EXPECT_EQ(step.lookAt.y, script.GetLookAt().y);
        EXPECT_EQ(step.lookAt.z, script.GetLookAt().z);
    }
}

// Statements on a bound character reach its view; one whose token has no
// binding does nothing.
TEST(QvCinePlayer, CharacterStatements) {
    TestDefaultArchive archive;
    EventTestContext context;
    using View = IAgentView::CCharView;
    struct {
        const char* what;
        std::function<void(TestCineScript&, uint32_t)> statement;
        const wchar_t* line;                    // logged, or null
        std::function<bool(const View*)> check; // the view after, or null
    } cases[] = {
        {"27", [](TestCineScript& s, uint32_t t) { s.Head(27, 0, 0).U32(t); }, L"Character token 7 invalid agent",
         nullptr},
        {"37", [](TestCineScript& s, uint32_t t) { s.Head(37, 0, 0).U32(t).U8(50).U16(300); }, nullptr,
         [](const View* v) { return v->m_alphaTarget == 0.5f && v->m_alpha == 1.0f; }},
        {"44", [](TestCineScript& s, uint32_t t) { s.Head(44, 0, 0).U32(t).U8(3); }, nullptr,
         [](const View* v) { return v->m_actionQueue.Head() != nullptr; }},
        {"51", [](TestCineScript& s, uint32_t t) { s.Head(51, 0, 0).U32(t).U32(0x1234); }, nullptr,
         [](const View* v) { return v->m_animation == CHAR_ANIM_API_LOOP && v->m_seqId == 0x1234; }},
        {"52", [](TestCineScript& s, uint32_t t) { s.Head(52, 0, 0).U32(t).U32(9).U32(0); },
         L"CharacterAnimateOffset will choose a random animation if offset is 0!", nullptr},
        {"53", [](TestCineScript& s, uint32_t t) { s.Head(53, 0, 0).U32(t).U32(9).U32(4); }, nullptr,
         [](const View* v) { return v->m_animation == CHAR_ANIM_API_LOOP && v->m_seqId == 9; }},
        {"51 54",
         [](TestCineScript& s, uint32_t t) {
             s.Head(51, 0, 0).U32(t).U32(0x1234);
             s.Head(54, 0, 0).U32(t);
         },
         nullptr, [](const View* v) { return v->m_animation != CHAR_ANIM_API_LOOP; }},
        // Overlay sequences act on the view's model; this view has none.
        {"58", [](TestCineScript& s, uint32_t t) { s.Head(58, 0, 0).U32(t).U32(0xAB); }, nullptr, nullptr},
        {"57", [](TestCineScript& s, uint32_t t) { s.Head(57, 0, 0).U32(t).U32(0xAB).U8(150); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CineCharViewLayer layer;
        ASSERT_NE(nullptr, layer.View());
        TestCineScript s;
        c.statement(s, 7);
        c.statement(s, 8);      // token 8 has no binding
        CineScript script(s.Size(), s.Data());
        script.Bind(7, 77, L"Ana");
        TestLogLines log;
        script.PlaySequence(0);
        script.Advance(0.0f);
        if (c.line) {
            EXPECT_TRUE(log.Saw(c.line));
        }
        if (c.check) {
            EXPECT_TRUE(c.check(layer.View()));
        }
        EXPECT_FALSE(log.Saw(L"agent 8"));
        EXPECT_FALSE(log.Saw(L"token 8"));
        EXPECT_EQ(0u, script.GetTimedCount());
    }
}

// Sounds carry the priority flag and play at their place; code 19 gives its
// character the lip-sync sound; sound levels are changed per category.
// Destruction stops lip sync before anything else, then the sounds, the
// sound variable and the callback, then restores the characters.
TEST(QvCinePlayer, SoundsAndTheOrderOfDestruction) {
    TestDefaultArchive archive;
    EventTestContext context;
    CineCharViewLayer layer;
    ASSERT_NE(nullptr, layer.View());
    const unsigned before = SoundGetRequestCount();
    TestCineScript s;
    s.Position(1, 10, 20, 30);
    s.Head(14, 0, 0).U32(0x101).U8(50);
    s.Head(17, 0, 0).U32(1).U32(0x102).U8(100);
    s.Head(19, 0, 0).U32(7).U32(0x103).U8(100);
    s.Head(14, 0, 0).U32(0).U8(100);
    s.Head(13, 0, 0).U8(1).U8(40).U16(0);
    s.Head(13, 0, 0).U8(4).U8(40).U16(0);
    TestLogLines log;
    {
        CineScript script(s.Size(), s.Data());
        EXPECT_EQ(1, SoundGetVar(CINE_SOUND_VAR));
        script.Bind(7, 77, L"Ana");
        script.PlaySequence(0);
        script.Advance(0.0f);
        ASSERT_EQ(3u, script.GetSoundCount());
        EXPECT_EQ(before + 3, SoundGetRequestCount());
        wchar_t path[3];
        const struct {
            unsigned file, flags;
        } expected[] = {{0x101, 1 | 0x2000}, {0x102, 1 | 0x2000}, {0x103, 4 | 0x10000 | 0x2000}};
        for (unsigned i = 0; i < 3; ++i) {
            const SoundRequest* request = SoundGetRequest(script.GetSound(i));
            ASSERT_NE(nullptr, request);
            ArchiveFileIdToPath(expected[i].file, path);
            EXPECT_EQ(std::wstring(path), request->file);
            EXPECT_EQ(expected[i].flags, request->flags & ~(unsigned)(SND_FLAG_3D | SND_FLAG_DISTANCE)) << i;
        }
        const SoundRequest* placed = SoundGetRequest(script.GetSound(1));
        EXPECT_TRUE(placed->flags & SND_FLAG_3D);
        EXPECT_EQ(10.0f, placed->position[0]);
        EXPECT_EQ(30.0f, placed->position[2]);
        EXPECT_EQ(1u, script.GetLipSyncCount());
        // The character's view lip-syncs with its own handle of the sound.
        EXPECT_NE(nullptr, layer.View()->m_lipSyncSound);
        EXPECT_NE(script.GetSound(2), layer.View()->m_lipSyncSound);
        layer.View()->SetFade(0.5f, 0);
        EXPECT_TRUE(script.GetState() & CINE_STATE_SOUND_LEVELS);
        EXPECT_TRUE(log.Saw(L"category 4, volume 40 skipped"));
    }
    EXPECT_EQ(before, SoundGetRequestCount());
    EXPECT_EQ(0, SoundGetVar(CINE_SOUND_VAR));
    EXPECT_EQ(nullptr, layer.View()->m_lipSyncSound);     // stopped with the script
    EXPECT_EQ(1.0f, layer.View()->m_alpha);        // the character restored
    EXPECT_EQ(1.0f, layer.View()->m_alphaTarget);
}

// Codes 40 and 41 show the bound character's name and a text as speech
// (text 754); code 41's second line waits for the sound callback.  A name
// that is not a coded text, or a token without a binding, shows nothing.
TEST(QvCinePlayer, SpeechAndTheSecondLine) {
    EventTestContext context;
    const unsigned root = FrameCreateRoot();
    const unsigned frame = FrameCreate(root, 0, 0, PlayerCaptionProc, nullptr, L"CineCaptions");
    FrameRegisterMessage(frame, 0x10000076);
    s_playerCaptions.clear();
    const std::wstring name = PlayerCoded(2001), one = PlayerCoded(2002), two = PlayerCoded(2003);
    TestCineScript s;
    s.Head(40, 0, 0).U32(7).Str(one.c_str());
    s.Head(41, 0, 0).U32(7).Str(one.c_str()).Str(two.c_str());
    s.Head(40, 0, 0).U32(8).Str(one.c_str());
    s.Head(40, 0, 0).U32(9).Str(one.c_str());
    {
        CineScript script(s.Size(), s.Data());
        script.Bind(7, 77, name.c_str());
        script.Bind(9, 99, L"Ana");
        TestLogLines log;
        script.PlaySequence(0);
        script.Advance(0.0f);
        const std::wstring first = TextEncodeIdArgs(754, 10, name.c_str(), 11, one.c_str(), 0);
        ASSERT_EQ(2u, s_playerCaptions.size());
        EXPECT_EQ(first, s_playerCaptions[0]);
        EXPECT_EQ(first, s_playerCaptions[1]);
        EXPECT_TRUE(log.Saw(L"not a coded text"));
        SoundInvokeCallback(CINE_SOUND_CALLBACK_KEY);
        ASSERT_EQ(3u, s_playerCaptions.size());
        EXPECT_EQ(std::wstring(TextEncodeIdArgs(754, 10, name.c_str(), 11, two.c_str(), 0)), s_playerCaptions[2]);
    }
    // The script's end takes the callback with it.
    SoundInvokeCallback(CINE_SOUND_CALLBACK_KEY);
    EXPECT_EQ(3u, s_playerCaptions.size());
    s_playerCaptions.clear();
    FrameDestroy(root);
    FrameReleasePendingIds();
}
