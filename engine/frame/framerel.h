// Frame tree: parents, child lists, child codes and names, layers, popups
// and overlays.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"

struct Frame;
class CFrameRelation;

// Key of the code and name tables: {parent's relation part, value}.
class CFrameRelKey {
public:
    struct Lookup {
        const CFrameRelation* parent;
        unsigned value;
    };
    CFrameRelKey() : m_parent(nullptr), m_value(0) {}
    bool Equals(const Lookup& key) const { return m_parent == key.parent && m_value == key.value; }
    static unsigned Hash(const Lookup& key);
    unsigned KeyHash() const { return Hash(Lookup{m_parent, m_value}); }

    CFrameRelation* m_parent;
    unsigned m_value;
};

// Key of the popup and overlay tables: the relation part itself.
class CFrameRelPtrKey {
public:
    typedef const CFrameRelation* Lookup;
    CFrameRelPtrKey() : m_owner(nullptr) {}
    bool Equals(const Lookup& key) const { return m_owner == key; }
    static unsigned Hash(const Lookup& key);
    unsigned KeyHash() const { return Hash(m_owner); }

    CFrameRelation* m_owner;
};

struct CFrameCodeNode : THashTableNode<CFrameCodeNode, CFrameRelKey> {};
struct CFrameNameNode : THashTableNode<CFrameNameNode, CFrameRelKey> {};
struct CFrameTableNode : THashTableNode<CFrameTableNode, CFrameRelPtrKey> {};

// Relation part of a frame.  A relation part without frame and parent is a
// marker: it holds a place in a child list during a walk and every query
// skips it.
class CFrameRelation {
public:
    CFrameRelation();
    ~CFrameRelation();
    CFrameRelation(const CFrameRelation&) = delete;
    CFrameRelation& operator=(const CFrameRelation&) = delete;

    CFrameRelation* GetParent() const { return m_keyCode.m_parent; }
    bool IsMarker() const { return !m_frame; }

    Frame* m_frame;                     // null for markers
    CFrameCodeNode m_keyCode;           // {parent, child code}
    CFrameNameNode m_keyName;           // {parent, name hash}, hash 0 without a name
    TList<CFrameRelation> m_childList;  // children in creation order
    TList<CFrameRelation> m_depthList;  // children by ascending layer
    int m_layer;
    TLink<CFrameRelation> m_childLink;
    TLink<CFrameRelation> m_depthLink;
    CFrameTableNode m_tableNode;        // in the popup or the overlay table
};

// Construction at frame creation (tree and key tables).
void FrameRelationConstruct(Frame* frame, Frame* parent, unsigned childId, const wchar_t* name);
// Popup and overlay registration once the class queries have settled the
// styles; a popup is activated at once.
void FrameRelationRegister(Frame* frame);
// Leaves the popup and overlay tables (a leaving active popup activates the
// next one).
void FrameRelationUnregister(Frame* frame);
// Leaves the tree and the key tables.
void FrameRelationDestruct(Frame* frame);

// Relation query from a frame: the related child or null.  With a marker
// (a relation part for which IsMarker() holds) the walk continues from the
// marker's place and the marker moves to the found child.
Frame* FrameRelationFind(Frame* frame, unsigned relation, Frame* sibling, CFrameRelation* marker);
// The root frame (the code table's first entry), or null.
Frame* FrameRelationRoot();
// The child of parent with a child code, or null.
Frame* FrameRelationFindChild(Frame* parent, unsigned childId);
// Last child in creation order, markers skipped.
Frame* FrameRelationLastChild(Frame* frame);
// Activates popup (null: none); returns the result of its message 2.
int FramePopupActivate(Frame* popup);
// The popup order (first = active), for the render cache and tests.
Frame* FramePopupFirst();
Frame* FramePopupNext(Frame* popup);
// From the popup registered last towards the active one.
Frame* FramePopupLast();
Frame* FramePopupPrev(Frame* popup);
// Overlays in the order they were registered.
Frame* FrameOverlayFirst();
Frame* FrameOverlayNext(Frame* overlay);
// Marker walk over a frame's children: relation 0, 1, 3 or 7 starts the
// walk, 2, 4, 5 or 6 continues it from the marker.
unsigned FrameGetRelationMarker(unsigned frameId, unsigned relation, CFrameRelation* marker);
