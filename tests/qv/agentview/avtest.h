// Shared helpers of the agent-view tests.
#pragma once
#include "qv/agentview/avapi.h"

// The interface's screens disable and enable the selection too, and an
// earlier test may end between the two: brings the count back to zero
// (enabled, no enable in hand).
inline void AvTestResetSelection() {
    while (!ManagerSelectionEnabled())
        AgentViewSelectionEnable();
    while (ManagerSelectionEnabled())
        AgentViewSelectionDisable();
    AgentViewSelectionEnable();
}
