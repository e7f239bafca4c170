// Overlap avoidance: the registry of names, balloons and party tags and the
// upward placement pass.
//
// Each pass starts from the rectangles that UpdateRect computes from the
// anchors, so the pushes of one pass never add to those of the next.  The
// visible texts are sorted by the height of their centres (equal centres
// keep registry order); walking upward, a text that overlaps a text below it
// sits down on that text's top and the scan below it starts over.  Texts
// move only upward, never sideways.
#include "qv/ui/game/agenttext/atavoid.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"

namespace {

typedef THashTable<AtAvoid, THashKeyVal<unsigned>> AtAvoidRegistry;

// Held by pointer: the lists record their own addresses and must not move,
// and the module lives as long as the program.
AtAvoidRegistry* s_avoidRegistry;
TList<AtAvoid>* s_avoidLists;       // two heads used in turn
TList<AtAvoid>* s_avoidSortedList;       // the current pass's list
unsigned s_avoidCount;
bool s_avoidStarted;

const unsigned AT_AVOID_BUCKETS = 8;

void AtAvoidEnsureState() {
    if (s_avoidRegistry)
        return;
    s_avoidRegistry = new AtAvoidRegistry;
    s_avoidLists = new TList<AtAvoid>[2];
    for (unsigned i = 0; i < 2; ++i)
        s_avoidLists[i].SetLinkOffset(LINK_OFFSET(AtAvoid, m_sortLink));
    s_avoidSortedList = &s_avoidLists[0];
}

float AtAvoidCentre(const AtAvoid* text) {
    return text->m_rect.y0 + (text->m_rect.y1 - text->m_rect.y0) * 0.5f;
}

// Strict: rectangles that only touch do not overlap.
bool AtAvoidOverlap(const FrameRectF& a, const FrameRectF& r) {
    const float left = a.x0 > r.x0 ? a.x0 : r.x0;
    const float right = a.x1 < r.x1 ? a.x1 : r.x1;
    const float bottom = a.y0 > r.y0 ? a.y0 : r.y0;
    const float top = a.y1 < r.y1 ? a.y1 : r.y1;
    return left < right && bottom < top;
}

}  // namespace

AtAvoid::AtAvoid(unsigned frameId) : AtBase(frameId) {
    AtAvoidEnsureState();
    SetValue(frameId);
    s_avoidRegistry->Add(this);
    ++s_avoidCount;
}

AtAvoid::~AtAvoid() {
    ASSERT(s_avoidCount);
    if (s_avoidCount)
        --s_avoidCount;
    m_sortLink.Unlink();
    THashTableNode<AtAvoid, THashKeyVal<unsigned>>::Unlink();
}

unsigned AvoidCount() {
    return s_avoidCount;
}

void AvoidStartup() {
    ASSERT(!s_avoidCount);
    if (s_avoidStarted)
        return;
    AtAvoidEnsureState();
    if (!s_avoidRegistry->Buckets())
        s_avoidRegistry->SetBuckets(AT_AVOID_BUCKETS);
    s_avoidStarted = true;
}

void AvoidShutdown() {
    if (!s_avoidRegistry)
        return;
    // The game view's children normally went before it: what is left here
    // is destroyed with its frame, whose procedure deletes the object; an
    // object without a live frame is deleted directly.
    // A frame on its way out deletes its object itself.  Destroying one
    // frame may take others with it: each change starts the walk again.
    for (bool changed = true; changed;) {
        changed = false;
        for (AtAvoid* text = s_avoidRegistry->Head(); text && !changed; text = s_avoidRegistry->Next(text)) {
            const unsigned frameId = text->m_frameId;
            if (!FrameIsValid(frameId)) {
                delete text;
                changed = true;
            } else if (!FrameIsDestroying(frameId)) {
                FrameDestroy(frameId);
                changed = true;
            }
        }
    }
}

void AvoidResolve() {
    if (!s_avoidRegistry)
        return;
    // 1. The other list, empty since the last pass moved everything out.
    TList<AtAvoid>* previous = s_avoidSortedList;
    s_avoidSortedList = previous == &s_avoidLists[0] ? &s_avoidLists[1] : &s_avoidLists[0];
    ASSERT(!s_avoidSortedList->Head());

    // 2. Project every text; sort the visible ones by their centres.
    for (AtAvoid* text = s_avoidRegistry->Head(); text; text = s_avoidRegistry->Next(text)) {
        text->UpdateRect();
        if (text->m_flags & AT_FLAG_HIDDEN) {
            text->m_sortLink.Unlink();
            continue;
        }
        const float centre = AtAvoidCentre(text);
        AtAvoid* before = s_avoidSortedList->Head();
        while (before && !(AtAvoidCentre(before) > centre))
            before = s_avoidSortedList->Next(before);
        s_avoidSortedList->Link(text, LIST_LINK_BEFORE, before);
    }

    // 3. Upward from the lowest: sit each text on the top of the first text
    //    below it that it covers, and look below it again.
    for (AtAvoid* r = s_avoidSortedList->Head(); r; r = s_avoidSortedList->Next(r)) {
        for (AtAvoid* a = s_avoidSortedList->Prev(r); a;) {
            if (!AtAvoidOverlap(a->m_rect, r->m_rect)) {
                a = s_avoidSortedList->Prev(a);
                continue;
            }
            const float d = a->m_rect.y1 - r->m_rect.y0;
            // The bottom lands exactly on the top below: an addition could
            // round short of it and find the same overlap again.
            r->m_rect.y0 = a->m_rect.y1;
            r->m_rect.y1 += d;
            r->m_position.y += d;
            a = s_avoidSortedList->Prev(r);
        }
        r->SetPosition();
    }
}
