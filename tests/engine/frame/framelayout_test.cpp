// Layout items, measuring and margins.
#include <map>

#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "tests/engine/frame/frametest.h"
#include "tests/support/testsupport.h"

namespace {

class FrameLayout : public FrameTest {
protected:
    // A child that asks for w x h through message 52, within the room given.
    unsigned Sized(const char* name, unsigned parent, unsigned childId, float w, float h, unsigned styles = 0) {
        FrameScript* script = Script(name);
        script->logBroadcasts = false;
        script->handler = [w, h](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int* result) {
            if (hdr->msgId != FRAME_MSG_SIZE_QUERY)
                return false;
            FrameSizeQuery* query = (FrameSizeQuery*)param1;
            query->result->w = w < query->availWidth ? w : query->availWidth;
            query->result->h = h < query->availHeight ? h : query->availHeight;
            *result = 1;
            return true;
        };
        return Make(name, parent, styles, childId);
    }

    FrameSizeF Measure(unsigned frameId, float lw = 0, float lh = 0) {
        FrameSizeF limits{lw, lh};
        return FrameCalcDims(frameId, &limits);
    }
};

TEST_F(FrameLayout, FirstItemCountsAgainstTheWholeArea) {
    unsigned p = Make("P");
    Sized("A", p, 1, 30, 10);
    Sized("B", p, 2, 40, 20);
    FrameSetLayoutAnchor(p, 1, FRAME_LAYOUT_RIGHT_OF, -1);
    FrameSetLayoutAnchor(p, 2, FRAME_LAYOUT_RIGHT_OF, -1);
    ASSERT_NE(nullptr, FrameLayoutGetItem(p, 1));
    EXPECT_EQ(FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_AREA, FrameLayoutGetItem(p, 1)->flags);
    EXPECT_EQ(FRAME_LAYOUT_RIGHT_OF, FrameLayoutGetItem(p, 2)->flags);
}

// Sizes measured from the items of a parent, under no limit.
TEST_F(FrameLayout, MeasuringRegions) {
    struct Case {
        const char* what;
        unsigned flagsA, flagsB;
        int siblingB;
        float offsetBx;
        float w, h;     // w: plus one line height per gap between regions of a row
        unsigned gaps;
    };
    const Case cases[] = {
        // Outer regions of one row add up; the heights take the larger.
        {"bottom-left and bottom-right", 0x800 | 0x40 | 0x100, 0x800 | 0x40 | 0x200, -1, 0, 70, 20, 1},
        // A centred item counts twice its larger half around the centre
        // line (B is moved 10 to the right, so it reaches 30 past it), and
        // the outer region of its row twice.
        {"centre counts twice", 0x800 | 0x100, 0x800 | 0x2000000, -1, 10, 2 * 30 + 2 * 30, 20, 1},
        // B stacked above A in the same region: the column adds up.
        {"above the sibling", 0x800 | 0x40 | 0x100, 0x1 | 0x100, -1, 0, 40, 30, 0},
        // A sibling key that names nothing: B is measured from a zero
        // rectangle at the origin and counts in the centre region.
        {"unknown sibling", 0x800 | 0x100, 0x0, 77, 0, 40 + 2 * 30, 20, 1},
    };
    const float line = FrameTextStyleGetHeight(0);
    ASSERT_GT(line, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned p = Make("P");
        Sized("A", p, 1, 30, 10);
        Sized("B", p, 2, 40, 20);
        FrameSetLayoutAnchor(p, 1, c.flagsA, -1);
        FrameSetLayoutAnchor(p, 2, c.flagsB, c.siblingB);
        FrameLayoutItem* b = FrameLayoutGetItem(p, 2);
        b->pairA[0] = c.offsetBx;
        FrameSizeF size = Measure(p);
        EXPECT_FLOAT_EQ(c.w + (float)c.gaps * line, size.w);
        EXPECT_FLOAT_EQ(c.h, size.h);
        FrameDestroy(p);
        Tick();
    }
}

TEST_F(FrameLayout, MeasuringRules) {
    unsigned p = Make("P");
    Sized("A", p, 1, 30, 10);
    Sized("B", p, 2, 40, 20);
    Sized("Pop", p, 3, 500, 500, FRAME_STYLE_POPUP);
    unsigned hidden = Sized("H", p, 4, 600, 600, FRAME_STYLE_HIDDEN);
    ASSERT_FALSE(FrameIsShown(hidden));
    FrameSetLayoutAnchor(p, 1, 0x40 | 0x100, -1);
    // Popups are not measured; a hidden child takes no space with 0x4000000.
    FrameSetLayoutAnchor(p, 3, 0x2, -1);
    FrameSetLayoutAnchor(p, 4, 0x2 | 0x4000000, -1);
    // Right of A, no wider than 25, with its width not counted.
    FrameSetLayoutAnchor(p, 2, 0x2 | 0x800000, 1);
    FrameLayoutGetItem(p, 2)->pairA[0] = 25;
    FrameSizeF size = Measure(p);
    EXPECT_FLOAT_EQ(30 + 25, size.w);
    EXPECT_FLOAT_EQ(20, size.h);

    FrameLayoutGetItem(p, 2)->flags |= 0x80000;
    size = Measure(p);
    EXPECT_FLOAT_EQ(30, size.w);

    // A frame without items, and a size query answered, need nothing more.
    EXPECT_FLOAT_EQ(0, Measure(Make("Empty", p)).w);
    EXPECT_FLOAT_EQ(40, Measure(FrameGetChild(p, 2)).w);
}

// The layout pass places the children by their items: A in the bottom-left
// corner, B a line to its right, C filling the width above both.
TEST_F(FrameLayout, PlacingChildren) {
    unsigned p = Make("P", 0, FRAME_STYLE_FILL_PARENT);
    Sized("A", p, 1, 30, 10);
    Sized("B", p, 2, 40, 20);
    Sized("C", p, 3, 50, 5);
    FrameSetLayoutAnchor(p, 1, 0x40 | 0x100, -1);
    FrameSetLayoutAnchor(p, 2, 0x2 | 0x20, 1);
    FrameSetLayoutAnchor(p, 3, 0x1 | 0x10 | 0x100 | 0x10000, -1);
    FrameRectLayoutPass();
    const float line = FrameTextStyleGetHeight(0);
    const struct {
        unsigned childId;
        float x, y, w, h;
    } expected[] = {
        {1, 0, 0, 30, 10},
        {2, 30 + line, 0, 40, 20},
        // Above B's whole row band, from B's left edge to the right edge.
        {3, 30 + line, 20, FrameGetRootSize().w - 30 - line, 5},
    };
    for (const auto& e : expected) {
        FramePointF position{-1, -1};
        FrameSizeF size{-1, -1};
        FrameGetViewport(FrameGetChild(p, e.childId), &position, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(e.x, position.x) << e.childId;
        EXPECT_FLOAT_EQ(e.y, position.y) << e.childId;
        EXPECT_FLOAT_EQ(e.w, size.w) << e.childId;
        EXPECT_FLOAT_EQ(e.h, size.h) << e.childId;
    }
}

TEST_F(FrameLayout, CalcDimsAddsInsetsAndKeepsTheMinimum) {
    FrameScript* script = Script("I");
    script->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, int* result) {
        if (hdr->msgId == FRAME_MSG_CLIENT_INSETS) {
            *(FrameRectF*)param2 = FrameRectF{1, 2, 3, 4};
        } else if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
            FrameSizeQuery* query = (FrameSizeQuery*)param1;
            // Takes all the room there is.
            query->result->w = query->availWidth;
            query->result->h = 5;
        } else {
            return false;
        }
        *result = 1;
        return true;
    };
    unsigned f = Make("I");
    FrameSizeF size = Measure(f, 50, 0);
    EXPECT_FLOAT_EQ(50, size.w);        // 50 - 4 available, + 4 insets
    EXPECT_FLOAT_EQ(11, size.h);
    FrameFind(f)->m_rect.m_minSize[0] = 80;
    EXPECT_FLOAT_EQ(80, Measure(f, 50, 0).w);
}

TEST_F(FrameLayout, MarginsDockChildren) {
    struct Case {
        const char* what;
        unsigned flags;
        FrameRectF after;
        float x, y, w, h;
    };
    const Case cases[] = {
        {"left, taking the width", 0x4 | 0x80 | 0x1, {30, 0, 100, 50}, 0, 0, 30, 10},
        {"right and top, taking the height", 0x8 | 0x100 | 0x10, {0, 0, 100, 40}, 70, 40, 30, 10},
        {"fill width, taking it", 0x20 | 0x80 | 0x1, {50, 0, 50, 50}, 0, 0, 100, 10},
        {"centred", 0x2, {0, 0, 100, 50}, 35, 20, 30, 10},
    };
    unsigned c = Sized("C", 0, 1, 30, 10);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FrameRectF margins{0, 0, 100, 50};
        FrameMarginsParams params = {};
        FrameSetMargins(c, k.flags, &margins, &params);
        EXPECT_FLOAT_EQ(k.after.x0, margins.x0);
        EXPECT_FLOAT_EQ(k.after.y0, margins.y0);
        EXPECT_FLOAT_EQ(k.after.x1, margins.x1);
        EXPECT_FLOAT_EQ(k.after.y1, margins.y1);
        EXPECT_FLOAT_EQ(k.x, params.x);
        EXPECT_FLOAT_EQ(k.y, params.y);
        EXPECT_FLOAT_EQ(k.w, params.w);
        EXPECT_FLOAT_EQ(k.h, params.h);
    }

    // Given sizes: the larger of given and measured width, the given height.
    FrameRectF margins{0, 0, 100, 50};
    FrameMarginsParams params = {};
    params.inputMask = 0x4 | 0x8;
    params.width = 20;
    params.height = 7;
    FrameSizeF occupied{5, 5};
    FrameSetMarginsOccupied(c, 0x4 | 0x1 | 0x80, &margins, &occupied, &params);
    EXPECT_FLOAT_EQ(30, params.w);
    EXPECT_FLOAT_EQ(7, params.h);
    EXPECT_FLOAT_EQ(35, occupied.w);
    EXPECT_FLOAT_EQ(7, occupied.h);
    EXPECT_FLOAT_EQ(30, margins.x0);
}

TEST_F(FrameLayout, MarginsRefuseBadArguments) {
    unsigned c = Sized("C", 0, 1, 30, 10);
    AssertCapture asserts;
    FrameRectF margins{0, 0, 100, 50};
    // No vertical flag: the call goes on with y = 0.
    FrameMarginsParams params = {};
    FrameSetMargins(c, 0x4 | 0x80, &margins, &params);
    EXPECT_TRUE(asserts.saw("No vertical placement flags were specified."));
    EXPECT_FLOAT_EQ(30, margins.x0);
    asserts.clear();
    params.inputMask = 0x40;
    FrameSetMargins(c, 0x4 | 0x1, &margins, &params);
    EXPECT_TRUE(asserts.saw("params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST"));
    FrameRectF inverted{10, 0, 0, 50};
    FrameSetMargins(c, 0x4 | 0x1, &inverted, nullptr);
    EXPECT_TRUE(asserts.saw("MathRectIsValid(*margins)"));
    FrameMarginsOffset(5, 0x2, &margins);
    EXPECT_TRUE(asserts.saw("marginsFlags & EDGE_FLAGS"));
}

// An edge never passes the opposite one; the occupied size grows by what
// the edges moved.
TEST_F(FrameLayout, MarginsOffsetStopsAtTheOppositeEdge) {
    const struct {
        unsigned flags;
        float amount;
        FrameRectF after;
    } cases[] = {
        {0x1, 80, {0, 50, 100, 50}},
        {0x4, 30, {30, 0, 100, 50}},
        {0x8, 130, {0, 0, 0, 50}},
        {0x10, 20, {0, 0, 100, 30}},
        {0x4 | 0x8, 60, {60, 0, 60, 50}},
    };
    for (const auto& k : cases) {
        FrameRectF margins{0, 0, 100, 50};
        FrameSizeF occupied{0, 0};
        FrameMarginsOffsetOccupied(k.amount, k.flags, &margins, &occupied);
        EXPECT_FLOAT_EQ(k.after.x0, margins.x0) << k.flags;
        EXPECT_FLOAT_EQ(k.after.y0, margins.y0) << k.flags;
        EXPECT_FLOAT_EQ(k.after.x1, margins.x1) << k.flags;
        EXPECT_FLOAT_EQ(k.after.y1, margins.y1) << k.flags;
        EXPECT_FLOAT_EQ(100 - (margins.x1 - margins.x0), occupied.w) << k.flags;
        EXPECT_FLOAT_EQ(50 - (margins.y1 - margins.y0), occupied.h) << k.flags;
    }
}

}  // namespace
