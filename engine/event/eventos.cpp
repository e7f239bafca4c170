// Input events from the operating system: the OS/input context's step pumps
// the window messages of its thread and turns the buffered input into events
// of its posted queue.
#include "base/os/win32/osinput.h"
#include "engine/event/eventint.h"

void EventOsPump(EventQueue* posted) {
    unsigned quit = 0;
    while (OsPumpOneMessage(&quit) && !quit) {
    }
    // A quit message ends the context: event 6 closes its queue.
    if (quit)
        EventQueuePost(posted, EVENT_QUIT, 0, nullptr, 0, nullptr, EventQueueIsLive(posted));
}
