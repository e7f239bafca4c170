// Event handler chains and the dispatch cursor.
//
// A running dispatch keeps a cursor node in the chain right behind the
// handler it called last, so handlers may add and remove registrations
// (also their own) while they run: the walk always continues from the
// cursor.  A nested dispatch of the same id stops when it meets the outer
// dispatch's cursor.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/event/eventint.h"

void EventChainAdd(EventChain* chain, EventHandler handler, int priority) {
    EventHandlerNode* node = new (ALLOC(sizeof(EventHandlerNode), 0)) EventHandlerNode;
    node->cursor = 0;
    node->handler = handler;
    node->priority = priority;

    // Before the first handler of lower priority; equal priorities keep
    // their registration order.
    for (EventHandlerNode* it = chain->Head(); it; it = chain->Next(it)) {
        if (it->cursor)
            continue;
        if (it->priority < priority) {
            chain->Link(node, LIST_LINK_BEFORE, it);
            return;
        }
    }
    chain->LinkTail(node);
}

void EventChainRemove(EventChain* chain, EventHandler handler) {
    for (EventHandlerNode* it = chain->Head(); it; it = chain->Next(it)) {
        if (it->cursor || it->handler != handler)
            continue;
        chain->Unlink(it);
        it->~EventHandlerNode();
        FREE(it);
        return;
    }
}

void EventChainsFree(EventChain* chains) {
    for (unsigned id = 0; id < EVENTS; ++id) {
        EventChain& chain = chains[id];
        while (EventHandlerNode* node = chain.Head()) {
            chain.Unlink(node);
            if (!node->cursor) {
                node->~EventHandlerNode();
                FREE(node);
            }
        }
    }
}

void EventDispatch(EventChain* chains, unsigned flags, unsigned id, unsigned bytes, const void* data,
                   void* extra) {
    ASSERT_MSG(id < EVENTS, "id < arrsize(m_handler)");
    if (id >= EVENTS)
        return;

    unsigned stop = 0;
    EventHdr hdr = {flags, id, bytes, &stop, extra};

    EventChain& chain = chains[id];
    EventHandlerNode cursor;
    cursor.cursor = 1;
    cursor.handler = nullptr;
    cursor.priority = 0;
    chain.LinkHead(&cursor);

    for (;;) {
        EventHandlerNode* node = chain.Next(&cursor);
        if (!node)
            break;
        chain.Link(&cursor, LIST_LINK_AFTER, node);
        if (node->cursor)
            break;      // the cursor of an outer dispatch of this id
        node->handler(hdr, data);
        if (stop)
            break;
    }
    chain.Unlink(&cursor);
}

namespace {

// Common checks of the public handler functions; null after a failed one.
EventChain* HandlerChain(unsigned id, EventHandler handler) {
    EventContext* context = EventContextActive();
    ASSERT(context);
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    if (!context || id >= EVENTS || id == EVENT_TIMER || !handler)
        return nullptr;
    return &context->m_handler[id];
}

}  // namespace

void EventSetHandler(unsigned id, EventHandler handler, int priority) {
    if (EventChain* chain = HandlerChain(id, handler))
        EventChainAdd(chain, handler, priority);
}

void EventRemoveHandler(unsigned id, EventHandler handler) {
    if (EventChain* chain = HandlerChain(id, handler))
        EventChainRemove(chain, handler);
}
