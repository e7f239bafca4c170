// The interface-state graph of wizard-like screens: the current page and,
// per page, a next and a return link (-1: none).
#pragma once
#include <stdint.h>

enum : unsigned { UI_STATE_LINK_NONE = 0xFFFFFFFFu };

struct UiInterfaceStateLinks {
    uint32_t next;
    uint32_t ret;
};

struct UiInterfaceState {
    uint32_t current = UI_STATE_LINK_NONE;
    uint32_t count = 0;
    UiInterfaceStateLinks* links = nullptr;

    UiInterfaceState() = default;
    UiInterfaceState(const UiInterfaceState&) = delete;
    UiInterfaceState& operator=(const UiInterfaceState&) = delete;
    ~UiInterfaceState();

    bool ValidateState(unsigned state) const { return state < count; }
    unsigned GetState() const { return current; }
};

// count pages with no links, starting at initial.  A state outside the graph
// is a caller error: it asserts, and the operation changes nothing.
void UiStateGraphInit(UiInterfaceState* graph, unsigned count, unsigned initial);
unsigned UiStateGetNext(const UiInterfaceState* graph);
unsigned UiStateGetReturn(const UiInterfaceState* graph);
void UiStateSetNext(UiInterfaceState* graph, unsigned toState);
void UiStateSetNextOf(UiInterfaceState* graph, unsigned state, unsigned toState);
void UiStateSetReturnOf(UiInterfaceState* graph, unsigned state, unsigned toState);
void UiStateSet(UiInterfaceState* graph, unsigned state);
// To newState, keeping the way back: false when already there.
bool UiStateChange(UiInterfaceState* graph, unsigned newState);
// Along the current page's next link; the next page returns here.
unsigned UiStateAdvance(UiInterfaceState* graph);
// Back along the current page's return link.
unsigned UiStateReturn(UiInterfaceState* graph);
