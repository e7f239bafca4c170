// Floating texts, model floaters and floating numbers over characters the
// test game server enters (0x21), under the scene's camera, created and
// removed as the game view does (AgentTextOnUiMessage).  Timelines run
// through frame message 60 of the frame system on the context's replaceable
// clock; the steps it sends are summed by a recorder, and every expected
// value is worked out by the test in double precision from its own copy of
// the timing rows and curve keys.  What is checked: the rise, fade and end
// of floating texts (also hidden, off screen), the alternating sideways
// step, the curve values at keys and midpoints, the base scale, the number
// glyphs (every digit of a 32-bit value), geometry, materials, skill icon
// and skill name, and the decode path of model texts.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stddef.h>
#include <stdio.h>

#include <limits>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avview.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atmodelnumber.h"
#include "qv/ui/game/gmcam.h"
#include "support/testgamesrv.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "tests/qv/agentview/avcharscene.h"

// The records the agent views broadcast are the records the kinds read.
static_assert(sizeof(AtFloatRecord) == sizeof(AvSpeechMessage) &&
                  offsetof(AtFloatRecord, codedText) == offsetof(AvSpeechMessage, text) &&
                  offsetof(AtFloatRecord, timed) == offsetof(AvSpeechMessage, b),
              "floating text record");
static_assert(sizeof(AtModelRecord) == sizeof(AvTextMessage) &&
                  offsetof(AtModelRecord, codedText) == offsetof(AvTextMessage, text) &&
                  offsetof(AtModelRecord, skillDisplay) == offsetof(AvTextMessage, style) &&
                  offsetof(AtModelRecord, sourceAgent) == offsetof(AvTextMessage, b) &&
                  offsetof(AtModelRecord, value) == offsetof(AvTextMessage, a),
              "model floater record");

namespace {

// ---- the test's own tables and arithmetic ----

struct AtFloatTestKey {
    double t, v;
};
struct AtFloatTestCurve {
    std::vector<AtFloatTestKey> keys;
    bool cubic;
};
struct AtFloatTestSet {
    AtFloatTestCurve scale, opacity, height;
};

// The three curve sets as the design gives them.
const AtFloatTestSet AT_FLOAT_TEST_SETS[3] = {
    {{{{0, 0.757401}}, true},
     {{{0, 0.001}, {0.200865, 0.37137}, {0.424039, 1.0}, {0.837391, 1.0}, {1.080876, 0.37137}, {1.25, 0.0}}, true},
     {{{0, 42.102146}, {1.25, 150.0}}, false}},
    {{{{0, 0.757401}, {0.07879, 1.230104}, {0.248886, 0.88414}}, true},
     {{{0, 1.0}, {1.12, 1.0}, {1.25, 0.0}}, true},
     {{{0, 42.102146}, {1.25, 150.0}}, true}},
    {{{{0, 0.432134}, {0.218691, 0.757401}}, false},
     {{{0, 1.0}, {1.12, 1.0}, {1.25, 0.0}}, false},
     {{{0, 22.102146}}, false}},
};

double AtFloatTestEval(const AtFloatTestCurve& c, double t) {
    const auto& k = c.keys;
    const size_t n = k.size();
    if (!n)
        return 0;
    size_t first = 0;
    while (first < n && k[first].t < t)
        ++first;
    if (first == n || n == 1)
        return k[n - 1].v;
    const size_t i = first ? first - 1 : 0;
    if (t < k[i].t)
        return k[i].v;
    const double span = k[i + 1].t - k[i].t;
    const double u = span != 0 ? (t - k[i].t) / span : 0;
    if (!c.cubic)
        return k[i].v + u * (k[i + 1].v - k[i].v);
    // Catmull-Rom in its textbook form, ends repeated.
    const double p0 = k[i ? i - 1 : 0].v, p1 = k[i].v, p2 = k[i + 1].v, p3 = k[i + 2 < n ? i + 2 : i + 1].v;
    return 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                  (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
}

const AtCurve& AtFloatTestCurveOf(const AtCurveSet& set, int which) {
    return which == 0 ? set.scale : which == 1 ? set.opacity : set.height;
}
const AtFloatTestCurve& AtFloatTestCurveOf(const AtFloatTestSet& set, int which) {
    return which == 0 ? set.scale : which == 1 ? set.opacity : set.height;
}

uint32_t AtFloatTestBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

unsigned& AtFloatTestAgentMsgs() {
    static unsigned seen;
    return seen;
}

int AtFloatTestCountHook(const void*, void*) {
    ++AtFloatTestAgentMsgs();
    return 1;
}

int AtFloatTestViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

// Sums the time steps the frame system sends (message 60).
double s_atFloatTestElapsed;
int AtFloatTestClockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_TIME_STEP && param1)
        s_atFloatTestElapsed += reinterpret_cast<const FrameTimeStepRecord*>(param1)->step;
    return FrameDefProc(hdr, param1, param2);
}

AtFloat* AtFloatTestFind(unsigned frame) {
    for (AtFloat* f = FloatList().Head(); f; f = FloatList().Next(f))
        if (f->m_frameId == frame)
            return f;
    return nullptr;
}

// The frames of an agent's floaters, newest last.
std::vector<unsigned> AtFloatTestFrames(unsigned agent) {
    std::vector<unsigned> frames;
    for (AtFloat* f = FloatList().Head(); f; f = FloatList().Next(f))
        if (f->m_agent == agent)
            frames.push_back(f->m_frameId);
    return frames;
}

class QvAvScreenAgentTextFloat : public AvCharScene {
protected:
    void SetUp() override {
        AvCharScene::SetUp();
        if (HasFatalFailure())
            return;
        // Solid glyphs of 6 x 8 in 8 x 12 cells, as the screen harness's.
        FrameFontResetDefinitions();
        GlyphWriter latin;
        for (wchar_t c = L' '; c <= L'~'; ++c)
            latin.Solid(2, 6, 8, c == L' ' ? 0 : 255);
        const std::wstring glyphs = m_dir.file(L"float.glyph");
        FILE* file = _wfopen(glyphs.c_str(), L"wb");
        ASSERT_TRUE(file);
        fwrite(latin.Bytes().data(), 1, latin.Bytes().size(), file);
        fclose(file);
        const wchar_t* names[1] = {glyphs.c_str()};
        FrameFontRange ranges[1] = {{L' ', L'~'}};
        FrameFontExtents extents = {8, 12};
        FrameFontCreate(0, 0, 0, 0, &extents, 1, names, ranges);
        FrameTextSetStyleData(0, 0, 0, 0xFFFFFFFFu, nullptr);
        // Number glyphs: each cell of the 4 x 3 grid solid in a colour of
        // its own.
        for (unsigned id : AT_NUMBER_TEXTURE_FILES)
            ASSERT_TRUE(TestWriteCellArt(id, 128, 128, 32, 32, [](unsigned cell) { return GlyphColour(cell); }));

        AgentMsgSetRecvHook(AtFloatTestCountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, AgentTimerGetTime(WORLD_SYNC)});
        m_view = FrameCreate(0, FRAME_STYLE_FILL_PARENT, 6, AtFloatTestViewProc, nullptr, L"GmView");
        ASSERT_NE(0u, m_view);
        m_clock = FrameCreate(0, 0, 0, AtFloatTestClockProc, nullptr, nullptr);
        FrameRegisterMessage(m_clock, FRAME_MSG_TIME_STEP);
        GmCamReset();
        PrefSetValue(PREF_VALUE_FLOATER_SCALE, 100);
        AgentTextStartup();
        m_textStarted = true;
    }
    void TearDown() override {
        if (m_view)
            FrameDestroy(m_view);
        if (m_clock)
            FrameDestroy(m_clock);
        EXPECT_TRUE(FloatList().IsEmpty());
        if (m_textStarted)
            AgentTextShutdown();
        AgentDestroyAll(true);
        delete m_session;
        m_session = nullptr;
        AgentMsgSetRecvHook(nullptr);
        AvCharScene::TearDown();
    }

    static uint32_t GlyphColour(unsigned cell) { return 0xFF000000u | (cell * 0x151515u + 0x102030u); }

    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = AtFloatTestAgentMsgs();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return AtFloatTestAgentMsgs() > seen; })) << "message " << words[0];
    }
    // A player's character entered by the server at (x, y), with its view
    // and the scene's body model.
    void EnterFromServer(uint32_t agent, uint32_t playerId, float x, float y) {
        auto w = AtFloatTestBits;
        Deliver({0x21, agent, CHAR_CLASS_PLAYER_BASE | playerId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(x), w(y), 0,
                 w(1), w(0), 1, w(100), w(1), w(20), 0x6F776E74, w(0), 0, 0, AgentTimerGetTime(WORLD_SYNC), 0, w(0),
                 w(0), w(0), w(0), 0, 0, w(0), w(0), 0});
        AgentUpdate(0);
        IAgentView::CCharView* view = CharViewFind(agent);
        ASSERT_TRUE(view);
        const MathVec3 at = {x, y, 0};
        HModel body = ModelCreate(TestMdlArchivePath(AV_CHAR_SCENE_BODY_MODEL).c_str(), &at,
                                  MODEL_CREATE_NO_IMPOSTOR, nullptr);
        ASSERT_TRUE(body && ModelIsReady(body));
        view->SetModel(body);
        HandleClose(body);
        ASSERT_TRUE(AgentViewIsAgentValid(agent));
        Camera();
        Step(m_stepMs);
    }
    // The scene's camera on both stacks, as the game view sets it before
    // its time step.
    void Camera() {
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        SetCamera();
    }
    // One step of the frame system under the camera; the seconds it sent.
    double StepFrame() {
        const double before = s_atFloatTestElapsed;
        Camera();
        Step(m_stepMs);
        return s_atFloatTestElapsed - before;
    }
    unsigned CreateFloat(uint32_t agent, uint32_t timed, uint32_t colour = 0xFF40C080u) {
        Camera();
        const AtFloatRecord record = {agent, 0, 0, colour, 0, timed};
        const size_t before = AtFloatTestFrames(agent).size();
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_CREATE, (uintptr_t)&record));
        const std::vector<unsigned> frames = AtFloatTestFrames(agent);
        return frames.size() > before ? frames.back() : 0;
    }
    unsigned CreateNumber(const AtModelRecord& record) {
        Camera();
        const size_t before = AtFloatTestFrames(record.agentId).size();
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_CREATE, (uintptr_t)&record));
        const std::vector<unsigned> frames = AtFloatTestFrames(record.agentId);
        return frames.size() > before ? frames.back() : 0;
    }
    // The base scale the test expects for an agent under the game camera.
    double ExpectedBaseScale(unsigned agent) {
        MathVec3 eye, lookAt, at;
        float fov;
        GmCamGetView(&eye, &lookAt, &fov);
        AgentViewGetPosition(&at, agent);
        const double dx = eye.x - at.x, dy = eye.y - at.y, dz = eye.z - at.z;
        const double font = FrameGetFontScale();
        const double s = (font > 1 ? 1 / font : 1) * 1.5 * (1.1 - (dx * dx + dy * dy + dz * dz) / 3e6 * 0.3);
        return s < 0.5 ? 0.5 : s;
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    unsigned m_view = 0;
    unsigned m_clock = 0;
    bool m_textStarted = false;
    TempDir m_dir;
};

}  // namespace

// ---- floating texts ----

// Rows 0 and 1 rise from 15 below the anchor at 40 and 25 units a second;
// the alpha (top byte of the colour) rises linearly to 255 by the fade-in
// point and falls to 0 from the fade-out point; the text ends in the first
// step past its travel of 50.  Row 1's agent leaves the screen halfway: the
// text hides, keeps rising and still ends on time.
TEST_F(QvAvScreenAgentTextFloat, FloatingTextRisesFadesAndEndsOnTime) {
    EnterFromServer(5, 1, 0, 0);
    const struct {
        uint32_t timed;
        double speed, fadeIn, fadeOut, lifetime;
        bool leaveScreen;
    } rows[] = {{1, 40, 0.05, 0.5, 1.25, false}, {0, 25, 0.25, 0.75, 2.0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "timed " << row.timed);
        m_eye = {0, -420, -70};
        m_target = {0, 0, -70};
        const unsigned frame = CreateFloat(5, row.timed);
        ASSERT_NE(0u, frame);
        AtFloat* text = AtFloatTestFind(frame);
        ASSERT_TRUE(text);
        EXPECT_EQ(-15.0f, text->m_offset.y);
        EXPECT_TRUE(text->m_flags & AT_FLAG_ANCHOR_TOP);
        EXPECT_FALSE(FrameIsShown(frame));
        EXPECT_FALSE(FrameIsEnabled(frame));
        const unsigned child = FrameGetChild(frame, AT_FLOAT_TEXT_CHILD);
        ASSERT_NE(0u, child);

        double elapsed = 0, offset = -15;
        bool ended = false;
        for (int step = 0; step < 200 && !ended; ++step) {
            const bool away = row.leaveScreen && elapsed > row.lifetime / 2;
            if (away)
                m_target = {0, -840, -70};      // looking away from the agent
            const double dt = StepFrame();
            elapsed += dt;
            offset += row.speed * dt;
            const double travelled = offset + 15;
            if (travelled > 50 + 1e-4) {
                EXPECT_EQ(0u, FrameGetChild(m_view, 5 + AGENT_TEXT_RANGE_FLOAT)) << "at " << elapsed << " s";
                EXPECT_NEAR(row.lifetime, elapsed, 0.1);
                ended = true;
                break;
            }
            if (travelled > 50 - 1e-4)
                continue;       // too close to the end to tell float from double
            ASSERT_EQ(text, AtFloatTestFind(frame)) << "ended early at " << elapsed << " s";
            EXPECT_NEAR(offset, text->m_offset.y, 1e-3);
            const double f = travelled / 50;
            const double alpha = f < row.fadeIn    ? 255 * f / row.fadeIn
                                 : f > row.fadeOut ? 255 * (1 - f) / (1 - row.fadeOut)
                                                   : 255;
            EXPECT_NEAR(floor(alpha + 0.5), (double)(text->m_color >> 24), 1.0) << "at " << elapsed << " s";
            EXPECT_EQ(0x40C080u, text->m_color & 0xFFFFFF);
            EXPECT_EQ(away, !FrameIsShown(frame)) << "at " << elapsed << " s";
        }
        EXPECT_TRUE(ended);
    }
}

// Two texts over one agent in the same frame: the second steps right by the
// overlap plus 4; a third steps left of the first by the same.
TEST_F(QvAvScreenAgentTextFloat, SideStepsAlternateLeftAndRight) {
    EnterFromServer(5, 1, 0, 0);
    const unsigned first = CreateFloat(5, 1), second = CreateFloat(5, 1), third = CreateFloat(5, 1);
    AtFloat* a = AtFloatTestFind(first);
    AtFloat* b = AtFloatTestFind(second);
    AtFloat* c = AtFloatTestFind(third);
    ASSERT_TRUE(a && b && c);
    const float w = a->m_rect.x1 - a->m_rect.x0;
    ASSERT_GT(w, 0.0f);
    EXPECT_EQ(0.0f, a->m_offset.x);
    EXPECT_FLOAT_EQ(w + 4, b->m_offset.x);
    EXPECT_FLOAT_EQ(a->m_rect.x1, b->m_rect.x0);
    EXPECT_FLOAT_EQ(-(w + 4), c->m_offset.x);
    EXPECT_FLOAT_EQ(a->m_rect.x0, c->m_rect.x1);
    // Consecutive floaters keep alternating: a fourth goes right again, past
    // the second.
    AtFloat* d = AtFloatTestFind(CreateFloat(5, 1));
    ASSERT_TRUE(d);
    EXPECT_GT(d->m_offset.x, b->m_offset.x);
    // The removal message takes every floater of the agent.
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_REMOVE, 5));
    EXPECT_TRUE(FloatList().IsEmpty());
}

// ---- curves ----

// Every key and every midpoint of the three sets, and times before the
// first and after the last key, against the test's own evaluation; the
// durations are all 1.25 s.
TEST(QvAvScreenAgentTextCurves, KeysAndMidpointsMatchDoublePrecision) {
    FloatersStartup();
    for (unsigned s = 0; s < 3; ++s) {
        const AtCurveSet& set = AtCurveSetGet(s);
        EXPECT_FLOAT_EQ(1.25f, set.duration) << "set " << s;
        for (int which = 0; which < 3; ++which) {
            const AtCurve& curve = AtFloatTestCurveOf(set, which);
            const AtFloatTestCurve& own = AtFloatTestCurveOf(AT_FLOAT_TEST_SETS[s], which);
            ASSERT_EQ(own.keys.size(), curve.count) << "set " << s << " curve " << which;
            EXPECT_EQ(own.cubic, curve.cubic);
            std::vector<double> times = {-0.5, 2.0};
            for (size_t i = 0; i < own.keys.size(); ++i) {
                EXPECT_EQ((float)own.keys[i].t, curve.keys[i].time);
                EXPECT_EQ((float)own.keys[i].v, curve.keys[i].value);
                times.push_back(own.keys[i].t);
                if (i + 1 < own.keys.size()) {
                    times.push_back((own.keys[i].t + own.keys[i + 1].t) / 2);
                    times.push_back(own.keys[i].t * 0.75 + own.keys[i + 1].t * 0.25);
                }
            }
            for (double t : times)
                EXPECT_NEAR(AtFloatTestEval(own, t), AtCurveEval(curve, (float)t), 2e-5)
                    << "set " << s << " curve " << which << " at " << t;
        }
    }
    // Set 0 starts just above 0, so its first step does not end it, and
    // ends at 0.
    EXPECT_FLOAT_EQ(0.001f, AtCurveEval(AtCurveSetGet(0).opacity, 0));
    EXPECT_EQ(0.0f, AtCurveEval(AtCurveSetGet(0).opacity, 1.25f));
    const AtCurve empty = {nullptr, 0, true};
    EXPECT_EQ(0.0f, AtCurveEval(empty, 0.3f));
}

// Base scale: min(1, 1 / font scale) x (FloaterScale / 100 x 0.8 + 0.7) x
// (1.1 - 0.3 d^2 / 3e6), never below 0.5.
TEST(QvAvScreenAgentTextCurves, BaseScaleByPreferenceFontAndDistance) {
    const struct {
        unsigned pref;
        float font, d2, expected;
    } cases[] = {
        {100, 1.0f, 1e6f, 1.5f},        // 100 at 1000 units
        {0, 1.0f, -1.0f, 0.7f},         // no agent: no distance factor
        {100, 1.0f, 0.0f, 1.65f},       // at the camera
        {100, 2.0f, 1e6f, 0.75f},       // large fonts shrink it
        {100, 0.5f, 1e6f, 1.5f},        // small fonts do not grow it
        {0, 1.0f, 9e6f, 0.5f},          // far away: the floor
    };
    for (const auto& k : cases)
        EXPECT_NEAR(k.expected, AtModelFloatBaseScale(k.pref, k.font, k.d2), 1e-5)
            << k.pref << " " << k.font << " " << k.d2;
}

// ---- numbers ----

// Glyphs: a sign, then every digit of the value (123456 shows all six; the
// most negative value shows its ten digits, its magnitude taken in 64
// bits); the cell of glyph i is column i mod 4, row i div 4.
TEST(QvAvScreenAgentTextNumbers, GlyphsShowEveryDigit) {
    const struct {
        int32_t value;
        std::vector<unsigned> glyphs;
    } cases[] = {
        {0, {0}},
        {7, {11, 7}},
        {-1, {10, 1}},
        {-1234, {10, 1, 2, 3, 4}},
        {99999, {11, 9, 9, 9, 9, 9}},
        {100000, {11, 1, 0, 0, 0, 0, 0}},
        {123456, {11, 1, 2, 3, 4, 5, 6}},
        {std::numeric_limits<int32_t>::max(), {11, 2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
        {std::numeric_limits<int32_t>::min(), {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
    };
    for (const auto& k : cases) {
        unsigned glyphs[AT_NUMBER_MAX_GLYPHS];
        const unsigned n = AtNumberGlyphs(k.value, glyphs);
        EXPECT_EQ(k.glyphs, std::vector<unsigned>(glyphs, glyphs + n)) << k.value;
    }
    for (unsigned i = 0; i < FLOATER_CHARACTERS; ++i) {
        const AtNumberGlyphRect g = AtNumberGlyph(i);
        EXPECT_EQ((i % 4) * 0.25f, g.u0);
        EXPECT_EQ((i / 4) * 0.25f, g.v0);
        EXPECT_EQ(g.u0 + 0.25f, g.u1);
        EXPECT_EQ(g.v0 + 0.25f, g.v1);
    }
}

// Quads 32 wide advancing 16 from -8 n, 32 high; the lower edge takes the
// glyph's bottom v; two triangles per quad.
TEST(QvAvScreenAgentTextNumbers, DigitGeometry) {
    TArray<AtNumberVertex> v;
    TArray<uint16_t> idx;
    AtNumberDigitGeometry(-57, &v, &idx);      // minus, 5, 7: n = 3
    ASSERT_EQ(12u, v.Count());
    ASSERT_EQ(18u, idx.Count());
    const unsigned glyphs[3] = {10, 5, 7};
    for (unsigned j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const AtNumberGlyphRect g = AtNumberGlyph(glyphs[j]);
        const float x = -24.0f + 16.0f * j;
        const AtNumberVertex* q = &v[4 * j];
        const float expected[4][4] = {
            {x, 0, g.u0, g.v1}, {x + 32, 0, g.u1, g.v1}, {x, 32, g.u0, g.v0}, {x + 32, 32, g.u1, g.v0}};
        for (unsigned c = 0; c < 4; ++c) {
            EXPECT_EQ(expected[c][0], q[c].x);
            EXPECT_EQ(expected[c][1], q[c].y);
            EXPECT_EQ(0.0f, q[c].z);
            EXPECT_EQ(expected[c][2], q[c].u);
            EXPECT_EQ(expected[c][3], q[c].v);
        }
        const uint16_t b = (uint16_t)(4 * j);
        const std::vector<uint16_t> tri = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2),
                                           (uint16_t)(b + 1), (uint16_t)(b + 3)};
        EXPECT_EQ(tri, std::vector<uint16_t>(&idx[6 * j], &idx[6 * j] + 6));
    }
}

// Materials by kind, value and the allegiance of the agent that caused the
// number; the curve set by sign.
TEST_F(QvAvScreenAgentTextFloat, NumberMaterialsAndCurveSets) {
    EnterFromServer(5, 1, 0, 0);
    EnterFromServer(6, 2, 100, 0);
    EnterFromServer(7, 3, -100, 0);
    CharViewFind(6)->m_allegiance = 1;
    CharViewFind(7)->m_allegiance = 3;
    const struct {
        uint32_t kind;
        int32_t value;
        unsigned source;
        unsigned material, spline;
    } cases[] = {
        {0, 12, 6, 0, 0}, {2, 12, 0, 1, 0},  {2, -3, 6, 1, 1},  {1, 5, 0, 2, 0},   {9, 0, 6, 2, 1},
        {0, 0, 0, 3, 1},  {0, -4, 99, 3, 1}, {0, -4, 7, 3, 1},  {0, -4, 6, 4, 1},  {0, 0, 6, 4, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " value " << k.value << " source " << k.source);
        EXPECT_EQ(k.material, AtNumberMaterialIndex(k.kind, k.value, k.source));
        const AtModelRecord record = {5, k.kind, 0, 0, 0, 0, 0, 0, k.source, k.value};
        auto* number = static_cast<AtModelNumber*>(AtFloatTestFind(CreateNumber(record)));
        ASSERT_TRUE(number);
        EXPECT_EQ(k.spline, number->m_spline);
        EXPECT_TRUE(number->m_model);
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 5));
    }
}

// A number's life: box (16 n, 52), 20 below the anchor over three
// quarters of the agent's height, base scale by distance; then each step
// the scale, the frame's opacity and the rise follow its curve set until
// it ends at 1.25 s.  Set 0 (positive) starts at opacity 0.001, so its
// first step keeps it.
TEST_F(QvAvScreenAgentTextFloat, NumberTimelineFollowsItsCurves) {
    EnterFromServer(5, 1, 0, 0);
    for (int32_t value : {123456, -25}) {
        SCOPED_TRACE(value);
        const AtModelRecord record = {5, 0, 0, 0, 0, 0, 0, 0, 0, value};
        const unsigned frame = CreateNumber(record);
        auto* number = static_cast<AtModelNumber*>(AtFloatTestFind(frame));
        ASSERT_TRUE(number);
        unsigned glyphs[AT_NUMBER_MAX_GLYPHS];
        const unsigned n = AtNumberGlyphs(value, glyphs);
        EXPECT_EQ(16.0f * n, number->m_box.w);
        EXPECT_EQ(52.0f, number->m_box.h);
        EXPECT_EQ(-20.0f, number->m_startOffset.y);
        EXPECT_TRUE(number->m_flags & AT_FLAG_ANCHOR_UPPER);
        const double base = ExpectedBaseScale(5);
        EXPECT_NEAR(base, number->m_baseScale, 1e-4);
        EXPECT_FALSE(FrameIsShown(frame));
        const AtFloatTestSet& set = AT_FLOAT_TEST_SETS[value > 0 ? 0 : 1];

        double elapsed = 0;
        bool ended = false;
        for (int step = 0; step < 100 && !ended; ++step) {
            elapsed += StepFrame();
            const double opacity = AtFloatTestEval(set.opacity, elapsed);
            if (elapsed > 1.25 || opacity <= 0) {
                EXPECT_EQ(nullptr, AtFloatTestFind(frame)) << "at " << elapsed << " s";
                EXPECT_NEAR(1.25, elapsed, 0.1);
                ended = true;
                break;
            }
            if (elapsed > 1.25 - 1e-4)
                continue;
            ASSERT_EQ(number, AtFloatTestFind(frame)) << "ended early at " << elapsed << " s";
            EXPECT_NEAR(elapsed, number->m_elapsed, 1e-4);
            EXPECT_NEAR(opacity < 1 ? opacity : 1, FrameGetOpacity(frame), 1e-4) << "at " << elapsed;
            EXPECT_NEAR(AtFloatTestEval(set.scale, elapsed) * base, number->m_scale, 1e-4) << "at " << elapsed;
            EXPECT_NEAR(-20 + base * AtFloatTestEval(set.height, elapsed), number->m_offset.y, 1e-3)
                << "at " << elapsed;
            EXPECT_TRUE(FrameIsShown(frame));
        }
        EXPECT_TRUE(ended);
    }
}

// A skill icon makes the number 42 units wider and holds a slot of the
// numbers' icon list, given back when the number dies; a skill name is
// yellow when a valid agent not of allegiance 3 caused the number, else
// light red, and sits 20 below the number's origin, centred on the digits.
TEST_F(QvAvScreenAgentTextFloat, SkillIconAndSkillName) {
    EnterFromServer(5, 1, 0, 0);
    EnterFromServer(6, 2, 100, 0);
    EnterFromServer(7, 3, -100, 0);
    CharViewFind(6)->m_allegiance = 1;
    CharViewFind(7)->m_allegiance = 3;

    const AtModelRecord iconRecord = {5, 0, 0, 0, 0, 0, 1, AT_NUMBER_SKILL_ICON, 6, 35};
    auto* icon = static_cast<AtModelNumber*>(AtFloatTestFind(CreateNumber(iconRecord)));
    ASSERT_TRUE(icon);
    EXPECT_EQ(16.0f * 3 + 42, icon->m_box.w);
    const unsigned slot = icon->m_skillImage;
    EXPECT_NE(~0u, slot);
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 5));
    auto* again = static_cast<AtModelNumber*>(AtFloatTestFind(CreateNumber(iconRecord)));
    ASSERT_TRUE(again);
    EXPECT_EQ(slot, again->m_skillImage) << "the dead number's slot was not given back";
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 5));

    const wchar_t* name = TextEncodeId(1);
    const struct {
        unsigned source;
        uint32_t colour;
    } cases[] = {{6, 0xFFFFFF00u}, {7, 0xFFFF8080u}, {99, 0xFFFF8080u}, {0, 0xFFFF8080u}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.source);
        const AtModelRecord record = {5, 0, (uintptr_t)name, 0, 0, 0, 1, AT_NUMBER_SKILL_NAME, k.source, -300};
        const unsigned frame = CreateNumber(record);
        auto* number = static_cast<AtModelNumber*>(AtFloatTestFind(frame));
        ASSERT_TRUE(number);
        EXPECT_EQ(~0u, number->m_skillImage);
        const unsigned child = FrameGetChild(frame, AT_NUMBER_NAME_CHILD);
        ASSERT_NE(0u, child);
        uint32_t colour = 0;
        FrameSendMessage(child, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
        EXPECT_EQ(k.colour, colour);
        // A plain text of known width: the name is centred again.
        CtlTextSetText(child, L"Strike Twice");
        FrameNotify(child, CTLTEXT_NOTIFY_DECODED, 1, 0);
        const FrameSizeF zero = {0, 0};
        const FrameSizeF size = FrameCalcDims(child, &zero);
        ASSERT_GT(size.w, 64.0f);
        FramePlacement placed;
        FrameGetPosition(child, &placed);
        EXPECT_FLOAT_EQ(-(size.w - 64.0f) / 2, placed.p[0]);
        EXPECT_FLOAT_EQ(-20.0f, placed.p[1]);
        EXPECT_FLOAT_EQ(size.w, number->m_box.w);
        EXPECT_FLOAT_EQ(52.0f + size.h, number->m_box.h);
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 5));
    }
}

// A floater over an agent whose only floater was never placed (off screen:
// its rectangle all zeros) stands beside it, box width x base scale + 10 to
// the right, instead of stepping sideways.
TEST_F(QvAvScreenAgentTextFloat, NextToAnUnplacedFloater) {
    EnterFromServer(5, 1, 0, 0);
    m_target = {0, -840, -70};      // looking away from the agent
    Camera();
    const AtModelRecord record = {5, 0, 0, 0, 0, 0, 0, 0, 0, 42};
    auto* first = static_cast<AtModelNumber*>(AtFloatTestFind(CreateNumber(record)));
    auto* second = static_cast<AtModelNumber*>(AtFloatTestFind(CreateNumber(record)));
    ASSERT_TRUE(first && second);
    const FrameRectF zero = {0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(&zero, &first->m_rect, sizeof zero));
    EXPECT_EQ(0.0f, first->m_offset.x);
    EXPECT_FLOAT_EQ(48.0f * second->m_baseScale + 10, second->m_offset.x);
}

// ---- model texts ----

// Nothing shows before the decoded text arrives (no model, not in the float
// list); the text then becomes a model in the box it measures, and the
// floater joins the list and its curves (set 2).  A decode without a text
// cuts the buffer back to the coded string.
TEST_F(QvAvScreenAgentTextFloat, ModelTextAppearsAfterDecoding) {
    EnterFromServer(5, 1, 0, 0);
    const wchar_t* coded = TextEncodeId(2);
    const unsigned codedWords = (unsigned)wcslen(coded) + 1;
    const AtModelRecord record = {5, 3, (uintptr_t)coded, 0xFFFFC040u, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_MODEL_TEXT_CREATE, (uintptr_t)&record));
    const unsigned frame = FrameGetChild(m_view, 5 + AGENT_TEXT_RANGE_FLOAT);
    ASSERT_NE(0u, frame);
    EXPECT_TRUE(FloatList().IsEmpty());
    // Whatever the text system makes of the coded string (the test has no
    // string files) arrives first; the test's text then replaces it.
    for (int i = 0; i < 3; ++i)
        StepFrame();

    // The frame message that a decode delivers.
    const FrameDecodedText decoded = {0, L"Blocked"};
    FrameSendInternal(FrameFind(frame), FRAME_MSG_DECODED_TEXT, (uintptr_t)&decoded, 0);
    auto* text = static_cast<AtModelText*>(AtFloatTestFind(frame));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->m_model);
    EXPECT_EQ(2u, text->m_spline);
    EXPECT_EQ((int)codedWords, text->m_mark);
    EXPECT_EQ(std::wstring(L"Blocked"), std::wstring(text->m_buffer.Ptr() + text->m_mark));
    // The box the frame's text style gives the text: one line of the test
    // font (12 high), seven glyphs of the fixed advance 8 with the last one's
    // ink.
    float w = 0, h = 0;
    const FrameRectF cell = {0, 0, 7 * 32.0f, 32.0f};
    FrameMeasureText(frame, L"Blocked", 7, &cell, FRAME_TEXT_CENTER, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &w, &h);
    EXPECT_EQ(w, text->m_box.w);
    EXPECT_EQ(h, text->m_box.h);
    EXPECT_NEAR(56.0f, text->m_box.w, 8.0f);
    EXPECT_FLOAT_EQ(12.0f, text->m_box.h);
    const double base = ExpectedBaseScale(5);
    EXPECT_NEAR(base, text->m_baseScale, 1e-4);

    const double dt = StepFrame();
    EXPECT_NEAR(AtFloatTestEval(AT_FLOAT_TEST_SETS[2].scale, dt) * base, text->m_scale, 1e-4);
    EXPECT_NEAR(base * 22.102146, text->m_offset.y - text->m_startOffset.y, 1e-3);

    const FrameDecodedText none = {0, nullptr};
    FrameSendInternal(FrameFind(frame), FRAME_MSG_DECODED_TEXT, (uintptr_t)&none, 0);
    EXPECT_EQ(-1, text->m_mark);
    EXPECT_EQ(codedWords, text->m_buffer.Count());
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_MODEL_TEXT_REMOVE, 5));
    EXPECT_EQ(0u, FrameGetChild(m_view, 5 + AGENT_TEXT_RANGE_FLOAT));
}

// ---- the road from the server ----

namespace {

// The game view's handling of the agent-text messages, on the stand-in.
int AtFloatTestForwardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= 0x10000000u && AgentTextOnUiMessage(FrameGetParentId(hdr->frameId), hdr->msgId, param1))
        return 1;
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// An agent value of type 54 from the game server becomes a number over the
// agent (kind 1: material 2); a pool gain (the view's effect 4) becomes a
// floating text whose coded text arrives whole.
TEST_F(QvAvScreenAgentTextFloat, ServerValuesBecomeNumbersAndTexts) {
    EnterFromServer(5, 1, 0, 0);
    const unsigned forward = FrameCreate(m_view, 0, 1, AtFloatTestForwardProc, nullptr, nullptr);
    for (unsigned msg : {AGENT_TEXT_MSG_FLOAT_CREATE, AGENT_TEXT_MSG_NUMBER_CREATE, AGENT_TEXT_MSG_MODEL_TEXT_CREATE})
        FrameRegisterMessage(forward, msg);

    m_server.SendWords({0xA0, 54, 5, 123456});
    AtModelNumber* number = nullptr;
    for (int i = 0; i < 50 && !number; ++i) {
        StepFrame();
        for (unsigned frame : AtFloatTestFrames(5))
            number = static_cast<AtModelNumber*>(AtFloatTestFind(frame));
    }
    ASSERT_TRUE(number) << "no number from the server's value";
    EXPECT_EQ(123456, number->m_value);
    EXPECT_EQ(1u, number->m_kind);
    EXPECT_EQ(16.0f * 7, number->m_box.w);
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 5));

    AgentViewCharQueueEffect4(5, 250);
    AtFloat* text = nullptr;
    for (int i = 0; i < 50 && !text; ++i) {
        StepFrame();
        for (unsigned frame : AtFloatTestFrames(5))
            text = AtFloatTestFind(frame);
    }
    ASSERT_TRUE(text) << "no floating text from the view's effect";
    EXPECT_EQ(1u, text->m_row);
    TArray<wchar_t> stored;
    FrameSendMessage(FrameGetChild(text->m_frameId, AT_FLOAT_TEXT_CHILD), CTLTEXT_MSG_GET_STORED, 0,
                     (uintptr_t)&stored);
    const std::wstring expected = TextEncodeIdArgs(1149, (unsigned)TEXT_PARAM_NUM1, 250u, 0u);
    std::wstring got(stored.Ptr(), stored.Count());
    while (!got.empty() && !got.back())
        got.pop_back();
    EXPECT_EQ(expected, got);
    FrameDestroy(forward);
}

// A number in flight is drawn: its glyph quads change the picture around
// its agent, and hiding its frame takes them away again.
TEST_F(QvAvScreenAgentTextFloat, NumberInFlightIsDrawn) {
    EnterFromServer(5, 1, 0, 0);
    const AtModelRecord record = {5, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    const unsigned frame = CreateNumber(record);
    ASSERT_NE(0u, frame);
    for (int i = 0; i < 15; ++i)        // to full opacity (0.42 s)
        StepFrame();
    ASSERT_TRUE(FrameIsShown(frame));
    Camera();
    ASSERT_TRUE(Frame());
    const std::vector<uint32_t> shown = m_pixels;
    FrameShow(frame, 0);
    Camera();
    ASSERT_TRUE(Frame());
    const std::vector<uint32_t> hidden = m_pixels;
    FrameShow(frame, 1);
    unsigned changed = 0;
    for (size_t i = 0; i < shown.size() && i < hidden.size(); ++i)
        changed += (shown[i] & 0xFFFFFF) != (hidden[i] & 0xFFFFFF);
    // Two glyphs of up to 32 x 32 units at about the base scale.
    EXPECT_GT(changed, 100u);
}
