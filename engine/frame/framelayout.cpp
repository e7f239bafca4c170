// Layout items and margins (see framelayout.h).
#include "engine/frame/framelayout.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"

namespace {

enum : unsigned {
    REGIONS = 9,
    // With any of these flags set, pairA is not read as the child's exact size in PlaceItem,
    // because the pairs then hold offsets or limits instead.
    SIZE_RULES = FRAME_LAYOUT_MAX | FRAME_LAYOUT_MIN | FRAME_LAYOUT_OFFSET,
    // Children with these styles are left out of a measuring run, so they do not enlarge the
    // frame. They are still positioned when the items are run for placing.
    CHILD_OUTSIDE = FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY,
};

// Working state of one pass over a frame's items. anchorFlags, keys and rects are parallel arrays
// with one entry per placed item, so a sibling index found in keys is valid in the other two. They
// must be appended to together.
struct LayoutState {
    float W, H;
    float lineHeight;
    FrameRectF regions[REGIONS];
    bool used[REGIONS];
    TArray<unsigned> anchorFlags;
    TArray<unsigned> keys;
    TArray<FrameRectF> rects;

    // Regions are numbered col + 3 * row, with columns 0 centre, 1 left, 2 right and rows 0
    // bottom, 1 middle, 2 top; y grows upwards. Each box starts as a zero-size point at its
    // anchor, such as (0, H) for region 7, left top. Boxes only grow from there, so an extent
    // includes the gap between the frame edge and the item.
    LayoutState(float width, float height, float line)
        : W(width), H(height), lineHeight(line), anchorFlags(64), keys(64), rects(16) {
        for (unsigned i = 0; i < REGIONS; ++i) {
            unsigned col = i % 3, row = i / 3;
            float x = col == 0 ? W / 2 : col == 1 ? 0.0f : W;
            float y = row == 0 ? 0.0f : row == 1 ? H / 2 : H;
            regions[i] = FrameRectF{x, y, x, y};
            used[i] = false;
        }
    }
};

float Min(float a, float b) {
    return a < b ? a : b;
}
float Max(float a, float b) {
    return a > b ? a : b;
}

// Height of a line of text style 0: the spacing unit of layouts.
float LineHeight() {
    return FrameTextStyleGetHeight(0);
}

// LEFT wins over RIGHT and BOTTOM over TOP when both are given. CENTER is not looked at: an axis
// without an edge flag falls into the centre column or middle row, so flags of 0 give region 3 and
// LEFT | TOP gives 1 + 3 * 2 = 7.
unsigned RegionOf(unsigned flags) {
    unsigned row = (flags & FRAME_LAYOUT_BOTTOM) ? 0 : (flags & FRAME_LAYOUT_TOP) ? 2 : 1;
    unsigned col = (flags & FRAME_LAYOUT_LEFT) ? 1 : (flags & FRAME_LAYOUT_RIGHT) ? 2 : 0;
    return col + 3 * row;
}

// The column (horizontal) or row band that holds a region.
void Band(const LayoutState& state, unsigned region, bool horizontal, float* lo, float* hi) {
    // Unused regions need no test here. Their boxes are still points at the anchor that the used
    // boxes of the same band also contain, so they do not move the minimum or maximum. Outer bands
    // keep the frame edge as their outer side.
    unsigned idx[3];
    if (horizontal) {
        unsigned col = region % 3;
        for (unsigned r = 0; r < 3; ++r)
            idx[r] = col + 3 * r;
        if (col == 1) {
            *lo = 0.0f;
            *hi = Max(Max(state.regions[idx[0]].x1, state.regions[idx[1]].x1), state.regions[idx[2]].x1);
        } else if (col == 2) {
            *lo = Min(Min(state.regions[idx[0]].x0, state.regions[idx[1]].x0), state.regions[idx[2]].x0);
            *hi = state.W;
        } else {
            *lo = Min(Min(state.regions[idx[0]].x0, state.regions[idx[1]].x0), state.regions[idx[2]].x0);
            *hi = Max(Max(state.regions[idx[0]].x1, state.regions[idx[1]].x1), state.regions[idx[2]].x1);
        }
    } else {
        unsigned row = region / 3;
        for (unsigned c = 0; c < 3; ++c)
            idx[c] = c + 3 * row;
        if (row == 0) {
            *lo = 0.0f;
            *hi = Max(Max(state.regions[idx[0]].y1, state.regions[idx[1]].y1), state.regions[idx[2]].y1);
        } else if (row == 2) {
            *lo = Min(Min(state.regions[idx[0]].y0, state.regions[idx[1]].y0), state.regions[idx[2]].y0);
            *hi = state.H;
        } else {
            *lo = Min(Min(state.regions[idx[0]].y0, state.regions[idx[1]].y0), state.regions[idx[2]].y0);
            *hi = Max(Max(state.regions[idx[0]].y1, state.regions[idx[1]].y1), state.regions[idx[2]].y1);
        }
    }
}

// Horizontal extent of a region; the centre column counts twice its larger
// half around the centre line.
float ExtentX(const LayoutState& state, unsigned region) {
    // The box alone cannot tell an empty region from one holding a zero-size item, and Total adds
    // a line of spacing for used regions only, hence the separate flag.
    if (!state.used[region])
        return 0.0f;
    const FrameRectF& r = state.regions[region];
    // Growing to one side of the centre line costs the same room on the other side, or the content
    // would no longer be centred. With W = 400 and a box from 150 to 280, the halves are 50 and
    // 80, so the extent is 160.
    if (region % 3 == 0) {
        float c = state.W / 2;
        return 2 * Max(c - r.x0, r.x1 - c);
    }
    return r.x1 - r.x0;
}

// The vertical counterpart of ExtentX; here the middle row (regions 3 to 5) is the one measured
// around the centre line.
float ExtentY(const LayoutState& state, unsigned region) {
    if (!state.used[region])
        return 0.0f;
    const FrameRectF& r = state.regions[region];
    if (region / 3 == 1) {
        float c = state.H / 2;
        return 2 * Max(c - r.y0, r.y1 - c);
    }
    return r.y1 - r.y0;
}

// Total of outer regions a, c and middle region b.
float Total(const LayoutState& state, unsigned a, unsigned b, unsigned c, bool horizontal) {
    float ea = horizontal ? ExtentX(state, a) : ExtentY(state, a);
    float eb = horizontal ? ExtentX(state, b) : ExtentY(state, b);
    float ec = horizontal ? ExtentX(state, c) : ExtentY(state, c);
    unsigned filled = state.used[a] + state.used[b] + state.used[c];
    // A filled middle region must stay centred, so the larger outer side is reserved on both
    // sides. With outer extents 40 and 60, a middle of 100 and a line height of 16, the total is
    // 100 + 2 * 60 + 2 * 16 = 252. Without the middle it is 40 + 60 + 16 = 116.
    float total = state.used[b] ? eb + 2 * Max(ea, ec) : ea + ec;
    if (filled > 1)
        total += (float)(filled - 1) * state.lineHeight;
    return total;
}

bool ChildVisible(const Frame* child) {
    return !child->state.Test(FRAME_STATE_HIDING);
}

// Settles the sibling, then the size, then the position of one item, and records the result for
// later items. With placing false it does the same sums to learn the needed room but moves no
// child. An item whose child does not exist still gets a zero-size entry, so later items can refer
// to it.
void PlaceItem(Frame* frame, LayoutState& state, const FrameLayoutItem& item, bool placing) {
    unsigned flags = item.flags;
    unsigned childId = FrameGetChild(frame->Id(), item.key);
    Frame* child = childId ? FrameFind(childId) : nullptr;
    if (!placing && child && (child->m_styles & CHILD_OUTSIDE))
        return;
    const float W = state.W, H = state.H;

    float offX = 0.0f, offY = 0.0f;
    if (flags & FRAME_LAYOUT_OFFSET) {
        offX = item.pairA[0];
        offY = item.pairA[1];
    }
    float spacing = (flags & FRAME_LAYOUT_SPACING) ? state.lineHeight : 0.0f;

    // The sibling: the last placed item, or the last one with the key.
    int sibling = -1;
    unsigned placed = state.keys.Count();
    if (item.siblingKey == -1) {
        sibling = (int)placed - 1;
    } else {
        // Searching backwards makes the latest entry win when a key was placed more than once. If
        // the key has not been placed yet, sibling stays -1 and the item is worked out against an
        // empty rectangle at the origin.
        for (unsigned i = placed; i-- > 0;) {
            if (state.keys[i] == (unsigned)item.siblingKey) {
                sibling = (int)i;
                break;
            }
        }
    }
    FrameRectF sib{0, 0, 0, 0};
    if (sibling >= 0) {
        sib = state.rects[(unsigned)sibling];
        // Stretches the sibling's rectangle to the edge of its whole column or row on the side the
        // item goes to, so the item clears everything in that band. If the sibling ends at x = 80
        // but another item in its left column ends at 120, a RIGHT_OF item starts from 120. The
        // sibling's size and centre below are taken after this stretch.
        if (flags & FRAME_LAYOUT_BAND) {
            unsigned region = RegionOf(state.anchorFlags[(unsigned)sibling]);
            float lo, hi;
            Band(state, region, true, &lo, &hi);
            if (flags & FRAME_LAYOUT_RIGHT_OF)
                sib.x1 = hi;
            if (flags & FRAME_LAYOUT_LEFT_OF)
                sib.x0 = lo;
            Band(state, region, false, &lo, &hi);
            if (flags & FRAME_LAYOUT_ABOVE)
                sib.y1 = hi;
            if (flags & FRAME_LAYOUT_BELOW)
                sib.y0 = lo;
        }
    }
    const float sibW = sib.x1 - sib.x0, sibH = sib.y1 - sib.y0;
    const float sibCx = (sib.x0 + sib.x1) / 2, sibCy = (sib.y0 + sib.y1) / 2;
    const bool horizontalRule = (flags & (FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_LEFT_OF)) != 0;
    const bool verticalRule = (flags & (FRAME_LAYOUT_ABOVE | FRAME_LAYOUT_BELOW)) != 0;

    // A size of 0 means not decided yet; the rules below fill it in, and what is still 0 at the
    // end is measured. A hidden child with VISIBLE_ONLY skips all of this and keeps a size of 0 by
    // 0, though it still gets an entry.
    float sw = 0.0f, sh = 0.0f;
    if (child && !((flags & FRAME_LAYOUT_VISIBLE_ONLY) && !ChildVisible(child))) {
        if (!(flags & SIZE_RULES)) {
            sw = item.pairA[0];
            sh = item.pairA[1];
        }
        // aw and ah are the room open to the child, used as limits when it is measured. They
        // depend on where the item goes: with W = 400, a sibling ending at 120, no offset and a
        // spacing of 16, a RIGHT_OF item has 400 - 120 - 16 = 264. For CENTER it is the widest
        // span around the sibling's centre that stays inside the frame.
        float aw, ah;
        if (child->m_styles & CHILD_OUTSIDE) {
            aw = ah = 1.0f;
        } else if (flags & FRAME_LAYOUT_AREA) {
            aw = W;
            ah = H;
        } else {
            if (flags & FRAME_LAYOUT_RIGHT_OF)
                aw = W - sib.x1 - offX - spacing;
            else if (flags & FRAME_LAYOUT_LEFT_OF)
                aw = offX + sib.x0 - spacing;
            else if (flags & FRAME_LAYOUT_LEFT)
                aw = W - sib.x0 - offX;
            else if (flags & FRAME_LAYOUT_CENTER)
                aw = 2 * Min(sibCx + offX, W - sibCx - offX);
            else if (flags & FRAME_LAYOUT_RIGHT)
                aw = offX + sib.x1;
            else
                aw = W;
            if (flags & FRAME_LAYOUT_ABOVE)
                ah = H - sib.y1 - offY - spacing;
            else if (flags & FRAME_LAYOUT_BELOW)
                ah = offY + sib.y0 - spacing;
            else if (flags & FRAME_LAYOUT_BOTTOM)
                ah = H - sib.y0 - offY;
            else if (flags & FRAME_LAYOUT_CENTER)
                ah = 2 * Min(sibCy + offY, H - sibCy - offY);
            else if (flags & FRAME_LAYOUT_TOP)
                ah = offY + sib.y1;
            else
                ah = H;
            aw = Min(aw, W);
            ah = Min(ah, H);
        }
        // Filling applies only when placing. In a measuring run a filling child would claim all
        // the available room, and the frame would ask for that instead of what its content needs.
        if (placing) {
            if (flags & FRAME_LAYOUT_FILL_WIDTH)
                sw = aw;
            if (flags & FRAME_LAYOUT_FILL_HEIGHT)
                sh = ah;
        }
        if (flags & FRAME_LAYOUT_MAX) {
            const float* max = (flags & FRAME_LAYOUT_MIN) ? item.pairB : item.pairA;
            // A 0 in the maximum pair means no limit on that axis.
            if (max[0] != 0.0f)
                aw = Min(aw, max[0]);
            if (max[1] != 0.0f)
                ah = Min(ah, max[1]);
        }
        // The sibling rules act across the direction of placement: an item beside its sibling is
        // bound to the sibling's height, one above or below it to the sibling's width. Minimums
        // are applied after maximums, so a minimum wins when the two conflict.
        if (flags & FRAME_LAYOUT_SIBLING_MAX) {
            if (horizontalRule)
                ah = Min(ah, sibH);
            if (verticalRule)
                aw = Min(aw, sibW);
        }
        if (flags & FRAME_LAYOUT_MIN) {
            aw = Max(aw, item.pairB[0]);
            ah = Max(ah, item.pairB[1]);
        }
        if (flags & FRAME_LAYOUT_SIBLING_MIN) {
            if (horizontalRule)
                ah = Max(ah, sibH);
            if (verticalRule)
                aw = Max(aw, sibW);
        }
        if (flags & FRAME_LAYOUT_SIBLING_SIZE) {
            if (horizontalRule)
                sh = sibH;
            if (verticalRule)
                sw = sibW;
        }
        // One measurement serves both axes. An axis already decided is passed as its limit, so the
        // child can work out the other one from it, such as the height of content at a fixed
        // width; only the undecided axis takes the measured value.
        if (sw == 0.0f || sh == 0.0f) {
            FrameSizeF limits{sw != 0.0f ? sw : aw, sh != 0.0f ? sh : ah};
            FrameSizeF measured = FrameCalcDims(childId, &limits);
            // Measuring can end with the child or this frame gone, so both are looked up again by
            // id before either pointer is used. Returning here leaves no entry for the item.
            if (!FrameFind(childId) || !FrameFind(frame->Id()))
                return;
            if (sw == 0.0f)
                sw = measured.w;
            if (sh == 0.0f)
                sh = measured.h;
            // Its size changes now re-lay out this frame.
            child->m_styles |= FRAME_STYLE_QUEUE_PARENT | FRAME_STYLE_LAYOUT_PARENT;
        }
        // The minimums are applied a second time because the first time only raised the limits; a
        // measured or filled size can still be smaller.
        if (flags & FRAME_LAYOUT_MIN) {
            sw = Max(sw, item.pairB[0]);
            sh = Max(sh, item.pairB[1]);
        }
        if (flags & FRAME_LAYOUT_SIBLING_MIN) {
            if (horizontalRule)
                sh = Max(sh, sibH);
            if (verticalRule)
                sw = Max(sw, sibW);
        }
        // Lets an item take part in the layout without adding to the size the frame asks for on
        // that axis. When placing, it keeps its real size.
        if (!placing) {
            if (flags & FRAME_LAYOUT_NO_WIDTH)
                sw = 0.0f;
            if (flags & FRAME_LAYOUT_NO_HEIGHT)
                sh = 0.0f;
        }
        // The room can be negative when the sibling leaves too little. With W = 100, a sibling
        // ending at 95 and a spacing of 16, a filled width would be -11.
        sw = Max(sw, 0.0f);
        sh = Max(sh, 0.0f);
    }

    // An item without AREA inherits the anchor of its sibling, so a chain of items is counted in
    // the region of its first one. With neither AREA nor a sibling the flags stay 0, which is the
    // centre region.
    unsigned regionFlags = 0;
    if (flags & FRAME_LAYOUT_AREA) {
        regionFlags = flags;
    } else if (sibling >= 0) {
        if ((unsigned)sibling >= state.anchorFlags.Count()) {
            AssertFail("siblingIndex < state.anchorFlags.Count()", __FILE__, __LINE__);
            return;
        }
        regionFlags = state.anchorFlags[(unsigned)sibling];
    }

    auto byRegionX = [&](unsigned f) {
        return (f & FRAME_LAYOUT_LEFT) ? 0.0f : (f & FRAME_LAYOUT_RIGHT) ? W - sw : (W - sw) / 2;
    };
    auto byRegionY = [&](unsigned f) {
        return (f & FRAME_LAYOUT_BOTTOM) ? 0.0f : (f & FRAME_LAYOUT_TOP) ? H - sh : (H - sh) / 2;
    };
    float x, y;
    // An AREA item is positioned by its own region alone, even if it also names a side of a
    // sibling; FrameLayoutMeasureItems makes room for that pair. Other items follow their sibling,
    // and an axis without a rule falls back to the inherited region.
    if (flags & FRAME_LAYOUT_AREA) {
        x = byRegionX(flags);
        y = byRegionY(flags);
    } else {
        if (flags & FRAME_LAYOUT_RIGHT_OF)
            x = sib.x1 + spacing;
        else if (flags & FRAME_LAYOUT_LEFT_OF)
            x = sib.x0 - sw - spacing;
        else if (flags & FRAME_LAYOUT_LEFT)
            x = sib.x0;
        else if (flags & FRAME_LAYOUT_CENTER)
            x = sibCx - sw / 2;
        else if (flags & FRAME_LAYOUT_RIGHT)
            x = sib.x1 - sw;
        else
            x = byRegionX(regionFlags);
        if (flags & FRAME_LAYOUT_ABOVE)
            y = sib.y1 + spacing;
        else if (flags & FRAME_LAYOUT_BELOW)
            y = sib.y0 - sh - spacing;
        else if (flags & FRAME_LAYOUT_BOTTOM)
            y = sib.y0;
        else if (flags & FRAME_LAYOUT_CENTER)
            y = sibCy - sh / 2;
        else if (flags & FRAME_LAYOUT_TOP)
            y = sib.y1 - sh;
        else
            y = byRegionY(regionFlags);
    }
    x += offX;
    y += offY;
    // Popups may reach outside the frame. For the rest, the lower bound is applied last, so a
    // child larger than the frame starts at 0 and overflows to the right or the top.
    if (child && !(child->m_styles & FRAME_STYLE_POPUP)) {
        x = Max(Min(x, W - sw), 0.0f);
        y = Max(Min(y, H - sh), 0.0f);
    }

    unsigned region = RegionOf(regionFlags);
    FrameRectF& box = state.regions[region];
    box.x0 = Min(box.x0, x);
    box.y0 = Min(box.y0, y);
    box.x1 = Max(box.x1, x + sw);
    box.y1 = Max(box.y1, y + sh);
    state.used[region] = true;
    state.keys.Add(item.key);
    state.anchorFlags.Add(regionFlags);
    state.rects.Add(FrameRectF{x, y, x + sw, y + sh});

    // The child is looked up again after the move, before it is resized.
    if (placing && child) {
        FramePointF position{x, y};
        FrameSizeF size{sw, sh};
        FrameSetPosition(childId, &position);
        if (FrameFind(childId))
            FrameSetSize(childId, &size);
    }
}

// Runs the items; false when the frame went away during the run.
bool RunItems(Frame* frame, LayoutState& state, bool placing) {
    // The id is saved first because the frame pointer may no longer be valid after an item has
    // run.
    unsigned frameId = frame->Id();
    for (unsigned i = 0; i < frame->m_layout.Count(); ++i) {
        PlaceItem(frame, state, *static_cast<FrameLayoutItem*>(frame->m_layout[i]), placing);
        if (!FrameFind(frameId))
            return false;
    }
    return true;
}

}  // namespace

void FrameSetLayoutAnchor(unsigned frameId, unsigned childId, unsigned flags, int siblingKey) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    FrameLayoutItem* item = new FrameLayoutItem;
    item->key = childId;
    // The first item has no sibling to take an anchor from, so it is made an AREA item and gives
    // the following ones a region to inherit.
    item->flags = flags | (frame->m_layout.Count() ? 0u : FRAME_LAYOUT_AREA);
    item->siblingKey = siblingKey;
    item->pairA[0] = item->pairA[1] = 0.0f;
    item->pairB[0] = item->pairB[1] = 0.0f;
    frame->m_layout.Add(item);
    FrameRelayout(frameId);
    // The relayout may have destroyed the frame, so the earlier pointer is not reused.
    if (Frame* still = FrameFind(frameId))
        FrameRectQueue(still, false);
}

FrameLayoutItem* FrameLayoutGetItem(unsigned frameId, unsigned childId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return nullptr;
    // Goes from the end so that the newest item wins if a child has several. The frame keeps
    // ownership; the pointer is valid until FrameLayoutDestruct deletes the item.
    for (unsigned i = frame->m_layout.Count(); i-- > 0;) {
        FrameLayoutItem* item = static_cast<FrameLayoutItem*>(frame->m_layout[i]);
        if (item->key == childId)
            return item;
    }
    return nullptr;
}

void FrameLayoutRunItems(Frame* frame, FrameSizeF client) {
    if (!frame->m_layout.Count())
        return;
    LayoutState state(client.w, client.h, LineHeight());
    RunItems(frame, state, true);
}

// Runs the items without placing, then takes the widest row and the tallest column of the nine
// regions. After that it raises the result for AREA items that stand beside a sibling, whose
// regions alone would not show that they need room next to each other.
FrameSizeF FrameLayoutMeasureItems(Frame* frame, FrameSizeF available) {
    if (!frame->m_layout.Count())
        return FrameSizeF{0, 0};
    LayoutState state(available.w, available.h, LineHeight());
    // The frame is gone in this case, and the loop below would read its item list.
    if (!RunItems(frame, state, false))
        return FrameSizeF{0, 0};
    // The arguments go outer, middle, outer: left, centre, right for each row here, and bottom,
    // middle, top for each column below.
    float w = Max(Max(Total(state, 1, 0, 2, true), Total(state, 4, 3, 5, true)), Total(state, 7, 6, 8, true));
    float h = Max(Max(Total(state, 1, 4, 7, false), Total(state, 0, 3, 6, false)), Total(state, 2, 5, 8, false));

    // Items beside their sibling ask for room for both.
    const float e = state.lineHeight;
    unsigned placed = state.keys.Count();
    unsigned index = 0;
    // Walks the items and the placed entries side by side. index moves on only when the keys
    // match, so it stays on the entry of the next item that was placed.
    for (unsigned i = 0; i < frame->m_layout.Count() && index < placed; ++i) {
        const FrameLayoutItem* item = static_cast<FrameLayoutItem*>(frame->m_layout[i]);
        // Skipped items (popups and overlays) hold no placed entry.
        if (state.keys[index] != item->key)
            continue;
        unsigned self = index++;
        unsigned f = item->flags;
        // Items without AREA share their sibling's region, whose box already spans both, so only
        // AREA items need this check.
        if (!(f & FRAME_LAYOUT_AREA) ||
            !(f & (FRAME_LAYOUT_ABOVE | FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_LEFT_OF | FRAME_LAYOUT_BELOW)))
            continue;
        int sibling = -1;
        if (item->siblingKey == -1) {
            sibling = (int)self - 1;
        } else {
            for (unsigned j = self; j-- > 0;) {
                if (state.keys[j] == (unsigned)item->siblingKey) {
                    sibling = (int)j;
                    break;
                }
            }
        }
        if (sibling < 0)
            continue;
        unsigned c = RegionOf(state.anchorFlags[(unsigned)sibling]);
        unsigned d = RegionOf(state.anchorFlags[self]);
        // If one of the two is centred, the other and the gap must fit on both sides of it. For a
        // centred item of 100 beside a sibling of 50 with a line height of 16, need is 2 * (50 +
        // 16) + 100 = 232. If neither is centred, the plain sum with one gap is enough: 166.
        if (f & (FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_LEFT_OF)) {
            float ec = ExtentX(state, c), ed = ExtentX(state, d), need;
            if (d % 3 == 0)
                need = 2 * (ec + e) + ed;
            else if (c % 3 == 0)
                need = 2 * (ed + e) + ec;
            else
                need = ec + ed + e;
            w = Max(w, need);
        }
        if (f & (FRAME_LAYOUT_ABOVE | FRAME_LAYOUT_BELOW)) {
            float ec = ExtentY(state, c), ed = ExtentY(state, d), need;
            if (d / 3 == 1)
                need = 2 * (ec + e) + ed;
            else if (c / 3 == 1)
                need = 2 * (ed + e) + ec;
            else
                need = ec + ed + e;
            h = Max(h, need);
        }
    }
    return FrameSizeF{w, h};
}

// The frame owns its items, and this deletes them through their virtual destructor. Clearing the
// list afterwards leaves no dangling pointers behind.
void FrameLayoutDestruct(Frame* frame) {
    for (unsigned i = frame->m_layout.Count(); i-- > 0;)
        delete static_cast<FrameLayoutItem*>(frame->m_layout[i]);
    frame->m_layout.Clear();
}

// Moves the chosen edges inwards by amount, stopping at the opposite edge so the rectangle
// collapses instead of turning inside out. With x from 0 to 100, LEFT and RIGHT and an amount of
// 60, x0 becomes 60 and x1 is held at 60. A negative amount widens the rectangle.
void FrameMarginsOffset(float amount, unsigned flags, FrameRectF* margins) {
    if (!(flags & EDGE_FLAGS)) {
        AssertFail("marginsFlags & EDGE_FLAGS", __FILE__, __LINE__);
        return;
    }
    if (!margins) {
        AssertFail("margins", __FILE__, __LINE__);
        return;
    }
    if (flags & FRAME_MARGINS_BOTTOM)
        margins->y0 = Min(margins->y0 + amount, margins->y1);
    if (flags & FRAME_MARGINS_LEFT)
        margins->x0 = Min(margins->x0 + amount, margins->x1);
    if (flags & FRAME_MARGINS_RIGHT)
        margins->x1 = Max(margins->x1 - amount, margins->x0);
    if (flags & FRAME_MARGINS_TOP)
        margins->y1 = Max(margins->y1 - amount, margins->y0);
}

void FrameMarginsOffsetOccupied(float amount, unsigned flags, FrameRectF* margins, FrameSizeF* occupied) {
    if (!margins || !occupied) {
        AssertFail(margins ? "occupiedDims" : "margins", __FILE__, __LINE__);
        return;
    }
    FrameRectF before = *margins;
    FrameMarginsOffset(amount, flags, margins);
    // Counts what the edges really moved, not the amount asked for. Taking 50 from the left of a
    // rectangle 30 wide adds 30.
    occupied->w += (margins->x0 - before.x0) + (before.x1 - margins->x1);
    occupied->h += (margins->y0 - before.y0) + (before.y1 - margins->y1);
}

// Shared part of FrameSetMargins and FrameSetMarginsOccupied; false when
// the call was refused.
static bool MarginsPlace(unsigned frameId, unsigned flags, FrameRectF* margins, FrameMarginsParams* params,
                         bool place, float* outW, float* outH) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return false;
    }
    if (!margins) {
        AssertFail("margins", __FILE__, __LINE__);
        return false;
    }
    // Written as a negated test so that a NaN coordinate is refused as well.
    if (!(margins->x0 <= margins->x1 && margins->y0 <= margins->y1)) {
        AssertFail("MathRectIsValid(*margins)", __FILE__, __LINE__);
        return false;
    }
    if (params && params->inputMask >= FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST) {
        AssertFail("params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST", __FILE__, __LINE__);
        return false;
    }
    unsigned mask = params ? params->inputMask : 0;
    const float mw = margins->x1 - margins->x0, mh = margins->y1 - margins->y0;
    const bool fillW = (flags & FRAME_MARGINS_FILL_WIDTH) != 0, fillH = (flags & FRAME_MARGINS_FILL_HEIGHT) != 0;
    FrameSizeF limits{(mask & 0x1) ? params->width : mw, (mask & 0x8) ? params->height : mh};
    FrameSizeF measured{0, 0};
    // Measures only if at least one axis is neither filled nor given exactly. The frame may be
    // gone afterwards, in which case the call counts as refused and margins and params stay
    // untouched.
    if (!((fillW || (mask & 0x1)) && (fillH || (mask & 0x8)))) {
        measured = FrameCalcDims(frameId, &limits);
        if (!FrameFind(frameId))
            return false;
    }
    // The first matching rule wins: fill, exact, maximum, minimum, then the measured width. With a
    // given width of 80 and a measured width of 120, mask 0x2 yields 80 and mask 0x4 yields 120.
    float w = fillW ? mw
              : (mask & 0x1) ? params->width
              : (mask & 0x2) ? Min(params->width, measured.w)
              : (mask & 0x4) ? Max(params->width, measured.w)
                             : measured.w;
    float h = fillH ? mh
              : (mask & 0x8) ? params->height
              : (mask & 0x10) ? Min(params->height, measured.h)
              : (mask & 0x20) ? Max(params->height, measured.h)
                              : measured.h;
    float x = 0.0f, y = 0.0f;
    if (flags & (FRAME_MARGINS_LEFT | FRAME_MARGINS_FILL_WIDTH))
        x = margins->x0;
    else if (flags & FRAME_MARGINS_RIGHT)
        x = margins->x1 - w;
    else if (flags & FRAME_MARGINS_CENTER)
        x = margins->x0 + (mw - w) / 2;
    else
        AssertFail("No horizontal placement flags were specified.", __FILE__, __LINE__);
    if (flags & (FRAME_MARGINS_BOTTOM | FRAME_MARGINS_FILL_HEIGHT))
        y = margins->y0;
    else if (flags & FRAME_MARGINS_TOP)
        y = margins->y1 - h;
    else if (flags & FRAME_MARGINS_CENTER)
        y = margins->y0 + (mh - h) / 2;
    else
        AssertFail("No vertical placement flags were specified.", __FILE__, __LINE__);

    // Without place the frame is not moved, but the free rectangle still shrinks and params is
    // still filled in, so a row of children can be sized in advance.
    if (place) {
        FramePointF position{x, y};
        FrameSizeF size{w, h};
        FrameSetPlacementEx(frameId, &position, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    // A filled axis uses up all the free room, so the rectangle collapses to its middle: 20 to 100
    // becomes 60 to 60. Otherwise the width is cut from the docked edge, which needs LEFT or
    // RIGHT; with CENTER alone, FrameMarginsOffset asserts and leaves the rectangle as it was.
    if (flags & FRAME_MARGINS_TAKE_WIDTH) {
        if (fillW)
            margins->x0 = margins->x1 = (margins->x0 + margins->x1) / 2;
        else
            FrameMarginsOffset(w, flags & (FRAME_MARGINS_LEFT | FRAME_MARGINS_RIGHT), margins);
    }
    if (flags & FRAME_MARGINS_TAKE_HEIGHT) {
        if (fillH)
            margins->y0 = margins->y1 = (margins->y0 + margins->y1) / 2;
        else
            FrameMarginsOffset(h, flags & (FRAME_MARGINS_BOTTOM | FRAME_MARGINS_TOP), margins);
    }
    if (params) {
        params->x = x;
        params->y = y;
        params->w = w;
        params->h = h;
    }
    *outW = w;
    *outH = h;
    return true;
}

void FrameSetMargins(unsigned frameId, unsigned flags, FrameRectF* margins, FrameMarginsParams* params) {
    float w, h;
    MarginsPlace(frameId, flags, margins, params, true, &w, &h);
}

void FrameSetMarginsOccupied(unsigned frameId, unsigned flags, FrameRectF* margins, FrameSizeF* occupiedDims,
                             FrameMarginsParams* params) {
    if (!occupiedDims) {
        AssertFail("occupiedDims", __FILE__, __LINE__);
        return;
    }
    float w, h;
    // A refused call leaves the occupied size unchanged.
    if (!MarginsPlace(frameId, flags, margins, params, false, &w, &h))
        return;
    // Children docked one after the other along an axis add up, while those sharing the axis need
    // only the largest. Two children 50 and 30 wide that both take width give 80, and the height
    // is that of the taller one.
    occupiedDims->w = (flags & FRAME_MARGINS_TAKE_WIDTH) ? occupiedDims->w + w : Max(occupiedDims->w, w);
    occupiedDims->h = (flags & FRAME_MARGINS_TAKE_HEIGHT) ? occupiedDims->h + h : Max(occupiedDims->h, h);
}
