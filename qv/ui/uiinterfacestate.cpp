// Interface-state graph.
#include "qv/ui/uiinterfacestate.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

namespace {

// Keeps a table of UI states, each with a next link and a return link, and an index of the current
// one. UiStateGraphInit must build the table first; the setters then wire links, and
// UiStateAdvance, UiStateReturn and UiStateChange move along them. A state that fails
// ValidateState asserts, and the operation then leaves the graph as it was.
bool CheckFrom(const UiInterfaceState* graph) {
    if (graph->ValidateState(graph->current))
        return true;
    AssertFail("ValidateState(fromState)", __FILE__, __LINE__);
    return false;
}

bool CheckNew(const UiInterfaceState* graph, unsigned state) {
    if (graph->ValidateState(state))
        return true;
    AssertFail("ValidateState(newState)", __FILE__, __LINE__);
    return false;
}

}  // namespace

UiInterfaceState::~UiInterfaceState() {
    if (links)
        FREE(links);
}

// Frees the old table first, so links must already be null or a block from ALLOC.
void UiStateGraphInit(UiInterfaceState* graph, unsigned count, unsigned initial) {
    if (graph->links)
        FREE(graph->links);
    graph->links = count ? (UiInterfaceStateLinks*)ALLOC(count * sizeof(UiInterfaceStateLinks), 0) : nullptr;
    // A failed allocation leaves a count of zero, so the loop below writes nothing.
    graph->count = graph->links ? count : 0;
    for (unsigned i = 0; i < graph->count; ++i)
        graph->links[i] = {UI_STATE_LINK_NONE, UI_STATE_LINK_NONE};
    graph->current = UI_STATE_LINK_NONE;
    if (CheckNew(graph, initial))
        graph->current = initial;
}

unsigned UiStateGetNext(const UiInterfaceState* graph) {
    return CheckFrom(graph) ? graph->links[graph->current].next : UI_STATE_LINK_NONE;
}

unsigned UiStateGetReturn(const UiInterfaceState* graph) {
    return CheckFrom(graph) ? graph->links[graph->current].ret : UI_STATE_LINK_NONE;
}

// Unlike the current state, toState is not validated here; UiStateAdvance checks it when it
// follows the link.
void UiStateSetNext(UiInterfaceState* graph, unsigned toState) {
    if (!CheckFrom(graph))
        return;
    if (graph->current == toState) {
        AssertFail("fromState != toState", __FILE__, __LINE__);
        return;
    }
    graph->links[graph->current].next = toState;
}

void UiStateSetNextOf(UiInterfaceState* graph, unsigned state, unsigned toState) {
    if (CheckNew(graph, state))
        graph->links[state].next = toState;
}

void UiStateSetReturnOf(UiInterfaceState* graph, unsigned state, unsigned toState) {
    if (CheckNew(graph, state))
        graph->links[state].ret = toState;
}

// Jumps without touching any link, unlike UiStateChange.
void UiStateSet(UiInterfaceState* graph, unsigned state) {
    if (CheckNew(graph, state))
        graph->current = state;
}

// Swaps the current state for a sibling: with 2 entered from 1, changing to 3 sets 1's next to 3
// and 3's return to 1.
bool UiStateChange(UiInterfaceState* graph, unsigned newState) {
    if (newState == graph->current)
        return false;
    if (!CheckNew(graph, newState))
        return false;
    // No assert here: without a valid current state, the new one simply gets no return link.
    unsigned ret = graph->ValidateState(graph->current) ? graph->links[graph->current].ret : UI_STATE_LINK_NONE;
    if (graph->ValidateState(ret))
        graph->links[ret].next = newState;
    graph->links[newState].ret = ret;
    graph->current = newState;
    return true;
}

unsigned UiStateAdvance(UiInterfaceState* graph) {
    if (!CheckFrom(graph))
        return graph->current;
    unsigned next = graph->links[graph->current].next;
    if (!CheckNew(graph, next))
        return graph->current;
    // Written on entry, so UiStateReturn leads back to the state just left.
    graph->links[next].ret = graph->current;
    graph->current = next;
    return next;
}

unsigned UiStateReturn(UiInterfaceState* graph) {
    if (!CheckFrom(graph))
        return graph->current;
    unsigned ret = graph->links[graph->current].ret;
    if (!CheckNew(graph, ret))
        return graph->current;
    // Links stay untouched, so advancing again re-enters by the same next link.
    graph->current = ret;
    return ret;
}
