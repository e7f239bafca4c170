// Frame tree and relations.
//
// Every frame but the root has a parent and sits in its parent's two child
// lists: creation order and depth order (ascending layer, the one placed
// last being last among equal layers).  Process-wide hash tables find a
// child by (parent, child code) and by (parent, name hash); the popup table's
// order is the popup order, its first entry the active popup.
#include "engine/frame/framerel.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/str.h"
#include "engine/frame/frameint.h"

// Keeps each frame's place in the tree and answers who is related to whom. A frame is constructed
// into its parent's lists and the key tables, registered as popup or overlay once its styles are
// known, and leaves in the reverse order. The tables keep their entries in a list whose order
// carries meaning: the head of the code table is the root, and the popup table's list is
// rearranged on each activation. Sibling queries by id resolve the ids and meet in
// FrameRelationFind. Changing a layer or the popup order also drops the cached frame order.
static THashTable<CFrameCodeNode, CFrameRelKey> s_codeTable;
static THashTable<CFrameNameNode, CFrameRelKey> s_nameTable;
static THashTable<CFrameTableNode, CFrameRelPtrKey> s_popupTable;
static THashTable<CFrameTableNode, CFrameRelPtrKey> s_overlayTable;

// Child code under the root by which FramePopupActivate finds the tool-tip frame, which it keeps
// ahead of the other popups.
static const unsigned TOOLTIP_CHILD_ID = 0xFFFFFFFFu;

// The two fields are hashed one after the other, not the struct as a whole, because padding bytes
// after value would make equal keys hash differently.
unsigned CFrameRelKey::Hash(const Lookup& key) {
    unsigned hash = HashMixBytes(HASHMIX_START, &key.parent, sizeof(key.parent));
    return HashMixBytes(hash, &key.value, sizeof(key.value));
}

// Hashes the address itself, not the object behind it, so a relation part must stay where it is
// while it is in a table.
unsigned CFrameRelPtrKey::Hash(const Lookup& key) {
    return HashMixBytes(HASHMIX_START, &key, sizeof(key));
}

// Steps back from the embedded node to the relation part around it. Null passes through, so the
// result of Find or Head can be handed in directly.
static CFrameRelation* RelFromCode(CFrameCodeNode* node) {
    return node ? reinterpret_cast<CFrameRelation*>(reinterpret_cast<char*>(node) -
                                                    LINK_OFFSET(CFrameRelation, m_keyCode))
                : nullptr;
}

static CFrameRelation* RelFromName(CFrameNameNode* node) {
    return node ? reinterpret_cast<CFrameRelation*>(reinterpret_cast<char*>(node) -
                                                    LINK_OFFSET(CFrameRelation, m_keyName))
                : nullptr;
}

static Frame* FrameFromTable(CFrameTableNode* node) {
    return node ? node->m_owner->m_frame : nullptr;
}

// Without a frame and a parent a new part counts as a marker; FrameRelationConstruct turns it into
// a real tree entry.
CFrameRelation::CFrameRelation()
    : m_frame(nullptr),
      m_childList(LINK_OFFSET(CFrameRelation, m_childLink)),
      m_depthList(LINK_OFFSET(CFrameRelation, m_depthLink)),
      m_layer(0) {
    // The owner is the key in the popup and overlay tables, so it has to be set before the node is
    // added to either.
    m_tableNode.m_owner = this;
}

CFrameRelation::~CFrameRelation() {}

// Places rel in its parent's depth order just before the first sibling with
// a greater layer, so it becomes the last of its layer.
static void DepthPlace(CFrameRelation* rel) {
    CFrameRelation* parent = rel->GetParent();
    if (!parent)
        return;
    TList<CFrameRelation>& list = parent->m_depthList;
    CFrameRelation* before = list.Head();
    // rel may already be in the list when its layer changes, so it must not be chosen as its own
    // neighbour. Markers are passed over because their layer means nothing. With layers 0, 0, 5 a
    // frame of layer 0 stops at the 5 and lands after the second 0.
    while (before && (before == rel || before->IsMarker() || before->m_layer <= rel->m_layer))
        before = list.Next(before);
    list.Link(rel, LIST_LINK_BEFORE, before);
}

// Works because the root is constructed while the code table is empty and therefore stays its
// first entry.
Frame* FrameRelationRoot() {
    CFrameCodeNode* head = s_codeTable.Head();
    return head ? RelFromCode(head)->m_frame : nullptr;
}

Frame* FrameGetRoot() {
    Frame* root = FrameRelationRoot();
    if (!root)
        AssertFail("s_codeTable.Head()", __FILE__, __LINE__);
    return root;
}

// Both keys are filled in before any table sees the nodes, since the tables hash them from these
// fields. DepthPlace also depends on the parent and layer set here: it reads the parent through
// m_keyCode.
void FrameRelationConstruct(Frame* frame, Frame* parent, unsigned childId, const wchar_t* name) {
    CFrameRelation* rel = &frame->m_relation;
    CFrameRelation* parentRel = parent ? &parent->m_relation : nullptr;
    rel->m_frame = frame;
    rel->m_keyCode.m_parent = parentRel;
    rel->m_keyCode.m_value = childId;
    rel->m_keyName.m_parent = parentRel;
    rel->m_keyName.m_value = name ? StrHashI(name) : 0;
    rel->m_layer = 0;
    if (!parentRel && s_codeTable.Head())
        AssertFail("m_keyCode.m_parent || !s_codeTable.Head()", __FILE__, __LINE__);
    if (parentRel) {
        parentRel->m_childList.LinkTail(rel);
        DepthPlace(rel);
    }
    s_codeTable.Add(&rel->m_keyCode);
    if (name) {
        CFrameRelKey::Lookup key = {parentRel, rel->m_keyName.m_value};
        // The first child with a given name hash keeps the entry. A later sibling with the same
        // hash stays out of the name table and is not found by name.
        if (!s_nameTable.Find(key))
            s_nameTable.Add(&rel->m_keyName);
    }
}

void FrameRelationRegister(Frame* frame) {
    CFrameRelation* rel = &frame->m_relation;
    unsigned styles = frame->m_styles;
    if ((styles & FRAME_STYLE_POPUP) && (styles & FRAME_STYLE_OVERLAY))
        AssertFail("A frame cannot be both a popup and an overlay.", __FILE__, __LINE__);
    if (styles & FRAME_STYLE_POPUP) {
        // The node must be in the table before activation, because FramePopupActivate returns 0
        // for a popup it cannot find there.
        s_popupTable.Add(&rel->m_tableNode);
        FramePopupActivate(frame);
    } else if (styles & FRAME_STYLE_OVERLAY) {
        s_overlayTable.Add(&rel->m_tableNode);
    }
}

void FrameRelationUnregister(Frame* frame) {
    CFrameRelation* rel = &frame->m_relation;
    CFrameTableNode* node = s_popupTable.Find(rel);
    if (node) {
        // The successor is activated while the leaving popup is still listed: it is at the head,
        // so it still gets its message with 0, and its Next is still valid. With order A, B, C and
        // A leaving, B moves before A, is told 1, and A is then unlinked. Without a successor only
        // the message with 0 is sent.
        if (s_popupTable.Head() == node)
            FramePopupActivate(FrameFromTable(s_popupTable.Next(node)));
        s_popupTable.Unlink(node);
    } else if (frame->m_styles & FRAME_STYLE_POPUP) {
        AssertFail("thisNode", __FILE__, __LINE__);
    }
    if (CFrameTableNode* overlay = s_overlayTable.Find(rel))
        s_overlayTable.Unlink(overlay);
}

// Takes a child whose parent goes first out of the tree and the key tables.
static void Orphan(CFrameRelation* child) {
    child->m_childLink.Unlink();
    child->m_depthLink.Unlink();
    // Markers were never added to the key tables; leaving the two lists is enough for them.
    if (child->IsMarker())
        return;
    child->m_keyCode.Unlink();
    child->m_keyName.Unlink();
    // Cleared only after the nodes have left the tables, as the hash is made from the parent. The
    // child's own destruction later sees no parent and so does not reach into the one that is
    // gone.
    child->m_keyCode.m_parent = nullptr;
    child->m_keyName.m_parent = nullptr;
}

void FrameRelationDestruct(Frame* frame) {
    CFrameRelation* rel = &frame->m_relation;
    if (CFrameRelation* parent = rel->GetParent()) {
        if (!rel->m_childLink.IsLinked())
            AssertFail("!m_keyCode.m_parent || m_keyCode.m_parent->m_childList.IsLinked(this)", __FILE__, __LINE__);
        if (!rel->m_depthLink.IsLinked())
            AssertFail("!m_keyCode.m_parent || m_keyCode.m_parent->m_depthList.IsLinked(this)", __FILE__, __LINE__);
        (void)parent;
    }
    // FrameRelationUnregister should have emptied both tables of this frame. A node still found is
    // reported and then unlinked, so that no table keeps pointing at a dead frame.
    if (s_overlayTable.Find(rel)) {
        AssertFail("!s_overlayTable.Find(this)", __FILE__, __LINE__);
        rel->m_tableNode.Unlink();
    }
    if (s_popupTable.Find(rel)) {
        AssertFail("!s_popupTable.Find(this)", __FILE__, __LINE__);
        rel->m_tableNode.Unlink();
    }
    rel->m_childLink.Unlink();
    rel->m_depthLink.Unlink();
    rel->m_keyCode.Unlink();
    rel->m_keyName.Unlink();
    // Children still listed are frames whose own destruction is under way
    // further up the stack: they lose their parent here.
    while (CFrameRelation* child = rel->m_childList.Head())
        Orphan(child);
    // Orphan takes a child out of both lists, so what can remain here are parts linked in the
    // depth list alone, such as the marker of a depth walk.
    while (CFrameRelation* child = rel->m_depthList.Head())
        Orphan(child);
}

// The relation is first broken down into three choices: which list, which direction, and whether
// to start at an end or from a given place. To continue a marker walk, pass the same frame and a
// relation on the same list the marker was placed in.
Frame* FrameRelationFind(Frame* frame, unsigned relation, Frame* sibling, CFrameRelation* marker) {
    CFrameRelation* rel = &frame->m_relation;
    bool depth;
    bool forward;
    bool fromStart;
    switch (relation) {
    case FRAME_REL_DEPTH_FIRST: depth = true; forward = true; fromStart = true; break;
    case FRAME_REL_CHILD_FIRST: depth = false; forward = true; fromStart = true; break;
    case FRAME_REL_DEPTH_NEXT: depth = true; forward = true; fromStart = false; break;
    case FRAME_REL_CHILD_LAST: depth = false; forward = false; fromStart = true; break;
    case FRAME_REL_DEPTH_PREV: depth = true; forward = false; fromStart = false; break;
    case FRAME_REL_CHILD_NEXT: depth = false; forward = true; fromStart = false; break;
    case FRAME_REL_CHILD_PREV: depth = false; forward = false; fromStart = false; break;
    case FRAME_REL_DEPTH_LAST: depth = true; forward = false; fromStart = true; break;
    default:
        AssertFail("No valid case for switch variable 'relation'", __FILE__, __LINE__);
        return nullptr;
    }
    TList<CFrameRelation>& list = depth ? rel->m_depthList : rel->m_childList;
    CFrameRelation* cur;
    if (fromStart) {
        cur = forward ? list.Head() : list.Tail();
    } else {
        // A marker takes precedence over the sibling argument.
        CFrameRelation* from = marker;
        if (!from) {
            // The sibling must be a child of this frame.
            if (!sibling || sibling->m_relation.GetParent() != rel)
                return nullptr;
            from = &sibling->m_relation;
        }
        const TLink<CFrameRelation>* link = depth ? &from->m_depthLink : &from->m_childLink;
        // A marker not yet placed in the chosen list has no neighbours to step to, so the walk
        // must begin with a first or last relation.
        if (!link->IsLinked())
            return nullptr;
        cur = forward ? list.Next(from) : list.Prev(from);
    }
    // Markers of other walks may lie in between and have no frame to return.
    while (cur && cur->IsMarker())
        cur = forward ? list.Next(cur) : list.Prev(cur);
    if (!cur)
        return nullptr;
    // The marker goes to the far side of the found child, so the next step passes that child.
    // Walking A, B, C forward, the list becomes A, M, B, C and then A, B, M, C. If the child just
    // returned is destroyed, the marker still holds the place. At the end of the walk the marker
    // is left where it was.
    if (marker)
        list.Link(marker, forward ? LIST_LINK_AFTER : LIST_LINK_BEFORE, cur);
    return cur->m_frame;
}

Frame* FrameRelationLastChild(Frame* frame) {
    return FrameRelationFind(frame, FRAME_REL_CHILD_LAST, nullptr, nullptr);
}

Frame* FrameRelationFindChild(Frame* parent, unsigned childId) {
    CFrameRelKey::Lookup key = {&parent->m_relation, childId};
    CFrameRelation* rel = RelFromCode(s_codeTable.Find(key));
    return rel ? rel->m_frame : nullptr;
}

int FramePopupActivate(Frame* popup) {
    // Taken before any message goes out: the handler of the deactivated popup may destroy this
    // one, and the id is then used to tell whether the pointer still names a live frame.
    unsigned popupId = popup ? popup->Id() : 0;
    if (Frame* active = FrameFromTable(s_popupTable.Head()))
        FrameSendInternal(active, FRAME_MSG_POPUP_ACTIVE, 0, 0);
    if (!popup || FrameFind(popupId) != popup)
        return 0;
    CFrameTableNode* node = &popup->m_relation.m_tableNode;
    // A frame that is not registered as a popup cannot be activated.
    if (s_popupTable.Find(&popup->m_relation) != node)
        return 0;

    // Relinking in this list changes only the order; the table's keys and lookups are unaffected.
    TList<CFrameTableNode>* order = s_popupTable.FullList();
    CFrameTableNode* oldPrev = order->Prev(node);
    CFrameTableNode* oldNext = order->Next(node);
    Frame* root = FrameRelationRoot();
    Frame* tooltip = root ? FrameRelationFindChild(root, TOOLTIP_CHILD_ID) : nullptr;
    Frame* drag = FrameMouseGetDragFrame();
    if (popup == tooltip) {
        order->LinkHead(node);
    } else if (popup == drag) {
        // Right behind the tool-tip frame.
        CFrameTableNode* tipNode = tooltip ? s_popupTable.Find(&tooltip->m_relation) : nullptr;
        if (tipNode)
            order->Link(node, LIST_LINK_AFTER, tipNode);
        else
            order->LinkHead(node);
    } else {
        // Looks for the first popup other than this one, the tool-tip and the drag frame. From T,
        // D, A, B, activating B gives T, D, B, A. When nothing else is left, the popup goes to the
        // tail.
        CFrameTableNode* before = order->Head();
        while (before) {
            Frame* other = FrameFromTable(before);
            if (before != node && other != tooltip && other != drag)
                break;
            before = order->Next(before);
        }
        if (before)
            order->Link(node, LIST_LINK_BEFORE, before);
        else
            order->LinkTail(node);
    }
    // Compared before the message below, whose handler may reorder or destroy popups. Activating A
    // in T, D, A, B relinks it in the same place, so its neighbours match and the cached order is
    // kept.
    bool changed = order->Prev(node) != oldPrev || order->Next(node) != oldNext;
    int result = FrameSendInternal(popup, FRAME_MSG_POPUP_ACTIVE, 1, 0);
    if (changed)
        FrameCacheDropOrder();
    return result;
}

Frame* FramePopupFirst() {
    return FrameFromTable(s_popupTable.Head());
}

// Gives null at the end of the order and also for a frame that is not in the popup table.
Frame* FramePopupNext(Frame* popup) {
    CFrameTableNode* node = s_popupTable.Find(&popup->m_relation);
    return node ? FrameFromTable(s_popupTable.Next(node)) : nullptr;
}

Frame* FramePopupLast() {
    return FrameFromTable(s_popupTable.Tail());
}

Frame* FramePopupPrev(Frame* popup) {
    CFrameTableNode* node = s_popupTable.Find(&popup->m_relation);
    return node ? FrameFromTable(s_popupTable.Prev(node)) : nullptr;
}

Frame* FrameOverlayFirst() {
    return FrameFromTable(s_overlayTable.Head());
}

Frame* FrameOverlayNext(Frame* overlay) {
    CFrameTableNode* node = s_overlayTable.Find(&overlay->m_relation);
    return node ? FrameFromTable(s_overlayTable.Next(node)) : nullptr;
}

// One hiding frame anywhere on the way up to the root is enough to make the frame invisible.
bool FrameStateIsVisible(const Frame* frame) {
    for (const Frame* f = frame; f; f = f->Parent()) {
        if (f->state.Test(FRAME_STATE_HIDING))
            return false;
    }
    return true;
}

bool FrameStateIsEnabled(const Frame* frame) {
    for (const Frame* f = frame; f; f = f->Parent()) {
        if (f->state.Test(FRAME_STATE_DISABLED))
            return false;
        // The walk ends at a popup or overlay after testing its own flag, so a disabled parent
        // does not disable a popup opened beneath it.
        if (f->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            break;
    }
    return true;
}

// Public functions.

unsigned FrameGetChild(unsigned parentId, unsigned childId) {
    Frame* parent = parentId ? FrameGetRecord(parentId) : FrameGetRoot();
    if (!parent)
        return 0;
    Frame* child = FrameRelationFindChild(parent, childId);
    return child ? child->Id() : 0;
}

// nameHash must come from the same function as in FrameRelationConstruct, StrHashI. Parent id 0
// means the root.
unsigned FrameFindChildByName(unsigned parentId, unsigned nameHash) {
    Frame* parent = parentId ? FrameGetRecord(parentId) : FrameGetRoot();
    if (!parent)
        return 0;
    CFrameRelKey::Lookup key = {&parent->m_relation, nameHash};
    CFrameRelation* rel = RelFromName(s_nameTable.Find(key));
    return rel && rel->m_frame ? rel->m_frame->Id() : 0;
}

// A sibling id of 0 suits only the first and last relations; the next and previous ones then give
// 0.
unsigned FrameGetRelation(unsigned frameId, unsigned relation, unsigned siblingId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    Frame* sibling = nullptr;
    if (siblingId) {
        sibling = FrameGetRecord(siblingId);
        if (!sibling)
            return 0;
    }
    Frame* found = FrameRelationFind(frame, relation, sibling, nullptr);
    return found ? found->Id() : 0;
}

// Needs a sibling for every relation, as the found frame's layer is compared with the sibling's: 2
// against 5 sets layerChanged, 2 against 2 clears it. The flag is not written when an argument or
// id is rejected, and is false when nothing is found.
unsigned FrameGetRelationEx(unsigned frameId, unsigned relation, unsigned siblingId, bool* layerChanged) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    if (!siblingId) {
        AssertFail("sibling", __FILE__, __LINE__);
        return 0;
    }
    if (!layerChanged) {
        AssertFail("layerChanged", __FILE__, __LINE__);
        return 0;
    }
    Frame* sibling = FrameGetRecord(siblingId);
    if (!sibling)
        return 0;
    Frame* found = FrameRelationFind(frame, relation, sibling, nullptr);
    *layerChanged = found && found->m_relation.m_layer != sibling->m_relation.m_layer;
    return found ? found->Id() : 0;
}

unsigned FrameGetRelationMarker(unsigned frameId, unsigned relation, CFrameRelation* marker) {
    // A real relation part is refused because the walk would relink it and so move that child
    // among its siblings.
    if (!marker || !marker->IsMarker()) {
        AssertFail("marker", __FILE__, __LINE__);
        return 0;
    }
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return 0;
    Frame* found = FrameRelationFind(frame, relation, nullptr, marker);
    return found ? found->Id() : 0;
}

void FrameSetLayer(unsigned frameId, int layer) {
    Frame* frame = FrameLookup(frameId);
    // Setting the same layer again returns early and so does not move the frame to the end of its
    // layer.
    if (!frame || frame->m_relation.m_layer == layer)
        return;
    // Stored first, since DepthPlace reads the new layer. The root has no parent list, so for it
    // only the value changes.
    frame->m_relation.m_layer = layer;
    DepthPlace(&frame->m_relation);
    FrameCacheDropOrder();
}

// Mode 0 puts the frame after the sibling, mode 1 before it, and other values change nothing. Only
// creation order is affected; depth order keeps following the layers.
void FrameSetSiblingOrder(unsigned frameId, unsigned mode, unsigned siblingId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    CFrameRelation* parent = frame->m_relation.GetParent();
    if (!parent) {
        AssertFail("parent", __FILE__, __LINE__);
        return;
    }
    Frame* sibling = nullptr;
    if (siblingId) {
        sibling = FrameGetRecord(siblingId);
        if (!sibling)
            return;
    }
    // Linking next to another parent's child would mix the lists of two parents.
    if (sibling && sibling->m_relation.GetParent() != parent) {
        AssertFail("!sibling || sibling->relation.GetParent() == parent", __FILE__, __LINE__);
        return;
    }
    if (sibling == frame)
        return;
    CFrameRelation* siblingRel = sibling ? &sibling->m_relation : nullptr;
    if (mode == 0)
        parent->m_childList.Link(&frame->m_relation, LIST_LINK_AFTER, siblingRel);
    else if (mode == 1)
        parent->m_childList.Link(&frame->m_relation, LIST_LINK_BEFORE, siblingRel);
}

// Climbs from the frame itself to the nearest popup, so activating a child activates the popup
// that holds it. Without a popup on the way the result is 0.
int FrameActivatePopup(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    for (Frame* f = frame; f; f = f->Parent()) {
        if (f->m_styles & FRAME_STYLE_POPUP)
            return FramePopupActivate(f);
    }
    return 0;
}
