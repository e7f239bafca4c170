// Agent-text base on the game window: characters entered by the test game
// server (0x21) get their views; a frame filling the window stands for the
// game view, and texts of a test kind (a fixed natural size, optionally a
// name line and a description as children 0 and 1) are created under it as
// the game view creates them.  The camera is the scene's; each placement
// runs UpdateRect under the scene's projection and view, as the game view's
// time step does after setting them.  What is checked: hiding behind the
// camera and off screen and showing again without recreation, the text
// rectangle and its horizontal clamp, the name line, the background, the
// hit test and the clicks and hovering that select an agent, and the
// refusal of agent ids that do not fit below the ranges.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <vector>

#include "engine/frame/framemouse.h"
#include "qv/agentview/agentmsg.h"
#include "qv/ui/game/agenttext/atbase.h"
#include "qv/ui/game/agenttext/atfloat.h"
#include "support/testgamesrv.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avcharscene.h"

namespace {

const unsigned AT_TEST_VIEW_CODE = 6;
const uint32_t AT_TEST_TEAM = 0x6F776E74;

// A text of the test kind: its natural size, and those of its name line and
// description when it has them.
class AtTestText : public AtBase {
public:
    explicit AtTestText(unsigned frameId) : AtBase(frameId) {}
    FrameSizeF size = {0, 0};
    FrameSizeF nameSize = {0, 0};
    FrameSizeF descSize = {0, 0};
    std::vector<uint32_t> updates;      // agents of the name updates received
};

struct AtTestRecord {
    uint32_t agent;
    uint32_t flags;
    FrameSizeF size;
    FrameSizeF nameSize;                // {0, 0}: no name line
    FrameSizeF descSize;                // {0, 0}: no description
};

std::map<unsigned, AtTestText*> s_atTestTexts;

struct AtTestHeard {
    unsigned msg;
    uint32_t a, b;
    bool operator==(const AtTestHeard& o) const { return msg == o.msg && a == o.a && b == o.b; }
};
std::vector<AtTestHeard> s_atTestHeard;

unsigned& AtTestAgentMsgs() {
    static unsigned seen;
    return seen;
}

int AtTestCountHook(const void*, void*) {
    ++AtTestAgentMsgs();
    return 1;
}

// A child of a fixed natural size (the create parameter points at it).
int AtTestBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        *hdr->param = param1 ? *reinterpret_cast<void* const*>(param1) : nullptr;
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (*hdr->param && param1) {
            *reinterpret_cast<const FrameSizeQuery*>(param1)->result = *(const FrameSizeF*)*hdr->param;
            return 1;
        }
        break;
    case FRAME_MSG_DESTROY:
        *hdr->param = nullptr;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtTestTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)            // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtTestText* text = static_cast<AtTestText*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const AtTestRecord* record = param1 ? *reinterpret_cast<const AtTestRecord* const*>(param1) : nullptr;
        EXPECT_TRUE(record);
        text = new AtTestText(hdr->frameId);
        *hdr->param = text;
        s_atTestTexts[hdr->frameId] = text;
        if (record) {
            text->m_agent = record->agent;
            text->m_flags = record->flags;
            text->size = record->size;
            text->nameSize = record->nameSize;
            text->descSize = record->descSize;
        }
        FrameSetSize(hdr->frameId, &text->size);
        if (text->nameSize.w > 0) {
            const unsigned name = FrameCreate(hdr->frameId, 0, 0, AtTestBoxProc, &text->nameSize, nullptr);
            const FramePointF at = {0, text->size.h - text->nameSize.h};
            FrameSetSize(name, &text->nameSize);
            FrameSetPosition(name, &at);
        }
        if (text->descSize.w > 0) {
            const unsigned desc = FrameCreate(hdr->frameId, 0, 1, AtTestBoxProc, &text->descSize, nullptr);
            const FramePointF at = {0, 0};
            FrameSetSize(desc, &text->descSize);
            FrameSetPosition(desc, &at);
        }
        text->Hide();
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (text && param1) {
            *reinterpret_cast<const FrameSizeQuery*>(param1)->result = text->size;
            return 1;
        }
        break;
    case AGENT_TEXT_MSG_NAME_UPDATE:
        if (text && param1)
            text->updates.push_back(*(const uint32_t*)param1);
        return 1;
    case FRAME_MSG_DESTROY:
        s_atTestTexts.erase(hdr->frameId);
        delete text;
        *hdr->param = nullptr;
        text = nullptr;
        break;
    default:
        break;
    }
    return AtBaseProc(text, hdr, param1, param2);
}

int AtTestViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

// Hears the selection and hover messages the texts broadcast.
int AtTestRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == AGENT_TEXT_MSG_SELECT && param1) {
        const AgentTextSelectMessage* m = (const AgentTextSelectMessage*)param1;
        s_atTestHeard.push_back({hdr->msgId, m->flags, m->agentId});
        return 1;
    }
    if (hdr->msgId == AGENT_TEXT_MSG_HOVER) {
        s_atTestHeard.push_back({hdr->msgId, (uint32_t)param1, 0});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

uint32_t AtTestBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

class QvAvScreenAgentText : public AvCharScene {
protected:
    void SetUp() override {
        AvCharScene::SetUp();
        if (HasFatalFailure())
            return;
        s_atTestTexts.clear();
        s_atTestHeard.clear();
        AgentMsgSetRecvHook(AtTestCountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, AgentTimerGetTime(WORLD_SYNC)});
        m_view = FrameCreate(0, FRAME_STYLE_FILL_PARENT, AT_TEST_VIEW_CODE, AtTestViewProc, nullptr, L"GmView");
        ASSERT_NE(0u, m_view);
        m_recorder = FrameCreate(0, 0, 0, AtTestRecorderProc, nullptr, nullptr);
        FrameRegisterMessage(m_recorder, AGENT_TEXT_MSG_SELECT);
        FrameRegisterMessage(m_recorder, AGENT_TEXT_MSG_HOVER);
        AgentTextStartup();
        m_textStarted = true;
    }
    void TearDown() override {
        if (m_view)
            FrameDestroy(m_view);
        if (m_recorder)
            FrameDestroy(m_recorder);
        if (m_textStarted)
            AgentTextShutdown();
        AgentDestroyAll(true);
        delete m_session;
        m_session = nullptr;
        AgentMsgSetRecvHook(nullptr);
        AvCharScene::TearDown();
        EXPECT_TRUE(s_atTestTexts.empty());
    }

    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = AtTestAgentMsgs();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return AtTestAgentMsgs() > seen; })) << "message " << words[0];
    }
    // A player's character entered by the server at (x, y), with its view
    // and the scene's body model (100 units high).
    void EnterFromServer(uint32_t agent, uint32_t playerId, float x, float y) {
        auto w = AtTestBits;
        Deliver({0x21, agent, CHAR_CLASS_PLAYER_BASE | playerId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(x), w(y), 0,
                 w(1), w(0), 1, w(100), w(1), w(20), AT_TEST_TEAM, w(0), 0, 0, AgentTimerGetTime(WORLD_SYNC), 0, w(0),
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
        // A frame with the view: the stand-in game view is laid out.
        Step(m_stepMs);
    }

    unsigned CreateText(uint32_t agent, uint32_t flags, FrameSizeF size, FrameSizeF name = {0, 0},
                        FrameSizeF desc = {0, 0}, unsigned range = AGENT_TEXT_RANGE_NAME) {
        const AtTestRecord record = {agent, flags, size, name, desc};
        return AgentTextCreateChild(m_view, range, agent, AtTestTextProc, 0x100, AGENT_TEXT_LAYER, &record);
    }
    static AtTestText* Text(unsigned frame) {
        auto found = s_atTestTexts.find(frame);
        return found == s_atTestTexts.end() ? nullptr : found->second;
    }
    // The placement the game view's time step runs, under the scene's camera.
    void Place(AtBase* text) {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        Camera();
        text->UpdateRect();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        text->SetPosition();
    }
    // The scene's camera on both stacks.  The projection starts from the
    // identity: the interface's drawing can leave its own matrix on the
    // stack, and the scene's perspective is applied onto what is there.
    void Camera() {
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        SetCamera();
    }
    // The anchor the agent's point projects to, in frame units (y up),
    // through the device form of the projection.
    bool ExpectedAnchor(uint32_t agent, float lift, FramePointF* out) {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        p.z += lift;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        Camera();
        const GrMatrix view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
        MathVec3 v;
        GrMatrixTransformPoint(&v, &view, &p);
        float pt[1][4] = {{v.x, v.y, v.z, 1}};
        GrTransformProjectPoints(1, pt);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
        if (pt[0][3] <= 0.0f)
            return false;
        *out = {(pt[0][0] / pt[0][3] + 1) * 0.5f * m_root.w, (pt[0][1] / pt[0][3] + 1) * 0.5f * m_root.h};
        return true;
    }
    // A text's rectangle in root units (the stand-in game view fills the
    // root from its origin).
    static FrameRectF RootRect(unsigned frame) {
        FramePointF at = {0, 0};
        FrameSizeF size = {0, 0};
        FrameGetViewport(frame, &at, &size, nullptr, nullptr);
        return {at.x, at.y, at.x + size.w, at.y + size.h};
    }
    // The base procedure's answer to the frame system's hit test (message
    // 20) at a point of the frame.
    unsigned Hit(unsigned frame, float x, float y) {
        const FrameSizeF size = FrameCalcDims(frame, nullptr);
        unsigned element = 7;
        FrameHitRecord hit = {x, y, size.w, size.h, &element};
        const FrameMsgHdr hdr = {frame, FRAME_MSG_HIT_CLIENT, nullptr, 0, 0, 0};
        AtBaseProc(Text(frame), &hdr, (uintptr_t)&hit, 0);
        return element;
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    unsigned m_view = 0;
    unsigned m_recorder = 0;
    bool m_textStarted = false;
};

}  // namespace

// A text follows its agent's projection: behind the camera (w < 0) or
// outside [-1, 1] it hides; back on screen the same frame shows again; an
// agent that leaves hides its text for good.
TEST_F(QvAvScreenAgentText, HiddenOffScreenShownAgainWithoutRecreation) {
    EnterFromServer(5, 1, 0, 0);
    const unsigned frame = CreateText(5, 0, {100, 20});
    ASSERT_NE(0u, frame);
    AtTestText* text = Text(frame);
    ASSERT_TRUE(text);
    EXPECT_FALSE(FrameIsShown(frame));

    const MathVec3 front = {0, -420, -70}, frontTarget = {0, 0, -70};
    // 60 degrees to the side of the agent, beyond the half field of view.
    const MathVec3 sideTarget = {400 * 0.866f, -420 + 400 * 0.5f, -70};
    const struct {
        const char* name;
        MathVec3 eye, target;
        bool shown;
    } cases[] = {
        {"in front", front, frontTarget, true},
        {"behind the camera", {0, 420, -70}, {0, 840, -70}, false},
        {"back in front", front, frontTarget, true},
        {"off to the side", front, sideTarget, false},
        {"in front again", front, frontTarget, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        m_eye = k.eye;
        m_target = k.target;
        Place(text);
        EXPECT_EQ(k.shown, FrameIsShown(frame));
        EXPECT_EQ(k.shown, !(text->m_flags & AT_FLAG_HIDDEN));
        EXPECT_EQ(frame, FrameGetChild(m_view, 5 + AGENT_TEXT_RANGE_NAME));
        EXPECT_EQ(text, Text(frame));
        if (k.shown) {
            FramePointF expected;
            ASSERT_TRUE(ExpectedAnchor(5, 2.0f, &expected));
            EXPECT_NEAR(expected.x, text->m_anchor.x, 1.0f);
            EXPECT_NEAR(expected.y, text->m_anchor.y, 1.0f);
        }
    }
    // The anchor lifts: 12 above the agent's height, or above three
    // quarters of it (the third axis grows downward).
    const float height = AgentViewGetHeight(5);
    EXPECT_GT(height, 0.0f);
    for (const auto& lift : {std::make_pair((uint32_t)AT_FLAG_ANCHOR_TOP, -(height + 12)),
                             std::make_pair((uint32_t)AT_FLAG_ANCHOR_UPPER, -(0.75f * height + 12))}) {
        text->m_flags = lift.first;
        Place(text);
        FramePointF expected;
        ASSERT_TRUE(ExpectedAnchor(5, lift.second, &expected));
        EXPECT_NEAR(expected.y, text->m_anchor.y, 1.0f);
    }
    text->m_flags = 0;

    Deliver({0x22, 5});
    AgentUpdate(0);
    Place(text);
    EXPECT_FALSE(FrameIsShown(frame));
    EXPECT_TRUE(text->m_flags & AT_FLAG_HIDDEN);
}

// The rectangle is the measured size + 3 centred on anchor + offset; it is
// shifted inside the view horizontally (right side at width - 1, else left
// side at 1) and never vertically.
TEST_F(QvAvScreenAgentText, RectangleKeepsInsideTheViewHorizontallyOnly) {
    EnterFromServer(5, 1, 0, 0);
    const float W = m_root.w, H = m_root.h;
    ASSERT_GT(W, 300.0f);
    const struct {
        const char* name;
        float width, offsetX, offsetY;
        float x0, x1;           // expected, relative to the anchor when relative
        bool relative;
    } cases[] = {
        {"centred", 100, 0, 0, -51.5f, 51.5f, true},
        {"past the right edge", 100, W, 0, W - 1 - 103, W - 1, false},
        {"past the left edge", 100, -W, 0, 1, 104, false},
        {"wider than the view", W + 100, 0, 0, W - 1 - (W + 103), W - 1, false},
        {"above the top", 100, 0, H, -51.5f, 51.5f, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const unsigned frame = CreateText(5, 0, {k.width, 20});
        AtTestText* text = Text(frame);
        ASSERT_TRUE(text);
        text->m_offset = {k.offsetX, k.offsetY};
        Place(text);
        ASSERT_TRUE(FrameIsShown(frame));
        const float ax = k.relative ? text->m_anchor.x : 0.0f;
        EXPECT_NEAR(ax + k.x0, text->m_rect.x0, 0.01f);
        EXPECT_NEAR(ax + k.x1, text->m_rect.x1, 0.01f);
        // Vertically: exactly around anchor + offset, clipped or not.
        EXPECT_NEAR(text->m_anchor.y + k.offsetY - 11.5f, text->m_rect.y0, 0.01f);
        EXPECT_NEAR(text->m_anchor.y + k.offsetY + 11.5f, text->m_rect.y1, 0.01f);
        EXPECT_EQ(text->m_rect.x0, text->m_position.x);
        EXPECT_EQ(text->m_rect.y0, text->m_position.y);
        AgentTextDestroy(m_view, AGENT_TEXT_RANGE_NAME, 5);
    }
}

// A name with a description: the rectangle covers the name line (child 0)
// around the anchor, the frame hangs below it; only the name line answers
// the mouse while the description shows.
TEST_F(QvAvScreenAgentText, NameLinePlacementAndHitTest) {
    EnterFromServer(5, 1, 0, 0);
    const unsigned frame = CreateText(5, AT_FLAG_INTERACTIVE, {80, 30}, {50, 12}, {80, 16});
    AtTestText* text = Text(frame);
    ASSERT_TRUE(text);
    Place(text);
    ASSERT_TRUE(FrameIsShown(frame));
    EXPECT_NEAR(text->m_anchor.x - 26.5f, text->m_rect.x0, 0.01f);
    EXPECT_NEAR(text->m_anchor.x + 26.5f, text->m_rect.x1, 0.01f);
    EXPECT_NEAR(text->m_anchor.y - 7.5f, text->m_rect.y0, 0.01f);
    EXPECT_NEAR(text->m_anchor.y + 7.5f, text->m_rect.y1, 0.01f);
    // The frame (30 + 3 high) reaches down from the name line's top.
    EXPECT_NEAR(text->m_rect.y0 - (33 - 15), text->m_position.y, 0.01f);

    // Hit test over the 80 x 30 frame: the name line is the top 12 (+10),
    // 50 (+10) wide.
    const struct {
        float x, y;
        unsigned hit;
    } points[] = {{5, 25, 1}, {55, 25, 1}, {65, 25, 0}, {5, 9, 1}, {5, 7, 0}, {70, 2, 0}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        EXPECT_EQ(p.hit, Hit(frame, p.x, p.y));
    }
    // Without the description the whole frame answers; without flag 0x10
    // nothing does.
    FrameShow(FrameGetChild(frame, 1), 0);
    EXPECT_EQ(1u, Hit(frame, 70, 2));
    text->m_flags &= ~AT_FLAG_INTERACTIVE;
    EXPECT_EQ(0u, Hit(frame, 5, 25));
}

// Clicking an interactive text selects its agent (0x100000B1 {2, agent}, a
// double click {3, agent}); entering and leaving it report hovering
// (0x10000185 agent, then 0).  A text without flag 0x10 does neither.
TEST_F(QvAvScreenAgentText, ClicksAndHoverSelectTheAgentOfInteractiveTexts) {
    EnterFromServer(5, 1, 0, 0);
    EnterFromServer(6, 2, 150, 0);
    const unsigned clickable = CreateText(5, AT_FLAG_INTERACTIVE, {90, 24});
    const unsigned plain = CreateText(6, 0, {90, 24});
    for (unsigned f : {clickable, plain})
        Place(Text(f));
    Step(m_stepMs);
    ASSERT_TRUE(FrameIsShown(clickable) && FrameIsShown(plain));
    const FrameRectF r = RootRect(clickable), q = RootRect(plain);
    ASSERT_GT(r.x1 - r.x0, 50.0f);
    ASSERT_TRUE(r.x1 < q.x0 || q.x1 < r.x0) << "the two texts overlap: " << r.x0 << "," << r.y0 << "," << r.x1
                                             << "," << r.y1 << " and " << q.x0 << "," << q.y0 << "," << q.x1 << ","
                                             << q.y1;
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;

    MouseMove(cx, cy);
    Click(cx, cy);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, cx, cy);
    MouseUp(0, cx, cy);
    MouseMove(5, 5);
    Step(m_stepMs);
    const std::vector<AtTestHeard> expected = {{AGENT_TEXT_MSG_HOVER, 5, 0},
                                               {AGENT_TEXT_MSG_SELECT, 2, 5},
                                               {AGENT_TEXT_MSG_SELECT, 3, 5},
                                               {AGENT_TEXT_MSG_HOVER, 0, 0}};
    EXPECT_EQ(expected, s_atTestHeard);

    s_atTestHeard.clear();
    const float px = (q.x0 + q.x1) / 2, py = (q.y0 + q.y1) / 2;
    MouseMove(px, py);
    Click(px, py);
    MouseMove(5, 5);
    Step(m_stepMs);
    EXPECT_TRUE(s_atTestHeard.empty());
}

// The translucent background: black at alpha 0x40, or 0x80 with flag 0x2,
// over what the frame shows without the text (the character's body);
// nothing without flag 0x1.
TEST_F(QvAvScreenAgentText, BackgroundDarkensBehindTheText) {
    EnterFromServer(5, 1, 0, 0);
    const struct {
        uint32_t flags;
        float keep;             // share of the picture that shows through
    } cases[] = {{0, 1.0f}, {AT_FLAG_BACKGROUND, 0.75f}, {AT_FLAG_BACKGROUND | AT_FLAG_BACKGROUND_STRONG, 0.5f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << k.flags);
        const unsigned frame = CreateText(5, k.flags, {16, 16});
        AtTestText* text = Text(frame);
        ASSERT_TRUE(text);
        // Centred on the body's middle, half its height up.
        FramePointF foot, middle;
        ASSERT_TRUE(ExpectedAnchor(5, 2.0f, &foot));
        ASSERT_TRUE(ExpectedAnchor(5, -50.0f, &middle));
        text->m_offset = {middle.x - foot.x, middle.y - foot.y};
        Place(text);
        ASSERT_TRUE(FrameIsShown(frame));
        text->Hide();
        ASSERT_TRUE(Frame());
        const FrameRectF r = RootRect(frame);
        const POINT at = Pixel((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        const uint32_t under = At(at.x, at.y);
        text->Show();
        ASSERT_TRUE(Frame());
        const uint32_t pixel = At(at.x, at.y);
        EXPECT_NE(0u, under & 0xFFFFFF) << "nothing to darken";
        for (unsigned shift : {0u, 8u, 16u}) {
            const float was = (float)((under >> shift) & 0xFF);
            EXPECT_NEAR(was * k.keep, (float)((pixel >> shift) & 0xFF), 3.0f) << "channel " << shift;
        }
        AgentTextDestroy(m_view, AGENT_TEXT_RANGE_NAME, 5);
    }
}

// Agent ids from the server that do not fit below 0x1000000 are refused
// with a log line: nothing is created, and a removal never reaches a child
// of another range (0x2000007 + 0x1000000 is agent 7's name code).  The
// message table: floating texts share a code and go together; a name
// update reaches the agent's name.
TEST_F(QvAvScreenAgentText, ServerAgentIdsOutOfRangeAreRefused) {
    TestLogLines log;
    const AtTestRecord big = {0x1000000, 0, {40, 10}, {0, 0}, {0, 0}};
    EXPECT_EQ(0u, AgentTextCreateChild(m_view, AGENT_TEXT_RANGE_NAME, big.agent, AtTestTextProc, 0x100,
                                       AGENT_TEXT_LAYER, &big));
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CREATE, (uintptr_t)&big));
    EXPECT_EQ(0u, FrameGetChild(m_view, AGENT_TEXT_RANGE_NAME + 0x1000000));
    EXPECT_TRUE(s_atTestTexts.empty());
    EXPECT_TRUE(log.Saw(L"Agent texts: text for agent id 0x1000000 refused"));

    const unsigned name = CreateText(7, 0, {40, 10});
    ASSERT_NE(0u, name);
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_REMOVE, 0x2000007));
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_BALLOON_REMOVE, 0x1000007));
    EXPECT_EQ(name, FrameGetChild(m_view, 7 + AGENT_TEXT_RANGE_NAME));
    EXPECT_TRUE(log.Saw(L"Agent texts: removal for agent id 0x2000007 refused"));
    const uint32_t farUpdate[11] = {0x1000007};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CHANGED, (uintptr_t)farUpdate));
    EXPECT_TRUE(Text(name)->updates.empty());
    EXPECT_TRUE(log.Saw(L"Agent texts: name update for agent id 0x1000007 refused"));

    // The table on ids that fit.
    const uint32_t update[11] = {7, 1, 1};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CHANGED, (uintptr_t)update));
    EXPECT_EQ(std::vector<uint32_t>{7}, Text(name)->updates);
    const uint32_t noName[11] = {8};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CHANGED, (uintptr_t)noName));
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_REMOVE, 7));
    EXPECT_EQ(0u, FrameGetChild(m_view, 7 + AGENT_TEXT_RANGE_NAME));

    for (int i = 0; i < 2; ++i)
        ASSERT_NE(0u, CreateText(9, 0, {40, 10}, {0, 0}, {0, 0}, AGENT_TEXT_RANGE_FLOAT));
    EXPECT_EQ(2u, s_atTestTexts.size());
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_REMOVE, 9));
    EXPECT_TRUE(s_atTestTexts.empty());

    const AtFloatRecord floatRecord = {9, 0, 0, 0xFFFFFFFFu, 0, 1};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_CREATE, (uintptr_t)&floatRecord));
    EXPECT_NE(0u, FrameGetChild(m_view, 9 + AGENT_TEXT_RANGE_FLOAT));
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_REMOVE, 9));
    EXPECT_EQ(0u, FrameGetChild(m_view, 9 + AGENT_TEXT_RANGE_FLOAT));
    EXPECT_FALSE(AgentTextOnUiMessage(m_view, 0x10000013, 0));
}
