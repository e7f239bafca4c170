// The agent-view API: the flat functions through which the client reaches
// the agent views.  Here, the view preferences and selection suppression.
#pragma once

enum : unsigned {
    AGENT_VIEW_PREF_SHADOW = 0,     // the shadow mode, 0 to 4
};

// Preference 0 only; another asserts (and answers 0).
unsigned AgentViewGetPref(unsigned pref);
void AgentViewSetPref(unsigned pref, unsigned value);

// One level of selection suppression begins or ends (nesting count);
// selection is enabled while no level is open.
void AgentViewSelectionDisable();
void AgentViewSelectionEnable();
bool ManagerSelectionEnabled();
