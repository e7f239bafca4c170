// The control base class and the instance template on real frames: the
// default background of a control is never drawn while other elements are
// (read back from the screen); an instance object lives from creation to
// destruction, receives the control messages and answers the size query
// through its layout unless the layout measures nothing; every message
// sender delivers its message id and arguments in the places its family
// uses.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlinstance.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "support/screentest.h"

namespace {

// Names CtlDefProc as its base and adds one drawn element. The content case falls through to
// FrameDefProc after drawing, so the classes below still get the message and try their own
// background, which is what the first test looks for.
int ControlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CONTENT && hdr->frameId) {
        // Element 1 on layer 3 (white) over the left half.
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // The shift binds tighter than the mask, so this tests bit 3 (value 8): the element is
        // drawn only in the pass that includes layer 3.
        if (rec->layerMask & 1u << 3) {
            FrameRectF left = rec->clientRect;
            // The midpoint of both edges, not half the right edge, so it holds for a rectangle
            // that does not start at 0: edges 300 and 400 give 350.
            left.x1 = (left.x0 + left.x1) * 0.5f;
            FrameDrawElement(hdr->frameId, 1, 0, &left, 3, nullptr);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// The counterpart of ControlProc with FrameElementProc as base and nothing drawn by itself, so its
// pixels show what an ordinary frame gets by default.
int PlainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = FrameElementProc;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A frame whose size query answers the size its create parameter points to.
int SizedProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // param1 points to the create parameter. Only that pointer is kept in the frame's own word, so
    // the FrameSizeF the caller passes must outlive the frame.
    if (hdr->msgId == FRAME_MSG_CREATE)
        *hdr->param = *reinterpret_cast<void* const*>(param1);
    // A frame created without a size holds null here and leaves the query to the classes below.
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY && *hdr->param) {
        *reinterpret_cast<const FrameSizeQuery*>(param1)->result = *static_cast<const FrameSizeF*>(*hdr->param);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The log shared by Panel and the tests, in call order. It outlives the Panel objects, so their
// destruction can be checked too.
std::vector<std::string> s_events;

struct Panel : CCtlInstanceBase {
    // Static because the template creates the object and a test has no instance to configure. Set
    // it before the class is attached to a frame.
    static bool s_withLayout;
    // Logs whether the frame id is already there in the constructor body; "construct:1" means the
    // base part was given it before this body ran.
    Panel() { s_events.push_back("construct:" + std::to_string(m_frameId != 0)); }
    ~Panel() override { s_events.push_back("destruct"); }
    void BuildLayout(Ui::CLayout* layout) override {
        // Logs 1 only if the layout belongs to this same frame and the id is not zero, so two
        // unset ids cannot pass as a match.
        s_events.push_back("build:" + std::to_string(m_frameId == layout->GetFrameId() && m_frameId != 0));
        // Returning before any row is added leaves a layout that measures nothing.
        if (!s_withLayout)
            return;
        layout->BeginRow(3, 3, false);
        layout->AddFrame(1, 0, 1, true);
        layout->End();
    }
    void OnMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) override {
        s_events.push_back("msg:" + std::to_string(hdr->msgId) + ":" + std::to_string(param1));
    }
};
bool Panel::s_withLayout = true;

// What the probe control saw of the last control message.
struct Seen {
    // The words are copied while the message is being handled, because param1 may point to storage
    // of the sender that is gone once the call returns.
    unsigned msg;
    uintptr_t param1, param2;
    uintptr_t words[4];
};
Seen s_seen;
// How many pointer-sized words to copy from behind param1, at most 4. It must be 0 while param1
// carries a plain value: CtlSetValue71 is sent 72, which is no address to read.
unsigned s_derefWords;
std::function<int(uintptr_t, uintptr_t)> s_answer;

int SenderProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    // Control messages stop here and are recorded; the frame's own messages below this id go on to
    // the default handling.
    if (hdr->msgId >= FRAME_MSG_EX) {
        // Filled before s_answer runs, since the answers read s_seen.msg to build their result.
        // The empty braces zero the words that are not copied.
        s_seen = {hdr->msgId, param1, param2, {}};
        if (param1 && s_derefWords)
            memcpy(s_seen.words, reinterpret_cast<const void*>(param1), s_derefWords * sizeof(uintptr_t));
        // Without an answer nothing is written to the sender's output and the result is 0.
        return s_answer ? s_answer(param1, param2) : 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlBase : public ScreenTest {
protected:
    void TearDown() override {
        // The base goes first, so that events logged during its teardown, such as a Panel being
        // destroyed, are cleared as well and do not reach the next test.
        ScreenTest::TearDown();
        s_events.clear();
        s_answer = nullptr;
        s_derefWords = 0;
        Panel::s_withLayout = true;
    }
};

}  // namespace

TEST_F(CtlBase, ControlsDrawNoDefaultBackground) {
    Create("plain", PlainProc, {100, 100, 200, 200});
    Create("control", ControlProc, {300, 100, 400, 200});
    std::vector<uint32_t> screen = Screen();
    // Setting the alpha bits on the pixel limits the comparison to colour. The plain frame's
    // centre is black.
    EXPECT_EQ(0xFF000000u, PixelAt(screen, 150, 150) | 0xFF000000u);   // element 0 of a plain frame
    // x 375 lies in the right half, past the white element's edge at 350, so the clear colour here
    // means that no background was drawn.
    EXPECT_EQ(CLEAR, PixelAt(screen, 375, 150) | 0xFF000000u);         // swallowed
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(screen, 325, 150) | 0xFF000000u);   // element 1 passes on
}

TEST_F(CtlBase, InstanceObjectLayoutAndMessages) {
    FrameSizeF childSize = {40, 20};
    unsigned panel = Create("panel", CtlInstance<Panel>, {100, 100, 400, 300});
    // The 1 by 1 rectangle is only a start; the layout replaces it with the 40 by 20 that
    // SizedProc answers from childSize.
    unsigned child = Create("child", SizedProc, {0, 0, 1, 1}, 0, &childSize, panel, 1);
    Step();
    // Joins the log into one string, then empties it, so the later checks see only what happens
    // after this point.
    EXPECT_EQ("construct:1 build:1", [] {
        std::string s;
        for (auto& e : s_events)
            s += (s.empty() ? "" : " ") + e;
        s_events.clear();
        return s;
    }());

    // The rectangle change placed the child by the layout: at the left,
    // centred vertically.
    FrameRectF r = RectOf(child);
    // The panel spans x 100 to 400 and y 100 to 300. The child keeps its width, 100 to 140, and
    // its height of 20 is centred on y 200, giving 190 to 210.
    EXPECT_FLOAT_EQ(100, r.x0);
    EXPECT_FLOAT_EQ(140, r.x1);
    EXPECT_FLOAT_EQ(190, r.y0);
    EXPECT_FLOAT_EQ(210, r.y1);
    // The size query: the layout's measure.
    FrameSizeF proposed = {0, 0};
    FrameSizeF dims = FrameCalcDims(panel, &proposed);
    EXPECT_FLOAT_EQ(40, dims.w);
    EXPECT_FLOAT_EQ(20, dims.h);

    CtlSetValue71(panel, 5);
    // Exactly one entry also shows that the size query above neither built the layout again nor
    // reached OnMessage.
    ASSERT_EQ(1u, s_events.size());
    EXPECT_EQ("msg:71:5", s_events[0]);
    FrameDestroy(panel);
    Step();
    EXPECT_EQ("destruct", s_events.back());
}

TEST_F(CtlBase, AnEmptyLayoutLeavesTheSizeToTheClassesBelow) {
    Panel::s_withLayout = false;
    FrameSizeF own = {33, 44};
    unsigned frame = Create("sized", SizedProc, {100, 100, 200, 200}, 0, &own);
    // Panel is pushed on top of SizedProc, which stays below it. The 33 by 44 can then come only
    // from a query that Panel's class passed down.
    FramePushClass(frame, CtlInstance<Panel>, 0);
    FrameSizeF proposed = {0, 0};
    FrameSizeF dims = FrameCalcDims(frame, &proposed);
    EXPECT_FLOAT_EQ(33, dims.w);
    EXPECT_FLOAT_EQ(44, dims.h);
}

TEST_F(CtlBase, SendersDeliverTheirIdsAndArguments) {
    unsigned f = Create("probe", SenderProbeProc, {100, 100, 200, 200});
    // One pointer type for each sender signature, so that every family can be run from a table of
    // function and expected id.
    typedef void (*Send)(unsigned);
    typedef void (*SetValue)(unsigned, uintptr_t);
    typedef void (*SetPair)(unsigned, uintptr_t, uintptr_t);
    typedef uint32_t (*Get)(unsigned);
    typedef uint32_t (*GetKey)(unsigned, uintptr_t);
    typedef void (*GetOut)(unsigned, void*);
    typedef int (*GetPairOut)(unsigned, uintptr_t, void*, uintptr_t);
    typedef void (*SendArgs)(unsigned, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
    const unsigned X3 = 0x7FFFFFF3, X4 = 0x7FFFFFF4, X6 = 0x7FFFFFF6, X7 = 0x7FFFFFF7, X9 = 0x7FFFFFF9,
                   XA = 0x7FFFFFFA, XB = 0x7FFFFFFB, XC = 0x7FFFFFFC, XE = 0x7FFFFFFE, XF = 0x7FFFFFFF;

    // Plain sends.
    for (auto k : std::vector<std::pair<Send, unsigned>>{
             {CtlSend70, 70}, {CtlSend73, 73}, {CtlSend79, 79}, {CtlSend80, 80}, {CtlSend86, 86}}) {
        // Cleared before each send, so a message that never arrives shows as id 0 instead of
        // leaving the previous one to be compared.
        s_seen = {};
        k.first(f);
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(0u, s_seen.param1 | s_seen.param2);
    }
    // Values in param1.
    for (auto k : std::vector<std::pair<SetValue, unsigned>>{
             {CtlSetValue71, 71}, {CtlSetValue74, 74}, {CtlSetValue75, 75}, {CtlSetValue76, 76},
             {CtlSetValue77, 77}, {CtlSetValue78, 78}, {CtlSetValue79, 79}, {CtlSetValue80, 80},
             {CtlSetValue81, 81}, {CtlSetValue82, 82}, {CtlSetValue83, 83}, {CtlSetValue84, 84},
             {CtlSetValue88, 88}, {CtlSetValue7FFFFFF3, X3}, {CtlSetValue7FFFFFF4, X4},
             {CtlSetValue7FFFFFF6, X6}, {CtlSetValue7FFFFFF7, X7}, {CtlSetValue7FFFFFF9, X9},
             {CtlSetValue7FFFFFFA, XA}}) {
        s_seen = {};
        // The value is the id plus one, 72 for message 71, so a sender that mixed up id and value
        // would fail.
        k.first(f, k.second + 1);
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(k.second + 1, s_seen.param1);
        EXPECT_EQ(0u, s_seen.param2);
    }
    // Pairs behind param1.
    s_derefWords = 2;
    for (auto k : std::vector<std::pair<SetPair, unsigned>>{{CtlSetPair71, 71},
                                                            {CtlSetPair72, 72},
                                                            {CtlSetPair73, 73},
                                                            {CtlSetPair76, 76},
                                                            {CtlSetPair77, 77},
                                                            {CtlSetPair83, 83},
                                                            {CtlSetPair85, 85}}) {
        s_seen = {};
        // The second word has all bits set, which shows that the pair is carried at full pointer
        // width and not cut to 32 bits.
        k.first(f, k.second, ~(uintptr_t)0);
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(k.second, s_seen.words[0]);
        EXPECT_EQ(~(uintptr_t)0, s_seen.words[1]);
    }
    // Back to 0 before the key getters below, whose param1 is the number 7 and must not be read
    // through.
    s_derefWords = 0;
    // Results through param2, zero when the control writes none.
    s_answer = [](uintptr_t, uintptr_t p2) {
        *reinterpret_cast<uint32_t*>(p2) = s_seen.msg ^ 0x5000;
        return 0;
    };
    for (auto k : std::vector<std::pair<Get, unsigned>>{{CtlGetValue71, 71},
                                                        {CtlGetValue72, 72},
                                                        {CtlGetValue73, 73},
                                                        {CtlGetValue77, 77},
                                                        {CtlGetValue7FFFFFFC, XC},
                                                        {CtlGetValue7FFFFFFF, XF},
                                                        {CtlGetValueOrZero70, 70},
                                                        {CtlGetValueOrZero71, 71},
                                                        {CtlGetValueOrZero72, 72},
                                                        {CtlGetValueOrZero73, 73},
                                                        {CtlGetValueOrZero74, 74}}) {
        s_seen = {};
        // Each id gives its own result: 71 is 0x47, so the answer is 0x5047. A getter that sent
        // another id would return another number.
        EXPECT_EQ(k.second ^ 0x5000, k.first(f));
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(0u, s_seen.param1);
    }
    s_answer = nullptr;
    // The probe now writes nothing, so the 0 has to come from the sender clearing its result
    // before it sends.
    EXPECT_EQ(0u, CtlGetValueOrZero74(f));
    EXPECT_EQ(0u, CtlGetValue72(f));
    // Results through param1.
    s_answer = [](uintptr_t p1, uintptr_t) {
        *reinterpret_cast<uint32_t*>(p1) = s_seen.msg + 1;
        return 0;
    };
    // The answer is the id plus one, so 74 gives 75 and 76 gives 77.
    EXPECT_EQ(75u, CtlGetFirstOut74(f));
    EXPECT_EQ(77u, CtlGetFirstOut76(f));
    EXPECT_EQ(0u, s_seen.param2);
    // A key in param1, the result through param2.
    s_answer = [](uintptr_t p1, uintptr_t p2) {
        *reinterpret_cast<uint32_t*>(p2) = (uint32_t)p1 * 2 + s_seen.msg;
        return 0;
    };
    for (auto k : std::vector<std::pair<GetKey, unsigned>>{{CtlGetKeyValue72, 72},
                                                           {CtlGetKeyValue74, 74},
                                                           {CtlGetKeyValue75, 75},
                                                           {CtlGetKeyValue76, 76},
                                                           {CtlGetKeyValue78, 78}}) {
        // For id 72 the answer is 7 * 2 + 72 = 86, so both the key and the id must have arrived.
        EXPECT_EQ(2 * 7 + k.second, k.first(f, 7));
    }
    // Two words through param2, each stored when asked for.
    s_answer = [](uintptr_t, uintptr_t p2) {
        uintptr_t* words = reinterpret_cast<uintptr_t*>(p2);
        words[0] = 5;
        words[1] = 6;
        return 0;
    };
    uintptr_t a = 0, b = 0;
    // The probe writes both words whatever the caller asked for, so the sender has to pass storage
    // for two and copy out only the non-null ones.
    CtlGetPair70(f, &a, nullptr);
    EXPECT_EQ(70u, s_seen.msg);
    EXPECT_EQ(5u, a);
    CtlGetPair70(f, nullptr, &b);
    EXPECT_EQ(6u, b);
    // {a, b} behind param1, the caller's output in param2, the result back.
    s_answer = [](uintptr_t, uintptr_t) { return 77; };
    s_derefWords = 2;
    char buffer[8];
    for (auto k : std::vector<std::pair<GetPairOut, unsigned>>{{CtlGetPairOut71, 71}, {CtlGetPairOut72, 72}}) {
        // The output pointer sits between the two values in the call, yet travels alone in param2
        // while 1 and 2 are packed behind param1. The 77 is the procedure's return value handed
        // back.
        EXPECT_EQ(77, k.first(f, 1, buffer, 2));
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(1u, s_seen.words[0]);
        EXPECT_EQ(2u, s_seen.words[1]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer), s_seen.param2);
    }
    // The caller's record in param2; none sends nothing.
    s_answer = nullptr;
    s_derefWords = 0;
    for (auto k : std::vector<std::pair<GetOut, unsigned>>{{CtlGetOut70, 70},
                                                           {CtlGetOut72, 72},
                                                           {CtlGetOut73, 73},
                                                           {CtlGetOut74, 74},
                                                           {CtlGetOut75, 75},
                                                           {CtlGetOut7FFFFFFB, XB},
                                                           {CtlGetOut7FFFFFFE, XE}}) {
        k.first(f, buffer);
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer), s_seen.param2);
        // Cleared after the good call, so that id 0 below proves the null output sent no message;
        // the capture takes the assertion this raises.
        s_seen = {};
        AssertCapture capture;
        k.first(f, nullptr);
        EXPECT_TRUE(capture.saw("output"));
        EXPECT_EQ(0u, s_seen.msg);
    }
    // Further arguments behind param1, unpassed ones 0.
    s_derefWords = 4;
    for (auto k : std::vector<std::pair<SendArgs, unsigned>>{
             {CtlSendArgs73, 73}, {CtlSendArgs76, 76}, {CtlSendArgs80, 80}}) {
        // A function pointer carries no default arguments, so all four are written out here.
        k.first(f, 9, 8, 0, 0);
        EXPECT_EQ(k.second, s_seen.msg);
        EXPECT_EQ(9u, s_seen.words[0]);
        EXPECT_EQ(8u, s_seen.words[1]);
        EXPECT_EQ(0u, s_seen.words[2]);
    }
    // Called by name to cover the short form, where the arguments left out must arrive as 0.
    CtlSendArgs76(f, 3);
    EXPECT_EQ(3u, s_seen.words[0]);
    EXPECT_EQ(0u, s_seen.words[1]);
}
