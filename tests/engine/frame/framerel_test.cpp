// Frame tree: child orders, layers, codes and names, marker walks, popups.
#include "frametest.h"

#include "base/rtl/str.h"
#include "tests/support/testsupport.h"

namespace {

class FrameTree : public FrameTest {
protected:
    // Names of the children of parent in a relation walk (first, next).
    std::string Walk(unsigned parent, unsigned first, unsigned next) {
        std::string text;
        for (unsigned id = FrameGetRelation(parent, first, 0); id; id = FrameGetRelation(parent, next, id))
            text += Name(id);
        return text;
    }
    std::string Name(unsigned id) {
        FrameScript* script = static_cast<FrameScript*>(FrameGetRecord(id)->m_classChain.m_classes[0].param);
        return script ? script->name : "?";
    }
    std::string CreationOrder(unsigned parent) { return Walk(parent, FRAME_REL_CHILD_FIRST, FRAME_REL_CHILD_NEXT); }
    std::string DepthOrder(unsigned parent) { return Walk(parent, FRAME_REL_DEPTH_FIRST, FRAME_REL_DEPTH_NEXT); }
    std::string PopupOrder() {
        std::string text;
        for (Frame* popup = FramePopupFirst(); popup; popup = FramePopupNext(popup))
            text += Name(popup->Id());
        return text;
    }
};

class FramePopup : public FrameTree {};

}  // namespace

TEST_F(FrameTree, CreationAndDepthOrders) {
    unsigned p = Make("P");
    unsigned a = Make("A", p);
    unsigned b = Make("B", p);
    FrameSetLayer(b, 1);
    unsigned c = Make("C", p);
    EXPECT_EQ("ABC", CreationOrder(p));
    EXPECT_EQ("ACB", DepthOrder(p));
    EXPECT_EQ("BCA", Walk(p, FRAME_REL_DEPTH_LAST, FRAME_REL_DEPTH_PREV));
    EXPECT_EQ("CBA", Walk(p, FRAME_REL_CHILD_LAST, FRAME_REL_CHILD_PREV));

    FrameSetLayer(a, 0);                        // unchanged: nothing moves
    EXPECT_EQ("ACB", DepthOrder(p));
    FrameSetLayer(a, 1);
    EXPECT_EQ("CBA", DepthOrder(p));
    EXPECT_FALSE(FrameCacheIsOrderValid());

    bool layerChanged = false;
    EXPECT_EQ(b, FrameGetRelationEx(p, FRAME_REL_DEPTH_NEXT, c, &layerChanged));
    EXPECT_TRUE(layerChanged);
    EXPECT_EQ(a, FrameGetRelationEx(p, FRAME_REL_DEPTH_NEXT, b, &layerChanged));
    EXPECT_FALSE(layerChanged);

    // Sibling order: after or before a sibling, first or last without one.
    FrameSetSiblingOrder(c, 0, 0);
    EXPECT_EQ("CAB", CreationOrder(p));
    FrameSetSiblingOrder(c, 1, 0);
    EXPECT_EQ("ABC", CreationOrder(p));
    FrameSetSiblingOrder(a, 0, b);
    EXPECT_EQ("BAC", CreationOrder(p));
    FrameSetSiblingOrder(c, 1, b);
    EXPECT_EQ("CBA", CreationOrder(p));
    FrameSetSiblingOrder(c, 9, 0);
    EXPECT_EQ("CBA", CreationOrder(p));

    AssertCapture capture;
    EXPECT_EQ(0u, FrameGetRelation(p, 8, 0));
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'relation'"));
    FrameSetSiblingOrder(m_root, 0, 0);
    EXPECT_TRUE(capture.saw("parent"));
    FrameSetSiblingOrder(a, 0, p);
    EXPECT_TRUE(capture.saw("!sibling || sibling->relation.GetParent() == parent"));
    FrameGetRelationEx(p, FRAME_REL_DEPTH_NEXT, 0, &layerChanged);
    EXPECT_TRUE(capture.saw("sibling"));
    // A frame that is no child of p has no sibling in p's lists.
    EXPECT_EQ(0u, FrameGetRelation(p, FRAME_REL_CHILD_NEXT, p));
}

TEST_F(FrameTree, CodesAndNames) {
    unsigned p = Make("P", 0, 0, 40);
    unsigned first = Make("A", p, 0, 3, L"Name");
    unsigned second = Make("B", p, 0, 4, L"NAME");
    Make("C", 0, 0, 3);
    EXPECT_EQ(p, FrameGetChild(0, 40));
    EXPECT_EQ(p, FrameGetChild(m_root, 40));
    EXPECT_EQ(first, FrameGetChild(p, 3));
    EXPECT_EQ(second, FrameGetChild(p, 4));
    EXPECT_EQ(0u, FrameGetChild(p, 5));
    EXPECT_EQ(first, FrameFindChildByName(p, StrHashI(L"name")));
    EXPECT_EQ(0u, FrameFindChildByName(m_root, StrHashI(L"name")));

    // The first named child gone, the name finds nothing (only the first
    // child with a name is entered).
    FrameDestroy(first);
    EXPECT_EQ(0u, FrameGetChild(p, 3));
    EXPECT_EQ(0u, FrameFindChildByName(p, StrHashI(L"Name")));
}

TEST_F(FrameTree, MarkerWalkSurvivesChangesOfTheList) {
    unsigned p = Make("P");
    unsigned a = Make("A", p);
    unsigned b = Make("B", p);
    unsigned c = Make("C", p);
    (void)a;
    unsigned d = 0;
    CFrameRelation marker;
    std::string seen;
    // Visiting A destroys B, the next one; visiting C adds D at the end.
    for (unsigned id = FrameGetRelationMarker(p, FRAME_REL_CHILD_FIRST, &marker); id;
         id = FrameGetRelationMarker(p, FRAME_REL_CHILD_NEXT, &marker)) {
        seen += Name(id);
        if (id == a)
            FrameDestroy(b);
        if (id == c)
            d = Make("D", p);
    }
    EXPECT_EQ("ACD", seen);

    // Backwards, with the marker before each found frame; a frame removed
    // behind the marker changes nothing.
    seen.clear();
    for (unsigned id = FrameGetRelationMarker(p, FRAME_REL_DEPTH_LAST, &marker); id;
         id = FrameGetRelationMarker(p, FRAME_REL_DEPTH_PREV, &marker)) {
        seen += Name(id);
        if (id == c)
            FrameDestroy(d);
    }
    EXPECT_EQ("DCA", seen);
    EXPECT_EQ("AC", CreationOrder(p));          // the marker is skipped by queries

    AssertCapture capture;
    EXPECT_EQ(0u, FrameGetRelationMarker(p, FRAME_REL_CHILD_FIRST, nullptr));
    EXPECT_TRUE(capture.saw("marker"));
}

TEST_F(FrameTree, VisibleAndEnabledFollowTheTree) {
    unsigned top = Make("T");
    unsigned popup = Make("P", top, FRAME_STYLE_POPUP);
    unsigned inner = Make("I", popup);
    unsigned plain = Make("N", top);
    FrameEnable(top, 0);
    EXPECT_FALSE(FrameTestStateFlags(plain));
    EXPECT_TRUE(FrameTestStateFlags(inner));    // the walk stops at the popup
    FrameEnable(popup, 0);
    EXPECT_FALSE(FrameTestStateFlags(inner));

    FrameShow(top, 0);
    EXPECT_FALSE(FrameIsVisible(inner));        // hiding follows the whole tree
    FrameShow(top, 1);
    FrameGetRecord(popup)->state.Init(FrameGetRecord(popup)->state.Get() | FRAME_STATE_TRANSPARENT);
    EXPECT_FALSE(FrameIsVisible(inner));
    EXPECT_TRUE(FrameIsVisible(plain));
}

TEST_F(FramePopup, ActivationOrderAndMessage2) {
    unsigned p = Make("P", 0, FRAME_STYLE_POPUP);
    EXPECT_EQ("P:9 P:47:2 P:10", FrameLogTake());   // not dispatchable yet at its activation
    unsigned q = Make("Q", 0, FRAME_STYLE_POPUP);
    EXPECT_EQ("P:2:0 Q:9 Q:47:2 Q:10", FrameLogTake());
    EXPECT_EQ("QP", PopupOrder());

    Script("P")->handler = [](const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t, int* result) {
        *result = 20 + (int)p1;
        return hdr->msgId == FRAME_MSG_POPUP_ACTIVE;
    };
    unsigned inside = Make("I", p);
    FrameLogTake();
    EXPECT_EQ(21, FrameActivatePopup(inside));  // the popup holding the frame
    EXPECT_EQ("Q:2:0 P:2:1", FrameLogTake());
    EXPECT_EQ("PQ", PopupOrder());
    EXPECT_EQ(0, FrameActivatePopup(Make("N")));    // no popup above it
    FrameLogTake();

    // Destroying the active popup activates the next one.
    FrameDestroy(p);
    EXPECT_EQ("P:47:3 I:47:3 P:46:3 I:11 P:2:0 Q:2:1 P:11", FrameLogTake());
    EXPECT_EQ("Q", PopupOrder());
    FrameDestroy(q);
    EXPECT_EQ("Q:47:3 Q:2:0 Q:11", FrameLogTake());
    EXPECT_EQ(nullptr, FramePopupFirst());
}

TEST_F(FramePopup, ToolTipStaysFirst) {
    unsigned tip = Make("T", 0, FRAME_STYLE_POPUP, 0xFFFFFFFFu);
    unsigned a = Make("A", 0, FRAME_STYLE_POPUP);
    EXPECT_EQ("TA", PopupOrder());
    unsigned b = Make("B", 0, FRAME_STYLE_POPUP);
    EXPECT_EQ("TBA", PopupOrder());
    FrameActivatePopup(a);
    EXPECT_EQ("TAB", PopupOrder());
    FrameLogTake();
    // The popup in front (the tool tip) is the one told it lost activation.
    FrameActivatePopup(b);
    EXPECT_EQ("T:2:0 B:2:1", FrameLogTake());
    FrameActivatePopup(tip);
    EXPECT_EQ("TBA", PopupOrder());
}

TEST_F(FramePopup, OverlaysAndTheBothAssertion) {
    unsigned overlay = Make("O", 0, FRAME_STYLE_OVERLAY);
    unsigned inner = Make("I", overlay);
    FrameEnable(m_root, 0);
    EXPECT_TRUE(FrameTestStateFlags(inner));    // an overlay ends the walk
    EXPECT_EQ("", PopupOrder());
    FrameEnable(m_root, 1);
    {
        AssertCapture capture;
        Make("X", 0, FRAME_STYLE_OVERLAY | FRAME_STYLE_POPUP);
        EXPECT_TRUE(capture.saw("A frame cannot be both a popup and an overlay."));
    }
    EXPECT_EQ("X", PopupOrder());
}
