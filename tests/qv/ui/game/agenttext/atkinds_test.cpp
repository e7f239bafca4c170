// Names, party tags and speech balloons over characters the test game
// server enters (0x21), created and removed as the game view does
// (AgentTextOnUiMessage, GmViewPartyTagCreate) under a stand-in game view,
// placed by the overlap-avoidance pass under the scene's camera.  Texts use
// a test font of solid glyphs 7 units apart and 12 high, so sizes and
// positions are worked out exactly by the test.  What is checked: the
// avoidance pass (registry order, the sort by centres, strict overlap,
// pushes from the unpushed rectangles, hidden texts leaving), names (size
// rules, colours, distance fade and its preference, updates, highlight),
// party tags (count and icon, the lone player's label, clicks, the game
// view's rule), balloons (speech processing, the filter level, timing,
// tail) and the picture "agent_texts.bmp".
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grbuild.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/agentview/agentmsg.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/chat/ctfilter.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atavoid.h"
#include "qv/ui/game/agenttext/atfloat.h"
#include "qv/ui/game/agenttext/atmodelnumber.h"
#include "qv/ui/game/agenttext/atmodeltext.h"
#include "qv/ui/game/agenttext/atmonolog.h"
#include "qv/ui/game/agenttext/atname.h"
#include "qv/ui/game/agenttext/atparty.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmview.h"
#include "support/testbmp.h"
#include "support/testgamesrv.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/gr/fnt/glyphwriter.h"
#include "tests/qv/agentview/avcharscene.h"

namespace {

// The test font: glyphs 7 units apart, lines 12 high.
const float AT_KINDS_GLYPH = 7.0f;
const float AT_KINDS_LINE = 12.0f;
const uint32_t AT_KINDS_TEAM = 0x6F776E74;
// Strings: 1 a literal, 4 the party count.
const unsigned AT_KINDS_TEXT_LITERAL = 1;

unsigned& AtKindsAgentMsgs() {
    static unsigned seen;
    return seen;
}

int AtKindsCountHook(const void*, void*) {
    ++AtKindsAgentMsgs();
    return 1;
}

uint32_t AtKindsBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

const wchar_t* AtKindsLiteral(const wchar_t* text) {
    return TextEncodeIdArgs(AT_KINDS_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, text, 0u);
}

// A text of the avoidance test: its rectangle is set by the test, not
// projected.
class AtKindsBox : public AtAvoid {
public:
    explicit AtKindsBox(unsigned frameId) : AtAvoid(frameId) {}
    void UpdateRect() override {
        ++updates;
        m_rect = rect;
        m_position = {rect.x0, rect.y0};
        if (hidden)
            Hide();
        else if (m_flags & AT_FLAG_HIDDEN)
            Show();
    }
    FrameRectF rect = {0, 0, 0, 0};
    bool hidden = false;
    unsigned updates = 0;
};

AtKindsBox* s_atKindsLastBox;

int AtKindsBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->param)
        return FrameDefProc(hdr, param1, param2);
    AtKindsBox* box = static_cast<AtKindsBox*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        *hdr->param = s_atKindsLastBox = new AtKindsBox(hdr->frameId);
        break;
    case FRAME_MSG_DESTROY:
        delete box;
        *hdr->param = nullptr;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The stand-in game view; for the picture it lays a translucent grey veil
// over the scene, so that the texts' backgrounds darken a known colour.
HGrMaterial s_atKindsVeil;

int AtKindsViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CONTENT && s_atKindsVeil && param1) {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (record->layerMask & 0x1) {
            const FrameRectF quad = {0, 0, record->width, record->height};
            const FramePointF texSize = {1, 1}, texPos = {0, 0};
            FrameSetContentModel(hdr->frameId, &quad, s_atKindsVeil, &texSize, &texPos, 0, nullptr);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

struct AtKindsHeard {
    unsigned msg;
    uint32_t a, b;
    bool operator==(const AtKindsHeard& o) const { return msg == o.msg && a == o.a && b == o.b; }
};
std::vector<AtKindsHeard> s_atKindsHeard;

int AtKindsRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == AGENT_TEXT_MSG_SELECT && param1) {
        const AgentTextSelectMessage* m = (const AgentTextSelectMessage*)param1;
        s_atKindsHeard.push_back({hdr->msgId, m->flags, m->agentId});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvAvScreenAgentTextKinds : public AvCharScene {
protected:
    QvAvScreenAgentTextKinds() : AvCharScene(640, 480) {}

    void SetUp() override {
        AvCharScene::SetUp();
        if (HasFatalFailure())
            return;
        // Solid glyphs of 6 x 8 in 8 x 12 cells.
        FrameFontResetDefinitions();
        GlyphWriter latin;
        for (wchar_t c = L' '; c <= L'~'; ++c)
            latin.Solid(2, 6, 8, c == L' ' ? 0 : 255);
        const std::wstring glyphs = m_dir.file(L"kinds.glyph");
        FILE* file = _wfopen(glyphs.c_str(), L"wb");
        ASSERT_TRUE(file);
        fwrite(latin.Bytes().data(), 1, latin.Bytes().size(), file);
        fclose(file);
        const wchar_t* names[1] = {glyphs.c_str()};
        FrameFontRange ranges[1] = {{L' ', L'~'}};
        FrameFontExtents extents = {8, 12};
        FrameFontCreate(0, 0, 0, 0, &extents, 1, names, ranges);
        for (unsigned style : {0u, 16u})
            FrameTextSetStyleData(style, 0, 0, 0xFFFFFFFFu, nullptr);
        // Strings: 1 a literal, 4 the party count, 2729 the players' names
        // (the character client's).
        ASSERT_TRUE(m_strings.Use((HArchive)m_archive.handle(), 4096));
        std::vector<std::wstring> strings(2730, L"-");
        strings[AT_KINDS_TEXT_LITERAL] = L"%str1%";
        strings[AT_PARTY_TEXT_COUNT] = L"%num1%";
        strings[2729] = L"%str1%";
        ASSERT_TRUE(m_strings.Set(0, strings));
        // Art: the balloon (white body, a red tail column), the party icon,
        // the highlight square and the framed background.
        ASSERT_TRUE(TestWriteArt(AT_MONOLOG_ART, 64, 64, [](unsigned x, unsigned y) {
            return y >= 54 ? (x >= 28 && x < 36 ? 0xFFFF2020u : 0u) : 0xFFF0F0F0u;
        }));
        ASSERT_TRUE(TestWriteArt(AT_PARTY_ART_ICON, 16, 16, [](unsigned, unsigned) { return 0xFF20C0FFu; }));
        ASSERT_TRUE(TestWriteArt(AT_NAME_ART_HIGHLIGHT, 32, 32, [](unsigned, unsigned) { return 0xFFFFD020u; }));
        ASSERT_TRUE(TestWriteArt(AT_NAME_ART_FRAMED, 32, 32, [](unsigned, unsigned) { return 0xC0303060u; }));
        // Number glyphs: 4 x 4 cells of 32, each solid in a colour of its own.
        for (unsigned id : AT_NUMBER_TEXTURE_FILES)
            ASSERT_TRUE(TestWriteCellArt(id, 128, 128, 32, 32,
                                         [](unsigned cell) { return 0xFF000000u | (cell * 0x151515u + 0x402010u); }));

        AgentMsgSetRecvHook(AtKindsCountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, AgentTimerGetTime(WORLD_SYNC)});
        m_view = FrameCreate(0, FRAME_STYLE_FILL_PARENT, 6, AtKindsViewProc, nullptr, L"GmView");
        ASSERT_NE(0u, m_view);
        m_recorder = FrameCreate(0, 0, 0, AtKindsRecorderProc, nullptr, nullptr);
        FrameRegisterMessage(m_recorder, AGENT_TEXT_MSG_SELECT);
        s_atKindsHeard.clear();
        GmCamReset();
        PrefSetFlag(AT_NAME_PREF_NO_FADE, 1);
        AgentTextStartup();
        m_textStarted = true;
    }
    void TearDown() override {
        if (m_view)
            FrameDestroy(m_view);
        if (s_atKindsVeil)
            HandleClose(s_atKindsVeil);
        s_atKindsVeil = nullptr;
        if (m_recorder)
            FrameDestroy(m_recorder);
        EXPECT_EQ(0u, AvoidCount());
        if (m_textStarted)
            AgentTextShutdown();
        PrefSetFlag(AT_NAME_PREF_NO_FADE, 0);
        AgentDestroyAll(true);
        delete m_session;
        m_session = nullptr;
        AgentMsgSetRecvHook(nullptr);
        m_strings.Close();
        AvCharScene::TearDown();
    }

    // A step, then the text cache's (decodes that wait for a string file).
    void Step(unsigned ms = 16) override {
        AvCharScene::Step(ms);
        TextCacheUpdate(ms);
    }

    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = AtKindsAgentMsgs();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return AtKindsAgentMsgs() > seen; })) << "message " << words[0];
    }
    // A player's character entered by the server at (x, y), with its view
    // and the scene's body model (100 units high).
    void EnterFromServer(uint32_t agent, uint32_t playerId, float x, float y) {
        auto w = AtKindsBits;
        Deliver({0x21, agent, CHAR_CLASS_PLAYER_BASE | playerId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(x), w(y), 0,
                 w(1), w(0), 1, w(100), w(1), w(20), AT_KINDS_TEAM, w(0), 0, 0, AgentTimerGetTime(WORLD_SYNC), 0,
                 w(0), w(0), w(0), w(0), 0, 0, w(0), w(0), 0});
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
        // The player's entry names the agent (0x59).
        m_server.Send(TestRecord(0x59).U32(playerId).U32(agent).U32(0).U32(0).U32(0).U32(0).Text(32, L"P"));
        ASSERT_TRUE(m_session->RunUntil([&] { return CharCliGetPlayerAgentId(playerId) == agent; }));
        Step(m_stepMs);
    }
    // The scene's camera on both stacks, as the game view sets it before
    // its time step.
    void Camera() {
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        SetCamera();
    }
    // The game view's time step: the camera, then the placement pass.
    void Resolve() {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        Camera();
        AgentTextResolve();
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // Steps until the decodes are in, then places the texts.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            Step(m_stepMs);
            Resolve();
        }
        Step(m_stepMs);
    }

    unsigned CreateName(uint32_t agent, const wchar_t* name, const wchar_t* desc = nullptr,
                        uint32_t nameColor = 0, uint32_t flags = 1) {
        std::wstring nameCoded = AtKindsLiteral(name);
        std::wstring descCoded = desc ? AtKindsLiteral(desc) : L"";
        const AtNameRecord record = {agent, flags & 1, flags & 2 ? 1u : 0u, nameCoded.c_str(), -3, nameColor, 0, 0,
                                     desc ? descCoded.c_str() : nullptr, 0, 0};
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CREATE, (uintptr_t)&record));
        return FrameGetChild(m_view, agent + AGENT_TEXT_RANGE_NAME);
    }
    unsigned CreateBalloon(uint32_t agent, const wchar_t* text, uint32_t ms = 0, uint32_t shorten = 0) {
        std::wstring coded = AtKindsLiteral(text);
        const AtMonologRecord record = {agent, coded.c_str(), ms, shorten};
        EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_BALLOON_CREATE, (uintptr_t)&record));
        return FrameGetChild(m_view, agent + AGENT_TEXT_RANGE_BALLOON);
    }
    unsigned CreateTag(uint32_t agent, uint32_t playerId, uint32_t count) {
        const AtPartyRecord record = {playerId, count,
                                      count == 1 ? (uint32_t)AT_PARTY_COLOR_ALONE : (uint32_t)AT_PARTY_COLOR_PARTY};
        return AgentTextCreate(m_view, AGENT_TEXT_KIND_PARTY_TAG, agent, &record);
    }
    // The frame's rectangle in the view (the stand-in fills the root).
    static FrameRectF RectOf(unsigned frame) {
        FramePointF at = {0, 0};
        FrameSizeF size = {0, 0};
        FrameGetViewport(frame, &at, &size, nullptr, nullptr);
        return {at.x, at.y, at.x + size.w, at.y + size.h};
    }
    static FrameSizeF Natural(unsigned frame) {
        const FrameSizeF zero = {0, 0};
        return FrameCalcDims(frame, &zero);
    }

    TempDir m_dir;
    TestStringArchive m_strings;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    unsigned m_view = 0;
    unsigned m_recorder = 0;
    bool m_textStarted = false;
};

}  // namespace

// The placement pass on texts of fixed rectangles {x0, y0, x1, y1}, given
// in registry order: the result of each case, compared exactly.
TEST_F(QvAvScreenAgentTextKinds, AvoidancePushesUpward) {
    const struct {
        const char* name;
        std::vector<FrameRectF> rects;
        std::vector<float> bottoms;     // expected bottoms after the pass
        std::vector<bool> hidden;
    } cases[] = {
        {"two at one height: the later one sits on the first", {{100, 50, 200, 70}, {150, 50, 250, 70}}, {50, 70}, {}},
        {"three: a column", {{100, 50, 200, 70}, {120, 52, 220, 72}, {140, 48, 240, 68}}, {68, 88, 48}, {}},
        {"touching sideways: no move", {{100, 50, 200, 70}, {200, 50, 300, 70}}, {50, 50}, {}},
        {"touching vertically: no move", {{100, 50, 200, 70}, {100, 70, 200, 90}}, {50, 70}, {}},
        {"the lower centre stays, whatever the registry order", {{100, 60, 200, 80}, {150, 50, 250, 70}}, {70, 50}, {}},
        {"pushed off one text onto a taller one below it", {{0, 0, 100, 60}, {200, 20, 300, 42}, {50, 30, 250, 50}},
         {0, 20, 60}, {}},
        {"a hidden text pushes no one", {{100, 50, 200, 70}, {150, 50, 250, 70}}, {50, 50}, {true, false}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<AtKindsBox*> boxes;
        for (size_t i = 0; i < k.rects.size(); ++i) {
            const unsigned frame = FrameCreate(m_view, 0, 100 + (unsigned)i, AtKindsBoxProc, nullptr, nullptr);
            ASSERT_NE(0u, frame);
            AtKindsBox* box = s_atKindsLastBox;
            ASSERT_TRUE(box);
            box->rect = k.rects[i];
            box->hidden = i < k.hidden.size() && k.hidden[i];
            boxes.push_back(box);
        }
        // Twice: the second pass starts again from the unpushed rectangles.
        for (int pass = 0; pass < 2; ++pass) {
            AgentTextResolve();
            for (size_t i = 0; i < boxes.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "pass " << pass << " text " << i);
                EXPECT_EQ(pass + 1u, boxes[i]->updates);
                if (boxes[i]->hidden)
                    continue;
                const FrameRectF& r = boxes[i]->m_rect;
                EXPECT_EQ(k.bottoms[i], r.y0);
                EXPECT_EQ(k.bottoms[i] + (k.rects[i].y1 - k.rects[i].y0), r.y1);
                EXPECT_EQ(k.rects[i].x0, r.x0);     // never sideways
                EXPECT_EQ(k.rects[i].x1, r.x1);
                EXPECT_EQ(k.rects[i].x0, boxes[i]->m_position.x);
                EXPECT_EQ(k.bottoms[i], boxes[i]->m_position.y);
            }
        }
        for (AtKindsBox* box : boxes)
            FrameDestroy(box->m_frameId);
    }
    EXPECT_EQ(0u, AvoidCount());
}

// Names: the natural size is the wider line + 2 by the lines' heights + 1
// (+5 with a description), the name at most 400 wide; a name with a
// description places its name line at the anchor.  Two names at one height
// stack: the later one sits exactly on the first.  An update without a
// description hides it and drops the gap.
TEST_F(QvAvScreenAgentTextKinds, NamesSizeAndStack) {
    EnterFromServer(5, 1, 0, 0);
    EnterFromServer(6, 2, 5, 0);
    EnterFromServer(7, 3, 150, 0);
    const unsigned ann = CreateName(5, L"Ann");
    const unsigned bob = CreateName(6, L"Bob", L"Warrior");
    std::wstring longName;
    for (int i = 0; i < 24; ++i)
        longName += L"abcd ";
    const unsigned wide = CreateName(7, longName.c_str());
    ASSERT_TRUE(ann && bob && wide);
    Settle();

    // Widths and heights: 3 characters; 7 below 3 with the gap; 120 that
    // wrap at 400 (at most 400 + 2 wide, more than one line).
    const struct {
        unsigned frame;
        float w, h;
        bool desc;
    } cases[] = {{ann, 3 * AT_KINDS_GLYPH + 2, AT_KINDS_LINE + 1, false},
                 {bob, 7 * AT_KINDS_GLYPH + 2, 2 * AT_KINDS_LINE + 1 + 5, true},
                 {wide, 0, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.h);
        const unsigned desc = FrameGetChild(k.frame, AT_NAME_CHILD_DESC);
        ASSERT_TRUE(FrameGetChild(k.frame, AT_NAME_CHILD_NAME) && desc);
        EXPECT_EQ(k.desc, FrameIsShown(desc));
        const FrameSizeF size = Natural(k.frame);
        if (k.w)
            EXPECT_EQ(k.w, size.w);
        else
            EXPECT_TRUE(size.w > 300 && size.w <= 402) << size.w;
        if (k.h)
            EXPECT_EQ(k.h, size.h);
        else
            EXPECT_GT(size.h, 2 * AT_KINDS_LINE) << "wrapped";
        EXPECT_TRUE(FrameIsShown(k.frame));
    }
    // Ann and Bob overlap at one height: Bob, later in the registry, sits
    // on Ann's name line (the rectangles cover the name lines, 12 + 3 high).
    const FrameRectF a = RectOf(ann), b = RectOf(bob);
    const float lineBox = AT_KINDS_LINE + 3;
    EXPECT_LT(b.x0, a.x1);
    // A frame hangs from its line's top (Ann's line is her whole frame
    // but for the 1 unit below; Bob's description hangs below his line).
    const float annLineTop = a.y0 + (Natural(ann).h + 3);
    const float bobLineBottom = b.y0 + (Natural(bob).h + 3) - lineBox;
    EXPECT_FLOAT_EQ(annLineTop, bobLineBottom);

    // The update without a description.
    std::wstring coded = AtKindsLiteral(L"Bob");
    const AtNameRecord update = {6, 1, 0, coded.c_str(), -3, 0, 0, 0, nullptr, 0, 0};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_CHANGED, (uintptr_t)&update));
    Step(m_stepMs);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(bob, AT_NAME_CHILD_DESC)));
    EXPECT_EQ(AT_KINDS_LINE + 1, Natural(bob).h);
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NAME_REMOVE, 6));
    EXPECT_EQ(0u, FrameGetChild(m_view, 6 + AGENT_TEXT_RANGE_NAME));
}

// Opacity by distance: opaque to 1000 units, 0.83125 at 2000, 0.55 from
// 3000; preference flag 60 holds names at 1.0 and, cleared, dims them at
// once to their distance's value.
TEST_F(QvAvScreenAgentTextKinds, NameOpacityByDistanceAndPreference) {
    const struct {
        float d, opacity;
    } table[] = {{0, 1.0f}, {1000, 1.0f}, {2000, 0.83125f}, {3000, 0.55f}, {5000, 0.55f}};
    for (const auto& k : table)
        EXPECT_NEAR(k.opacity, AtNameDistanceOpacity(k.d * k.d), 1e-6f) << k.d;

    MathVec3 eye, target;
    float fov;
    GmCamGetView(&eye, &target, &fov);
    EnterFromServer(5, 1, eye.x + 1500, eye.y);
    const unsigned name = CreateName(5, L"Ann");
    ASSERT_NE(0u, name);
    EXPECT_EQ(1.0f, FrameGetOpacity(name));
    MathVec3 at;
    AgentViewGetPosition(&at, 5);
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float expected = AtNameDistanceOpacity(dx * dx + dy * dy + dz * dz);
    EXPECT_LT(expected, 0.99f);
    PrefSetFlag(AT_NAME_PREF_NO_FADE, 0);
    EXPECT_NEAR(expected, FrameGetOpacity(name), 1e-5f);
    PrefSetFlag(AT_NAME_PREF_NO_FADE, 1);
    EXPECT_EQ(1.0f, FrameGetOpacity(name));
}

// A party of 4: the count text (string 4 with 4) and the 16 x 16 icon to
// its right, centred; the tag is the text + 17 wide, at least 16 high, + 4
// each way.  A lone player gets the name label and no icon.  A click on a
// tag selects the player's agent.
TEST_F(QvAvScreenAgentTextKinds, PartyTagsCountIconAndClick) {
    EnterFromServer(8, 4, 0, 0);
    EnterFromServer(9, 5, 200, 0);
    ASSERT_EQ(8u, CharCliGetPlayerAgentId(4));
    const unsigned party = CreateTag(8, 4, 4);
    const unsigned alone = CreateTag(9, 5, 1);
    ASSERT_TRUE(party && alone);
    Settle();

    const unsigned count = FrameGetChild(party, AT_PARTY_CHILD_COUNT);
    const unsigned icon = FrameGetChild(party, AT_PARTY_CHILD_ICON);
    ASSERT_TRUE(count && icon);
    EXPECT_EQ(0u, FrameGetChild(party, AT_PARTY_CHILD_LABEL));
    TArray<wchar_t> text;
    CtlTextGetText(count, &text);
    EXPECT_EQ(std::wstring(L"4"), std::wstring(text.Ptr()));
    const FrameSizeF t = Natural(count);
    EXPECT_EQ(AT_KINDS_GLYPH - 1, t.w);     // one glyph: no space after it
    const FrameSizeF size = Natural(party);
    EXPECT_EQ(t.w + 17 + 4, size.w);
    EXPECT_EQ((t.h > 16 ? t.h : 16) + 4, size.h);
    // Children's rectangles in the tag's client area.
    const FrameRectF tag = RectOf(party), i = RectOf(icon), c = RectOf(count);
    EXPECT_EQ(16.0f, i.x1 - i.x0);
    EXPECT_EQ(16.0f, i.y1 - i.y0);
    EXPECT_EQ(t.w + 3, i.x0);
    EXPECT_EQ(((tag.y1 - tag.y0) - 16) * 0.5f, i.y0);
    EXPECT_EQ(2.0f, c.x0);

    EXPECT_TRUE(FrameGetChild(alone, AT_PARTY_CHILD_LABEL));
    EXPECT_EQ(0u, FrameGetChild(alone, AT_PARTY_CHILD_ICON));
    EXPECT_EQ(0u, FrameGetChild(alone, AT_PARTY_CHILD_COUNT));

    ASSERT_TRUE(FrameIsShown(party));
    Click((tag.x0 + tag.x1) / 2, (tag.y0 + tag.y1) / 2);
    Step(m_stepMs);
    const std::vector<AtKindsHeard> expected = {{AGENT_TEXT_MSG_SELECT, 2, 8}};
    EXPECT_EQ(expected, s_atKindsHeard);
    // A second tag for the agent replaces the first.
    EXPECT_NE(0u, CreateTag(8, 4, 2));
    EXPECT_EQ(2u, AvoidCount());
}

// The game view's rule: party tags show in outposts only.  The test map is
// of kind 2, so the game view makes no tag, whatever the entries say, and
// leaves what is there.
TEST_F(QvAvScreenAgentTextKinds, GameViewPartyTagsOnlyInOutposts) {
    EnterFromServer(8, 4, 0, 0);
    auto entry = [](uint32_t player) -> const PlayerEntry* {
        const CharClientContext* context = CharCliGetContext();
        return player < context->players.size() ? CharCliGetPlayerEntry(player) : nullptr;
    };
    m_server.SendWords({0xB2, 4, 4});
    m_server.SendWords({0xB1, 4, 3});
    ASSERT_TRUE(m_session->RunUntil([&] { return entry(4) && entry(4)->value14 == 3; }));
    ASSERT_NE(0u, MissionCliGetMap());
    ASSERT_NE(0u, CreateTag(8, 4, 3));
    const unsigned tag = FrameGetChild(m_view, 8 + AGENT_TEXT_RANGE_PARTY);
    GmViewPartyTagCreate(m_view, 4);
    EXPECT_EQ(tag, FrameGetChild(m_view, 8 + AGENT_TEXT_RANGE_PARTY));
    GmViewPartyTagCreate(m_view, 99);
    EXPECT_EQ(1u, AvoidCount());
}

// The game view's rule in an outpost (map kind 0) under a plain mission
// record: the leader of a party of 4 gets the count and icon, a player
// alone the name label; a member of the party (its entry names the
// leader) and the local player get none, and a member's old tag goes.
// Each of the record's exclusions (world 1, types 13 and 19, flags 0x10
// and 0x80000) keeps the leader's tag from being made.
TEST_F(QvAvScreenAgentTextKinds, GameViewPartyTagsInOutposts) {
    EnterFromServer(8, 4, 0, 0);        // leads a party of 4
    EnterFromServer(9, 5, 100, 0);      // a member of it
    EnterFromServer(10, 6, 200, 0);     // alone
    EnterFromServer(11, 7, 300, 0);     // the local player, alone
    for (uint32_t p : {4u, 6u, 7u})
        m_server.SendWords({0xB2, p, p});
    m_server.SendWords({0xB2, 5, 4});
    m_server.SendWords({0xB1, 4, 4});
    m_server.SendWords({0xB1, 6, 1});
    m_server.SendWords({0xB1, 7, 1});
    ASSERT_TRUE(m_session->RunUntil([&] {
        const CharClientContext* context = CharCliGetContext();
        return context->players.size() > 7 && CharCliGetPlayerEntry(7)->value14 == 1 &&
               CharCliGetPlayerEntry(5)->value13 == 4;
    }));

    // An outpost of a plain mission, with player 7 at the keyboard; put
    // back whatever happens.
    struct Outpost {
        MissionClientContext* context = MissionCliGetContext();
        const uint32_t mission = context->missionId, mapKind = context->mapKind, player = context->playerId;
        ConstMission record = {};
        Outpost() {
            context->missionId = 1;
            context->mapKind = MISSION_MAP_OUTPOST;
            context->playerId = 7;
            ConstMissionSetTestRecord(1, &record);
        }
        ~Outpost() {
            ConstMissionSetTestRecord(1, nullptr);
            context->missionId = mission;
            context->mapKind = mapKind;
            context->playerId = player;
        }
    } outpost;

    ASSERT_NE(0u, CreateTag(9, 5, 4));          // left over from before
    for (uint32_t p : {4u, 5u, 6u, 7u})
        GmViewPartyTagCreate(m_view, p);
    Settle();
    const unsigned party = FrameGetChild(m_view, 8 + AGENT_TEXT_RANGE_PARTY);
    const unsigned alone = FrameGetChild(m_view, 10 + AGENT_TEXT_RANGE_PARTY);
    ASSERT_TRUE(party && alone);
    const unsigned count = FrameGetChild(party, AT_PARTY_CHILD_COUNT);
    ASSERT_TRUE(count);
    TArray<wchar_t> text;
    CtlTextGetText(count, &text);
    EXPECT_EQ(std::wstring(L"4"), std::wstring(text.Ptr()));
    EXPECT_TRUE(FrameGetChild(party, AT_PARTY_CHILD_ICON));
    EXPECT_TRUE(FrameGetChild(alone, AT_PARTY_CHILD_LABEL));
    EXPECT_EQ(0u, FrameGetChild(alone, AT_PARTY_CHILD_COUNT));
    EXPECT_EQ(0u, FrameGetChild(m_view, 9 + AGENT_TEXT_RANGE_PARTY)) << "a member's tag";
    EXPECT_EQ(0u, FrameGetChild(m_view, 11 + AGENT_TEXT_RANGE_PARTY)) << "the local player's tag";
    EXPECT_EQ(2u, AvoidCount());

    const struct {
        const char* name;
        uint32_t world, type, flags;
    } excluded[] = {{"world 1", 1, 0, 0}, {"type 13", 0, 13, 0}, {"type 19", 0, 19, 0},
                    {"flag 0x10", 0, 0, 0x10}, {"flag 0x80000", 0, 0, 0x80000}};
    for (const auto& k : excluded) {
        SCOPED_TRACE(k.name);
        AgentTextDestroy(m_view, AGENT_TEXT_RANGE_PARTY, 8);
        outpost.record.world = k.world;
        outpost.record.type = k.type;
        outpost.record.flags = k.flags;
        GmViewPartyTagCreate(m_view, 4);
        EXPECT_EQ(0u, FrameGetChild(m_view, 8 + AGENT_TEXT_RANGE_PARTY));
    }
}

// Speech processing: links keep their names, paragraph marks go, a broken
// pattern leaves the rest; shortening cuts over 31 to 28 and "..."; the
// chat filter works at the level given.
TEST_F(QvAvScreenAgentTextKinds, SpeechProcessing) {
    const std::wstring c30(30, L'c'), c31(31, L'c'), c32(32, L'c'), c40(40, L'c');
    const std::wstring cut = std::wstring(28, L'c') + L"...";
    const struct {
        std::wstring in;
        bool shorten;
        unsigned level;
        std::wstring out;
    } cases[] = {
        {L"Hi [Sword;1234] there", false, 0, L"Hi [Sword] there"},
        {L"a [b;] c", false, 0, L"a [b;] c"},
        {L"[;x] y", false, 0, L"[;x] y"},
        {L"x [a;b", false, 0, L"x [a;b"},
        {L"x [a;b] y [c;d] z", false, 0, L"x [a] y [c] z"},
        {L"[a;b] [c;] [d;e]", false, 0, L"[a] [c;] [d;e]"},
        {L"<p>Hello<p>world", false, 0, L"Helloworld"},
        {L"a<b>c", false, 0, L"a<b>c"},
        {L"<p>a<b><p>c", false, 0, L"a<b><p>c"},
        {L"a<p", false, 0, L"a<p"},
        {c30, true, 0, c30},
        {c31, true, 0, c31},
        {c32, true, 0, cut},
        {c40, true, 0, cut},
        {c40, false, 0, c40},
        {L"[ccccccccccccccccccccccccccccccc;1]", true, 0, L"[" + std::wstring(27, L'c') + L"..."},   // stripped, then cut
        {L"oh shit", false, 1, L"oh shit"},
        {L"oh shit", false, 2, L"oh ----"},
        {L"", true, 0, L""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::string(k.in.begin(), k.in.end()));
        TArray<wchar_t> text;
        text.Append(k.in.c_str(), (unsigned)k.in.size() + 1);
        ProcessSpeech(&text, k.level, k.shorten);
        ASSERT_GT(text.Count(), 0u);
        EXPECT_EQ(0, text[text.Count() - 1]);
        EXPECT_EQ(k.out, std::wstring(text.Ptr()));
    }
    // The tail's start from the balloon's left end.
    const struct {
        float t, textWidth, width, e;
    } tails[] = {{50, 100, 106, 46}, {-20, 100, 106, 4}, {2, 100, 106, 4}, {200, 100, 106, 94},
                 {50, 100, 14, 4}};
    for (const auto& k : tails)
        EXPECT_EQ(k.e, AtMonologTailStart(k.t, k.textWidth, k.width)) << k.t << " " << k.width;
}

// A balloon shows once its text is decoded, stays 1 + 0.075 s per
// character (30 characters: 3.25 s; or the creator's time), then fades
// for 1 s and goes.  A new balloon for the agent replaces the old one.
TEST_F(QvAvScreenAgentTextKinds, BalloonLifetime) {
    EnterFromServer(5, 1, 0, 0);
    EnterFromServer(6, 2, 200, 0);
    const std::wstring text(30, L'w');
    const unsigned balloon = CreateBalloon(5, text.c_str());
    const unsigned timed = CreateBalloon(6, L"hello", 2000);
    ASSERT_TRUE(balloon && timed);
    // Shown once decoded (at once when the strings are in the cache).
    ASSERT_TRUE(StepUntil([&] { return FrameIsShown(balloon); }, 20, 10));
    const unsigned shownAt = m_now;
    // Natural size: the text measured in min(w, 256), + 2 each way, and the
    // insets 4, 10, 4, 4.
    const FrameSizeF size = Natural(balloon);
    EXPECT_EQ(30 * AT_KINDS_GLYPH + 2 + 8, size.w);
    EXPECT_EQ(AT_KINDS_LINE + 2 + 14, size.h);
    unsigned fadeAt = 0, goneAt = 0, timedFadeAt = 0;
    for (unsigned i = 0; i < 600 && !goneAt; ++i) {
        Step(10);
        if (!timedFadeAt && FrameIsValid(timed) && FrameGetOpacity(timed) < 1.0f)
            timedFadeAt = m_now;
        if (!FrameIsValid(balloon))
            goneAt = m_now;
        else if (!fadeAt && FrameGetOpacity(balloon) < 1.0f)
            fadeAt = m_now;
    }
    ASSERT_TRUE(fadeAt && goneAt);
    EXPECT_NEAR(3250.0, (double)(fadeAt - shownAt), 30.0);
    EXPECT_NEAR(1000.0, (double)(goneAt - fadeAt), 30.0);
    EXPECT_NEAR(2000.0, (double)timedFadeAt - 1000.0, 2100.0);
    EXPECT_EQ(0u, FrameGetChild(m_view, 5 + AGENT_TEXT_RANGE_BALLOON));

    const unsigned first = CreateBalloon(6, L"one");
    const unsigned second = CreateBalloon(6, L"two");
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_BALLOON_REMOVE, 6));
    EXPECT_EQ(0u, FrameGetChild(m_view, 6 + AGENT_TEXT_RANGE_BALLOON));
}

// The picture "agent_texts.bmp": three names stacked over three characters
// standing close together, two names with descriptions, a party tag, a
// balloon with its tail, a floating text and a number in flight.  The
// stacked names' backgrounds are checked row by row down a column through
// all three: every row lies under at most one background (none is darkened
// twice), exactly the rows of the frames.  The floaters are found by their
// colours at their spots.
TEST_F(QvAvScreenAgentTextKinds, PictureOfAgentTexts) {
    const uint32_t veil = 0xC0C0C0C0u;
    s_atKindsVeil = GrMaterialCreateSolidEx(&veil, 0x3E0, 0);
    ASSERT_TRUE(s_atKindsVeil);
    FrameInvalidate(m_view);
    m_eye = {40, -420, -70};
    m_target = {40, 0, -70};
    EnterFromServer(5, 1, -110, 0);
    EnterFromServer(6, 2, -105, 0);
    EnterFromServer(7, 3, -100, 0);
    EnterFromServer(8, 4, 10, 0);
    EnterFromServer(9, 5, 25, 0);
    EnterFromServer(10, 6, 110, 0);
    EnterFromServer(11, 7, 190, 0);
    // Names with a run of spaces: the column passes between the glyphs.
    const std::wstring spaces(40, L' ');
    const unsigned stacked[3] = {CreateName(5, (L"A" + spaces + L"Z").c_str()),
                                 CreateName(6, (L"B" + spaces + L"Y").c_str()),
                                 CreateName(7, (L"C" + spaces + L"X").c_str())};
    CreateName(8, L"Dee", L"Healer", 0xFF60FF60u);
    CreateName(9, L"Eve", L"Ranger", 0x00FF0000u, 3);
    ASSERT_NE(0u, CreateTag(10, 6, 4));
    const unsigned balloon = CreateBalloon(11, L"Hello there!");
    ASSERT_NE(0u, balloon);
    // A floating text and a number in flight.  The floaters place
    // themselves in their time steps, under the camera that the game view
    // sets on the stacks before them (the frame system's drawing leaves
    // others there): the scene's camera is set before each step.
    Camera();
    const AtFloatRecord rising = {9, 0, (uintptr_t)AtKindsLiteral(L"Sprint"), 0xFF40C080u, 0, 1};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_FLOAT_CREATE, (uintptr_t)&rising));
    const AtModelRecord number = {8, 0, 0, 0, 0, 0, 0, 0, 0, -123456};
    EXPECT_TRUE(AgentTextOnUiMessage(m_view, AGENT_TEXT_MSG_NUMBER_CREATE, (uintptr_t)&number));
    Settle();
    // Well into their flight, opaque: about 0.5 s of the text's 1.25 s (it
    // is opaque from 5 % to 50 % of its travel) and of the number's.
    for (int i = 0; i < 10; ++i) {
        Camera();
        Step(m_stepMs);
        Resolve();
    }
    Resolve();
    const unsigned floating = FrameGetChild(m_view, 9 + AGENT_TEXT_RANGE_FLOAT);
    const unsigned flying = FrameGetChild(m_view, 8 + AGENT_TEXT_RANGE_FLOAT);
    ASSERT_TRUE(floating && flying);
    EXPECT_TRUE(FrameIsShown(floating));
    EXPECT_TRUE(FrameIsShown(flying));
    Camera();
    ASSERT_TRUE(Frame());
    Save("agent_texts.bmp");

    // Both floaters are seen at their spots: pixels of the text's colour
    // in its rectangle, of the number's glyph cells in and around its own.
    auto count = [&](const FrameRectF& r, float margin, const std::vector<uint32_t>& colours) {
        const POINT a = Pixel(r.x0 - margin, r.y0 - margin), b = Pixel(r.x1 + margin, r.y1 + margin);
        unsigned n = 0;
        for (int y = (a.y < b.y ? a.y : b.y); y <= (a.y < b.y ? b.y : a.y); ++y)
            for (int x = a.x; x <= b.x; ++x)
                for (uint32_t c : colours) {
                    const uint32_t p = At(x, y);
                    bool same = true;
                    for (int shift : {0, 8, 16})
                        same = same && abs((int)((p >> shift) & 0xFF) - (int)((c >> shift) & 0xFF)) <= 12;
                    n += same;
                }
        return n;
    };
    EXPECT_GT(count(RectOf(floating), 2, {0x40C080u}), 60u) << "no floating text";
    std::vector<uint32_t> digits;
    for (unsigned cell : {1u, 2u, 3u, 4u, 5u, 6u, (unsigned)AT_NUMBER_GLYPH_MINUS})
        digits.push_back((cell * 0x151515u + 0x402010u) & 0xFFFFFFu);
    const FrameRectF numberRect = RectOf(flying);
    EXPECT_GT(count(numberRect, (numberRect.x1 - numberRect.x0) / 2, digits), 200u) << "no number in flight";

    // The column: inside all three names, among the spaces, left of the
    // bodies.
    float x = -1e9f, bottom = 1e9f, top = -1e9f;
    FrameRectF rects[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(FrameIsShown(stacked[i]));
        rects[i] = RectOf(stacked[i]);
        x = rects[i].x0 > x ? rects[i].x0 : x;
        bottom = rects[i].y0 < bottom ? rects[i].y0 : bottom;
        top = rects[i].y1 > top ? rects[i].y1 : top;
    }
    x += 20;
    for (int i = 0; i < 3; ++i)
        ASSERT_LT(x, (rects[i].x0 + rects[i].x1) / 2 - 25) << "the names do not share a column left of the bodies";
    const POINT below = Pixel(x, bottom - 6);
    const uint32_t backdrop = At(below.x, below.y) & 0xFF;
    ASSERT_GT(backdrop, 0x60u);
    // Each row: the backdrop, darkened once (0.75) inside a name's frame,
    // never twice (0.5625: two backgrounds over each other).
    const POINT low = Pixel(x, bottom - 3), high = Pixel(x, top + 3);
    unsigned darkened = 0;
    for (int row = high.y; row <= low.y; ++row) {
        const float y = m_root.h * (1.0f - (row + 0.5f) / m_height);
        unsigned covering = 0;
        for (const FrameRectF& r : rects)
            covering += y >= r.y0 - 1 && y < r.y1 + 1;
        const float pixel = (float)(At(below.x, row) & 0xFF);
        EXPECT_GT(pixel, backdrop * 0.66f) << "row " << row << ": darkened twice";
        if (fabsf(pixel - backdrop * 0.75f) <= 3.0f) {
            ++darkened;
            EXPECT_EQ(1u, covering) << "row " << row << " darkened outside the names";
        }
    }
    EXPECT_GE(darkened, 3u * (unsigned)AT_KINDS_LINE - 6);

    // The balloon's tail (the art's red column): the balloon is centred on
    // its agent, so the tail, following the agent, sits in its middle.
    const FrameRectF b = RectOf(balloon);
    const POINT left = Pixel(b.x0, b.y0 + 3), right = Pixel(b.x1, b.y0 + 3);
    const float t = (right.x - left.x) * 0.5f;
    const float e = AtMonologTailStart(t, t * 2, (float)(right.x - left.x));
    int redFirst = -1, redLast = -1;
    for (int px = left.x; px < right.x; ++px) {
        const uint32_t c = At(px, left.y);
        if (((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40) {
            if (redFirst < 0)
                redFirst = px;
            redLast = px;
        }
    }
    ASSERT_GE(redFirst, 0) << "no tail";
    EXPECT_NEAR(left.x + e + 4, (redFirst + redLast + 1) * 0.5f, 2.0f);
    EXPECT_NEAR(8.0f, (float)(redLast - redFirst + 1), 2.0f);
}
