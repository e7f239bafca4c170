// Frame records: ids, creation and destruction sequences, close, show and
// enable, state bits.
#include "frametest.h"

#include "tests/support/testsupport.h"

namespace {
class FrameRecord : public FrameTest {};
}  // namespace

TEST_F(FrameRecord, IdsAreReusedOnlyAfterTheNextTickMostRecentFirst) {
    // The root holds id 1, so the first frames get 2, 3 and 4.
    unsigned a = Make("A");
    unsigned b = Make("B");
    unsigned c = Make("C");
    EXPECT_EQ(2u, a);
    EXPECT_EQ(3u, b);
    EXPECT_EQ(4u, c);
    FrameDestroy(b);
    FrameDestroy(a);
    EXPECT_FALSE(FrameIsValid(a));
    EXPECT_FALSE(FrameIsValid(b));
    unsigned d = Make("D");
    EXPECT_EQ(5u, d);                           // same tick: a new id
    Tick();
    // Ids come back like a stack: b was destroyed first and a second, so E gets 2 and F gets 3.
    // With none left over, G takes the next new id, 6.
    EXPECT_EQ(a, Make("E"));                    // destroyed last, reused first
    EXPECT_EQ(b, Make("F"));
    EXPECT_EQ(6u, Make("G"));

    // Destroying a gone id does nothing and asserts nothing.
    FrameDestroy(c);
    // Covers both stages: the id is still held back here, and already released after the tick
    // below.
    FrameDestroy(c);
    Tick();
    FrameDestroy(c);
    EXPECT_FALSE(FrameIsValid(c));
    EXPECT_FALSE(FrameIsValid(0));
    EXPECT_FALSE(FrameIsValid(1000));
}

TEST_F(FrameRecord, CreateAndDestroySequences) {
    unsigned parent = Make("P", 0, 0, 3);
    // The parent here is the root, which does not write to the log, so message 46 is missing. The
    // next log shows it between the child's own notification and message 10.
    EXPECT_EQ("P:9 P:47:2 P:10", FrameLogTake());
    unsigned x = Make("X", parent, 0, 1);
    unsigned y = Make("Y", parent, 0, 2);
    EXPECT_EQ("X:9 X:47:2 P:46:2 X:10 Y:9 Y:47:2 P:46:2 Y:10", FrameLogTake());
    EXPECT_EQ(parent, FrameGetParentId(x));
    // Passing parent 0 to Make put the frame under the root.
    EXPECT_EQ(m_root, FrameGetParentId(parent));
    EXPECT_EQ(0u, FrameGetParentId(m_root));
    EXPECT_EQ(2u, FrameGetChildId(y));

    // Children go last first, each announced to the parent.
    FrameDestroy(parent);
    // The parent hears notification 3 before its children go, but gets its own message 11 last,
    // after they are gone.
    EXPECT_EQ("P:47:3 Y:47:3 P:46:3 Y:11 X:47:3 P:46:3 X:11 P:11", FrameLogTake());
    EXPECT_FALSE(FrameIsValid(x));
}

TEST_F(FrameRecord, DestroyChildrenKeepsTheFrame) {
    unsigned parent = Make("P");
    unsigned x = Make("X", parent);
    Make("Z", x);
    Make("Y", parent);
    FrameLogTake();
    FrameDestroyChildren(parent);
    // X and Y get message 11 without notification 3, and the kept parent is not told. Z, a level
    // further down, goes through the full sequence with its parent X.
    EXPECT_EQ("Y:11 Z:47:3 X:46:3 Z:11 X:11", FrameLogTake());
    EXPECT_TRUE(FrameIsValid(parent));
    EXPECT_EQ(0u, FrameGetRelation(parent, FRAME_REL_CHILD_FIRST, 0));
}

TEST_F(FrameRecord, HandlersDestroyingFramesDuringDestruction) {
    struct Case {
        const char* what;
        unsigned msgId;                         // message of the child that destroys the parent
        const char* log;
    };
    // In the first case message 11 reaches the child once, from the parent's destruction, and
    // P:46:3 never comes because the outer call ends. In the second the child has already
    // announced itself, so its parent goes without sending it a second message 11.
    const Case cases[] = {
        // The child's own notification 3 destroys the parent: the parent's
        // destruction takes the child with it, the outer call stops.
        {"notification 3", FRAME_MSG_NOTIFY_SELF, "C:47:3 P:47:3 C:11 P:11"},
        // The child's destroy message destroys the parent while the child's
        // parts are going: the parent goes, the child finishes.
        {"destroy message", FRAME_MSG_DESTROY, "C:47:3 P:46:3 C:11 P:47:3 P:11"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        unsigned parent = Make("P");
        unsigned child = Make("C", parent);
        FrameLogTake();
        // Set only after both frames exist: creation sends the child message 47 as well, and the
        // handler does not look at the notification number, so it would destroy the parent too
        // early.
        Script("C")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
            if (hdr->msgId == test.msgId)
                FrameDestroy(parent);
            return false;
        };
        FrameDestroy(child);
        EXPECT_EQ(test.log, FrameLogTake());
        EXPECT_FALSE(FrameIsValid(child));
        EXPECT_FALSE(FrameIsValid(parent));
        // The handler refers to variables of this pass, and the script is found again by name when
        // the next pass makes its "C".
        Script("C")->handler = nullptr;
    }
}

TEST_F(FrameRecord, CloseWithAndWithoutVeto) {
    struct Case {
        const char* what;
        const char* vetoer;                     // "C" vetoes at 7, "P" at notification 1
        const char* log;
        bool alive;
    };
    // Without a veto the close asks the frame (7), then sends notification 1 to the frame and its
    // parent, and then destroys it. A veto ends the sequence at the point where it is given.
    const Case cases[] = {
        {"no veto", "", "C:7 C:47:1 P:46:1 C:47:3 P:46:3 C:11", false},
        {"frame vetoes", "C", "C:7", true},
        {"parent vetoes", "P", "C:7 C:47:1 P:46:1", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        unsigned parent = Make("P");
        unsigned child = Make("C", parent);
        FrameLogTake();
        // A std::string makes the comparisons in the handlers compare characters, not pointers.
        std::string vetoer = test.vetoer;
        Script("C")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t p2, int*) {
            // The second parameter of message 7 points at the veto word; any notification to the
            // parent is then skipped.
            if (vetoer == "C" && hdr->msgId == FRAME_MSG_CLOSE_QUERY)
                *reinterpret_cast<int*>(p2) = 1;
            return false;
        };
        Script("P")->handler = [&](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int*) {
            // The first parameter is a notification record only for message 46. The cast is made
            // for every message, but the record is read only after the message number has been
            // checked.
            const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(p1);
            if (vetoer == "P" && hdr->msgId == FRAME_MSG_NOTIFY_CHILD && record->notifyId == FRAME_NOTIFY_CLOSE)
                *reinterpret_cast<int*>(record->param2) = 1;
            return false;
        };
        FrameClose(child);
        EXPECT_EQ(test.log, FrameLogTake());
        EXPECT_EQ(test.alive, FrameIsValid(child));
        Script("C")->handler = nullptr;
        Script("P")->handler = nullptr;
        // Also removes a child that survived its veto, so each case starts with new frames.
        FrameDestroy(parent);
        FrameLogTake();
    }
}

TEST_F(FrameRecord, ShowAndEnable) {
    unsigned parent = Make("P");
    unsigned id = Make("F", parent);
    FrameLogTake();
    // Sets 77 for every message, but the value counts only where true is returned, for the shown
    // and enabled messages.
    Script("F")->handler = [](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int* result) {
        *result = 77;
        return hdr->msgId == FRAME_MSG_SHOWN || hdr->msgId == FRAME_MSG_ENABLED;
    };
    // When nothing changes, no message is sent and the present state comes back, 1 here and 0 for
    // the second hide below.
    EXPECT_EQ(1, FrameShow(id, 1));             // already shown: no message
    EXPECT_EQ("", FrameLogTake());
    EXPECT_EQ(77, FrameShow(id, 0));
    EXPECT_EQ("F:50:0", FrameLogTake());
    EXPECT_FALSE(FrameIsShown(id));
    EXPECT_EQ(0, FrameShow(id, 0));
    // Any nonzero value shows the frame, and the message carries the 2 as given.
    EXPECT_EQ(77, FrameShow(id, 2));            // the caller's value unchanged
    EXPECT_EQ("F:50:2", FrameLogTake());

    FrameShow(parent, 0);
    // FrameIsShown looks only at the frame's own state, FrameIsVisible also at its parents'.
    EXPECT_TRUE(FrameIsShown(id));
    EXPECT_FALSE(FrameIsVisible(id));
    FrameShow(parent, 1);
    EXPECT_TRUE(FrameIsVisible(id));
    FrameLogTake();

    EXPECT_EQ(77, FrameEnable(id, 0));
    EXPECT_EQ("F:12:0", FrameLogTake());
    EXPECT_FALSE(FrameIsEnabled(id));
    EXPECT_EQ(0, FrameEnable(id, 0));
    EXPECT_EQ(77, FrameEnable(id, 5));
    EXPECT_EQ("F:12:5", FrameLogTake());
    EXPECT_TRUE(FrameTestStateFlags(id));
    FrameEnable(parent, 0);
    EXPECT_TRUE(FrameIsEnabled(id));
    // The frame itself is still enabled; this test takes the disabled parent into account.
    EXPECT_FALSE(FrameTestStateFlags(id));
}

TEST_F(FrameRecord, StateAndStyleBitsAtCreation) {
    unsigned id = Make("F", 0, FRAME_STYLE_HIDDEN | FRAME_STYLE_DISABLED | 0x10000);
    Frame* frame = FrameGetRecord(id);
    // The hidden and disabled styles become state bits, while 0x10000 has no effect on the state
    // and is kept as a style.
    EXPECT_EQ(0x4100u | FRAME_STATE_CREATED | FRAME_STATE_HIDDEN | FRAME_STATE_DISABLED, frame->state.Get());
    // Returns the bits of the mask that are set: 0x20 was not given.
    EXPECT_EQ(0x10000u, FrameTestStyles(id, 0x10000 | 0x20));
    EXPECT_EQ(0x4100u | FRAME_STATE_CREATED, FrameGetRecord(m_root)->state.Get());
    EXPECT_EQ(-1, frame->m_ctlSpec);
    EXPECT_EQ(0xFFFFFFFFu, frame->m_formHash);
    EXPECT_EQ(1.0f, frame->m_content.m_opacity);
    EXPECT_EQ(0x3FFu, frame->m_content.m_invalidLayers);
    EXPECT_EQ(0x11u, frame->m_mouse.m_mouseFlags);
    EXPECT_EQ(1u, frame->m_rect.m_placeFlags);

    FrameSetStateBit0400(id, true);
    // This setter is inverted: false raises bit 0x1000. With 0x400 raised above and 0x4000 cleared
    // below, 0x4100 becomes 0x1500.
    FrameSetStateBit1000(id, false);
    FrameSetStateBit4000(id, false);
    EXPECT_EQ(0x1500u | FRAME_STATE_CREATED | FRAME_STATE_HIDDEN | FRAME_STATE_DISABLED, frame->state.Get());
    FrameSetStateBit1000(id, true);
    EXPECT_FALSE(frame->state.Test(FRAME_STATE_NO_DRAW_MSG));
    EXPECT_FALSE(FrameIsDestroying(id));
    EXPECT_FALSE(FrameHasFocus(id));
    EXPECT_FALSE(FrameIsMouseOver(id));

    FrameSetUserData(id, 1234);
    EXPECT_EQ(1234u, FrameGetUserData(id));

    // Text style is inherited from the parent.
    frame->m_textStyle = 9;
    // The style is taken over at creation, so the parent's must be set before the child is made.
    EXPECT_EQ(9, FrameGetRecord(Make("G", id))->m_textStyle);
}

TEST_F(FrameRecord, DestroyingIsSetDuringNotification3) {
    unsigned id = Make("F");
    bool destroying = false;
    Script("F")->handler = [&](const FrameMsgHdr* hdr, uintptr_t, uintptr_t, int*) {
        // Installed after creation, the handler sees only the notification of the destruction.
        if (hdr->msgId == FRAME_MSG_NOTIFY_SELF)
            destroying = FrameIsDestroying(hdr->frameId);
        return false;
    };
    FrameDestroy(id);
    EXPECT_TRUE(destroying);
}

TEST_F(FrameRecord, AncestorAndArgumentChecks) {
    unsigned a = Make("A");
    unsigned b = Make("B", a);
    // A frame counts as its own ancestor.
    EXPECT_TRUE(FrameIsAncestor(a, a));
    EXPECT_TRUE(FrameIsAncestor(a, b));
    EXPECT_FALSE(FrameIsAncestor(b, a));
    EXPECT_FALSE(FrameIsAncestor(a, 0));
    EXPECT_TRUE(FrameIsAncestor(m_root, b));

    AssertCapture capture;
    // A parent that does not exist gives id 0 and no frame.
    EXPECT_EQ(0u, FrameCreate(77, 0, 0, TestProc, Script("X"), nullptr));
    EXPECT_TRUE(capture.saw("Validate(id)"));
    // Id 0 asserts, unlike the id of a frame that is already gone.
    FrameDestroy(0);
    EXPECT_TRUE(capture.saw("frameId"));
    EXPECT_EQ(0, FrameShow(0, 1));
    EXPECT_FALSE(FrameIsShown(55));
    EXPECT_EQ(0, FrameDrawElement(a, 1, 0, nullptr, 0, nullptr));
    FrameRectF rect = {0, 0, 1, 1};
    // Layers start at 0, so the count itself is the first value out of range.
    EXPECT_EQ(0, FrameDrawElement(a, 1, 0, &rect, FRAME_CONTENT_LAYERS, nullptr));
    EXPECT_TRUE(capture.saw("layer < FRAME_CONTENT_LAYERS"));
    EXPECT_EQ(0, FrameSendMessageText(a, 80, nullptr, 0, &rect, 0, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(capture.saw("text"));
}

TEST_F(FrameRecord, ElementAndTextMessagesCarryTheirRecords) {
    unsigned id = Make("F");
    FrameLogTake();
    // The handler copies the records, because their pointers are only handed to it for the
    // message; the values are compared after the call.
    FrameElementRecord element = {};
    FrameTextRecord text = {};
    Script("F")->handler = [&](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int* result) {
        if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT)
            element = *reinterpret_cast<const FrameElementRecord*>(p1);
        else if (hdr->msgId == 80)
            text = *reinterpret_cast<const FrameTextRecord*>(p1);
        *result = 3;
        return true;
    };
    FrameRectF rect = {1, 2, 3, 4};
    void* model = nullptr;
    EXPECT_EQ(3, FrameDrawElement(id, 5, 6, &rect, 7, &model));
    EXPECT_EQ(5u, element.element);
    EXPECT_EQ(6u, element.state);
    EXPECT_EQ(4.0f, element.rect.y1);
    EXPECT_EQ(7u, element.layer);
    // The caller's address is passed through as it is, so a handler can write the model back.
    EXPECT_EQ(&model, element.model);
    EXPECT_EQ(3, FrameSendMessageText(id, 80, L"hi", 2, &rect, 0xFF00FF00u, -1, 8, &rect, nullptr));
    // The record holds a pointer to the text; reading it after the call works here because the
    // literal lives for the whole program.
    EXPECT_STREQ(L"hi", text.text);
    EXPECT_EQ(0xFF00FF00u, text.color);
    EXPECT_EQ(-1, text.value1);
    EXPECT_EQ(8, text.value2);
}
