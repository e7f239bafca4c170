// Frame queues: pop-up windows that wait their turn.
//
// A queue frame is a placement container with a priority; its items are
// windows (child frames) that are shown one at a time across every queue
// of the UI.  When the active item goes, the next one shown is the oldest
// queued item (by sequence number) among the queues of the highest
// priority that has one.  Items talk to their queue with notifications.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Messages of the queue frame.
enum : unsigned {
    UI_FRAME_QUEUE_MSG_DESTROY_LATER = 73,
    UI_FRAME_QUEUE_MSG_REMOVE = 74,      // param1 child id
    UI_FRAME_QUEUE_MSG_ENQUEUE = 75,     // param1 const UiPlacementItemParam*, param2 unsigned* item
    UI_FRAME_QUEUE_MSG_GET_ITEM = 77,    // param1 child id, param2 unsigned* item
};

// Queue frame style: the queue destroys itself when its last item finishes.
enum : unsigned { UI_FRAME_QUEUE_STYLE_AUTO_DESTROY = 0x1000 };

// Messages the queue sends to its items.
enum : unsigned {
    UI_FRAME_QUEUE_ITEM_MSG_SHOWN = 70,
    UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY = 71,   // param2 bool*: hide on removal (defaults to true)
    UI_FRAME_QUEUE_ITEM_MSG_WAITING = 72,      // another item of the queue waits
};

// Notifications an item raises to its queue (FrameNotify from the item).
enum : unsigned {
    UI_FRAME_QUEUE_NOTIFY_FINISHED = 3,
    UI_FRAME_QUEUE_NOTIFY_DEQUEUE_HIDE = 6,
    UI_FRAME_QUEUE_NOTIFY_DEQUEUE = 7,
    UI_FRAME_QUEUE_NOTIFY_HIDE = 8,
    UI_FRAME_QUEUE_NOTIFY_REQUEUE = 9,
    UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE = 10,          // param1 bool* answer
    UI_FRAME_QUEUE_NOTIFY_IS_SIBLING_QUEUED = 11,  // param1 bool* answer
};

// Broadcast with 1 when an item is shown, 0 when one is hidden.
enum : unsigned { UI_MSG_FRAME_QUEUE_SHOWN = 0x1000009A };

// Create parameter of a queue frame.
struct UiFrameQueueParam {
    unsigned priority;
};

int UiFrameQueueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

unsigned UiFrameQueueEnqueue(unsigned queueId, unsigned styles, unsigned childId, FRAMEPROC proc, void* createParam);
void UiFrameQueueRemove(unsigned queueId, unsigned childId);
unsigned UiFrameQueueGetItem(unsigned queueId, unsigned childId);
void UiFrameQueueDestroyLater(unsigned queueId);
// The item shown at the moment, or 0.
unsigned UiFrameQueueGetActive();
