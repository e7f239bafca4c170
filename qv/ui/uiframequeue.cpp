// Frame queues.
//
// Every queue frame has an entry {frame, inverted priority} in one global
// registry kept sorted by inverted priority, so the registry lists the
// queues highest priority first (a queue created later goes before queues
// of equal priority).  An item's user data is its sequence number while it
// is queued and QUEUE_NONE when it is not; the sequence counter is global,
// so across queues of equal priority the item that waited longest wins.
// One item is active (shown) in the whole UI at a time: it stays until it
// finishes or is dequeued, and then the next item is picked.  The queue
// frame itself is a placement container that centres or pins its items.
#include "qv/ui/uiframequeue.h"

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framerect.h"
#include "qv/ui/uiplacementcontainer.h"

namespace {

// Marks an item that is not queued. PickNext passes over items with this value, so a frame can
// stay a child of the queue without being shown again.
const unsigned QUEUE_NONE = 0xFFFFFFFFu;
// The last number handed out before the counter returns to 0. Stopping one short of 0xFFFFFFFF
// keeps a real sequence number from ever reading as QUEUE_NONE.
const unsigned SEQUENCE_WRAP = 0xFFFFFFFEu;
const unsigned TIMER_DESTROY = 1;

// The priority is stored negated so that an ascending sort puts the highest first: priority 5
// becomes -5 and sorts before priority 3, stored as -3.
struct QueueEntry {
    unsigned frameId;
    int invPriority;
};

std::vector<QueueEntry> s_registry;
unsigned s_active;
unsigned s_sequence;

unsigned NextSequence() {
    s_sequence = s_sequence == SEQUENCE_WRAP ? 0 : s_sequence + 1;
    return s_sequence;
}

// The item becomes active before it is shown, so an item that asks its queue from within the show
// or the shown message whether it is active already gets yes.
void FrameQueueShow(unsigned item) {
    s_active = item;
    FrameShow(item, 1);
    FrameSendMessage(item, UI_FRAME_QUEUE_ITEM_MSG_SHOWN, 0, 0);
    FrameBroadcastMessage(UI_MSG_FRAME_QUEUE_SHOWN, 1, 0);
    unsigned queue = FrameGetParentId(item);
    if (queue) {
        FrameRelayout(queue);
        FrameInvalidateRect(queue);
    }
}

// The oldest queued item among the queues of the highest priority that
// has one.  Queues being destroyed take part no more.
void PickNext() {
    // Example: queue A (priority 5) has an item numbered 4, queue B (priority 5) one numbered 2,
    // and queue C (priority 1) one numbered 1. A gives 4, B replaces it with 2, and the loop ends
    // at C, so B's item is shown although C's is older.
    unsigned best = 0;
    unsigned bestSequence = 0;
    int previous = 0;
    for (size_t i = 0; i < s_registry.size(); ++i) {
        const QueueEntry& entry = s_registry[i];
        // The scan ends at a lower priority only once a candidate exists; empty queues of high
        // priority let it run on to the lower ones.
        if (best && entry.invPriority != previous)
            break;
        previous = entry.invPriority;
        if (FrameIsDestroying(entry.frameId))
            continue;
        for (unsigned item = FrameGetRelation(entry.frameId, FRAME_REL_CHILD_FIRST, 0); item;
             item = FrameGetRelation(entry.frameId, FRAME_REL_CHILD_NEXT, item)) {
            unsigned sequence = FrameGetUserData(item);
            if (sequence == QUEUE_NONE || FrameIsDestroying(item))
                continue;
            if (!best || sequence < bestSequence) {
                best = item;
                bestSequence = sequence;
            }
            // Only the first queued child of each queue is compared, so the children must stand in
            // the order of their sequence numbers. That is why Dequeue and the requeue
            // notification also set the sibling order.
            break;
        }
    }
    if (best)
        FrameQueueShow(best);
}

// The number is cleared before PickNext runs, otherwise the item just taken out could be picked
// again. The frame itself is not destroyed here.
void Dequeue(unsigned item, bool hide) {
    FrameSetUserData(item, QUEUE_NONE);
    if (!FrameIsDestroying(item))
        FrameSetSiblingOrder(item, 1, 0);
    if (hide && FrameIsShown(item)) {
        FrameShow(item, 0);
        FrameBroadcastMessage(UI_MSG_FRAME_QUEUE_SHOWN, 0, 0);
    }
    if (item == s_active) {
        s_active = 0;
        PickNext();
    }
}

// Counts children that are not queued too, so a queue with AUTO_DESTROY stays alive while some
// other window is still in it.
bool HasOtherChild(unsigned queue, unsigned item) {
    for (unsigned child = FrameGetRelation(queue, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(queue, FRAME_REL_CHILD_NEXT, child)) {
        if (child != item && !FrameIsDestroying(child))
            return true;
    }
    return false;
}

void Register(unsigned queue, unsigned priority) {
    // With no queue left, no waiting item can hold an older number, so the count may start afresh.
    if (s_registry.empty())
        s_sequence = 0;
    QueueEntry entry = {queue, -(int)priority};
    size_t at = 0;
    // The strict comparison stops at the first equal entry. With -5, -3, -3 registered, a new
    // queue of priority 3 goes in at index 1, before both its equals.
    while (at < s_registry.size() && s_registry[at].invPriority < entry.invPriority)
        ++at;
    s_registry.insert(s_registry.begin() + at, entry);
}

void Unregister(unsigned queue) {
    for (size_t i = 0; i < s_registry.size(); ++i) {
        if (s_registry[i].frameId == queue) {
            s_registry.erase(s_registry.begin() + i);
            return;
        }
    }
    AssertFail("ptr != term", __FILE__, __LINE__);
}

// The item is created by the placement container and then hidden and numbered. It is shown at once
// only when nothing is active in the whole UI. An active item is told of the newcomer only if both
// share this queue.
void Enqueue(unsigned queue, const UiPlacementItemParam* param, unsigned* out) {
    UiPlacementItemParam hidden = *param;
    unsigned item = 0;
    FrameSendMessage(queue, UI_PLACEMENT_MSG_ADD_ITEM, (uintptr_t)&hidden, (uintptr_t)&item);
    if (out)
        *out = item;
    if (!item)
        return;
    FrameShow(item, 0);
    FrameSetUserData(item, NextSequence());
    if (s_active) {
        if (FrameGetParentId(s_active) == queue)
            FrameSendMessage(s_active, UI_FRAME_QUEUE_ITEM_MSG_WAITING, 0, 0);
    } else {
        FrameQueueShow(item);
    }
}

// An item that is shown and queued is dequeued, one that is not shown is destroyed, and one that
// is shown but no longer queued is left as it is.
void Remove(unsigned queue, unsigned childId) {
    unsigned item = FrameGetChild(queue, childId);
    if (!item)
        return;
    bool shown = FrameIsShown(item);
    bool queued = FrameGetUserData(item) != QUEUE_NONE;
    if (shown && queued) {
        // The item may clear this flag through param2 to stay visible after it leaves the queue.
        bool hide = true;
        FrameSendMessage(item, UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY, 0, (uintptr_t)&hide);
        Dequeue(item, hide);
    } else if (!shown) {
        FrameDestroy(item);
    }
}

// Notifications of the queue's items.
void OnItemNotify(unsigned queue, const FrameNotifyRecord* rec) {
    unsigned item = rec->frameId;
    if (FrameGetParentId(item) != queue)
        return;
    switch (rec->notifyId) {
    case UI_FRAME_QUEUE_NOTIFY_FINISHED:
        Dequeue(item, true);
        // Dequeue has already picked the next item by now. If that came from this queue,
        // HasOtherChild finds it and the queue lives on.
        if (FrameTestStyles(queue, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY) && !HasOtherChild(queue, item))
            UiFrameQueueDestroyLater(queue);
        break;
    case UI_FRAME_QUEUE_NOTIFY_DEQUEUE_HIDE:
        Dequeue(item, true);
        break;
    case UI_FRAME_QUEUE_NOTIFY_DEQUEUE:
        Dequeue(item, false);
        break;
    // Hides the item without dequeuing it: it keeps its number and stays active, so no other item
    // is picked in its place.
    case UI_FRAME_QUEUE_NOTIFY_HIDE:
        FrameShow(item, 0);
        FrameBroadcastMessage(UI_MSG_FRAME_QUEUE_SHOWN, 0, 0);
        break;
    case UI_FRAME_QUEUE_NOTIFY_REQUEUE:
        // The item gets a new number and so waits behind those already queued. PickNext is used
        // rather than showing it directly, because an older item or a higher priority may come
        // first.
        if (item != s_active && FrameGetUserData(item) == QUEUE_NONE) {
            FrameSetUserData(item, NextSequence());
            FrameSetSiblingOrder(item, 1, 0);
            if (!s_active)
                PickNext();
        }
        break;
    case UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE: {
        bool* isActive = reinterpret_cast<bool*>(rec->param1);
        if (!isActive) {
            AssertFail("isActive", __FILE__, __LINE__);
            break;
        }
        *isActive = item == s_active;
        break;
    }
    case UI_FRAME_QUEUE_NOTIFY_IS_SIBLING_QUEUED: {
        bool* queued = reinterpret_cast<bool*>(rec->param1);
        if (!queued) {
            AssertFail("isSiblingEnqueued", __FILE__, __LINE__);
            break;
        }
        *queued = false;
        // Looks only at the siblings that follow the item, not at those before it.
        for (unsigned next = FrameGetRelation(queue, FRAME_REL_CHILD_NEXT, item); next;
             next = FrameGetRelation(queue, FRAME_REL_CHILD_NEXT, next)) {
            if (FrameGetUserData(next) != QUEUE_NONE) {
                *queued = true;
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

int UiFrameQueueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiPlacementProc);
        return 0;
    case FRAME_MSG_CREATE: {
        const UiFrameQueueParam* param =
            param1 ? *reinterpret_cast<const UiFrameQueueParam* const*>(param1) : nullptr;
        if (!param)
            LogMsg(LOG_SEVERITY_WARNING, "Frame queue %u: created without a priority", frameId);
        Register(frameId, param ? param->priority : 0);
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The active item goes down with its queue, so s_active is cleared first. The queue leaves
        // the registry before PickNext, which therefore cannot choose one of its items.
        if (s_active && FrameGetParentId(s_active) == frameId)
            s_active = 0;
        Unregister(frameId);
        if (!s_active)
            PickNext();
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (param1)
            OnItemNotify(frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (timer && timer->code == TIMER_DESTROY) {
            FrameDestroy(frameId);
            return 0;
        }
        break;
    }
    case UI_FRAME_QUEUE_MSG_DESTROY_LATER:
        // The request can come from within an item's notification. Going through a timer of zero
        // delay lets that call return before the queue frame and its children are destroyed.
        FrameSetTimer(frameId, TIMER_DESTROY, 0.0f);
        return 1;
    case UI_FRAME_QUEUE_MSG_REMOVE:
        Remove(frameId, (unsigned)param1);
        return 1;
    case UI_FRAME_QUEUE_MSG_ENQUEUE: {
        const UiPlacementItemParam* param = reinterpret_cast<const UiPlacementItemParam*>(param1);
        if (!param || !param->proc) {
            AssertFail("item", __FILE__, __LINE__);
            return 0;
        }
        unsigned item = 0;
        Enqueue(frameId, param, &item);
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = item;
        return (int)item;
    }
    case UI_FRAME_QUEUE_MSG_GET_ITEM:
        if (!param2) {
            AssertFail("childFrame", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<unsigned*>(param2) = FrameGetChild(frameId, (unsigned)param1);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned UiFrameQueueEnqueue(unsigned queueId, unsigned styles, unsigned childId, FRAMEPROC proc, void* createParam) {
    UiPlacementItemParam param = {styles, childId, proc, createParam};
    // Stays 0 when the queue creates no item, so callers can test the result.
    unsigned item = 0;
    FrameSendMessage(queueId, UI_FRAME_QUEUE_MSG_ENQUEUE, (uintptr_t)&param, (uintptr_t)&item);
    return item;
}

void UiFrameQueueRemove(unsigned queueId, unsigned childId) {
    FrameSendMessage(queueId, UI_FRAME_QUEUE_MSG_REMOVE, childId, 0);
}

unsigned UiFrameQueueGetItem(unsigned queueId, unsigned childId) {
    unsigned item = 0;
    FrameSendMessage(queueId, UI_FRAME_QUEUE_MSG_GET_ITEM, childId, (uintptr_t)&item);
    return item;
}

void UiFrameQueueDestroyLater(unsigned queueId) {
    FrameSendMessage(queueId, UI_FRAME_QUEUE_MSG_DESTROY_LATER, 0, 0);
}

unsigned UiFrameQueueGetActive() {
    return s_active;
}
