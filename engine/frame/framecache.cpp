// Render cache.
#include "engine/frame/framecache.h"
#include "engine/frame/frame.h"
#include "base/rtl/array.h"
#include "engine/frame/frameint.h"

static unsigned s_frameCount;
static bool s_orderValid;
static TArray<Frame*> s_order;

static void Invalidate() {
    s_orderValid = false;
    s_order.Truncate(0);
    FrameMouseInvalidate();
}

void FrameCacheConstruct(Frame*) {
    ++s_frameCount;
    Invalidate();
}

void FrameCacheDestruct(Frame*) {
    if (s_frameCount)
        --s_frameCount;
    Invalidate();
    if (!s_frameCount)
        s_order.Clear();
}

void FrameCacheStateChanged(Frame*, unsigned state, unsigned changed) {
    // Hiding or showing a frame changes what is drawn.
    unsigned old = state ^ changed;
    if (!(old & FRAME_STATE_HIDING) != !(state & FRAME_STATE_HIDING))
        Invalidate();
}

void FrameCacheDropOrder() {
    Invalidate();
}

bool FrameCacheIsOrderValid() {
    return s_orderValid;
}

unsigned FrameCacheFrameCount() {
    return s_frameCount;
}

// Draw order: a frame before its children, children in sibling order; the
// popups and then the overlays come after the rest of the tree.  Hidden
// frames and their subtrees are not drawn.
static void AddSubtree(Frame* frame, bool top) {
    if (frame->state.Test(FRAME_STATE_HIDING))
        return;
    s_order.Add(frame);
    TList<CFrameRelation>& children = frame->m_relation.m_childList;
    for (CFrameRelation* rel = children.Head(); rel; rel = children.Next(rel)) {
        if (rel->IsMarker())
            continue;
        if (top && (rel->m_frame->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            continue;
        AddSubtree(rel->m_frame, false);
    }
}

static void BuildOrder() {
    s_order.Truncate(0);
    Frame* root = FrameGetRoot();
    if (root) {
        AddSubtree(root, true);
        if (!root->state.Test(FRAME_STATE_HIDING)) {
            TList<CFrameRelation>& children = root->m_relation.m_childList;
            for (int pass = 0; pass < 2; ++pass) {
                for (CFrameRelation* rel = children.Head(); rel; rel = children.Next(rel)) {
                    if (rel->IsMarker())
                        continue;
                    unsigned styles = rel->m_frame->m_styles;
                    bool popup = (styles & FRAME_STYLE_POPUP) != 0;
                    bool overlay = !popup && (styles & FRAME_STYLE_OVERLAY);
                    if (pass == 0 ? popup : overlay)
                        AddSubtree(rel->m_frame, false);
                }
            }
        }
    }
    s_orderValid = true;
}

Frame** FrameCacheGetOrder(unsigned* count) {
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        return nullptr;
    }
    if (!s_orderValid)
        BuildOrder();
    *count = s_order.Count();
    return s_order.Ptr();
}
