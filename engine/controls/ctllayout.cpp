// Layout: measuring and placing a tree of size nodes.
//
// The tree lives in one array, depth first: a row or column is followed by
// its children and then by a null entry that closes it.  Both passes walk
// the array with one index that each node moves past itself (and, for a
// container, past its closing entry).
//
// A node's placement bits say where it sits in the rectangle it is given
// (anchored to an edge, centred or filling an axis) and whether it takes
// its extent away from the space left to its later siblings along the
// container's axis (OCCUPY_H in a row, OCCUPY_V in a column).  A node that
// occupies takes its near margin, its extent and its far margin from its
// anchored edge; one that does not leaves the space unchanged.  A frame
// node whose frame is hidden (without keep-space) or missing takes
// nothing, margins included.
//
// Measuring asks each frame for its own size (FrameCalcDims); placing hands
// each frame to FrameSetMargins with a size request built from the node's
// dims (maximum, minimum or fixed).
#include "engine/controls/ctllayout.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/blockpool.h"
#include "engine/frame/framelayout.h"

namespace {

// Builds a tree of rows, columns, frames and spacers and runs it against a rectangle. The Begin
// and Add methods append nodes through AddNode, End appends the closing null, and the CLayout owns
// the nodes until Clear. Measure runs only MeasureNode and places nothing. Apply runs PlaceNode,
// which calls MeasureNode for each container to learn its extent before it places the children.
// The rectangle passed down is both input and output: each node leaves in it the space for its
// later siblings. Both passes look up child frames under m_frameId, so that must be set first.
constexpr float UNLIMITED = 100000.0f;

// One pool for every node of the program; its chunks go at exit.
CBlockPool s_nodePool;

using L = Ui::CLayout;

// Equal edges are allowed, so a rectangle with no area still counts as valid.
bool RectIsValid(const FrameRectF& r) {
    return r.x0 <= r.x1 && r.y0 <= r.y1;
}

float AtLeastZero(float v) {
    return v > 0.0f ? v : 0.0f;
}

// Checks a frame's or a container's placement bits; false when they are
// unusable.
bool ValidateFlags(unsigned marginFlags) {
    // The checks do not stop at the first failure, so one call can report several broken rules.
    bool ok = true;
    if (!(marginFlags & L::HORIZONTAL_MASK))
        AssertFail("marginFlags & HORIZONTAL_MASK", __FILE__, __LINE__), ok = false;
    if (!(marginFlags & L::VERTICAL_MASK))
        AssertFail("marginFlags & VERTICAL_MASK", __FILE__, __LINE__), ok = false;
    if ((marginFlags & L::LEFT) && (marginFlags & L::RIGHT))
        AssertFail("!(((marginFlags) & (LEFT)) && ((marginFlags) & (RIGHT)))", __FILE__, __LINE__), ok = false;
    if ((marginFlags & L::BOTTOM) && (marginFlags & L::TOP))
        AssertFail("!(((marginFlags) & (BOTTOM)) && ((marginFlags) & (TOP)))", __FILE__, __LINE__), ok = false;
    if ((marginFlags & L::FILL_H) && (marginFlags & (L::LEFT | L::RIGHT)))
        AssertFail("!(((marginFlags) & (FILL_H)) && ((marginFlags) & (LEFT | RIGHT)))", __FILE__, __LINE__),
            ok = false;
    if ((marginFlags & L::FILL_V) && (marginFlags & (L::BOTTOM | L::TOP)))
        AssertFail("!(((marginFlags) & (FILL_V)) && ((marginFlags) & (BOTTOM | TOP)))", __FILE__, __LINE__),
            ok = false;
    return ok;
}

// Used to strip the occupy bit that does not run along the parent's axis: a child of a row can
// take width from its siblings but not height.
unsigned OtherAxis(unsigned axis) {
    return axis == L::OCCUPY_H ? L::OCCUPY_V : L::OCCUPY_H;
}

unsigned ContainerAxis(const L::SizeNode* node) {
    return node->m_nodeType == L::CODE_ROW ? L::OCCUPY_H : L::OCCUPY_V;
}

bool IsContainer(const L::SizeNode* node) {
    return node->m_nodeType == L::CODE_ROW || node->m_nodeType == L::CODE_COLUMN;
}

}  // namespace

// Place values are 0 for left or top, 1 for centre, 2 for right or bottom and 3 for fill. Both
// axes share the one CENTER bit, so (1, 0) gives CENTER | TOP.
unsigned CLayoutMakeFlags(unsigned hPlace, unsigned vPlace, bool occupy) {
    unsigned flags = 0;
    switch (hPlace) {
    case 0: flags |= L::LEFT; break;
    case 1: flags |= L::CENTER; break;
    case 2: flags |= L::RIGHT; break;
    case 3: flags |= L::FILL_H; break;
    default: AssertFail("No valid case for switch variable 'hPlace'", __FILE__, __LINE__); break;
    }
    switch (vPlace) {
    case 0: flags |= L::TOP; break;
    case 1: flags |= L::CENTER; break;
    case 2: flags |= L::BOTTOM; break;
    case 3: flags |= L::FILL_V; break;
    default: AssertFail("No valid case for switch variable 'vPlace'", __FILE__, __LINE__); break;
    }
    // A centred axis gets no occupy bit, because a centred node has no edge from which to take
    // space. For example, (0, 1, true) gives LEFT | CENTER | OCCUPY_H.
    if (occupy) {
        if (hPlace != 1)
            flags |= L::OCCUPY_H;
        if (vPlace != 1)
            flags |= L::OCCUPY_V;
    }
    return flags;
}

namespace Ui {

// ---- size nodes ----

void* CLayout::SizeNode::operator new(size_t size) {
    return BlockPoolAlloc(&s_nodePool, (unsigned)size, "Ui::CLayout::SizeNode");
}

void CLayout::SizeNode::operator delete(void* block) {
    if (block)
        BlockPoolFree(&s_nodePool, block);
}

// A node has one kind of dims at a time: the new kind replaces the old one and only the keep-space
// bit survives. An unknown kind leaves the node as it was.
void CLayout::SizeNode::SetDims(const FrameSizeF* dims, unsigned dimsType) {
    FrameSizeF d = dims ? *dims : FrameSizeF{0.0f, 0.0f};
    unsigned char kind;
    switch (dimsType) {
    case DIMS_MAX:
        // The passes take the smaller of the available size and a maximum, so a zero would squeeze
        // the node to nothing. A maximum of {200, 0} is stored as {200, 100000}. For minimum and
        // fixed dims zero is kept and means that the axis is not set.
        if (d.w == 0.0f)
            d.w = UNLIMITED;
        if (d.h == 0.0f)
            d.h = UNLIMITED;
        kind = DIMS_FLAG_MAX;
        break;
    case DIMS_MIN: kind = DIMS_FLAG_MIN; break;
    case DIMS_FIXED: kind = DIMS_FLAG_FIXED; break;
    default: AssertFail("No valid case for switch variable 'dimsType'", __FILE__, __LINE__); return;
    }
    m_dims = d;
    m_dimsFlags = (unsigned char)((m_dimsFlags & DIMS_FLAG_KEEP) | kind);
}

// The order is left, bottom, right, top, as PlaceNode reads them. Null sets all four to zero.
void CLayout::SizeNode::SetMargins(const float* margins) {
    for (unsigned i = 0; i < 4; ++i)
        m_margins[i] = margins ? margins[i] : 0.0f;
}

void CLayout::SizeNode::SetKeepSpace(bool keep) {
    m_dimsFlags = (unsigned char)(keep ? m_dimsFlags | DIMS_FLAG_KEEP : m_dimsFlags & ~DIMS_FLAG_KEEP);
}

// ---- building ----

CLayout::CLayout() : m_frameId(0), m_nodes(64) {}

CLayout::~CLayout() {
    Clear();
}

// Removes the placement bits of an axis the spacer does not occupy, so that it moves an edge on
// the parent's axis only.
unsigned CLayout::AdjustSpacerFlags(unsigned flags) {
    if (!(flags & OCCUPY_H))
        flags &= ~(unsigned)HORIZONTAL_MASK;
    if (!(flags & OCCUPY_V))
        flags &= ~(unsigned)VERTICAL_MASK;
    return flags;
}

CLayout::SizeNode* CLayout::AddNode(unsigned nodeType, unsigned flags) {
    SizeNode* node = new SizeNode;
    if (!node)
        return nullptr;
    node->m_value.childId = 0;
    node->m_dims = {UNLIMITED, UNLIMITED};
    // Must be cleared before SetDims below, which reads the old flags to preserve the keep-space
    // bit.
    node->m_dimsFlags = 0;
    for (float& m : node->m_margins)
        m = 0.0f;
    node->m_marginFlags = flags;
    node->m_nodeType = nodeType;
    // Zero dims with DIMS_MAX give every new node an unlimited maximum until the caller sets other
    // dims.
    const FrameSizeF none = {0.0f, 0.0f};
    node->SetDims(&none, DIMS_MAX);
    m_nodes.Add(node);
    return node;
}

// Nodes added from here on become children of this column until the matching End. The layout keeps
// ownership of the returned node; the caller may set its dims and margins but must not delete it.
CLayout::SizeNode* CLayout::BeginColumn(unsigned hPlace, unsigned vPlace, bool occupy) {
    unsigned flags = CLayoutMakeFlags(hPlace, vPlace, occupy);
    if (flags || m_nodes.Count())
        ValidateFlags(flags);
    return AddNode(CODE_COLUMN, flags);
}

CLayout::SizeNode* CLayout::BeginRow(unsigned hPlace, unsigned vPlace, bool occupy) {
    unsigned flags = CLayoutMakeFlags(hPlace, vPlace, occupy);
    if (flags || m_nodes.Count())
        ValidateFlags(flags);
    return AddNode(CODE_ROW, flags);
}

// A frame cannot be the root, because the passes expect the array to end with the null that closes
// a container. Only the child id is stored, and the frame is looked up again in each pass, so it
// may be created after the layout is built.
CLayout::SizeNode* CLayout::AddFrame(unsigned childId, unsigned hPlace, unsigned vPlace, bool occupy) {
    if (!m_nodes.Count())
        AssertFail("m_nodes.Count() != 0", __FILE__, __LINE__);
    unsigned flags = CLayoutMakeFlags(hPlace, vPlace, occupy);
    ValidateFlags(flags);
    SizeNode* node = AddNode(CODE_FRAME, flags);
    if (node)
        node->m_value.childId = childId;
    return node;
}

// The amount counts along the axis of the enclosing container. Filling is refused, since a spacer
// has a set length and needs an edge to take it from.
CLayout::SizeNode* CLayout::AddSpacer(float amount, unsigned hPlace, unsigned vPlace) {
    unsigned flags = CLayoutMakeFlags(hPlace, vPlace, true);
    if (!flags)
        AssertFail("marginFlags", __FILE__, __LINE__);
    if (flags & (FILL_H | FILL_V))
        AssertFail("!IS_TRUE(marginFlags & (FILL_H | FILL_V))", __FILE__, __LINE__);
    if (flags & (LEFT | RIGHT))
        flags |= OCCUPY_H;
    if (flags & (BOTTOM | TOP))
        flags |= OCCUPY_V;
    SizeNode* node = AddNode(CODE_SPACER, flags);
    if (node)
        node->m_value.amount = amount;
    return node;
}

// Every BeginRow and BeginColumn needs one End. The null it adds is what stops the child loops in
// both passes.
void CLayout::End() {
    if (!m_nodes.Count()) {
        AssertFail("m_nodes.Count()", __FILE__, __LINE__);
        return;
    }
    m_nodes.Add(nullptr);
}

void CLayout::Clear() {
    // The closing entries are null, and deleting a null pointer does nothing.
    for (SizeNode* node : m_nodes)
        delete node;
    m_nodes.Clear();
}

// ---- passes ----

bool CLayout::IsVisible(const SizeNode* node) const {
    // Rows, columns and spacers always count as visible. A missing frame does not, even with the
    // keep-space bit, since there is nothing to measure or place.
    if (node->m_nodeType != CODE_FRAME)
        return true;
    unsigned frameId = FrameGetChild(m_frameId, node->m_value.childId);
    if (!frameId)
        return false;
    return FrameIsShown(frameId) || (node->m_dimsFlags & DIMS_FLAG_KEEP);
}

// Moves the index past a node the pass cannot use (and past its subtree).
void CLayout::SkipNode(unsigned* index) {
    // depth counts the containers still open. For a column holding a frame and a row with one
    // frame, the entries are column, frame, row, frame, null, null. The first null lowers depth
    // from 2 to 1 and the second ends the walk with the index at 6. A lone frame or spacer ends it
    // at once.
    unsigned depth = 0;
    while (*index < m_nodes.Count()) {
        SizeNode* node = m_nodes.Ptr()[(*index)++];
        if (!node) {
            if (depth <= 1)
                return;
            --depth;
        } else if (IsContainer(node)) {
            ++depth;
        } else if (!depth) {
            return;
        }
    }
}

// Returns the node's extent with its margins and leaves the index behind its whole subtree. The
// available size includes the margins too. parentAxis matters only to a spacer.
FrameSizeF CLayout::MeasureNode(unsigned* index, FrameSizeF available, unsigned parentAxis) {
    FrameSizeF result = {0.0f, 0.0f};
    if (!(*index < m_nodes.Count())) {
        AssertFail("index < m_nodes.Count()", __FILE__, __LINE__);
        return result;
    }
    SizeNode* node = m_nodes.Ptr()[*index];
    if (!node) {
        AssertFail("node", __FILE__, __LINE__);
        ++*index;
        return result;
    }
    float aw = available.w, ah = available.h;
    // The maximum caps the space before the margins are taken off, so it covers the margins as
    // well.
    if (node->m_dimsFlags & DIMS_FLAG_MAX) {
        aw = aw < node->m_dims.w ? aw : node->m_dims.w;
        ah = ah < node->m_dims.h ? ah : node->m_dims.h;
    }
    bool skipQuery = false;
    // With both dims fixed the content's answer is not needed. With one fixed, that value replaces
    // the limit on its axis, and the content still determines the other axis.
    if (node->m_dimsFlags & DIMS_FLAG_FIXED) {
        if (node->m_dims.w != 0.0f && node->m_dims.h != 0.0f) {
            skipQuery = true;
        } else {
            if (node->m_dims.w != 0.0f)
                aw = node->m_dims.w;
            if (node->m_dims.h != 0.0f)
                ah = node->m_dims.h;
        }
    }
    const float marginH = node->m_margins[0] + node->m_margins[2];
    const float marginV = node->m_margins[1] + node->m_margins[3];
    float iw = AtLeastZero(aw - marginH), ih = AtLeastZero(ah - marginV);
    const bool visible = IsVisible(node);
    ++*index;

    switch (node->m_nodeType) {
    case CODE_ROW:
    case CODE_COLUMN: {
        const bool row = node->m_nodeType == CODE_ROW;
        const unsigned axis = ContainerAxis(node);
        while (*index < m_nodes.Count() && m_nodes.Ptr()[*index]) {
            // Read before the recursive call, which moves the index past this child.
            const unsigned childFlags = m_nodes.Ptr()[*index]->m_marginFlags;
            FrameSizeF child = MeasureNode(index, {iw, ih}, axis);
            // A child may answer more than it was offered. Clamping it keeps the remaining space
            // from going below zero.
            child.w = child.w < iw ? child.w : iw;
            child.h = child.h < ih ? child.h : ih;
            // The result is already fixed, but the children still have to be walked so that the
            // index reaches the closing entry.
            if (skipQuery)
                continue;
            const bool occupies = (childFlags & (OCCUPY_H | OCCUPY_V)) != 0;
            // Along the axis the extents add up, and across it the largest one counts. In a row
            // 100 wide, occupying children of 30 x 10 and 50 x 20 give 80 x 20 and leave 20 for
            // the next child.
            if (row) {
                if (!(childFlags & HORIZONTAL_MASK))
                    AssertFail("node->m_marginFlags.TestBits(HORIZONTAL_MASK)", __FILE__, __LINE__);
                if (occupies) {
                    result.w += child.w;
                    iw -= child.w;
                    if (!(iw >= 0.0f)) {
                        AssertFail("localMaxDims.x >= 0.0f", __FILE__, __LINE__);
                        iw = 0.0f;
                    }
                }
                result.h = result.h > child.h ? result.h : child.h;
            } else {
                if (!(childFlags & VERTICAL_MASK))
                    AssertFail("node->m_marginFlags.TestBits(VERTICAL_MASK)", __FILE__, __LINE__);
                if (occupies) {
                    result.h += child.h;
                    ih -= child.h;
                    if (!(ih >= 0.0f)) {
                        AssertFail("localMaxDims.y >= 0.0f", __FILE__, __LINE__);
                        ih = 0.0f;
                    }
                }
                result.w = result.w > child.w ? result.w : child.w;
            }
        }
        if (*index < m_nodes.Count())
            ++*index;   // the closing entry
        else
            AssertFail("node == NULL", __FILE__, __LINE__);
        break;
    }
    case CODE_FRAME:
        if (!skipQuery && visible) {
            // The limits are what is left inside the margins, and the frame's answer excludes
            // them; they are added further down.
            FrameSizeF limits = {iw, ih};
            result = FrameCalcDims(FrameGetChild(m_frameId, node->m_value.childId), &limits);
        }
        break;
    case CODE_SPACER: {
        if (skipQuery)
            AssertFail("!skipQuery", __FILE__, __LINE__);
        // A spacer made with places (0, 0) carries LEFT and TOP. In a column OCCUPY_H is stripped,
        // which removes LEFT, so the amount becomes its height; in a row it becomes its width.
        unsigned flags = AdjustSpacerFlags(node->m_marginFlags & ~OtherAxis(parentAxis));
        if (flags & (LEFT | RIGHT))
            result.w = node->m_value.amount;
        else if (flags & (BOTTOM | TOP))
            result.h = node->m_value.amount;
        break;
    }
    default:
        break;
    }

    // Fixed dims replace the content's answer and minimum dims only raise it. A minimum width of
    // 80 turns 50 into 80 and leaves 120 alone.
    if (visible) {
        if (node->m_dimsFlags & DIMS_FLAG_FIXED) {
            if (node->m_dims.w != 0.0f)
                result.w = node->m_dims.w;
            if (node->m_dims.h != 0.0f)
                result.h = node->m_dims.h;
        } else if (node->m_dimsFlags & DIMS_FLAG_MIN) {
            if (node->m_dims.w != 0.0f && result.w < node->m_dims.w)
                result.w = node->m_dims.w;
            if (node->m_dims.h != 0.0f && result.h < node->m_dims.h)
                result.h = node->m_dims.h;
        }
        result.w += marginH;
        result.h += marginV;
    }
    // Margins or children have used up the axis, so the node claims all that it was offered. With
    // 10 available and margins of 8 and 8, the sum would be 16, but the answer is 10.
    if (iw == 0.0f)
        result.w = available.w;
    if (ih == 0.0f)
        result.h = available.h;
    return result;
}

// On entry rect is the space offered to the node, and on return it is the space left to the
// siblings after it. The index must always move past the whole subtree, even when nothing is
// placed, or the siblings would be read from the wrong entries.
void CLayout::PlaceNode(unsigned* index, FrameRectF* rect, unsigned parentAxis) {
    if (!(*index < m_nodes.Count())) {
        AssertFail("index < m_nodes.Count()", __FILE__, __LINE__);
        return;
    }
    SizeNode* node = m_nodes.Ptr()[*index];
    if (!node) {
        AssertFail("node", __FILE__, __LINE__);
        ++*index;
        return;
    }
    if (!RectIsValid(*rect)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        SkipNode(index);
        return;
    }
    // Kept because r is narrowed by the margins below, and a node that does not occupy has to give
    // that space back.
    const FrameRectF given = *rect;
    FrameRectF r = given;
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (node->m_dimsFlags & DIMS_FLAG_MAX) {
        w = w < node->m_dims.w ? w : node->m_dims.w;
        h = h < node->m_dims.h ? h : node->m_dims.h;
    }
    unsigned flags = node->m_marginFlags;
    // A node that is centred on both axes loses its occupy bits altogether. Any other node keeps
    // at most the bit that runs along the parent's axis.
    if ((flags & ~(unsigned)(OCCUPY_H | OCCUPY_V)) == CENTER)
        flags = CENTER;
    else
        flags &= ~OtherAxis(parentAxis);
    const float left = node->m_margins[0], bottom = node->m_margins[1];
    const float right = node->m_margins[2], top = node->m_margins[3];
    const float marginH = left + right, marginV = bottom + top;
    const bool visible = IsVisible(node);

    // An anchored node gets only the margin at its anchored edge here. Its far margin is taken
    // after its extent, near the end of the function. Centred and filling nodes have no near edge
    // and get both margins at once.
    if (visible) {
        if (flags & LEFT)
            FrameMarginsOffset(left, LEFT, &r);
        else if (flags & RIGHT)
            FrameMarginsOffset(right, RIGHT, &r);
        else if (flags & (CENTER | FILL_H))
            FrameMarginsOffset(left, LEFT, &r), FrameMarginsOffset(right, RIGHT, &r);
        if (flags & BOTTOM)
            FrameMarginsOffset(bottom, BOTTOM, &r);
        else if (flags & TOP)
            FrameMarginsOffset(top, TOP, &r);
        else if (flags & (CENTER | FILL_V))
            FrameMarginsOffset(bottom, BOTTOM, &r), FrameMarginsOffset(top, TOP, &r);
    }

    switch (node->m_nodeType) {
    case CODE_FRAME:
        ++*index;
        if (visible) {
            FrameMarginsParams request = {};
            const bool fixed = (node->m_dimsFlags & DIMS_FLAG_FIXED) != 0;
            const bool minimum = (node->m_dimsFlags & DIMS_FLAG_MIN) != 0;
            // Fixed dims on a filling axis are passed on as a maximum, since the frame's extent
            // follows the rectangle there. The margins are taken off a maximum because it includes
            // them, as in MeasureNode: a maximum of 200 with margins of 10 and 10 asks for 180.
            if (node->m_dims.w != 0.0f) {
                if (fixed && !(flags & FILL_H))
                    request.inputMask |= 0x1, request.width = node->m_dims.w;
                else if (minimum)
                    request.inputMask |= 0x4, request.width = node->m_dims.w;
                else
                    request.inputMask |= 0x2, request.width = AtLeastZero(node->m_dims.w - marginH);
            }
            if (node->m_dims.h != 0.0f) {
                if (fixed && !(flags & FILL_V))
                    request.inputMask |= 0x8, request.height = node->m_dims.h;
                else if (minimum)
                    request.inputMask |= 0x20, request.height = node->m_dims.h;
                else
                    request.inputMask |= 0x10, request.height = AtLeastZero(node->m_dims.h - marginV);
            }
            FrameSetMargins(FrameGetChild(m_frameId, node->m_value.childId), flags, &r, &request);
        }
        break;
    case CODE_ROW:
    case CODE_COLUMN: {
        const unsigned axis = ContainerAxis(node);
        // A copy, since MeasureNode moves the index it is given, and the children have yet to be
        // placed from the original position. Nested containers are measured again in their own
        // PlaceNode, so a frame deep in the tree can be asked for its size several times in one
        // Apply.
        unsigned measureIndex = *index;
        FrameSizeF measured = MeasureNode(&measureIndex, {w, h}, axis);
        // The measured size includes the container's margins, which r has already lost or will
        // lose below, so the inner extent is taken without them.
        const float cw = AtLeastZero(measured.w - marginH), ch = AtLeastZero(measured.h - marginV);
        FrameRectF c = r;
        // y grows upwards: BOTTOM keeps y0 and sets y1, while TOP keeps y1 and sets y0. A filling
        // axis keeps all of r. Centring an extent of 40 in 0 to 100 gives 30 to 70.
        if (flags & BOTTOM) {
            c.y1 = r.y0 + ch;
        } else if (flags & TOP) {
            c.y0 = r.y1 - ch;
        } else if ((flags & CENTER) && !(flags & FILL_V)) {
            const float mid = (r.y0 + r.y1) * 0.5f;
            c.y0 = mid - ch * 0.5f;
            c.y1 = mid + ch * 0.5f;
        }
        if (flags & LEFT) {
            c.x1 = r.x0 + cw;
        } else if (flags & RIGHT) {
            c.x0 = r.x1 - cw;
        } else if ((flags & CENTER) && !(flags & FILL_H)) {
            const float mid = (r.x0 + r.x1) * 0.5f;
            c.x0 = mid - cw * 0.5f;
            c.x1 = mid + cw * 0.5f;
        }
        ++*index;
        if (!RectIsValid(c)) {
            AssertFail("MathRectIsValid(fixedRect)", __FILE__, __LINE__);
            // Steps back onto the container so that SkipNode counts it as opened and stops at its
            // own closing entry.
            --*index;
            SkipNode(index);
            break;
        }
        // All children share c, and each one reduces it for the next. r is not touched by them; it
        // shrinks afterwards by the container's measured extent.
        while (*index < m_nodes.Count() && m_nodes.Ptr()[*index])
            PlaceNode(index, &c, axis);
        if (*index < m_nodes.Count())
            ++*index;   // the closing entry
        else
            AssertFail("node == NULL", __FILE__, __LINE__);
        // After the masking above at most one occupy bit is left, so the order of the two tests
        // does not matter.
        if (flags & OCCUPY_V) {
            if (flags & BOTTOM)
                FrameMarginsOffset(ch, BOTTOM, &r);
            else if (flags & TOP)
                FrameMarginsOffset(ch, TOP, &r);
        } else if (flags & OCCUPY_H) {
            if (flags & LEFT)
                FrameMarginsOffset(cw, LEFT, &r);
            else if (flags & RIGHT)
                FrameMarginsOffset(cw, RIGHT, &r);
        }
        break;
    }
    case CODE_SPACER: {
        ++*index;
        unsigned spacerFlags = AdjustSpacerFlags(node->m_marginFlags & ~OtherAxis(parentAxis));
        FrameMarginsOffset(node->m_value.amount, spacerFlags & EDGE_FLAGS, &r);
        break;
    }
    default:
        ++*index;
        break;
    }

    if (visible) {
        // The far margin ends the node's share. A container at the left of 0 to 100 with margins 5
        // and 3 and an inner width of 20 lies at 5 to 25, and the next sibling starts at 28.
        if (flags & OCCUPY_H) {
            if (flags & LEFT)
                FrameMarginsOffset(right, LEFT, &r);
            else if (flags & RIGHT)
                FrameMarginsOffset(left, RIGHT, &r);
        } else if (marginH != 0.0f) {
            r.x0 = given.x0;
            r.x1 = given.x1;
        }
        if (flags & OCCUPY_V) {
            if (flags & BOTTOM)
                FrameMarginsOffset(top, BOTTOM, &r);
            else if (flags & TOP)
                FrameMarginsOffset(bottom, TOP, &r);
        } else if (marginV != 0.0f) {
            r.y0 = given.y0;
            r.y1 = given.y1;
        }
    }
    // When the rest is not a valid rectangle, rect stays as it was offered, so later siblings
    // still get usable space.
    if (!RectIsValid(r)) {
        AssertFail("MathRectIsValid(localMargins)", __FILE__, __LINE__);
        return;
    }
    *rect = r;
}

// The caller's rectangle is changed to the space left after the root. An empty layout leaves it
// alone.
void CLayout::Apply(FrameRectF* rect) {
    if (!m_nodes.Count() || !rect)
        return;
    if (!m_frameId) {
        AssertFail("m_frameId", __FILE__, __LINE__);
        return;
    }
    unsigned index = 0;
    // The root is treated as the child of a column, so of its occupy bits only the vertical one
    // can count.
    PlaceNode(&index, rect, OCCUPY_V);
    // The root's subtree must use up the whole array. A second root or one End too many leaves the
    // index short of the count.
    if (index != m_nodes.Count())
        AssertFail("index == m_nodes.Count() - 1", __FILE__, __LINE__);
    if (m_nodes.Top() != nullptr)
        AssertFail("*m_nodes.Top() == NULL", __FILE__, __LINE__);
}

FrameSizeF CLayout::Measure(FrameSizeF proposed) {
    if (!m_nodes.Count())
        return {0.0f, 0.0f};
    if (!m_frameId) {
        AssertFail("m_frameId", __FILE__, __LINE__);
        return {0.0f, 0.0f};
    }
    // A proposed size of zero means no limit on that axis, not an empty space.
    if (proposed.w == 0.0f)
        proposed.w = UNLIMITED;
    if (proposed.h == 0.0f)
        proposed.h = UNLIMITED;
    unsigned index = 0;
    FrameSizeF result = MeasureNode(&index, proposed, OCCUPY_V);
    if (index != m_nodes.Count())
        AssertFail("index == m_nodes.Count() - 1", __FILE__, __LINE__);
    if (m_nodes.Top() != nullptr)
        AssertFail("*m_nodes.Top() == NULL", __FILE__, __LINE__);
    return result;
}

}  // namespace Ui
