// Layouts placing real child frames: a panel made by the instance template
// builds its layout once, the layout pass hands it the panel's rectangle,
// and the children land where the placement rules put them; the panel's
// size query answers the layout's measure.  Children answer 40 x 20 (the
// "wide" child takes all the width it is offered).  Broken layouts fail
// with their assertion texts and leave the pass going.
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctlinstance.h"
#include "support/screentest.h"

namespace {

using Ui::CLayout;

// Host::BuildLayout reads the builder from here because the test passes no callable through
// Create. Panel() must therefore set it before it creates the panel.
std::function<void(CLayout*)> s_build;

// With no builder set, the layout is left without nodes, which is how
// BrokenLayoutsFailWithTheirTexts gets a plain panel.
struct Host : CCtlInstanceBase {
    void BuildLayout(CLayout* layout) override {
        if (s_build)
            s_build(layout);
    }
};

// 40 x 20, or with the wide style all the width offered.
const unsigned WIDE_STYLE = 0x10000;
int ChildProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The answer depends only on the style and the width offered, so every expected rectangle
    // below can be worked out by hand.
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        q->result->w = (hdr->styles & WIDE_STYLE) ? q->availWidth : 40;
        q->result->h = 20;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// One expected placement: the child's id in the panel and where it must land.
struct Placed {
    unsigned childId;
    FrameRectF rect;        // relative to the panel
};

class CtlLayout : public ScreenTest {
protected:
    void TearDown() override {
        // Cleared so that a later test creating a Host panel without Panel() does not run the
        // builder of this one.
        s_build = nullptr;
        ScreenTest::TearDown();
    }
    // A 300 x 200 panel at (100, 100) with children 1-4 (hidden where the
    // mask has their bit) and the wide child 5.
    unsigned Panel(std::function<void(CLayout*)> build, unsigned hidden = 0) {
        // Each call replaces the builder and every entry of m_children, so only the latest panel's
        // children can be looked up.
        s_build = build;
        unsigned panel = Create("panel", CtlInstance<Host>, {100, 100, 400, 300});
        for (unsigned id = 1; id <= 5; ++id) {
            // The shift binds tighter than the &, so bit number id hides child id: the mask 1u <<
            // 1 | 1u << 3 (10) hides children 1 and 3, and bit 0 is unused.
            unsigned styles = (hidden & 1u << id ? (unsigned)FRAME_STYLE_HIDDEN : 0u) | (id == 5 ? WIDE_STYLE : 0);
            // The last argument is the id that a layout's AddFrame refers to. The 1 x 1 rectangle
            // is only a start value that placement replaces.
            m_children[id] = Create(("c" + std::to_string(id)).c_str(), ChildProc, {0, 0, 1, 1}, styles, nullptr,
                                    panel, id);
        }
        Step();
        return panel;
    }
    FrameRectF Relative(unsigned childId) const {
        // Subtracts the panel's fixed origin, so a child at x 142 on the screen reads as 42.
        // Moving the panel in Panel() means changing the 100s here too.
        FrameRectF r = RectOf(m_children[childId]);
        return {r.x0 - 100, r.y0 - 100, r.x1 - 100, r.y1 - 100};
    }
    // Indexed by child id from 1; entry 0 stays unused.
    unsigned m_children[6] = {};
};

// Hands the node back so that SetMargins can be chained onto it in a single expression.
CLayout::SizeNode* SizeNodeDims(CLayout::SizeNode* node, FrameSizeF dims, unsigned type) {
    node->SetDims(&dims, type);
    return node;
}

// The order is left, bottom, right, top, with y growing upwards.
const float MARGINS_LR[4] = {2, 0, 3, 0};
const float MARGINS_H5[4] = {5, 0, 5, 0};
const float MARGINS_BT[4] = {0, 4, 0, 6};

}  // namespace

TEST_F(CtlLayout, PlacesAndMeasuresByTheRules) {
    struct {
        const char* name;
        std::function<void(CLayout*)> build;
        unsigned hidden;
        std::vector<Placed> placed;
        FrameSizeF proposed, measured;
    } cases[] = {
        {"three at the left, each with its margins",
         [](CLayout* l) {
             // Each child takes 2 + 40 + 3 = 45, so they start at 2, 47 and 92 and the row
             // measures 135. Vertically (200 - 20) / 2 puts them at 90.
             l->BeginRow(3, 3, false);
             for (unsigned id = 1; id <= 3; ++id)
                 l->AddFrame(id, 0, 1, true)->SetMargins(MARGINS_LR);
             l->End();
         },
         0,
         {{1, {2, 90, 42, 110}}, {2, {47, 90, 87, 110}}, {3, {92, 90, 132, 110}}},
         {0, 0},
         {135, 20}},
        {"hidden takes nothing unless kept, missing never",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             l->AddFrame(1, 0, 1, true);
             l->AddFrame(2, 0, 1, true);
             l->AddFrame(3, 0, 1, true)->SetKeepSpace(true);
             // No child 9 exists, so even with its space kept it adds nothing: child 3 holds 40 to
             // 80 while hidden, and child 4 follows at 80.
             l->AddFrame(9, 0, 1, true)->SetKeepSpace(true);
             l->AddFrame(4, 0, 1, true);
             l->End();
         },
         1u << 1 | 1u << 3,
         {{2, {0, 90, 40, 110}}, {3, {40, 90, 80, 110}}, {4, {80, 90, 120, 110}}},
         {0, 0},
         {120, 20}},
        {"a centred row in a column takes no space",
         [](CLayout* l) {
             l->BeginColumn(3, 3, false);
             // Child 1 is centred in the whole panel, (300 - 40) / 2 = 130 across and 90 up. Child
             // 2 still gets the top 20, and the measured height is its 20 alone.
             l->BeginRow(1, 1, true);
             l->AddFrame(1, 0, 1, true);
             l->End();
             l->AddFrame(2, 0, 0, true);
             l->End();
         },
         0,
         {{1, {130, 90, 170, 110}}, {2, {0, 180, 40, 200}}},
         {0, 0},
         {40, 20}},
        {"a column from the bottom with vertical margins",
         [](CLayout* l) {
             l->BeginColumn(3, 3, false);
             // Child 1 starts at its bottom margin, 4, and ends at 24; its top margin of 6 puts
             // child 2 at 30, so the column measures 50.
             l->AddFrame(1, 0, 2, true)->SetMargins(MARGINS_BT);
             l->AddFrame(2, 0, 2, true);
             l->End();
         },
         0,
         {{1, {0, 4, 40, 24}}, {2, {0, 30, 40, 50}}},
         {0, 0},
         {40, 50}},
        {"a spacer moves the next sibling",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             l->AddSpacer(10, 0, 1);
             l->AddFrame(1, 0, 1, true);
             l->End();
         },
         0,
         {{1, {10, 90, 50, 110}}},
         {0, 0},
         {50, 20}},
        {"a fixed width with its margins, the height from the frame",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             // The width adds up to 5 + 50 + 5 = 60. The 0 height leaves that side to the child's
             // own answer, 20.
             SizeNodeDims(l->AddFrame(1, 0, 1, true), {50, 0}, CLayout::DIMS_FIXED)->SetMargins(MARGINS_H5);
             l->End();
         },
         0,
         {{1, {5, 90, 55, 110}}},
         {0, 0},
         {60, 20}},
        {"children that fill the row measure the width given",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             // The three need 120 but only 100 is proposed, and the measure answers 100. Placement
             // uses the panel's 300, so child 3 still lands at 80 to 120.
             for (unsigned id = 1; id <= 3; ++id)
                 l->AddFrame(id, 0, 1, true);
             l->End();
         },
         0,
         {{3, {80, 90, 120, 110}}},
         {100, 0},
         {100, 20}},
        {"nothing proposed measures against 100000",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             // The wide child echoes the width it is offered: 300 when placed in the panel, 100000
             // when measured with nothing proposed.
             l->AddFrame(5, 3, 1, true);
             l->End();
         },
         0,
         {{5, {0, 90, 300, 110}}},
         {0, 0},
         {100000, 20}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned panel = Panel(k.build, k.hidden);
        for (const Placed& p : k.placed) {
            FrameRectF r = Relative(p.childId);
            EXPECT_FLOAT_EQ(p.rect.x0, r.x0) << "child " << p.childId;
            EXPECT_FLOAT_EQ(p.rect.y0, r.y0) << "child " << p.childId;
            EXPECT_FLOAT_EQ(p.rect.x1, r.x1) << "child " << p.childId;
            EXPECT_FLOAT_EQ(p.rect.y1, r.y1) << "child " << p.childId;
        }
        // Measured separately from the placement above, with the case's own proposed size instead
        // of the panel's 300 x 200.
        FrameSizeF dims = FrameCalcDims(panel, &k.proposed);
        EXPECT_FLOAT_EQ(k.measured.w, dims.w);
        EXPECT_FLOAT_EQ(k.measured.h, dims.h);
        FrameDestroy(panel);
        Step();
    }
}

TEST_F(CtlLayout, BrokenLayoutsFailWithTheirTexts) {
    // Only lends its frame id to the layouts below; each case builds and runs a CLayout of its
    // own.
    unsigned panel = Create("panel", CtlInstance<Host>, {100, 100, 400, 300});
    Step();
    struct {
        const char* expression;
        std::function<void(CLayout*)> run;
    } cases[] = {
        {"m_nodes.Count() != 0", [](CLayout* l) { l->AddFrame(1, 0, 0, false); }},
        {"m_nodes.Count()", [](CLayout* l) { l->End(); }},
        {"No valid case for switch variable 'hPlace'", [](CLayout*) { CLayoutMakeFlags(4, 0, false); }},
        {"No valid case for switch variable 'vPlace'", [](CLayout*) { CLayoutMakeFlags(0, 4, false); }},
        {"No valid case for switch variable 'dimsType'",
         [](CLayout* l) {
             FrameSizeF d = {1, 1};
             l->BeginRow(0, 0, false)->SetDims(&d, 3);
         }},
        {"!IS_TRUE(marginFlags & (FILL_H | FILL_V))", [](CLayout* l) { l->AddSpacer(5, 3, 1); }},
        {"m_frameId",
         [](CLayout* l) {
             // Undoes the id set by the loop below. The row is properly closed, so the zero id is
             // what Apply trips over.
             l->SetFrameId(0);
             l->BeginRow(3, 3, false);
             l->End();
             FrameRectF r = {0, 0, 10, 10};
             l->Apply(&r);
         }},
        {"node == NULL",
         [](CLayout* l) {
             l->BeginRow(3, 3, false);
             l->AddFrame(1, 0, 1, true);
             // The row has not been ended at this point, which is what the assertion reports.
             l->Measure({0, 0});
         }},
        // Along a column a row's spacer keeps no edge: it measures nothing
        // and cannot be placed.
        {"marginsFlags & EDGE_FLAGS",
         [](CLayout* l) {
             l->BeginColumn(3, 3, false);
             l->AddSpacer(10, 0, 1);
             l->End();
             FrameSizeF size = l->Measure({300, 200});
             EXPECT_EQ(0.0f, size.h);
             FrameRectF r = {0, 0, 300, 200};
             l->Apply(&r);
         }},
    };
    for (const auto& k : cases) {
        // A new layout for each case, since some leave a row open or a node half set up.
        CLayout layout;
        layout.SetFrameId(panel);
        // Must exist before the case runs to catch its assertion, and is new each time so that one
        // case's text cannot satisfy the next.
        AssertCapture capture;
        k.run(&layout);
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
    }
}
